// Tests of CZUBFile, the descriptor over a local file: dispositions and created marks,
// scratch files, transfers against cmp and stat, breaker, standard input, pipes with a slow
// reader and interrupting signals, read-ahead advice and take_over.
#include "Zub/zublin/platform/CZUBFile.h"
#include "Zub/zublin/platform/ZubFileSystem.h"

#include "Zub/zublib/core/ZubError.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/log.h>

using ::testing::_;
using ::testing::Return;

namespace
{
namespace fs = std::filesystem;

// Labels the bytes as UTF-8 without checking them, which the test with a name that is not UTF-8
// depends on.
ZubDescStr text(const std::string& bytes)
{
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                      ZubEnc::utf8);
}

// Holds the text of this thread's latest error, so it has to be read before the next call on a
// file.
std::string pending_message()
{
    return utf8_text(ZubError::get_thread_description().message);
}

// Bytes that differ from block to block, so that misplaced data shows.
std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    // 131 is odd, so 256 neighbouring bytes all differ, and the second term shifts the sequence by
    // one for each block of 4096. Byte 0 is 0, for example, and byte 4096 is 1.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
    return bytes;
}

// Runs an outside tool as an independent witness. A non-zero status fails the test but does not
// stop it, and the trailing line breaks are removed so that the output compares directly with a
// number or a word.
std::string peer(const std::string& command)
{
    int status = -1;
    std::string out = vindle_test::run_command(command, &status);
    EXPECT_EQ(status, 0) << command;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Stands for the caller's hook: viod_yield answers whether a transfer may go on, and
// viod_report_progress receives the position reached.
class MockBreaker : public CZUBIODesc::Breaker
{
public:
    MOCK_METHOD(bool, viod_yield, (), (override));
    MOCK_METHOD(void, viod_report_progress, (std::int64_t), (override));
};

// Each test in a fresh folder (TMPDIR), which also holds the process's private temporary
// folder of scratch files, made anew for each test.
class CZUBFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the template must be a writable array and
        // not a literal.
        char folder[] = "/tmp/czubfile-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        // The old value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* previous = std::getenv("TMPDIR"))
            m_previous_tmpdir = previous;
        m_had_tmpdir = std::getenv("TMPDIR") != nullptr;
        setenv("TMPDIR", m_folder.c_str(), 1);
        // Comes after TMPDIR is set, so that the next private folder is created inside this test's
        // folder and not where an earlier test had it.
        ZubFileSystem::remove_private_temporary_folder();
    }
    void TearDown() override
    {
        // The private folder goes first, while TMPDIR still points to this test's folder; the
        // environment is restored after that.
        ZubFileSystem::remove_private_temporary_folder();
        if (m_had_tmpdir)
            setenv("TMPDIR", m_previous_tmpdir.c_str(), 1);
        else
            unsetenv("TMPDIR");
        // With an error code argument remove_all does not throw for file system errors, so a
        // failed cleanup does not fail the test.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    std::string path(const std::string& name) const { return m_folder + "/" + name; }
    void put(const std::string& name, const std::string& content) const
    {
        // The temporary stream is closed at the end of the statement, so the content is in the
        // file when the function returns.
        std::ofstream(path(name), std::ios::binary) << content;
    }
    std::string get(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const
    {
        // symlink_status looks at the entry itself, so even a link whose target is gone counts as
        // existing.
        return fs::exists(fs::symlink_status(path(name)));
    }
    // `stat -c <format>` of the item.
    std::string stat_of(const std::string& name, const char* format) const
    {
        return peer(std::string("stat -c '") + format + "' '" + path(name) + "'");
    }

    std::string m_folder;
    std::string m_previous_tmpdir;
    // Tells an unset TMPDIR from an empty one, so that TearDown restores exactly what was there.
    bool m_had_tmpdir = false;
};

// ---- Open: refusals and dispositions ---------------------------------------------------

TEST_F(CZUBFileTest, OpenRefusesImpossibleRequests)
{
    put("existing", "keep me");
    // Each case must be refused before anything is created or changed. 1023 means that no
    // disposition bit (0x08 to 0x80) is given, and further bits such as 0x800 do not replace one.
    // 1038 means that the access bits do not fit: 0, 5 and 7 are refused even with 0x20, and read
    // access alone is refused with the creating bits 0x08 and 0x40. 1003 means that the file has
    // no name.
    struct Case
    {
        const char* name; // null: no name
        std::uint32_t flags;
        int code;
        std::string message;
    };
    const std::string missing_message =
        "System error (File system item not found) for item " + path("missing");
    const std::vector<Case> cases = {
        {"existing", 1, 1023, "no open mode specified at all"},
        {"existing", 0x200 | 0x400 | 0x800 | 0x1000 | 3, 1023, "no open mode specified at all"},
        {"existing", 0x08 | 1, 1038, ""},
        {"existing", 0x10 | 4, 1038, ""},
        {"existing", 0x40 | 1, 1038, ""},
        {"existing", 0x20 | 5, 1038, ""},
        {"existing", 0x20 | 0, 1038, ""},
        {"existing", 0x20 | 7, 1038, ""},
        {nullptr, 0x20 | 1, 1003, ""},
        {nullptr, 0x40 | 2, 1003, ""},
        {"existing", 0x10 | 2, 1049,
         "System error (File or folder already exists) for item " + path("existing")},
        {"missing", 0x80 | 2, 1064, missing_message},
        {"missing", 0x20 | 1, 1064, missing_message},
        {"missing", 0x20 | 2, 1064, missing_message},
        {"missing", 0x20 | 6, 1064, missing_message},
        {"no-folder/x", 0x40 | 2, 1064,
         "System error (File system item not found) for item " + path("no-folder/x")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << (c.name ? c.name : "(no name)") << " flags 0x" << std::hex << c.flags);
        CZUBFile file;
        if (c.name)
            file.set_name(text(path(c.name)));
        EXPECT_EQ(file.Open(c.flags).code(), c.code);
        // The empty messages count too: a case with a bare code follows cases with a text, so a
        // message left over from an earlier refusal would show here.
        EXPECT_EQ(pending_message(), c.message);
        EXPECT_FALSE(file.is_open());
    }
    // A refused open must not have truncated the existing file on its way to the error.
    EXPECT_EQ(get("existing"), "keep me");
    EXPECT_FALSE(exists("missing"));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1)
        << "nothing created";
}

