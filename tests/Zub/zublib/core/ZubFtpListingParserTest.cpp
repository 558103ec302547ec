// ZubFtpListingParser: tables of lines per listing form (Unix, headers, DOS, VMS, "+",
// MLSD), names and headers that could steer a local path, feeding in chunks, the DOS-style
// writer read back, the recent-date rule, and GNU ls -l / ls -lR output as a real peer.
#include "Zub/zublib/core/ZubFtpListingParser.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubDateTools.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"
#include "tests/support/TestData.h"
#include "tests/support/TestLocale.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
using vindle_test::read_file;
using vindle_test::bytes_of;
using vindle_test::utf8;
using vindle_test::utf8_of;
using E = ZubFtpListingEntry;

// Limits comparisons to the three type bits, since attributes may carry other information too. A
// device line has none of them and compares as 0.
constexpr std::uint32_t TYPE_BITS = E::FOLDER | E::PLAIN_FILE | E::SYMBOLIC_LINK;
// Lies outside any date used in the tables, so it can mark a row whose date is not compared.
constexpr std::int64_t NO_DATE = std::numeric_limits<std::int64_t>::min();
// The size of an entry whose listing gives none. It differs from 0, which is a real size for an
// empty file.
constexpr std::uint64_t UNKNOWN = E::UNKNOWN_SIZE;

// Builds the expected seconds since 1970 by plain arithmetic, so no time zone can enter. For
// example, 12:30 adds 12 * 3600 + 30 * 60 = 45000 to the seconds of the day's start.
std::int64_t utc(std::int64_t year, int month, int day, int hour = 0, int minute = 0,
                 int second = 0)
{
    return Zub::DateTools::Calendar::days_from_civil(year, month, day) * 86400 + hour * 3600 +
           minute * 60 + second;
}

// Everything one parse_line call gives back. The tests look at the message only after a line that
// failed.
struct Parsed
{
    // No table expects -1, so a result that was never filled in cannot pass.
    int code = -1;
    bool made = false;
    E entry;
    std::string message;
};

Parsed parse(ZubFtpListingParser& parser, const std::string& line)
{
    Parsed result;
    result.code = parser.parse_line(utf8(line), result.made, result.entry);
    // Copied at once, because the description belongs to the thread and not to this call.
    result.message = utf8_of(ZubError::get_thread_description().message);
    return result;
}

// One expected outcome; -1 / NO_DATE / null texts mean "not checked".
struct Case
{
    std::string line;
    int code;
    bool made;
    // Type and size have no value for "not checked": both are compared whenever an entry is made,
    // so such a row has to state them.
    std::uint32_t type = 0;
    int permissions = -1;
    std::uint64_t size = 0;
    const char* name = nullptr;
    std::int64_t date = NO_DATE;
    int precision = -1;
    const char* target = nullptr;
    const char* owner = nullptr;
    const char* group = nullptr;
};

// A failed ASSERT leaves only this function, so the remaining rows of a table still run. The trace
// adds the listing line to each failure message.
void check(const Case& c, const Parsed& p)
{
    SCOPED_TRACE(c.line);
    ASSERT_EQ(c.code, p.code);
    ASSERT_EQ(c.made, p.made);
    // Without an entry there are no fields to compare; the code and the made flag were the whole
    // expectation.
    if (!c.made)
        return;
    EXPECT_EQ(c.type, p.entry.attributes & TYPE_BITS);
    if (c.permissions >= 0)
    {
        EXPECT_EQ(std::uint32_t(c.permissions), p.entry.get_permissions());
    }
    EXPECT_EQ(c.size, p.entry.size);
    if (c.name)
    {
        EXPECT_EQ(c.name, utf8_of(p.entry.name));
    }
    if (c.date != NO_DATE)
    {
        EXPECT_EQ(c.date, p.entry.modification_date.to_time_t(true));
    }
    if (c.precision >= 0)
    {
        EXPECT_EQ(c.precision, p.entry.time_precision);
    }
    if (c.target)
    {
        EXPECT_EQ(c.target, utf8_of(p.entry.link_target));
    }
    if (c.owner)
    {
        EXPECT_EQ(c.owner, utf8_of(p.entry.owner));
    }
    if (c.group)
    {
        EXPECT_EQ(c.group, utf8_of(p.entry.group));
    }
}

// Each row gets a new parser, so the line count, the current folder and earlier lines cannot
// influence it. Rows that depend on each other need a shared parser, as in HeaderLines.
void run_table(const std::vector<Case>& cases, int format = 0)
{
    for (const Case& c : cases)
    {
        ZubFtpListingParser parser;
        parser.set_format(format);
        check(c, parse(parser, c.line));
    }
}

// The bytes a memory stream holds.
std::string stream_bytes(ZubByteStream& stream)
{
    std::uint64_t length = 0;
    EXPECT_TRUE(stream.get_length(length));
    std::string bytes(length, '\0');
    // Some writers produce nothing, and then there is no byte to read.
    if (length)
    {
        EXPECT_TRUE(stream.read(0, bytes.data(), length));
    }
    return bytes;
}

// Feeds `chunks` one reader each (more may follow except for the last) and collects the
// entries (name, folder bit) with the current folder at each.
struct Fed
{
    // The first three lists run in parallel: index i names one entry, the folder it was found in
    // and its data. The failures list is separate and holds line numbers.
    std::vector<std::string> names;
    std::vector<std::string> folders;
    std::vector<E> entries;
    std::vector<int> failures;
};

// Calls feed until the chunk is used up, then moves to the next one. Only the parser lives across
// chunks, so whatever was cut at a chunk end has to be kept there.
Fed feed_chunks(ZubFtpListingParser& parser, const std::vector<std::string>& chunks)
{
    Fed fed;
    for (std::size_t i = 0; i < chunks.size(); ++i)
    {
        ZubByteStream stream;
        stream.attach_memory(chunks[i].data(), chunks[i].size());
        ZubTextStreamReader reader(&stream, 0, ZubEnc::utf8, false);
        // False only for the last chunk, which tells the parser that a final line without a
        // delimiter is complete.
        const bool more = i + 1 < chunks.size();
        // A parser that never reported the end of a chunk would fail the checks afterwards instead
        // of hanging the test.
        for (int guard = 0; guard < 100000; ++guard)
        {
            bool made = false;
            E entry;
            // Three outcomes matter here: 1 means that the reader is used up, a failure means one
            // unreadable line, and success without an entry means a header or a skipped line.
            const ZubError code = parser.feed(reader, more, made, entry);
            if (code == 1)
                break;
            if (code.is_failure())
            {
                // The count already includes the bad line, so it is that line's number, starting
                // from 1. Feeding goes on, because one bad line must not cost the rest.
                fed.failures.push_back(int(parser.get_line_count()));
                continue;
            }
            if (made)
            {
                fed.names.push_back(utf8_of(entry.name));
                // Taken now, since a later header changes the parser's current folder.
                fed.folders.push_back(utf8_of(parser.get_current_folder()));
                fed.entries.push_back(entry);
            }
        }
    }
    return fed;
}

