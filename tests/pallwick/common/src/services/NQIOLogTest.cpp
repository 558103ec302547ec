/*
 * Checks the log target that writes library records to a file, by reading back the bytes it leaves
 * there. A test opens a CZUBFile, gives it to an NQIOLog, sends records directly or through the
 * library's log functions, and destroys the log before reading the file. record_texts() then
 * splits the bytes after a signature into records and fails on anything left over. The last test
 * passes the log between an interface's zones and the library's active target.
 */
#include "pallwick/common/src/services/NQIOLog.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "tests/pallwick/common/src/services/NQUserInterfaceFakes.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestLocale.h"
#include "tests/support/TestProcess.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

using vindle_test::FakeUserInterface;
using vindle_test::ScopedActiveTarget;

namespace
{

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A descriptor on `path` opened for appending (made when missing).
CZUBFile* open_for_append(const std::string& path)
{
    auto* file = new CZUBFile(ZubDescStr(path.c_str()));
    // A non-fatal check, since GoogleTest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_EQ(0, file->Open(CZUBFile::access_append_write | CZUBFile::flag_open_always).code());
    return file;
}

// The records of `bytes` after one signature: each line "<stamp>: <stamp>: <text>" with CR LF.
std::vector<std::string> record_texts(const std::string& bytes)
{
    // The third group takes the text up to the CR LF and allows neither character inside it, so
    // one match is exactly one line.
    static const std::regex line(R"((\d\d:\d\d:\d\d): (\d\d:\d\d:\d\d): ([^\r\n]*)\r\n)");
    std::vector<std::string> texts;
    auto it = std::sregex_iterator(bytes.begin(), bytes.end(), line);
    std::size_t covered = 0;
    for (; it != std::sregex_iterator(); ++it)
    {
        texts.push_back((*it)[3].str());
        // The search skips over bytes that do not match, so the matched lengths are added up. A
        // second signature among the records, for instance, would leave the sum 3 bytes short.
        covered += std::size_t(it->length());
    }
    EXPECT_EQ(bytes.size(), covered) << "every byte belongs to a record line";
    return texts;
}

class NQIOLogTest : public ::testing::Test
{
protected:
    vindle_test::ScopedZone zone{"UTC"};
};

TEST_F(NQIOLogTest, WritesSignatureAndOneCrLfLinePerRecord)
{
    vindle_test::TempFile file("");
    {
        // The inner scope destroys the log before its file is read.
        NQIOLog log(open_for_append(file.path), true);
        wxLogRecordInfo info;
        info.timestampMS = wxGetUTCTimeMillis().GetValue();
        log.LogRecord(wxLOG_Message, "first", info);
        log.LogRecord(wxLOG_Error, "broken \xc3\xa9t\xc3\xa9", info);
        EXPECT_FALSE(log.has_failed());
    }
    const std::string bytes = read_file(file.path);
    ASSERT_EQ("\xEF\xBB\xBF", bytes.substr(0, 3));
    // An error gets the prefix "Error: ", while a plain message gets none.
    EXPECT_EQ((std::vector<std::string>{"first", "Error: broken \xc3\xa9t\xc3\xa9"}),
              record_texts(bytes.substr(3)));

    // od puts a blank before the first byte, which substr(1) removes.
    EXPECT_EQ("ef bb bf", vindle_test::run("od -An -tx1 -N3 " + vindle_test::shell_quoted(file.path)).substr(1));
    const std::string type = vindle_test::run("file -b " + vindle_test::shell_quoted(file.path));
    EXPECT_NE(std::string::npos, type.find("UTF-8 (with BOM)")) << type;
    EXPECT_NE(std::string::npos, type.find("CRLF line terminators")) << type;
    // Starts at -1 so that a status that was never filled in cannot pass for success.
    int status = -1;
    vindle_test::run_command("iconv -f UTF-8 -t UTF-8 " + vindle_test::shell_quoted(file.path) +
                                 " >/dev/null",
                             &status);
    EXPECT_EQ(0, status);
}

// Appending writes the signature again where the new run begins.
TEST_F(NQIOLogTest, AppendingWritesTheSignatureAgain)
{
    vindle_test::TempFile file("");
    // Each pass opens the same file with a new log and destroys it, standing for two separate
    // runs.
    for (const char* text : {"run one", "run two"})
    {
        NQIOLog log(open_for_append(file.path), true);
        wxLogRecordInfo info;
        info.timestampMS = wxGetUTCTimeMillis().GetValue();
        log.LogRecord(wxLOG_Message, text, info);
    }
    const std::string bytes = read_file(file.path);
    // The search starts at 3 to step over the first signature. The records of the first run fill
    // the bytes from 3 up to the position found, and those of the second begin 3 bytes after it.
    const std::size_t second = bytes.find("\xEF\xBB\xBF", 3);
    ASSERT_NE(std::string::npos, second);
    ASSERT_EQ(0u, bytes.find("\xEF\xBB\xBF"));
    EXPECT_EQ(std::vector<std::string>{"run one"}, record_texts(bytes.substr(3, second - 3)));
    EXPECT_EQ(std::vector<std::string>{"run two"}, record_texts(bytes.substr(second + 3)));
}

// A write failure neither escapes nor stops the program: the log stops and says so once.
TEST_F(NQIOLogTest, WriteFailureStopsTheLogWithOneLineOnStandardError)
{
    // On Linux each write to this device fails as if the disk were full, while opening it
    // succeeds.
    auto* full = new CZUBFile(ZubDescStr("/dev/full"));
    ASSERT_EQ(0, full->Open(CZUBFile::access_write | CZUBFile::flag_open_existing).code());
    NQIOLog log(full, true);
    wxLogRecordInfo info;
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(log.LogRecord(wxLOG_Message, "lost", info));
    // The second record must be dropped silently, which is why the captured text holds exactly one
    // line feed.
    EXPECT_NO_THROW(log.LogRecord(wxLOG_Message, "lost too", info));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(log.has_failed());
    EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
    EXPECT_NE(std::string::npos, err.find("The log file stopped after a write error")) << err;
}

// The extra log of the command line: attached inside a zone of type 0, it becomes the active
// target when the zone ends and is captured again by the next zone. Each record appears once.
TEST_F(NQIOLogTest, ExtraLogAcrossZones)
{
    vindle_test::TempFile file("");
    bool previous_deleted = false;
    // The flag is set when the recording log is deleted, which makes the change of ownership
    // visible.
    ScopedActiveTarget scope(new vindle_test::RecordingLog(&previous_deleted));
    FakeUserInterface ui;

    ui.enter_progress_zone(0);
    auto* extra = new NQIOLog(open_for_append(file.path), true);
    ui.set_chained_log(extra);
    ui.do_chain_logging(true);
    EXPECT_TRUE(previous_deleted) << "the extra log replaces the captured target";
    wxLogMessage("in the first zone");
    ui.leave_progress_zone();
    EXPECT_EQ(extra, ScopedActiveTarget::active());
    // No zone is open, so this record reaches the file log directly, not through the interface.
    wxLogMessage("between zones");
    ui.enter_progress_zone(0);
    EXPECT_EQ(&ui, ScopedActiveTarget::active());
    EXPECT_EQ(extra, ui.get_chained_log());
    wxLogMessage("in the second zone");
    ui.leave_progress_zone();
    wxLogError("after the zones");
    // The file log is still the active target here, so the test takes it back and deletes it
    // before reading.
    delete scope.take_last();

    const std::string bytes = read_file(file.path);
    ASSERT_EQ("\xEF\xBB\xBF", bytes.substr(0, 3));
    // Comparing the full list proves both the order and that no record was written twice, once
    // directly and once through the chain.
    EXPECT_EQ((std::vector<std::string>{"in the first zone", "between zones",
                                        "in the second zone", "Error: after the zones"}),
              record_texts(bytes.substr(3)));
}

} // namespace
