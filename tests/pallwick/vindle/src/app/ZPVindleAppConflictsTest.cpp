// Conflict files: side files left by Subversion (made by the tests and by svn itself) and
// conflict markers written by git merge-file and diff3, read back into merge sources.
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

#include "pallwick/vindle/src/app/NQConflictFileLoader.h"
#include "tests/support/TestProcess.h"

#include <filesystem>

using namespace vindle_test;
namespace fs = std::filesystem;

namespace
{
// Helpers to run the detection on a file and to look at the result by role. The tests use role 0
// for the user's side, 1 for the other side, 2 for the common ancestor and 3 for the merge result,
// which is the conflicted file.
class AppConflictsTest : public AppDocumentsFixture
{
protected:
    // The options detected for `name` (in the test folder); the code in `code`.
    ZPVindleDocument::SOptions detect(const std::string& local, int expected_code = 0)
    {
        // Starts from the plain editing type, so a merge type found afterwards was set by the
        // detection. An unexpected code is reported without ending the test, and the options come
        // back either way.
        ZPVindleDocument::SOptions options(gui_type_edit);
        const ZubError code = app->detect_conflict_sources(url(local), &ui, options);
        EXPECT_EQ(expected_code, code.code()) << pending_message();
        return options;
    }
    static std::string name_of(const ZPVindleDocument::SOptions& options, std::int32_t role)
    {
        // A role without an address gives an empty name, so a missing side shows as a failed
        // comparison and not as a crash.
        const ZPUrlPtr& u = options.get_source(role).url;
        return u ? fs::path(utf8_text(u->get_path())).filename().string() : std::string();
    }
    static std::string content_of(const ZPVindleDocument::SOptions& options, std::int32_t role)
    {
        const ZPUrlPtr& u = options.get_source(role).url;
        return u ? read_file(utf8_text(u->get_path())) : std::string("<none>");
    }
    // Runs a shell command in the test folder; its standard output.
    std::string sh(const std::string& command, int* status = nullptr)
    {
        int ignored = 0;
        return run_command("cd " + shell_quoted(dir.path) + " && " + command + " 2>&1",
                           status ? status : &ignored);
    }
    static bool same_bytes(const std::string& a, const std::string& b)
    {
        int status = -1;
        // cmp exits with 0 only when the files are equal. The status starts at -1, so a command
        // that could not run does not pass as equality.
        run_command("cmp -s " + shell_quoted(a) + " " + shell_quoted(b), &status);
        return status == 0;
    }
    static std::string path_of(const ZPVindleDocument::SOptions& options, std::int32_t role)
    {
        // Unlike name_of and content_of this does not check the address, so it is for roles known
        // to have one.
        return utf8_text(options.get_source(role).url->get_path());
    }
};
} // namespace

TEST_F(AppConflictsTest, SubversionSideFilesFromAnyOfThem)
{
    // Every file holds its own name as text, so there are no markers in them and the names alone
    // must lead to the result.
    for (const char* name : {"f.c.mine", "f.c.r10", "f.c.r12", "f.c"})
        file(std::string("svn/") + name, name);
    // A neighbour with the same stem but a suffix outside the scheme must not change what is
    // found.
    file("svn/f.c.orig", "unrelated");
    // The user may open any of the four files; each must lead to the same roles. The higher
    // revision, r12, is the other side and the lower, r10, the ancestor.
    for (const char* start : {"f.c.mine", "f.c.r10", "f.c.r12", "f.c"})
    {
        SCOPED_TRACE(start);
        const auto options = detect(path(std::string("svn/") + start));
        EXPECT_EQ(gui_type_merge3, options.gui_type);
        EXPECT_EQ("f.c.mine", name_of(options, 0));
        EXPECT_EQ("f.c.r12", name_of(options, 1));
        EXPECT_EQ("f.c.r10", name_of(options, 2));
        EXPECT_EQ("f.c", name_of(options, 3));
        // The result is the one to be written; the user's side is an input.
        EXPECT_TRUE(options.get_source(3).output);
        EXPECT_FALSE(options.get_source(0).output);
    }
    // Names match whatever their case.
    for (const char* name : {"F.C.MINE", "f.c.R3", "f.c.r9", "f.c"})
        file(std::string("upper/") + name, name);
    auto upper = detect(path("upper/F.C.MINE"));
    EXPECT_EQ("F.C.MINE", name_of(upper, 0));
    // The revisions decide and not the case of the letter: 9 is above 3, so "f.c.r9" is the other
    // side and "f.c.R3" the ancestor.
    EXPECT_EQ("f.c.r9", name_of(upper, 1));
    EXPECT_EQ("f.c.R3", name_of(upper, 2));

    // A working copy with one revision: a two-way merge.
    for (const char* name : {"f.c.working", "f.c.r12", "f.c"})
        file(std::string("two/") + name, name);
    auto two = detect(path("two/f.c"));
    EXPECT_EQ(gui_type_merge2, two.gui_type);
    EXPECT_EQ("f.c.working", name_of(two, 0));
    EXPECT_EQ("f.c.r12", name_of(two, 1));
    // One revision gives the other side and leaves nothing for the ancestor.
    EXPECT_FALSE(two.get_source(2).url);

    // Both .mine and .working: the side files do not apply, the markers are read.
    for (const char* name : {"f.c.mine", "f.c.working", "f.c.r12"})
        file(std::string("both/") + name, name);
    file("both/f.c", "a\n<<<<<<< mine\nx\n=======\ny\n>>>>>>> theirs\nb\n");
    auto both = detect(path("both/f.c"));
    EXPECT_EQ(gui_type_merge2, both.gui_type);
    // The marker lines are dropped and the common lines "a" and "b" go to both sides; "x" belongs
    // to the first and "y" to the second.
    EXPECT_EQ("a\nx\nb\n", content_of(both, 0));
    EXPECT_EQ("a\ny\nb\n", content_of(both, 1));
    EXPECT_EQ("f.c", name_of(both, 3));
}

