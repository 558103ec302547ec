// Saving a comparison document and what it tells of itself: choosing where to write, the
// base writer (frames checked with xmllint, the one-sentence patch), the statistics queries,
// the comparison result, the statistics dialog's export and the switch to writing.
#include "pallwick/vindle/src/document/ZPVindleComparisonResults.h"

#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentTestSupport.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using doc_test::local_url;
using doc_test::str;
using doc_test::u8;
using Results = ZPVindleComparisonResults;

// Fetches the text that belongs to the latest failure; the returned error values are compared by
// code only.
std::string pending_message()
{
    return str(ZubError::get_thread_description().message);
}

// Records the messages shown.
class MessageUi : public vindle_test::FakeUserInterface
{
public:
    // Mutable because message() is const in the interface but has to record its call.
    mutable std::vector<std::string> messages;
    // Keeps the order of entering and leaving, so a test can check that each "in" is closed by an
    // "out".
    std::vector<std::string> no_progress;

    int message(const wxString& text, const wxString& caption, int style, bool) const override
    {
        // Text, caption and style are joined by bars, for example "The documents are
        // identical|Comparison result|2048", so one comparison covers all three.
        messages.push_back(std::string(text.utf8_str()) + "|" + std::string(caption.utf8_str()) +
                           "|" + std::to_string(style));
        return 4;
    }
    void no_progress_zone(bool enter) override { no_progress.push_back(enter ? "in" : "out"); }
};

// A text-type statistics set; members given as {id, value}.
ZubDataSet summary_of(std::initializer_list<std::pair<std::uint32_t, std::uint64_t>> members)
{
    // Members that are not listed stay unset, which the queries treat differently from a stored
    // zero. An id the text profile rejects fails the test and is named in the output.
    ZubDataSet set(ZPVindleTextDocumentType::instance().get_statistics_profile());
    for (const auto& member : members)
        EXPECT_TRUE(set.set_value(member.first, member.second)) << member.first;
    return set;
}

// The base's saving operations over the test document; the summary is given.
class SavingDocument : public doc_test::TestDocument
{
public:
    // Handed out together with summary_code even when that code is a failure; a
    // default-constructed code means success.
    ZubDataSet summary;
    ZubError summary_code;
    ZubError load_code;

    using TestDocument::TestDocument;
    ZubError prepare_load_or_save(bool saving, int flags, std::int32_t format,
                                  SNQUserSettings* settings, NQUserInterface* ui,
                                  std::int32_t& effective, ZPVindleDocumentExportOptions* options,
                                  bool& handled) override
    {
        // The qualified call skips the test document's own override, so the real base
        // implementation is what runs.
        return ZPVindleDocument::prepare_load_or_save(saving, flags, format, settings, ui,
                                                      effective, options, handled);
    }
    ZubError serialize_output(ZubByteStreamIter& writer, std::int32_t format,
                              const STargetDescription& target, std::int32_t index,
                              NQUserInterface* ui, ZPVindleDocumentExportOptions* options,
                              SNQUserSettings* settings, int flags) override
    {
        return ZPVindleDocument::serialize_output(writer, format, target, index, ui, options,
                                                  settings, flags);
    }
    ZubError get_comparison_summary(SComparisonSummary& out, NQUserInterface*) override
    {
        // Recorded before the result is returned, so tests can tell whether the summary was
        // requested at all, even when it fails.
        calls.push_back("summary");
        out = summary;
        return summary_code;
    }
    ZubError load(NQUserInterface*) override
    {
        calls.push_back("load");
        return load_code;
    }
};

// Writes `format` through the base writer into memory, for a target asking for
// `encoding` (automatic: 65535).
std::string written(SavingDocument& document, std::int32_t format, int flags, ZubError& code,
                    ZPVindleDocumentExportOptions* options = nullptr, EEncoding encoding = 1252)
{
    ZubByteStream stream;
    ZubByteStreamIter position(&stream);
    STargetDescription target;
    target.saving_encoding->encoding = encoding;
    code = document.serialize_output(position, format, target, -1, nullptr, options, nullptr,
                                     flags);
    // The iterator's position after the call is the number of bytes written, which sizes the
    // buffer. A writer that refuses leaves it at zero, and then there is nothing to read back.
    std::string out(position.get_position(), '\0');
    if (!out.empty())
    {
        EXPECT_TRUE(stream.read(0, out.data(), out.size()));
    }
    return out;
}