TEST_F(CZUBFileTest, DispositionsOnExistingAndMissingFiles)
{
    // The content left after writing "NEW" shows what Open did. With access 3 the old bytes stay
    // and the first three are overwritten ("NEW content"); with access 2 the file is emptied first
    // ("NEW"); with access 6 the text goes to the end ("old contentNEW"). `created` is expected
    // only where the file was missing.
    struct Case
    {
        std::uint32_t flags;
        bool existing;
        std::string expected_content; // after writing "NEW" (when writable) and closing
        bool created;
    };
    // Existing files hold "old content".
    const std::vector<Case> cases = {
        {0x40 | 3, true, "NEW content", false},
        {0x40 | 2, true, "NEW", false},
        {0x40 | 3, false, "NEW", true},
        {0x40 | 2, false, "NEW", true},
        {0x08 | 2, true, "NEW", false},
        {0x08 | 3, false, "NEW", true},
        {0x80 | 2, true, "NEW", false},
        {0x10 | 2, false, "NEW", true},
        {0x20 | 3, true, "NEW content", false},
        {0x20 | 2, true, "NEW", false},
        {0x20 | 6, true, "old contentNEW", false},
        {0x40 | 6, true, "old contentNEW", false},
        {0x10 | 0x20 | 3, true, "NEW content", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags
                                        << (c.existing ? " existing" : " missing"));
        // Removing a file that is not there is no error, so every case starts from a known state,
        // whatever the one before it left.
        fs::remove(path("f"));
        if (c.existing)
            put("f", "old content");
        CZUBFile file(text(path("f")));
        ASSERT_EQ(file.Open(c.flags).code(), 0);
        EXPECT_EQ(file.is_created(), c.created);
        // The flags are handed back as given, even where the existing file made the creating bit
        // needless.
        EXPECT_EQ(file.get_flags(), c.flags);
        std::uint64_t written = 0;
        EXPECT_EQ(file.Write("NEW", 3, &written).code(), 0);
        EXPECT_EQ(written, 3u);
        EXPECT_EQ(file.Close().code(), 0);
        EXPECT_EQ(get("f"), c.expected_content);
    }
}

TEST_F(CZUBFileTest, ShareModesOpenExistingFileForReading)
{
    put("f", "shared text");
    // Both values contain 0x20 | 1, an existing file opened for reading; they differ only in
    // whether 0x400 joins 0x200.
    for (std::uint32_t flags : {0x221u, 0x621u})
    {
        CZUBFile file(text(path("f")));
        ASSERT_EQ(file.Open(flags).code(), 0);
        char buffer[32] = {};
        std::uint64_t read = 0;
        EXPECT_EQ(file.Read(buffer, sizeof buffer, &read).code(), 0);
        EXPECT_EQ(std::string(buffer, read), "shared text");
        // Read access only.
        EXPECT_TRUE(file.Write("x", 1).is_failure());
    }
}