// Cuts by bytes without regard for lines or characters; the last piece may be shorter. n must be
// at least 1, or the loop would not advance.
std::vector<std::string> split_every(const std::string& text, std::size_t n)
{
    std::vector<std::string> chunks;
    for (std::size_t at = 0; at < text.size(); at += n)
        chunks.push_back(text.substr(at, n));
    return chunks;
}
} // namespace

TEST(ZubFtpListingParser, UnixLines)
{
    // Code 0 with made is an entry, code 0 without it is a line passed over, and 1090 is a line
    // that started like a known form but could not be finished. The precision is in milliseconds:
    // a date with a year but no time is exact to a day, 86400000.
    const std::vector<Case> cases = {
        {"total 12", 0, false},
        {"drwxr-xr-x 2 user group 4096 Mar 5 2010 src", 0, true, E::FOLDER, 0755, 4096, "src",
         utc(2010, 3, 5), 86400000, "", "user", "group"},
        {"lrwxrwxrwx 1 u g 1 Mar 5 2010 a -> b", 0, true, E::SYMBOLIC_LINK, 0777, 1, "a",
         utc(2010, 3, 5), 86400000, "b"},
        // A numeric group: the second number is the size, the group stays empty.
        {"drwxr-xr-x 2 user 1000 4096 Mar 5 2010 src", 0, true, E::FOLDER, 0755, 4096, "src",
         NO_DATE, -1, "", "user", ""},
        // An access-list marker makes ten characters: no permissions, still an entry.
        {"drwxr-xr-x+ 2 u g 4096 Mar 5 2010 x", 0, true, E::FOLDER, 0, 4096, "x"},
        {"-rwsr-xr-x 1 root root 55 Mar 5 2010 sudo", 0, true, E::PLAIN_FILE, 0, 55, "sudo"},
        // "folder" in the link-count column: no owner follows.
        {"drwxrwxr-x folder 2 May 10 1996 network", 0, true, E::FOLDER, 0775, 2, "network",
         utc(1996, 5, 10), -1, "", "", ""},
        // A device: "1," is no number, the last number read is the size; no type bit.
        {"crw-rw-rw- 1 root root 1, 3 Mar 5 2010 null", 0, true, 0, 0666, 3, "null"},
        {"-rw-r--r-- 1 u g 10 Mar 5 2100 future", 0, true, E::PLAIN_FILE, 0644, 10, "future",
         utc(2100, 3, 5), 86400000},
        {"-rw-r--r-- 1 u g 10 mAR 5 2010 two  spaces ", 0, true, E::PLAIN_FILE, 0644, 10,
         "two  spaces "},
        // A name field of exactly two spaces after the year keeps its second space.
        {"-rw-r--r-- 1 u g 10 Mar 5 2010  lead", 0, true, E::PLAIN_FILE, 0644, 10, " lead"},
        // Second character a space: the name's leading blanks go.
        {"- rw-r--r-- 1 u g 10 Mar 5 2010  lead", 0, true, E::PLAIN_FILE, 0, 10, "lead"},
        // Lines that stop before the name, or with unreadable day or year.
        {"drwxr-xr-x 2 u g 4096", 1090, false},
        {"drwxr-xr-x 2 u g 4096 Mar 5 2010", 1090, false},
        {"drwxr-xr-x 2 u g 4096 Mar x 2010 a", 1090, false},
        {"drwxr-xr-x 2 u g 4096 Mar 5 201 a", 1090, false},
        {"drwxr-xr-x 2 u g 4096 Mar 5 20x0 a", 1090, false},
        // Not the Unix form at all: skipped.
        {"xyz 1 2 3", 0, false},
    };
    run_table(cases);
}

TEST(ZubFtpListingParser, UnixRecentTimeUsesThe350DayRule)
{
    ZubFtpListingParser parser;
    // The line has a time in place of the year, so the parser must derive the year from the clock.
    // The checks below therefore use month, day, time of day and distance from now, not a fixed
    // date.
    const Parsed p = parse(parser, "drwxr-xr-x 2 user group 4096 Mar 5 12:30 src");
    ASSERT_EQ(0, p.code);
    ASSERT_TRUE(p.made);
    EXPECT_EQ(0755u, p.entry.get_permissions());
    EXPECT_TRUE(p.entry.permissions_known);
    EXPECT_EQ(4096u, p.entry.size);
    // One minute in milliseconds, since the listing shows no seconds.
    EXPECT_EQ(60000, p.entry.time_precision);
    // Ten permission characters (access-list marker): nothing read, nothing known.
    EXPECT_FALSE(parse(parser, "drwxr-xr-x+ 2 u g 4096 Mar 5 12:30 x").entry.permissions_known);
    const std::int64_t now = std::time(nullptr);
    const std::int64_t date = p.entry.modification_date.to_time_t(true);
    const auto civil = Zub::DateTools::Calendar::civil_from_days(date / 86400);
    EXPECT_EQ(3, civil.month);
    EXPECT_EQ(5, civil.day);
    EXPECT_EQ(12 * 3600 + 30 * 60, date % 86400);
    // Less than 350 days ago or ahead; and the year before would not have been.
    EXPECT_LE(now - date, 30239999);
    const auto this_year = Zub::DateTools::Calendar::civil_from_days(now / 86400).year;
    // Last year is the first candidate, so if it was chosen there is no earlier year to rule out.
    // Otherwise the year before the chosen one must have been too old.
    if (civil.year != this_year - 1)
    {
        EXPECT_GT(now - utc(civil.year - 1, 3, 5, 12, 30), 30239999);
    }

    // One-digit hours.
    const Parsed short_time = parse(parser, "-rw-r--r-- 1 u g 1 Mar 5 1:05 x");
    ASSERT_TRUE(short_time.made);
    // 1:05 is 3600 + 300 = 3900 seconds into the day.
    EXPECT_EQ(3900, short_time.entry.modification_date.to_time_t(true) % 86400);
}

