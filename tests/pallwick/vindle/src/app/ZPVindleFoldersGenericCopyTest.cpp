// Generic copies from the left onto the right of a folder comparison, on real folders: the
// copy kinds' presets; Mirror, Copy and Update against the path sets of `rsync -n -i` on the
// same trees (and `diff -r` after Mirror); text conversion against iconv and a binary copy
// against cmp; masked items; the estimate against the work; one role onto itself; the
// questions after failures; the reset of copied items.
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "tests/support/TestProcess.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace vindle_test;

namespace
{
using Document = ZPVindleFoldersDocument;
using DocumentPtr = ZubSmartPtr<ZPVindleFoldersDocument>;
using Context = Document::SMultiPassJobCtxt;

// Also keeps the current works reported, runs a step at each question and refuses to yield
// once `yields_left` runs out (-1: never).
class CopyUi : public WritingUi
{
public:
    ZubError ask_question(const ZubDescStr& text, const STriStateQuestionAnswers& answers,
                          ZubTriState fallback, bool* do_not_ask, ZubTriState& answer,
                          std::int32_t help) override
    {
        if (on_question)
            on_question();
        return WritingUi::ask_question(text, answers, fallback, do_not_ask, answer, help);
    }
    void report_current_work(const ZubDescStr& text) override { works.push_back(utf8_text(text)); }
    bool yield() override
    {
        if (yields_left == 0)
            return false;
        if (yields_left > 0)
            --yields_left;
        return WritingUi::yield();
    }
    std::function<void()> on_question;
    std::vector<std::string> works;
    int yields_left = -1;
};

// Sizes and dates decide, as rsync's quick check does: a different size or date is a
// different file, the same size and date the same file.
void quick_check(ZPVDFoldersDiffOptions& folders)
{
    SZPVindleFolderComparisonOptions& c = folders.comparison;
    c.use_crc32 = c.use_md5 = false;
    c.use_size = true;
    c.equal_size_mean_equal_files = false;
    c.different_date_mean_different_files = true;
    c.equal_date_mean_equal_files = c.equal_date_and_size_mean_equal_files = true;
}

class GenericCopy : public AppDocumentsFixture
{
protected:
    // A diff2 of L and R, loaded.
    DocumentPtr open(const std::function<void(ZPVDFoldersDiffOptions&)>& adjust = {},
                     const std::function<void(ZPVindleDocument::SOptions&)>& sources = {})
    {
        std::filesystem::create_directories(path("L"));
        std::filesystem::create_directories(path("R"));
        wxObject* made = wxCreateDynamicObject("ZPVindleFoldersDocument");
        DocumentPtr document(dynamic_cast<Document*>(made));
        EXPECT_TRUE(document);
        ZPVindleDocument::SOptions options(gui_type_diff2);
        options.get_source_w(0).url = url(path("L"));
        options.get_source_w(1).url = url(path("R"));
        if (sources)
            sources(options);
        SZPVindleAllDocumentsOptions set;
        ZPVDFoldersDiffOptions* folders = fnGetFoldersDiffOptions(set);
        if (adjust)
            adjust(*folders);
        EXPECT_EQ(0, document->setup_document(app.get(), options, nullptr, &set,
                                              SMergeDocumentActivity(), false, &ui)
                         .code());
        EXPECT_EQ(0, document->load(&ui).code());
        return document;
    }
    // Left onto right over the whole document.
    int copy(Document& document, Context& context, bool estimate_only = false)
    {
        context.first_role = 0;
        context.second_role = 1;
        const ZubSmartPtr<Document::ItemCursor> items =
            Document::make_item_iterator(document, Document::scope_document);
        return document.run_generic_copy(*items, estimate_only, &ui, context, &settings).code();
    }
    void python(const std::string& program)
    {
        run("cd " + shell_quoted(dir.path) + " && /usr/bin/python3 -c " +
            shell_quoted("import os\n" + program));
    }
    // Files with whole-second dates (seconds after 2020-09-13).
    void dated(const std::string& name, const std::string& content, int seconds)
    {
        file(name, content);
        python("os.utime('" + name + "', (" + std::to_string(1600000000 + seconds) + ", " +
               std::to_string(1600000000 + seconds) + "))");
    }
    std::string sets_script() const
    {
        return "/usr/bin/python3 " VINDLE_SOURCE_DIR "/tests/data/folderdocument/copy_path_sets.py";
    }
    // What `rsync_options -n -i L/ R/` would do, then the state of R to compare with.
    std::string rsync_plan(const std::string& rsync_options)
    {
        const std::string in = "cd " + shell_quoted(dir.path) + " && ";
        run(in + sets_script() + " snapshot R before.json");
        return run(in + "rsync " + rsync_options + " -n -i L/ R/ | " + sets_script() + " rsync");
    }
    std::string changes()
    {
        return run("cd " + shell_quoted(dir.path) + " && " + sets_script() + " changes before.json R");
    }
    // What the copy changed on disk reaches the items.
    void settle(Document& document)
    {
        while (document.run_step(&ui))
            ASSERT_TRUE(ui.yield());
    }
    int count(const Context& context, std::int32_t statistic) const
    {
        return context.statistics.counts[statistic];
    }