// Patch options with chosen roles.
class RolesOptions : public doc_test::FixedTargetsOptions
{
public:
    // Roles 0 and 1 are the two compared sides. Tests also pass 2 or 3, which have no URL in a
    // two-way comparison, to play a missing side.
    std::int32_t source = 0, target = 1;
    void get_source_and_target_roles(std::int32_t& s, std::int32_t& t) const override
    {
        s = source;
        t = target;
    }
};

// Records the location requests and the statistics-only flag.
class RecordingOptions : public doc_test::FixedTargetsOptions
{
public:
    std::vector<std::string> calls;
    // When set, the target list fails with this code, which lets a test break an export after the
    // location has been chosen.
    ZubError target_code;

    ZubError get_target_descriptions(bool is_export, std::int32_t format,
                                     CZUBList<STargetDescription>& list) const override
    {
        if (target_code.code())
            return target_code;
        return FixedTargetsOptions::get_target_descriptions(is_export, format, list);
    }

    ZubError ensure_location(bool is_export, std::int32_t interaction, std::int32_t format, void*,
                             void*, ZPVDDocument*, wxWindow*, std::int32_t& out) override
    {
        // The flag is written as a number, so an export with interaction 2 and format 1 is
        // recorded as "ensure 1 2 1".
        calls.push_back("ensure " + std::to_string(is_export) + " " + std::to_string(interaction) +
                        " " + std::to_string(format));
        // Reports 2 whatever was asked, so a caller that passes on the effective format can be
        // told from one that keeps the requested format.
        out = 2;
        return ZubError();
    }
    void set_statistics_only(bool flag) override
    {
        calls.push_back(std::string("statistics_only ") + (flag ? "true" : "false"));
    }
    ZubError set_location_information(std::int32_t mode, const SSourceDescription& d) override
    {
        // Only the last five characters are kept, since temporary names differ from run to run and
        // ".html" is exactly that long. The path must have at least five characters, otherwise
        // substr throws.
        calls.push_back("location " + std::to_string(mode) + " " +
                        str(d.url->get_path()).substr(str(d.url->get_path()).size() - 5));
        return ZubError();
    }

    // The wx class information lets the options container create this class from wxCLASSINFO in
    // the statistics test, which needs a default constructor.
    wxDECLARE_DYNAMIC_CLASS(RecordingOptions);
};
// The registered wx base is the export options class itself, so wx type queries do not see
// FixedTargetsOptions in between.
wxIMPLEMENT_DYNAMIC_CLASS(RecordingOptions, ZPVindleDocumentExportOptions);

// Restores the hooks at the end of a test.
struct HooksGuard
{
    // Copies are taken when the guard is built, so it must be declared before a test replaces any
    // hook. Those replacements capture the test's locals by reference and must not outlive the
    // test.
    ZPVindleComparisonResults::SHooks saved = Results::hooks();
    ZPVDDocument::SDesktopHooks desktop = ZPVDDocument::desktop_hooks();
    ~HooksGuard()
    {
        Results::hooks() = saved;
        ZPVDDocument::desktop_hooks() = desktop;
    }
};

