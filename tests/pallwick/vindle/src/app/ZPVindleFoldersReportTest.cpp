// Folder reports written by the document on real folders and the application's comparison
// pool: the statistics-only export, icons referenced in place, the marked-items and
// selection scopes and their statistics, and question 9 for a sub-report that cannot be written; the reports are
// read back with xmllint.
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/vindle/src/document/ZPVDDocumentOutputs.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentReportExportOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentTestSupport.h"
#include "tests/support/TestProcess.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace vindle_test;

namespace
{
using Document = ZPVindleFoldersDocument;
using DocumentPtr = ZubSmartPtr<ZPVindleFoldersDocument>;

// Answers question 9 with the next of `answers` (0 skip, 1 retry, 2 cancel; the last one
// again when they run out) and counts the questions.
class AnsweringInterface : public NQNoUserInterface
{
public:
    // Records the question before picking the answer, so the count is already at least 1 when the
    // index is formed. The returned error is a default one and the bool argument is left
    // unwritten.
    ZubError ask_question(const ZubDescStr& text, const STriStateQuestionAnswers&, ZubTriState,
                          bool*, ZubTriState& answer, std::int32_t) override
    {
        questions.push_back(utf8_text(text));
        // The index is the smaller of both sizes minus one. With answers {1, 0} the first question
        // gets index 0 (retry), the second index 1 (skip), and a third would stay at index 1. An
        // empty list answers 0 without forming an index.
        answer = answers.empty() ? 0 : answers[std::min(questions.size(), answers.size()) - 1];
        return ZubError();
    }
    std::vector<ZubTriState> answers;
    std::vector<std::string> questions;
};

// Has to match the signature of the text hook that SetUp installs. The macro is joined to the path
// as a string literal.
ZubDescStr source_resources()
{
    return text8(VINDLE_SOURCE_DIR "/pallwick/vindle/resources");
}

// A window's coordinator whose current view selects `rows`.
class SelectingCoordinator : public doc_test::RecordingCoordinator
{
public:
    // Appends to the caller's list without clearing it, and reads `rows` on each call, so a test
    // can change the selection while the coordinator stays registered.
    void get_current_selection(CZUBList<SObjectListSelectionItem>& out) override
    {
        for (const SObjectListSelectionItem& row : rows)
            out.AddTail(row);
    }
    std::vector<SObjectListSelectionItem> rows;
};

class FolderReports : public FolderPairFixture
{
protected:
    // The icons come from the source tree's resources.
    void SetUp() override
    {
        FolderPairFixture::SetUp();
        // The setter is static, so the hook outlives this fixture object. What it returns is kept
        // for TearDown to put back, otherwise later tests would see these resources too.
        previous = ZPVDDocumentOutputs::set_resources_folder_hook(&source_resources);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the hook first, then the base fixture.
        ZPVDDocumentOutputs::set_resources_folder_hook(previous);
        FolderPairFixture::TearDown();
    }
    // The report written to `name` under the fixture's folder with `options`.
    int write(Document& document, const std::string& name,
              ZPVindleDocumentXmlExportOptions& options, NQUserInterface* ui)
    {
        // Written into the caller's object, so the options stay changed after the call.
        options.for_folders = true;
        CZUBList<STargetDescription> targets;
        const SEncodingProperties defaults;
        targets.AddTail(STargetDescription(SSourceDescription(url(path(name)), false, defaults, defaults)));
        bool skipped = false;
        return ZPVDDocument::write_targets(document, targets, merge_format_xml, false, skipped,
                                           nullptr, ui, &options)
            .code();
    }
    // Quoting matters because the expressions contain single quotes and the union bar. Error
    // output is merged in, so a failing xmllint shows up in the compared text instead of passing
    // for an empty result. An XPath string() over a node that does not exist yields "".
    std::string xpath(const std::string& name, const std::string& expression)
    {
        return run("xmllint --xpath " + shell_quoted(expression) + " " + shell_quoted(path(name)) +
                   " 2>&1");
    }
    ZPVDDocumentOutputs::TextHook previous = nullptr;
};
} // namespace