// ---- Scratch files and discard on close --------------------------------------------------

TEST_F(CZUBFileTest, DiscardRemovesOnlyFilesThisOpenCreated)
{
    // A file is removed only if this open created it and it was not validated. Close, Abort and
    // the destructor all discard it; Validate keeps it. A file that existed before stays in all
    // four cases.
    struct Case
    {
        bool existing;
        int ending; // 0 Close, 1 Validate, 2 Abort, 3 destructor
        bool remains;
    };
    const std::vector<Case> cases = {
        {false, 0, false}, {false, 1, true}, {false, 2, false}, {false, 3, false},
        {true, 0, true},   {true, 1, true},  {true, 2, true},   {true, 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << (c.existing ? "existing" : "new") << " ending " << c.ending);
        fs::remove(path("scratch"));
        if (c.existing)
            put("scratch", "someone else's data");
        {
            CZUBFile file(text(path("scratch")));
            ASSERT_EQ(file.Open(0x08 | 0x800 | 2).code(), 0);
            ASSERT_EQ(file.Write("abc", 3).code(), 0);
            // A read-only file is still removed.
            chmod(path("scratch").c_str(), 0444);
            // Stays at code 0 for ending 3, where no call is made and the end of the block
            // destroys `file`. That is why the checks on disk come after the block.
            ZubError result;
            if (c.ending == 0)
                result = file.Close();
            else if (c.ending == 1)
                result = file.Validate();
            else if (c.ending == 2)
                result = file.Abort();
            EXPECT_EQ(result.code(), 0);
        }
        EXPECT_EQ(exists("scratch"), c.remains);
        if (c.remains)
        {
            // Size 3 also shows that Abort does not bring the old content back: the truncation
            // done by Open is final.
            EXPECT_EQ(stat_of("scratch", "%s"), "3") << "truncated, then written";
        }
    }
}

TEST_F(CZUBFileTest, TemporaryNameMakesPrivateScratchFile)
{
    CZUBFile file;
    // 0x100 lets Open choose the name itself, so the object needs none beforehand, and the name
    // can be asked for only after Open.
    ASSERT_EQ(file.Open(0x100 | 0x800 | 0x40 | 2).code(), 0);
    const std::string name = utf8_text(file.get_name());
    const std::string private_folder = utf8_text(ZubFileSystem::get_private_temporary_folder());
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(private_folder.rfind(m_folder + "/vindle-", 0), 0u) << private_folder;
    EXPECT_EQ(peer("stat -c %a '" + private_folder + "'"), "700");
    EXPECT_EQ(name.rfind(private_folder + "/zub", 0), 0u) << name;
    EXPECT_TRUE(file.is_created());
    // Owner-only rights, 600 for the file and 700 for its folder, keep the scratch data from other
    // users.
    EXPECT_EQ(peer("stat -c '%a %s' '" + name + "'"), "600 0");
    ASSERT_EQ(file.Write("data", 4).code(), 0);
    // The size is already 4 without Flush or Close, so written bytes go to the system at once and
    // do not wait in the object.
    EXPECT_EQ(peer("stat -c %s '" + name + "'"), "4");
    EXPECT_EQ(file.Close().code(), 0);
    EXPECT_FALSE(fs::exists(name)) << "a discarded scratch file is removed";

    // Kept by Validate.
    CZUBFile kept;
    // Validate ends the use of the file and cancels the discard that 0x800 asked for, while the
    // object keeps the name.
    ASSERT_EQ(kept.Open(0x100 | 0x800 | 0x10 | 2).code(), 0);
    EXPECT_EQ(utf8_text(kept.get_name()).rfind(private_folder + "/zub", 0), 0u);
    EXPECT_EQ(kept.Validate().code(), 0);
    EXPECT_TRUE(fs::exists(utf8_text(kept.get_name())));

    // Read access: the scratch file is readable only, and a refused access creates nothing.
    CZUBFile reader;
    EXPECT_EQ(reader.Open(0x100 | 0x10 | 1).code(), 1038);
    // 0x20 normally needs an existing file, but together with 0x100 Open first makes the scratch
    // file, so this succeeds where 0x10 | 1 was refused.
    ASSERT_EQ(reader.Open(0x100 | 0x800 | 0x20 | 1).code(), 0);
    EXPECT_TRUE(reader.Write("x", 1).is_failure());
    char byte;
    // The new file is empty, so the first read meets its end and returns the warning 1.
    EXPECT_EQ(reader.Read(&byte, 1).code(), 1);
    const std::string reader_name = utf8_text(reader.get_name());
    EXPECT_EQ(reader.Close().code(), 0);
    EXPECT_FALSE(fs::exists(reader_name));
    // The iterator does not descend, so the single entry is the private folder itself; nothing was
    // left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1)
        << "only the validated scratch file stays";
}