// Yes-or-no queries answer 0, 1 or 2, where 2 means it cannot be told; counts use -1 for that.
// Most checks here are about keeping unknown apart from a real zero.
TEST(ZPVindleDocumentSavingTest, StatisticsQueries)
{
    const ZubDataSet none = summary_of({});
    // Same meaning as "nothing changed, no errors": the members are present with value zero,
    // unlike the empty set above.
    const ZubDataSet zeros = summary_of({{20001, 0}, {20004, 0}, {20005, 0}, {100006, 0}});
    const ZubDataSet changed = summary_of({{20001, 1}, {100001, 1}, {100006, 0}, {109901, 4},
                                           {29900, 7}, {100002, 1}});
    const ZubDataSet errors = summary_of({{20001, 0}, {100006, 1}, {109901, 4}, {100003, 2}});

    // The second argument is the answer for a null summary only: the empty set gives true although
    // false is passed, and the changed set gives false although true is passed.
    EXPECT_TRUE(Results::is_comparison_empty(nullptr, true));
    EXPECT_FALSE(Results::is_comparison_empty(nullptr, false));
    EXPECT_TRUE(Results::is_comparison_empty(&none, false));
    EXPECT_FALSE(Results::is_comparison_empty(&changed, true));

    // A null or empty summary gives -1, a stored zero gives 0.
    EXPECT_EQ(Results::count_pair_differences(nullptr, 2), -1);
    EXPECT_EQ(Results::count_pair_differences(&none, 2), -1);
    EXPECT_EQ(Results::count_pair_differences(&zeros, 2), 0);
    EXPECT_EQ(Results::count_pair_differences(&changed, 2), 1);

    EXPECT_EQ(Results::has_errors(nullptr), 2);
    EXPECT_EQ(Results::has_errors(&none), 2);
    EXPECT_EQ(Results::has_errors(&zeros), 0);
    EXPECT_EQ(Results::has_errors(&errors), 1);

    EXPECT_EQ(Results::are_identical(&zeros, 2), 1);
    EXPECT_EQ(Results::are_identical(&changed, 2), 0);
    // The changed set has a value for pair 2 only, so asking about pair 0 gives 2, not
    // "identical".
    EXPECT_EQ(Results::are_identical(&changed, 0), 2);
    // "Unchanged" alone (kinds that leave "changed" unset for identical sides).
    const ZubDataSet unchanged = summary_of({{20003, 1}, {100006, 0}});
    EXPECT_EQ(Results::are_identical(&unchanged, 2), 1);
    // Member 20001 is 0 here, which alone would mean identical, but the error count of 1 in 100006
    // makes the answer unknown.
    EXPECT_EQ(Results::are_identical(&errors, 2), 2);

    // Both sets store 4 under 109901. The count is trusted only where 100006 is 0, so the set with
    // an error gives -1, as does the set without a conflict member.
    EXPECT_EQ(Results::get_conflicts_count(&changed), 4);
    EXPECT_EQ(Results::get_conflicts_count(&errors), -1);
    EXPECT_EQ(Results::get_conflicts_count(&zeros), -1);
    // Only pair 2 has a summary count, the 7 under 29900; another pair gives -1.
    EXPECT_EQ(Results::get_pair_summary_count(&changed, 2), 7);
    EXPECT_EQ(Results::get_pair_summary_count(&changed, 1), -1);
    EXPECT_EQ(Results::has_conflicts(&changed), 1);
    // Without a stored conflict count the answer is unknown, not "no conflicts".
    EXPECT_EQ(Results::has_conflicts(&zeros), 2);

    EXPECT_EQ(Results::count_all_differences(nullptr), -1);
    // An empty set counts as 0 here, while count_pair_differences gives -1 for the same set; only
    // a null summary has no total.
    EXPECT_EQ(Results::count_all_differences(&none), 0);
    // The total of 2 includes neither the 4 conflicts nor the pair count of 7.
    EXPECT_EQ(Results::count_all_differences(&changed), 2);
    // The 1 under 100006 and the 2 under 100003 add up to 3; the 4 conflicts stay out.
    EXPECT_EQ(Results::count_all_items(&errors), 3);
}

