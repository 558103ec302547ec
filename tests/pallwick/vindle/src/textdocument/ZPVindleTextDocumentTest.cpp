// The text comparison document over local files: which sides each GUI type reads, side
// errors that do not stop the others, encodings found and the saving encoding, options that
// recompute or reread, the document's language, reopening operations, swapping sides,
// pasted texts and sources changed on disk.
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"

#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/config/ZPSyntaxColouringOptions.h"
#include "pallwick/vindle/src/document/ZPDiffCoordinator.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace vindle_test;

namespace
{
// The length is passed explicitly, so a zero byte inside the string does not cut the text short.
ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// Expected values in the tests are plain byte literals, so every text is brought to UTF-8 before
// it is compared, whatever encoding it is held in. The conversion works on a copy and leaves the
// caller's text as it was.
std::string bytes(const ZubDescStr& text)
{
    ZubDescStr utf8 = text;
    utf8.convert_to(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_length());
}

// Counts the comparisons it runs.
class CountingDocument : public ZPVindleTextDocument
{
public:
    // Incremented before the base class runs, so it counts attempts, failed ones included. The
    // tests read it after load_content or an option change to tell a new comparison from a reused
    // one.
    int computed = 0;
    ZubError compute_differences(NQUserInterface* ui, bool keep) override
    {
        ++computed;
        return ZPVindleTextDocument::compute_differences(ui, keep);
    }
};

// Keeps the event ids in order of arrival, so a test can check both which notifications were sent
// and their sequence. Tests clear the list before the step they want to observe.
class EventRecorder : public IZubWatcher
{
public:
    std::vector<int> events;
    // Declared after the vector and therefore destroyed before it, since the callback writes into
    // that vector.
    ZubWatcherBase watcher{this};
    void vw_process_event(ZubWatcherBase*, const ZubWatcherEvent& event) override
    {
        events.push_back(event.get_id());
    }
};

// A coordinator that answers the text document's question as told.
class AskingCoordinator : public ZPDiffCoordinator, public IZPTextDocumentCoordinator
{
public:
    // One switch for two questions: whether resolved conflicts may be reset, and whether all
    // conflicts are resolved.
    bool agree = true;
    // Holds the calls in order, which lets a test check that the question comes before the view is
    // reset. The mode becomes part of the entry, as in "ask 1".
    std::vector<std::string> calls;
    void before_load(ZPVDDocument&) override {}
    void after_load() override { calls.push_back("after_load"); }
    ZubSmartPtr<ZPVisualState> save_visual_state() override { return {}; }
    ZPMainFrame* ui_get_frame() const override { return nullptr; }
    void set_options_from_app(const SZPVindleAllDocumentsOptions*) override {}
    void restore_visual_state(const ZPVisualState*) override {}
    void document_notification(std::int32_t, bool) override {}
    bool ask_reset_resolved_conflicts(int mode, NQUserInterface*) override
    {
        calls.push_back("ask " + std::to_string(mode));
        return agree;
    }
    void reset_role_view_state() override { calls.push_back("reset view"); }
    bool are_all_conflicts_resolved() const override { return agree; }
};

// Languages by extension: ".c" and ".h" are C, ".cc" and ".h" C++.
class ExtensionLanguages : public SZPSyntaxColouringOptions
{
public:
    // The order of the additions matters for ties: "c.h" yields C and then C++. "b.cc" yields C++
    // alone, because its last two characters are "cc" and not ".c". Any other extension adds
    // nothing to the list.
    void get_languages_per_filename(const ZubDescStr& file_name,
                                    CZUBList<ZubDescStr>& languages) const override
    {
        const std::string name = bytes(file_name);
        auto ends = [&](const char* suffix)
        {
            const std::string s(suffix);
            // The length test must come first: for a name shorter than the suffix the unsigned
            // subtraction would wrap round to a huge position and compare would throw.
            return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
        };
        if (ends(".c") || ends(".h"))
            languages.AddTail(u8("C"));
        if (ends(".cc") || ends(".h"))
            languages.AddTail(u8("C++"));
    }
};

// Local files in a scratch folder, the local file system, and documents over them.
struct TextDocuments : testing::Test
{
    TempDir dir;
    // Handed to each document that open creates. A test that needs special options changes this
    // set before it calls open.
    ZubSmartPtr<SZPVindleAllDocumentsOptions> set;

    TextDocuments()
    {
        // Must precede any call to make_url for a local path in the tests. The framework builds a
        // new fixture for each test, so this registration is repeated each time and undone by the
        // destructor.
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        ZPVindleTextDocumentType::instance();
        set = new SZPVindleAllDocumentsOptions();
    }
    ~TextDocuments() override { IZPDCFileSystemPlugin::uninstall_all(); }

    // The content is taken as raw bytes, so signatures, invalid sequences and zero bytes can be
    // put in a file. Using the same name twice in one test means the same path.
    std::string file(const std::string& name, const std::string& content)
    {
        const std::string path = dir.path + "/" + name;
        write_file(path, content);
        return path;
    }

