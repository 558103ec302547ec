// Folder comparisons saved as status and template files and opened again through the
// document framework, on real folders: which items are written and how (checked with xmllint,
// its RELAX NG validation and python3-lxml), round trips, the reading rules, older files,
// name filters, unsafe paths, the listing attaching saved records, and the command line.
#include "tests/pallwick/vindle/src/folderdocument/FoldersDocumentTestSupport.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentOpening.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/document/ZPVindleUserFilterOptions.h"
#include "tests/support/CapturedLog.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocumentType.h"

#include <filesystem>

#include <wx/log.h>

using namespace folders_test;
using Set = SZPVindleRulesSet;
using Rule = SZPVindleRulesSet::SRule;

namespace
{
// One RELAX NG grammar serves both formats: `saved()` validates status and template files against
// it, so a new element or attribute in either has to be allowed here too.
const std::string schema = VINDLE_SOURCE_DIR "/tests/data/folder-status/folder-status.rng";


// The message belongs to the calling thread's last error description, so read it right after the
// failing call, before later calls can replace it.
std::string pending_message()
{
    return str8(ZubError::get_thread_description().message);
}

// Every test gets a new fixture object and the same small pair of folders under `root`. The usual
// path is `listed()` to build a document, `record()` to change its item records, `saved()` to
// write and validate a file, then `open()` and `at()` or `states()` to look at what was read back.
class FolderSavedState : public FoldersDocument
{
protected:
    void SetUp() override
    {
        FoldersDocument::SetUp();
        // The returned instance is dropped; the call is made for its effect, so that the folders
        // document type exists before a test opens a file through the framework.
        ZPVindleFoldersDocumentType::instance();
        // The relative paths need `python()` to run inside `root`. The tree covers each situation
        // once or more: `same.txt` and `sub/deep/g.txt` are equal on both sides, `diff.txt` and
        // `sub/f.txt` differ, `left.txt` is only on the left, and `only_left` and `only_right` are
        // empty folders present on one side.
        python("for d in ['L/sub/deep', 'R/sub/deep', 'L/only_left', 'R/only_right']:\n"
               "    os.makedirs(d, exist_ok=True)\n"
               "for p, t in [('L/same.txt', 'a'), ('R/same.txt', 'a'), ('L/diff.txt', 'x'),\n"
               "             ('R/diff.txt', 'y'), ('L/sub/f.txt', '1'), ('R/sub/f.txt', '2'),\n"
               "             ('L/sub/deep/g.txt', 'g'), ('R/sub/deep/g.txt', 'g'),\n"
               "             ('L/left.txt', 'l')]:\n"
               "    open(p, 'w').write(t)\n");
    }
    DocumentPtr listed(std::int32_t gui = gui_type_diff2)
    {
        SDocumentSpec spec;
        spec.gui = gui;
        spec.urls[0] = local("L");
        spec.urls[1] = local("R");
        DocumentPtr document = load(spec);
        // Tests look up records by path straight after this call, so the whole tree has to be
        // listed here, subfolders included. Listing does not compare contents, which is why the
        // items are later saved with the class "unknown".
        list_all(*document);
        return document;
    }
    // The record of a path, found by walking (linked records sort by their objects).
    static ZPVDFolderItemTree::Position at(Document& document, const std::string& path)
    {
        auto p = document.item_tree().root();
        // The copy of the root bounds the walk to its subtree. Since `DepthMove` runs before the
        // first test of a path, the root itself is never returned.
        const auto limit = p;
        while (p.DepthMove(true, &limit))
            if (str8(p->path) == path)
                return p;
        // A default position answers true to `IsEnd()`; callers check that before they dereference
        // it.
        return {};
    }
    SFolderItemDiffStatus& record(Document& document, const std::string& path)
    {
        auto p = at(document, path);
        // Throwing ends the test with the missing path in the message instead of dereferencing an
        // end position. The reference returned otherwise points into the document's tree, so the
        // document must outlive it.
        if (p.IsEnd())
            throw std::runtime_error("no record of " + path);
        return *p;
    }
    // What the framework's writer gives for `format`, also left in `file`.
    std::string saved(Document& document, std::int32_t format, const std::string& file)
    {
        ZubByteStream stream;
        ZubByteStreamIter position(&stream);
        // The qualified name switches off virtual dispatch, so the base class's own
        // `serialize_output` runs even if the document type overrides it. It moves `position` past
        // what it writes, and that position is then used as the length of the output.
        EXPECT_EQ(0, document.ZPVindleDocument::serialize_output(position, format,
                                                                 STargetDescription(), 0, &ui,
                                                                 nullptr, nullptr, 0)
                         .code());
        std::string out(position.get_position(), '\0');
        // With no output there is nothing to read back; the empty file is still written and handed
        // to `xmllint`, which reports it as not well formed.
        if (!out.empty())
        {
            EXPECT_TRUE(stream.read(0, out.data(), out.size()));
        }
        write_file(root + "/" + file, out);
        run("xmllint --noout --relaxng " + schema + " " + shell_quoted(root + "/" + file));
        return out;
    }
    // Per written item (in file order): path and its children's names, read by python3-lxml.
    std::string items_of(const std::string& file)
    {
        // Prints one line per direct child of `items-tree`: path, marked, ignored, class, folder
        // flag, child tags, then the tags inside `metadata`, separated by spaces. An absent
        // attribute prints as None. Callers cut the path at the first space, so paths used with
        // this must not contain one.
        return run("cd " + shell_quoted(root) + " && /usr/bin/python3 -c " +
                   shell_quoted("from lxml import etree\n"
                                "for i in etree.parse('" + file + "').getroot().find('items-tree'):\n"
                                "    print(i.get('path'), i.get('marked'), i.get('ignored'),"
                                " i.get('item-class'), i.get('folder'),"
                                " ','.join(c.tag for c in i),"
                                " ','.join(c.tag for c in i.findall('metadata/*')))\n"));
    }
    // With `code` the caller expects a possible failure: it receives 0 or the error's code, and a
    // failed load gives an empty pointer. Without `code` a failed load is itself recorded as a
    // test failure. Exceptions other than `ZubError` pass through.
    ZubSmartPtr<ZPVindleDocument> open(const std::string& file, std::int32_t format, int* code = nullptr)
    {
        try
        {
            auto document = ZPVindleDocument::load_new_document(local(file), nullptr, format,
                                                                SMergeDocumentActivity(), false);
            if (code)
                *code = 0;
            return document;
        }
        catch (const ZubError& error)
        {
            if (code)
                *code = error.code();
            else
                ADD_FAILURE() << "load failed: " << error.code();
        }
        return {};
    }
    static Document* as_folders(const ZubSmartPtr<ZPVindleDocument>& document)
    {
        // Gives null both for an empty pointer and for a document of another type, so one
        // `ASSERT_TRUE` covers both. The result is borrowed: keep the smart pointer alive while
        // using it.
        return dynamic_cast<Document*>(document.pointer());
    }
    // Saved records of a document: path -> state text.
    static std::map<std::string, std::string> states(Document& document, bool results)
    {
        std::map<std::string, std::string> out;
        auto p = document.item_tree().root();
        const auto limit = p;
        while (p.DepthMove(true, &limit))
        {
            // The order of the parts matters, because the template test cuts this text at " w" and
            // at " e". A marked item with error 1112 and no result action reads "M- r",
            // action:source, " own", the two rules, " e1112 w0:5". Results therefore stay last and
            // the error code just before them.
            std::string s = std::string(p->marked ? "M" : "-") + (p->ignored_by_user ? "I" : "-") +
                            " r" + std::to_string(p->resolution_action.action) + ":" +
                            std::to_string(p->resolution_action.source) + " own" +
                            str8(p->rules.get_rule(0).to_text()) + "/" +
                            str8(p->rules.get_rule(1).to_text()) + " e" +
                            std::to_string(p->error_code);
            if (results)
                s += " w" + std::to_string(p->result_action.action) + ":" +
                     std::to_string(p->result_action.source);
            out[str8(p->path)] = s;
        }
        return out;
    }
    // An element of the options set the program writes for a new comparison, renamed.
    std::string written_options(const std::string& path, const std::string& tag)
    {
        DocumentPtr document = listed();
        saved(*document, merge_format_status, "options.crvs");
        // Only the outer tag is renamed; the attributes and children stay as the program wrote
        // them. This yields an older-style element without keeping a hand-written copy that would
        // drift from the current options.
        return run("cd " + shell_quoted(root) + " && /usr/bin/python3 -c " +
                   shell_quoted("from lxml import etree\n"
                                "e = etree.parse('options.crvs').getroot().find('" + path + "')\n"
                                "e.tag = '" + tag + "'\n"
                                "print(etree.tostring(e).decode())\n"));
    }
    // A status file the program wrote for a new comparison, with the given items-tree
    // content (and options element when given) in place of its own.
    std::string status_file(const std::string& name, const std::string& items,
                            const std::string& options = "")
    {
        // The base text is made once per fixture object and then reused, which spares a listing
        // and a save for each of the many cases in `ReadingRules`. The edits below work on a copy,
        // so cases do not affect each other.
        if (base.empty())
        {
            DocumentPtr document = listed();
            base = saved(*document, merge_format_status, "base.crvs");
        }
        std::string text = base;
        const std::size_t start = text.find("<items-tree");
        std::size_t end = text.find("</items-tree>");
        // Two forms are handled. Without a closing tag the element is taken as self-closing and
        // ends after its next '>'; otherwise it ends 13 characters past the start of the closing
        // tag, the length of "</items-tree>". Passing empty `items` removes the element
        // altogether.
        end = end == std::string::npos ? text.find('>', start) + 1 : end + 13;
        text.replace(start, end - start, items);
        if (!options.empty())
        {
            // These offsets are searched for after the items were replaced, so they are right for
            // the changed text. The 18 is the length of "</session-options>".
            const std::size_t from = text.find("<session-options");
            const std::size_t to = text.find("</session-options>") + 18;
            text.replace(from, to - from, options);
        }
        write_file(root + "/" + name, text);
        return name;
    }
    // Empty means that no base file has been written yet in this test.
    std::string base;
};
} // namespace

