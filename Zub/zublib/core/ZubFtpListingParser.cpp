// ZubFtpListingParser: line splitting over fed chunks, the line dispatch, the five listing
// forms and the DOS-style writer.
#include "Zub/zublib/core/ZubFtpListingParser.h"

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubDateTools.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubStaticStrS.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"
#include "Zub/zublib/text/ZubUnicode.h"

#include <string_view>

namespace
{
using CivilTime = Zub::DateTools::Calendar::SCivilTime;

// Passed between the form parsers only: it means "try the next form". parse_entry turns it into 0
// with no entry made, so it never reaches parse_line.
constexpr int NOT_THIS_FORMAT = 1023;
// Stands for a line that was recognized but cannot be read. It is at or above 1000, the bound from
// which parse_line reports a failure, and it is also the code of the error the caller receives.
constexpr int UNREADABLE = 1090;
constexpr std::int64_t SECONDS_PER_DAY = 86400;
// Less than 350 days.
constexpr std::int64_t RECENT_LIMIT = 30239999;
constexpr std::size_t NONE = std::string_view::npos;

// The bytes of a string whose code units are single bytes.
std::string_view bytes_of(const ZubDescStr& text)
{
    // The view borrows the bytes of `text` and must not outlive them. For lines prepared by
    // make_readable one unit is one byte, so an offset found in the view can be handed to part()
    // as a unit index.
    return std::string_view(reinterpret_cast<const char*>(text.get_data()), text.get_byte_length());
}

// Units [start, end) of `text`, sharing its bytes.
ZubDescStr part(const ZubDescStr& text, std::size_t start, std::size_t end)
{
    ZubDescStr result;
    result.set_encoding(text.get_encoding());
    result.assign_range(text, start, end);
    return result;
}

ZubDescStr literal(const ZubStaticStrS& text)
{
    ZubDescStr result;
    result = text;
    return result;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// A whole text of decimal digits, at most 2^64 - 1.
bool to_unsigned(std::string_view text, std::uint64_t& value)
{
    // Callers rely on an empty field being refused and on `value` staying untouched after any
    // refusal: a size that fails to parse leaves the earlier one in place unless the caller
    // overwrites it.
    if (text.empty())
        return false;
    std::uint64_t result = 0;
    for (char c : text)
    {
        if (!is_digit(c))
            return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying. With result 1844674407370955161, digit 5 gives
        // the bound 1844674407370955161 and passes, ending at 2^64 - 1; digit 6 lowers the bound
        // to 1844674407370955160 and is refused.
        if (result > (~std::uint64_t(0) - digit) / 10)
            return false;
        result = result * 10 + digit;
    }
    value = result;
    return true;
}

// An optional sign, then decimal digits, whose magnitude is at most `limit` (32 bits by
// default; the 63-bit form reads seconds since 1970).
bool to_signed(std::string_view text, std::int64_t& value, std::uint64_t limit = 0x7FFFFFFFu)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
    {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // A lone sign leaves an empty text here, which to_unsigned refuses. The limit applies to the
    // magnitude, so by default -2147483648 is refused although it would fit in 32 bits.
    std::uint64_t magnitude = 0;
    if (!to_unsigned(text, magnitude) || magnitude > limit)
        return false;
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

char lower(char c)
{
    // Changes ASCII letters only and ignores the locale, so the bytes of multi-byte UTF-8
    // characters pass through unaltered.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII comparison ignoring case.
bool equals_nocase(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (lower(text[i]) != lower(word[i]))
            return false;
    }
    return true;
}

bool starts_with_nocase(std::string_view text, std::string_view word)
{
    return text.size() >= word.size() && equals_nocase(text.substr(0, word.size()), word);
}

// 0..11 for a three-letter month name (any case), else -1.
int month_of(std::string_view field)
{
    static constexpr std::string_view names[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                   "jul", "aug", "sep", "oct", "nov", "dec"};
    if (field.size() != 3)
        return -1;
    for (int i = 0; i < 12; ++i)
    {
        if (equals_nocase(field, names[i]))
            return i;
    }
    return -1;
}

// Seconds since 1970 of `day` of `month` (0..11) of `year` at midnight UTC; days beyond the
// month run on into the next ones.
std::int64_t midnight(std::int64_t year, int month, std::int64_t day)
{
    // Starts from the first of the month and adds days, so no day needs a range check. Day 31 of
    // month 1 (February) in 2023 is 1 February plus 30 days, hence 3 March; day 0 is the last day
    // of the month before.
    return (Zub::DateTools::Calendar::days_from_civil(year, month + 1, 1) + day - 1) *
           SECONDS_PER_DAY;
}

std::size_t skip(std::string_view text, std::size_t at, char c)
{
    while (at < text.size() && text[at] == c)
        ++at;
    // May return text.size(), so a caller has to test the result before it indexes the text with
    // it.
    return at;
}

// The first of `a` or `b` at or after `at`, or NONE.
std::size_t find_either(std::string_view text, std::size_t at, char a, char b)
{
    for (; at < text.size(); ++at)
    {
        if (text[at] == a || text[at] == b)
            return at;
    }
    return NONE;
}

// The field from `at` up to the first `stop_a` or `stop_b`, which must be there; `at` moves
// to that stop character.
bool take_piece(std::string_view text, std::size_t& at, char stop_a, char stop_b,
                std::string_view& value)
{
    // On failure `at` does not move. On success it rests on the stop character without consuming
    // it, so that the caller can see which of the two stops ended the field and must step past it
    // itself.
    const std::size_t end = find_either(text, at, stop_a, stop_b);
    if (end == NONE)
        return false;
    value = text.substr(at, end - at);
    at = end;
    return true;
}

// Names that would steer a local path: empty, ".", "..", or holding "/" or NUL.
bool is_unsafe_name(const ZubDescStr& name)
{
    const std::string_view text = bytes_of(name);
    return text.empty() || text == "." || text == ".." || text.find('/') != NONE ||
           text.find('\0') != NONE;
}

// A header path with a ".." component (split at "/" and "\") or a NUL.
bool is_unsafe_header(std::string_view path)
{
    if (path.find('\0') != NONE)
        return true;
    std::size_t start = 0;
    // The bound includes path.size() so that an empty path or one ending in a separator still gets
    // its last, empty component; `start` then becomes size + 1 and the loop ends. Components are
    // compared whole: "a/.." is caught, "a..b" is not.
    while (start <= path.size())
    {
        std::size_t end = find_either(path, start, '/', '\\');
        if (end == NONE)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

// The state of an entry before a line is read: no attributes, dates or name, size unknown.
// Link target, owner, group, precision and permissions-known are cleared as well, so that
// one line's data never lands in the next entry.
void clear_entry(ZubFtpListingEntry& entry)
{
    entry.attributes = 0;
    entry.modification_date = ZubDate();
    entry.creation_date = ZubDate();
    entry.access_date = ZubDate();
    entry.size = ZubFtpListingEntry::UNKNOWN_SIZE;
    entry.name = ZubDescStr();
    entry.link_target = ZubDescStr();
    entry.owner = ZubDescStr();
    entry.group = ZubDescStr();
    entry.time_precision = 0;
    entry.permissions_known = false;
}

// The line as units of single bytes that the parsers can read by ASCII: UTF-8, single-byte
// ASCII-compatible encodings and untagged bytes stay; others are converted to UTF-8
// (approximating what cannot be represented). False when no conversion exists.
bool make_readable(const ZubDescStr& line, ZubDescStr& work)
{
    const EEncoding encoding = line.get_encoding();
    if (encoding == ZubEnc::utf8 || encoding == ZubEnc::unknown ||
        (ZubMbcsTool::get_max_char_bytes(encoding) == 1 &&
         ZubMbcsTool::is_ascii_compatible(encoding)))
    {
        work = line;
        return true;
    }
    work = line;
    // Codes below 1000 do not count as failure, so a conversion that ends with such a code still
    // yields a line to parse.
    return work.convert_to(ZubEnc::utf8, false) < 1000;
}
} // namespace

ZubFtpListingParser::ZubFtpListingParser() = default;

void ZubFtpListingParser::reset()
{
    m_line_count = 0;
    // A negative year makes the next recent_date read the year from the clock again. The listing
    // format and the time offset are left as they are.
    m_current_year = -1;
    m_current_folder = ZubDescStr();
    m_pool.reset(m_pool.get_block_size());
}

// Reads at most one line and parses it. Returns 0 when a line was consumed, with `entry_made`
// telling whether it gave an entry, and 1 when no line could be finished, so that the caller
// supplies the next chunk or stops. A failure is that of the reader, of joining fragments (1024)
// or of parse_line.
ZubError ZubFtpListingParser::feed(ZubTextStreamReader& reader, bool more_may_follow,
                                   bool& entry_made, ZubFtpListingEntry& entry)
{
    entry_made = false;
    ZubDescStr line;
    int delimiter = ZubTextStreamReader::ELineEndNone;
    bool delimited = reader.get_line(line, true, &delimiter);
    if (reader.has_error())
        return ZubError(reader.get_first_error());
    // A lone CR may end one chunk with its LF at the start of the next: that LF completes
    // the delimiter read before instead of ending an empty line.
    if (m_after_cr && delimiter == ZubTextStreamReader::ELineEndSingle && line.get_length() == 1 &&
        bytes_of(line).find('\n') != std::string_view::npos)
    {
        // The stray LF is dropped and the real next line is read in its place, so one call still
        // handles one line and the line numbers in errors are not shifted.
        m_after_cr = false;
        delimited = reader.get_line(line, true, &delimiter);
        if (reader.has_error())
            return ZubError(reader.get_first_error());
    }
    // When nothing at all was read, m_after_cr keeps its value: an empty chunk between the CR and
    // its LF must not make that LF look like an empty line.
    if (delimited || !line.is_empty())
    {
        // The delimiter's last unit holds the byte 0D for a CR, 0A for an LF.
        const std::uint64_t units = delimiter == ZubTextStreamReader::ELineEndCrLf ? 2
                                    : delimiter == ZubTextStreamReader::ELineEndSingle ? 1
                                                                                       : 0;
        // Looks through all bytes of the last unit because the text may have wider units: in
        // UTF-16 a CR is 0D 00 or 00 0D depending on byte order, and both are found. A complete CR
        // LF leaves the flag false, since no LF is still expected.
        m_after_cr = delimiter == ZubTextStreamReader::ELineEndSingle &&
                     bytes_of(line).substr(bytes_of(line).size() - line.get_unit_size()).find('\r') !=
                         std::string_view::npos;
        // The line arrives with its delimiter attached. It must come off before parsing, because
        // several forms take the name as everything up to the end of the line.
        if (units != 0)
            line.assign_left(line, line.get_length() - units);
    }
    if (!m_pending_line.is_empty())
    {
        // The pending fragment goes in front before anything else, so that a line spread
        // over more than two chunks is kept whole.
        ZubDescStr joined = m_pending_line;
        if (!line.is_empty() && !joined.concatc(line))
        {
            ZubError::clear_thread_description();
            return ZubError(1024);
        }
        // Also covers a last call that brings no new bytes: the held fragment becomes the line and
        // is parsed below.
        line = joined;
        m_pending_line = ZubDescStr();
    }
    if (!delimited && more_may_follow && !line.is_empty())
    {
        // An undelimited tail is held back only while more may follow. On the final call the
        // caller passes false, and a last line without a line end is parsed like the others.
        m_pending_line = line;
        ZubError::clear_thread_description();
        return ZubError(1);
    }
    if (delimited || !line.is_empty())
    {
        const ZubError code = parse_line(line, entry_made, entry);
        return code.is_failure() ? code : ZubError(0);
    }
    ZubError::clear_thread_description();
    return ZubError(1);
}

// Parses one line without its delimiter. The fields of `entry` count only when the result is 0 and
// `entry_made` is true; otherwise they may hold what a parser had stored before it gave up.
ZubError ZubFtpListingParser::parse_line(const ZubDescStr& line, bool& entry_made,
                                         ZubFtpListingEntry& entry)
{
    entry_made = false;
    clear_entry(entry);
    ZubDescStr work;
    // Starting from the failure code lets a line that make_readable cannot convert fall through to
    // the error report below without a branch of its own.
    int code = UNREADABLE;
    try
    {
        if (make_readable(line, work))
            code = dispatch(work, entry_made, entry);
    }
    catch (const ZubError&)
    {
        // Walking text that is not valid in its encoding: the line cannot be read.
        code = UNREADABLE;
    }
    // A name with bytes invalid in its encoding fails the whole line, whereas the next test only
    // drops the entry: a listing containing "." and ".." is read on without an error.
    if (code == 0 && entry_made && !entry.name.check_encoding())
        code = UNREADABLE;
    if (code == 0 && entry_made && is_unsafe_name(entry.name))
        entry_made = false;
    // Counted after parsing but before any return, so blank, skipped and unreadable lines are
    // included and the first line is number 1.
    const std::uint32_t number = ++m_line_count;
    if (code != 0)
        ZubError::clear_thread_description();
    if (code < 1000)
        return ZubError(code);
    entry_made = false;
    ZubDescStr format = zub_translate("FTP listing line $0 not recognized:", zub_catalog_domain);
    format += literal(zub_static_str("\n$1"));
    // Reports `line`, not `work`, so the message shows the text as it was received. The "\n$1" is
    // appended after translation, which leaves only $0 to the translated sentence.
    return ZubError(UNREADABLE, format, ZubDescStr::from_integer(number, 10), line);
}

int ZubFtpListingParser::dispatch(const ZubDescStr& line, bool& entry_made,
                                  ZubFtpListingEntry& entry)
{
    // This form is chosen by the caller's setting alone and never guessed from the text. Its lines
    // skip the header tests below, so a name ending in ":" needs no special care here.
    if (m_format == 4)
        return parse_mlsd(line, entry_made, entry);
    const std::string_view text = bytes_of(line);
    // Skips lines of at most one character. The size test comes first because one UTF-8 character
    // takes at most four bytes; longer lines need no character count.
    if (text.size() <= 1 || (text.size() <= 4 && line.get_char_count() <= 1))
        return 0;
    if (text.starts_with("./") || text.starts_with(".\\"))
        return apply_header(line, 2);
    if (text.back() == ':')
    {
        // A name may end with ":" too: an entry that a parser makes wins over the header.
        const int code = parse_entry(line, entry_made, entry);
        // A header often looks like the start of an entry. "docs:" begins with the "d" of the Unix
        // form, which then finds no space and gives up with 1090; such a code does not count here,
        // and the line is taken as a header.
        if (code == 0 && entry_made)
            return 0;
        entry_made = false;
        // The failed attempt may have left traces: for "docs:" the folder bit is already set.
        clear_entry(entry);
        return apply_header(line, 0);
    }
    return parse_entry(line, entry_made, entry);
}

// Takes a line such as "./a/b:" with prefix 2 and makes "a/b" the current folder. The entry never
// receives the folder; it is kept only in the parser.
int ZubFtpListingParser::apply_header(const ZubDescStr& line, std::uint64_t prefix)
{
    const std::string_view text = bytes_of(line);
    std::size_t end = text.size();
    // Stopping at the prefix lets "./:" yield an empty path, which is what write_header produces
    // for an empty folder.
    while (end > prefix && text[end - 1] == ':')
        --end;
    // Without a closing ":" the line is no header. It is passed over without an error and the
    // current folder stays.
    if (end == text.size())
        return 0;
    const std::string_view path = text.substr(prefix, end - prefix);
    // A refused path is reported as an unreadable line and the previous folder is kept.
    if (is_unsafe_header(path))
        return UNREADABLE;
    // An own copy: the line may borrow bytes that do not outlive the call.
    m_current_folder = ZubDescStr(reinterpret_cast<const std::uint8_t*>(path.data()), path.size(),
                                  line.get_encoding());
    return 0;
}

// Tries the forms in a fixed order; the first that recognizes the line decides, even when it then
// fails with 1090. The VMS form accepts any line with a ";", so it has to come after the Unix
// form, whose names may contain one.
int ZubFtpListingParser::parse_entry(const ZubDescStr& line, bool& entry_made,
                                     ZubFtpListingEntry& entry)
{
    entry_made = true;
    int code = parse_eplf(line, entry);
    if (code == NOT_THIS_FORMAT)
        code = parse_unix(line, entry);
    if (code == NOT_THIS_FORMAT)
        code = parse_vms(line, entry);
    if (code == NOT_THIS_FORMAT)
        code = parse_dos(line, entry);
    if (code == NOT_THIS_FORMAT)
    {
        // A line no form claims, such as "total 24", is not an error: it gives no entry and
        // reading goes on.
        entry_made = false;
        return 0;
    }
    return code;
}

// Reads "fact=value;" items until a space stands where the next fact would begin; the rest is the
// name. For "type=file;size=512; a;b.txt" the loop ends before the name, so the ";" inside it is
// never taken for a separator. Unknown facts are ignored, but a malformed known one fails the
// line.
int ZubFtpListingParser::parse_mlsd(const ZubDescStr& line, bool& entry_made,
                                    ZubFtpListingEntry& entry)
{
    const std::string_view text = bytes_of(line);
    entry.permissions_known = false;
    std::size_t at = !text.empty() && text[0] == ' ' ? 1 : 0;
    for (;;)
    {
        if (at < text.size() && text[at] == ' ')
            break;
        const std::size_t equals = text.find('=', at);
        if (equals == NONE)
            return UNREADABLE;
        const std::size_t semicolon = text.find(';', equals + 1);
        if (semicolon == NONE)
            return UNREADABLE;
        const std::string_view fact = text.substr(at, equals - at);
        const std::string_view value = text.substr(equals + 1, semicolon - equals - 1);
        at = semicolon + 1;
        if (equals_nocase(fact, "type"))
        {
            if (equals_nocase(value, "dir"))
                entry.attributes |= ZubFtpListingEntry::FOLDER;
            else if (equals_nocase(value, "file"))
                entry.attributes |= ZubFtpListingEntry::PLAIN_FILE;
            else if (equals_nocase(value, "cdir") || equals_nocase(value, "pdir"))
            {
                // These types describe the listed folder itself or its parent, not an item in it,
                // so the line ends here without an entry.
                entry_made = false;
                return 0;
            }
            else if (starts_with_nocase(value, "OS.unix=slink:"))
            {
                // The fact was cut at the first "=", so the second one, in "OS.unix=slink:", is
                // still part of the value. The target offset is counted in `line`, since part()
                // needs indices into the whole line and not into `value`.
                entry.attributes |= ZubFtpListingEntry::SYMBOLIC_LINK;
                const std::size_t target = equals + 1 + std::string_view("OS.unix=slink:").size();
                entry.link_target = part(line, target, semicolon);
            }
        }
        else if (equals_nocase(fact, "size"))
        {
            if (!to_unsigned(value, entry.size))
                return UNREADABLE;
        }
        else if (equals_nocase(fact, "modify") || equals_nocase(fact, "create"))
        {
            // "YYYYMMDDHHMMSS" and optional fractions, UTC by protocol.
            if (value.size() < 14)
                return UNREADABLE;
            for (std::size_t i = 0; i < 14; ++i)
            {
                if (!is_digit(value[i]))
                    return UNREADABLE;
            }
            ZubDescStr stamp(value.data(), 14, ZubEnc::utf8);
            // The appended "Z" gives %z something to read and marks the stamp as UTC. That is why
            // m_time_offset is not added in this form, unlike the forms that list local times.
            stamp += literal(zub_static_str("Z"));
            ZubDate date;
            if (ZubDate::parse_format(date, literal(zub_static_str("%Y%m%d%H%M%S%z")), stamp) != 0)
                return UNREADABLE;
            (lower(fact[0]) == 'm' ? entry.modification_date : entry.creation_date) = date;
        }
        else if (equals_nocase(fact, "UNIX.mode"))
        {
            // An unsigned 32-bit octal number.
            std::uint64_t mode = 0;
            if (value.empty())
                return UNREADABLE;
            for (char c : value)
            {
                if (c < '0' || c > '7')
                    return UNREADABLE;
                // For "0755" the value runs 0, 7, 61, 493. Testing after each digit keeps it
                // within 64 bits, however many digits follow.
                mode = mode * 8 + static_cast<std::uint64_t>(c - '0');
                if (mode > 0xFFFFFFFFu)
                    return UNREADABLE;
            }
            // The field is cleared first so that a repeated fact replaces the earlier mode instead
            // of merging with it. The mask 0xFFF drops file type bits: 100644 stores only 0644.
            // Mode 0755 (0x1ED) becomes 0x7B40000 in the attribute word.
            entry.attributes =
                (entry.attributes & ~ZubFtpListingEntry::PERMISSION_FIELD) |
                (static_cast<std::uint32_t>(mode & 0xFFF) << ZubFtpListingEntry::PERMISSION_SHIFT);
            entry.permissions_known = true;
        }
        else if (equals_nocase(fact, "UNIX.uid"))
            entry.owner = part(line, equals + 1, semicolon);
        else if (equals_nocase(fact, "UNIX.gid"))
            entry.group = part(line, equals + 1, semicolon);
    }
    entry.time_precision = 1000;
    const CZUBFileName path(part(line, at + 1, text.size()));
    // The name may come as a path, of which only the last component is kept. The trailing
    // separator goes first so that "pub/docs/" still has one.
    entry.name = path.WithoutTrailingSeparator().GetName(true);
    entry_made = true;
    return 0;
}

// Reads "+", comma-separated facts, a tab and the name. "+m86400,r,s512,\tnotes.txt" gives a plain
// file of 512 bytes dated 2 January 1970. The date counts absolute seconds, so no time offset is
// added, and time_precision stays 0.
int ZubFtpListingParser::parse_eplf(const ZubDescStr& line, ZubFtpListingEntry& entry)
{
    const std::string_view text = bytes_of(line);
    if (text.empty() || text[0] != '+')
        return NOT_THIS_FORMAT;
    const std::size_t tab = text.find('\t', 1);
    if (tab == NONE)
        return UNREADABLE;
    std::size_t start = 1;
    while (start < tab)
    {
        std::size_t end = text.find(',', start);
        // Capping at the tab keeps a comma inside the name from being read as a fact separator.
        if (end == NONE || end > tab)
            end = tab;
        const std::string_view fact = text.substr(start, end - start);
        if (!fact.empty())
        {
            switch (fact[0])
            {
            case '/':
                entry.attributes |= ZubFtpListingEntry::FOLDER;
                break;
            case 'r':
                entry.attributes |= ZubFtpListingEntry::PLAIN_FILE;
                break;
            case 'm':
            {
                std::int64_t seconds = 0;
                // A date that does not parse leaves the null date of clear_entry; as with the size
                // below, one bad fact does not lose the entry.
                if (to_signed(fact.substr(1), seconds, 0x7FFFFFFFFFFFFFFFull))
                    entry.modification_date = ZubDate::from_time_t(seconds, true);
                break;
            }
            case 's':
                if (!to_unsigned(fact.substr(1), entry.size))
                    entry.size = ZubFtpListingEntry::UNKNOWN_SIZE;
                break;
            default:
                break;
            }
        }
        start = end + 1;
    }
    entry.name = part(line, tab + 1, text.size());
    return 0;
}

int ZubFtpListingParser::parse_unix(const ZubDescStr& line, ZubFtpListingEntry& entry)
{
    const std::string_view text = bytes_of(line);
    bool link = false;
    switch (text.empty() ? '\0' : text[0])
    {
    case 'd':
        entry.attributes |= ZubFtpListingEntry::FOLDER;
        break;
    case 'l':
        entry.attributes |= ZubFtpListingEntry::SYMBOLIC_LINK;
        link = true;
        break;
    case '-':
        entry.attributes |= ZubFtpListingEntry::PLAIN_FILE;
        break;
    case 'b':
    case 'c':
    case 'p':
    // Devices, pipes and sockets are accepted but get neither the folder nor the plain file bit.
    case 's':
        break;
    default:
        return NOT_THIS_FORMAT;
    }

    // Fields end at a space; only fields ended by one are read. The next field begins at the
    // next non-space character.
    std::size_t next = 1;
    std::size_t field_end = 0;
    auto read_field = [&](std::string_view& field) -> bool
    {
        // A field that runs to the end of the line is refused, because the name must still follow.
        // `field_end` keeps the position of the closing space, from which the owner, the group and
        // finally the name are cut.
        if (next >= text.size())
            return false;
        const std::size_t end = text.find(' ', next);
        if (end == NONE)
            return false;
        field = text.substr(next, end - next);
        field_end = end;
        next = skip(text, end + 1, ' ');
        return true;
    };
    std::string_view field;

    // Permissions: nine characters, each "r", "w", "x" of its position or "-".
    if (!read_field(field))
        return UNREADABLE;
    if (field.size() == 9)
    {
        std::uint32_t bits = 0;
        bool valid = true;
        for (std::size_t i = 0; i < 9 && valid; ++i)
        {
            // Position i maps to bit 8 - i, so "rwxr-xr-x" gives 0755. Another letter, such as "s"
            // or "t", or a length other than nine leaves the permissions unknown without failing
            // the line.
            if (field[i] == "rwx"[i % 3])
                bits |= 1u << (8 - i);
            else if (field[i] != '-')
                valid = false;
        }
        if (valid)
        {
            entry.attributes |= bits << ZubFtpListingEntry::PERMISSION_SHIFT;
            entry.permissions_known = true;
        }
    }

    // Link count; servers that print "folder" there give no owner.
    if (!read_field(field))
        return UNREADABLE;
    // Recognized by its length and first letter only. The owner is then skipped and the following
    // field is read as the group or size.
    if (!(field.size() == 6 && field[0] == 'f'))
    {
        if (!read_field(field))
            return UNREADABLE;
        entry.owner = part(line, field.data() - text.data(), field_end);
    }

    // Group or size.
    if (!read_field(field))
        return UNREADABLE;
    std::uint64_t size = 0;
    // A number here may already be the size, when the server lists no group. It is provisional: if
    // another field comes before the month, the loop below replaces it.
    if (!to_unsigned(field, size))
    {
        size = ZubFtpListingEntry::UNKNOWN_SIZE;
        entry.group = part(line, field.data() - text.data(), field_end);
    }

    // Month, after any number of size fields.
    int month = -1;
    // The last field before the month wins. In "-rw-r--r-- 1 root staff 512 Jan 5 2023 a.txt" the
    // group field gives no size, then 512 sets it and "Jan" ends the loop. A field that is not a
    // number has to reset the size by hand, since to_unsigned leaves the old value.
    while (month < 0)
    {
        if (!read_field(field))
            return UNREADABLE;
        month = month_of(field);
        if (month < 0 && !to_unsigned(field, size))
            size = ZubFtpListingEntry::UNKNOWN_SIZE;
    }

    if (!read_field(field))
        return UNREADABLE;
    std::int64_t day = 0;
    if (!to_signed(field, day))
        return UNREADABLE;

    // Time of a recent item, or the year.
    if (!read_field(field))
        return UNREADABLE;
    std::int64_t seconds = 0;
    const bool short_time = field.size() == 4 && field[1] == ':' && is_digit(field[0]) &&
                            is_digit(field[2]) && is_digit(field[3]);
    const bool long_time = field.size() == 5 && field[2] == ':' && is_digit(field[0]) &&
                           is_digit(field[1]) && is_digit(field[3]) && is_digit(field[4]);
    if (short_time || long_time)
    {
        const std::size_t colon = short_time ? 1 : 2;
        std::int64_t hours = 0;
        std::int64_t minutes = 0;
        // The results need no test: the patterns above have already proved that both parts are one
        // or two digits.
        to_signed(field.substr(0, colon), hours);
        to_signed(field.substr(colon + 1), minutes);
        // recent_date returns midnight in the listing's own clock, so the offset to UTC is added
        // here, once.
        seconds = recent_date(month, day) + minutes * 60 + hours * 3600 + m_time_offset;
        entry.time_precision = 60000;
    }
    else
    {
        std::int64_t year = 0;
        // At least four characters are required, so a two-digit year is unreadable in this form.
        if (field.size() < 4 || !to_signed(field, year))
            return UNREADABLE;
        seconds = midnight(year, month, day) + m_time_offset;
        entry.time_precision = 86400000;
    }

    // The name starts exactly one space after the date field, so further leading spaces belong to
    // it. If nothing follows, it is empty and parse_line drops the entry.
    ZubDescStr name = part(line, field_end + 1, text.size());
    if (link)
    {
        const std::string_view rest = text.substr(field_end + 1);
        // Only links are split, so a plain file called "a -> b" keeps its full name. For "cur ->
        // v2" the arrow is at 3 and the target begins 4 characters later; the first arrow decides.
        const std::size_t arrow = rest.find(" -> ");
        if (arrow != NONE)
        {
            entry.link_target = part(line, field_end + 1 + arrow + 4, text.size());
            name = part(line, field_end + 1, field_end + 1 + arrow);
        }
    }
    // With a space or "[" after the type letter the columns are laid out differently, and spaces
    // before the name are padding.
    if (text.size() > 1 && (text[1] == ' ' || text[1] == '['))
        name.trim_spaces(true, false);
    entry.name = name;
    entry.size = size;
    entry.modification_date = ZubDate::from_time_t(seconds, true);
    return 0;
}

// Reads lines such as "LOGS.DIR;1 4 12-MAR-2023 14:07:30 [SYS]". The size stays unknown, and the
// listed time is moved to UTC by m_time_offset.
int ZubFtpListingParser::parse_vms(const ZubDescStr& line, ZubFtpListingEntry& entry)
{
    const std::string_view text = bytes_of(line);
    const std::size_t semicolon = text.find(';');
    if (semicolon == NONE)
        return NOT_THIS_FORMAT;
    // Requiring more than four characters before the ";" leaves at least one for the name once
    // ".DIR" is cut. The comparison is case-sensitive.
    if (semicolon > 4 && text.substr(semicolon - 4, 4) == ".DIR")
    {
        entry.attributes |= ZubFtpListingEntry::FOLDER;
        entry.name = part(line, 0, semicolon - 4);
    }
    else
    {
        entry.attributes |= ZubFtpListingEntry::PLAIN_FILE;
        entry.name = part(line, 0, semicolon);
    }

    // Version, then the size in blocks (not read).
    std::size_t at = text.find(' ', semicolon);
    if (at == NONE)
        return UNREADABLE;
    at = skip(text, at, ' ');
    while (at < text.size() && text[at] != ' ')
        ++at;
    at = skip(text, at, ' ');
    if (at >= text.size())
        return UNREADABLE;

    auto piece = [&](char stop_a, char stop_b, std::string_view& value)
    { return take_piece(text, at, stop_a, stop_b, value); };
    std::string_view value;
    std::int64_t day = 0;
    std::int64_t year = 0;
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;
    if (!piece('-', '-', value) || !to_signed(value, day))
        return UNREADABLE;
    // take_piece stops on the separator, so each step has to skip it, and any repeats, before the
    // next piece.
    at = skip(text, at, '-');
    if (!piece('-', '-', value))
        return UNREADABLE;
    const int month = month_of(value);
    if (month < 0)
        return UNREADABLE;
    at = skip(text, at, '-');
    if (!piece(' ', ' ', value) || !to_signed(value, year))
        return UNREADABLE;
    at = skip(text, at, ' ');
    if (!piece(':', ':', value) || !to_signed(value, hours))
        return UNREADABLE;
    at = skip(text, at, ':');
    if (!piece(':', ' ', value) || !to_signed(value, minutes))
        return UNREADABLE;
    // `at` is a valid index here because take_piece succeeded. A ":" means that seconds follow; a
    // space means that the time is exact only to the minute.
    if (text[at] == ':')
    {
        ++at;
        if (!piece(':', ' ', value) || !to_signed(value, seconds))
            return UNREADABLE;
        entry.time_precision = 1000;
    }
    else
        entry.time_precision = 60000;
    entry.modification_date = ZubDate::from_time_t(
        midnight(year, month, day) + hours * 3600 + minutes * 60 + seconds + m_time_offset, true);
    return 0;
}

// Reads lines such as "05-17-23 02:30PM <DIR> docs", the form write_entry produces. From a leading
// digit on, every deviation makes the line unreadable, as no further form is tried.
int ZubFtpListingParser::parse_dos(const ZubDescStr& line, ZubFtpListingEntry& entry)
{
    const std::string_view text = bytes_of(line);
    if (text.empty() || !ZubUnicode::is_numeric(line.get_char_at(0)))
        return NOT_THIS_FORMAT;
    std::size_t at = 0;
    auto piece = [&](char stop_a, char stop_b, std::string_view& value)
    { return take_piece(text, at, stop_a, stop_b, value); };
    std::string_view value;
    std::int64_t month = 0;
    std::int64_t day = 0;
    std::int64_t year = 0;
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    // A month outside 1..12 cannot be placed in a calendar: the line is unreadable.
    if (!piece('-', '-', value) || !to_signed(value, month) || month < 1 || month > 12)
        return UNREADABLE;
    at = skip(text, at, '-');
    if (!piece('-', '-', value) || !to_signed(value, day))
        return UNREADABLE;
    at = skip(text, at, '-');
    if (!piece(' ', ' ', value) || !to_signed(value, year))
        return UNREADABLE;
    // Two-digit years pivot at 50: 23 becomes 2023 and 50 becomes 1950. Values from 100 to 999
    // count from 1900, so 123 is 2023 too. The order matters: after adding 2000 the second test no
    // longer applies.
    if (year <= 49)
        year += 2000;
    if (year <= 999)
        year += 1900;
    at = skip(text, at, ' ');
    if (!piece(':', ':', value) || !to_signed(value, hours))
        return UNREADABLE;
    at = skip(text, at, ':');
    // The minutes must touch the "A" or "P". In a line without either marker, a letter found later
    // in the name leaves other characters in the piece, and to_signed refuses it.
    if (!piece('A', 'P', value) || !to_signed(value, minutes))
        return UNREADABLE;
    // Twelve becomes zero before the afternoon is added: 12 AM is 0, 12 PM is 12 and 2 PM is 14.
    if (hours == 12)
        hours = 0;
    if (text[at] == 'P')
        hours += 12;
    ++at;
    if (at < text.size() && text[at] == 'M')
        ++at;
    at = skip(text, at, ' ');
    if (at >= text.size())
        return UNREADABLE;
    std::size_t word_end = text.find(' ', at);
    if (word_end == NONE)
        return UNREADABLE;
    // Any word starting with "<" marks a folder, not just "<DIR>", and leaves the size unknown.
    if (text[at] == '<')
        entry.attributes |= ZubFtpListingEntry::FOLDER;
    else
    {
        if (!to_unsigned(text.substr(at, word_end - at), entry.size))
            entry.size = ZubFtpListingEntry::UNKNOWN_SIZE;
        entry.attributes |= ZubFtpListingEntry::PLAIN_FILE;
    }
    at = skip(text, word_end, ' ');
    if (at >= text.size())
        return UNREADABLE;
    entry.name = part(line, at, text.size());
    entry.time_precision = 60000;
    entry.permissions_known = false;
    entry.modification_date =
        ZubDate::from_time_t(midnight(year, static_cast<int>(month - 1), day) + hours * 3600 +
                                 minutes * 60 + m_time_offset,
                             true);
    return 0;
}

std::int64_t ZubFtpListingParser::recent_date(int month, std::int64_t day)
{
    // Listed times plus the offset give UTC, so subtracting it from the current time gives the
    // listing's clock, against which its dates must be compared.
    const std::int64_t now = ZubDate::now().to_time_t(true) - m_time_offset;
    if (m_current_year < 0)
    {
        const CivilTime civil = Zub::DateTools::Calendar::civil_from_days(
            Zub::DateTools::Calendar::floor_div(now, SECONDS_PER_DAY));
        // The year is kept until reset(), so all lines of a listing are dated from the same
        // starting year even if it changes meanwhile.
        m_current_year = static_cast<std::int32_t>(civil.year);
    }
    return get_recent_date(now, m_current_year, month, day);
}

// Finds the year of a date listed without one: the earliest, from the previous year on, that makes
// it less than 350 days old. On 10 January 2024, 20 November is 51 days old in 2023 and is
// accepted. 5 January would be 370 days old in 2023, so 2024 is taken. Dates slightly in the
// future are possible: 20 January also becomes 2024.
std::int64_t ZubFtpListingParser::get_recent_date(std::int64_t now, std::int64_t current_year,
                                                  int month, std::int64_t day)
{
    std::int64_t candidate = 0;
    // Tries the years from current_year - 1 to current_year + 99, which bounds the search when
    // `now` lies far beyond the given year. If none fits, the last candidate is returned.
    for (int i = 0; i < 101; ++i)
    {
        candidate = midnight(current_year - 1 + i, month, day);
        if (now - candidate <= RECENT_LIMIT)
            break;
    }
    return candidate;
}

// Needed for an entry kept after its line is gone. The copies live in the pool that reset()
// resets.
void ZubFtpListingParser::store_strings(ZubFtpListingEntry& entry)
{
    m_pool.store(entry.name, false);
    m_pool.store(entry.link_target, false);
    m_pool.store(entry.owner, false);
    m_pool.store(entry.group, false);
}

void ZubFtpListingParser::write_entry(ZubTextStreamIter& writer,
                                      const ZubFtpListingEntry& entry) const
{
    // Other formats have no writer here: the call writes nothing and reports nothing.
    if (m_format != 2 && m_format != 3)
        return;
    const ZubDate date =
        entry.modification_date.is_null() ? ZubDate::now() : entry.modification_date;
    ZubDescStr text = date.format(literal(zub_static_str("%m-%d-%y %I:%M")), true, false);
    const std::int64_t seconds = date.to_time_t(true);
    // Rounding down keeps the hour within 0..23 for dates before 1970: -3600 seconds lies in day
    // -1, leaving 82800 and so hour 23.
    const std::int64_t hour =
        (seconds -
         Zub::DateTools::Calendar::floor_div(seconds, SECONDS_PER_DAY) * SECONDS_PER_DAY) /
        3600;
    // Chosen from the hour and not by a format code, so the text is "AM" or "PM" in any language;
    // parse_dos depends on finding that "A" or "P".
    text += literal(hour < 12 ? zub_static_str("AM ") : zub_static_str("PM "));
    if (entry.attributes & ZubFtpListingEntry::FOLDER)
        text += literal(zub_static_str("<DIR> "));
    else
    {
        // An unknown size is written as 18446744073709551615, which to_unsigned still accepts, so
        // parse_dos reads it back as unknown.
        text.concat_unsigned(entry.size, 10);
        text += literal(zub_static_str(" "));
    }
    writer.write(text);
    writer.write(entry.name, true);
}

void ZubFtpListingParser::write_header(ZubTextStreamIter& writer, const ZubDescStr& folder) const
{
    CZUBFileName path(folder);
    // Works on the copy, so the caller's folder keeps its separators. The leading "./" is the same
    // for both styles; dispatch recognizes the header by it, and apply_header removes the closing
    // ":".
    path.ReplaceSeparators(m_format == 2 ? '\\' : '/');
    writer.write(literal(zub_static_str("./")));
    writer.write(path);
    writer.write(literal(zub_static_str(":")), true);
}