// The interaction argument drives this test: 0 never asks, 2 asks only when no output place is
// known, and 1 asks every time.
TEST(ZPVindleDocumentSavingTest, MergeResultLocation)
{
    HooksGuard guard;
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                           &fnDestroyLocalFileSystemPlugin);
    std::vector<std::string> asked;
    std::string answer = "/tmp/vindle-saving-test/out.txt";
    // The answer is captured by reference, so clearing it later turns the next dialog into a
    // cancel without a new hook.
    ZPVDDocument::desktop_hooks().choose_save_file =
        [&](const wxString& message, const wxString& extension, const wxString& filter, wxWindow*)
    {
        asked.push_back(std::string(message.utf8_str()) + "|" + std::string(extension.utf8_str()) +
                        "|" + std::string(filter.utf8_str()));
        return wxString::FromUTF8(answer.c_str());
    };

    ZubSmartPtr<SavingDocument> document(new SavingDocument(gui_type_merge2));
    document->source(0).url = local_url("/tmp/a.txt");
    document->source(1).url = local_url("/tmp/b.txt");
    // Marking the result as output is not enough: it has no URL yet, so the location still counts
    // as undefined.
    document->source(3).output = true;
    MessageUi ui;
    // Starts at a value no call here requests, so the 0 seen after the first call proves the
    // effective format is written even on failure.
    std::int32_t format = 9;
    bool handled = false;

    // No interaction: 1007, nothing asked.
    EXPECT_EQ(document->prepare_load_or_save(true, 0, 0, nullptr, &ui, format, nullptr, handled)
                  .code(),
              1007);
    EXPECT_EQ(pending_message(), "output locations not well specified");
    EXPECT_EQ(format, 0);
    EXPECT_TRUE(asked.empty());

    // Asked when needed: the chosen file becomes the only output.
    ASSERT_EQ(document->prepare_load_or_save(true, 2, 0, nullptr, &ui, format, nullptr, handled)
                  .code(),
              0);
    ASSERT_EQ(asked.size(), 1u);
    // Message, extension and filter are joined by bars; the filter contains bars itself, so
    // everything after the second one belongs to it.
    EXPECT_EQ(asked[0], "Save merge result|txt|Text files (*.txt)|*.txt|All files (*)|*");
    EXPECT_EQ(str(document->source(3).url->get_path()), answer);
    EXPECT_TRUE(document->source(3).output);
    EXPECT_FALSE(document->source(0).output);
    // Defined now: not asked again unless asked always.
    EXPECT_EQ(document->prepare_load_or_save(true, 2, 0, nullptr, &ui, format, nullptr, handled)
                  .code(),
              0);
    EXPECT_EQ(asked.size(), 1u);
    // The location is defined by now, but interaction 1 asks anyway, and the empty answer comes
    // back as 1004.
    answer.clear();
    EXPECT_EQ(document->prepare_load_or_save(true, 1, 0, nullptr, &ui, format, nullptr, handled)
                  .code(),
              1004);
    EXPECT_EQ(asked.size(), 2u);

    // A folder comparison without output place: the message, 1004.
    ZubSmartPtr<SavingDocument> folders(new SavingDocument(gui_type_merge2));
    // A folder comparison does not use the file chooser: the user gets a message instead, and the
    // number of dialogs asked stays at two.
    folders->collection = true;
    EXPECT_EQ(folders->prepare_load_or_save(true, 2, 0, nullptr, &ui, format, nullptr, handled)
                  .code(),
              1004);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Please choose where to write the merge result before saving it.|"
                              "Error|516");
    EXPECT_EQ(asked.size(), 2u);
    IZPDCFileSystemPlugin::uninstall_all();
}