// Exclusive creation decides "created": under strace, opening an existing file with
// 0x08 | 0x800 first fails an O_CREAT|O_EXCL open with EEXIST, truncates only then, and
// Close removes nothing.
TEST_F(CZUBFileTest, ExclusiveCreationBeforeTruncationUnderStrace)
{
    // The test starts its own program again, and this variable selects the child's part. The child
    // must return here, or it would start a further trace.
    if (const char* target = std::getenv("CZUBFILE_STRACE_TARGET"))
    {
        // Run by the parent below under strace.
        CZUBFile file(text(target));
        ASSERT_EQ(file.Open(0x08 | 0x800 | 2).code(), 0);
        ASSERT_EQ(file.Close().code(), 0);
        return;
    }
    put("f", "existing");
    const std::string log = path("strace.log");
    // The link leads to the running test program, so the child is the same build wherever it is
    // installed.
    const std::string self = fs::read_symlink("/proc/self/exe");
    int status = -1;
    vindle_test::run_command("CZUBFILE_STRACE_TARGET='" + path("f") +
                                 "' strace -f -e trace=openat,unlink,unlinkat -o '" + log + "' '" +
                                 self +
                                 "' --gtest_filter=CZUBFileTest."
                                 "ExclusiveCreationBeforeTruncationUnderStrace >/dev/null 2>&1",
                             &status);
    // strace may not be installed or allowed to trace, as in many containers; the test is then
    // skipped and does not fail.
    if (status != 0 || !exists("strace.log"))
        GTEST_SKIP() << "strace cannot trace here";
    std::vector<std::string> calls;
    std::ifstream in(log);
    // strace prints paths in quotes. Looking for the path with both quotes drops the loader's
    // calls and longer paths that merely begin the same way.
    for (std::string line; std::getline(in, line);)
        if (line.find("\"" + path("f") + "\"") != std::string::npos)
            calls.push_back(line);
    // Calls to unlink are traced as well, so exactly two lines also prove that the file was not
    // removed on Close.
    ASSERT_EQ(calls.size(), 2u) << testing::PrintToString(calls);
    EXPECT_THAT(calls[0], testing::HasSubstr("O_CREAT|O_EXCL"));
    EXPECT_THAT(calls[0], testing::HasSubstr("EEXIST"));
    EXPECT_THAT(calls[1], testing::HasSubstr("O_TRUNC"));
    EXPECT_THAT(calls[1], testing::Not(testing::HasSubstr("O_EXCL")));
    EXPECT_TRUE(exists("f"));
    EXPECT_EQ(get("f"), "");
}

// ---- Transfers ---------------------------------------------------------------------------

