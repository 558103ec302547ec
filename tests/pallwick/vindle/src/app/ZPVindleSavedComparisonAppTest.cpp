// Saved comparisons opened by the application with the program's loader installed: a status
// written by a text document through `load_or_save` opens again through GUI type 7 (load
// kind 9), a session's template through `open_session` (load kind 2, the session flag), and
// the built program reopens the status with `--cli x.crvs` and reports the same differences.
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"
#include "pallwick/vindle/src/app/ZPVindleOptionProcessing.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentStatusExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"
#include "tests/support/TestProcess.h"
#include "tests/support/TestServers.h"

#include <fstream>
#include <sstream>
#include <sys/wait.h>

using namespace vindle_test;
using Options = ZPVindleDocument::SOptions;

namespace
{
class SavedComparisonApp : public AppDocumentsFixture
{
protected:
    void SetUp() override
    {
        AppDocumentsFixture::SetUp();
        fnInstallCommandLineProcessing();
        ASSERT_TRUE(ZPVindleApp::document_hooks().load_new_document);
    }
    // A diff2 of two small texts (with `merge`, a three-way merge with an ancestor whose one
    // conflict is resolved with the left side), saved in `format` at `place` by the document
    // itself. `left`, when given, replaces the left file.
    void save(std::int32_t format, const std::string& place, bool merge = false, ZPUrlPtr left = ZPUrlPtr())
    {
        Options options(merge ? gui_type_merge3 : gui_type_diff2);
        options.document_type = ZPVindleDocumentType::find_by_name(text8("texts"));
        options.get_source_w(0).url = left ? left : url(file("left.txt", "a\nleft\nz\n"));
        options.get_source_w(1).url = url(file("right.txt", "a\nright\nz\n"));
        if (merge)
            options.get_source_w(2).url = url(file("base.txt", "a\nbase\nz\n"));
        auto document = app->create_document(options, view_usage(), &ui, false);
        ASSERT_TRUE(document);
        ASSERT_EQ(0, document->load(&ui).code());
        if (merge)
        {
            auto* text = dynamic_cast<ZPVindleTextDocument*>(document.pointer());
            ASSERT_NE(nullptr, text);
            const auto* context = text->get_state().engine.get_context();
            ASSERT_NE(nullptr, context);
            ASSERT_EQ(1u, context->inclusive_conflicts.nb_elem());
            STextConflictSavedState state;
            state.set_state(ETextConflictLineLeft);
            state.inclusive_start = context->inclusive_conflicts[0].output_start;
            state.inclusive_length = context->inclusive_conflicts[0].output_count;
            state.start = 1;
            state.length = 1;
            text->get_conflict_states_w().Empty();
            text->get_conflict_states_w().AddTail(state);
            text->get_state_w().side_texts[3] = text8("a\nleft\nz\n");
            text->get_state_w().side_loaded[3] = true;
        }
        ZubSmartPtr<ZPVindleDocumentExportOptions> found;
        ASSERT_EQ(0, document->find_or_create_inout_options(true, format, found, true).code());
        ASSERT_TRUE(found);
        auto* status = dynamic_cast<ZPVindleDocumentStatusExportOptions*>(found.pointer());
        ASSERT_NE(nullptr, status);
        status->location->url = url(place);
        status->location->output = true;
        const ZubError code = document->load_or_save(true, 0, format, nullptr, &ui, found.pointer());
        ASSERT_EQ(0, code.code()) << utf8_text(ZubDescriptiveError(code).get_full_text());
        ASSERT_TRUE(std::filesystem::exists(place));
    }
    // The built program run in the fixture's folder on `args` with its own HOME and no
    // display; the standard output, and the exit status in `status`.
    std::string run(const std::string& args, int& status)
    {
        const std::string home = path("program-home"), out = path(".stdout");
        const std::string command = "cd " + dir.path + " && env -u WAYLAND_DISPLAY DISPLAY=:987"
                                    " LANG=C.UTF-8 HOME=" + home + " XDG_CONFIG_HOME=" + home
                                    + "/config XDG_DATA_HOME=" + home + "/data XDG_CACHE_HOME="
                                    + home + "/cache " VINDLE_PATH " " + args + " >" + out
                                    + " 2>" + path(".stderr") + " </dev/null";
        int raw = -1;
        vindle_test::run_command(command, &raw);
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return read(out);
    }
    static std::string read(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The reopened document compares the same two files and reads the same texts.
    void expect_same_comparison(const ZubSmartPtr<ZPVindleDocument>& document)
    {
        ASSERT_TRUE(document);
        auto* text = dynamic_cast<ZPVindleTextDocument*>(document.pointer());
        ASSERT_NE(nullptr, text);
        const Options& options = document->get_document_options();
        EXPECT_EQ(gui_type_diff2, options.gui_type);
        EXPECT_EQ(path("left.txt"), utf8_text(options.get_source(0).url->get_path()));
        EXPECT_EQ(path("right.txt"), utf8_text(options.get_source(1).url->get_path()));
        ASSERT_EQ(0, document->load(&ui).code());
        EXPECT_EQ("a\nleft\nz\n", utf8_text(text->get_side_text(0)));
        EXPECT_EQ("a\nright\nz\n", utf8_text(text->get_side_text(1)));
        EXPECT_EQ(document.pointer(), app->find_open_document(options).pointer());
    }
};
} // namespace

TEST_F(SavedComparisonApp, StatusOpensThroughGuiTypeOpen)
{
    save(1, path("x.crvs"));
    Options open(gui_type_open);
    open.get_source_w(0).url = url(path("x.crvs"));
    ZubSmartPtr<ZPVindleDocument> document;
    try
    {
        document = app->create_document(open, view_usage(), &ui, false);
    }
    catch (const ZubError& error)
    {
        FAIL() << error.code() << " " << utf8_text(ZubDescriptiveError(error).get_full_text());
    }
    expect_same_comparison(document);
    app->unregister_document(document->get_document_options(), document.pointer());
}

TEST_F(SavedComparisonApp, KnownSessionOpensItsTemplate)
{
    ZPVindleWorkspacesSessions& store = app->get_workspaces_sessions();
    store.set_configuration_folder(text8(dir.path));
    SZPVindleSessionMetadata session;
    session.session_key.generate();
    session.file_key.generate();
    session.last_use = ZubDate::now();
    store.sessions.add(session);
    const std::string place = utf8_text(store.get_session_file_path(session.file_key));
    ASSERT_NE(std::string::npos, place.find(".crvt"));
    std::filesystem::create_directories(std::filesystem::path(place).parent_path());
    save(2, place);
    ZubSmartPtr<ZPVindleDocument> document;
    try
    {
        document = app->open_session(session.session_key);
    }
    catch (const ZubError& error)
    {
        FAIL() << error.code() << " " << utf8_text(ZubDescriptiveError(error).get_full_text());
    }
    expect_same_comparison(document);
    app->unregister_document(document->get_document_options(), document.pointer());
}

// A saved comparison sets no output of its own ("nothing to do"); asked for a patch or a
// report, it gives what the two files give.
TEST_F(SavedComparisonApp, ProgramReopensAStatusWithTheSameDifferences)
{
    save(1, path("x.crvs"));
    int status = -1;
    EXPECT_EQ("", run("--cli x.crvs", status));
    EXPECT_EQ(0, status);
    EXPECT_EQ("nothing to do\n", read(path(".stderr")));

    (void)run("--cli -u -O direct.patch left.txt right.txt", status);
    ASSERT_EQ(0, status) << read(path(".stderr"));
    (void)run("--cli -u -O saved.patch x.crvs", status);
    ASSERT_EQ(0, status) << read(path(".stderr"));
    const std::string patch = read(path("direct.patch"));
    EXPECT_NE(std::string::npos, patch.find("@@ -1,3 +1,3 @@\n a\n-left\n+right\n z\n")) << patch;
    // The same hunks; the headers name the files as the command line named them: as typed,
    // or by the saved comparison's paths.
    const std::string saved = read(path("saved.patch"));
    const std::string hunks = "\n@@ ";
    ASSERT_NE(std::string::npos, saved.find(hunks)) << saved;
    EXPECT_EQ(patch.substr(patch.find(hunks)), saved.substr(saved.find(hunks)));
    EXPECT_EQ(0u, patch.find("--- left.txt\t")) << patch;
    EXPECT_EQ(0u, saved.find("--- " + path("left.txt") + "\t")) << saved;

    // The XML reports: the same statistics and details (the options differ by the output
    // location and the remembered status location).
    (void)run("--cli -X xml -O direct.xml left.txt right.txt", status);
    ASSERT_EQ(0, status) << read(path(".stderr"));
    (void)run("--cli -X xml -O saved.xml x.crvs", status);
    ASSERT_EQ(0, status) << read(path(".stderr"));
    const auto differences = [](const std::string& report) {
        const std::size_t at = report.find("<statistics>");
        return at == std::string::npos ? std::string() : report.substr(at);
    };
    const std::string direct = differences(read(path("direct.xml")));
    EXPECT_NE(std::string::npos, direct.find("<granularity type=\"lines\" changed=\"2\"")) << direct;
    EXPECT_EQ(direct, differences(read(path("saved.xml"))));
}

// A merge status whose conflict list also holds states with hostile lines (values that
// overflow when moved, or that are no line ranges): the program replays the good state as
// it does without them and leaves the others unplaced; the run ends normally and writes
// the same patch.
TEST_F(SavedComparisonApp, ProgramReplaysAMergeStatusWithHostileStates)
{
    save(1, path("x.crvs"), true);
    const std::string xml = read(path("x.crvs"));
    // The conflict list's item (configurations before it have items too).
    const std::size_t item = xml.find("<item start=");
    ASSERT_NE(std::string::npos, item) << xml;
    const std::size_t item_end = xml.find("/>", item) + 2;
    int status = -1;
    (void)run("--cli -u -O good.patch x.crvs", status);
    ASSERT_EQ(0, status) << read(path(".stderr"));
    const std::string good = read(path("good.patch"));
    const std::string good_err = read(path(".stderr"));
    EXPECT_NE(std::string::npos, good.find("@@")) << good;

    const char* hostile[] = {
        "start=\"5\" length=\"3\" inclusive-start=\"2147483648\" inclusive-length=\"-3\"",
        "start=\"1\" length=\"1\" inclusive-start=\"9223372036854775807\" inclusive-length=\"1\"",
        "start=\"-9223372036854775808\" length=\"1\" inclusive-start=\"1\" inclusive-length=\"1\"",
        "start=\"9223372036854775807\" length=\"9223372036854775807\" inclusive-start=\"1\" "
        "inclusive-length=\"2147483647\"",
    };
    for (const char* lines : hostile)
    {
        SCOPED_TRACE(lines);
        std::string text = xml;
        text.insert(item_end, std::string("<item ") + lines +
                                  " hand-edited=\"no\" merged-inline=\"no\" "
                                  "merged-inclusively=\"no\" conflict-level=\"1\"/>");
        write_file(path("hostile.crvs"), text);
        std::filesystem::remove(path("hostile.patch"));
        (void)run("--cli -u -O hostile.patch hostile.crvs", status);
        EXPECT_EQ(0, status) << read(path(".stderr"));
        EXPECT_EQ(good_err, read(path(".stderr")));
        EXPECT_EQ(good, read(path("hostile.patch")));
    }
}

// A comparison of an SFTP file, saved once its site knows the server key's fingerprint,
// reopens in the program with no known-hosts file: the saved site checks that fingerprint.
TEST_F(SavedComparisonApp, ProgramReopensAStatusOfAnSftpFileWithItsSitesServerKey)
{
    SshdServer sshd;
    START_OR_SKIP(sshd);
    SshAgent agent;
    const std::string failure = agent.start(sshd.client_key);
    ASSERT_TRUE(failure.empty()) << failure;
    write_file(sshd.root + "/a.txt", "a\nremote\nz\n");
    // The transfers come from the program's remote module, as in the program.
    IZPDCFileSystemPlugin::register_plugin(&ZPFSCUrlFileSystemPlugin::get_instance,
                                           &ZPFSCUrlFileSystemPlugin::destroy_instance);
    ZPFSCUrlFileSystemPlugin::set_keep_jobs_pending(false);
    ZPUrlPtr remote = url(sshd.url(sshd.root + "/a.txt"));
    auto* sftp = dynamic_cast<ZPFSCUrlUrl*>(remote.pointer());
    ASSERT_NE(nullptr, sftp);
    SRemoteSiteDefinition definition = sftp->site()->site_definition();
    definition.authentication_kind = ezpcurl_auth_agent;
    definition.ssh_verify_server_pubkey_md5 = true;
    definition.ssh_server_pubkey_md5 = text8(sshd.host_key_md5());
    sftp->site()->set_site_definition(definition);
    save(1, path("remote.crvs"), false, remote);
    ASSERT_NE(std::string::npos, read(path("remote.crvs")).find(sshd.host_key_md5()));

    // The remote bytes as curl fetches them with the same fingerprint, against right.txt.
    const std::string fetched = path("fetched.txt");
    int status = -1;
    run_command("curl -s --hostpubmd5 " + sshd.host_key_md5() + " --key " + shell_quoted(sshd.client_key)
                    + " --pubkey " + shell_quoted(sshd.client_key + ".pub") + " -o " + shell_quoted(fetched) + " "
                    + shell_quoted(sshd.url(sshd.root + "/a.txt")),
                &status);
    ASSERT_EQ(0, status);
    ASSERT_EQ("a\nremote\nz\n", read(fetched));
    const std::string expected = run_command("diff -u " + shell_quoted(fetched) + " " + shell_quoted(path("right.txt")));
    ASSERT_FALSE(std::filesystem::exists(path("program-home/.ssh/known_hosts")));
    (void)run("--cli -u -O out.patch remote.crvs", status);
    ASSERT_EQ(0, status) << read(path(".stderr"));
    const std::string patch = read(path("out.patch"));
    const std::string hunks = "\n@@ ";
    ASSERT_NE(std::string::npos, patch.find(hunks)) << patch;
    EXPECT_EQ(expected.substr(expected.find(hunks)), patch.substr(patch.find(hunks)));

    // The same status naming another fingerprint is refused.
    std::string other = read(path("remote.crvs"));
    other.replace(other.find(sshd.host_key_md5()), 32, std::string(32, 'f'));
    write_file(path("other.crvs"), other);
    (void)run("--cli -u -O other.patch other.crvs", status);
    EXPECT_EQ(255, status);
    EXPECT_NE(std::string::npos, read(path(".stderr")).find("SSH remote key was not OK")) << read(path(".stderr"));
}