// Candidate years run upwards from the one before the given year, and the first date less than 350
// days old wins. For June 2024, March 5 of 2023 is 454 days back and fails, so 2024 is taken.
// There are 101 candidates, 2023 to 2123 for a given year of 2024.
TEST(ZubFtpListingParser, RecentDateCandidates)
{
    const std::int64_t now = utc(2024, 6, 1);
    // (month 0..11, day) -> expected year.
    EXPECT_EQ(utc(2024, 3, 5), ZubFtpListingParser::get_recent_date(now, 2024, 2, 5));
    // December 31 of 2023 is only 153 days before now, so the very first candidate is accepted.
    EXPECT_EQ(utc(2023, 12, 31), ZubFtpListingParser::get_recent_date(now, 2024, 11, 31));
    // In the future: accepted.
    EXPECT_EQ(utc(2024, 6, 10), ZubFtpListingParser::get_recent_date(now, 2024, 5, 10));
    // The bound: 30239999 s before now still counts, one second more does not.
    const std::int64_t day = utc(2023, 6, 17);
    // 350 days are 350 * 86400 = 30240000 seconds. One second less keeps 2023, and the full amount
    // moves on to 2024.
    EXPECT_EQ(day, ZubFtpListingParser::get_recent_date(day + 30239999, 2024, 5, 17));
    EXPECT_EQ(utc(2024, 6, 17), ZubFtpListingParser::get_recent_date(day + 30240000, 2024, 5, 17));
    // Past 2038 in 64-bit seconds.
    EXPECT_EQ(utc(2039, 12, 20),
              ZubFtpListingParser::get_recent_date(utc(2040, 1, 10), 2040, 11, 20));
    // Nothing qualifies (a day far ahead of the last candidate is still "future" here, so
    // try a now beyond all 101 candidates): the last candidate.
    EXPECT_EQ(utc(2123, 1, 1), ZubFtpListingParser::get_recent_date(utc(3000, 1, 1), 2024, 0, 1));
}

TEST(ZubFtpListingParser, TimeOffsetOnlyForCalendarFields)
{
    ZubFtpListingParser parser;
    // The offset of one hour is added to dates written as calendar fields in the Unix and DOS
    // forms, so 12:15AM becomes 01:15. The "+" form carries absolute seconds and the MLSD form
    // UTC, and both must stay untouched.
    parser.set_time_offset(3600);
    EXPECT_EQ(
        utc(2010, 3, 5, 1),
        parse(parser, "-rw-r--r-- 1 u g 1 Mar 5 2010 x").entry.modification_date.to_time_t(true));
    EXPECT_EQ(utc(1999, 12, 31, 1, 15),
              parse(parser, "12-31-99 12:15AM <DIR> docs").entry.modification_date.to_time_t(true));
    EXPECT_EQ(825718503,
              parse(parser, "+m825718503,r,\tx").entry.modification_date.to_time_t(true));
    parser.set_format(4);
    EXPECT_EQ(utc(2014, 3, 1, 10, 20, 30),
              parse(parser, "modify=20140301102030; x").entry.modification_date.to_time_t(true));
}

TEST(ZubFtpListingParser, UnrecognisedLineNamesItsNumber)
{
    ZubFtpListingParser parser;
    parse(parser, "total 12");
    parse(parser, "drwxr-xr-x 2 u g 4096 Mar 5 2010 src");
    const Parsed p = parse(parser, "drwxr-xr-x 2 u g 4096");
    EXPECT_EQ(1090, p.code);
    EXPECT_FALSE(p.made);
    EXPECT_EQ("FTP listing line 3 not recognized:\ndrwxr-xr-x 2 u g 4096", p.message);
    // A failed line is counted as well; otherwise the next message would repeat its number.
    EXPECT_EQ(3u, parser.get_line_count());
    // The next line is numbered on.
    EXPECT_EQ("FTP listing line 4 not recognized:\n-rw", parse(parser, "-rw").message);
}

// One parser runs through all rows, so their order matters: a row that is refused or ignored shows
// the folder left by the row before it.
TEST(ZubFtpListingParser, HeaderLines)
{
    ZubFtpListingParser parser;
    struct HeaderCase
    {
        const char* line;
        int code;
        const char* folder; // current folder after the line
    };
    // The "./" or ".\" in front and all colons at the end are cut off, so "./:" leaves an empty
    // folder. Only a whole component equal to ".." is refused, which is why "a..b" passes.
    const HeaderCase cases[] = {
        {"./sub/dir:", 0, "sub/dir"},
        {"other/dir:", 0, "other/dir"},
        {"./sub", 0, "other/dir"}, // a prefix without a final colon changes nothing
        {"./sub/dir:", 0, "sub/dir"},
        {".\\win\\dir::", 0, "win\\dir"},
        {"./a..b:", 0, "a..b"},
        // ".." components and NUL are refused; the folder stays.
        {"./../x:", 1090, "a..b"},
        {"a/../b:", 1090, "a..b"},
        {".\\x\\..:", 1090, "a..b"},
        {"..:", 1090, "a..b"},
        {".:", 0, "."},
        {"./:", 0, ""},
    };
    for (const HeaderCase& c : cases)
    {
        SCOPED_TRACE(c.line);
        const Parsed p = parse(parser, c.line);
        EXPECT_EQ(c.code, p.code);
        EXPECT_FALSE(p.made);
        EXPECT_EQ(c.folder, utf8_of(parser.get_current_folder()));
        if (c.code == 1090)
        {
            // The number comes from the parser itself, because refused rows occur at different
            // places in the table.
            EXPECT_EQ(std::string("FTP listing line ") + std::to_string(parser.get_line_count()) +
                          " not recognized:\n" + c.line,
                      p.message);
        }
    }
    bool made = false;
    E entry;
    // The explicit length of 6 keeps the NUL inside the string. The folder is still the empty one
    // left by the last row, so the refused header changed nothing.
    parser.parse_line(vindle_test::raw(std::string("./a\0b:", 6)), made, entry);
    EXPECT_EQ("", utf8_of(parser.get_current_folder()));
}