TEST_F(FolderReports, StatisticsOnlyAndIconsReferencedInPlace)
{
    tree();
    DocumentPtr document = open();

    ZPVindleDocumentXmlExportOptions statistics(merge_format_xml);
    statistics.statistics_only = true;
    statistics.set_report_title(text8("never shown"));
    ASSERT_EQ(0, write(*document, "s/r.xml", statistics, &quiet));
    EXPECT_EQ("yes", xpath("s/r.xml", "string(/comparison-export/@statistics)"));
    // The union counts all four kinds of node at once, so 0 proves that each is absent, including
    // the title set above.
    EXPECT_EQ("0", xpath("s/r.xml", "count(/comparison-export/@title | /comparison-export/options | "
                                    "/comparison-export/icons | /comparison-export/details)"));
    EXPECT_EQ("1", xpath("s/r.xml", "count(/comparison-export/statistics)"));
    EXPECT_FALSE(std::filesystem::exists(path("s/r_files")));

    // For the clipboard, or without artwork, the installed icons are referenced where they
    // are and nothing is copied.
    const std::string installed = utf8_text(ZPVDDocumentOutputs::get_resources_folder()) + "/xsl-icons/";
    // Only the access mode in the options says clipboard; the target is still a file, so both
    // passes can be read back in the same way.
    for (const bool clipboard : {true, false})
    {
        SCOPED_TRACE(clipboard ? "clipboard" : "no artwork");
        ZPVindleDocumentXmlExportOptions options(merge_format_xml);
        // Sub-reports would also go into r_files, so they are turned off to let the check for that
        // folder speak for the icons alone.
        options.sub_reports_format = merge_format_none;
        if (clipboard)
            options.location.access_mode = access_mode_clipboard;
        else
            options.generate_artwork = false;
        // Each pass has its own folder, so nothing left by one can affect the other's check.
        const std::string name = clipboard ? "c/r.xml" : "a/r.xml";
        ASSERT_EQ(0, write(*document, name, options, &quiet));
        EXPECT_EQ(installed + "arrows-up-16.png", xpath(name, "string(//icons/@most-recent)"));
        EXPECT_EQ(installed + "arrows-down-16.png", xpath(name, "string(//icons/@least-recent)"));
        EXPECT_EQ(installed + "file16.png", xpath(name, "string(//item[left/@filename = 'same']/left/@icon)"));
        EXPECT_EQ(installed + "folder16.png", xpath(name, "string(//item[left/@filename = 'd']/left/@icon)"));
        EXPECT_FALSE(std::filesystem::exists(path(std::string(clipboard ? "c" : "a") + "/r_files")));
    }
}