TEST_F(FolderSavedState, WrittenItemsAndTheirElements)
{
    DocumentPtr document = listed();
    record(*document, "same.txt").marked = true;
    record(*document, "only_left").ignored_by_user = true;
    record(*document, "sub").rules.set_rule(Set::situation_always, Rule(Set::action_copy, 0));
    // `sub/deep` gets the very rule its parent `sub` already has, so its rules do not differ from
    // the parent's.
    record(*document, "sub/deep").rules.set_rule(Set::situation_always, Rule(Set::action_copy, 0));
    SFolderItemDiffStatus& diff = record(*document, "diff.txt");
    diff.resolution_action = Rule(Set::action_delete, Set::undefined_source);
    // This item carries no mark, ignore flag, rule or resolution of its own, only a result and an
    // error code. It is the case that separates the two formats: a status has to write it with its
    // `result-action`.
    SFolderItemDiffStatus& written = record(*document, "sub/f.txt");
    written.result_action = Rule(Set::action_copy, 1);
    written.error_code = 1114;

    saved(*document, merge_format_template, "t.crvt");
    // Template: no result actions nor metadata; only what differs from the parent shows.
    const std::string template_items = items_of("t.crvt");
    // These searches run over paths and tag names together, so they hold only while no test path
    // contains "metadata" or "result-action".
    EXPECT_EQ(std::string::npos, template_items.find("metadata")) << template_items;
    EXPECT_EQ(std::string::npos, template_items.find("result-action")) << template_items;
    EXPECT_NE(std::string::npos, template_items.find("same.txt yes no")) << template_items;
    EXPECT_NE(std::string::npos, template_items.find("only_left no yes")) << template_items;
    EXPECT_NE(std::string::npos, template_items.find("diff.txt no no")) << template_items;
    EXPECT_NE(std::string::npos, template_items.find("resolution-action")) << template_items;
    // `left.txt` was left untouched, so it has nothing to save. The space after the name ends the
    // path column.
    EXPECT_EQ(std::string::npos, template_items.find("left.txt ")) << template_items;

    saved(*document, merge_format_status, "s.crvs");
    // Other children of the root are filtered out before printing, so this checks that the two
    // elements occur once each and in this order, and says nothing about the rest.
    EXPECT_EQ("session-options items-tree",
              run("cd " + shell_quoted(root) + " && /usr/bin/python3 -c " +
                  shell_quoted("from lxml import etree\n"
                               "print(*[c.tag for c in etree.parse('s.crvs').getroot()"
                               " if c.tag in ('session-options', 'items-tree')])\n")));
    const std::string status_items = items_of("s.crvs");
    // In pre-order, parents before children; the root never written.
    std::vector<std::string> order;
    {
        std::istringstream in(status_items);
        for (std::string line; std::getline(in, line);)
            order.push_back(line.substr(0, line.find(' ')));
    }
    const auto sub = std::find(order.begin(), order.end(), "sub");
    const auto child = std::find(order.begin(), order.end(), "sub/f.txt");
    EXPECT_NE(order.end(), child) << status_items;
    // If "sub" were missing, its iterator would be the end of the vector, which is not less than
    // any found child, so this line also fails when the parent is not written.
    EXPECT_LT(sub, child) << status_items;
    // Listed, not compared yet: every class is "unknown". Children in order; an item that
    // only has a result action is written in a status, with both sides' metadata.
    for (const char* line :
         {"diff.txt no no unknown no error-state,resolution-action,metadata left,right",
          "only_left no yes unknown yes error-state,metadata left",
          "same.txt yes no unknown no error-state,metadata left,right",
          "sub no no unknown yes error-state,rules,metadata left,right",
          "sub/f.txt no no unknown no error-state,result-action,metadata left,right"})
        EXPECT_EQ(1u, lines_of(status_items).count(line)) << line << status_items;
    // The template leaves out what only results make worth writing.
    EXPECT_EQ(std::string::npos, template_items.find("sub/f.txt no no unknown no error-state\n"))
        << template_items;
    EXPECT_EQ(std::string::npos, status_items.find("left.txt ")) << status_items;
    EXPECT_NE(std::string::npos,
              run("xmllint --xpath 'string(//item[@path=\"sub/f.txt\"]/error-state/@code)' " +
                  shell_quoted(root + "/s.crvs"))
                  .find("1114"));
}