    // A document of that GUI type over the files (empty: no source), each with the loading
    // encoding given (0xffff with detection by default).
    ZubSmartPtr<CountingDocument> open(std::int32_t gui, const std::vector<std::string>& paths,
                                       EEncoding encoding = 0xffff, bool use_signature = true)
    {
        ZPVindleDocument::SOptions options(gui);
        // The position in the list is the role: 0 left, 1 right, 2 ancestor, 3 result. Roles past
        // the end of the list keep the default source description, including its default encoding.
        for (std::size_t role = 0; role < paths.size(); ++role)
        {
            SSourceDescription& d = options.get_source_w(std::int32_t(role));
            // An empty path leaves the url unset, but the loading encoding below is still applied
            // to that role.
            if (!paths[role].empty())
                d.url = IZPDCFileSystemPlugin::make_url(u8(paths[role]));
            d.loading_encoding->encoding = encoding;
            d.loading_encoding->use_signature = use_signature;
        }
        ZubSmartPtr<CountingDocument> document(new CountingDocument());
        // An EXPECT is used because the ASSERT macros need a function returning void. The document
        // is only initialized here; nothing is read until the test calls load_content or
        // ensure_serializable.
        EXPECT_EQ(0, document->initialize_document(nullptr, options, nullptr, set.pointer(),
                                                   SMergeDocumentActivity(0, 9, false), false,
                                                   false, nullptr));
        return document;
    }
};

std::string text_of(const ZPVindleTextDocument& document, std::int32_t role)
{
    return bytes(document.get_side_text(role));
}
} // namespace

// All four roles get a source in each case, so which sides are read depends on the GUI type alone.
// The result file is given too and is expected to stay unread, even for the merge types.
TEST_F(TextDocuments, EachGuiTypeReadsItsSides)
{
    const std::string left = file("left.txt", "a\nb\n");
    const std::string right = file("right.txt", "a\nB\n");
    const std::string ancestor = file("ancestor.txt", "a\nc\n");
    const std::string result = file("result.txt", "result\n");
    struct SCase
    {
        std::int32_t gui;
        // Indexed by role, in the same order as the paths given to open.
        bool read[4];
        // Comparisons expected after one load: none for the single-file types, exactly one for the
        // others, three-way types included.
        int computed;
    } cases[] = {
        {gui_type_show, {true, false, false, false}, 0},
        {gui_type_edit, {true, false, false, false}, 0},
        {gui_type_diff2, {true, true, false, false}, 1},
        {gui_type_merge2, {true, true, false, false}, 1},
        {gui_type_diff3, {true, true, true, false}, 1},
        {gui_type_merge3, {true, true, true, false}, 1},
    };
    for (const SCase& c : cases)
    {
        auto document = open(c.gui, {left, right, ancestor, result});
        EXPECT_FALSE(document->is_loaded());
        ASSERT_EQ(0, document->load_content(nullptr).code()) << c.gui;
        EXPECT_TRUE(document->is_loaded());
        for (std::int32_t role = 0; role < 4; ++role)
            EXPECT_EQ(c.read[role], document->get_state().side_loaded[role]) << c.gui << " " << role;
        EXPECT_EQ(c.computed, document->computed) << c.gui;
        EXPECT_EQ("a\nb\n", text_of(*document, 0));
        // A current comparison reads and computes nothing more.
        write_file(left, "changed\n");
        // The file on disk now differs from the text in memory, so an unwanted second read would
        // show up as "changed" in the text checked below.
        EXPECT_EQ(0, document->ensure_serializable(0, nullptr).code());
        EXPECT_EQ(0, document->load_content(nullptr).code());
        EXPECT_EQ(c.computed, document->computed);
        EXPECT_EQ("a\nb\n", text_of(*document, 0));
        // The cases share this file, so its first content is put back for the next one.
        write_file(left, "a\nb\n");
    }

    // ensure_serializable reads an unloaded document.
    auto unloaded = open(gui_type_diff2, {left, right});
    // No load_content call comes first: this call alone has to read both sides and leave a current
    // comparison behind.
    EXPECT_EQ(0, unloaded->ensure_serializable(0, nullptr).code());
    EXPECT_TRUE(unloaded->is_loaded());
    EXPECT_EQ("a\nB\n", text_of(*unloaded, 1));
    EXPECT_TRUE(unloaded->is_comparison_current());
}