TEST(ZubFtpListingParser, HostileNamesGiveNoEntry)
{
    ZubFtpListingParser parser;
    // Sets a known folder first, so that reading "notes:" as a header by mistake would be visible.
    parse(parser, "./keep:");
    // A file named "notes:" is an entry, not a header.
    const Parsed notes = parse(parser, "-rw-r--r-- 1 u g 10 Mar 5 12:30 notes:");
    EXPECT_EQ(0, notes.code);
    ASSERT_TRUE(notes.made);
    EXPECT_EQ("notes:", utf8_of(notes.entry.name));
    EXPECT_EQ("keep", utf8_of(parser.get_current_folder()));

    // These lines are well formed, so the code is 0, but a name that is empty, "." or "..", or
    // that contains a separator gives no entry. "..DIR;1" belongs here because cutting the version
    // and the ".DIR" ending leaves just ".".
    const std::vector<Case> none = {
        {"drwxr-xr-x 2 u g 4096 Mar 5 2010 .", 0, false},
        {"drwxr-xr-x 2 u g 4096 Mar 5 2010 ..", 0, false},
        {"lrwxrwxrwx 1 u g 1 Mar 5 2010 a/b -> c", 0, false},
        {"lrwxrwxrwx 1 u g 1 Mar 5 2010  -> c", 0, false},
        {"-rw-r--r-- 1 u g 10 Mar 5 2010 ", 0, false},
        {"12-31-99 12:15AM <DIR> ..", 0, false},
        {"..DIR;1 1 5-MAR-2010 12:30 [U]", 0, false},
        {"+/,\t..", 0, false},
        {"+r,\tx/y", 0, false},
    };
    run_table(none);
    // The MLSD form reduces a name to its last path component, so the check has to follow that
    // cut: "a/../" becomes "..".
    run_table({{"type=file; ..", 0, false}, {"type=dir; a/../", 0, false}}, 4);
    ZubFtpListingParser nul_parser;
    // Starts as true to prove that the parser clears the flag itself.
    bool made = true;
    E entry;
    EXPECT_EQ(
        0,
        nul_parser.parse_line(vindle_test::raw(std::string("+r,\ta\0b", 7)), made, entry).code());
    EXPECT_FALSE(made);
}

TEST(ZubFtpListingParser, EveryLineStartsAfresh)
{
    ZubFtpListingParser parser;
    const Parsed link = parse(parser, "lrwxrwxrwx 1 u g 1 Mar 5 12:30 a -> b");
    EXPECT_EQ("b", utf8_of(link.entry.link_target));
    // Reuses an entry that already has a link target, an owner and a group. The next line supplies
    // none of them, so anything left over would come from the line before.
    E entry = link.entry;
    bool made = false;
    ASSERT_EQ(0, parser.parse_line(utf8("+r,s5,\tplain"), made, entry).code());
    ASSERT_TRUE(made);
    EXPECT_EQ("", utf8_of(entry.link_target));
    EXPECT_EQ("", utf8_of(entry.owner));
    EXPECT_EQ("", utf8_of(entry.group));
    EXPECT_EQ(0, entry.time_precision);
    EXPECT_FALSE(entry.permissions_known);

    ZubFtpListingParser mlsd;
    mlsd.set_format(4);
    E e;
    // The first line sets permissions and an owner; the second, parsed into the same entry,
    // mentions neither and must clear both.
    ASSERT_EQ(0, mlsd.parse_line(utf8("UNIX.mode=0644;UNIX.uid=7; x"), made, e).code());
    EXPECT_TRUE(e.permissions_known);
    ASSERT_EQ(0, mlsd.parse_line(utf8("type=file; y"), made, e).code());
    EXPECT_FALSE(e.permissions_known);
    EXPECT_EQ(0u, e.get_permissions());
    EXPECT_EQ("", utf8_of(e.owner));
}

TEST(ZubFtpListingParser, DosLines)
{
    // Hour 12 is special: 12:15AM is 00:15 and 12:00PM is noon, while other PM hours gain 12.
    // Two-digit years below 50 belong to 2000 and the rest to 1900, and a three-digit 113 is 1900
    // + 113 = 2013. An unreadable size leaves the size unknown, but an unreadable date fails the
    // line.
    const std::vector<Case> cases = {
        {"12-31-99 12:15AM <DIR> docs", 0, true, E::FOLDER, -1, UNKNOWN, "docs",
         utc(1999, 12, 31, 0, 15), 60000},
        {"12-31-99 01:00PM <DIR> docs", 0, true, E::FOLDER, -1, UNKNOWN, "docs",
         utc(1999, 12, 31, 13, 0)},
        {"12-31-99 12:00PM <DIR> noon", 0, true, E::FOLDER, -1, UNKNOWN, "noon",
         utc(1999, 12, 31, 12, 0)},
        {"01-02-13 11:59P 1234  report 2013.doc", 0, true, E::PLAIN_FILE, -1, 1234,
         "report 2013.doc", utc(2013, 1, 2, 23, 59)},
        {"07-04-113  03:04AM   0 e.txt", 0, true, E::PLAIN_FILE, -1, 0, "e.txt",
         utc(2013, 7, 4, 3, 4)},
        {"07-04-2050 03:04AM abc e.txt", 0, true, E::PLAIN_FILE, -1, UNKNOWN, "e.txt",
         utc(2050, 7, 4, 3, 4)},
        {"07-04-49 03:04AM 1 x", 0, true, E::PLAIN_FILE, -1, 1, "x", utc(2049, 7, 4, 3, 4)},
        {"07-04-50 03:04AM 1 x", 0, true, E::PLAIN_FILE, -1, 1, "x", utc(1950, 7, 4, 3, 4)},
        // Cut short, no AM/PM, unreadable numbers, a month outside the calendar.
        {"12-31-99 12:15AM", 1090, false},
        {"12-31-99 12:15AM <DIR>", 1090, false},
        {"12-31-99 12:15AM <DIR> ", 1090, false},
        {"12-31-99 13:15 <DIR> x", 1090, false},
        {"12-31-99", 1090, false},
        {"13-01-99 12:15AM <DIR> x", 1090, false},
        {"00-01-99 12:15AM <DIR> x", 1090, false},
        {"1x-01-99 12:15AM <DIR> x", 1090, false},
    };
    run_table(cases);
}