TEST_F(FolderSavedState, StatusAndTemplateRoundTrips)
{
    // The changes below give different records a mark, an ignore flag, own rules for two
    // situations, a resolution, a result and an error code, so each kind of saved state passes
    // through the files at least once.
    DocumentPtr document = listed();
    record(*document, "same.txt").marked = true;
    record(*document, "only_left").ignored_by_user = true;
    record(*document, "sub").rules.set_rule(Set::situation_always, Rule(Set::action_copy, 0));
    record(*document, "sub").resolution_action = Rule(Set::action_copy, 0);
    record(*document, "sub/deep").rules.set_rule(Set::situation_identical,
                                                 Rule(Set::action_delete, Set::undefined_source));
    record(*document, "diff.txt").resolution_action = Rule(Set::action_mimic, 1);
    record(*document, "sub/f.txt").result_action = Rule(Set::action_copy, 1);
    record(*document, "sub/deep/g.txt").error_code = 1112;
    record(*document, "sub/deep/g.txt").marked = true;
    // Taken before anything is saved; both reopened files are compared with this one snapshot.
    const auto expected = states(*document, true);
    const std::string status_text = saved(*document, merge_format_status, "s.crvs");
    const std::string template_text = saved(*document, merge_format_template, "t.crvt");
    // The fuzz target of the folder content starts from these files.
    if (std::getenv("VINDLE_UPDATE_GOLDEN"))
    {
        write_file(VINDLE_SOURCE_DIR "/tests/data/fuzz/FolderSavedState/status", status_text);
        write_file(VINDLE_SOURCE_DIR "/tests/data/fuzz/FolderSavedState/template", template_text);
    }

    auto status = open("s.crvs", merge_format_status);
    ASSERT_TRUE(as_folders(status));
    const auto back = states(*as_folders(status), true);
    // The loop goes over the reopened records, not the expected ones, because untouched items are
    // not in the file. A path the original did not have makes `at` throw. The two lookups after
    // the loop keep it from passing on an empty tree.
    for (const auto& [path, state] : back)
        EXPECT_EQ(expected.at(path), state) << path;
    EXPECT_NE(back.end(), back.find("sub/deep/g.txt"));
    EXPECT_NE(back.end(), back.find("diff.txt"));
    // Starting from 0 requires serial 1 for the first item in the file, 2 for the second and so
    // on, so a skipped or reordered item shows up at once.
    std::uint64_t previous = 0;
    // Read in pre-order: each written item's serial is one more than the one read before.
    std::vector<std::string> paths;
    {
        std::istringstream in(items_of("s.crvs"));
        for (std::string line; std::getline(in, line);)
            paths.push_back(line.substr(0, line.find(' ')));
    }
    for (const std::string& path : paths)
    {
        const auto q = at(*as_folders(status), path);
        ASSERT_FALSE(q.IsEnd());
        EXPECT_EQ(previous + 1, q->serial) << path;
        previous = q->serial;
    }

    auto kept = open("t.crvt", merge_format_template);
    ASSERT_TRUE(as_folders(kept));
    for (const auto& [path, state] : states(*as_folders(kept), true))
    {
        // "w0:5" is how `states()` prints a result that was never set. For instance `sub/f.txt`
        // has a copy from side 1 in the original, which a template must not bring back.
        EXPECT_NE(std::string::npos, state.find(" w0:5")) << path << " " << state;
        const std::string without = state.substr(0, state.find(" w"));
        const std::string original = expected.at(path);
        // Both texts are cut before " e", so only the marks, the resolution and the own rules are
        // compared. The error code is left out for templates, while the status loop above compares
        // it in full.
        EXPECT_EQ(original.substr(0, original.find(" e")), without.substr(0, without.find(" e")))
            << path;
    }
    // No metadata in a template.
    for (const char* path : {"same.txt", "sub/deep/g.txt"})
    {
        auto q = at(*as_folders(kept), path);
        ASSERT_FALSE(q.IsEnd()) << path;
        EXPECT_EQ(0u, q->metadata[0].flags) << path;
    }
    // The side metadata comes back as the listing would read it again.
    for (const char* path : {"same.txt", "sub/deep/g.txt", "sub"})
        for (int role = 0; role < 2; ++role)
        {
            const auto& before = record(*document, path).metadata[role];
            const auto& after = record(*as_folders(status), path).metadata[role];
            // Checked first, because two records without any metadata would also be equal and the
            // comparisons below would then prove nothing.
            EXPECT_NE(0u, after.flags) << path;
            EXPECT_EQ(before.flags, after.flags) << path;
            EXPECT_EQ(str8(before.path), str8(after.path)) << path;
            EXPECT_TRUE(before.same_values(after))
                << path << " " << before.modification_date.to_double() << " "
                << after.modification_date.to_double() << " " << before.size << " " << after.size;
        }
}