TEST_F(AppConflictsTest, RealSubversionConflicts)
{
    int status = -1;
    // Revision 1 holds "b" and revision 2, committed from the second working copy, holds "B1". The
    // first copy has the uncommitted "B2", so its update conflicts, and "postpone" leaves the side
    // files in place.
    sh("svnadmin create repo && svn checkout -q file://" + shell_quoted(dir.path) + "/repo wc"
       " && printf 'a\\nb\\nc\\n' > wc/f.c && svn add -q wc/f.c && svn commit -q -m one wc"
       " && svn checkout -q file://" + shell_quoted(dir.path) + "/repo other"
       " && printf 'a\\nB1\\nc\\n' > other/f.c && svn commit -q -m two other"
       " && printf 'a\\nB2\\nc\\n' > wc/f.c"
       " && svn update -q --non-interactive --accept postpone wc",
       &status);
    // The presence of the side file is what counts, not the exit status; the listing is made only
    // when it is missing.
    ASSERT_TRUE(fs::exists(path("wc/f.c.mine"))) << sh("ls -la wc");
    auto update = detect(path("wc/f.c.mine"));
    EXPECT_EQ(gui_type_merge3, update.gui_type);
    EXPECT_EQ("f.c.mine", name_of(update, 0));
    // The update goes from revision 1 to 2, so r2 is the incoming side and r1 the ancestor.
    EXPECT_EQ("f.c.r2", name_of(update, 1));
    EXPECT_EQ("f.c.r1", name_of(update, 2));
    EXPECT_EQ("f.c", name_of(update, 3));

    // A merge leaves .working, .merge-left.rN and .merge-right.rM.
    sh("svn revert -q wc/f.c && svn update -q wc && svn mkdir -q -m dirs file://" +
       shell_quoted(dir.path) + "/repo/branch"
       " && svn copy -q -m copy file://" + shell_quoted(dir.path) + "/repo/f.c file://" +
       shell_quoted(dir.path) + "/repo/branch/f.c"
       " && svn update -q wc && printf 'a\\nM1\\nc\\n' > wc/branch/f.c && svn commit -q -m b wc"
       " && printf 'a\\nM2\\nc\\n' > wc/f.c && svn commit -q -m t wc && svn update -q wc"
       " && svn merge --non-interactive --accept postpone -c 5 file://" +
       shell_quoted(dir.path) + "/repo/branch/f.c wc/f.c",
       &status);
    ASSERT_TRUE(fs::exists(path("wc/f.c.working"))) << sh("ls -la wc");
    auto merge = detect(path("wc/f.c"));
    EXPECT_EQ(gui_type_merge3, merge.gui_type);
    EXPECT_EQ("f.c.working", name_of(merge, 0));
    // Counting on from revision 2, the new directory is 3, the copy 4, the edit on the branch 5
    // and the edit of the original file 6. "-c 5" merges the change from 4 to 5, so
    // "merge-right.r5" is the incoming side and "merge-left.r4" the ancestor.
    EXPECT_EQ("f.c.merge-right.r5", name_of(merge, 1));
    EXPECT_EQ("f.c.merge-left.r4", name_of(merge, 2));
}