TEST(ZubFtpListingParser, VmsLines)
{
    // The version after the semicolon is dropped from a folder's or file's name. An upper-case
    // ".DIR" ending marks a folder and is cut as well, while ".dir" is an ordinary file ending.
    // The numbers before the date are not taken as a byte size. Seconds in the time raise the
    // precision from 60000 to 1000 ms, and a line must go on past the time to be accepted.
    const std::vector<Case> cases = {
        {"SUB.DIR;1 1 5-MAR-2010 12:30 [U] (RWE)", 0, true, E::FOLDER, -1, UNKNOWN, "SUB",
         utc(2010, 3, 5, 12, 30), 60000},
        {"SUB.DIR;1 1 5-MAR-2010 12:30:15 [U] (RWE)", 0, true, E::FOLDER, -1, UNKNOWN, "SUB",
         utc(2010, 3, 5, 12, 30, 15), 1000},
        {"README.TXT;3    2  17--dec--1999 08:05 [GROUP,OWNER] (RWED,RWED,RE,)", 0, true,
         E::PLAIN_FILE, -1, UNKNOWN, "README.TXT", utc(1999, 12, 17, 8, 5), 60000},
        // ".DIR" alone is not longer than four characters: a file.
        {".DIR;1 1 5-MAR-2010 12:30 [U]", 0, true, E::PLAIN_FILE, -1, UNKNOWN, ".DIR"},
        {"X.dir;1 1 5-MAR-2010 12:30 [U]", 0, true, E::PLAIN_FILE, -1, UNKNOWN, "X.dir"},
        {"X;1 1 5-XYZ-2010 12:30 [U]", 1090, false},
        {"X;1 1 5-MAR-2010 12:30", 1090, false},
        {"X;1 1 5-MAR-2010", 1090, false},
        {"X;1", 1090, false},
    };
    run_table(cases);
}

TEST(ZubFtpListingParser, EasilyParsedLines)
{
    // Facts are separated by commas and a tab starts the name, which may contain spaces. "/" marks
    // a folder, "r" a file, "s" the size and "m" the date in seconds. Facts such as "i" change
    // nothing, an unreadable size stays unknown, and a line without the tab is refused.
    const std::vector<Case> cases = {
        {"+i8388621.48594,m825718503,r,s280,\tdjb.html", 0, true, E::PLAIN_FILE, -1, 280,
         "djb.html", 825718503, 0},
        {"+i8388621.50690,m824255907,/,\t514", 0, true, E::FOLDER, -1, UNKNOWN, "514", 824255907},
        {"+sx,r,\ta b", 0, true, E::PLAIN_FILE, -1, UNKNOWN, "a b"},
        {"+r,s280,", 1090, false},
    };
    run_table(cases);
}

TEST(ZubFtpListingParser, MachineListingLines)
{
    // The first space after the facts ends them and the rest is the name. Fact names and types
    // ignore case, a fraction of a second is dropped, and "cdir" and "pdir" describe the folder
    // itself and its parent, so they give no entry. Unlike in the DOS form, an unreadable value
    // fails the line: 0689 is not octal, and 13 is no month.
    const std::vector<Case> cases = {
        {"type=cdir; .", 0, false},
        {"type=pdir;modify=20140301102030; ..", 0, false},
        {"type=file;size=12;modify=20140301102030; notes.txt", 0, true, E::PLAIN_FILE, -1, 12,
         "notes.txt", utc(2014, 3, 1, 10, 20, 30), 1000},
        {"type=dir;UNIX.mode=0644; d/e/", 0, true, E::FOLDER, 0644, UNKNOWN, "e"},
        {"Type=DIR;Modify=20140301102030.250;Unique=801U1; Big Name", 0, true, E::FOLDER, -1,
         UNKNOWN, "Big Name", utc(2014, 3, 1, 10, 20, 30)},
        {"type=OS.unix=slink:/tmp/t;UNIX.uid=1000;UNIX.gid=100; lnk", 0, true, E::SYMBOLIC_LINK, -1,
         UNKNOWN, "lnk", NO_DATE, -1, "/tmp/t", "1000", "100"},
        {" type=file;perm=r; lead", 0, true, E::PLAIN_FILE, -1, UNKNOWN, "lead"},
        {"type=file;size", 1090, false},
        {"type=file;size=12 x", 1090, false},
        {"type=file", 1090, false},
        {"size=abc; x", 1090, false},
        {"UNIX.mode=0689; x", 1090, false},
        {"modify=2014; x", 1090, false},
        {"modify=20141399102030; x", 1090, false},
    };
    run_table(cases, 4);

    // The table compares permission bits only, so the flag that says they were really read is
    // checked here.
    ZubFtpListingParser parser;
    parser.set_format(4);
    const Parsed p = parse(parser, "UNIX.mode=0644; f");
    EXPECT_EQ(0644u, p.entry.get_permissions());
    EXPECT_TRUE(p.entry.permissions_known);
}

TEST(ZubFtpListingParser, MachineListingDatesAreUtcUnderAnyZone)
{
    // The zones lie on both sides of UTC, and one of them is off by half an hour. The second date
    // falls in July, when New York observes summer time. If local time were used anywhere,
    // 10:20:30 would shift by hours.
    for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata"})
    {
        vindle_test::ScopedZone scoped(zone);
        ZubFtpListingParser parser;
        parser.set_format(4);
        const Parsed p = parse(parser, "modify=20140301102030;create=20100704000000; x");
        SCOPED_TRACE(zone);
        EXPECT_EQ(utc(2014, 3, 1, 10, 20, 30), p.entry.modification_date.to_time_t(true));
        EXPECT_EQ(utc(2010, 7, 4), p.entry.creation_date.to_time_t(true));
    }
}

TEST(ZubFtpListingParser, LinesInOtherEncodings)
{
    ZubFtpListingParser parser;
    bool made = false;
    E entry;
    // The parser has to read fields from two-byte characters here and from a one-byte code page
    // below. Both names are compared after conversion to UTF-8.
    const ZubDescStr line =
        vindle_test::in(ZubEnc::utf16_le, "-rw-r--r-- 1 u g 7 Mar 5 2010 caf\xC3\xA9");
    ASSERT_EQ(0, parser.parse_line(line, made, entry).code());
    ASSERT_TRUE(made);
    EXPECT_EQ("caf\xC3\xA9", utf8_of(entry.name));
    EXPECT_EQ(7u, entry.size);

    const ZubDescStr latin1 = vindle_test::in(1252, "12-31-99 12:15AM 3 caf\xC3\xA9");
    ASSERT_EQ(0, parser.parse_line(latin1, made, entry).code());
    ASSERT_TRUE(made);
    EXPECT_EQ("caf\xC3\xA9", utf8_of(entry.name));
}