TEST(ZPVindleDocumentSavingTest, OtherFormatsLocation)
{
    HooksGuard guard;
    std::vector<int> dialogs;
    // Stands in for the reports dialog: a request for 8 comes back as 5, a request for 3 is
    // cancelled, and the export is reported as done each time.
    Results::hooks().run_reports_dialog = [&](bool, std::int32_t format, ZPVindleDocument&,
                                              wxWindow*, const SZPVindleAllDocumentsOptions*,
                                              std::int32_t& chosen, bool& exported)
    {
        dialogs.push_back(format);
        chosen = format == 8 ? 5 : format;
        exported = true;
        return ZubError(format == 3 ? 1004 : 0);
    };
    ZubSmartPtr<SavingDocument> document(new SavingDocument(gui_type_diff2));
    std::int32_t format = 0;
    bool handled = false;
    // With interaction 0 these formats pass without options and without a dialog, and the
    // effective format stays the requested one.
    for (std::int32_t f : {3, 4, 5, 8})
    {
        format = f;
        EXPECT_EQ(document->prepare_load_or_save(true, 0, f, nullptr, nullptr, format, nullptr,
                                                 handled).code(),
                  0);
        EXPECT_EQ(format, f);
    }
    EXPECT_TRUE(dialogs.empty());

    // With interaction: the dialog's choice, a cancellation as 1004, the options must exist.
    ZubSmartPtr<RecordingOptions> held(new RecordingOptions());
    RecordingOptions& options = *held;
    // The dialog turned 8 into 5 and exported by itself; handled tells the caller that nothing is
    // left to write.
    EXPECT_EQ(document->prepare_load_or_save(true, 2, 8, nullptr, nullptr, format, &options,
                                             handled).code(),
              0);
    EXPECT_EQ(format, 5);
    EXPECT_TRUE(handled);
    EXPECT_EQ(document->prepare_load_or_save(true, 2, 3, nullptr, nullptr, format, &options,
                                             handled).code(),
              1004);
    // Missing options are an error once interaction is allowed, although the calls without
    // interaction above accepted null.
    EXPECT_EQ(document->prepare_load_or_save(true, 2, 4, nullptr, nullptr, format, nullptr,
                                             handled).code(),
              1091);

    // Status formats go to the options' ensure_location; a diff2 is no single file.
    format = 1;
    EXPECT_EQ(document->prepare_load_or_save(true, 2, 1, nullptr, nullptr, format, &options,
                                             handled).code(),
              0);
    // The 2 comes from RecordingOptions::ensure_location; format was 1 before the call, so the
    // change shows that its result is passed on.
    EXPECT_EQ(format, 2);
    // A single entry also shows that the earlier dialog formats never reached ensure_location.
    ASSERT_EQ(options.calls.size(), 1u);
    EXPECT_EQ(options.calls[0], "ensure 1 2 1");
    // Loading asks nothing.
    EXPECT_EQ(document->prepare_load_or_save(false, 1, 3, nullptr, nullptr, format, nullptr,
                                             handled).code(),
              0);
}

TEST(ZPVindleDocumentSavingTest, PatchSentence)
{
    ZubSmartPtr<SavingDocument> document(new SavingDocument(gui_type_diff2));
    document->source(0).url = local_url("/tmp/left file.txt");
    document->source(1).url = local_url("/tmp/right.txt");
    struct Case
    {
        ZubDataSet summary;
        std::int32_t source, target;
        const char* text;
    };
    // With both sides present, 20001 chooses between identical and different unless 100006 reports
    // an error. A source without a URL reads as added, a target without one as removed. With
    // neither, the undecided sentence is used with empty names, which leaves the double blanks.
    const Case cases[] = {
        {summary_of({{20001, 0}, {100006, 0}}), 0, 1,
         "Files /tmp/left file.txt and /tmp/right.txt are identical"},
        {summary_of({{20001, 1}, {100006, 0}}), 1, 0,
         "Files /tmp/right.txt and /tmp/left file.txt are different"},
        {summary_of({{20001, 1}, {100006, 1}}), 0, 1,
         "Could not determine if files /tmp/left file.txt and /tmp/right.txt are identical"},
        {summary_of({{100006, 0}}), 0, 3, "File /tmp/left file.txt was removed"},
        {summary_of({{100006, 0}}), 2, 1, "File /tmp/right.txt was added"},
        {summary_of({{100006, 0}}), 2, 3,
         "Could not determine if files  and  are identical"},
    };
    for (const Case& c : cases)
    {
        // The document computes nothing itself, so the sentence depends only on this summary and
        // on the roles in the options.
        document->summary = c.summary;
        RolesOptions options;
        options.source = c.source;
        options.target = c.target;
        ZubError code;
        EXPECT_EQ(written(*document, 3, 0, code, &options), c.text);
        EXPECT_EQ(code.code(), 0);
    }
    // A target without any encoding decided: UTF-8, a 1252 one: 1252.
    document->source(0).url = local_url("/tmp/l\xC3\xA9" "ft.txt");
    document->summary = summary_of({{20001, 1}, {100006, 0}});
    ZubError code;
    // Without options the sentence names side 0 and then side 1. The literal is split after the
    // escape because the following f would otherwise be read as another hex digit.
    EXPECT_EQ(written(*document, 3, 0, code, nullptr, 65535),
              "Files /tmp/l\xC3\xA9" "ft.txt and /tmp/right.txt are different");
    // The same letter takes one byte, E9, in 1252 and two bytes, C3 A9, in UTF-8, so the two
    // checks tell the encodings apart.
    EXPECT_EQ(written(*document, 3, 0, code, nullptr, 1252),
              "Files /tmp/l\xE9" "ft.txt and /tmp/right.txt are different");
    // A signature when the properties ask for one, never with the prologue suppressed.
    EXPECT_EQ(written(*document, 3, 0, code, nullptr, 65001).substr(0, 3), "\xEF\xBB\xBF");
    // Flag 1 suppresses the prologue, so the text begins at once even though the target asks for
    // 65001.
    EXPECT_EQ(written(*document, 3, 1, code, nullptr, 65001).substr(0, 5), "Files");
    document->summary_code = ZubError(1077);
    // A failing summary must leave the output empty and pass its own code on, so no half sentence
    // is written.
    EXPECT_EQ(written(*document, 3, 0, code), "");
    EXPECT_EQ(code.code(), 1077);

    // The base writer has no output for these formats: it reports 1091 with its own name as the
    // message and writes no bytes.
    for (std::int32_t format : {0, 6, 7, 8})
    {
        EXPECT_EQ(written(*document, format, 0, code), "");
        EXPECT_EQ(code.code(), 1091);
        EXPECT_EQ(pending_message(), "in ZPVindleDocument::serialize_output");
    }
}

