// What folder views show of an item, asked of a loaded document on real folders compared by
// the background scheduler: the column sets, the cell values of each role, the "Result" and
// "Remaining actions" texts, change counts, colour indexes and emphasis, icons and sibling
// order. Dates are checked against `date`, MIME types against `file --mime-type`, the
// digit-run order against `sort -V`.
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/trees/ZPIntermediateDiffRequest.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderComparisonsScheduler.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "tests/support/TestProcess.h"

#include <cstdlib>
#include <ctime>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <utime.h>

using namespace vindle_test;

namespace
{
using Document = ZPVindleFoldersDocument;
using DocumentPtr = ZubSmartPtr<ZPVindleFoldersDocument>;
using ObjectPtr = ZubSmartPtr<ZPFolderDiffTreeObject>;
using Rule = SZPVindleRulesSet::SRule;
using Set = SZPVindleRulesSet;
using Columns = SZPVindleFolderDisplayOptions;

// Cell kinds that get_column_value and column_text answer although no column set lists them. The
// date label gives the date even when show_date_text is off and the date column is empty.
constexpr int kDateLabel = 8;
// The full path of the item on the asked side, such as the L folder's path followed by
// "/notes.txt".
constexpr int kPath = 9;

// What FolderCells::open() needs to build a document. The defaults describe a plain two-way
// comparison of L and R in which no side is an output.
struct SSpec
{
    // A merge type is not used for the set-up: open() starts the matching comparison type and
    // switches to this one after the items are compared.
    std::int32_t gui = gui_type_diff2;
    bool ancestor = false;
    bool result = false;
    // Marks the right folder as a place to write to, so a resolution can leave work there besides
    // the result folder.
    bool output_right = false;
    // Read by open() only when result is set, since there is no source 3 without a result folder.
    bool output_result = false;
    // Applied to the folder options before set-up.
    std::function<void(ZPVDFoldersDiffOptions&)> options;
};

// A merge into the result folder T (merge3 with the ancestor A), T an output.
SSpec merging(std::int32_t gui, bool output_right = false)
{
    // Only merge3 asks for the ancestor, so a test using it has to create files under A, while
    // merge2 works from L and R alone.
    SSpec spec;
    spec.gui = gui;
    spec.ancestor = gui == gui_type_merge3;
    spec.result = true;
    spec.output_right = output_right;
    spec.output_result = true;
    return spec;
}

// The item's statistics in force, settled and working alike.
void set_statistics(SFolderItemDiffStatus& status,
                    std::initializer_list<std::pair<std::uint32_t, std::uint64_t>> values)
{
    ZubDataSet set;
    set.set_profile(ZPVindleFoldersDocument::get_all_types_statistics_profile());
    // The tests build the ids as couple * 10000 plus an offset: 9900, 19900 and 29900 address the
    // same figure for the couples 0, 1 and 2.
    for (const auto& [id, value] : values)
        set.set_value(id, value);
    // Both sets are replaced as a whole, so figures left by the real comparison do not mix with
    // the given ones. Call this after open(), whose comparisons fill in statistics of their own.
    status.content_statistics = set;
    status.pending_content_statistics = set;
}

// Fixture for documents on real folders. A test writes files under L, R and A, calls open() with
// an SSpec, and then reads cells through the helpers or changes item statuses and options in
// place. The tests mostly need no new comparison after such a change, because the cells are worked
// out from the current state when asked.
class FolderCells : public AppDocumentsFixture
{
protected:
    void SetUp() override
    {
        AppDocumentsFixture::SetUp();
        // getenv returns a pointer into the environment, which the setenv below may invalidate, so
        // the text is copied first.
        const char* tz = std::getenv("TZ");
        saved_tz = tz ? tz : "";
        had_tz = tz != nullptr;
        // A zone away from UTC makes a mix-up of local and universal time visible in the date
        // cells. The `date` command must see the same variable for its output to agree.
        setenv("TZ", "America/New_York", 1);
        ::tzset();
    }
    void TearDown() override
    {
        // An empty TZ and an unset one mean different things to the C library, so had_tz decides
        // between restoring and removing. tzset() then makes the library read the variable again,
        // before the base class tears down.
        if (had_tz)
            setenv("TZ", saved_tz.c_str(), 1);
        else
            unsetenv("TZ");
        ::tzset();
        AppDocumentsFixture::TearDown();
    }

    // Set up, loaded and listed (the root only with `shallow`); every item then refreshed
    // and compared by the background scheduler, and the pending work processed.
    DocumentPtr open(const SSpec& spec, bool shallow = false)
    {
        // wxWidgets creates the object by class name and returns null for a name it does not know;
        // the cast keeps that null. EXPECT is used instead of ASSERT because ASSERT returns
        // without a value and cannot stand in a function returning one.
        wxObject* made = wxCreateDynamicObject("ZPVindleFoldersDocument");
        DocumentPtr document(dynamic_cast<Document*>(made));
        EXPECT_TRUE(document);
        // The items are compared as in a comparison (the result folder receives, it is not
        // compared); the merge mode is taken once the comparisons are in.
        const bool merge = spec.gui == gui_type_merge2 || spec.gui == gui_type_merge3;
        // merge2 is opened as diff2 and merge3 as diff3; the other types pass through unchanged.
        ZPVindleDocument::SOptions options(
            !merge ? spec.gui : (spec.gui == gui_type_merge2 ? gui_type_diff2 : gui_type_diff3));
        // The source index is the role used throughout: 0 left, 1 right, 2 ancestor, 3 result.
        options.get_source_w(0).url = url(path("L"));
        options.get_source_w(1).url = url(path("R"));
        options.get_source_w(1).output = spec.output_right;
        if (spec.ancestor)
            options.get_source_w(2).url = url(path("A"));
        if (spec.result)
        {
            // The tests do not make T themselves, so it is created empty here; items are therefore
            // missing on the result side unless a test adds them.
            std::filesystem::create_directories(path("T"));
            options.get_source_w(3).url = url(path("T"));
            options.get_source_w(3).output = spec.output_result;
        }
        SZPVindleAllDocumentsOptions set;
        ZPVDFoldersDiffOptions* folders = fnGetFoldersDiffOptions(set);
        folders->comparison.compare_contents_if_unsure = true;
        // Contents decide, never sizes or dates.
        SZPVindleFolderComparisonOptions& c = folders->comparison;
        c.use_crc32 = c.use_md5 = c.use_size = false;
        c.equal_size_mean_equal_files = c.different_date_mean_different_files = false;
        c.equal_date_mean_equal_files = c.equal_date_and_size_mean_equal_files = false;
        // No default rules: every situation is decided by the evaluation alone.
        folders->comparison.two_way_rules->reset();
        folders->comparison.three_way_rules->reset();
        // Called after the fixture's own settings, so a test can override any of them, and before
        // setup_document receives the set.
        if (spec.options)
            spec.options(*folders);
        EXPECT_EQ(0, document->setup_document(app.get(), options, nullptr, &set,
                                              SMergeDocumentActivity(), false, &quiet)
                         .code());
        EXPECT_EQ(0, document->load(&quiet).code());
        document->visit_all = true;
        list(*document, shallow);
        // Has to come after list(), which compares the items under the type chosen above.
        if (merge)
            document->get_document_options_w().gui_type = spec.gui;
        return document;
    }
    void list(Document& document, bool shallow)
    {
        // Lists and compares an open document. It can be called again: ChangeCounts opens with
        // shallow set and later calls it with false to bring in the levels below the top.
        ZPGuiTemplatedObjectManagement& management = document.object_management();
        ZubDescriptiveError error;
        EXPECT_EQ(0, management.feed_node(management.root(), 2, &quiet, error, nullptr).code());
        if (!shallow)
        {
            // Carries the listing from the root down through the subfolders. Without it a folder
            // such as "sub" is known but its contents are not.
            EXPECT_EQ(0, management.apply_to_subtree(management.root(), 2, &quiet, error, nullptr).code());
        }
        compare_all(document);
    }
    void compare_all(Document& document) { compare_folder_items(document, &quiet); }
    ObjectPtr item(Document& document, const std::string& relative)
    {
        Document::ItemIterator node;
        // Codes from 1000 up are errors, lower ones are let through. Both an error and an end
        // iterator become a null pointer, so callers can test for a missing item before they use
        // it.
        if (document.find_item_by_path(text8(relative), &quiet, kRoleUndefined, node).code() >= 1000 ||
            node.IsEnd())
            return ObjectPtr();
        return ObjectPtr(fnAsFolderDiffTreeObject(node->object.pointer()));
    }
    // Unlike item(), this reports anything but code 0 as a test failure, yet still returns the
    // iterator. Use it for items that must exist.
    Document::ItemIterator node_of(Document& document, const std::string& relative)
    {
        Document::ItemIterator node;
        EXPECT_EQ(0, document.find_item_by_path(text8(relative), &quiet, kRoleUndefined, node).code());
        return node;
    }
    static std::string text(Document& document, ZPFolderDiffTreeObject& object, int role, int kind)
    {
        // The display form, as a view shows it; the sort form is asked through get_column_value
        // with its last argument true.
        return utf8_text(document.column_text(object, role, kind));
    }
    static ZPTreePresenter::SPContext context_of(Document& document,
                                                 ZPGuiObjectManagement::SUsageContext& usage, int role)
    {
        // The context keeps a pointer to the caller's usage, so that object must outlive it.
        // Contexts built on the same usage share one role, the last one set; the tests therefore
        // build a context anew for each call.
        usage.role = role;
        return ZPTreePresenter::SPContext{&document.object_management(), nullptr, &usage};
    }
    // The children of a folder in presentation order, re-sorted first.
    std::vector<std::string> children(Document& document, const std::string& folder = "")
    {
        // The tests change sort options by writing to them directly, which does not reorder
        // anything, so the sort is run again before reading.
        document.sort_again();
        ZPGuiTemplatedObjectManagement& management = document.object_management();
        Document::ItemIterator parent = folder.empty() ? management.root() : node_of(document, folder);
        std::vector<std::string> out;
        using Tree = ZPGuiTemplatedObjectManagement::ItemTree;
        // Walks the direct children only. Nodes whose object is not a folder comparison item are
        // left out of the returned names.
        for (Document::ItemIterator child(parent.tree, Tree::Traits::First(parent.node()->children));
             !child.IsEnd(); ++child)
            if (ZPFolderDiffTreeObject* object = fnAsFolderDiffTreeObject(child->object.pointer()))
                out.push_back(utf8_text(object->get_path().GetName(true)));
        return out;
    }
    static void set_mtime(const std::string& file, std::time_t when)
    {
        // Access and modification time get the same value, in whole seconds. The tests call this
        // before open(), so the listing already meets the wanted dates.
        utimbuf times{when, when};
        ASSERT_EQ(0, ::utime(file.c_str(), &times));
    }
    // A reference into the options the open document uses, not a copy: a write is seen by the next
    // cell asked, and by the next children() call for the order.
    static SZPVindleFolderDisplayOptions& display(Document& document)
    {
        return fnGetFoldersDiffOptions(*document.get_full_document_options()->alldocs_options)->display;
    }
    // Likewise live; tests switch status filters and time shifts through it on a document that is
    // already compared.
    static SZPVindleFolderComparisonOptions& comparison(Document& document)
    {
        return fnGetFoldersDiffOptions(*document.get_full_document_options()->alldocs_options)->comparison;
    }