TEST_F(TextDocuments, ASideThatFailsKeepsItsErrorWhileTheOthersAreCompared)
{
    const std::string left = file("left.txt", "one\ntwo\n");
    // The invalid byte is at offset 2, after "a" at 0 and "b" at 1, which is the position the
    // error text must name. The literal is split because "c" and "d" are hexadecimal digits and
    // would otherwise be taken into the escape.
    const std::string bad = file("bad.txt", "ab\xFF" "cd\n");
    // UTF-8 is forced and signature detection is off, so the invalid byte has to end in an error
    // instead of in the choice of another encoding.
    auto document = open(gui_type_diff2, {left, bad}, ZubEnc::utf8, false);
    // The load as a whole reports success although one side fails. The failure is kept per side
    // and has to be asked for with get_side_load_error; the failed side then takes part in the
    // comparison as an empty text.
    ASSERT_EQ(0, document->load_content(nullptr).code());
    EXPECT_TRUE(document->is_loaded());
    EXPECT_EQ(1, document->computed);
    EXPECT_EQ("one\ntwo\n", text_of(*document, 0));
    EXPECT_EQ("", text_of(*document, 1));
    ZubDescriptiveError error;
    EXPECT_TRUE(document->get_side_load_error(1, error));
    EXPECT_EQ(1098, error.code());
    EXPECT_NE(std::string::npos, bytes(error.get_full_text()).find("near binary position 2"));
    EXPECT_FALSE(fnNoSourceLoadFailed(*document));

    // A missing file (1064) does not count as a failure for fnNoSourceLoadFailed.
    auto missing = open(gui_type_diff2, {left, dir.path + "/absent.txt"});
    ASSERT_EQ(0, missing->load_content(nullptr).code());
    EXPECT_EQ(1064, missing->get_state().side_errors[1].code());
    EXPECT_TRUE(fnNoSourceLoadFailed(*missing));

    // An empty file is an empty text.
    auto empty = open(gui_type_diff2, {left, file("empty.txt", "")});
    // Unlike the missing file above, an empty file leaves no error and counts as loaded, although
    // both sides have no text.
    ASSERT_EQ(0, empty->load_content(nullptr).code());
    EXPECT_EQ(0, empty->get_state().side_errors[1].code());
    EXPECT_TRUE(empty->get_state().side_loaded[1]);
}

TEST_F(TextDocuments, SavingEncodingOfTheSides)
{
    const std::string bom = file("bom.txt", "\xEF\xBB\xBF" "caf\xC3\xA9\n");
    const std::string bom2 = file("bom2.txt", "\xEF\xBB\xBF" "th\xC3\xA9\n");
    // A lone E9 followed by a line end is not valid UTF-8, and the file has no signature, so
    // nothing in it settles the encoding.
    const std::string latin = file("latin.txt", "caf\xE9\n");
    // The length of 6 is given because the literal contains zero bytes: two for the signature, two
    // for "w" and two for the line end. Without it the string would stop after "w".
    const std::string wide = file("wide.txt", std::string("\xFF\xFEw\0\n\0", 6));
    struct SCase
    {
        const char* name;
        std::string left;
        std::string right;
        EEncoding loading;
        bool use_signature;
        EEncoding saving;
        // Where the encoding came from, as the cases show: 2 when the decided sides agree, 1 when
        // the source has its own saving encoding, 0 when the loading encoding is used.
        std::int32_t origin;
        EEncoding encoding;
        bool autodetected;
    } cases[] = {
        {"both utf-8 with signature", bom, bom2, 0xffff, true, 0xffff, 2, 65001, true},
        // A side whose encoding was not decided does not vote.
        {"utf-8 and undecided 1252", bom, latin, 0xffff, true, 0xffff, 2, 65001, true},
        {"utf-8 and utf-16: loading", bom, wide, 0xffff, true, 0xffff, 0, 1252, false},
        {"utf-8 and utf-16: saving", bom, wide, 0xffff, true, 28605, 1, 28605, false},
        {"fixed without detection", latin, latin, 1252, false, 0xffff, 0, 1252, false},
    };
    for (const SCase& c : cases)
    {
        auto document = open(gui_type_diff2, {c.left, c.right}, c.loading, c.use_signature);
        // Set on the left role alone, before loading, and the question below is asked for that
        // same role. The value 0xffff means that no saving encoding is chosen.
        document->get_document_options_w().get_source_w(0).saving_encoding->encoding = c.saving;
        ASSERT_EQ(0, document->load_content(nullptr).code()) << c.name;
        // Starts at a value no case expects, so the check fails if the call does not write the
        // origin.
        std::int32_t origin = -1;
        const SEncodingProperties saving = document->get_saving_encoding_properties(0, origin);
        EXPECT_EQ(c.origin, origin) << c.name;
        EXPECT_EQ(c.encoding, saving.encoding) << c.name;
        const std::string label = bytes(document->get_saving_encoding_label(0));
        EXPECT_EQ(c.autodetected, label.find(" (autodetected)") != std::string::npos)
            << c.name << ": " << label;
        if (!c.use_signature)
        {
            // With detection off, the side records no found encoding, even though its text was
            // read with the fixed one.
            EXPECT_EQ(0xffff, document->get_state().side_encodings[0].encoding) << c.name;
        }
    }
}

