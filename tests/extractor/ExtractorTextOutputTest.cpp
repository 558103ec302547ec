// The shared text output (UTF-8 with a byte-order mark, CR LF, no NUL) and the handling of
// the destination file, through a test extractor that writes what each case asks.
#include "extractor/Extractor.h"
#include "extractor/ExtractorOutputFile.h"
#include "tests/extractor/ExtractorTestSupport.h"
#include "tests/support/ZubTestText.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include "Zub/zublib/core/ZubDescriptiveError.h"

using namespace extractor_test;
using vindle_test::utf8;

namespace
{
// Writes through the shared text output what its `body` writes.
class TestTextExtractor : public Extractor
{
public:
    // Can fail in two ways, by returning a ZubError or by throwing one; DestinationHandling uses
    // the second.
    std::function<ZubError(ZubTextStreamIter&)> body;
    ZubByteStreamIter* handed_out = nullptr;

    bool accepts(const CZUBFileName&) override { return true; }
    // The source name is ignored, so no input document has to exist: the destination, `force`, the
    // format and `body` decide the result.
    ZubError extract(const CZUBFileName&, const CZUBFileName& destination, bool force,
                     EExtractorFormat format) override
    {
        return extract_text(destination, force, format,
                            [this](ZubTextStreamIter& writer)
                            {
                                handed_out = writer.get_output();
                                return body(writer);
                            });
    }
};

ZubError run_extraction(const std::string& destination, bool force,
                        std::function<ZubError(ZubTextStreamIter&)> body,
                        EExtractorFormat format = EExtractorFormatText)
{
    TestTextExtractor extractor;
    extractor.body = std::move(body);
    return extractor.extract(utf8("in.any"), utf8(destination), force, format);
}

// Hands back 0 after the write, so an error code seen by a test that uses this comes from the
// shared output and not from the body's return value.
ZubError write_text(ZubTextStreamIter& writer, const std::string& text, bool end_line)
{
    writer.write(utf8(text), end_line);
    return 0;
}

std::string bom(const std::string& text)
{
    return "\xEF\xBB\xBF" + text;
}

TEST(ExtractorTextOutput, WritesUtf8WithSignatureCrLfAndNoNul)
{
    ScratchFolder folder;
    const std::string out = folder / "out.txt";
    // The length 3 is needed: a std::string built from the literal alone would end at the NUL, and
    // there would be nothing to drop.
    EXPECT_EQ(0, run_extraction(out, false, [](ZubTextStreamIter& w)
                                { return write_text(w, std::string("a\0b", 3), true); })
                     .code());
    // The letters are written as escapes because a hex escape takes in every hex digit after it,
    // so a plain `ab` behind \xBF would become part of that number. The result is 3 bytes of mark,
    // 2 of text and 2 of line end.
    EXPECT_EQ(std::string("\xEF\xBB\xBF\x61\x62\x0D\x0A"), read_file(out));
}

TEST(ExtractorTextOutput, NothingWrittenLeavesAnEmptyFile)
{
    ScratchFolder folder;
    const std::string out = folder / "out.txt";
    EXPECT_EQ(0, run_extraction(out, false, [](ZubTextStreamIter&) { return ZubError(0); }).code());
    ASSERT_TRUE(std::filesystem::exists(out));
    // The mark goes out with the first text and not when the file is opened, so a body that writes
    // nothing leaves 0 bytes, not 3.
    EXPECT_EQ(0u, std::filesystem::file_size(out));
}

// The writing position handed out writes through the filter too, and large texts cross
// the caches on the way.
TEST(ExtractorTextOutput, HandedOutIteratorGoesThroughTheFilter)
{
    ScratchFolder folder;
    const std::string out = folder / "out.txt";
    std::string big;
    // 15,000 bytes go in, a third of them NUL. With the mark and the `t`, 3 + 1 + 10,000 = 10,004
    // bytes come out.
    for (int i = 0; i < 5000; ++i)
        big += std::string("x\0y", 3);
    EXPECT_EQ(0, run_extraction(out, false,
                                [&](ZubTextStreamIter& w)
                                {
                                    // This write brings out the mark. The raw bytes that follow
                                    // must land right behind the `t`, so the writer and its output
                                    // have to keep one common order.
                                    w.write(utf8("t"));
                                    w.get_output()->write(big.data(), big.size());
                                    return ZubError(0);
                                })
                     .code());
    std::string expected = bom("t");
    for (int i = 0; i < 5000; ++i)
        expected += "xy";
    EXPECT_EQ(expected, read_file(out));
}

TEST(ExtractorTextOutput, OnlyTextFormat)
{
    ScratchFolder folder;
    for (EExtractorFormat format : {EExtractorFormatXml, EExtractorFormatHtml,
                                    EExtractorFormatBinary, EExtractorFormatFolder})
    {
        // The body would succeed, so 1091 has to come from the format check. That check must come
        // before the destination is created, as the next expectation shows; `force` is off and the
        // name is the same for all four formats.
        EXPECT_EQ(1091, run_extraction(folder / "out.txt", false,
                                       [](ZubTextStreamIter&) { return ZubError(0); }, format)
                            .code());
        EXPECT_FALSE(std::filesystem::exists(folder / "out.txt"));
    }
}

// Sorted because a directory iterator gives entries in no set order. Names that start with a dot
// are listed too, so a leftover sibling such as `.out.txt.` plus a suffix would show up.
std::vector<std::string> folder_entries(const ScratchFolder& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The mask removes the file type from st_mode and keeps the permission, set-id and sticky bits, so
// a plain file with mode 0640 gives exactly 0640.
mode_t permission_bits(const std::string& path)
{
    struct stat status;
    EXPECT_EQ(0, ::stat(path.c_str(), &status));
    return status.st_mode & 07777;
}

// Destination handling, one row per case: whether it exists before, `force`, whether the
// run fails, and what the destination holds afterwards.
TEST(ExtractorTextOutput, DestinationHandling)
{
    // An existing file without `force` is refused before the body can matter: its failing row
    // expects 1049, not the body's 1003. With `force`, a failing run must leave the old bytes,
    // since the new text has not yet taken their place.
    const struct
    {
        const char* what;
        bool exists;
        bool force;
        bool fails;
        int code;
        const char* after;
    } cases[] = {
        {"new, no force", false, false, false, 0, "\xEF\xBB\xBFnew text"},
        {"new, force", false, true, false, 0, "\xEF\xBB\xBFnew text"},
        {"existing, no force", true, false, false, 1049, "old bytes"},
        {"existing, force", true, true, false, 0, "\xEF\xBB\xBFnew text"},
        {"existing, force, failing run", true, true, true, 1003, "old bytes"},
        {"existing, no force, failing run", true, false, true, 1049, "old bytes"},
        // The partial output of a failed run into a new file stays.
        {"new, failing run", false, false, true, 1003, "\xEF\xBB\xBFnew text"},
        {"new, force, failing run", false, true, true, 1003, "\xEF\xBB\xBFnew text"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const std::string out = folder / "out.txt";
        // Mode 0640 differs from the 0600 a replacement is created with, so the permission check
        // at the end of the loop shows that a forced replacement takes over the old file's mode.
        if (c.exists)
        {
            write_file(out, "old bytes");
            ::chmod(out.c_str(), 0640);
        }
        const ZubError result = run_extraction(out, c.force,
                                               [&](ZubTextStreamIter& w)
                                               {
                                                   // Written before the failure, so there is partial
                                                   // output to find: it stays in a new file but must
                                                   // not reach an existing one.
                                                   w.write(utf8("new text"));
                                                   if (c.fails)
                                                       throw ZubError(1003, "broken document");
                                                   return ZubError(0);
                                               });
        EXPECT_EQ(c.code, result.code());
        // The full text is looked at for the refusal only. The other rows clear the thread's
        // description so that it cannot carry over into a later row.
        if (c.code == 1049)
        {
            const ZubDescriptiveError error(result);
            EXPECT_NE(std::string::npos, vindle_test::bytes_of(error.get_full_text())
                                             .find("File or folder already exists"));
        }
        else
            ZubError::clear_thread_description();
        EXPECT_EQ(c.after, read_file(out));
        // Nothing else is left in the folder.
        EXPECT_EQ(std::vector<std::string>{"out.txt"}, folder_entries(folder));
        if (c.exists)
        {
            EXPECT_EQ(0640u, permission_bits(out));
        }
    }
}

// A replacement that cannot be written (a destination in a folder we may not write)
// fails and leaves the file as it was.
TEST(ExtractorTextOutput, ForcedReplacementInReadOnlyFolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    ScratchFolder folder;
    const std::string out = folder / "out.txt";
    // The file itself stays writable and only its folder is closed. Overwriting in place would
    // therefore succeed, and the old bytes below prove that the run does not fall back to it.
    write_file(out, "old bytes");
    ::chmod(folder.path.c_str(), 0555);
    // The result is kept and checked after the folder is writable again; ScratchFolder's
    // destructor could not delete the file from a folder with mode 0555.
    const ZubError result = run_extraction(out, true, [](ZubTextStreamIter& w)
                                           { return write_text(w, "new", false); });
    ::chmod(folder.path.c_str(), 0755);
    EXPECT_GE(result.code(), 1000);
    ZubError::clear_thread_description();
    EXPECT_EQ("old bytes", read_file(out));
    EXPECT_EQ(std::vector<std::string>{"out.txt"}, folder_entries(folder));
}

// Run by ForcedReplacementUnderStrace only: replaces the file named by the environment.
TEST(ExtractorTextOutput, StraceSubject)
{
    const char* destination = std::getenv("EXTRACTOR_STRACE_DESTINATION");
    if (destination == nullptr)
        GTEST_SKIP() << "run by ForcedReplacementUnderStrace";
    // `force` is required here: the parent test has already put old bytes in the destination, and
    // without it the run would end with 1049.
    EXPECT_EQ(0, run_extraction(destination, true, [](ZubTextStreamIter& w)
                                { return write_text(w, "new", false); })
                     .code());
}

// The replacement is a sibling created exclusively with mode 0600, renamed once over the
// destination at the end.
TEST(ExtractorTextOutput, ForcedReplacementUnderStrace)
{
    ScratchFolder folder;
    const std::string out = folder / "out.txt";
    write_file(out, "old bytes");
    const std::string trace = folder / "trace";
    int status = -1;
    // The process number is this test's own, so the path names this very test binary;
    // /proc/self/exe would be resolved in the process strace starts and name strace instead. The
    // filter limits the child to StraceSubject, so it does not start this test again.
    vindle_test::run_command(
        // LeakSanitizer cannot run under ptrace (sanitizer builds).
        "ASAN_OPTIONS=detect_leaks=0 EXTRACTOR_STRACE_DESTINATION=" + vindle_test::shell_quoted(out) +
            " strace -f -qq -e trace=openat,rename,renameat,renameat2 -o " +
            vindle_test::shell_quoted(trace) + " /proc/" + std::to_string(::getpid()) +
            "/exe --gtest_filter=ExtractorTextOutput.StraceSubject >/dev/null 2>&1",
        &status);
    // strace passes on the exit status of the program it traces, so a failed expectation in the
    // child shows here. A skipped child also exits with 0, which is why the file's content is
    // checked next.
    ASSERT_EQ(0, status);
    EXPECT_EQ("\xEF\xBB\xBFnew", read_file(out));

    const std::string log = read_file(trace);
    // The sibling lies in the destination's own folder, which keeps the rename within one file
    // system, where it replaces the old file in a single step.
    const std::string sibling_prefix = folder.path.string() + "/.out.txt.";
    std::string sibling;
    int renames = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find("openat(") != std::string::npos &&
            line.find(sibling_prefix) != std::string::npos)
        {
            EXPECT_NE(std::string::npos, line.find("O_CREAT")) << line;
            EXPECT_NE(std::string::npos, line.find("O_EXCL")) << line;
            EXPECT_NE(std::string::npos, line.find("0600")) << line;
            // Cuts the path out of the quoted argument: from the folder's first character up to
            // the closing quote.
            const std::size_t start = line.find(sibling_prefix);
            sibling = line.substr(start, line.find('"', start) - start);
        }
        // Matches rename, renameat and renameat2 alike. The sibling's path has a dot before
        // `out.txt` and so does not contain `out`; only a call that names the destination itself
        // counts.
        if (line.find("rename") != std::string::npos && line.find(out) != std::string::npos)
        {
            ++renames;
            EXPECT_NE(std::string::npos, line.find(sibling_prefix)) << line;
        }
        // The destination itself is never opened for writing.
        if (line.find("openat(") != std::string::npos &&
            line.find("\"" + out + "\"") != std::string::npos)
        {
            EXPECT_EQ(std::string::npos, line.find("O_WRONLY")) << line;
        }
    }
    // The checks in the loop run only on matching lines, so a trace without any sibling would pass
    // them all; this catches it.
    EXPECT_FALSE(sibling.empty()) << log;
    EXPECT_EQ(1, renames) << log;
}

TEST(ExtractorOutputFile, AbandonedReplacementRemovesOnlyTheSibling)
{
    ScratchFolder folder;
    const std::string out = folder / "out.txt";
    write_file(out, "old");
    {
        // The inner block ends the object's life before the folder is looked at again.
        ExtractorOutputFile file;
        ASSERT_EQ(0, file.open(utf8(out), true).code());
        EXPECT_TRUE(file.is_replacing());
        file.stream().write(0, "new", 3);
        // The destination and its sibling exist side by side until commit or destruction.
        EXPECT_EQ(2u, folder_entries(folder).size());
        // Destroyed without commit: abandoned.
    }
    EXPECT_EQ("old", read_file(out));
    EXPECT_EQ(std::vector<std::string>{"out.txt"}, folder_entries(folder));
}
} // namespace