TEST_F(CZUBFileTest, WrittenBytesMatchPeersAndReadBack)
{
    // The extra 17 bytes keep the size from being a multiple of any usual block size, so the last
    // transfer is a partial one.
    const std::string data = pattern(3 * 1024 * 1024 + 17);
    put("reference", data);
    CZUBFile file(text(path("copy")));
    ASSERT_EQ(file.Open(0x08 | 3).code(), 0);
    std::uint64_t written = 0;
    ASSERT_EQ(file.Write(data.data(), data.size(), &written).code(), 0);
    EXPECT_EQ(written, data.size());
    EXPECT_EQ(file.Length(), data.size());
    std::uint64_t position = 0;
    EXPECT_EQ(file.Tell(position).code(), 0);
    EXPECT_EQ(position, data.size());
    // Flush comes before the outside tools look at the file, which is still open at that point.
    ASSERT_EQ(file.Flush().code(), 0);
    // cmp prints nothing when the files are equal, so the echo provides a text to compare; a
    // difference also fails through the status.
    EXPECT_EQ(peer("cmp '" + path("reference") + "' '" + path("copy") + "' && echo same"), "same");
    EXPECT_EQ(stat_of("copy", "%s"), std::to_string(data.size()));

    // Seeks from each origin, then reads.
    struct SeekCase
    {
        std::int64_t offset;
        CFileSeekMode mode;
        std::uint64_t expected;
    };
    // The order matters, because the second seek starts from the first: 10, then 10 + 5 = 15. The
    // third counts back from the end and leaves exactly 100 bytes to read.
    for (const SeekCase& s :
         {SeekCase{10, CFileSeekFromStart, 10}, SeekCase{5, CFileSeekFromCurrent, 15},
          SeekCase{-100, CFileSeekFromEnd, data.size() - 100}})
    {
        std::uint64_t reached = 0;
        EXPECT_EQ(file.Seek(s.offset, s.mode, &reached).code(), 0);
        EXPECT_EQ(reached, s.expected);
    }
    std::string back(200, '\0');
    std::uint64_t read = 0;
    EXPECT_EQ(file.Read(back.data(), back.size(), &read).code(), 0);
    EXPECT_EQ(read, 100u) << "a read may deliver fewer bytes than asked";
    EXPECT_EQ(back.substr(0, 100), data.substr(data.size() - 100));

    // At the end: nothing and the warning 1; a count of 0 reads nothing, result 0.
    EXPECT_EQ(file.Read(back.data(), 100, &read).code(), 1);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(file.Read(back.data(), 0, &read).code(), 0);
    EXPECT_EQ(read, 0u);

    // Unknown origin and a position before the start.
    EXPECT_EQ(file.Seek(0, static_cast<CFileSeekMode>(3)).code(), 1023);
    EXPECT_EQ(file.Seek(-1, CFileSeekFromStart).code(), 1023);
    EXPECT_EQ(pending_message(), "System error (Invalid parameter) for item " + path("copy"));
    EXPECT_EQ(file.Tell(position).code(), 0);
    EXPECT_EQ(position, data.size()) << "failed seeks leave the position";

    // The whole file through ReadAt and ReadExactly.
    std::string whole(data.size(), '\0');
    // Reading 0 bytes at offset 0 still moves the position to the start. ReadExactly continues
    // from there, and without that move it would begin at the end of the file.
    EXPECT_EQ(file.ReadAt(0, whole.data(), 0).code(), 0);
    EXPECT_EQ(file.ReadExactly(whole.data(), whole.size()).code(), 0);
    EXPECT_EQ(whole, data);
}

TEST_F(CZUBFileTest, LengthIsTheRecordedSize)
{
    // A sparse file has no blocks, yet its length is its size.
    peer("truncate -s 10M '" + path("sparse") + "'");
    CZUBFile sparse(text(path("sparse")));
    ASSERT_EQ(sparse.Open(0x20 | 1).code(), 0);
    EXPECT_EQ(sparse.Length(), std::uint64_t(10) * 1024 * 1024);
    EXPECT_EQ(std::to_string(sparse.Length()), stat_of("sparse", "%s"));

    CZUBFile closed;
    // All bits set means that the length is unknown, as for a file that is not open or, further
    // down, for a pipe.
    EXPECT_EQ(closed.Length(), ~std::uint64_t(0));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    CZUBFile pipe_end;
    ASSERT_EQ(pipe_end.attach_descriptor(fds[0]).code(), 0);
    // attach_descriptor works on a duplicate, so the test closes its own two ends and the object
    // still has an open one.
    close(fds[0]);
    close(fds[1]);
    EXPECT_EQ(pipe_end.Length(), ~std::uint64_t(0));
}