TEST_F(TextDocuments, SideLineDelimiterFollowsTheFirstLine)
{
    // Both files mix line ends on purpose. The left starts with CR LF, giving 1, although two LF
    // ends follow; the right starts with a lone CR, giving 2, although an LF follows.
    auto document = open(gui_type_diff2, {file("l.txt", "a\r\nb\nc\n"), file("r.txt", "x\ry\n")});
    // 100 is the answer while no line end is known: here before loading, and further down for a
    // text that has no line end.
    EXPECT_EQ(100, document->get_side_line_delimiter(0));
    ASSERT_EQ(0, document->load_content(nullptr).code());
    EXPECT_EQ(1, document->get_side_line_delimiter(0));
    EXPECT_EQ(2, document->get_side_line_delimiter(1));
    // A delimiter chosen for saving wins over the one found in the text, and takes effect without
    // a reload.
    document->get_document_options_w().get_source_w(0).saving_encoding->line_delimiter = 3;
    EXPECT_EQ(3, document->get_side_line_delimiter(0));
    auto single = open(gui_type_show, {file("s.txt", "no end")});
    ASSERT_EQ(0, single->load_content(nullptr).code());
    EXPECT_EQ(100, single->get_side_line_delimiter(0));
}

TEST_F(TextDocuments, OptionsRecomputeRereadOrOnlyNotify)
{
    const std::string left = file("left.txt", "a\nb\n");
    const std::string right = file("right.txt", "A\nb\n");
    auto document = open(gui_type_diff2, {left, right});
    ASSERT_EQ(0, document->load_content(nullptr).code());
    ASSERT_EQ(1, document->computed);
    // Copied before the first toggle, as it serves both as the reference for equality and as the
    // base of the option sets built below.
    const SZPVindleAllDocumentsOptions before(*document->get_document_alldocs_options_ro());
    EventRecorder recorder;
    recorder.watcher.set_watched_object(document.pointer());

    // match_case: recomputed, twice toggled gives the options back.
    EXPECT_EQ(0, document->toggle_option("ID_OPTIONS_IGNORE_CASE"));
    EXPECT_FALSE(fnGetTextDiffOptionsRo(*document->get_document_alldocs_options_ro())
                     ->comparison.line_options.match_case);
    EXPECT_EQ(2, document->computed);
    EXPECT_EQ(0, document->toggle_option("ID_OPTIONS_IGNORE_CASE"));
    // Going back to the earlier options still costs a comparison: the count goes from 1 to 2 with
    // the first toggle and to 3 with the second.
    EXPECT_EQ(3, document->computed);
    EXPECT_TRUE(document->get_document_alldocs_options_ro()->equals(before));

    // Display and reports only: nothing computed, 2008 then 2006.
    recorder.events.clear();
    SZPVindleAllDocumentsOptions display(before);
    fnGetTextDiffOptions(display)->reports.summary = false;
    fnGetTextDiffOptions(display)->display.inserted_text_decorations.do_colour_text = true;
    // Although this field sits under the comparison options, it is only text used to show
    // conflicts, so it must not count as a reason to compare again.
    fnGetTextDiffOptions(display)->comparison.inclusive_text_look_and_feel.conflict_after_left =
        u8("<<<<");
    EXPECT_FALSE(document->involves_new_differentiation(display, before));
    document->set_diff_options_from_application(&display, true, false, nullptr);
    EXPECT_EQ(3, document->computed);
    EXPECT_EQ((std::vector<int>{2008, 2006}), recorder.events);
    EXPECT_TRUE(document->is_comparison_current());

    // The loading filters changed: the sides are read again.
    write_file(left, "new\n");
    SZPVindleAllDocumentsOptions filters(*document->get_document_alldocs_options_ro());
    fnGetTextFileTypeOptions(filters)->filters.loading.clear();
    EXPECT_TRUE(document->involves_new_differentiation(filters, before));
    document->set_diff_options_from_application(&filters, true, false, nullptr);
    EXPECT_EQ("new\n", text_of(*document, 0));
    // Rereading both sides leads to a single new comparison, from 3 to 4.
    EXPECT_EQ(4, document->computed);

    // A transfer keeps the document's forced language.
    fnGetTextDiffOptions(const_cast<SZPVindleAllDocumentsOptions&>(
                             *document->get_document_alldocs_options_ro()))
        ->display.language = u8("Ada");
    SZPVindleAllDocumentsOptions other(before);
    fnGetTextDiffOptions(other)->display.language = u8("Perl");
    fnGetTextDiffOptions(other)->reports.details = false;
    // The third argument is what marks a transfer; the two calls above pass false there. The
    // forced language "Ada" survives, while the other settings, such as reports.details, are still
    // taken over.
    document->set_diff_options_from_application(&other, true, true, nullptr);
    EXPECT_EQ("Ada", bytes(document->get_language()));
    EXPECT_FALSE(fnGetTextDiffOptionsRo(*document->get_document_alldocs_options_ro())->reports.details);
}

