// ZubUnixDiff: reading normal, context and unified patches (with unrelated lines around
// them) into patch records.
#include "Zub/zublib/diff/ZubUnixDiff.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubTextCharReader.h"
#include "Zub/zublib/text/ZubTextArray.h"

#include <string>
#include <string_view>
#include <vector>

namespace
{
using SPatch = ZubUnixDiff::SPatch;
using SPatchItem = ZubUnixDiff::SPatchItem;
using SSide = ZubUnixDiff::SPatchItem::SSide;
using Strings = CZUBList<ZubDescStr>;

// The largest value that fits the 32-bit starts and counts of the patch records.
constexpr int64_t max_number = 2147483647;

bool is_space(char c)
{
    // A fixed ASCII set, independent of the locale; the 0x80 that stands for other characters in a
    // key is not in it.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool begins_with(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// [begin, end) of `s` without white space at either end (characters of the key).
struct SSpan
{
    size_t begin = 0;
    size_t end = 0;
    std::string_view of(std::string_view s) const { return s.substr(begin, end - begin); }
};

SSpan trimmed_span(std::string_view s, std::string_view extra = {})
{
    // Characters in `extra` are stripped together with white space, in any order. With extra "*"
    // the text "*** 1,4 ****" gives "1,4"; a text made up of such characters alone gives an empty
    // span.
    auto strip = [&](char c) { return is_space(c) || extra.find(c) != std::string_view::npos; };
    SSpan span{0, s.size()};
    while (span.begin < span.end && strip(s[span.begin]))
        ++span.begin;
    while (span.end > span.begin && strip(s[span.end - 1]))
        --span.end;
    return span;
}

std::string_view trimmed(std::string_view s, std::string_view extra = {})
{
    return trimmed_span(s, extra).of(s);
}

// One line seen as ASCII for the structural decisions: each character below 128 as itself,
// any other as 0x80. `units[k]` is the code-unit position of character k (units.size() =
// key size + 1); empty when the key is the line's own bytes (one-unit encodings whose
// ASCII characters are single bytes).
struct SKey
{
    // Views either the line's own bytes or `storage`, so the line or this record has to stay alive
    // and in place while the view is used. Copying the record copies the view, which still points
    // at the source.
    std::string_view chars;
    std::string storage;
    std::vector<uint32_t> units;

    // Turns a character position of the key into a code-unit position of the line; the two are the
    // same when `units` is empty.
    uint64_t unit(size_t k) const { return units.empty() ? k : units[k]; }
};

bool bytes_are_key(EEncoding encoding)
{
    // UTF-7 and EBCDIC also have one-byte units, but a byte there need not be the ASCII character
    // it looks like, so their lines have to be decoded.
    return ZubMbcsTool::get_code_unit_size(encoding) == 1 &&
           !ZubMbcsTool::is_ebcdic_encoding(encoding) && encoding != ZubEnc::utf7;
}

void make_key(const ZubDescStr& line, SKey& key)
{
    key.units.clear();
    // No copy is made here; the key points into `line`.
    if (bytes_are_key(line.get_encoding()))
    {
        key.chars = std::string_view(reinterpret_cast<const char*>(line.get_data()),
                                     size_t(line.get_byte_length()));
        return;
    }
    key.storage.clear();
    if (line.is_empty())
    {
        // The single entry keeps `unit(0)` valid, as position 0 is also the end of an empty line.
        key.units.push_back(0);
        key.chars = key.storage;
        return;
    }
    // A character cut by the end or malformed reads as one invalid code unit.
    const ZubTextCharReader reader(line);
    const uint32_t unit_size = line.get_unit_size();
    for (uint32_t at = 0; at < reader.end;)
    {
        // `at` counts bytes while `units` counts code units. In UTF-16 the third of three ASCII
        // characters is at byte 4 and is stored as unit 2.
        key.units.push_back(at / unit_size);
        uint32_t length = 0;
        const uint32_t c = reader.read(at, length);
        key.storage.push_back(c < 0x80 ? char(c) : char(0x80));
        // Moves on by at least one byte, so that a character read with length 0 cannot stall the
        // loop.
        at += length ? length : 1;
    }
    // One entry past the last character, so that a range reaching the line's end can be converted
    // as well.
    key.units.push_back(uint32_t(line.get_length()));
    key.chars = key.storage;
}

// A range as read: numbers above the largest 32-bit one saturate just above it.
struct SRange64
{
    // 64 bits leave room for one value above the 32-bit limit, by which `fits` recognises a number
    // that was too large.
    int64_t first = 0;
    int64_t last = -1;
    bool comma = false;
    bool fits() const { return first <= max_number && last <= max_number; }
};

// Digits, optionally a comma and digits, from the start of `s`; `read` characters taken.
bool scan_range(std::string_view s, size_t& read, SRange64& range)
{
    // For "12,15c3" this gives first 12, last 15 and 5 characters read. Without a comma `last` is
    // not touched, so callers that reuse a range have to look at `comma` before using it. A failed
    // scan may already have changed `range`.
    size_t k = 0;
    int64_t* target = &range.first;
    int64_t value = 0;
    bool digits = false;
    range.comma = false;
    for (; k < s.size(); ++k)
    {
        const char c = s[k];
        if (is_digit(c))
        {
            // Cutting the value back after each digit keeps the next multiplication by 10 far
            // inside 64 bits, however many digits follow.
            value = value * 10 + (c - '0');
            if (value > max_number)
                value = max_number + 1;
            digits = true;
            continue;
        }
        // A comma is taken just once and after a digit; anything else ends the number and is left
        // to the caller.
        if (c != ',' || range.comma || !digits)
            break;
        *target = value;
        range.comma = true;
        target = &range.last;
        value = 0;
        digits = false;
    }
    if (!digits)
        return false; // nothing read, or a comma with no digit after it
    if (k < s.size() && s[k] == ',')
        return false; // a second comma
    *target = value;
    read = k;
    return true;
}

bool scan_normal_command(std::string_view s, SRange64& left, SRange64& right, char& letter)
{
    size_t read = 0;
    // The range may not use up the whole text, because the command letter has to follow it.
    if (!scan_range(s, read, left) || read >= s.size())
        return false;
    letter = s[read];
    if (letter != 'a' && letter != 'c' && letter != 'd')
        return false;
    size_t more = 0;
    const std::string_view rest = s.substr(read + 1);
    // The second range has to reach the end of the text, so ordinary prose that begins like a
    // command is refused.
    if (!scan_range(rest, more, right) || more != rest.size())
        return false;
    // An added block has one position on the left and a deleted one has one position on the right:
    // "5a6,7" passes and "3,4a5" does not.
    return !(letter == 'a' && left.comma) && !(letter == 'd' && right.comma);
}

// One side of a unified run header: a single number is a count of 1. False for numbers
// above 2147483647 and ranges that start before the first line or end past the last.
bool unified_side(const SRange64& range, int64_t& start, int64_t& count)
{
    // The number after the comma is a count here, not a last line. "5,3" gives start 4 and count
    // 3. With count 0 the number names the line before the change and is kept: "5,0" gives start
    // 5.
    count = range.comma ? range.last : 1;
    if (!range.fits() || (range.first == 0 && count != 0))
        return false;
    start = count == 0 ? range.first : range.first - 1;
    // Keeps start plus count within 32 bits, so that the item starts derived from them later can
    // be narrowed without loss.
    return start + count <= max_number;
}

bool scan_unified_header(std::string_view line, SRange64 ranges[2])
{
    // Cut after the first "@" of the second group of "@".
    size_t at = line.find('@');
    if (at == std::string_view::npos)
        return false;
    while (at < line.size() && line[at] == '@')
        ++at;
    // Text after the closing group, such as a function name, is dropped here. "@@ -5,3 +5,4 @@
    // main" becomes "@@ -5,3 +5,4 @", and trimming leaves "-5,3 +5,4". Without a second group the
    // whole line is kept.
    at = line.find('@', at);
    if (at != std::string_view::npos)
        line = line.substr(0, at + 1);
    line = trimmed(line, "@");
    size_t k = 0;
    for (int side = 0; side < 2; ++side)
    {
        while (k < line.size() && (line[k] == ' ' || line[k] == '\t'))
            ++k;
        // The sign is required and the digits have to follow it directly: '-' for the left side
        // first, then '+' for the right one.
        if (k >= line.size() || line[k] != (side == 0 ? '-' : '+'))
            return false;
        size_t read = 0;
        if (!scan_range(line.substr(k + 1), read, ranges[side]))
            return false;
        k += 1 + read;
    }
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t'))
        ++k;
    // Anything left after the second range makes the header invalid.
    return k == line.size();
}

bool header_line(const ZubDescStr& line, const SKey& key, char marker, ZubDescStr& name,
                 ZubDate& date)
{
    const std::string_view s = key.chars;
    // Trimming also takes off the line end, which would otherwise end up in the name or the date.
    SSpan span = trimmed_span(s);
    size_t k = span.begin;
    while (k < span.end && s[k] == marker)
        ++k;
    // Fewer than three markers do not make a header line.
    if (k - span.begin < 3)
        return false;
    while (k < span.end && is_space(s[k]))
        ++k;
    // A TAB is looked for first because a name may contain blanks; the first blank ends the name
    // just when there is no TAB before the end. Such a name is then cut at its first blank.
    size_t name_end = s.find('\t', k);
    if (name_end == std::string_view::npos || name_end >= span.end)
        name_end = s.find(' ', k);
    if (name_end == std::string_view::npos || name_end >= span.end)
        name_end = span.end;
    size_t date_begin = name_end;
    while (name_end > k && is_space(s[name_end - 1]))
        --name_end;
    // The name is cut from the original line by code units, so characters that the key shows as
    // 0x80 are kept in full.
    name.assign_range(line, key.unit(k), key.unit(name_end));
    if (name_end == k)
        name = ZubDescStr(line.get_encoding());
    // The date is cleared first and set just when parsing succeeds, so an unreadable date leaves
    // it unset and the header line is still accepted.
    date = ZubDate();
    if (date_begin < span.end)
    {
        // `date_begin` stands on the separator after the name; further white space is skipped
        // before the date text.
        ++date_begin;
        while (date_begin < span.end && is_space(s[date_begin]))
            ++date_begin;
        if (date_begin < span.end)
        {
            ZubDescStr text;
            text.assign_range(line, key.unit(date_begin), key.unit(span.end));
            ZubDate parsed;
            if (ZubDate::parse(parsed, text) == 0)
                date = parsed;
        }
    }
    return true;
}

std::string number(int64_t n)
{
    return std::to_string(n);
}

// Removes the line end of the last line of `list`; false when the list is empty.
bool cut_last_line_end(Strings& list)
{
    // The empty case is reported so that `context_items` can go on to the list before this one.
    if (list.is_empty())
        return false;
    list.Last()->trim_line_end();
    return true;
}

// Reads the patches of one text.
class Reader
{
public:
    Reader(CZUBList<SPatch>& patches, int32_t* information)
        : m_patches(patches), m_information(information)
    {
    }

    // Splits the text into lines that keep their line ends, and prepares ASCII keys if the bytes
    // themselves cannot serve. It has to succeed before `run`; no patch is appended here.
    int load(const ZubDescStr& text)
    {
        ZubTextArray array;
        const ZubError loaded = array.set_text(text);
        // Codes below 1000 do not stop the loading.
        if (loaded.code() >= 1000)
            return loaded.code();
        uint32_t count = array.get_token_count();
        ZubTextArray::UsageCtxt cursor;
        m_lines.reserve(count);
        for (uint32_t t = 0; t < count; ++t)
        {
            ZubDescStr line;
            array.get_token_text(cursor, t, line);
            if (line.is_empty() && t + 1 == count)
                break; // the empty token after a final line end
            m_lines.push_back(line);
        }
        // Decided once from the first line and then used for the whole text.
        m_direct = m_lines.empty() || bytes_are_key(m_lines.front().get_encoding());
        if (!m_direct)
        {
            // The vector gets its final size before any key is made: a key may view its own
            // `storage`, and moving the elements later could leave that view dangling.
            m_keys.resize(m_lines.size());
            for (size_t i = 0; i < m_lines.size(); ++i)
                make_key(m_lines[i], m_keys[i]);
        }
        return 0;
    }

    // Looks for the start of a patch line by line and hands over to the reader of its format,
    // which moves `i` behind what it has read. Lines that start no patch are skipped one at a
    // time.
    int run()
    {
        const size_t n = m_lines.size();
        for (size_t i = 0; i < n;)
        {
            const std::string_view line = trimmed(key(i));
            int format = -1;
            // A marker line counts as a header just when the matching second line follows, so a
            // lone "---" in a message or mail is passed over.
            if (begins_with(line, "---"))
            {
                if (i + 1 < n && begins_with(trimmed(key(i + 1)), "+++"))
                    format = ZubUnixDiff::format_unified;
            }
            else if (begins_with(line, "***"))
            {
                if (i + 1 < n && begins_with(trimmed(key(i + 1)), "---"))
                    format = ZubUnixDiff::format_context;
            }
            else
            {
                SRange64 left, right;
                char letter = 0;
                if (scan_normal_command(line, left, right, letter))
                    format = ZubUnixDiff::format_normal;
            }
            if (format < 0)
            {
                ++i;
                continue;
            }
            // Overwritten for each patch, so the last one found remains.
            if (m_information)
                m_information[0] = format;
            // The record is appended before it is read, so after an error the list ends with the
            // partly filled patch. The readers reach it through `m_patch`.
            m_patch = &m_patches.NewEmptyTail()->value;
            const int code = format == ZubUnixDiff::format_unified  ? read_unified(i)
                             : format == ZubUnixDiff::format_context ? read_context(i)
                                                                    : read_normal(i);
            if (code != 0)
                return code;
        }
        return 0;
    }

private:
    std::string_view key(size_t i) const
    {
        // The view points into the stored line or its key, so neither vector may change while the
        // patches are read.
        if (m_direct)
            return std::string_view(reinterpret_cast<const char*>(m_lines[i].get_data()),
                                    size_t(m_lines[i].get_byte_length()));
        return m_keys[i].chars;
    }
    uint64_t unit(size_t i, size_t k) const { return m_direct ? k : m_keys[i].unit(k); }

    // Line i without its first `characters` (ASCII) characters.
    ZubDescStr without_prefix(size_t i, size_t characters) const
    {
        ZubDescStr out;
        // The prefix length is limited to the key, so a line shorter than its prefix gives an
        // empty text, which still gets the line's encoding.
        out.assign_from(m_lines[i], unit(i, std::min(characters, key(i).size())));
        if (out.is_empty())
            out = ZubDescStr(m_lines[i].get_encoding());
        return out;
    }

    bool header(size_t i, char marker, ZubDescStr& name, ZubDate& date) const
    {
        SKey k;
        if (m_direct)
            k.chars = key(i);
        else
            k = m_keys[i];
        return header_line(m_lines[i], k, marker, name, date);
    }

    static int fail(const std::string& message)
    {
        ZubError error(1090, "Patch parsing error: " + message);
        return error.code();
    }
    static int fail_at(size_t i, const std::string& message)
    {
        // Line indexes are 0-based in the code and 1-based in messages.
        return fail("in line " + number(int64_t(i) + 1) + ", " + message);
    }
    static int out_of_memory()
    {
        // Drops an earlier description, so that it cannot be taken for the reason of this code.
        ZubError::clear_thread_description();
        return 1024;
    }

    SPatchItem* new_item()
    {
        return m_patch->items.new_top();
    }

    // The two header lines from line i into the patch's names and dates.
    int read_headers(size_t i, char left, char right, const char* format)
    {
        const std::string message = std::string("could not parse ") + format + " patch header line";
        // The names and dates go straight into the patch record, so a failure in the second line
        // leaves the first one's values there.
        if (!header(i, left, m_patch->left_name, m_patch->left_date))
            return fail_at(i, message);
        if (i + 1 >= m_lines.size())
            return fail_at(i, message);
        if (!header(i + 1, right, m_patch->right_name, m_patch->right_date))
            return fail_at(i + 1, message);
        return 0;
    }

    // ---- Unified ----------------------------------------------------------------------

    int read_unified(size_t& i)
    {
        const size_t n = m_lines.size();
        if (const int code = read_headers(i, '-', '+', "unified"))
            return code;
        size_t k = i + 2;
        // Runs follow each other directly; the first line that does not begin with "@@" ends the
        // patch. A header pair without any run gives a patch without items and no error.
        while (k < n && begins_with(key(k), "@@"))
        {
            const int code = read_unified_run(k);
            if (code != 0)
                return code;
        }
        i = k;
        return 0;
    }

    // Stores the pending common lines: the first `to_previous` as the trailing context of
    // `previous`, the rest as the leading context of `next` (either may be null).
    void store_common(Strings& common, bool marker, size_t to_previous, SPatchItem* previous,
                      SPatchItem* next)
    {
        size_t k = 0;
        const size_t total = size_t(common.Count());
        for (auto it = common.Begin(); it != common.End(); ++it, ++k)
        {
            SPatchItem* item = k < to_previous ? previous : next;
            if (!item)
                continue;
            for (int s = 0; s < 2; ++s)
                (k < to_previous ? item->sides[s].trailing_context
                                 : item->sides[s].leading_context)
                    .AddTail(*it);
        }
        if (marker && total > 0)
        {
            // The marker belongs to the last common line, so the item that received that line gets
            // the flag.
            SPatchItem* item = total <= to_previous ? previous : next;
            if (item)
                for (int s = 0; s < 2; ++s)
                {
                    SSide& side = item->sides[s];
                    if (total <= to_previous)
                    {
                        cut_last_line_end(side.trailing_context);
                        side.trailing_context_no_newline = true;
                    }
                    else
                    {
                        cut_last_line_end(side.leading_context);
                        side.leading_context_no_newline = true;
                    }
                }
        }
        // Emptied so that the caller can collect the next group in the same list.
        common.Empty();
    }

    // Reads one "@@" block. Context lines wait in `pending` until it is known which item they
    // belong to; changed lines go to the open item, which the next context line closes. `k` moves
    // past the lines read, and the header's counts decide where the block ends.
    int read_unified_run(size_t& k)
    {
        const size_t n = m_lines.size();
        SRange64 ranges[2];
        int64_t start[2] = {0, 0}, expected[2] = {0, 0};
        if (!scan_unified_header(key(k), ranges) ||
            !unified_side(ranges[0], start[0], expected[0]) ||
            !unified_side(ranges[1], start[1], expected[1]))
            return fail_at(k, "unexpected patch run header format");
        ++k;
        enum EKind
        {
            // The kind of the line read last tells which side a following "\" line speaks of.
            none,
            common,
            removed,
            added
        };
        // Lines met so far on each side. Added to the header's start they give the position of the
        // next line, and compared with `expected` they tell when the block is complete.
        int64_t seen[2] = {0, 0};
        EKind last = none;
        bool last_change_removed = false;
        Strings pending;
        bool pending_marker = false;
        // `open` is the item that takes further changed lines, -1 after a context line; `previous`
        // is the last item created in this block.
        int64_t open = -1, previous = -1; // item indices in the patch
        const uint32_t first_item = m_patch->items.nb_elem();
        // Set when both counts are met. One more line is then looked at, because a "\" line is not
        // counted and may still belong to the last line.
        bool reached = false;
        while (k < n)
        {
            const std::string_view s = key(k);
            const char c = s.empty() ? 0 : s[0];
            if (c == '\\')
            {
                if (last == removed || last == added)
                {
                    const int side = last == removed ? 0 : 1;
                    SSide& item_side = m_patch->items[uint32_t(open)].sides[side];
                    // A side has one last line, so a second marker for it is an error.
                    if (item_side.lines_no_newline)
                        return fail_at(k, std::string("missing end of line symbol (\\) already "
                                                      "encountered on ") +
                                              (side == 0 ? "left" : "right") + " side");
                    item_side.lines_no_newline = true;
                    cut_last_line_end(item_side.lines);
                }
                else if (last == none || pending.is_empty())
                    return fail_at(k, "missing context line");
                else if (pending_marker)
                    return fail_at(k, std::string("missing end of line symbol (\\) already "
                                                  "encountered on ") +
                                          (last_change_removed ? "left" : "right") + " side");
                else
                {
                    // After a context line the marker holds for both files; it is kept until
                    // `store_common` hands the lines out.
                    pending_marker = true;
                    pending.Last()->trim_line_end();
                }
                ++k;
                if (reached)
                    break;
                continue;
            }
            if (reached)
                break;
            // A side whose last line lacks its line end has ended: no line of it may follow.
            const bool ended[2] = {
                pending_marker || (open >= 0 && m_patch->items[uint32_t(open)].sides[0].lines_no_newline),
                pending_marker || (open >= 0 && m_patch->items[uint32_t(open)].sides[1].lines_no_newline)};
            if (c == ' ')
            {
                if (ended[0] || ended[1])
                    return fail_at(k, "cannot have a context line after missing line end");
                // Closes the item, so changed lines after this context start a new one.
                open = -1;
                pending.AddTail(without_prefix(k, 1));
                // A context line exists in both files and so counts on both sides.
                ++seen[0];
                ++seen[1];
                last = common;
            }
            else if (c == '-' || c == '+')
            {
                const int side = c == '-' ? 0 : 1;
                if (ended[side])
                    return fail_at(k, std::string("cannot have a line after missing line end on ") +
                                          (side == 0 ? "left" : "right") + " side");
                if (open < 0)
                {
                    SPatchItem* item = new_item();
                    if (!item)
                        return out_of_memory();
                    open = int64_t(m_patch->items.nb_elem()) - 1;
                    SPatchItem* before =
                        previous >= 0 ? &m_patch->items[uint32_t(previous)] : nullptr;
                    if (before)
                        before->continues_in_run = true;
                    // Lines between two changes are shared out: of 5, the earlier item gets 2 and
                    // the new one 3. The first item of a block has no predecessor and takes all of
                    // them.
                    const size_t total = size_t(pending.Count());
                    store_common(pending, pending_marker, before ? total / 2 : 0, before, item);
                    pending_marker = false;
                    // Taken before the current line is counted, so it is the index of the first
                    // changed line. With "@@ -5,7 +5,8 @@" and 3 context lines it is 4 + 3 = 7 on
                    // both sides. A side without changed lines thus holds the number of lines
                    // before the change.
                    for (int s = 0; s < 2; ++s)
                        item->sides[s].start = int32_t(start[s] + seen[s]);
                    previous = open;
                }
                SSide& item_side = m_patch->items[uint32_t(open)].sides[side];
                item_side.lines.AddTail(without_prefix(k, 1));
                ++item_side.count;
                ++seen[side];
                last = side == 0 ? removed : added;
                last_change_removed = side == 0;
            }
            else
                break;
            ++k;
            // Both counts have to match at the same moment; if one side runs over, the loop goes
            // on to a line it does not know and the check below fails.
            reached = seen[0] == expected[0] && seen[1] == expected[1];
        }
        // A block without a changed line is refused. This also ensures that `previous` is a valid
        // index in the next statement.
        if (m_patch->items.nb_elem() == first_item)
            return fail_at(k, "patch ending before even starting!");
        // Context after the last change has no later item to share it with, so it goes to the last
        // one entirely.
        store_common(pending, pending_marker, size_t(pending.Count()),
                     &m_patch->items[uint32_t(previous)], nullptr);
        for (int s = 0; s < 2; ++s)
            if (seen[s] != expected[s])
                return fail_at(k, std::string("number of lines encountered different in patch "
                                              "than what was expect from the header (side: ") +
                                      (s == 0 ? "left" : "right") + ", actual: " + number(seen[s]) +
                                      ", expected: " + number(expected[s]));
        return 0;
    }

    // ---- Context ----------------------------------------------------------------------

    struct SBlock
    {
        bool has_range = false;
        // The range line announces lines but none follow it; `rebuild` then takes them from the
        // other block.
        bool left_out = false;
        size_t range_line = 0;
        SRange64 range;
        int64_t start = 0;
        std::vector<size_t> lines; // line indices, prefixes included
        bool no_newline = false;
    };

    // The range of a context range line of side `side`, trimmed of its stars or dashes.
    bool context_range(size_t i, int side, SRange64& range) const
    {
        // "*** 1,4 ****" and "--- 1,4 ----" both leave "1,4". The range has to fill what is left,
        // so a header line with a file name does not pass.
        const std::string_view s = trimmed(key(i), side == 0 ? "*" : "-");
        size_t read = 0;
        range.last = -1;
        return scan_range(s, read, range) && read == s.size() && !s.empty();
    }

    bool is_separator(size_t i) const
    {
        const std::string_view s = trimmed(key(i));
        return !s.empty() && s.find_first_not_of('*') == std::string_view::npos;
    }

    // The two-character mark of a block line: "  " common, "! " changed, "- " removed or "+ "
    // added. A shorter line gives a shorter view, which equals none of them.
    std::string_view prefix(size_t i) const { return key(i).substr(0, 2); }

    // Reads one side's range line and the lines it announces, moving `k` past them. If there is no
    // range line, `k` and the block's lines stay as they are and no error is given.
    int read_context_block(size_t& k, int side, SBlock& block)
    {
        const size_t n = m_lines.size();
        if (k >= n || !context_range(k, side, block.range))
            return 0;
        block.has_range = true;
        block.range_line = k;
        const SRange64& r = block.range;
        int64_t count = 0;
        // A last number one below the first is allowed and means an empty range: "5,4" gives count
        // 0.
        if (!r.fits() || (r.comma && (r.first < 1 || r.last < r.first - 1)))
            return fail_at(k, "invalid line range");
        if (!r.comma)
        {
            // A single 0 is an empty side at the start of the file; a single 7 is one line at
            // index 6.
            block.start = r.first == 0 ? 0 : r.first - 1;
            count = r.first == 0 ? 0 : 1;
        }
        else
        {
            // Here the second number is the last line, not a count: "3,6" gives start 2 and count
            // 4.
            block.start = r.first - 1;
            count = r.last - r.first + 1;
        }
        ++k;
        SRange64 other;
        if (k >= n || is_separator(k) || (side == 0 && context_range(k, 1, other)) ||
            (!r.comma && r.first == 0))
        {
            // A count of 0 has nothing to rebuild, so the block does not count as left out.
            block.left_out = count != 0;
            return 0;
        }
        // Checked before the loop, which takes the announced lines without looking for the end of
        // the text.
        if (count > int64_t(n - k))
            return fail_at(block.range_line, "header implies more lines than remaining");
        for (int64_t j = 0; j < count; ++j)
            block.lines.push_back(k++);
        if (k < n && begins_with(key(k), "\\"))
        {
            block.no_newline = true;
            ++k;
        }
        return 0;
    }

    // A left-out block rebuilt from the other block's common lines, or empty at its number.
    int rebuild(SBlock& block, const SBlock& other)
    {
        if (!block.left_out)
            return 0;
        // A side that changes nothing holds just the lines common to both. For "*** 3,6 ****"
        // without lines, the other block has to supply 6 - 3 + 1 = 4 common lines.
        for (size_t i : other.lines)
            if (prefix(i) == "  ")
                block.lines.push_back(i);
        const SRange64& r = block.range;
        if (block.lines.empty())
        {
            if (r.comma)
                return fail_at(block.range_line, "invalid line range");
            // Without context there is just a number, which names the line before the change: 5
            // means 5 lines before it, so it is not reduced by 1 as for a real line.
            block.start = r.first;
            return 0;
        }
        const int64_t count = r.comma ? r.last - r.first + 1 : 1;
        if (count != int64_t(block.lines.size()))
            return fail_at(block.range_line, "invalid line range");
        return 0;
    }

    void add_lines(Strings& list, const SBlock& block, size_t from, size_t to) const
    {
        for (size_t p = from; p < to; ++p)
            list.AddTail(without_prefix(block.lines[p], 2));
    }

    int read_context(size_t& i)
    {
        const size_t n = m_lines.size();
        if (const int code = read_headers(i, '*', '-', "contextual"))
            return code;
        size_t k = i + 2;
        for (;;)
        {
            // Blank lines before a separator are skipped; any other line than a separator ends the
            // patch.
            while (k < n && trimmed(key(k)).empty())
                ++k;
            if (k >= n || !is_separator(k))
                break;
            ++k;
            SBlock blocks[2];
            int code = read_context_block(k, 0, blocks[0]);
            if (code == 0)
                code = read_context_block(k, 1, blocks[1]);
            // Both blocks have to be read before either can be rebuilt, and `context_items` needs
            // both complete.
            if (code == 0)
                code = rebuild(blocks[0], blocks[1]);
            if (code == 0)
                code = rebuild(blocks[1], blocks[0]);
            if (code == 0)
                code = context_items(blocks);
            if (code != 0)
                return code;
        }
        i = k;
        return 0;
    }

    // Walks both blocks side by side. Common lines move both positions together, and each stretch
    // of marked lines becomes one item; a side that stands on a common line or at its end
    // contributes no lines to it.
    int context_items(const SBlock blocks[2])
    {
        static const std::string_view own[2] = {"- ", "+ "};
        const size_t size[2] = {blocks[0].lines.size(), blocks[1].lines.size()};
        size_t pos[2] = {0, 0};
        SPatchItem* previous = nullptr;
        size_t common = 0; // common lines just passed
        for (;;)
        {
            common = 0;
            while (pos[0] < size[0] && pos[1] < size[1] &&
                   prefix(blocks[0].lines[pos[0]]) == "  " &&
                   prefix(blocks[1].lines[pos[1]]) == "  ")
            {
                ++pos[0];
                ++pos[1];
                ++common;
            }
            std::string_view expected[2];
            for (int s = 0; s < 2; ++s)
                if (pos[s] < size[s])
                {
                    // Fixes the mark of this change on each side; an empty `expected` means that
                    // the side has nothing to add here.
                    const std::string_view p = prefix(blocks[s].lines[pos[s]]);
                    if (p == own[s] || p == "! ")
                        expected[s] = p;
                }
            if (expected[0].empty() && expected[1].empty())
                break;
            SPatchItem* item = new_item();
            if (!item)
                return out_of_memory();
            // Common lines between two changes are halved as in the unified reader, with the odd
            // one going to the later item.
            const size_t to_previous = previous ? common / 2 : 0;
            for (int s = 0; s < 2; ++s)
            {
                SSide& side = item->sides[s];
                // The common lines just passed lie directly before the position on each side,
                // though their indexes may differ between the blocks.
                const size_t begin = pos[s] - common;
                if (previous)
                    add_lines(previous->sides[s].trailing_context, blocks[s], begin,
                              begin + to_previous);
                add_lines(side.leading_context, blocks[s], begin + to_previous, pos[s]);
                side.start = int32_t(blocks[s].start + int64_t(pos[s]));
                const size_t first = pos[s];
                // Stops where the mark changes, so "- " lines directly followed by "! " lines give
                // two items.
                while (!expected[s].empty() && pos[s] < size[s] &&
                       prefix(blocks[s].lines[pos[s]]) == expected[s])
                    ++pos[s];
                add_lines(side.lines, blocks[s], first, pos[s]);
                side.count = int32_t(pos[s] - first);
            }
            if (previous)
                previous->continues_in_run = true;
            previous = item;
        }
        if (!previous)
            return 0;
        for (int s = 0; s < 2; ++s)
        {
            SSide& side = previous->sides[s];
            // `common` now holds the lines passed after the last change, since the loop ended
            // without using them.
            add_lines(side.trailing_context, blocks[s], pos[s] - common, pos[s]);
            if (!blocks[s].no_newline)
                continue;
            // The marker concerns the last line of the block. That is in the trailing context if
            // there is any, else among the changed lines, else in the leading context of a side
            // that changes nothing.
            if (cut_last_line_end(side.trailing_context))
                side.trailing_context_no_newline = true;
            else if (cut_last_line_end(side.lines))
                side.lines_no_newline = true;
            else if (cut_last_line_end(side.leading_context))
                side.leading_context_no_newline = true;
        }
        return 0;
    }

    // ---- Normal -----------------------------------------------------------------------

    // 0-based start and count of one side of a normal command; false for an invalid range.
    static bool normal_side(const SRange64& r, bool empty, int32_t& start, int32_t& count)
    {
        if (!r.fits())
            return false;
        if (empty)
        {
            // The number names the line after which the other side's lines stand, so it already is
            // the count of lines before the change: in "5a6,7" the left side gets start 5 and
            // count 0. A 0 is valid here and means the start of the file.
            start = int32_t(r.first);
            count = 0;
            return true;
        }
        if (r.first < 1 || (r.comma && r.last < r.first))
            return false;
        // A range of real lines is 1-based and includes its end: "3,5" gives start 2 and count 3.
        start = int32_t(r.first - 1);
        count = r.comma ? int32_t(r.last - r.first + 1) : 1;
        return true;
    }

    // `side.count` has to be set from the command beforehand; it alone decides how many lines are
    // taken, and a side with count 0 takes none.
    int read_normal_lines(size_t& i, SSide& side, std::string_view prefix_text, const char* name)
    {
        const size_t n = m_lines.size();
        for (int32_t j = 0; j < side.count; ++j)
        {
            if (i >= n)
                return fail("expected " + number(side.count) + " lines for " + name +
                            " side, but reached end of patch");
            if (!begins_with(key(i), prefix_text))
                return fail("expected line " + number(int64_t(i) + 1) + " to begin with " +
                            std::string(prefix_text));
            side.lines.AddTail(without_prefix(i, 2));
            ++i;
        }
        // The count is checked so that a side without lines does not claim a marker.
        if (side.count > 0 && i < n && begins_with(key(i), "\\"))
        {
            side.lines_no_newline = true;
            cut_last_line_end(side.lines);
            ++i;
        }
        return 0;
    }

    // Commands that follow each other form one patch with one item each, without context or file
    // names. The loop takes at least one, because `run` has found a command at this line with the
    // same test.
    int read_normal(size_t& i)
    {
        const size_t n = m_lines.size();
        SRange64 ranges[2];
        char letter = 0;
        while (i < n && scan_normal_command(trimmed(key(i)), ranges[0], ranges[1], letter))
        {
            int32_t start[2], count[2];
            // An added block is empty on the left and a deleted one on the right; each such side
            // is read as a position instead of a line range.
            if (!normal_side(ranges[0], letter == 'a', start[0], count[0]) ||
                !normal_side(ranges[1], letter == 'd', start[1], count[1]))
                return fail_at(i, "invalid line range");
            SPatchItem* item = new_item();
            if (!item)
                return out_of_memory();
            for (int s = 0; s < 2; ++s)
            {
                item->sides[s].start = start[s];
                item->sides[s].count = count[s];
            }
            ++i;
            int code = read_normal_lines(i, item->sides[0], "< ", "left");
            if (code != 0)
                return code;
            // The "---" line stands between the two sides just when both have lines.
            if (count[0] != 0 && count[1] != 0)
            {
                if (i >= n || trimmed(key(i)) != "---")
                    return fail_at(i, "expected '---' separation line");
                ++i;
            }
            code = read_normal_lines(i, item->sides[1], "> ", "right");
            if (code != 0)
                return code;
        }
        return 0;
    }

    // The caller's list; patches are appended at its end.
    CZUBList<SPatch>& m_patches;
    int32_t* m_information;
    // The record being filled, set by `run` before a format reader is called.
    SPatch* m_patch = nullptr;
    std::vector<ZubDescStr> m_lines;
    std::vector<SKey> m_keys; // when the lines' bytes are not their key
    bool m_direct = true;
};

int32_t largest_context(const CZUBList<SPatch>& patches)
{
    int32_t largest = 0;
    // Goes through the whole list, so patches that were there before the call count too.
    for (auto p = patches.Begin(); p != patches.End(); ++p)
        for (uint32_t i = 0; i < p->items.nb_elem(); ++i)
            for (const SSide& side : p->items[i].sides)
                largest = std::max({largest, int32_t(side.leading_context.Count()),
                                    int32_t(side.trailing_context.Count())});
    return largest;
}
} // namespace

int ZubUnixDiff::parse_patch(const ZubDescStr& text, CZUBList<SPatch>& patches,
                             int32_t* information)
{
    if (information)
    {
        // Set before anything is read, so the caller finds defined values also after a failure.
        information[0] = 4;
        information[1] = 0;
    }
    Reader reader(patches, information);
    int code = reader.load(text);
    if (code != 0)
        return code;
    try
    {
        code = reader.run();
    }
    catch (const std::bad_alloc&)
    {
        // An allocation that fails while the patches are read becomes a return code here; patches
        // read up to then stay in the list.
        ZubError::clear_thread_description();
        return 1024;
    }
    // The context length is worked out just after a full success; after an error it remains 0.
    if (code == 0 && information)
        information[1] = largest_context(patches);
    return code;
}

bool ZubUnixDiff::parse_file_header_line(const ZubDescStr& line, char marker, ZubDescStr& name,
                                         ZubDate& date)
{
    SKey key;
    // Uses the same key and scanner as the reader of whole texts, so a line gives the same name
    // and date here as in `parse_patch`.
    make_key(line, key);
    return header_line(line, key, marker, name, date);
}

bool ZubUnixDiff::parse_range(const ZubDescStr& text, uint32_t& characters_read,
                              bool& comma_seen, SRange& range)
{
    SKey key;
    make_key(text, key);
    SRange64 r;
    // The caller's value fits 32 bits and so passes `fits` when there is no comma. The outputs are
    // written after all checks, so a failure leaves them untouched.
    r.last = range.last;
    size_t read = 0;
    if (!scan_range(key.chars, read, r) || !r.fits())
        return false;
    characters_read = uint32_t(read);
    comma_seen = r.comma;
    range.first = int32_t(r.first);
    if (r.comma)
        range.last = int32_t(r.last);
    return true;
}

bool ZubUnixDiff::parse_unified_run_header(const ZubDescStr& line, SRange& left, SRange& right)
{
    SKey key;
    make_key(line, key);
    SRange64 ranges[2];
    // `start` just receives values that are not needed; the ranges returned keep the number as
    // written.
    int64_t start = 0, count[2] = {0, 0};
    if (!scan_unified_header(key.chars, ranges) || !unified_side(ranges[0], start, count[0]) ||
        !unified_side(ranges[1], start, count[1]))
        return false;
    // The count comes from `unified_side` and not from the range, so "-5" gives first 5 and last
    // 1.
    left = SRange{int32_t(ranges[0].first), int32_t(count[0])};
    right = SRange{int32_t(ranges[1].first), int32_t(count[1])};
    return true;
}

bool ZubUnixDiff::parse_normal_command(const ZubDescStr& line, SRange& left, SRange& right,
                                       char& letter)
{
    SKey key;
    make_key(line, key);
    SRange64 ranges[2];
    // Trimming takes off the line end, which would otherwise count as text after the second range.
    // `letter` may be overwritten even when the result is false.
    if (!scan_normal_command(trimmed(key.chars), ranges[0], ranges[1], letter) ||
        !ranges[0].fits() || !ranges[1].fits())
        return false;
    // A last number of -1 tells the caller that the side had no comma: "5a6,7" gives 5 and -1 on
    // the left, 6 and 7 on the right.
    left = SRange{int32_t(ranges[0].first), ranges[0].comma ? int32_t(ranges[0].last) : -1};
    right = SRange{int32_t(ranges[1].first), ranges[1].comma ? int32_t(ranges[1].last) : -1};
    return true;
}