TEST_F(FolderSavedState, ReadingRules)
{
    struct Case
    {
        // A borrowed pointer: string literals live long enough, but a built string has to outlive
        // the vector of cases.
        const char* item;
        int code;
    };
    const std::string head = "<items-tree>";
    // The first entry is the one valid item: it has no `resolution-action` but an own rule for its
    // class. Each of the others breaks a single thing, namely an unknown class, mark or action, a
    // missing `marked` or `error-state`, or a path that is absolute, empty, has a "." or ".."
    // part, a doubled slash or a trailing one.
    const Case cases[] = {
        {"<item marked=\"no\" path=\"a\" item-class=\"identical\"><error-state code=\"0\"/>"
         "<rules><identical action=\"delete\"/></rules></item>",
         0},
        {"<item marked=\"no\" path=\"b\" item-class=\"frobnicate\"><error-state code=\"0\"/></item>",
         1090},
        {"<item path=\"c\" item-class=\"identical\"><error-state code=\"0\"/></item>", 1090},
        {"<item marked=\"no\" path=\"/etc/passwd\" item-class=\"identical\"><error-state code=\"0\"/></item>",
         1090},
        {"<item marked=\"no\" path=\"a/../../x\" item-class=\"identical\"><error-state code=\"0\"/></item>",
         1090},
        {"<item marked=\"no\" path=\"a//x\" item-class=\"identical\"><error-state code=\"0\"/></item>",
         1090},
        {"<item marked=\"no\" path=\"./x\" item-class=\"identical\"><error-state code=\"0\"/></item>",
         1090},
        {"<item marked=\"no\" path=\"x/\" item-class=\"identical\"><error-state code=\"0\"/></item>",
         1090},
        {"<item marked=\"no\" path=\"\" item-class=\"identical\"><error-state code=\"0\"/></item>", 1090},
        {"<item marked=\"no\" path=\"x\" item-class=\"identical\"/>", 1090},
        {"<item marked=\"no\" path=\"x\" item-class=\"orphans\"><error-state code=\"0\"/></item>", 1090},
        {"<item marked=\"maybe\" path=\"x\" item-class=\"identical\"><error-state code=\"0\"/></item>",
         1090},
        {"<item marked=\"no\" path=\"x\" item-class=\"identical\"><error-state code=\"0\"/>"
         "<result-action action=\"explode\"/></item>",
         1090},
    };
    std::string deep;
    // Builds "d/d/d..." with 2100 parts: 1 character for the first and 2 for each of the other
    // 2099, so 4199 in all. Every part is a valid name by itself, which leaves the size of the
    // path as the only reason to refuse it.
    for (int i = 0; i < 2100; ++i)
        deep += i ? "/d" : "d";
    const std::string too_long = "<item marked=\"no\" path=\"" + deep +
                                 "\" item-class=\"identical\"><error-state code=\"0\"/></item>";
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({too_long.c_str(), 1090});
    all.push_back({"<item marked=\"no\" path=\"x\" item-class=\"\"><error-state code=\"0\"/></item>",
                   1090});
    int n = 0;
    for (const Case& c : all)
    {
        // Each case gets its own file name, and a valid item comes before the tested one, so the
        // failure arises after reading has already succeeded once.
        const std::string file = status_file("case" + std::to_string(n++) + ".crvs",
                                             head +
                                                 "<item marked=\"yes\" path=\"first\" "
                                                 "item-class=\"absent\"><error-state code=\"0\"/></item>" +
                                                 c.item + "</items-tree>");
        // -1 is neither success nor one of the expected codes, so a value that `open()` failed to
        // set cannot pass.
        int code = -1;
        auto document = open(file, merge_format_status, &code);
        if (c.code == 0)
        {
            ASSERT_EQ(0, code) << c.item << pending_message();
            // Without "resolution-action" the own rule for the class ("delete").
            auto p = at(*as_folders(document), "a");
            ASSERT_FALSE(p.IsEnd());
            EXPECT_EQ(Set::action_delete, p->resolution_action.action);
            EXPECT_EQ(Set::action_none, p->result_action.action);
            EXPECT_EQ(Set::undefined_source, p->result_action.source);
        }
        else
        {
            EXPECT_EQ(c.code, code) << c.item;
        }
    }

    // Through the framework every failure of the content is "not recognized" (1090); read
    // directly, the load ends with the item's code and the item read before it stays.
    XmlSerializer xml;
    // The second item has no `marked`, the same mistake as case "c" above, so the two codes can be
    // compared: 1116 here from the direct call, 1090 through the framework.
    ASSERT_EQ(0, xml.Parse(u8s("<r><items-tree><item marked=\"yes\" path=\"p\" "
                               "item-class=\"identical\" folder=\"no\"><error-state code=\"0\"/>"
                               "<metadata><left is-folder=\"yes\"/></metadata></item>"
                               "<item path=\"q\" item-class=\"identical\"><error-state code=\"0\"/>"
                               "</item></items-tree></r>")));
    XmlSerializer::Element r = nullptr;
    ASSERT_EQ(0, xml.GetElement(nullptr, u8s("r"), r));
    DocumentPtr fresh(new Document());
    // This local hides the fixture's `record()` for the rest of the test; use `at()` to look up
    // items from here on.
    SZPVindleDocumentCreation record;
    record.options.gui_type = gui_type_diff2;
    EXPECT_EQ(1116, fresh->load_from_xml_inner(nullptr, merge_format_status, xml, r, record, &ui));
    // The items are added as they are read and a later failure does not take them back: "p" stays
    // and "q" never enters the tree.
    EXPECT_FALSE(at(*fresh, "p").IsEnd());
    EXPECT_TRUE(at(*fresh, "q").IsEnd());

    // Folder from the metadata when "folder" is absent.
    SFolderItemDiffStatus item;
    // Starts as false, so the true expected below can only come from the load. Only the right side
    // has metadata here, which shows that one side is enough.
    bool folder = false;
    XmlSerializer one;
    ASSERT_EQ(0, one.Parse(u8s("<item marked=\"no\" path=\"d\" item-class=\"identical\">"
                               "<error-state code=\"0\"/><metadata><right is-folder=\"yes\"/>"
                               "</metadata></item>")));
    XmlSerializer::Element e = nullptr;
    ASSERT_EQ(0, one.GetElement(nullptr, u8s("item"), e));
    ASSERT_EQ(0, item.load_from_xml(one, e, folder));
    EXPECT_TRUE(folder);

    // Formats and the content's optional parts.
    DocumentPtr other(new Document());
    // The parsed tree and the root element are the same as before, so the different code is due to
    // the format alone.
    EXPECT_EQ(1091, other->load_from_xml_inner(nullptr, merge_format_xml, xml, r, record, &ui));
    EXPECT_NE(std::string::npos, pending_message().find("format not supported in "
                                                        "ZPVindleFoldersDocument::load_from_xml_inner"));
    int code = -1;
    // Passing "" cuts `items-tree` out of the file completely. The load still succeeds, and the
    // first `DepthMove` finds nothing below the root.
    auto empty = open(status_file("empty.crvs", ""), merge_format_status, &code);
    ASSERT_EQ(0, code);
    auto p = as_folders(empty)->item_tree().root();
    const auto limit = p;
    EXPECT_FALSE(p.DepthMove(true, &limit));
}