TEST_F(TextDocuments, LanguageForcedOrVotedByTheFileNames)
{
    ExtensionLanguages languages;
    // Two sources vote C (one of them C++ too), one C++ only: C.
    auto document = open(gui_type_diff3, {file("a.c", "x"), file("b.cc", "x"), file("c.h", "x")});
    document->set_syntax_colouring(&languages);
    EXPECT_EQ("C", bytes(document->get_language()));
    // Ties: the first to reach the top count in role order.
    auto tie = open(gui_type_diff2, {file("d.cc", "x"), file("e.c", "x")});
    tie->set_syntax_colouring(&languages);
    // Each language has one vote here, and C++ got there first because "d.cc" is the left side.
    // Swapping the two files would give C.
    EXPECT_EQ("C++", bytes(tie->get_language()));
    // No source: empty, unless forced.
    auto none = open(gui_type_diff2, {});
    none->set_syntax_colouring(&languages);
    EXPECT_EQ("", bytes(none->get_language()));
    fnGetTextDiffOptions(const_cast<SZPVindleAllDocumentsOptions&>(
                             *none->get_document_alldocs_options_ro()))
        ->display.language = u8("Forced");
    EXPECT_EQ("Forced", bytes(none->get_language()));
}

TEST_F(TextDocuments, ChangeEncodingReopensOrOnlyChangesTheSaving)
{
    const std::string left = file("left.txt", "caf\xE9\n");
    const std::string right = file("right.txt", "th\xE9\n");
    auto document = open(gui_type_diff2, {left, right});
    ASSERT_EQ(0, document->load_content(nullptr).code());
    EventRecorder recorder;
    recorder.watcher.set_watched_object(document.pointer());

    SEncodingProperties latin9;
    latin9.encoding = 28605;
    latin9.use_signature = false;
    // The role 5 lies outside 0 to 3 and stands for all of them, as the loop below checks. With
    // false as first argument only the saving encoding changes: one 2006 event, no reading and no
    // comparison.
    EXPECT_EQ(0, document->change_encoding(false, 5, latin9, nullptr));
    EXPECT_EQ((std::vector<int>{2006}), recorder.events);
    for (std::int32_t role = 0; role < 4; ++role)
    {
        EXPECT_EQ(28605, document->get_document_options().get_source(role).saving_encoding->encoding);
        EXPECT_EQ(0xffff, document->get_document_options().get_source(role).loading_encoding->encoding);
    }
    EXPECT_EQ(1, document->computed);

    recorder.events.clear();
    // With true the loading encoding is set as well and the document is reopened, which reads the
    // sides again and compares them a second time.
    EXPECT_EQ(0, document->change_encoding(true, 5, latin9, nullptr));
    EXPECT_EQ(2007, recorder.events.front());
    EXPECT_EQ(2, document->computed);
    EXPECT_EQ(28605, document->get_document_options().get_source(1).loading_encoding->encoding);
    // Byte E9 read with the new encoding becomes C3 A9 in UTF-8.
    EXPECT_EQ("th\xC3\xA9\n", text_of(*document, 1));
    EXPECT_TRUE(document->is_loaded());
}

TEST_F(TextDocuments, SwapSidesAsksTheCoordinatorsFirst)
{
    // The left file alone has a signature, so its found encoding can be followed to its new role
    // after the swap.
    const std::string left = file("left.txt", "\xEF\xBB\xBF" "left\n");
    const std::string ancestor = file("ancestor.txt", "ancestor\n");
    auto document = open(gui_type_diff3, {left, file("right.txt", "right\n"), ancestor});
    ASSERT_EQ(0, document->load_content(nullptr).code());
    AskingCoordinator coordinator;
    document->register_coordinator(&coordinator);

    coordinator.agree = false;
    // A refusal must leave everything in place: the text stays on its side and the view is not
    // reset, so the question is the only call recorded.
    document->swap_sides(0, 2, nullptr);
    EXPECT_EQ("left\n", text_of(*document, 0));
    EXPECT_EQ((std::vector<std::string>{"ask 1"}), coordinator.calls);

    coordinator.agree = true;
    coordinator.calls.clear();
    document->swap_sides(0, 2, nullptr);
    EXPECT_EQ("ask 1", coordinator.calls.front());
    // The view is reset only after the coordinator has agreed.
    EXPECT_EQ("reset view", coordinator.calls[1]);
    EXPECT_EQ("ancestor\n", text_of(*document, 0));
    EXPECT_EQ("left\n", text_of(*document, 2));
    // The found encoding and the url have to move together with the text. If one stayed behind, a
    // side would be tied to the wrong file or encoding.
    EXPECT_EQ(0xffff, document->get_state().side_encodings[0].encoding);
    EXPECT_EQ(65001, document->get_state().side_encodings[2].encoding);
    EXPECT_NE(std::string::npos,
              bytes(document->get_document_options().get_source(0).url->get_editable_path()).find("ancestor.txt"));
    EXPECT_TRUE(document->is_comparison_current());
    // The coordinator is a local declared after the document and is destroyed before it, so it
    // must be taken off the list while it still exists.
    document->unregister_coordinator(&coordinator);
}