    // cmp's verdict: 0 same, 1 differ.
    int cmp_status(const std::string& a, const std::string& b) const
    {
        int status = 0;
        // The names are relative to the test folder. Codes above 1, which cmp gives on trouble
        // such as a missing file, are passed on and so match neither verdict.
        run_command("cmp -s " + shell_quoted(path(a)) + " " + shell_quoted(path(b)), &status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    NQNoUserInterface quiet;
    // Has a meaning only while had_tz is true; an empty text alone does not tell an unset variable
    // from an empty one.
    std::string saved_tz;
    bool had_tz = false;
};

// The two column sets with their table values; the File date width follows show_date_text.
TEST_F(FolderCells, ColumnSets)
{
    file("L/a.txt", "a\n");
    file("R/a.txt", "a\n");
    // One expected column. kind is compared with the column's id, main with tree_column; width is
    // the value with date texts shown.
    struct SColumnRow
    {
        int kind;
        const char* heading;
        const char* name;
        int width;
        bool icons, main, editable;
        int alignment;
    };
    const SColumnRow source[] = {
        {0, "", "Marker", 4, true, false, false, 0},
        {1, "File name", "File name", 32, true, true, true, 0},
        {2, "File size", "File size", 12, false, false, false, 512},
        {3, "File date", "File date", 15, true, false, false, 0},
        {4, "MIME type", "MIME type", 20, false, false, false, 0},
        {7, "Change count", "Change count", 8, false, false, false, 512},
    };
    const SColumnRow result_tail[] = {
        {5, "Result", "Result", 60, true, false, false, 0},
        {6, "Remaining actions", "Remaining actions", 100, false, false, false, 0},
    };
    // The first five source rows are shared, which leaves out "Change count"; the two result
    // columns follow. Role 3 thus expects 7 columns and the other roles 6.
    std::vector<SColumnRow> result(source, source + 5);
    result.insert(result.end(), std::begin(result_tail), std::end(result_tail));
    for (const bool date_text : {true, false})
    {
        SSpec spec;
        spec.gui = gui_type_merge2;
        spec.result = true;
        // date_text is captured by reference, which holds because open() calls the function before
        // it returns, within the same pass of the loop.
        spec.options = [&](ZPVDFoldersDiffOptions& o) { o.display.show_date_text = date_text; };
        DocumentPtr document = open(spec);
        for (int role = 0; role < 4; ++role)
        {
            ZPGuiObjectManagement::SUsageContext usage;
            const ZPGuiObjectManagement::Columns& columns =
                document->get_columns(context_of(*document, usage, role));
            const std::vector<SColumnRow> expected =
                role == 3 ? result : std::vector<SColumnRow>(std::begin(source), std::end(source));
            // Must stop the test on a mismatch, as the loop below indexes expected with the
            // document's column count.
            ASSERT_EQ(expected.size(), columns.nb_elem()) << role;
            for (std::uint32_t i = 0; i < columns.nb_elem(); ++i)
            {
                const ZPGuiObjectManagement::SColumn& c = columns[i];
                const SColumnRow& e = expected[i];
                // The date column shrinks from 15 to 5 without texts and keeps its icon; the
                // widths of the other columns do not depend on the option.
                const int width = e.kind == 3 && !date_text ? 5 : e.width;
                EXPECT_EQ(e.kind, c.id) << role << " " << i;
                EXPECT_EQ(e.heading, utf8_text(c.heading)) << e.name;
                EXPECT_EQ(e.name, utf8_text(c.name));
                EXPECT_EQ(width, c.width) << e.name << " " << date_text;
                EXPECT_EQ(e.icons, c.has_icon) << e.name;
                EXPECT_EQ(e.main, c.tree_column) << e.name;
                EXPECT_EQ(e.editable, c.editable) << e.name;
                EXPECT_EQ(e.alignment, c.alignment) << e.name;
            }
        }
    }
}

// Side values of files, folders and missing sides in display and sort form; dates with the
// role's time shift as `date` prints them; MIME types as `file` recognises them.
TEST_F(FolderCells, SideValues)
{
    // A fixed instant keeps the check repeatable. In the zone set by SetUp it is 2023/11/14
    // 17:13:20. The right file is 60 seconds later and its role is shifted by 3600, so its cell
    // must read 18:14:20 that day.
    const std::time_t when = 1700000000;
    // Two lines of 12 bytes each make the size 24 expected below; the right file "hello" with its
    // newline makes 6.
    file("L/notes.txt", "hello there\nsecond line\n");
    file("R/notes.txt", "hello\n");
    file("L/only.txt", "x\n");
    std::filesystem::create_directories(path("L/sub"));
    std::filesystem::create_directories(path("R/sub"));
    file("L/sub/inner.txt", "i\n");
    // A real image, so that its type is recognised from the content.
    run("/usr/bin/convert -size 4x4 xc:red " + shell_quoted(path("L/pic.png")));
    // Its MIME type is deliberately not among the rows below: the first request has to come after
    // the file is removed.
    file("L/blob", std::string("\x7f\x01\x02", 3));
    set_mtime(path("L/notes.txt"), when);
    set_mtime(path("R/notes.txt"), when + 60);
    SSpec spec;
    spec.options = [](ZPVDFoldersDiffOptions& o) {
        // Shifts the right role only, in seconds. The left dates of the same item must stay as
        // they are on disk.
        o.comparison.time_shifts[1] = 3600;
        o.display.show_date_text = true;
    };
    DocumentPtr document = open(spec);
    const ObjectPtr notes = item(*document, "notes.txt"), only = item(*document, "only.txt"),
                    sub = item(*document, "sub"), pic = item(*document, "pic.png"),
                    blob = item(*document, "blob");
    ASSERT_TRUE(notes && only && sub && pic && blob);
    auto date_text = [&](std::time_t t) {
        std::string out = run("date -d @" + std::to_string(t) + " '+%Y/%m/%d %H:%M:%S'");
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    };
    auto mime = [&](const std::string& name) {
        std::string out = run("file -b --mime-type " + shell_quoted(path(name)));
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    };
    struct SRow
    {
        // A plain pointer; the ObjectPtr variables above keep the items alive while the rows are
        // used.
        ZPFolderDiffTreeObject* object;
        int role, kind;
        std::string display;
    } rows[] = {
        {notes.pointer(), 0, Columns::column_name, "notes.txt"},
        {notes.pointer(), 0, Columns::column_size, "24"},
        {notes.pointer(), 1, Columns::column_size, "6"},
        {notes.pointer(), 0, Columns::column_date, date_text(when)},
        {notes.pointer(), 1, Columns::column_date, date_text(when + 60 + 3600)},
        {notes.pointer(), 1, kDateLabel, date_text(when + 60 + 3600)},
        {notes.pointer(), 0, Columns::column_mime, mime("L/notes.txt")},
        {pic.pointer(), 0, Columns::column_mime, mime("L/pic.png")},
        {notes.pointer(), 0, kPath, path("L/notes.txt")},
        {sub.pointer(), 0, Columns::column_size, ""},
        {sub.pointer(), 0, Columns::column_mime, "folder"},
        {sub.pointer(), 0, kDateLabel, "N/A"},
        {only.pointer(), 1, Columns::column_name, "only.txt"},
        {only.pointer(), 1, Columns::column_size, ""},
        {only.pointer(), 1, Columns::column_date, ""},
        {only.pointer(), 1, Columns::column_mime, ""},
        {only.pointer(), 0, Columns::column_marker, ""},
    };
    for (const SRow& row : rows)
        EXPECT_EQ(row.display, text(*document, *row.object, row.role, row.kind))
            << utf8_text(row.object->get_path()) << " role " << row.role << " kind " << row.kind;
    // Fixes what `file` itself must answer. Otherwise a missing tool could give the same useless
    // text on both sides of the comparison.
    EXPECT_EQ("text/plain", mime("L/notes.txt"));
    EXPECT_EQ("image/png", mime("L/pic.png"));

    // Sort forms: numbers and dates as values, nothing for a missing side.
    const SZPVDFolderCellValue size = document->get_column_value(*notes, 0, Columns::column_size, false, true);
    EXPECT_EQ(SZPVDFolderCellValue::kind_number, size.kind);
    EXPECT_EQ(24.0, size.number);
    const SZPVDFolderCellValue date = document->get_column_value(*notes, 1, kDateLabel, false, true);
    ASSERT_EQ(SZPVDFolderCellValue::kind_date, date.kind);
    // The sort value carries the role's shift as well, so the order of dates agrees with the dates
    // shown.
    EXPECT_EQ(when + 60 + 3600, date.date.to_time_t(false));
    // A missing side still shows the item's name in display form, as the row for only.txt expects,
    // but gives no value to sort on.
    EXPECT_TRUE(document->get_column_value(*only, 1, Columns::column_name, false, true).is_empty());

    // Without show_date_text the date cell is empty, the date label still a date.
    display(*document).show_date_text = false;
    EXPECT_EQ("", text(*document, *notes, 0, Columns::column_date));
    EXPECT_EQ(date_text(when), text(*document, *notes, 0, kDateLabel));

    // A size the side cannot give: "N/A" shown, nothing to sort on.
    ZPFspTreeObject* side = notes->get_fsp_role_item(0);
    // Only the flag is cleared and the stored number stays, so the "N/A" must come from the flag
    // and not from a size of zero.
    side->metadata.flags &= ~IZPDCFileSystemItem::SFileMetaData::present_size;
    EXPECT_EQ("N/A", text(*document, *notes, 0, Columns::column_size));
    EXPECT_TRUE(document->get_column_value(*notes, 0, Columns::column_size, false, true).is_empty());

    // The MIME type is read once per role and kept, "N/A" included.
    SFolderItemDiffStatus& status = *notes->get_item_status();
    // A type that detection would not give for this text file: seeing it in the cell proves that
    // the kept value is used and the file is not read again.
    status.mime_types[0] = text8("application/x-kept");
    EXPECT_EQ("application/x-kept", text(*document, *notes, 0, Columns::column_mime));
    // Order matters here. The first request finds no file and keeps "N/A"; the file then comes
    // back with readable text, and the kept "N/A" must still be the answer. Asking before the
    // removal would have stored a real type.
    std::filesystem::remove(path("L/blob"));
    EXPECT_EQ("N/A", text(*document, *blob, 0, Columns::column_mime));
    EXPECT_EQ("N/A", utf8_text(blob->get_item_status()->mime_types[0]));
    file("L/blob", "now text\n");
    EXPECT_EQ("N/A", text(*document, *blob, 0, Columns::column_mime));
}

// Result texts over the evaluations (own actions shown in parentheses), "Ignored" for a
// hidden item, "Not yet computed" while compared.
TEST_F(FolderCells, ResultTexts)
{
    file("L/diff.txt", "left\n");
    file("R/diff.txt", "right\n");
    file("L/own.txt", "left\n");
    file("R/own.txt", "right\n");
    file("L/same.txt", "same\n");
    file("R/same.txt", "same\n");
    file("L/left.txt", "l\n");
    file("R/right.txt", "r\n");
    // A file on the left against a folder of the same name on the right: there is nothing to
    // merge, so a choice is expected.
    file("L/kind", "file\n");
    std::filesystem::create_directories(path("R/kind"));
    file("L/sub/s.txt", "s\n");
    file("R/sub/s.txt", "s\n");
    SSpec spec = merging(gui_type_merge2);
    DocumentPtr document = open(spec);
    struct SRow
    {
        const char* name;
        // The item's own action; a default Rule means none, and the text then comes from the
        // evaluation alone. The second argument picks the side for a copy, 0 left and 1 right. The
        // actions without a side are given 5 here.
        Rule own;
        const char* text;
    } rows[] = {
        {"diff.txt", Rule(), "Need to merge left and right"},
        {"left.txt", Rule(), "Delete or keep left"},
        {"right.txt", Rule(), "Delete or keep right"},
        {"kind", Rule(), "Choose which to keep"},
        {"same.txt", Rule(), "Left version"},
        {"sub", Rule(), "Keep and merge sub-items"},
        {"own.txt", Rule(Set::action_copy, 0), "Left version (Copy left)"},
        {"own.txt", Rule(Set::action_copy, 1), "Right version (Copy right)"},
        {"own.txt", Rule(Set::action_delete, 5), "Remove this item from result (Delete)"},
        {"own.txt", Rule(Set::action_merge, 5), "Merged"},
    };
    for (const SRow& row : rows)
    {
        const ObjectPtr object = item(*document, row.name);
        ASSERT_TRUE(object) << row.name;
        // Written straight into the status, so the next text request sees it without a new
        // comparison. This lets own.txt serve several rows in turn.
        object->get_item_status()->resolution_action = row.own;
        EXPECT_EQ(row.text, text(*document, *object, 3, Columns::column_result)) << row.name;
    }
    // An own ignore action hides the item: both result columns say so; the text of the
    // evaluation itself remains.
    const ObjectPtr own = item(*document, "own.txt");
    SFolderItemDiffStatus& status = *own->get_item_status();
    status.resolution_action = Rule(Set::action_ignore, 5);
    // result_text works from the status alone and does not ask whether the item is hidden; the
    // column cells checked next do.
    EXPECT_EQ("Ignore this item (Ignore)", utf8_text(document->result_text(status)));
    EXPECT_EQ("Ignored", text(*document, *own, 3, Columns::column_result));
    EXPECT_EQ("Ignored", text(*document, *own, 3, Columns::column_remaining_actions));
    // The own action is removed first, so that the user flag by itself must be what hides the
    // item.
    status.resolution_action = Rule();
    status.ignored_by_user = true;
    EXPECT_EQ("Ignored", text(*document, *own, 3, Columns::column_result));
    status.ignored_by_user = false;
    // Filtered out by the status filters: a resolved difference while differences are not
    // shown.
    status.resolution_action = Rule(Set::action_copy, 0);
    comparison(*document).filters_options.display_different = false;
    EXPECT_EQ("Ignored", text(*document, *own, 3, Columns::column_result));
    // The filter is applied when the cell is asked: switching it back brings the former text back
    // without comparing again.
    comparison(*document).filters_options.display_different = true;
    EXPECT_EQ("Left version (Copy left)", text(*document, *own, 3, Columns::column_result));
    // Not compared yet.
    status.invalidate_differences_summary(*document);
    // Comes last among the comparison-dependent checks, because it throws away the result they
    // rest on. The item also still has its own copy action, and "Not yet computed" must win over
    // it.
    EXPECT_EQ("Not yet computed", text(*document, *own, 3, Columns::column_result));
    EXPECT_EQ("Not yet computed", text(*document, *own, 3, Columns::column_remaining_actions));
    // The name in the result pane, whatever the result folder holds; no change count there.
    EXPECT_EQ("own.txt", text(*document, *own, 3, Columns::column_name));
    EXPECT_EQ("", text(*document, *own, 3, Columns::column_change_count));
}

// Three-way merges: needed, and after an automatic merge without conflicts.
TEST_F(FolderCells, ThreeWayResultTexts)
{
    // The left changes the first line and the right the third, so the changes do not touch the
    // same line and can be merged without a conflict.
    file("A/m.txt", "one\ntwo\nthree\n");
    file("L/m.txt", "ONE\ntwo\nthree\n");
    file("R/m.txt", "one\ntwo\nTHREE\n");
    SSpec spec = merging(gui_type_merge3);
    DocumentPtr document = open(spec);
    const ObjectPtr m = item(*document, "m.txt");
    ASSERT_TRUE(m);
    SFolderItemDiffStatus& status = *m->get_item_status();
    status.resolution_action = Rule(Set::action_auto_merge, 5);
    // With the flag cleared the outcome counts as unknown, whatever merge_outcome holds, and the
    // text must still announce the merge as needed.
    status.identities.flags &= ~SFolderItemComparisonState::flag_merge_outcome;
    EXPECT_EQ("Need 3-way merge", utf8_text(document->result_text(status)));
    status.identities.flags |= SFolderItemComparisonState::flag_merge_outcome;
    // False is the good outcome here: with the flag set it yields "Auto-merge success". Keep this
    // in mind when setting the field, as the name suggests the opposite.
    status.identities.merge_outcome = false;
    EXPECT_EQ("Auto-merge success", text(*document, *m, 3, Columns::column_result));
    EXPECT_EQ("Write merge result to output", text(*document, *m, 3, Columns::column_remaining_actions));
}

// Remaining actions by write actions and output places.
TEST_F(FolderCells, RemainingActions)
{
    file("L/diff.txt", "left\n");
    file("R/diff.txt", "right\n");
    file("R/right.txt", "r\n");
    SSpec spec = merging(gui_type_merge2, true);
    DocumentPtr document = open(spec);
    const ObjectPtr diff = item(*document, "diff.txt"), right = item(*document, "right.txt");
    ASSERT_TRUE(diff && right);
    SFolderItemDiffStatus& d = *diff->get_item_status();
    // A live reference: the rows switch the output places on and off on the same open document.
    ZPVindleDocument::SOptions& options = document->get_document_options_w();
    struct SRow
    {
        ZPFolderDiffTreeObject* object;
        // own is the decision for the item, result the action already carried out. With the same
        // merge in both, nothing remains; with the merge in own only, writing it is still to do.
        Rule own, result;
        bool output_right, output_result;
        const char* text;
    } rows[] = {
        {diff.pointer(), Rule(), Rule(), true, true, "Not yet determined"},
        {diff.pointer(), Rule(Set::action_copy, 0), Rule(), true, true,
         "Copy left version to right, Copy left version to output"},
        {diff.pointer(), Rule(Set::action_copy, 0), Rule(), false, false, "Output places not yet defined"},
        {right.pointer(), Rule(Set::action_delete, 5), Rule(), true, true, "Delete right version"},
        {diff.pointer(), Rule(Set::action_merge, 5), Rule(), false, true, "Write merge result to output"},
        {diff.pointer(), Rule(Set::action_merge, 5), Rule(Set::action_merge, 5), false, true, "Nothing to do."},
    };
    for (const SRow& row : rows)
    {
        SFolderItemDiffStatus& status = *row.object->get_item_status();
        status.resolution_action = row.own;
        status.result_action = row.result;
        // Sources 1 and 3 are the right and the result folder. With both as outputs, copying left
        // gives two remaining actions, one for each place; with neither, the text says that the
        // output places are missing.
        options.get_source_w(1).output = row.output_right;
        options.get_source_w(3).output = row.output_result;
        EXPECT_EQ(row.text, text(*document, *row.object, 3, Columns::column_remaining_actions)) << row.text;
    }
    // A failed comparison shows its error.
    d.resolution_action = Rule();
    d.set_error_state(ZubDescriptiveError(1001, nullptr), SFolderItemDiffStatus::error_summary, 0);
    // The expected text is built from the code and description stored in the status, so the test
    // does not depend on the wording of the message.
    EXPECT_EQ(utf8_text(ZubDescriptiveError(d.error_code, d.error_description).get_full_text()),
              text(*document, *diff, 3, Columns::column_remaining_actions));
    // The change count of a side pane reports the failure as well, in place of a number.
    EXPECT_EQ("Comparison error", text(*document, *diff, 0, Columns::column_change_count));
}

// Change counts: the couple of each pane, the uncertainty mark of a folder still listed,
// sort forms.
TEST_F(FolderCells, ChangeCounts)
{
    // Below sub, three files differ (a.txt, b.txt and deep/c.txt) and same.txt does not. The
    // folder's count of 3 therefore counts differing files through its subfolders, not changed
    // lines.
    file("L/sub/a.txt", "1\n2\n3\n");
    file("R/sub/a.txt", "1\nx\n3\n");
    file("L/sub/b.txt", "b\n");
    file("R/sub/b.txt", "B\n");
    file("L/sub/same.txt", "s\n");
    file("R/sub/same.txt", "s\n");
    file("L/sub/deep/c.txt", "c\n");
    file("R/sub/deep/c.txt", "C\n");
    SSpec spec;
    // The shallow form lists the root alone, so sub is there while its contents are still unknown.
    DocumentPtr document = open(spec, true);
    const ObjectPtr sub = item(*document, "sub");
    ASSERT_TRUE(sub);
    // Only the top was listed: the folder's count is uncertain.
    const std::string before = text(*document, *sub, 0, Columns::column_change_count);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ('?', before.back()) << before;
    // Completes the listing on the same document; the question mark must give way to the plain
    // count.
    list(*document, false);
    EXPECT_EQ("3", text(*document, *sub, 0, Columns::column_change_count));
    EXPECT_EQ("3", text(*document, *sub, 1, Columns::column_change_count));
    const ObjectPtr a = item(*document, "sub/a.txt"), same = item(*document, "sub/same.txt");
    ASSERT_TRUE(a && same);
    EXPECT_EQ("0", text(*document, *same, 0, Columns::column_change_count));
    // The exact number depends on how the text comparison counts, so the test asks only that there
    // is a count and that it is not zero.
    const std::string changes = text(*document, *a, 0, Columns::column_change_count);
    EXPECT_NE("", changes);
    EXPECT_NE("0", changes);
    const SZPVDFolderCellValue number = document->get_column_value(*a, 0, Columns::column_change_count, false, true);
    ASSERT_EQ(SZPVDFolderCellValue::kind_number, number.kind);
    EXPECT_EQ(changes, utf8_text(number.render()));

    // The couple of each pane, read from the statistics in force: 9900 before + 1.
    SFolderItemDiffStatus& status = *a->get_item_status();
    // A two-way comparison reads couple 2 only: both panes must show its 30, and the 10 and 20
    // stored for the couples 0 and 1 must not appear.
    set_statistics(status, {{9900, 10}, {19900, 20}, {2 * 10000 + 1, 30}});
    EXPECT_EQ("30", text(*document, *a, 0, Columns::column_change_count));
    EXPECT_EQ("30", text(*document, *a, 1, Columns::column_change_count));
    // An item not compared yet: "?", and nothing to sort on.
    status.content_statistics = ZubDataSet();
    status.pending_content_statistics = ZubDataSet();
    status.invalidate_differences_summary(*document);
    // Emptied a second time, so that the cell is asked with both sets empty whatever the
    // invalidation left in the pending one.
    status.pending_content_statistics = ZubDataSet();
    EXPECT_EQ("?", text(*document, *a, 0, Columns::column_change_count));
    EXPECT_TRUE(document->get_column_value(*a, 0, Columns::column_change_count, false, true).is_empty());
}

// The left pane of a three-way comparison counts the ancestor-left couple.
TEST_F(FolderCells, ThreeWayChangeCountCouples)
{
    file("A/a.txt", "a\n");
    file("L/a.txt", "b\n");
    file("R/a.txt", "c\n");
    SSpec spec;
    spec.gui = gui_type_diff3;
    spec.ancestor = true;
    DocumentPtr document = open(spec);
    const ObjectPtr a = item(*document, "a.txt");
    ASSERT_TRUE(a);
    SFolderItemDiffStatus& status = *a->get_item_status();
    // The panes do not follow the order of the couples. Role 0 reads couple 0 and shows 10, role 1
    // reads couple 2 and shows 30, role 2 reads couple 1 and shows 20.
    set_statistics(status, {{9900, 10}, {19900, 20}, {2 * 10000 + 9900, 30}});
    EXPECT_EQ("10", text(*document, *a, 0, Columns::column_change_count));
    EXPECT_EQ("30", text(*document, *a, 1, Columns::column_change_count));
    EXPECT_EQ("20", text(*document, *a, 2, Columns::column_change_count));
}

// Asking the name in display form moves a waiting comparison to the head of the queue.
TEST_F(FolderCells, ShownNameMovesItsComparisonFirst)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
    {
        file(std::string("L/") + name, "l\n");
        file(std::string("R/") + name, "r\n");
    }
    SSpec spec;
    DocumentPtr document = open(spec);
    ZPVDFolderComparisonsScheduler& scheduler = document->background_scheduler();
    // The scheduler is held while the queue is examined; if it ran, the waiting comparisons could
    // be taken from the queue between the checks.
    scheduler.set_running(&quiet, false);
    std::vector<ObjectPtr> objects;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
    {
        objects.push_back(item(*document, name));
        // open() has already compared the items, so each result is discarded before a new
        // comparison is requested.
        objects.back()->get_item_status()->invalidate_differences_summary(*document);
        document->request_item_comparison(*objects.back());
    }
    // The requests wait in the order they were made, so a.txt stands in front; this is the state
    // the two questions below are measured against.
    ASSERT_EQ(3u, scheduler.pending().size());
    ASSERT_EQ(objects[0].pointer(), scheduler.pending().front().object.pointer());
    // The last argument asks for the sort form. Sorting reads names without showing them, so the
    // queue must stay as it is.
    document->get_column_value(*objects[2], 0, Columns::column_name, false, true);
    EXPECT_EQ(objects[0].pointer(), scheduler.pending().front().object.pointer()) << "sort form";
    // The same item in display form, asked for the right role this time: c.txt must jump from the
    // last place to the first.
    text(*document, *objects[2], 1, Columns::column_name);
    EXPECT_EQ(objects[2].pointer(), scheduler.pending().front().object.pointer());
    scheduler.set_running(&quiet, true);
}

// Colour indexes and emphasis per role, and the colours of the indexes.
TEST_F(FolderCells, ColourIndexes)
{
    file("L/diff.txt", "l\n");
    file("R/diff.txt", "r\n");
    file("L/same.txt", "s\n");
    file("R/same.txt", "s\n");
    file("L/left.txt", "l\n");
    file("L/sub/x.txt", "x\n");
    file("R/sub/x.txt", "y\n");
    SSpec spec;
    DocumentPtr document = open(spec);
    auto index = [&](const std::string& name, int role) {
        // colour is filled in by the call. Starting from -1, which is no valid index, shows a call
        // that leaves it unset.
        int conflict = 0, colour = -1;
        fnVindleColorIndexFrom3WayDifference(*document, *item(*document, name)->get_item_status(), role,
                                             conflict, colour);
        return colour;
    };
    struct SRow
    {
        const char* name;
        // For left.txt the side that has the file expects 3 and the side lacking it 2, so one item
        // can carry different indexes in its two panes.
        int left, right;
    } rows[] = {
        {"diff.txt", 1, 1},
        {"same.txt", 0, 0},
        {"left.txt", 3, 2},
        // The folder's own metadata says equal; its content differs.
        {"sub", 1, 1},
    };
    for (const SRow& row : rows)
    {
        EXPECT_EQ(row.left, index(row.name, 0)) << row.name;
        EXPECT_EQ(row.right, index(row.name, 1)) << row.name;
    }
    // Ignored: own flag, ignore action, filtered out.
    SFolderItemDiffStatus& diff = *item(*document, "diff.txt")->get_item_status();
    diff.ignored_by_user = true;
    EXPECT_EQ(6, index("diff.txt", 0));
    diff.ignored_by_user = false;
    diff.resolution_action = Rule(Set::action_ignore, 5);
    EXPECT_EQ(6, index("diff.txt", 1));
    diff.resolution_action = Rule();
    // Hides equal items through the status filter: same.txt changes from index 0 to 6 on both
    // sides, although nothing about the item itself has changed.
    comparison(*document).filters_options.display_identical = false;
    EXPECT_EQ(6, index("same.txt", 0));
    EXPECT_EQ(6, index("same.txt", 1));
    comparison(*document).filters_options.display_identical = true;
    // Not compared: 7 everywhere, the result role included; grey text on the normal ground.
    diff.invalidate_differences_summary(*document);
    for (int role = 0; role < 4; ++role)
        EXPECT_EQ(7, index("diff.txt", role)) << role;
    ZPGuiObjectManagement::SUsageContext usage;
    // One byte packs the foreground class, the background class and the bold flag, and is taken
    // apart with the SDisplayOptions functions. Column 2 is the size, so the grey found here is
    // not that of a missing side's name.
    const std::uint8_t options =
        document->get_display_options(context_of(*document, usage, 0), node_of(*document, "diff.txt"), 2);
    EXPECT_EQ(7u, SDisplayOptions::foreground_class(options));
    EXPECT_EQ(0u, SDisplayOptions::background_class(options));

    // The missing side's name is grey; the other cells keep the view's text colour.
    const Document::ItemIterator left = node_of(*document, "left.txt");
    // Role 1 has no left.txt. The whole row keeps the missing side's background 2, but grey text 7
    // belongs to column 1, the name; column 2 is checked next and has foreground 0.
    std::uint8_t name = document->get_display_options(context_of(*document, usage, 1), left, 1);
    EXPECT_EQ(2u, SDisplayOptions::background_class(name));
    EXPECT_EQ(7u, SDisplayOptions::foreground_class(name));
    EXPECT_FALSE(SDisplayOptions::is_bold(name));
    name = document->get_display_options(context_of(*document, usage, 1), left, 2);
    EXPECT_EQ(0u, SDisplayOptions::foreground_class(name));

    // Colours of the indexes: the display record's, named black and grey, opaque; text
    // colour 0 is the view's own.
    const SZPVindleDisplayOptions& shown = document->get_full_document_options()->alldocs_options->display_options;
    // Ordered by index. A differing item with index 1 thus gets the changed-text colour, the
    // present side of a one-sided item (3) the inserted one, and its missing side (2) the deleted
    // one.
    const ZubColour expected[8] = {shown.unchanged_text_bgcolor, shown.changed_text_bgcolor,
                                   shown.deleted_text_bgcolor,   shown.inserted_text_bgcolor,
                                   shown.conflict_marker.bgcolor, ZPRgb(0, 0, 0),
                                   shown.ignored_change_text_bgcolor, ZPRgb(128, 128, 128)};
    for (unsigned i = 0; i < 8; ++i)
    {
        ZubColour opaque = expected[i];
        opaque.alpha = 255;
        EXPECT_EQ(opaque, document->get_background_colour(context_of(*document, usage, 0), left, i)) << i;
        // Index 0 is left out for text, because there it stands for the view's own colour; the
        // check after the loop expects it with alpha 0.
        if (i != 0)
        {
            EXPECT_EQ(opaque, document->get_foreground_colour(context_of(*document, usage, 0), left, i)) << i;
        }
    }
    EXPECT_EQ(0, document->get_foreground_colour(context_of(*document, usage, 0), left, 0).alpha);
    // An index past the table, here 9, falls back to the background of unchanged text.
    EXPECT_EQ(shown.unchanged_text_bgcolor, document->get_background_colour(context_of(*document, usage, 0), left, 9));
}

// Three-way: left and right equal, the ancestor different: only the ancestor differs.
TEST_F(FolderCells, ThreeWayColourIndexes)
{
    file("A/a.txt", "old\n");
    file("L/a.txt", "new\n");
    file("R/a.txt", "new\n");
    SSpec spec;
    spec.gui = gui_type_diff3;
    spec.ancestor = true;
    DocumentPtr document = open(spec);
    const ObjectPtr a = item(*document, "a.txt");
    ASSERT_TRUE(a);
    // The three-way text comparison counts the two ancestor couples; the left-right pair is
    // given here as the bytes decide it.
    SFolderItemDiffStatus& status = *a->get_item_status();
    // Lets cmp confirm the equality of left and right that is about to be written into the state
    // by hand.
    ASSERT_EQ(0, cmp_status("L/a.txt", "R/a.txt"));
    // Works on a copy and hands it back through set_identities, so the status takes in the new
    // state as a whole instead of having single fields changed under it.
    SFolderItemComparisonState state = status.identities;
    SSidesEqualityMatrix& block = state.content_block;
    for (int role = 0; role < 3; ++role)
        block.set_pair(role, role, true, true);
    // The last argument says whether the pair is equal: left and right are, and each of them
    // differs from the ancestor. The diagonal set above compares each side with itself.
    block.set_pair(0, 1, true, true);
    block.set_pair(0, 2, true, false);
    block.set_pair(1, 2, true, false);
    block.complete = true;
    // Marks the content block as present in the state; together with complete it lets the pairs
    // set above count as a finished content comparison.
    state.flags |= SFolderItemComparisonState::flag_content;
    status.set_identities(*document, state, nullptr);
    // Left and right agree and stay at 0, so only the ancestor, role 2, is coloured as changed.
    const int expected[3] = {0, 0, 1};
    for (int role = 0; role < 3; ++role)
    {
        int conflict = 0, colour = -1;
        fnVindleColorIndexFrom3WayDifference(*document, *a->get_item_status(), role, conflict, colour);
        EXPECT_EQ(expected[role], colour) << role;
    }
}

// Emphasis in merge modes: an unresolved conflict bold with foreground 4, one resolved by the
// item's own action bold with foreground 5, bold in the name column only; the result role
// stays normal.
TEST_F(FolderCells, ConflictEmphasis)
{
    file("L/diff.txt", "l\n");
    file("R/diff.txt", "r\n");
    SSpec spec = merging(gui_type_merge2);
    DocumentPtr document = open(spec);
    const Document::ItemIterator node = node_of(*document, "diff.txt");
    SFolderItemDiffStatus& status = *item(*document, "diff.txt")->get_item_status();
    ZPGuiObjectManagement::SUsageContext usage;
    struct SRow
    {
        Rule own;
        // Column 1 is the name and column 2 the size; each state is asked in both, since only the
        // name may be bold.
        int role, column;
        bool bold;
        unsigned foreground, background;
    } rows[] = {
        {Rule(), 0, 1, true, 4, 1},
        {Rule(), 0, 2, false, 4, 1},
        {Rule(Set::action_copy, 0), 1, 1, true, 5, 1},
        {Rule(Set::action_copy, 0), 1, 2, false, 5, 1},
        // The result folder lacks the item: its name is grey there.
        {Rule(Set::action_copy, 0), 3, 1, true, 7, 0},
    };
    // The decision turns foreground 4 into 5 while the background stays 1: a resolved item still
    // shows that its sides differ. In role 3 the grey of a missing name, 7, takes the place of 5,
    // but the bold remains.
    for (const SRow& row : rows)
    {
        status.resolution_action = row.own;
        const std::uint8_t o = document->get_display_options(context_of(*document, usage, row.role), node, row.column);
        EXPECT_EQ(row.bold, SDisplayOptions::is_bold(o)) << row.role << " " << row.column;
        EXPECT_EQ(row.foreground, SDisplayOptions::foreground_class(o)) << row.role << " " << row.column;
        EXPECT_EQ(row.background, SDisplayOptions::background_class(o)) << row.role << " " << row.column;
    }
    // No emphasis outside the merge modes.
    document->get_document_options_w().gui_type = gui_type_diff2;
    // The same undecided difference as in the first row, so the change of type alone must remove
    // the bold.
    status.resolution_action = Rule();
    EXPECT_FALSE(SDisplayOptions::is_bold(document->get_display_options(context_of(*document, usage, 0), node, 1)));
}

// Icons of the marker, name, date and result columns.
TEST_F(FolderCells, Icons)
{
    const std::time_t when = 1700000000;
    file("L/diff.txt", "l\n");
    file("R/diff.txt", "r\n");
    file("L/tie.txt", "t\n");
    file("R/tie.txt", "T\n");
    file("L/left.txt", "l\n");
    file("L/sub/x.txt", "x\n");
    file("R/sub/x.txt", "x\n");
    set_mtime(path("L/diff.txt"), when);
    // The right diff.txt is 100 seconds newer, while both tie.txt files share one date. The first
    // must get a different icon on each side, the second none.
    set_mtime(path("R/diff.txt"), when + 100);
    set_mtime(path("L/tie.txt"), when);
    set_mtime(path("R/tie.txt"), when);
    SSpec spec = merging(gui_type_merge2, true);
    DocumentPtr document = open(spec);
    Document::SIconIndexes& icons = document->icon_indexes;
    // Each slot gets its own position as its number, so an answer tells directly which icon was
    // chosen; -1 means no icon.
    icons = Document::SIconIndexes{0, 1, 2, 3, 4, 5, 6, 7, 8};
    ZPGuiObjectManagement::SUsageContext usage;
    auto icon = [&](const std::string& name, int role, int column) {
        return document->get_icon_index(context_of(*document, usage, role), node_of(*document, name), column);
    };
    SFolderItemDiffStatus& diff = *item(*document, "diff.txt")->get_item_status();
    diff.marked = true;
    struct SRow
    {
        const char* name;
        int role, column, icon;
    } rows[] = {
        {"diff.txt", 0, 0, 8},
        {"left.txt", 0, 0, -1},
        {"diff.txt", 0, 1, 2},
        {"sub", 1, 1, 0},
        {"left.txt", 1, 1, 3},
        {"left.txt", 3, 1, 2},
        {"sub", 3, 1, 0},
        {"diff.txt", 0, 3, 5},
        {"diff.txt", 1, 3, 4},
        {"tie.txt", 0, 3, -1},
        {"tie.txt", 1, 3, -1},
        {"left.txt", 0, 3, -1},
        {"diff.txt", 0, 2, -1},
        // Resolved but not written: no written icon.
        {"diff.txt", 3, 5, -1},
    };
    // Set before the rows are run, for the sake of the last one: a decision that has not been
    // carried out must not yet show an icon in the result column.
    diff.resolution_action = Rule(Set::action_copy, 0);
    for (const SRow& row : rows)
        EXPECT_EQ(row.icon, icon(row.name, row.role, row.column))
            << row.name << " role " << row.role << " column " << row.column;
    // Written: a result action with nothing left to write; partially while a role still has
    // a write action.
    diff.result_action = Rule(Set::action_merge, 5);
    // The right folder and the result folder are both outputs here, so the answer moves between 6
    // and 7 with the result action alone; the own decision to copy left stays the same.
    EXPECT_EQ(6, icon("diff.txt", 3, 5));
    diff.result_action = Rule(Set::action_copy, 0);
    EXPECT_EQ(7, icon("diff.txt", 3, 5));
    // Dates compare after the roles' time shifts: the left one shifted past the right.
    comparison(*document).time_shifts[0] = 200;
    // The left date now counts as when + 200 against when + 100 on the right, so the two icons
    // change places although the files are untouched.
    EXPECT_EQ(4, icon("diff.txt", 0, 3));
    EXPECT_EQ(5, icon("diff.txt", 1, 3));
    comparison(*document).time_shifts[0] = 0;
    // The date arrows need the option.
    display(*document).show_oldestnewest = false;
    // The right side had icon 4 a moment ago; with the option off the column must show none.
    EXPECT_EQ(-1, icon("diff.txt", 1, 3));
}

// A folder whose listing ended with an error in one role shows the folder-in-error icon in
// that role's view only.
TEST_F(FolderCells, FolderInErrorIcon)
{
    file("L/sub/x.txt", "x\n");
    file("R/sub/x.txt", "x\n");
    SSpec spec;
    DocumentPtr document = open(spec);
    document->icon_indexes = Document::SIconIndexes{0, 1, 2, 3, 4, 5, 6, 7, 8};
    const ObjectPtr sub = item(*document, "sub");
    ASSERT_TRUE(sub);
    // The feeder's map is keyed by the ZPObject address, so the item is converted to that base by
    // way of ZPDiffTreeObject before the lookup.
    auto* key = static_cast<ZPObject*>(static_cast<ZPDiffTreeObject*>(sub.pointer()));
    const auto found = document->diff_tree_feeder().object_requests.Find(SWatchedKey<ZPObject>(key));
    // The entry must exist before Begin() is used on it below.
    ASSERT_NE(document->diff_tree_feeder().object_requests.End(), found);
    auto* request = dynamic_cast<ZPIntermediateDiffRequest*>(found->Begin()->get_watched_object());
    ASSERT_TRUE(request);
    // The error is planted in the finished listing request, for side 0 only, instead of making a
    // real folder unreadable. The other side's state is left alone, which is what the two checks
    // tell apart.
    request->side_states[0].error = ZubDescriptiveError(1005, nullptr);
    request->side_states[0].state = 1;
    ZPGuiObjectManagement::SUsageContext usage;
    const Document::ItemIterator node = node_of(*document, "sub");
    // Slot 1 is the folder in error, slot 0 the ordinary folder, by the numbering set above.
    EXPECT_EQ(1, document->get_icon_index(context_of(*document, usage, 0), node, 1));
    EXPECT_EQ(0, document->get_icon_index(context_of(*document, usage, 1), node, 1));
}

// Sibling order: folder grouping, natural order of digit runs (as `sort -V` orders them
// here), multi-role values, empty values, and the identity order of names equal without
// case.
TEST_F(FolderCells, SiblingOrder)
{
    // Plain character order would put file10 before file2 and v1.10 before v1.9; by the value of
    // the digit runs it is the other way round.
    const std::vector<std::string> numbered = {"file10", "file2", "file1", "file20", "v1.10", "v1.9",
                                               "v1.100", "file3b", "file3a"};
    std::string listing;
    for (const std::string& name : numbered)
    {
        file("L/" + name, name + "\n");
        listing += name + "\n";
    }
    std::filesystem::create_directories(path("L/dir"));
    std::filesystem::create_directories(path("R/dir"));
    // Exists on the right only, so with multi_role_sort 2 the folders' order must also hold for an
    // item without a left side.
    std::filesystem::create_directories(path("R/Dir9"));
    SSpec spec;
    spec.options = [](ZPVDFoldersDiffOptions& o) {
        o.display.sort_column_id = Columns::column_name;
        o.display.multi_role_sort = 2;
        o.display.folders_grouping = 1;
        o.display.sort_ascending = true;
    };
    DocumentPtr document = open(spec);
    std::vector<std::string> expected;
    {
        // printf with '%s' passes the names through without reading them as a format; each already
        // ends with a newline, as sort expects.
        const std::string sorted = run("printf '%s' " + shell_quoted(listing) + " | sort -V");
        std::vector<std::string> files;
        std::istringstream lines(sorted);
        for (std::string line; std::getline(lines, line);)
            files.push_back(line);
        // Only files went through sort, so the folders are put in front by hand: "dir" before
        // "Dir9", since case does not count and the shorter name comes first.
        expected = {"dir", "Dir9"};
        expected.insert(expected.end(), files.begin(), files.end());
    }
    EXPECT_EQ(expected, children(*document));
    // Descending keeps the folders first.
    display(*document).sort_ascending = false;
    // Reverses the list but stops two short of the end, which drops the folders. They are then put
    // back in front, themselves reversed, since the direction also applies within the group.
    std::vector<std::string> descending(expected.rbegin(), expected.rend() - 2);
    descending.insert(descending.begin(), {"Dir9", "dir"});
    EXPECT_EQ(descending, children(*document));
    // Grouping 2: folders last.
    display(*document).sort_ascending = true;
    display(*document).folders_grouping = 2;
    // Starts past the two folders. They follow at the end in ascending order, because grouping
    // moves the group without changing the order inside it.
    std::vector<std::string> last(expected.begin() + 2, expected.end());
    last.push_back("dir");
    last.push_back("Dir9");
    EXPECT_EQ(last, children(*document));
}

TEST_F(FolderCells, SiblingOrderByValues)
{
    // Sizes: small.txt 2 bytes on the left, 9 on the right; big.txt 5 on both.
    file("L/small.txt", "s\n");
    file("R/small.txt", "ssssssss\n");
    file("L/big.txt", "bbbb\n");
    file("R/big.txt", "bbbb\n");
    std::filesystem::create_directories(path("L/folder"));
    SSpec spec;
    spec.options = [](ZPVDFoldersDiffOptions& o) {
        o.display.sort_column_id = Columns::column_size;
        o.display.multi_role_sort = 2;
        o.display.folders_grouping = 0;
    };
    DocumentPtr document = open(spec);
    using Names = std::vector<std::string>;
    // The largest size over the roles decides; the folder has none: first, then last.
    EXPECT_EQ((Names{"folder", "big.txt", "small.txt"}), children(*document));
    // The largest sizes are 9 for small.txt and 5 for big.txt. The folder has no size; it counts
    // as lower than any value, so reversing the direction moves it from the first place to the
    // last.
    display(*document).sort_ascending = false;
    EXPECT_EQ((Names{"small.txt", "big.txt", "folder"}), children(*document));
    // The smallest.
    display(*document).sort_ascending = true;
    // Now the smaller of the two sizes decides: 2 for small.txt against 5 for big.txt, which swaps
    // the files compared with the first check.
    display(*document).multi_role_sort = 1;
    EXPECT_EQ((Names{"folder", "small.txt", "big.txt"}), children(*document));
    // One role: the right; the folder has no right side.
    display(*document).multi_role_sort = 0;
    // With multi_role_sort 0 only the role named by high_order_role counts. On the right small.txt
    // has 9 bytes and big.txt 5, so the order equals that of the largest sizes.
    display(*document).high_order_role = 1;
    EXPECT_EQ((Names{"folder", "big.txt", "small.txt"}), children(*document));
    // Marker: unmarked first.
    display(*document).sort_column_id = Columns::column_marker;
    item(*document, "big.txt")->get_item_status()->marked = true;
    // Only the last place is checked, since the other two are both unmarked and tie on this
    // column.
    EXPECT_EQ("big.txt", children(*document).back());
}

// Change count with multi_role_sort 2: the largest of left, right and ancestor; Result: the
// result side only.
TEST_F(FolderCells, SiblingOrderByCountsAndResults)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
    {
        file(std::string("A/") + name, "a\n");
        file(std::string("L/") + name, "l\n");
        file(std::string("R/") + name, "r\n");
    }
    // Gets no statistics below and is therefore left out of the order by counts; it supplies the
    // "Delete or keep left" text for the order by results.
    file("L/d.txt", "only\n");
    SSpec spec = merging(gui_type_merge3);
    spec.options = [](ZPVDFoldersDiffOptions& o) {
        o.display.sort_column_id = Columns::column_change_count;
        o.display.multi_role_sort = 2;
        o.display.folders_grouping = 0;
    };
    DocumentPtr document = open(spec);
    // Per couple (ancestor-left, ancestor-right, left-right): a's largest is 50 (left pane of
    // a three-way comparison), b's 40 (ancestor pane), c's 45 (right pane).
    const std::uint64_t counts[3][3] = {{50, 1, 1}, {1, 40, 1}, {1, 1, 45}};
    const char* names[] = {"a.txt", "b.txt", "c.txt"};
    // The figures go in after open(), when the real comparisons are done and can no longer
    // overwrite them.
    for (int i = 0; i < 3; ++i)
    {
        set_statistics(*item(*document, names[i])->get_item_status(),
                       {{9900, counts[i][0]}, {19900, counts[i][1]}, {29900, counts[i][2]}});
    }
    using Names = std::vector<std::string>;
    // The largest figures are 40 for b, 45 for c and 50 for a. Each file has its peak in another
    // couple and a 1 in the others, so leaving out a pane would change the order.
    const Names by_count = children(*document);
    ASSERT_EQ(4u, by_count.size());
    EXPECT_EQ((Names{"b.txt", "c.txt", "a.txt"}), Names(by_count.begin() + 1, by_count.end()));
    // Result texts, result side only: "Delete or keep left" before "Need 3-way merge"
    // before "Right version (Copy right)".
    item(*document, "a.txt")->get_item_status()->resolution_action = Rule(Set::action_copy, 1);
    // c and b get the same action and so the same text; the expected result has b before c, which
    // means that the tie is settled by name.
    item(*document, "c.txt")->get_item_status()->resolution_action = Rule(Set::action_auto_merge, 5);
    item(*document, "b.txt")->get_item_status()->resolution_action = Rule(Set::action_auto_merge, 5);
    display(*document).sort_column_id = Columns::column_result;
    EXPECT_EQ((Names{"d.txt", "b.txt", "c.txt", "a.txt"}), children(*document));
}

// Names equal without case keep one order, whatever the direction and in every load.
TEST_F(FolderCells, IdentityOrderOfCaseTwins)
{
    file("L/a.txt", "same\n");
    file("L/A.txt", "same\n");
    file("L/b.txt", "other\n");
    std::filesystem::create_directories(path("R"));
    SSpec spec;
    spec.options = [](ZPVDFoldersDiffOptions& o) {
        // Needed for the twins to be two items: without it names differing only in case could be
        // taken for one. The file system under the test folder must tell case apart as well.
        o.comparison.case_sensitive_names = true;
        // Both twins hold the same 5 bytes, so this column gives no order between them and the tie
        // rule has to decide.
        o.display.sort_column_id = Columns::column_size;
        o.display.folders_grouping = 0;
    };
    auto twins = [&](Document& document) {
        std::string order;
        for (const std::string& name : children(document))
            if (name == "a.txt" || name == "A.txt")
                order += name + " ";
        return order;
    };
    DocumentPtr first = open(spec);
    const std::string ascending = twins(*first);
    // Two names of 5 characters with a space after each make 12, so both twins are present. Which
    // comes first is not prescribed, only that it stays so.
    ASSERT_EQ(12u, ascending.size()) << ascending;
    display(*first).sort_ascending = false;
    // Turning the direction round reverses the order by size but must not swap items that tie.
    EXPECT_EQ(ascending, twins(*first));
    // The first document is released before the second is opened, so the order cannot be kept by
    // objects they share through this variable.
    first = DocumentPtr();
    DocumentPtr second = open(spec);
    EXPECT_EQ(ascending, twins(*second));
}

// Rendering of values.
TEST(FolderCellValues, Rendering)
{
    // The fraction is cut off and not rounded, otherwise 1536.9 would give 1537.
    EXPECT_EQ("1536", utf8_text(SZPVDFolderCellValue::of_number(1536.9).render()));
    EXPECT_EQ("0", utf8_text(SZPVDFolderCellValue::of_number(0).render()));
    EXPECT_EQ("", utf8_text(SZPVDFolderCellValue().render()));
    // A boolean, like an empty value, has no text of its own; it serves for ordering only.
    EXPECT_EQ("", utf8_text(SZPVDFolderCellValue::of_boolean(true).render()));
    using V = SZPVDFolderCellValue;
    struct SRow
    {
        V a, b;
        // The sign compare() must return for a against b. An empty value comes before the number
        // 0, so the two are not the same thing. In the last row the number becomes "10" and is set
        // against "9" by digit runs, which gives 1; character by character it would come before.
        int order;
    } rows[] = {
        {V(), V::of_number(0), -1},
        {V(), V(), 0},
        {V::of_number(2), V::of_number(10), -1},
        {V::of_text(text8("file2")), V::of_text(text8("file10")), -1},
        {V::of_text(text8("B")), V::of_text(text8("a")), 1},
        {V::of_boolean(false), V::of_boolean(true), -1},
        {V::of_date(ZubDate::from_time_t(100, false)), V::of_date(ZubDate::from_time_t(50, false)), 1},
        // Different kinds: by their text forms.
        {V::of_number(10), V::of_text(text8("9")), 1},
    };
    for (const SRow& row : rows)
    {
        EXPECT_EQ(row.order, SZPVDFolderCellValue::compare(row.a, row.b)) << utf8_text(row.a.render());
        // The swapped call must give the opposite sign, as sorting needs a consistent order; for
        // the row of equal values both calls give 0.
        EXPECT_EQ(-row.order, SZPVDFolderCellValue::compare(row.b, row.a)) << utf8_text(row.a.render());
    }
}
} // namespace