TEST(ZPVindleDocumentSavingTest, FramesAreWellFormedXml)
{
    ZubSmartPtr<SavingDocument> document(new SavingDocument(gui_type_merge2));
    // The ampersand here and the angle brackets in the title are special in XML, so xmllint
    // rejects the frame if either is written unescaped.
    document->source(0).url = local_url("/tmp/a&b.txt");
    document->source(0).title = u8("<l\xC3\xAB" "ft>");
    struct Case
    {
        std::int32_t format;
        const char* root;
    };
    // Formats 4 and 5 share one root element, while 1 and 2 have their own.
    for (const Case& c : {Case{1, "comparison-status"}, Case{2, "comparison-template"},
                          Case{4, "comparison-export"}, Case{5, "comparison-export"}})
    {
        ZubError code;
        const std::string with = written(*document, c.format, 0, code);
        ASSERT_EQ(code.code(), 0) << c.format;
        EXPECT_NE(with.find("<?xml"), std::string::npos);
        EXPECT_NE(with.find(std::string("<") + c.root), std::string::npos);
        // UTF-8 although the target asked for 1252.
        EXPECT_NE(with.find("l\xC3\xAB" "ft"), std::string::npos) << with.substr(0, 200);
        // The same call with the prologue suppressed must drop the XML declaration.
        const std::string without = written(*document, c.format, 1, code);
        EXPECT_EQ(without.find("<?xml"), std::string::npos);

        vindle_test::TempFile file(with);
        int status = -1;
        // Error output is folded into the result, so a complaint from xmllint makes the string
        // non-empty. The status starts at -1 and must really be set to 0.
        EXPECT_EQ(vindle_test::run_command("xmllint --noout " + file.path + " 2>&1", &status), "");
        EXPECT_EQ(status, 0) << with;
    }
}