    CopyUi ui;
    SNQUserSettings settings;
};
} // namespace

TEST(GenericCopyKinds, PresetsAndTheKindTheyGive)
{
    const struct
    {
        std::int32_t kind;
        std::vector<int> wanted;
    } cases[] = {
        {Document::copy_kind_copy, {0, 1, 2, 3, 4, 5, 11, 13}},
        {Document::copy_kind_binary, {0, 1, 2, 3, 4, 5, 13}},
        {Document::copy_kind_update, {2, 11}},
        {Document::copy_kind_mirror, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19}},
        {Document::copy_kind_custom, {}},
    };
    for (const auto& c : cases)
    {
        const Context context(c.kind);
        std::vector<int> wanted;
        for (int statistic = 0; statistic < Document::job_statistics_count; ++statistic)
            if (context.wants(statistic))
                wanted.push_back(statistic);
        EXPECT_EQ(c.wanted, wanted) << c.kind;
        EXPECT_EQ(c.kind, context.get_copy_kind());
        EXPECT_EQ(5, context.first_role);
        EXPECT_EQ(5, context.second_role);
    }
    // Custom keeps the user's choice; any other choice of 0 to 11 is Custom.
    Context custom(Document::copy_kind_custom);
    custom.statistics.wanted[7] = custom.statistics.wanted[16] = 1;
    custom.apply_copy_preset(Document::copy_kind_custom);
    EXPECT_TRUE(custom.wants(7) && custom.wants(16));
    EXPECT_EQ(Document::copy_kind_custom, custom.get_copy_kind());
    Context update(Document::copy_kind_update);
    update.statistics.wanted[12] = update.statistics.wanted[16] = 1; // outside 0 to 11
    EXPECT_EQ(Document::copy_kind_update, update.get_copy_kind());
    update.statistics.wanted[0] = 1;
    EXPECT_EQ(Document::copy_kind_custom, update.get_copy_kind());
    // A preset replaces every flag.
    update.apply_copy_preset(Document::copy_kind_binary);
    EXPECT_EQ(Document::copy_kind_binary, update.get_copy_kind());
    EXPECT_FALSE(update.wants(12) || update.wants(16));
}