TEST_F(CZUBFileTest, BreakerStopsTransfersAndFollowsProgress)
{
    put("f", "0123456789");
    CZUBFile file(text(path("f")));
    ASSERT_EQ(file.Open(0x20 | 3).code(), 0);
    MockBreaker breaker;
    EXPECT_EQ(file.set_breaker(&breaker).code(), 0);
    EXPECT_EQ(file.get_breaker(), &breaker);
    ASSERT_EQ(file.Seek(4, CFileSeekFromStart).code(), 0);

    // An answer of false stops the transfer before the first byte: the code is 1004, and the
    // position, the file and the buffer all stay as they were.
    EXPECT_CALL(breaker, viod_yield()).WillRepeatedly(Return(false));
    EXPECT_CALL(breaker, viod_report_progress(_)).Times(0);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // Starts at 99 so that 0 can only have been stored by the call, which shows that the count is
    // set on failure too.
    std::uint64_t count = 99;
    EXPECT_EQ(file.Read(buffer, 4, &count).code(), 1004);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(file.Write("ABCD", 4, &count).code(), 1004);
    EXPECT_EQ(count, 0u);
    std::uint64_t position = 0;
    EXPECT_EQ(file.Tell(position).code(), 0);
    EXPECT_EQ(position, 4u);
    EXPECT_EQ(get("f"), "0123456789");
    EXPECT_EQ(std::string(buffer, 4), "xxxx");
    // Ends the rule that answers false each time, so that the expectations below start afresh.
    testing::Mock::VerifyAndClearExpectations(&breaker);

    {
        // The hook is asked before each transfer and told afterwards. The progress is the position
        // in the file, not the size of the transfer: 4 + 3 = 7 after the read, then 7 + 2 = 9
        // after the write.
        testing::InSequence in_order;
        EXPECT_CALL(breaker, viod_yield()).WillOnce(Return(true));
        EXPECT_CALL(breaker, viod_report_progress(7));
        EXPECT_CALL(breaker, viod_yield()).WillOnce(Return(true));
        EXPECT_CALL(breaker, viod_report_progress(9));
    }
    EXPECT_EQ(file.Read(buffer, 3).code(), 0);
    EXPECT_EQ(std::string(buffer, 3), "456");
    EXPECT_EQ(file.Write("AB", 2).code(), 0);
    // The breaker is declared after the file and so is destroyed before it; taking it out keeps
    // the file from holding a pointer to a dead object.
    EXPECT_EQ(file.set_breaker(nullptr).code(), 0);
    EXPECT_EQ(file.Close().code(), 0);
    EXPECT_EQ(get("f"), "0123456AB9");
}

TEST_F(CZUBFileTest, AttachedStandardInputIsSequential)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Keeps the real standard input while descriptor 0 is lent to the pipe.
    const int saved = dup(0);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2(fds[0], 0), 0);
    close(fds[0]);
    CZUBFile input;
    const ZubError attached = input.attach_descriptor(0);
    // Restored before any check, so that a failing ASSERT cannot leave the test process with the
    // pipe as its input. `input` is not affected, because it holds its own duplicate.
    dup2(saved, 0);
    close(saved);
    ASSERT_EQ(attached.code(), 0);
    ASSERT_EQ(write(fds[1], "from stdin", 10), 10);
    // With the last writing end closed, the second read below sees the end and returns 1 instead
    // of waiting.
    close(fds[1]);

    // The access follows from the descriptor's number: 0 is taken for reading (1) and descriptor 1
    // for appending (6). The top bit is set in both.
    EXPECT_EQ(input.get_flags(), 0x80000001u);
    EXPECT_FALSE(input.IsSeekable());
    MockBreaker breaker;
    input.set_breaker(&breaker);
    EXPECT_CALL(breaker, viod_yield()).WillRepeatedly(Return(true));
    // A sequential input has no position to report, so the breaker is still asked but never told
    // about progress.
    EXPECT_CALL(breaker, viod_report_progress(_)).Times(0);
    char buffer[32];
    std::uint64_t read = 0;
    EXPECT_EQ(input.Read(buffer, sizeof buffer, &read).code(), 0);
    EXPECT_EQ(std::string(buffer, read), "from stdin");
    EXPECT_EQ(input.Read(buffer, sizeof buffer, &read).code(), 1);
    EXPECT_EQ(read, 0u);
    input.set_breaker(nullptr);

    CZUBFile output;
    ASSERT_EQ(output.attach_descriptor(1).code(), 0);
    EXPECT_EQ(output.get_flags(), 0x80000006u);
    EXPECT_FALSE(output.IsSeekable());
    EXPECT_NE(output.get_descriptor(), 1) << "a duplicate, closed on its own";

    CZUBFile bad(text(path("name")));
    // The name is used in the message although no file was opened under it. The expected text is
    // built with get_message, so it follows the wording for 1019.
    EXPECT_EQ(bad.attach_descriptor(-1).code(), 1019);
    EXPECT_EQ(pending_message(), "System error (" + utf8_text(ZubError::get_message(1019)) +
                                     ") for item " + path("name"));
    EXPECT_FALSE(bad.is_open());
}

// A handler may run in the middle of any instruction of the test, so the counter has to be atomic.
// It only counts, so no ordering is needed.
std::atomic<int> g_interruptions{0};

extern "C" void count_interruption(int)
{
    g_interruptions.fetch_add(1, std::memory_order_relaxed);
}