// A status file whose serializer holds a password is readable by its owner only; others keep
// the usual mode (that of a file made by touch, or the replaced file's).
TEST(ZPVindleDocumentSavingTest, FilesHoldingASecretAreOwnerOnly)
{
    class SecretDocument : public SavingDocument
    {
    public:
        bool secret = false;
        using SavingDocument::SavingDocument;
        int write_frame_content(std::int32_t, XmlSerializer& s, XmlSerializer::Element,
                                const STargetDescription&, NQUserInterface*,
                                ZPVindleDocumentExportOptions*, bool) override
        {
            // Only the mark on the serializer decides the file mode; no password is written, so
            // the content is the same in every case.
            if (secret)
                s.MarkHoldsSecret();
            return 0;
        }
    };
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                           &fnDestroyLocalFileSystemPlugin);
    vindle_test::TempDir dir;
    const std::string reference = dir.path + "/reference";
    // A file made by touch gets the mode the current umask allows, so the expected value need not
    // be fixed in the test.
    vindle_test::run("touch " + reference);
    const std::string usual = vindle_test::run("stat -c %a " + reference);
    ZubSmartPtr<SecretDocument> document(new SecretDocument(gui_type_merge2));
    struct Case
    {
        bool secret;
        bool existing;
        std::string mode;
    };
    // New files get 600 with the secret and the usual mode without it. Over an existing 640 file,
    // the secret narrows the mode to 600, while an ordinary save keeps 640.
    const Case cases[] = {{true, false, "600"}, {false, false, usual}, {true, true, "600"},
                          {false, true, "640"}};
    int n = 0;
    for (const Case& c : cases)
    {
        // Each case gets its own name, so a case without an existing file really starts with none.
        const std::string path = dir.path + "/status" + std::to_string(n++) + ".crvs";
        if (c.existing)
        {
            vindle_test::write_file(path, "old");
            vindle_test::run("chmod 640 " + path);
        }
        document->secret = c.secret;
        ZPTargetList targets;
        targets.AddTail(STargetDescription(
            SSourceDescription(IZPDCFileSystemPlugin::make_url(u8(path.c_str())), true,
                               SEncodingProperties(), SEncodingProperties())));
        bool skipped = false;
        ASSERT_EQ(ZPVDDocument::write_targets(*document, targets, 1, false, skipped, nullptr,
                                              nullptr, nullptr)
                      .code(),
                  0);
        EXPECT_EQ(vindle_test::run("stat -c %a " + path), c.mode) << path;
        // Checks that the replaced files hold the new frame and no longer just the word "old".
        EXPECT_NE(vindle_test::read_file(path).find("comparison-status"), std::string::npos);
    }
    IZPDCFileSystemPlugin::uninstall_all();
}