// A name that is not valid UTF-8 makes the line unreadable (1090), never a thrown error,
// whether the line is parsed alone or fed.
TEST(ZubFtpListingParser, InvalidUtf8LinesGive1090)
{
    // C5 starts a two-byte character that never ends, and 80 is a continuation byte with nothing
    // before it. The slash in the second line also sends the name through the cutting of path
    // components.
    const std::string lines[] = {"type=file; \xC5", "type=file; \x80/"};
    for (const std::string& line : lines)
    {
        SCOPED_TRACE(line);
        ZubFtpListingParser parser;
        parser.set_format(4);
        bool made = true;
        E entry;
        int code = -1;
        // A code of 0 from thrown_by is the expectation that the call raised nothing; the parser
        // must report 1090 through its return value instead.
        EXPECT_EQ(0, vindle_test::thrown_by(
                         [&] { code = parser.parse_line(vindle_test::raw(line), made, entry).code(); })
                         .code);
        EXPECT_EQ(1090, code);
        EXPECT_FALSE(made);

        ZubFtpListingParser fed;
        fed.set_format(4);
        Fed result;
        EXPECT_EQ(0, vindle_test::thrown_by(
                         [&] { result = feed_chunks(fed, {line + "\r\ntype=file; ok\r\n"}); })
                         .code);
        EXPECT_EQ(std::vector<int>{1}, result.failures);
        EXPECT_EQ(std::vector<std::string>{"ok"}, result.names);
    }
}

TEST(ZubFtpListingParser, FeedJoinsChunksAndKeepsFragments)
{
    ZubFtpListingParser parser;
    {
        // A chunk that ends mid-line with more to come: 1, the fragment kept.
        const std::string chunk = "drwxr-xr-x 2 u g 4096 Mar 5 2010 sr";
        ZubByteStream stream;
        stream.attach_memory(chunk.data(), chunk.size());
        ZubTextStreamReader reader(&stream, 0, ZubEnc::utf8, false);
        bool made = true;
        E entry;
        EXPECT_EQ(1, parser.feed(reader, true, made, entry).code());
        EXPECT_FALSE(made);
        // Asking again with the same used-up reader must neither lose the kept fragment nor finish
        // it as a line, and the line count stays at 0.
        EXPECT_EQ(1, parser.feed(reader, true, made, entry).code());
        EXPECT_EQ(0u, parser.get_line_count());
    }
    {
        const std::string chunk = "c\n";
        ZubByteStream stream;
        stream.attach_memory(chunk.data(), chunk.size());
        // A new reader over the next chunk, with the same parser: the kept "sr" and the new "c"
        // join to make the name "src".
        ZubTextStreamReader reader(&stream, 0, ZubEnc::utf8, false);
        bool made = false;
        E entry;
        ASSERT_EQ(0, parser.feed(reader, true, made, entry).code());
        ASSERT_TRUE(made);
        EXPECT_EQ("src", utf8_of(entry.name));
        // Exhausted, nothing pending.
        EXPECT_EQ(1, parser.feed(reader, true, made, entry).code());
        EXPECT_FALSE(made);
        // Even when no more input will come, nothing is pending, so no empty line may be invented.
        EXPECT_EQ(1, parser.feed(reader, false, made, entry).code());
    }

    // A line over three chunks, a last line without delimiter, CR LF lines, a bad line.
    ZubFtpListingParser second;
    // The joined text has four lines. "bad;" is the third and the only failure, and the "+" line
    // has no delimiter but counts as complete because its chunk is the last.
    const Fed fed = feed_chunks(second, {"-rw-r--r-- 1 u g 1 Mar 5 2010 lo", "ng na",
                                         "me\r\n12-31-99 12:15AM <DIR> d\r\nbad;\r\n+r,\tlast"});
    EXPECT_EQ((std::vector<std::string>{"long name", "d", "last"}), fed.names);
    EXPECT_EQ((std::vector<int>{3}), fed.failures);
    EXPECT_EQ(4u, second.get_line_count());
}

TEST(ZubFtpListingParser, CrLfSplitBetweenChunksIsOneDelimiter)
{
    // Found by fuzzing: a CR ending one chunk and its LF starting the next were read as an
    // extra empty line, which MLSD refuses (a false 1090).
    const std::string listing =
        "type=file;size=1024;modify=20261218020000;perm=r; notes.txt\r\n"
        "type=dir;modify=20200101000000; src\r\ntype=cdir; .\r\ntype=file; ../escape\r\n";
    // The listing fed in one piece is the reference for every way of cutting it.
    ZubFtpListingParser whole_parser;
    whole_parser.set_format(4);
    const Fed whole = feed_chunks(whole_parser, {listing});
    EXPECT_TRUE(whole.failures.empty());
    EXPECT_EQ((std::vector<std::string>{"notes.txt", "src", "escape"}), whole.names);
    // With n running from 1 upwards, every position in the text becomes a chunk end at some point.
    // At n = 1 each CR and its LF arrive in different chunks.
    for (std::size_t n = 1; n < listing.size(); ++n)
    {
        SCOPED_TRACE(n);
        ZubFtpListingParser parser;
        parser.set_format(4);
        const Fed fed = feed_chunks(parser, split_every(listing, n));
        EXPECT_EQ(whole.failures, fed.failures);
        EXPECT_EQ(whole.names, fed.names);
        EXPECT_EQ(whole.folders, fed.folders);
        // An additional empty line could hide in a form that skips such lines, so the count is
        // compared as well as the entries.
        EXPECT_EQ(whole_parser.get_line_count(), parser.get_line_count());
    }

    // A lone CR, CR CR LF and an empty line across chunk ends keep their lines.
    const std::string unix_lines = "-rw-r--r-- 1 u g 1 Mar 5 2010 a\r"
                                   "-rw-r--r-- 1 u g 1 Mar 5 2010 b\r\r\n\n"
                                   "-rw-r--r-- 1 u g 1 Mar 5 2010 c\n";
    // After b come its own CR, an empty line ended by CR LF and another ended by LF. A CR must
    // therefore pair with a following LF only, never with another CR.
    ZubFtpListingParser unix_whole;
    const Fed expected = feed_chunks(unix_whole, {unix_lines});
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), expected.names);
    for (std::size_t n = 1; n < unix_lines.size(); ++n)
    {
        SCOPED_TRACE(n);
        ZubFtpListingParser parser;
        const Fed fed = feed_chunks(parser, split_every(unix_lines, n));
        EXPECT_EQ(expected.names, fed.names);
        // Empty lines give no entry in this form, so only the count reveals one that was lost or
        // added.
        EXPECT_EQ(unix_whole.get_line_count(), parser.get_line_count());
    }
}