TEST_F(FolderSavedState, OlderFilesAndNameFilters)
{
    // Only folder criteria under the older element: defaults plus those criteria.
    int code = -1;
    // Takes just the folder comparison element out of the saved options and gives it the older
    // name; `status_file` then puts it where the whole `session-options` element was.
    std::string comparison = written_options(
        "session-options/document_types/item[@key=\"folders\"]/value/comparison",
        "folder-differentiation-options");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"use_size=\"no\"", "use_size=\"yes\""},
                                   {"date_diff=\"3600\"", "date_diff=\"7\""}})
    {
        // The position is asserted before replacing, so the test stops if the program's defaults
        // or attribute order change, rather than going on with unchanged values. This local also
        // hides the fixture's `at()` inside the loop.
        const std::size_t at = comparison.find(from);
        ASSERT_NE(std::string::npos, at) << comparison;
        comparison.replace(at, from.size(), to);
    }
    auto criteria = open(status_file("old.crvs", "", comparison), merge_format_status, &code);
    ASSERT_EQ(0, code);
    EXPECT_TRUE(as_folders(criteria)->folders_options_ro().comparison.use_size);
    EXPECT_EQ(7, as_folders(criteria)->folders_options_ro().comparison.date_diff);

    // A whole options set under the older element, written by the program itself.
    DocumentPtr document = listed();
    // `own` points into the document's options, so the two changes below are part of what the next
    // save writes.
    ZPVDFoldersDiffOptions* own =
        fnGetFoldersDiffOptions(*document->get_full_document_options()->alldocs_options);
    own->comparison.use_size = true;
    own->comparison.filters_options.names_include = u8s("*.keep");
    std::string status = saved(*document, merge_format_status, "whole.crvs");
    const std::size_t start = status.find("<session-options");
    ASSERT_NE(std::string::npos, start);
    // Only the start of the opening tag is replaced, which keeps its attributes. The closing tag
    // is searched for afterwards because the longer name has shifted the text behind it.
    status.replace(start, std::string("<session-options").size(),
                   "<folder-differentiation-options");
    const std::size_t end = status.find("</session-options>");
    ASSERT_NE(std::string::npos, end);
    status.replace(end, std::string("</session-options>").size(),
                   "</folder-differentiation-options>");
    write_file(root + "/whole-old.crvs", status);
    auto whole = open("whole-old.crvs", merge_format_status, &code);
    ASSERT_EQ(0, code);
    EXPECT_TRUE(as_folders(whole)->folders_options_ro().comparison.use_size);

    // Name filter pairs: the mode's pair when not empty, else names_filters as read.
    std::string text = saved(*document, merge_format_status, "filters.crvs");
    const std::size_t names = text.find("<names_filters");
    ASSERT_NE(std::string::npos, names) << text.substr(0, 4000);
    // Both mode pairs go in just before `names_filters`, which holds "*.keep" from the change
    // above. The empty `two_way` pair must fall back to "*.keep" in a two-sided comparison, while
    // a three-sided one must take "*.three" and "*.no" from its own pair.
    text.insert(names, "<three_way include_list=\"*.three\" exclude_list=\"*.no\"/>"
                       "<two_way include_list=\"\" exclude_list=\"\"/>");
    write_file(root + "/filters2.crvs", text);
    const std::size_t gui = text.find("gui-type=\"diff2\"");
    ASSERT_NE(std::string::npos, gui) << text.substr(0, 2000);
    std::string three = text;
    // `three` is a copy of `text`, so the offset found in `text` is valid in it. The two files
    // differ only in this attribute, and so any difference in the filters comes from the mode.
    three.replace(gui, std::string("gui-type=\"diff2\"").size(), "gui-type=\"diff3\"");
    write_file(root + "/filters3.crvs", three);
    auto two_way = open("filters2.crvs", merge_format_status, &code);
    ASSERT_EQ(0, code);
    const auto& f2 = as_folders(two_way)->folders_options_ro().comparison.filters_options;
    EXPECT_EQ("*.keep", str8(f2.names_include));
    auto three_way = open("filters3.crvs", merge_format_status, &code);
    ASSERT_EQ(0, code);
    const auto& f3 = as_folders(three_way)->folders_options_ro().comparison.filters_options;
    EXPECT_EQ("*.three", str8(f3.names_include));
    EXPECT_EQ("*.no", str8(f3.names_exclude));
}