TEST(ZPVindleDocumentSavingTest, CompareAndShowResult)
{
    HooksGuard guard;
    std::vector<std::string> logged;
    // Replaces the log so that failures can be compared as code, whether they are shown, and
    // caption, for example "1064 shown Could not compare documents".
    Results::hooks().log_message = [&](ZPVindleDocument*, const ZubDescriptiveError& error,
                                       bool show, const wxString& caption)
    {
        logged.push_back(std::to_string(error.code()) + (show ? " shown " : " ") +
                         std::string(caption.utf8_str()));
    };
    ZubSmartPtr<SavingDocument> document(new SavingDocument(gui_type_diff2));
    MessageUi ui;
    document->summary = summary_of({{20001, 0}, {100006, 0}});
    EXPECT_EQ(Results::compare_and_show_result(*document, &ui).code(), 0);
    document->summary = summary_of({{20001, 1}, {100006, 0}});
    EXPECT_EQ(Results::compare_and_show_result(*document, &ui).code(), 0);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0], "The documents are identical|Comparison result|2048");
    EXPECT_EQ(ui.messages[1], "The documents are different|Comparison result|2048");
    EXPECT_EQ(ui.zones, 0);
    // One "in" and "out" pair for each of the two comparisons; the progress zone count stays at
    // zero.
    EXPECT_EQ(ui.no_progress, (std::vector<std::string>{"in", "out", "in", "out"}));

    document->load_code = ZubError(1064);
    // Cleared so that the single "load" found afterwards proves the summary is not requested once
    // loading has failed.
    document->calls.clear();
    EXPECT_EQ(Results::compare_and_show_result(*document, &ui).code(), 1064);
    EXPECT_EQ(document->calls, std::vector<std::string>{"load"});
    document->load_code = ZubError();
    document->summary_code = ZubError(1077);
    // Works without a user interface, because a failure goes to the log hook and not to a message
    // box.
    EXPECT_EQ(Results::compare_and_show_result(*document, nullptr).code(), 1077);
    EXPECT_EQ(logged, (std::vector<std::string>{"1064 shown Could not compare documents",
                                                "1077 shown Could not compare documents"}));
    // Still the two messages from the successful comparisons, so neither failure was also shown as
    // a result.
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST(ZPVindleDocumentSavingTest, StatisticsDialogAndWritableSwitch)
{
    HooksGuard guard;
    std::vector<std::string> shown;
    // Records the path instead of opening a window, so an empty list means the dialog was not
    // reached.
    Results::hooks().show_statistics_dialog = [&](const ZPUrlPtr& url, wxWindow*, ZPVindleApp*)
    { shown.push_back(str(url->get_path())); };
    std::vector<std::string> logged;
    Results::hooks().log_message = [&](ZPVindleDocument*, const ZubDescriptiveError& error, bool,
                                       const wxString&)
    { logged.push_back(std::to_string(error.code())); };
    ZPVDDocument::desktop_hooks().report_error = [&](const ZubDescriptiveError&) {};

    // The HTML export fails (the test document writes nothing): the flag is cleared again.
    ZubSmartPtr<SavingDocument> document(new SavingDocument(gui_type_diff2));
    // Without HTML options (their class is linked into these tests, so it is undeclared).
    document->full->alldocs_options->export_options.set_member_class(u8("html_export"), nullptr);
    EXPECT_EQ(Results::show_comparison_statistics(*document, true, nullptr).code(), 1091);
    // From here on the document creates RecordingOptions for HTML export, which is what makes the
    // cast further down valid.
    document->full->alldocs_options->export_options.set_member_class(u8("html_export"),
                                                                      wxCLASSINFO(RecordingOptions));
    // No temporary file without a file system.
    EXPECT_EQ(Results::show_comparison_statistics(*document, true, nullptr).code(), 1003);
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                           &fnDestroyLocalFileSystemPlugin);
    ZubSmartPtr<ZPVindleDocumentExportOptions> found;
    // Fetches the same options object the export will use, so the calls made on it during the
    // export can be read here.
    ASSERT_EQ(document->find_inout_options(true, 5, found).code(), 0);
    auto& options = static_cast<RecordingOptions&>(*found);
    // Drops anything recorded by the earlier attempts, so the order checked below belongs to one
    // call.
    options.calls.clear();
    options.target_code = ZubError(1025);
    EXPECT_EQ(Results::show_comparison_statistics(*document, true, nullptr).code(), 1025);
    // The location is set first, then the flag, and the flag is cleared even though the export
    // failed with 1025. If it stayed set, a later ordinary report from these options would hold
    // statistics only.
    EXPECT_EQ(options.calls, (std::vector<std::string>{"location 0 .html", "statistics_only true",
                                                       "statistics_only false"}));
    EXPECT_TRUE(shown.empty());
    // A successful export shows the dialog over the temporary file.
    options.target_code = ZubError();
    EXPECT_EQ(Results::show_comparison_statistics(*document, false, nullptr).code(), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].substr(shown[0].size() - 5), ".html");
    EXPECT_EQ(options.calls.back(), "statistics_only false");

    // Writable switch: only read-only documents, a diff2 only for the result role.
    ZubSmartPtr<SavingDocument> merge(new SavingDocument(gui_type_merge2));
    EXPECT_FALSE(Results::make_writable_for_editing(*merge, nullptr, 3));
    EXPECT_FALSE(Results::make_writable_for_editing(*document, nullptr, 0));
    vindle_test::TempDir dir;
    // The test does not create the folder "new", so the switch has to succeed for a result whose
    // folder is not there yet.
    document->source(3).url = local_url((dir.path + "/new/result.txt").c_str());
    document->source(3).output = true;
    EXPECT_TRUE(Results::make_writable_for_editing(*document, nullptr, 3));
    // The list covers the whole test, so the failed statistics exports above did not go through
    // this log hook either.
    EXPECT_TRUE(logged.empty());
    IZPDCFileSystemPlugin::uninstall_all();
}
} // namespace