TEST(ZubFtpListingParser, RecursiveFixtureInSmallChunks)
{
    const std::string text =
        read_file(vindle_test::data_path("ZubFtpListingParser/unix-recursive.txt"));
    ASSERT_FALSE(text.empty());
    // Chunks of one byte cut at every place, 7 and 64 cut lines irregularly, and the full size is
    // the uncut case. All must give the same result.
    for (std::size_t n : {std::size_t(1), std::size_t(7), std::size_t(64), text.size()})
    {
        SCOPED_TRACE(n);
        ZubFtpListingParser parser;
        const Fed fed = feed_chunks(parser, split_every(text, n));
        EXPECT_TRUE(fed.failures.empty());
        EXPECT_EQ((std::vector<std::string>{"docs", "read me.txt", "latest", "notes:", "private"}),
                  fed.names);
        // Each entry belongs to the header before it: the first three to "." and the last two to
        // "docs".
        EXPECT_EQ((std::vector<std::string>{".", ".", ".", "docs", "docs"}), fed.folders);
        ASSERT_EQ(5u, fed.entries.size());
        EXPECT_EQ("docs", utf8_of(fed.entries[2].link_target));
        EXPECT_EQ(0640u, fed.entries[3].get_permissions());
        EXPECT_EQ(utc(2009, 12, 24), fed.entries[3].modification_date.to_time_t(true));
        // The last header has no entries after it, so it shows only in the parser's current
        // folder.
        EXPECT_EQ("docs/private", utf8_of(parser.get_current_folder()));
    }

    const std::string dos = read_file(vindle_test::data_path("ZubFtpListingParser/dos.txt"));
    ZubFtpListingParser parser;
    const Fed fed = feed_chunks(parser, split_every(dos, 10));
    EXPECT_TRUE(fed.failures.empty());
    EXPECT_EQ((std::vector<std::string>{"docs", "report 2013.doc", "empty.txt"}), fed.names);
    ASSERT_EQ(3u, fed.entries.size());
    EXPECT_EQ(utc(2013, 7, 4, 23, 59), fed.entries[2].modification_date.to_time_t(true));
}

TEST(ZubFtpListingParser, StoreStringsOutlivesTheLine)
{
    ZubFtpListingParser parser;
    E entry;
    bool made = false;
    {
        ZubDescStr line = utf8("lrwxrwxrwx 1 owner group 1 Mar 5 2010 a name -> the target");
        ASSERT_EQ(0, parser.parse_line(line, made, entry).code());
        // A parsed entry shares the memory block of its line instead of holding copies, so its
        // strings are tied to that text until store_strings is called.
        EXPECT_EQ(line.get_block(), entry.name.get_block());
        // Moves the texts out of the line's block. This has to happen before the line goes away if
        // the entry is to be kept.
        parser.store_strings(entry);
        EXPECT_NE(line.get_block(), entry.name.get_block());
        EXPECT_NE(line.get_block(), entry.link_target.get_block());
        EXPECT_NE(line.get_block(), entry.owner.get_block());
        EXPECT_NE(line.get_block(), entry.group.get_block());
    }
    // The line has left its scope by now, so these reads rely on the stored copies alone.
    EXPECT_EQ("a name", utf8_of(entry.name));
    EXPECT_EQ("the target", utf8_of(entry.link_target));
    EXPECT_EQ("owner", utf8_of(entry.owner));
    EXPECT_EQ("group", utf8_of(entry.group));

    parse(parser, "./sub:");
    // Reset clears the line count and the current folder, but it must not disturb entries that
    // were stored earlier.
    parser.reset();
    EXPECT_EQ(0u, parser.get_line_count());
    EXPECT_EQ("", utf8_of(parser.get_current_folder()));
    EXPECT_EQ("a name", utf8_of(entry.name));
}

TEST(ZubFtpListingParser, WriterLinesReadBack)
{
    struct WriteCase
    {
        int format;
        std::uint32_t type;
        std::uint64_t size;
        const char* name;
        std::int64_t date;
        const char* line;
    };
    // Formats 2 and 3 write the DOS form, with <DIR> in place of a folder's size; formats 0 and 4
    // write nothing. The times sit at the edges of the 12-hour clock: 00:15 is written as 12:15AM,
    // 12:59 as 12:59PM and 13:00 as 01:00PM.
    const WriteCase cases[] = {
        {2, E::FOLDER, UNKNOWN, "docs", utc(1999, 12, 31, 0, 15), "12-31-99 12:15AM <DIR> docs\n"},
        {3, E::PLAIN_FILE, 1234, "a b.txt", utc(2013, 1, 2, 13, 0),
         "01-02-13 01:00PM 1234 a b.txt\n"},
        {2, E::PLAIN_FILE, 0, "noon", utc(2020, 6, 1, 12, 59), "06-01-20 12:59PM 0 noon\n"},
        {0, E::PLAIN_FILE, 0, "none", utc(2020, 6, 1), ""},
        {4, E::PLAIN_FILE, 0, "none", utc(2020, 6, 1), ""},
    };
    for (const WriteCase& c : cases)
    {
        SCOPED_TRACE(c.line);
        ZubFtpListingParser parser;
        parser.set_format(c.format);
        E entry;
        entry.attributes = c.type;
        entry.size = c.size;
        entry.name = utf8(c.name);
        entry.modification_date = ZubDate::from_time_t(c.date, true);
        ZubByteStream stream;
        ZubByteStreamIter out(&stream);
        // Unix delimiters end each line with a single character, which makes it simple to cut off
        // before reading back.
        ZubTextStreamIter writer(&out, ZubEnc::utf8, false, false, false,
                                 ZubTextStreamIter::ELineDelimUnix);
        parser.write_entry(writer, entry);
        const std::string written = stream_bytes(stream);
        EXPECT_EQ(c.line, written);
        if (written.empty())
            continue;
        // parse_line takes one line without its delimiter. The dates in the table are whole
        // minutes, so nothing is lost on the way through the text.
        const Parsed back = parse(parser, written.substr(0, written.size() - 1));
        ASSERT_TRUE(back.made);
        EXPECT_EQ(c.type, back.entry.attributes & TYPE_BITS);
        EXPECT_EQ(c.size, back.entry.size);
        EXPECT_EQ(c.name, utf8_of(back.entry.name));
        EXPECT_EQ(c.date, back.entry.modification_date.to_time_t(true));
    }

    // A null date is written as the present moment.
    ZubFtpListingParser parser;
    parser.set_format(2);
    E entry;
    entry.name = utf8("now");
    entry.size = 1;
    ZubByteStream stream;
    ZubByteStreamIter out(&stream);
    ZubTextStreamIter writer(&out, ZubEnc::utf8, false, false, false,
                             ZubTextStreamIter::ELineDelimUnix);
    parser.write_entry(writer, entry);
    const std::string written = stream_bytes(stream);
    const Parsed back = parse(parser, written.substr(0, written.size() - 1));
    ASSERT_TRUE(back.made);
    // The written time has no seconds, so it may lie up to 59 seconds in the past; the rest of the
    // margin covers the time between the calls.
    EXPECT_NEAR(double(std::time(nullptr)), double(back.entry.modification_date.to_time_t(true)),
                120.0);
}