TEST_F(AppConflictsTest, MarkersOfGitAndDiff3GiveThePeersInputs)
{
    // The versions differ in the second and fourth lines, around a common one. Whatever way a tool
    // divides this into runs, reading the markers back must give each input byte for byte.
    file("ours.txt", "head\nours 1\ncommon\nours 2\ntail\n");
    file("base.txt", "head\nbase 1\ncommon\nbase 2\ntail\n");
    file("theirs.txt", "head\ntheirs 1\ncommon\ntheirs 2\ntail\n");
    // The commands are joined with ";" because git merge-file and diff3 exit with a non-zero
    // status when there are conflicts, and "&&" would stop at the first. The last call leaves out
    // the base, for the two-way case below.
    sh("git merge-file -p --diff3 -L mine -L 'the base' -L theirs ours.txt base.txt theirs.txt"
       " > git3.txt; diff3 -m ours.txt base.txt theirs.txt > diff3.txt;"
       " git merge-file -p ours.txt base.txt theirs.txt > git2.txt");
    for (const char* name : {"git3.txt", "diff3.txt"})
    {
        SCOPED_TRACE(name);
        const auto options = detect(path(name));
        EXPECT_EQ(gui_type_merge3, options.gui_type);
        EXPECT_TRUE(same_bytes(path_of(options, 0), path("ours.txt")));
        EXPECT_TRUE(same_bytes(path_of(options, 1), path("theirs.txt")));
        EXPECT_TRUE(same_bytes(path_of(options, 2), path("base.txt")));
        EXPECT_EQ(name, name_of(options, 3));
        // The sides read from markers are files of their own and keep the extension of the
        // conflicted file.
        EXPECT_EQ(".txt", fs::path(path_of(options, 0)).extension().string());
    }
    // The titles are the labels that "-L" put on the marker lines; the ancestor's stands on the
    // line that opens the base section.
    EXPECT_EQ("the base", utf8_text(detect(path("git3.txt")).get_source(2).title));
    EXPECT_EQ("mine", utf8_text(detect(path("git3.txt")).get_source(0).title));
    const auto two = detect(path("git2.txt"));
    EXPECT_EQ(gui_type_merge2, two.gui_type);
    EXPECT_FALSE(two.get_source(2).url);
    EXPECT_TRUE(same_bytes(path_of(two, 0), path("ours.txt")));
    EXPECT_TRUE(same_bytes(path_of(two, 1), path("theirs.txt")));
}