TEST_F(FolderSavedState, ListingAttachesSavedRecords)
{
    DocumentPtr document = listed();
    record(*document, "diff.txt").resolution_action = Rule(Set::action_mimic, 1);
    record(*document, "same.txt").marked = true;
    record(*document, "sub/f.txt").result_action = Rule(Set::action_copy, 1);
    record(*document, "sub/f.txt").marked = true;
    saved(*document, merge_format_status, "s.crvs");
    std::string text = read_file(root + "/s.crvs");
    // A saved item whose path no longer exists.
    const std::size_t end = text.find("</items-tree>");
    ASSERT_NE(std::string::npos, end);
    // Inserted before the closing tag, so it becomes the last item. The closing tag exists because
    // the changes above gave the tree items to write.
    text.insert(end, "<item marked=\"yes\" ignored=\"no\" path=\"gone.txt\" item-class=\"identical\" "
                     "folder=\"no\"><error-state code=\"0\"/></item>");
    write_file(root + "/s.crvs", text);

    auto reopened = open("s.crvs", merge_format_status);
    Document* folders = as_folders(reopened);
    ASSERT_TRUE(folders);
    // Opening the file only restored the saved records. The folders are read by this load and the
    // listing after it, and only then do objects exist for `object_at()` to find.
    ASSERT_EQ(0, folders->load(&ui).code());
    list_all(*folders);
    ZPFolderDiffTreeObject* diff = object_at(*folders, "diff.txt");
    ZPFolderDiffTreeObject* same = object_at(*folders, "same.txt");
    ZPFolderDiffTreeObject* f = object_at(*folders, "sub/f.txt");
    ASSERT_TRUE(diff && same && f);
    // Goes from the listed object to its record instead of searching by path, so the checks below
    // show that the saved record is the one attached to the object.
    auto status_of = [&](ZPFolderDiffTreeObject* object) -> SFolderItemDiffStatus& {
        return *folders->item_tree().get_item_status(*object);
    };
    EXPECT_EQ(Rule(Set::action_mimic, 1), status_of(diff).resolution_action);
    EXPECT_TRUE(status_of(same).marked);
    EXPECT_TRUE(status_of(f).marked);
    // The written state stays while the sides listed are those it was saved with.
    EXPECT_EQ(Rule(Set::action_copy, 1), status_of(f).result_action);
    // The folders were not touched between saving and listing, so the sides still match the saved
    // metadata and the result is kept and flagged as restored.
    EXPECT_TRUE(status_of(f).restored_written_state);
    EXPECT_TRUE(status_of(f).is_linked());
    EXPECT_EQ(nullptr, object_at(*folders, "gone.txt"));
    auto gone = at(*folders, "gone.txt");
    // No object exists for this path, yet its record is kept in the tree, unlinked, instead of
    // being dropped by the listing. It can therefore be found only by the path walk in `at()`.
    ASSERT_FALSE(gone.IsEnd());
    EXPECT_FALSE(gone->is_linked());
}