// Format 2 writes backslashes between components and format 3 slashes, whichever the input used.
// The "./" in front is the same in both and is what the parser removes again.
TEST(ZubFtpListingParser, HeaderWriterReadBack)
{
    for (int format : {2, 3})
    {
        ZubFtpListingParser parser;
        parser.set_format(format);
        ZubByteStream stream;
        ZubByteStreamIter out(&stream);
        ZubTextStreamIter writer(&out, ZubEnc::utf8, false, false, false,
                                 ZubTextStreamIter::ELineDelimDos);
        // The two names use different separators, so in each format one of them has to be
        // converted.
        parser.write_header(writer, utf8("sub/dir"));
        parser.write_header(writer, utf8("win\\dir"));
        const std::string written = stream_bytes(stream);
        EXPECT_EQ(format == 2 ? "./sub\\dir:\r\n./win\\dir:\r\n" : "./sub/dir:\r\n./win/dir:\r\n",
                  written);
        // Up to the first CR, which is the first header without its delimiter.
        const Parsed back = parse(parser, written.substr(0, written.find('\r')));
        EXPECT_EQ(0, back.code);
        EXPECT_FALSE(back.made);
        EXPECT_EQ(format == 2 ? "sub\\dir" : "sub/dir", utf8_of(parser.get_current_folder()));
    }
}

// GNU ls under LC_ALL=C TZ=UTC prints real Unix lines and recursive headers.
TEST(ZubFtpListingParser, GnuLsPeer)
{
    if (vindle_test::run_command("command -v ls touch ln chmod").empty())
        GTEST_SKIP() << "GNU ls, touch, ln or chmod not installed";
    namespace fs = std::filesystem;
    // mkdtemp replaces the X characters in place, so this must be a writable array. Afterwards it
    // holds the path of the new folder.
    char pattern[] = "/tmp/vindle-ftp-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string root = pattern;
    const std::string q = vindle_test::shell_quoted(root);
    // ls prints a time of day for recent files and a year for old ones. A file from yesterday and
    // one from 2010 therefore cover both date forms.
    const std::time_t yesterday = std::time(nullptr) - 86400;
    // The name with a space tests that the name runs to the end of the line. The -h option dates
    // the link itself instead of the file it points to.
    vindle_test::run("cd " + q +
                     " && mkdir -p sub/deeper && printf 12345 > 'a file.txt' && "
                     "printf abc > sub/old.bin && ln -s 'a file.txt' link && "
                     "chmod 0640 'a file.txt' && chmod 0751 sub && "
                     "touch -h -d @" +
                     std::to_string(yesterday) +
                     " 'a file.txt' link && "
                     "touch -d '2010-03-05 07:08:09 UTC' sub/old.bin");
    // The fixed locale and zone keep the month names English and the times in UTC, which is what
    // the expectations use.
    const std::string listing = vindle_test::run("cd " + q + " && LC_ALL=C TZ=UTC ls -lR .") + "\n";

    ZubFtpListingParser parser;
    const Fed fed = feed_chunks(parser, split_every(listing, 100));
    EXPECT_TRUE(fed.failures.empty()) << listing;
    std::map<std::string, E> by_path;
    // Keys join the folder and the name. The first header is "." and gives "./link", while
    // "./sub:" loses its prefix and gives "sub/old.bin".
    for (std::size_t i = 0; i < fed.entries.size(); ++i)
        by_path[fed.folders[i] + "/" + fed.names[i]] = fed.entries[i];
    // Two files, one link and two folders; the "total" lines must not add any.
    ASSERT_EQ(5u, by_path.size()) << listing;

    // Indexing the map would add an empty entry for a missing path, which the checks then expose.
    // References into a std::map stay valid across such additions.
    const E& file = by_path["./a file.txt"];
    EXPECT_EQ(E::PLAIN_FILE, file.attributes & TYPE_BITS);
    EXPECT_EQ(0640u, file.get_permissions());
    EXPECT_EQ(5u, file.size);
    EXPECT_EQ(60000, file.time_precision);
    // The listing stops at minutes, so the seconds are cut from the expected time: 125 / 60 * 60
    // gives 120.
    EXPECT_EQ(yesterday / 60 * 60, file.modification_date.to_time_t(true)) << listing;

    const E& link = by_path["./link"];
    EXPECT_EQ(E::SYMBOLIC_LINK, link.attributes & TYPE_BITS);
    EXPECT_EQ("a file.txt", utf8_of(link.link_target));

    const E& sub = by_path["./sub"];
    EXPECT_EQ(E::FOLDER, sub.attributes & TYPE_BITS);
    EXPECT_EQ(0751u, sub.get_permissions());

    const E& old = by_path["sub/old.bin"];
    EXPECT_EQ(3u, old.size);
    // For the old file ls prints only the date, so 07:08:09 is lost and the precision is one day.
    EXPECT_EQ(86400000, old.time_precision);
    EXPECT_EQ(utc(2010, 3, 5), old.modification_date.to_time_t(true));
    EXPECT_EQ(1u, by_path.count("sub/deeper"));
    // The deepest folder is empty, yet its header comes last and so remains the current folder.
    EXPECT_EQ("sub/deeper", utf8_of(parser.get_current_folder()));

    // With an error code the removal reports a problem instead of throwing, so cleaning up cannot
    // fail the test.
    std::error_code ignored;
    fs::remove_all(root, ignored);
}