TEST_F(TextDocuments, PastedTextAndUnsupportedData)
{
    auto document = open(gui_type_diff2, {file("left.txt", "left\n"), file("right.txt", "right\n")});
    ASSERT_EQ(0, document->load_content(nullptr).code());
    ZPVindleTextData other(u8("ignored"));
    // The format number decides, not the object: the same class of data is refused with 2 and
    // accepted with 1 below. A refused import leaves the side's text untouched.
    EXPECT_EQ(1023, document->import_source_data(1, nullptr, 2, &other));
    EXPECT_EQ("right\n", text_of(*document, 1));
    EXPECT_NE(std::string::npos,
              bytes(ZubError::get_thread_description().message).find("Unsupported data object format"));

    ZPVindleTextData pasted(u8("pasted \xE2\x82\xAC\n"));
    EXPECT_EQ(0, document->import_source_data(1, nullptr, 1, &pasted));
    EXPECT_EQ("pasted \xE2\x82\xAC\n", text_of(*document, 1));
    // The pasted text gets a file of its own as the new source of the side, so the later
    // operations can treat it like any other source.
    const std::string path = bytes(document->get_document_options().get_source(1).url->get_editable_path());
    // The file is written as UTF-8 with a signature, which keeps characters such as the euro sign
    // intact when it is read again.
    EXPECT_EQ("\xEF\xBB\xBF" "pasted \xE2\x82\xAC\n", read_file(path));
    EXPECT_TRUE(document->get_state().side_encodings[1].use_signature);
    // The file behind the pasted source is still there at this point, so the test deletes it once
    // the last check on it is done.
    std::remove(path.c_str());
}

TEST_F(TextDocuments, SourcesChangedOnDiskAfterTheComparison)
{
    const std::string left = file("left.txt", "a\n");
    auto document = open(gui_type_diff2, {left, file("right.txt", "b\n")});
    ASSERT_EQ(0, document->load_content(nullptr).code());
    // Drops the loaded inputs but keeps the result of the comparison. This is the state in which a
    // change on disk matters, because the inputs would have to be read again.
    document->unload_input_files();
    EXPECT_TRUE(document->get_state().computed);
    EXPECT_EQ(0, document->check_sources_unchanged(nullptr));
    // Only the date changes, the content stays the same, so the date alone is enough for the
    // source to count as changed.
    run("touch -d '2001-01-01' '" + left + "'");
    // The load is refused instead of mixing new inputs with an old comparison: the computed result
    // stays and the document remains unloaded.
    const ZubError loaded = document->load_content(nullptr);
    EXPECT_EQ(1079, loaded.code());
    EXPECT_NE(std::string::npos,
              bytes(ZubError::get_thread_description().message)
                  .find("The data used as the base of current work changed unexpectedly"));
    EXPECT_TRUE(document->get_state().computed);
    EXPECT_FALSE(document->is_loaded());
    run("touch -d '2002-01-01' '" + left + "'");
    EXPECT_EQ(1079, document->check_sources_unchanged(nullptr));
}

TEST(ZPVindleTextDocumentHelpers, ChangeKinds)
{
    struct SCase
    {
        // The flag value 1 decides first and gives 5, whatever the counts. Without it, insertions
        // alone give 0, deletions alone give 1, and both or neither give 3.
        std::int32_t inserted;
        std::int32_t deleted;
        std::uint32_t flags;
        int kind;
    } cases[] = {{0, 0, 0, 3}, {2, 0, 0, 0}, {0, 2, 0, 1}, {1, 1, 0, 3}, {1, 1, 1, 5}, {0, 0, 1, 5}};
    for (const SCase& c : cases)
    {
        ZubLCSDiff::SChange change;
        change.inserted = c.inserted;
        change.deleted = c.deleted;
        change.flags = c.flags;
        EXPECT_EQ(c.kind, fnGetTextChangeKind(change)) << c.inserted << " " << c.deleted;
    }
}