TEST_F(FolderSavedState, CommandLineReportsAndTemplates)
{
    DocumentPtr document = listed();
    record(*document, "diff.txt").marked = true;
    saved(*document, merge_format_status, "s.crvs");
    saved(*document, merge_format_template, "t.crvt");
    const std::string vindle = VINDLE_PATH;
    // A home folder of its own keeps the user's settings out of the runs and keeps anything the
    // program stores there inside `root`.
    const std::string home = "HOME=" + shell_quoted(root + "/home") + " ";
    run("mkdir -p " + shell_quoted(root + "/home"));
    // The exit status is written to a file because the trailing `echo` decides the status of the
    // whole shell line. The program's own result is checked from `rc` further down.
    run("cd " + shell_quoted(root) + " && " + home + vindle +
        " --cli -X xml -O r.xml s.crvs; echo $? > rc");
    run("xmllint --noout " + shell_quoted(root + "/r.xml"));
    EXPECT_EQ("0\n", read_file(root + "/rc"));
    EXPECT_NE(std::string::npos, read_file(root + "/r.xml").find("diff.txt"));
    // A template starts a comparison of other folders.
    python("os.makedirs('L2', exist_ok=True); os.makedirs('R2', exist_ok=True)\n"
           "open('L2/n.txt','w').write('1'); open('R2/n.txt','w').write('2')\n");
    // `n.txt` exists only in `L2` and `R2`, so finding it in the report shows that the template
    // gave the settings while the folders came from the command line.
    run("cd " + shell_quoted(root) + " && " + home + vindle +
        " --cli --doc-settings t.crvt -X xml -O r2.xml L2 R2; echo $? > rc2");
    run("xmllint --noout " + shell_quoted(root + "/r2.xml"));
    EXPECT_EQ("0\n", read_file(root + "/rc2"));
    EXPECT_NE(std::string::npos, read_file(root + "/r2.xml").find("n.txt"));
}

