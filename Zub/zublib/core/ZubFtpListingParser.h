// ZubFtpListingParser: turns the text of an FTP folder listing into one entry per item
// (MLSD facts, "+" easily parsed lines, Unix long format with recursive-listing headers,
// VMS and DOS/Windows lines), and writes DOS-style lines that it reads back.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubDescStrPool.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubFtpListingEntry.h"

#include <cstdint>

class ZubTextStreamReader;
class ZubTextStreamIter;

// A parser serves one listing (or one recursive listing with its header lines). It holds no
// entry: every parse writes into an entry that the caller owns and passes in, and whose
// strings share the parsed line's bytes until `store_strings`.
//
// Dates read from calendar fields (Unix, VMS, DOS) get the time offset added; dates given
// as seconds ("+" lines) or by MLSD facts (UTC by protocol) do not.
//
// Failure: no operation throws on bad listing text. Lines that no format recognises are
// skipped with code 0; a recognised line that cannot be read to its name (a name that is
// not valid text of the line's encoding included) gives ZubError 1090 with the
// description "FTP listing line N not recognized:", a line break and the line. The entry
// then holds what was read before the failure.
//
// Threads: a parser and the entries it fills belong to the one thread that reads the
// listing; nothing is locked.
class ZubFtpListingParser
{
public:
    // Format 0 (automatic), empty current folder, time offset 0, current year not computed,
    // line count 0, no pending line, empty pool.
    ZubFtpListingParser();

    // 0 automatic; 4 machine listing (MLSD); 2 and 3 parse like 0 and choose the writer's
    // style (header paths with "\" for 2, "/" for 3); any other value parses like 0.
    void set_format(std::int32_t format) { m_format = format; }
    std::int32_t get_format() const { return m_format; }
    // The folder named by the last header line of a recursive listing; empty at first.
    const ZubDescStr& get_current_folder() const { return m_current_folder; }
    // Seconds added to every date computed from calendar fields (0: they are UTC).
    std::int32_t get_time_offset() const { return m_time_offset; }
    void set_time_offset(std::int32_t seconds) { m_time_offset = seconds; }
    // Lines parsed so far (the number of the next line is one more).
    std::uint32_t get_line_count() const { return m_line_count; }

    // Line count 0, current year forgotten, current folder emptied, pool storage released
    // (strings stored before keep their blocks). The format and the pending line stay.
    void reset();

    // Reads the next line from `reader` and parses it. A line that the data ends without a
    // delimiter is kept as the pending line while `more_may_follow` is set, and the next
    // call's first line is joined to it. Results: 0 a line was handled (`entry_made` tells
    // whether `entry` was filled); 1 no complete line is available yet (pending description
    // cleared); 1090 the line could not be read (see the class comment); a failure held by
    // the reader or its stream, with its description.
    ZubError feed(ZubTextStreamReader& reader, bool more_may_follow, bool& entry_made,
                  ZubFtpListingEntry& entry);

    // Parses one complete line (without delimiter) of any encoding. 0 (entry made or not) or
    // 1090 with its description; counts the line either way.
    ZubError parse_line(const ZubDescStr& line, bool& entry_made, ZubFtpListingEntry& entry);

    // Makes the entry's name, link target, owner and group own their bytes by storing them
    // in the parser's pool, so that they outlive the listing data. Never throws (a string
    // whose copy fails keeps its shared bytes, which stay valid).
    void store_strings(ZubFtpListingEntry& entry);

    // Formats 2 and 3: writes the entry as one DOS-style line ("12-31-99 12:15AM <DIR>
    // docs", the date in UTC, the present moment for a null date); other formats write
    // nothing. Throws the writer's conversion errors.
    void write_entry(ZubTextStreamIter& writer, const ZubFtpListingEntry& entry) const;
    // Writes the header line "./" + `folder` + ":", separators written "\" in format 2 and
    // "/" otherwise. Throws the writer's conversion errors.
    void write_header(ZubTextStreamIter& writer, const ZubDescStr& folder) const;

    // The date (seconds since 1970, midnight UTC) of `day` of `month` (0..11) in the year
    // that a listing omitting it means: the first of the years current_year - 1,
    // current_year, ... (at most 101) whose date lies less than 350 days before `now`
    // (seconds since 1970) or after it; the last candidate when none does.
    static std::int64_t get_recent_date(std::int64_t now, std::int64_t current_year, int month,
                                        std::int64_t day);

private:
    // The line dispatch of `parse_line` on `line` (UTF-8 or a single-byte ASCII-compatible
    // encoding); the code before the 1090 rewrite.
    int dispatch(const ZubDescStr& line, bool& entry_made, ZubFtpListingEntry& entry);
    // Header line: sets the current folder from units [prefix, end of line without its final
    // colons) when at least one colon ends the line; 1090 for a path with a ".." component
    // or a NUL.
    int apply_header(const ZubDescStr& line, std::uint64_t prefix);
    // The "+", Unix, VMS and DOS parsers in turn; 1023 from all of them skips the line.
    int parse_entry(const ZubDescStr& line, bool& entry_made, ZubFtpListingEntry& entry);
    int parse_mlsd(const ZubDescStr& line, bool& entry_made, ZubFtpListingEntry& entry);
    int parse_eplf(const ZubDescStr& line, ZubFtpListingEntry& entry);
    int parse_unix(const ZubDescStr& line, ZubFtpListingEntry& entry);
    int parse_vms(const ZubDescStr& line, ZubFtpListingEntry& entry);
    int parse_dos(const ZubDescStr& line, ZubFtpListingEntry& entry);
    // `get_recent_date` at the present moment minus the time offset, with the cached year.
    std::int64_t recent_date(int month, std::int64_t day);

    std::int32_t m_format = 0;
    ZubDescStr m_current_folder;
    std::int32_t m_time_offset = 0;
    // UTC year of the present moment minus the time offset; -1 until first needed.
    std::int32_t m_current_year = -1;
    std::uint32_t m_line_count = 0;
    // The incomplete last line of the data fed so far.
    ZubDescStr m_pending_line;
    // The last line read ended with a lone CR: an LF at the start of the next data belongs
    // to that delimiter.
    bool m_after_cr = false;
    ZubDescStrPool m_pool;
};