TEST_F(GenericCopy, MirrorMakesTheRightTheLeftAsRsyncDeleteChecksumWould)
{
    python("for d in ['L/sub/deep', 'L/newdir', 'R/sub', 'R/extradir/b', 'outside']:\n"
           "    os.makedirs(d)\n"
           "for n, t in [('same.txt', 's\\n'), ('changed.txt', 'left\\n'), ('new.txt', 'n\\n'),\n"
           "             ('newdir/in.txt', 'i\\n'), ('sub/common.txt', 'c\\n'),\n"
           "             ('sub/deep/x.bin', 'x' * 70000)]:\n"
           "    open('L/' + n, 'w').write(t)\n"
           "for n, t in [('same.txt', 's\\n'), ('changed.txt', 'right\\n'), ('extra.txt', 'e\\n'),\n"
           "             ('extradir/a.txt', 'a\\n'), ('extradir/b/c.txt', 'c\\n'),\n"
           "             ('sub/common.txt', 'c\\n'), ('sub/gone.txt', 'g\\n'),\n"
           "             ('../outside/precious.txt', 'p\\n')]:\n"
           "    open('R/' + n, 'w').write(t)\n"
           "os.symlink('../outside', 'R/extradir/link')\n");
    const std::string expected = rsync_plan("-r --delete -c");
    ASSERT_NE("", expected);
    DocumentPtr document = open([](ZPVDFoldersDiffOptions& folders) {
        folder_criteria_content_only(folders.comparison);
    });
    for (const int removal : {18, 20, 22})
        settings.set_answer(removal, 1);
    Context context(Document::copy_kind_mirror);
    ASSERT_EQ(0, copy(*document, context)) << ui.logs.size();
    EXPECT_EQ(expected, changes());
    EXPECT_EQ("", run("cd " + shell_quoted(dir.path) + " && diff -r L R 2>&1; true"));
    EXPECT_EQ("p\n", read_file(path("outside/precious.txt")));
    EXPECT_TRUE(ui.questions.empty());
    // The deleted folder was removed whole and never entered.
    EXPECT_EQ(1, count(context, Document::jstat_folder_deletions));
    EXPECT_EQ(2, count(context, Document::jstat_file_deletions));
    for (const std::string& line : ui.logs)
        EXPECT_EQ(std::string::npos, line.find("extradir/")) << line;
    // Three pairs were compared by content.
    EXPECT_EQ(3, count(context, Document::jstat_content_comparisons));
}

TEST_F(GenericCopy, CopyAddsAndOverwritesAsRsyncWouldAndDeletesNothing)
{
    dated("L/same.txt", "same\n", 0);
    dated("R/same.txt", "same\n", 0);
    dated("L/changed.txt", "left version\n", 86400);
    dated("R/changed.txt", "right\n", 0);
    dated("L/samesize.txt", "aaaa\n", 2 * 86400);
    dated("R/samesize.txt", "bbbb\n", 0);
    dated("L/new.txt", "new\n", 0);
    dated("L/newdir/in.txt", "in\n", 0);
    dated("L/sub/both.txt", "b\n", 0);
    dated("R/sub/both.txt", "b\n", 0);
    dated("R/right-only.txt", "r\n", 0);
    dated("R/rdir/x.txt", "x\n", 0);
    const std::string expected = rsync_plan("-r");
    DocumentPtr document = open(&quick_check);
    Context context(Document::copy_kind_copy);
    ASSERT_EQ(0, copy(*document, context));
    EXPECT_EQ(expected, changes());
    EXPECT_EQ("r\n", read_file(path("R/right-only.txt")));
    EXPECT_EQ("x\n", read_file(path("R/rdir/x.txt")));
    EXPECT_EQ(0, count(context, Document::jstat_content_comparisons));

    // Without metadata comparisons every file in both is copied over, folders stay.
    settle(*document);
    dated("R/same.txt", "same\n", 5 * 86400); // newer than the left's, same size
    Context forced(Document::copy_kind_custom);
    for (int statistic = 0; statistic <= 5; ++statistic)
        forced.statistics.wanted[statistic] = 1;
    ASSERT_EQ(0, copy(*document, forced));
    int overwrites = 0;
    for (int statistic = 2; statistic <= 5; ++statistic)
        overwrites += count(forced, statistic);
    EXPECT_EQ(6, overwrites);
    EXPECT_EQ(0, count(forced, Document::jstat_file_creations));
    EXPECT_EQ(0, count(forced, Document::jstat_folder_creations));
    EXPECT_EQ(0, count(forced, Document::jstat_content_comparisons));
    struct stat same {};
    ASSERT_EQ(0, ::stat(path("R/same.txt").c_str(), &same));
    EXPECT_EQ(1600000000, same.st_mtime);
}

TEST_F(GenericCopy, UpdateOverwritesOnlyOlderFilesAsRsyncUpdateExistingWould)
{
    dated("L/older-right.txt", "new left\n", 86400);
    dated("R/older-right.txt", "old\n", 0);
    dated("L/newer-right.txt", "left\n", 0);
    dated("R/newer-right.txt", "newer right\n", 86400);
    dated("L/same.txt", "same\n", 0);
    dated("R/same.txt", "same\n", 0);
    dated("L/left-only.txt", "l\n", 0);
    dated("L/sub/deeper-older.txt", "left again\n", 3 * 86400);
    dated("R/sub/deeper-older.txt", "r\n", 86400);
    const std::string expected = rsync_plan("-r -u --existing");
    DocumentPtr document = open(&quick_check);
    Context context(Document::copy_kind_update);
    ASSERT_EQ(0, copy(*document, context));
    EXPECT_EQ("copy older-right.txt\ncopy sub/deeper-older.txt", expected);
    EXPECT_EQ(expected, changes());
    EXPECT_EQ("newer right\n", read_file(path("R/newer-right.txt")));
    EXPECT_FALSE(std::filesystem::exists(path("R/left-only.txt")));
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(2, count(context, Document::jstat_overwrite_older));
}

