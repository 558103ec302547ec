// Command-line comparisons of two revisions of a file in a repository, through the shipped
// tool descriptions: git and Subversion by their local URLs and through a password-protected
// svnserve the test starts; the unified patch's hunks are those of GNU diff -u between the
// contents the tools print, and a tool missing from PATH ends the run with 255.
#include "tests/pallwick/vindle/src/app/ProgramRunSupport.h"
#include "tests/support/TestServers.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
std::string q(const std::string& text) { return shell_quoted(text); }

// The patch from its first hunk on (the headers name the compared sides).
std::string hunks(const std::string& patch)
{
    const std::size_t first = patch.find("\n@@ ");
    return first == std::string::npos ? "" : patch.substr(first + 1);
}

// GNU diff -u's hunks between two texts.
std::string diff_hunks(const std::string& dir, const std::string& left, const std::string& right)
{
    write_file(dir + "/left", left);
    write_file(dir + "/right", right);
    return hunks(run_command("diff -u " + q(dir + "/left") + " " + q(dir + "/right")));
}

const char* const first_text = "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\n";
const char* const second_text = "one\nTWO\nthree\nfour\nfive\nsix\nseven\neight\nnine\n";

// A Subversion repository whose revisions 1 and 2 hold the two texts as
// "trunk/sub/deep/f.txt", committed from the working copy `work`.
void make_svn_repository(const std::string& repo, const std::string& work)
{
    run("svnadmin create " + q(repo) + " && svn checkout -q " + q("file://" + repo) + " " + q(work));
    std::filesystem::create_directories(work + "/trunk/sub/deep");
    write_file(work + "/trunk/sub/deep/f.txt", first_text);
    run("cd " + q(work) + " && svn add -q trunk && svn commit -q -m m");
    write_file(work + "/trunk/sub/deep/f.txt", second_text);
    run("cd " + q(work) + " && svn commit -q -m m");
}

class SccRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("HOME", dir.file("home").c_str(), 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        std::filesystem::create_directories(dir.file("home"));
    }
    TempDir dir;
};
} // namespace

TEST_F(SccRun, ComparesTwoRevisionsOfAGitAndASubversionFile)
{
    const std::string repo = dir.file("git"), work = dir.file("svn-work"), root = dir.file("svnroot");
    const std::string commit = " -c user.name=t -c user.email=t@t commit -q -m m";
    run("git init -q " + q(repo));
    std::filesystem::create_directories(repo + "/sub/deep");
    write_file(repo + "/sub/deep/f.txt", first_text);
    run("git -C " + q(repo) + " add -A && git -C " + q(repo) + commit);
    const std::string first = run_command("git -C " + q(repo) + " rev-parse HEAD").substr(0, 40);
    write_file(repo + "/sub/deep/f.txt", second_text);
    run("git -C " + q(repo) + commit + " -a");

    make_svn_repository(root, work);

    const std::string git_url = "git+file://" + repo + ";type=db/sub/deep/f.txt";
    const std::string svn_url = "svn+file://" + root + ";type=db/trunk/sub/deep/f.txt";
    const struct
    {
        std::string older, newer, old_content, new_content;
    } rows[] = {
        {git_url + ";revision=" + first, git_url,
         run_command("git -C " + q(repo) + " cat-file blob " + first + ":sub/deep/f.txt"),
         run_command("git -C " + q(repo) + " cat-file blob HEAD:sub/deep/f.txt")},
        {svn_url + ";revision=1", svn_url, run_command("svn cat -r 1 " + q("file://" + root + "/trunk/sub/deep/f.txt")),
         run_command("svn cat " + q("file://" + root + "/trunk/sub/deep/f.txt"))},
    };
    for (const auto& row : rows)
    {
        const SProgramRun result = run_vindle(dir.file("run"), "--cli -u " + q(row.older) + " " + q(row.newer));
        EXPECT_EQ(0, result.status) << row.newer << result.err;
        const std::string expected = diff_hunks(dir.path, row.old_content, row.new_content);
        EXPECT_NE("", expected);
        EXPECT_EQ(expected, hunks(result.out)) << row.newer << result.out;
    }

    // A tool missing from PATH (and from a fresh configuration): the run fails with the
    // tool's reason.
    TempDir empty;
    const SProgramRun missing =
        run_vindle(dir.file("run-missing"), "--cli -u " + q(rows[0].older) + " " + q(rows[0].newer), "env PATH=" + empty.path);
    EXPECT_EQ(255, missing.status) << missing.out;
    EXPECT_NE(std::string::npos, missing.err.find("tool inactive or no path defined")) << missing.err;
}

TEST_F(SccRun, ComparesThroughAPasswordProtectedSvnserve)
{
    const std::string root = dir.file("served"), repo = root + "/repo", work = dir.file("work");
    std::filesystem::create_directories(root);
    make_svn_repository(repo, work);
    write_file(repo + "/conf/svnserve.conf",
               "[general]\nanon-access = none\nauth-access = read\npassword-db = passwd\n");
    write_file(repo + "/conf/passwd", "[users]\nbob = s3cret\n");

    const int port = free_local_port();
    ServerProcess server;
    ASSERT_TRUE(server.start({"/usr/bin/svnserve", "-d", "--foreground", "--listen-host", "127.0.0.1", "--listen-port",
                              std::to_string(port), "-r", root},
                             port, dir.file("svnserve.log")));
    const std::string url = "svn://bob:s3cret@127.0.0.1:" + std::to_string(port) + "/repo/trunk/sub/deep/f.txt";
    const SProgramRun result = run_vindle(dir.file("run"), "--cli -u " + q(url + ";revision=1") + " " + q(url));
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(diff_hunks(dir.path, first_text, second_text), hunks(result.out)) << result.out;
    EXPECT_EQ(std::string::npos, result.out.find("s3cret")) << result.out;
    EXPECT_EQ(std::string::npos, result.err.find("s3cret"));

    // A wrong password: Subversion's own refusal, and still no password shown.
    const std::string wrong = "svn://bob:n0tIt@127.0.0.1:" + std::to_string(port) + "/repo/trunk/sub/deep/f.txt";
    const SProgramRun refused = run_vindle(dir.file("run"), "--cli -u " + q(wrong + ";revision=1") + " " + q(wrong));
    EXPECT_EQ(255, refused.status);
    EXPECT_NE(std::string::npos, refused.err.find("svn: E")) << refused.err;
    EXPECT_EQ(std::string::npos, refused.err.find("n0tIt")) << refused.err;
    // The command shown in the description hides the password.
    EXPECT_NE(std::string::npos, refused.err.find("--password=******")) << refused.err;
    server.stop();
}