TEST_F(TextDocuments, ReadOnlyModePatchHeadersAndNoSourceLoadFailed)
{
    const std::string left = file("left.txt", "a\n");
    auto document = open(gui_type_diff2, {left, file("right.txt", "b\n")});
    EXPECT_EQ("TextDocument", bytes(document->get_class()));
    ASSERT_EQ(0, document->load_content(nullptr).code());
    EXPECT_TRUE(document->is_read_only());
    EXPECT_FALSE(document->is_usable(3));
    // Asking for the mode the document already has succeeds and changes nothing. Leaving read-only
    // mode is a change of GUI type, from diff2 to merge2, and this is what makes the result role 3
    // usable.
    EXPECT_EQ(0, document->set_read_only_mode(true, nullptr).code());
    EXPECT_EQ(gui_type_diff2, document->get_gui_type_value());
    EXPECT_EQ(0, document->set_read_only_mode(false, nullptr).code());
    EXPECT_EQ(gui_type_merge2, document->get_gui_type_value());
    EXPECT_TRUE(document->is_usable(3));

    // Headers: a source's path and recorded date; the result without source: now and its
    // label; a role the document cannot have: the epoch and the path untouched.
    run("touch -d '2003-04-05 06:07:08 UTC' '" + left + "'");
    document->unload_input_files();
    // The result is left unchecked because the date was just changed. What counts is that the
    // header read next carries the new date: 12147 days of 86400 seconds plus 22028 seconds for
    // 06:07:08 make 1049522828.
    document->check_sources_unchanged(nullptr);
    SPatchSideHeader header;
    document->get_patch_side_header(header, 0);
    EXPECT_EQ(left, bytes(header.path));
    EXPECT_EQ(1049522828, header.date.to_time_t(true));
    document->get_patch_side_header(header, 3);
    EXPECT_FALSE(bytes(header.path).empty());
    EXPECT_GT(header.date.to_time_t(true), 1049522828);
    // The header object is reused, so a marker is put in the path to show that the call for role
    // 2, which a two-way merge lacks, does not write it. The date, by contrast, is set back to
    // zero.
    header.path = u8("kept");
    document->get_patch_side_header(header, 2);
    EXPECT_EQ("kept", bytes(header.path));
    EXPECT_EQ(0, header.date.to_time_t(true));

    // Codes below 1000, 1064 and 1068 are not failures.
    STextDocState& state = document->get_state_w();
    for (std::int32_t code : {0, 1, 1064, 1068})
    {
        state.side_errors[2] = ZubDescriptiveError(code, nullptr);
        EXPECT_TRUE(fnNoSourceLoadFailed(*document)) << code;
    }
    state.side_errors[2] = ZubDescriptiveError(1040, nullptr);
    EXPECT_FALSE(fnNoSourceLoadFailed(*document));
    // The ancestor's error is cleared so that the one on role 3 is the only one left: an error on
    // the result role does not count as a failed source.
    state.side_errors[2] = ZubDescriptiveError();
    state.side_errors[3] = ZubDescriptiveError(1040, nullptr);
    EXPECT_TRUE(fnNoSourceLoadFailed(*document));
}

// The file type's loading filters (the built-in XML pretty-printer) run only when comparing.
TEST_F(TextDocuments, LoadingFiltersRunOnlyForComparisons)
{
    // The content is on one line without a line end, so any line end in the compared text must
    // come from the filter.
    const std::string xml = file("a.xml", "<?xml version=\"1.0\"?><a><b>x</b><c/></a>");
    auto shown = open(gui_type_show, {xml});
    ASSERT_EQ(0, shown->load_content(nullptr).code());
    auto compared = open(gui_type_diff2, {xml, xml});
    ASSERT_EQ(0, compared->load_content(nullptr).code());
    EXPECT_EQ(read_file(xml), text_of(*shown, 0));
    EXPECT_NE(read_file(xml), text_of(*compared, 0)) << text_of(*compared, 0);
    EXPECT_NE(std::string::npos, text_of(*compared, 0).find("\n"));
    EXPECT_EQ(text_of(*compared, 0), text_of(*compared, 1));
}

TEST_F(TextDocuments, SourceGuiTypeAndDisplayChanges)
{
    ExtensionLanguages languages;
    // The third source is already set, but the two-way type does not read it. It waits there until
    // the change to the three-way type below.
    auto document = open(gui_type_diff2, {file("a.c", "one\n"), file("b.c", "two\n"),
                                          file("o.c", "zero\n")});
    document->set_syntax_colouring(&languages);
    ASSERT_EQ(0, document->load_content(nullptr).code());
    EXPECT_FALSE(document->get_state().side_loaded[2]);
    EventRecorder recorder;
    recorder.watcher.set_watched_object(document.pointer());
    // A shown document reloads when reopened.
    AskingCoordinator coordinator;
    document->register_coordinator(&coordinator);

    // Another GUI type reopens: the ancestor is read now.
    EXPECT_EQ(0, document->change_gui_type(gui_type_diff3, nullptr));
    EXPECT_EQ(2007, recorder.events.front());
    EXPECT_TRUE(document->get_state().side_loaded[2]);
    EXPECT_EQ("zero\n", text_of(*document, 2));
    EXPECT_EQ(2, document->computed);

    // A new source for the right side: reread; the language changes with the names.
    recorder.events.clear();
    SSourceDescription other;
    other.url = IZPDCFileSystemPlugin::make_url(u8(file("b.cc", "three\n")));
    EXPECT_EQ("C", bytes(document->get_language()));
    EXPECT_EQ(0, document->change_source(1, other, nullptr).code());
    EXPECT_EQ("three\n", text_of(*document, 1));
    // Searched for instead of compared with a full list, since the change of source may send other
    // events as well.
    EXPECT_NE(std::find(recorder.events.begin(), recorder.events.end(), 2007), recorder.events.end());
    EXPECT_EQ(3, document->computed);

    // Display options: copied whole, 2008, nothing computed.
    recorder.events.clear();
    SZPVindleTextDocumentDisplayOptions display;
    display.language = u8("Forced");
    display.deleted_text_decorations.decoration_kind = decoration_strikethrough;
    document->set_display_options(display);
    EXPECT_EQ((std::vector<int>{2008}), recorder.events);
    EXPECT_EQ("Forced", bytes(document->get_language()));
    EXPECT_EQ(3, document->computed);
    document->unregister_coordinator(&coordinator);
}