TEST_F(CZUBFileTest, WriteIntoSlowPipeDeliversEveryByteDespiteSignals)
{
    // No SA_RESTART: the signal cuts the blocked write short (partial write or EINTR).
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = count_interruption;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    // Reset so that repeated runs in the same process count only their own signals.
    g_interruptions = 0;

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // 1 MiB is far more than a pipe usually holds, so Write must block and continue many times.
    const std::string data = pattern(1024 * 1024);
    std::string received;
    // Taken on the test's own thread, because the signals have to reach the thread that is blocked
    // in Write, not the reader.
    const pthread_t writer = pthread_self();
    std::thread reader(
        [&]
        {
            char buffer[4096];
            // The loop ends when read returns 0, which happens only once every writing end is
            // closed. Every eighth chunk sends a signal, and the short sleep keeps the pipe full
            // so that the writer is likely to be waiting.
            for (int chunk = 0;; ++chunk)
            {
                const ssize_t n = read(fds[0], buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                received.append(buffer, static_cast<std::size_t>(n));
                if (chunk % 8 == 0)
                    pthread_kill(writer, SIGUSR1);
                usleep(20);
            }
        });

    CZUBFile file;
    ASSERT_EQ(file.attach_descriptor(fds[1]).code(), 0);
    // Leaves the object's duplicate as the only writing end. If this one stayed open, the reader
    // would never see the end and join would wait forever.
    close(fds[1]);
    std::uint64_t written = 0;
    const ZubError result = file.Write(data.data(), data.size(), &written);
    EXPECT_EQ(file.Close().code(), 0);
    reader.join();
    close(fds[0]);
    // The old action returns only after join, since the reader may send signals until its end and
    // the default action of SIGUSR1 ends the process.
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_EQ(result.code(), 0);
    EXPECT_EQ(written, data.size());
    // Without at least one signal the test would not have tried what it is meant to try.
    EXPECT_GT(g_interruptions.load(), 0);
    // Compared as a condition, so that a failure does not print both texts of 1 MiB.
    EXPECT_TRUE(received == data) << "received " << received.size() << " bytes";
}

TEST_F(CZUBFileTest, WriteFailureIsDescribedWithBytesWritten)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // With no reading end left, a write fails with EPIPE. The system also sends SIGPIPE, which
    // would end the process, so it is ignored for the length of the test.
    close(fds[0]);
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    CZUBFile file(text(path("pipe")));
    ASSERT_EQ(file.attach_descriptor(fds[1]).code(), 0);
    close(fds[1]);
    std::uint64_t written = 99;
    EXPECT_EQ(file.Write("abc", 3, &written).code(), 1001) << "EPIPE is unlisted";
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(pending_message(), "System error (" + utf8_text(ZubError::get_message(1001)) +
                                     ") for item " + path("pipe"));
    std::signal(SIGPIPE, previous);
}

// Read-ahead advice: silent on a regular file; on a FIFO, which takes no advice, a debug
// message and the read stands.
class CaptureLog : public wxLog
{
public:
    std::vector<std::pair<wxLogLevel, std::string>> records;

protected:
    // Keeps the records in place of showing them, so that both their level and their number can be
    // checked.
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        records.emplace_back(level, message.utf8_string());
    }
};

TEST_F(CZUBFileTest, ReadAheadAdviceAndItsFailure)
{
    const std::string data = pattern(200000);
    put("plain", data);
    peer("mkfifo '" + path("fifo") + "'");
    CaptureLog capture;
    // Returns the former target, which has to be put back before `capture`, a local object, goes
    // out of scope.
    wxLog* previous = wxLog::SetActiveTarget(&capture);

    CZUBFile plain(text(path("plain")));
    // The bit 0x1000 asks for the advice; the data read must be the same with or without it.
    ASSERT_EQ(plain.Open(0x1000 | 0x20 | 1).code(), 0);
    std::string back(data.size(), '\0');
    EXPECT_EQ(plain.ReadExactly(back.data(), back.size()).code(), 0);
    EXPECT_TRUE(back == data);
    EXPECT_TRUE(capture.records.empty());

    // Read and write access opens a FIFO without waiting for a peer.
    CZUBFile fifo(text(path("fifo")));
    ASSERT_EQ(fifo.Open(0x1000 | 0x20 | 3).code(), 0);
    // The same object writes and then reads, so the text waits in the FIFO and no second process
    // is needed.
    ASSERT_EQ(fifo.Write("through", 7).code(), 0);
    char buffer[16];
    std::uint64_t read = 0;
    EXPECT_EQ(fifo.Read(buffer, sizeof buffer, &read).code(), 0);
    EXPECT_EQ(std::string(buffer, read), "through");

    wxLog::SetActiveTarget(previous);
    // The single record belongs to the FIFO, because the list was still empty after the plain file
    // had been read.
    ASSERT_EQ(capture.records.size(), 1u);
    EXPECT_EQ(capture.records[0].first, wxLOG_Debug);
    EXPECT_EQ(capture.records[0].second, "failed to advise about next block read");
}