TEST_F(AppConflictsTest, MarkerRunsAndCommonText)
{
    // The cases below are all read with the first scheme of the list; markers of four characters
    // are enough for it.
    const auto& git = NQConflictFileLoader::markers_schemes()[0];
    struct Case
    {
        const char* text;
        // The expected sides stand in the order in which the text first names them. In the last
        // case the base section comes before the right one, hence 0, 2, 1. In the first case the
        // ancestor appears in the second run, so it has the "b" just before that run but not the
        // "a" from the start.
        std::vector<std::pair<std::int32_t, std::string>> sides; // role, content
    } cases[] = {
        // Text before, between and after runs is common, in order; a side first named in a
        // later run starts there.
        {"a\n<<<< l\nL1\n==== \nR1\n>>>> r\nb\n<<<< l\nL2\n||||\nA2\n====\nR2\n>>>> r\nc",
         {{0, "a\nL1\nb\nL2\nc"}, {1, "a\nR1\nb\nR2\nc"}, {2, "b\nA2\nc"}}},
        // An unterminated last run is common text, marker lines included.
        {"a\n<<<< l\nL\n====\nR\n>>>> r\nb\n<<<< l\nx\n====\n",
         {{0, "a\nL\nb\n<<<< l\nx\n====\n"}, {1, "a\nR\nb\n<<<< l\nx\n====\n"}}},
        // A run without base section gives the ancestor nothing for that run.
        {"<<<< l\nL1\n||||\nA1\n====\nR1\n>>>> r\n-\n<<<< l\nL2\n====\nR2\n>>>> r\n",
         {{0, "L1\n-\nL2\n"}, {2, "A1\n-\n"}, {1, "R1\n-\nR2\n"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<SConflictSideFile> sides;
        ASSERT_TRUE(NQConflictFileLoader::load_markers("x.txt", c.text, git, sides));
        // One more than the sides read from the text: the last entry is the conflicted file
        // itself, as role 3. Stopping here on a wrong count protects the indexing below.
        ASSERT_EQ(c.sides.size() + 1, sides.size());
        for (std::size_t i = 0; i < c.sides.size(); ++i)
        {
            std::string content;
            // The lines keep their line ends, so joining them gives the content, and a last line
            // without one stays so.
            for (const auto& line : sides[i].lines)
                content += line;
            EXPECT_EQ(c.sides[i].first, sides[i].role);
            EXPECT_EQ(c.sides[i].second, content);
        }
        EXPECT_EQ(3, sides.back().role);
        EXPECT_EQ("x.txt", sides.back().file_name);
    }
    std::vector<SConflictSideFile> none;
    // A start marker without separator and end is not a run, and with no complete run the text is
    // refused.
    EXPECT_FALSE(NQConflictFileLoader::load_markers("x", "a\n<<<< l\nb\n", git, none));
}

TEST_F(AppConflictsTest, Utf16SidesKeepEncodingSignatureAndExtension)
{
    // Python's "utf-16" codec writes a byte order mark and "utf-16-le" does not. "left.txt" and
    // "right.txt" are the sides expected from "c.txt" and "nobom.txt", in the same encodings, so a
    // byte comparison also checks encoding and signature.
    sh("python3 -c \"open('c.txt','wb').write('é\\n<<<<<<< mine\\nx€\\n=======\\ny\\n>>>>>>> t\\n'"
       ".encode('utf-16'))\"; python3 -c \"open('left.txt','wb').write('é\\nx€\\n'.encode('utf-16'))\";"
       " python3 -c \"open('nobom.txt','wb').write('é\\n<<<<<<< mine\\nx\\n=======\\ny\\n>>>>>>> t\\n'"
       ".encode('utf-16-le'))\"; python3 -c \"open('right.txt','wb').write('é\\ny\\n'.encode('utf-16-le'))\"");
    const auto options = detect(path("c.txt"));
    EXPECT_EQ(gui_type_merge2, options.gui_type);
    EXPECT_TRUE(same_bytes(path_of(options, 0), path("left.txt")));
    EXPECT_EQ(".txt", fs::path(path_of(options, 0)).extension().string());
    // The encoding found for the conflicted file is passed on to the side, so that it is loaded in
    // the way it was written.
    EXPECT_EQ(1200, options.get_source(0).loading_encoding->encoding);
    // Without a signature: the sides are UTF-16 without one.
    const auto plain = detect(path("nobom.txt"));
    EXPECT_EQ(gui_type_merge2, plain.gui_type);
    EXPECT_TRUE(same_bytes(path_of(plain, 1), path("right.txt")));
    // A signature here would add bytes that "right.txt" does not have.
    EXPECT_FALSE(plain.get_source(1).loading_encoding->use_signature);
}

TEST_F(AppConflictsTest, NothingRecognisedAndOpening)
{
    file("plain.txt", "just text\n");
    // A file with neither side files nor markers gives code 1001 and a message for the user.
    detect(path("plain.txt"), 1001);
    const std::string message = pending_message();
    EXPECT_NE(std::string::npos, message.find("not surrounded by well-named files for Subversion."));
    const std::string tail =
        "Corvalen currently support markers for: CVS/git/Mercurial/Bazaar/SVN,Perforce,Corvalen.";
    // The end of the message is compared exactly, so the list of supported markers must be the
    // last thing in it.
    EXPECT_EQ(tail, message.substr(message.size() - tail.size()));

    // Opening makes a registered merge whose result is the conflicted file.
    file("m.txt", "a\n<<<<<<< mine\nx\n=======\ny\n>>>>>>> t\n");
    ZubSmartPtr<ZPVindleDocument> document;
    EXPECT_EQ(0, app->open_conflict_file(url(path("m.txt")), document, &ui, view_usage()).code());
    ASSERT_TRUE(document);
    EXPECT_EQ(gui_type_merge2, document->get_gui_type_value());
    // Looking up the document by its own options must give the same object, which shows that it
    // was registered.
    EXPECT_EQ(document.pointer(), app->find_open_document(document->get_document_options()).pointer());
    ZubSmartPtr<ZPVindleDocument> none;
    // On failure the caller's pointer stays empty.
    EXPECT_EQ(1001, app->open_conflict_file(url(path("plain.txt")), none, &ui, view_usage()).code());
    EXPECT_FALSE(none);
}