// Each side takes the text options of its own file type, else the set's default ones; the
// result role those of the left.
TEST_F(TextDocuments, SidesTakeTheTextOptionsOfTheirFileType)
{
    auto* type = new SZPVindleFileTypesOptions();
    type->label = u8("Settings");
    type->patterns = u8("*.cfg");
    // Has to come before the cast below, which expects the entry to hold text options.
    type->set_document_type(ZPVindleTextDocumentType::instance());
    auto* text_options = dynamic_cast<ZPVDTextFileTypeOptions*>(type->options.pointer());
    ASSERT_NE(nullptr, text_options);
    text_options->ignorable_text.ignore_lines_matching = u8("^#");
    ZubGuid id;
    id.generate();
    set->shared_options_cache.file_types_options.set_member(u8("0"), type, id);
    // Changes the set's default text options. The unusual value 7 marks them, so the side without
    // a matching pattern can be recognized by it.
    fnGetTextFileTypeOptions(*set)->edition.tabs_into_spaces = 7;

    auto document = open(gui_type_diff2, {file("a.cfg", "x\n"), file("b.txt", "y\n")});
    ASSERT_EQ(0, document->load_content(nullptr).code());
    const STextDocState& state = document->get_state();
    ASSERT_TRUE(state.side_file_type_options[0]);
    ASSERT_TRUE(state.side_file_type_options[1]);
    // The result role has options even in a two-way comparison without a result source. They carry
    // the left side's "^#", because "a.cfg" matches the pattern and "b.txt" does not.
    ASSERT_TRUE(state.side_file_type_options[3]);
    EXPECT_EQ("^#", bytes(state.side_file_type_options[0]->ignorable_text.ignore_lines_matching));
    EXPECT_EQ(7u, state.side_file_type_options[1]->edition.tabs_into_spaces);
    EXPECT_EQ("^#", bytes(state.side_file_type_options[3]->ignorable_text.ignore_lines_matching));
}

TEST_F(TextDocuments, FullySolvedWhenTheMergeHoldsNoConflict)
{
    const std::string ancestor = file("ancestor.txt", "one\ntwo\nthree\nfour\nfive\nsix\n");
    const std::string left = file("left.txt", "ONE\ntwo\nthree\nfour\nfive\nsix\n");
    const std::string right = file("right.txt", "one\ntwo\nthree\nfour\nfive\nSIX\n");
    const std::string other = file("other.txt", "one!\ntwo\nthree\nfour\nfive\nsix\n");
    auto clean = open(gui_type_merge3, {left, right, ancestor});
    // Not computed yet: no engine context.
    EXPECT_FALSE(clean->is_in_fully_solved_state(nullptr, nullptr));
    ASSERT_EQ(0, clean->load_content(nullptr).code());
    EXPECT_TRUE(clean->is_in_fully_solved_state(nullptr, nullptr));

    auto conflicted = open(gui_type_merge3, {left, other, ancestor});
    ASSERT_EQ(0, conflicted->load_content(nullptr).code());
    EXPECT_FALSE(conflicted->is_in_fully_solved_state(nullptr, nullptr));
    // A text coordinator answers for the conflicts it shows.
    AskingCoordinator coordinator;
    conflicted->register_coordinator(&coordinator);
    // The engine still holds the conflict, yet the answer is now true: a registered text
    // coordinator is believed over the engine, in both directions, as the refusal below shows.
    EXPECT_TRUE(conflicted->is_in_fully_solved_state(nullptr, nullptr));
    coordinator.agree = false;
    EXPECT_FALSE(conflicted->is_in_fully_solved_state(nullptr, nullptr));
    conflicted->unregister_coordinator(&coordinator);

    // A two-way merge answers from the engine's conflicts too; a single file is always
    // solved.
    for (const std::string& second : {left, right})
    {
        auto two_way = open(gui_type_merge2, {left, second});
        ASSERT_EQ(0, two_way->load_content(nullptr).code());
        const auto* context = two_way->get_state().engine.get_context();
        ASSERT_NE(nullptr, context);
        // The expected value is taken from the engine instead of being fixed, so this checks that
        // the two agree. The pair of identical files also pins the answer itself: no difference,
        // hence solved.
        EXPECT_EQ(context->conflicts.is_empty(),
                  two_way->is_in_fully_solved_state(nullptr, nullptr));
        if (second == left)
        {
            EXPECT_TRUE(two_way->is_in_fully_solved_state(nullptr, nullptr));
        }
    }
    // Not loaded at all, and still solved, in contrast to the unloaded three-way merge at the
    // start.
    auto single = open(gui_type_edit, {left});
    EXPECT_TRUE(single->is_in_fully_solved_state(nullptr, nullptr));
}