// ---- The file as an item -------------------------------------------------------------------

TEST_F(CZUBFileTest, TakeOverMovesTheOpenFile)
{
    put("a", "content of a");
    put("b", "content of b");
    CZUBFile first(text(path("a")));
    ASSERT_EQ(first.Open(0x20 | 1).code(), 0);
    CZUBFile second(text(path("b")));
    ASSERT_EQ(second.Open(0x40 | 0x800 | 3).code(), 0);
    MockBreaker breaker;
    second.set_breaker(&breaker);

    // `first` gives up its own open file and receives the name, the flags and the open state of
    // `second`. The breakers do not move: each object keeps its own.
    first.take_over(second);
    EXPECT_FALSE(second.is_open());
    EXPECT_TRUE(second.get_name().is_empty());
    EXPECT_EQ(second.get_flags(), 0u);
    EXPECT_EQ(second.get_breaker(), &breaker);
    EXPECT_EQ(first.get_breaker(), nullptr);
    EXPECT_EQ(utf8_text(first.get_name()), path("b"));
    EXPECT_EQ(first.get_flags(), 0x40u | 0x800u | 3u);
    char buffer[32];
    std::uint64_t read = 0;
    EXPECT_EQ(first.Read(buffer, sizeof buffer, &read).code(), 0);
    EXPECT_EQ(std::string(buffer, read), "content of b");
    // Neither file was made by these opens: discard removes nothing.
    EXPECT_EQ(first.Close().code(), 0);
    // Closing an object that has nothing open is no error.
    EXPECT_EQ(second.Close().code(), 0);
    EXPECT_TRUE(exists("a"));
    EXPECT_TRUE(exists("b"));

    // A scratch file keeps its created mark, so the new owner still discards it.
    CZUBFile scratch(text(path("s")));
    ASSERT_EQ(scratch.Open(0x10 | 0x800 | 2).code(), 0);
    CZUBFile owner;
    owner.take_over(scratch);
    // `scratch` no longer owns the file, so its Close must not discard it; the removal happens
    // only when `owner` closes.
    EXPECT_EQ(scratch.Close().code(), 0);
    EXPECT_TRUE(exists("s"));
    EXPECT_EQ(owner.Close().code(), 0);
    EXPECT_FALSE(exists("s"));
}

TEST_F(CZUBFileTest, NamedFileOperations)
{
    put("f", "x");
    peer("touch -d '2021-03-04 05:06:07 UTC' '" + path("f") + "'");
    CZUBFile file(text(path("f")));
    ZubDate date;
    EXPECT_EQ(file.get_modification_date(date).code(), 0);
    // stat gives seconds since 1970, and that day is number 25569 when counting from 30 December
    // 1899. The time set above therefore becomes about 44259.2126.
    const double expected = std::stod(stat_of("f", "%Y")) / 86400.0 + 25569.0;
    EXPECT_DOUBLE_EQ(date.to_double(), expected);

    ASSERT_EQ(file.Open(0x20 | 1).code(), 0);
    // Renaming an open file also closes it, so it has to be opened again before further use;
    // delete_file below does the same.
    EXPECT_EQ(file.rename_to(text(path("g")), false).code(), 0);
    EXPECT_FALSE(file.is_open());
    EXPECT_FALSE(exists("f"));
    EXPECT_TRUE(exists("g"));

    EXPECT_EQ(file.set_name(text(path("g"))).code(), 0);
    ASSERT_EQ(file.Open(0x20 | 1).code(), 0);
    EXPECT_EQ(file.delete_file().code(), 0);
    EXPECT_FALSE(file.is_open());
    EXPECT_FALSE(exists("g"));
    ZubDate untouched;
    // The file is gone, so the result is 1064 and the caller's date stays null.
    EXPECT_EQ(file.get_modification_date(untouched).code(), 1064);
    EXPECT_TRUE(untouched.is_null());

    // A name that is not UTF-8 reaches its file byte for byte.
    const std::string latin = path("caf\xE9");
    std::ofstream(latin) << "bytes";
    CZUBFile raw(text(latin));
    ASSERT_EQ(raw.Open(0x20 | 1).code(), 0);
    EXPECT_EQ(raw.Length(), 5u);
}

} // namespace