TEST_F(GenericCopy, CopyConvertsTextIntoTheTargetsEncodingAndBinaryCopyDoesNot)
{
    file("L/u.txt", "\xC3\xA9t\xC3\xA9\nsecond line\n");
    const auto utf16 = [](ZPVindleDocument::SOptions& options) {
        options.get_source_w(1).saving_encoding->encoding = ZubEnc::utf16_le;
        options.get_source_w(1).saving_encoding->use_signature = true;
    };
    DocumentPtr document = open({}, utf16);
    Context context(Document::copy_kind_copy);
    ASSERT_EQ(0, copy(*document, context));
    run("cd " + shell_quoted(dir.path) + " && iconv -f UTF-8 -t UTF-16LE L/u.txt > expected");
    EXPECT_EQ("\xFF\xFE" + read_file(path("expected")), read_file(path("R/u.txt")));
    EXPECT_EQ(1, count(context, Document::jstat_text_recognitions));

    std::filesystem::remove(path("R/u.txt"));
    DocumentPtr binary = open({}, utf16);
    Context bytes(Document::copy_kind_binary);
    ASSERT_EQ(0, copy(*binary, bytes));
    EXPECT_EQ("", run("cd " + shell_quoted(dir.path) + " && cmp L/u.txt R/u.txt 2>&1; true"));
}

TEST_F(GenericCopy, MaskedItemsOnlyWhenOperationsOnThemAreWanted)
{
    file("L/a.tmp", "masked\n");
    file("L/keep.txt", "k\n");
    file("R/old.tmp", "masked too\n");
    const auto masks = [](ZPVDFoldersDiffOptions& folders) {
        folders.comparison.filters_options.names_exclude = text8("*.tmp");
    };
    settings.set_answer(22, 1);
    DocumentPtr document = open(masks);
    Context context(Document::copy_kind_mirror);
    ASSERT_EQ(0, copy(*document, context));
    EXPECT_FALSE(std::filesystem::exists(path("R/a.tmp")));
    EXPECT_TRUE(std::filesystem::exists(path("R/old.tmp")));
    EXPECT_EQ("k\n", read_file(path("R/keep.txt")));
    EXPECT_EQ(2, count(context, Document::jstat_masked_items));
    EXPECT_EQ(1, std::count(ui.works.begin(), ui.works.end(), "Listing and filtering..."));

    ui.works.clear();
    Context masked(Document::copy_kind_mirror);
    masked.statistics.wanted[Document::jstat_masked_items] = 1;
    ASSERT_EQ(0, copy(*document, masked));
    EXPECT_EQ("masked\n", read_file(path("R/a.tmp")));
    EXPECT_FALSE(std::filesystem::exists(path("R/old.tmp")));
    EXPECT_EQ(0, std::count(ui.works.begin(), ui.works.end(), "Listing and filtering..."));
}