TEST_F(FolderReports, MarkedItemsAndSelectionScopesAndTheirStatistics)
{
    tree();
    DocumentPtr document = open();
    ASSERT_EQ(0, document->compare_items(*Document::make_item_iterator(*document, Document::scope_document),
                                         false, &quiet)
                     .code());
    // The folder "d", marked or selected: it and its subtree are counted, nothing else.
    const ZubSmartPtr<ZPFolderDiffTreeObject> folder = folder_item_at(*document, "d", &quiet);
    ASSERT_TRUE(folder);
    // The mark stays set to the end of the test: the export to m/r.xml depends on it as well.
    folder->get_item_status()->marked = true;
    SelectingCoordinator coordinator;
    ZPVindleFoldersDocument::ItemIterator node;
    ASSERT_EQ(0, document->find_item_by_path(text8("d"), &quiet, kRoleUndefined, node).code());
    document->register_coordinator(&coordinator);

    // Four passes with the same expected counts: a selected folder counts its children even when
    // its row does not ask for the subtree.
    for (const std::int32_t scope : {Document::scope_marked, Document::scope_selection})
        for (const bool with_subtree : {false, true})
        {
            SCOPED_TRACE(std::to_string(scope) + (with_subtree ? " with its subtree" : ""));
            coordinator.rows = {{ZPGuiTemplatedObjectManagement::id_of(node), with_subtree}};
            // A new set for each pass, so counts cannot carry over from the one before.
            ZubDataSet statistics;
            ASSERT_EQ(0, document->compute_report_statistics(statistics, nullptr, &quiet, nullptr,
                                                             scope, true)
                             .code());
            // The zeros are only starting values. Each get_value must also return true, so a
            // missing counter fails the test and does not pass as 0.
            std::uint64_t changed = 0, inserted = 0, unchanged = 0;
            EXPECT_TRUE(statistics.get_value(fstat_changed, changed));
            EXPECT_TRUE(statistics.get_value(fstat_inserted, inserted));
            // Counters nothing set read 0 in a report.
            EXPECT_TRUE(statistics.get_value(fstat_couple_stride * 2 + fstat_couple_unchanged, unchanged));
            EXPECT_EQ(1u, changed);  // d/inner
            EXPECT_EQ(1u, inserted); // d/only
            EXPECT_EQ(0u, unchanged);
        }
    // The coordinator is a local that is destroyed before the document, so it is taken off while
    // both still exist.
    document->unregister_coordinator(&coordinator);

    ZPVindleDocumentXmlExportOptions options(merge_format_xml);
    options.tree_subset_scope = Document::scope_marked;
    ASSERT_EQ(0, write(*document, "m/r.xml", options, &quiet));
    // xmllint prints each attribute as filename="d", and cut keeps what stands between the quotes.
    // The list also fixes the order, the folder before its children, and shows that items outside
    // "d" are left out.
    EXPECT_EQ("d\ninner\nonly", run("xmllint --xpath '//details//item/left/@filename' " +
                                    shell_quoted(path("m/r.xml")) + " | cut -d'\"' -f2"));
    EXPECT_EQ("1", xpath("m/r.xml", "string(/comparison-export/statistics/all/granularity[@type='files']/@changed)"));
    // string() takes the first matching node in document order, here inner's. substr(8) drops the
    // eight characters of "r_files/".
    EXPECT_EQ("inner.xml", xpath("m/r.xml", "string(//item[@sub-report]/@sub-report)").substr(8));
}

TEST_F(FolderReports, ASubReportThatFailsAsksWhetherToRetrySkipOrCancel)
{
    tree();
    // The pair "pipe" cannot be compared: its sides are FIFOs, which no document reads.
    ASSERT_EQ(0, ::mkfifo(path("L/pipe").c_str(), 0600));
    ASSERT_EQ(0, ::mkfifo(path("R/pipe").c_str(), 0600));
    DocumentPtr document = open();

    struct Case
    {
        // Each case writes under its own folder, so the cancelled export cannot touch the report
        // of the other.
        const char* report;
        std::vector<ZubTriState> answers;
        int code;
        // One question per failed attempt. With {1, 0} the pair fails, is retried, fails again and
        // is then skipped, which makes 2; with {2} the first answer ends the export, which makes
        // 1.
        std::size_t questions;
        const char* inner; // d/inner's sub-report
    } cases[] = {
        {"q/r.xml", {1, 0}, 0, 2, "r_files/inner.xml"}, // retry, then skip: the job goes on
        {"k/r.xml", {2}, 1004, 1, ""},                   // cancel: the export ends
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.report);
        // Created anew for each case, because the position in `answers` follows from the number of
        // questions already recorded.
        AnsweringInterface answering;
        answering.answers = c.answers;
        ZPVindleDocumentXmlExportOptions options(merge_format_xml);
        EXPECT_EQ(c.code, write(*document, c.report, options, &answering));
        ASSERT_EQ(c.questions, answering.questions.size()) << answering.questions[0];
        // Both cases expect at least one question, so index 0 exists once the assertion above has
        // passed.
        EXPECT_NE(std::string::npos, answering.questions[0].find("pipe"));
        // The report is read only when the export succeeded; after a cancel just the code and the
        // questions are checked.
        if (c.code == 0)
        {
            EXPECT_EQ(c.inner, xpath(c.report, "string(//item[left/@filename = 'inner']/@sub-report)"));
            EXPECT_EQ("r_files/diff.xml", xpath(c.report, "string(//item[left/@filename = 'diff']/@sub-report)"));
            // The skipped pair has no link to a sub-report, while its neighbours above keep
            // theirs.
            EXPECT_EQ("", xpath(c.report, "string(//item[left/@filename = 'pipe']/@sub-report)"));
        }
    }
}