TEST_F(FolderSavedState, ReceivedConvertersAndStylesheetsAreDropped)
{
    DocumentPtr document = listed();
    SZPVindleAllDocumentsOptions& set = *document->get_full_document_options()->alldocs_options;
    ZubSmartPtr<ZPVindleUserFilterOptions> converter(new ZPVindleUserFilterOptions());
    converter->name = u8s("strip-secrets");
    converter->application = u8s("/bin/sh");
    converter->arguments = u8s("-c 'touch ran'");
    ZubGuid guid;
    guid.generate();
    // Puts the converter into the document's own shared options, so the save below writes it into
    // the file as part of the options set.
    set.shared_options_cache.filters.loading.set_member(u8s("0"), converter.pointer(), guid);
    set.reports_options.css = SZPVindleReportsOptions::css_external;
    set.reports_options.css_path = u8s("/elsewhere/report.xsl");
    const std::string text = saved(*document, merge_format_status, "received.crvs");
    // Both must really be in the saved file; otherwise their absence after reopening would prove
    // nothing.
    ASSERT_NE(std::string::npos, text.find("strip-secrets"));
    ASSERT_NE(std::string::npos, text.find("/elsewhere/report.xsl"));

    // Opened where no configuration holds them: neither stays, each is named in a warning.
    CapturedLog log;
    // The capture has to exist before the file is opened, as the warnings are given during the
    // load. wxWidgets may hold messages back, so the log is flushed before its text is examined.
    auto reopened = open("received.crvs", merge_format_status);
    wxLog::FlushActive();
    ASSERT_TRUE(as_folders(reopened));
    EXPECT_NE(std::string::npos, log.text.find("strip-secrets")) << log.text;
    EXPECT_NE(std::string::npos, log.text.find("/elsewhere/report.xsl")) << log.text;
    // Looks at the options of the reopened document, not the first one, which still holds the
    // converter and the stylesheet path.
    const SZPVindleAllDocumentsOptions& back =
        *as_folders(reopened)->get_full_document_options()->alldocs_options;
    EXPECT_EQ(0, back.shared_options_cache.filters.loading.count());
    EXPECT_TRUE(back.reports_options.css_path.is_empty());
    EXPECT_FALSE(std::filesystem::exists(root + "/ran"));
}