TEST_F(GenericCopy, AnEstimateWritesNothingAndCountsWhatTheWorkThenDoes)
{
    // Sizes decide; a pair of the same size with other dates is compared by content.
    const auto criteria = [](ZPVDFoldersDiffOptions& folders) {
        quick_check(folders);
        folders.comparison.different_date_mean_different_files = false;
        folders.comparison.filters_options.names_exclude = text8("*.tmp");
    };
    dated("L/same.txt", "same\n", 0);
    dated("R/same.txt", "same\n", 0);
    dated("L/undecided.txt", "aaaa\n", 86400);
    dated("R/undecided.txt", "bbbb\n", 0);
    dated("L/bigger.txt", "bigger left\n", 0);
    dated("R/bigger.txt", "small\n", 0);
    dated("L/new/in.txt", "in\n", 0);
    dated("R/gone/old.txt", "o\n", 0);
    dated("R/gone.txt", "g\n", 0);
    dated("L/x.tmp", "t\n", 0);
    run("cd " + shell_quoted(dir.path) + " && touch -d '1 minute ago' R R/gone && touch -d '30 seconds ago' stamp");
    DocumentPtr document = open(criteria);
    ui.logs.clear();
    Context estimate(Document::copy_kind_mirror);
    ASSERT_EQ(0, copy(*document, estimate, true));
    EXPECT_EQ("", run("cd " + shell_quoted(dir.path) + " && find R -newer stamp"));
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(1, count(estimate, Document::jstat_content_comparisons));
    EXPECT_GE(count(estimate, Document::jstat_metadata_comparisons), 4);
    EXPECT_EQ(1, count(estimate, Document::jstat_masked_items));
    EXPECT_EQ(1, count(estimate, Document::jstat_folder_creations));
    EXPECT_EQ(1, count(estimate, Document::jstat_file_creations));
    // No comparison document was opened.
    const ZubSmartPtr<ZPFolderDiffTreeObject> undecided = folder_item_at(*document, "undecided.txt", &ui);
    ASSERT_TRUE(undecided);
    EXPECT_EQ(0u, document->get_item_status_of(*undecided).identities.flags &
                      SFolderItemComparisonState::flag_content);

    for (const int removal : {18, 20, 22})
        settings.set_answer(removal, 1);
    Context work(Document::copy_kind_mirror);
    ASSERT_EQ(0, copy(*document, work));
    for (int statistic = 0; statistic <= 13; ++statistic)
        EXPECT_EQ(count(estimate, statistic), count(work, statistic)) << statistic;
    EXPECT_EQ("", run("cd " + shell_quoted(dir.path) + " && diff -r -x '*.tmp' L R 2>&1; true"));
}

TEST_F(GenericCopy, OneRoleOntoItselfCopiesNothing)
{
    file("L/a.txt", "a\n");
    file("R/b.txt", "b\n");
    run("cd " + shell_quoted(dir.path) + " && touch -d '1 minute ago' L L/* R R/* && touch -d '30 seconds ago' stamp");
    DocumentPtr document = open();
    Context context(Document::copy_kind_mirror);
    context.first_role = context.second_role = 0;
    const ZubSmartPtr<Document::ItemCursor> items =
        Document::make_item_iterator(*document, Document::scope_document);
    ASSERT_EQ(0, document->run_generic_copy(*items, false, &ui, context, &settings).code());
    EXPECT_EQ("", run("cd " + shell_quoted(dir.path) + " && find L R -newer stamp"));
    for (int statistic = 0; statistic <= 7; ++statistic)
        EXPECT_EQ(0, count(context, statistic)) << statistic;
}

TEST_F(GenericCopy, FailuresAskQuestionNineAndRetryTheStep)
{
    // A file in the right where the left has a folder: keeping it (the removal question
    // answered no) makes the copy of the folder's file fail; the question's Retry comes
    // after the obstacle went.
    file("L/sub/a.txt", "a\n");
    file("R/sub", "in the way\n");
    DocumentPtr document = open();
    bool removed = false;
    ui.on_question = [&] {
        if (ui.questions.size() == 1 && !removed)
        {
            std::filesystem::remove(path("R/sub"));
            removed = true;
        }
    };
    ui.script.push_back({0, 0}); // keep R/sub for now
    ui.script.push_back({1, 0}); // Retry
    Context context(Document::copy_kind_mirror);
    ASSERT_EQ(0, copy(*document, context));
    ASSERT_EQ(2u, ui.questions.size());
    EXPECT_NE(std::string::npos,
              ui.questions[1].find(" happened during the treatment of item " + path("L/sub/a.txt") +
                                   ".\nDo you want to retry, skip the item or cancel?"))
        << ui.questions[1];
    bool logged = false;
    for (const std::string& line : ui.logs)
        logged = logged || line.rfind("1 While writing for " + path("L/sub/a.txt") + ": ", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_EQ("a\n", read_file(path("R/sub/a.txt")));

    // A refused yield ends the job.
    file("L/more.txt", "m\n");
    DocumentPtr refused = open();
    ui.yields_left = 3;
    Context stopped(Document::copy_kind_mirror);
    EXPECT_EQ(1004, copy(*refused, stopped));
}

TEST_F(GenericCopy, AFailedContentCheckAsksQuestionNine)
{
    // Pipes are not compared (their reading would stall): Retry compares again, Skip leaves
    // the item.
    std::filesystem::create_directories(path("L"));
    std::filesystem::create_directories(path("R"));
    ASSERT_EQ(0, ::mkfifo(path("L/pipe").c_str(), 0600));
    ASSERT_EQ(0, ::mkfifo(path("R/pipe").c_str(), 0600));
    DocumentPtr document = open([](ZPVDFoldersDiffOptions& folders) {
        folder_criteria_content_only(folders.comparison);
    });
    ui.script.push_back({1, 0});
    ui.script.push_back({0, 0});
    Context compared(Document::copy_kind_mirror);
    ASSERT_EQ(0, copy(*document, compared));
    ASSERT_EQ(2u, ui.questions.size());
    EXPECT_NE(std::string::npos, ui.questions[0].find(" of item " + path("L/pipe") + ".\n"));
    int failures = 0;
    for (const std::string& line : ui.logs)
        failures += line.rfind("1 While comparing for " + path("L/pipe") + ": ", 0) == 0;
    EXPECT_EQ(2, failures);
}

TEST_F(GenericCopy, AJobCalledAgainInItsCopyStepSkipsTheCheckAndKeepsItsForce)
{
    // The same size and date: identical by metadata, so only a forced copy writes it.
    dated("L/a.txt", "left\n", 0);
    dated("R/a.txt", "righ\n", 0);
    DocumentPtr document = open(&quick_check);
    const ZubSmartPtr<ZPFolderDiffTreeObject> a = folder_item_at(*document, "a.txt", &ui);
    ASSERT_TRUE(a);
    Context context(Document::copy_kind_mirror);
    context.first_role = 0;
    context.second_role = 1;
    context.estimating = false;
    Document::SGenericCopyCtxt copy(*document, &context);
    for (const bool resumed : {false, true})
    {
        ZubSmartPtr<ZubContinuation> continuation(new ZubContinuation());
        if (resumed)
        {
            continuation->set_step(3);
            continuation->set_auxiliary(1);
        }
        context.statistics.counts.assign(context.statistics.counts.size(), 0);
        ASSERT_EQ(0, document->generic_copy_item(continuation, a, settings, &ui, copy).code());
        EXPECT_TRUE(ZubContinuation::is_over(continuation));
        EXPECT_EQ(resumed ? 0 : 1, count(context, Document::jstat_metadata_comparisons));
        EXPECT_EQ(resumed ? "left\n" : "righ\n", read_file(path("R/a.txt"))) << resumed;
    }
}

TEST_F(GenericCopy, CopiedItemsAreResetAndCompareIdenticalAgain)
{
    file("L/a.txt", "left\n");
    file("R/a.txt", "right side\n");
    file("L/sub/b.txt", "b\n");
    DocumentPtr document = open();
    const ZubSmartPtr<ZPFolderDiffTreeObject> a = folder_item_at(*document, "a.txt", &ui);
    ASSERT_TRUE(a);
    const std::uint64_t before = document->document_serial;
    Context context(Document::copy_kind_mirror);
    ASSERT_EQ(0, copy(*document, context));
    EXPECT_EQ("left\n", read_file(path("R/a.txt")));
    SFolderItemDiffStatus& status = document->get_item_status_of(*a);
    EXPECT_EQ(before + 1, status.serial);
    settle(*document);
    const ZubSmartPtr<Document::ItemCursor> items =
        Document::make_item_iterator(*document, Document::scope_document);
    ASSERT_EQ(0, document->compare_items(*items, false, &ui).code());
    for (const char* relative : {"a.txt", "sub", "sub/b.txt"})
    {
        const ZubSmartPtr<ZPFolderDiffTreeObject> item = folder_item_at(*document, relative, &ui);
        ASSERT_TRUE(item) << relative;
        SFolderItemDiffStatus& record = document->get_item_status_of(*item);
        ASSERT_TRUE(record.identities.block_in_force()) << relative;
        EXPECT_TRUE(record.identities.present[0] && record.identities.present[1]) << relative;
        EXPECT_TRUE(record.are_items_identical(0, 1)) << relative;
    }
}
