// ZubUnixDiff: writing patches in the normal, context and unified formats.
#include "Zub/zublib/diff/ZubUnixDiff.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"

#include <string>

namespace
{
using SPatchItem = ZubUnixDiff::SPatchItem;
using SSide = ZubUnixDiff::SPatchItem::SSide;

// Structural texts of one patch, in its encoding, each line ended by LF as GNU diff ends
// them whatever the files' line ends.
class Writer
{
public:
    Writer(const ZubUnixDiff::SPatch& patch, CZUBList<ZubDescStr>& output)
        : m_encoding(EEncoding(patch.encoding)), m_output(output),
          m_eol(m_encoding == ZubEnc::raw_bytes
                    ? ZubDescStr("\n", 1, ZubEnc::raw_bytes)
                    : ZubTextStreamIter::get_line_delimiter_text(m_encoding,
                                                                 ZubTextStreamIter::ELineDelimUnix))
    {
        m_marker = m_eol + text("\\ No newline at end of file") + m_eol;
    }

    // Text given in UTF-8 (or any encoding), converted to the patch's without reporting
    // losses.
    ZubDescStr text(const std::string& utf8) const
    {
        return converted(ZubDescStr(utf8.data(), utf8.size(), ZubEnc::utf8));
    }
    // A patch in raw bytes (65568, lines kept in their files' bytes) takes structural
    // texts and names as their UTF-8 bytes.
    ZubDescStr converted(const ZubDescStr& any) const
    {
        ZubDescStr copy(any);
        if (copy.get_encoding() == m_encoding)
            return copy;
        if (m_encoding == ZubEnc::raw_bytes)
        {
            if (copy.get_encoding() != ZubEnc::utf8)
                copy.convert_to(ZubEnc::utf8, false);
            copy.set_encoding(ZubEnc::raw_bytes);
            return copy;
        }
        copy.convert_to(m_encoding, false);
        return copy;
    }
    // One structural line: the text and EOL as one piece.
    void line(const std::string& utf8) { m_output.AddTail(text(utf8) + m_eol); }
    void line_of(const ZubDescStr& any) { m_output.AddTail(converted(any) + m_eol); }
    // A list of stored lines, each after its prefix, then the marker when flagged.
    void lines(const ZubDescStr& prefix, const CZUBList<ZubDescStr>& list, bool no_newline)
    {
        for (auto it = list.Begin(); it != list.End(); ++it)
        {
            m_output.AddTail(prefix);
            m_output.AddTail(*it);
        }
        if (no_newline && !list.is_empty())
            m_output.AddTail(m_marker);
    }

private:
    EEncoding m_encoding;
    CZUBList<ZubDescStr>& m_output;
    ZubDescStr m_eol;
    ZubDescStr m_marker;
};

// A range in the formats' numbering; `with_count` is the unified form.
std::string range_text(int64_t begin, int64_t length, bool with_count)
{
    if (with_count)
    {
        // GNU diff leaves out a count of 1.
        if (length == 0)
            return std::to_string(begin) + ",0";
        if (length == 1)
            return std::to_string(begin + 1);
        return std::to_string(begin + 1) + "," + std::to_string(length);
    }
    if (length == 0)
        return std::to_string(begin);
    if (length == 1)
        return std::to_string(begin + 1);
    return std::to_string(begin + 1) + "," + std::to_string(begin + length);
}

// The range of side `s` over items [first, end).
std::string run_range(const ZubUnixDiff::SPatch& patch, uint32_t first, uint32_t end, int s,
                      bool with_count)
{
    const SSide& a = patch.items[first].sides[s];
    const SSide& b = patch.items[end - 1].sides[s];
    const int64_t begin = int64_t(a.start) - a.leading_context.Count();
    const int64_t length = int64_t(b.start) + b.count + b.trailing_context.Count() - begin;
    return range_text(begin, length, with_count);
}

bool side_has_lines(const SSide& side)
{
    return !side.leading_context.is_empty() || !side.lines.is_empty() ||
           !side.trailing_context.is_empty();
}
} // namespace

int ZubUnixDiff::write_patch_items(const SWriterOptions& options, const SPatch& patch,
                                   uint32_t first, uint32_t end, CZUBList<ZubDescStr>& output)
{
    if (options.format < 0 || options.format > 2)
    {
        ZubError::clear_thread_description();
        return 1002;
    }
    if (end > patch.items.nb_elem())
        end = patch.items.nb_elem();
    if (first >= end)
        return 0;
    Writer w(patch, output);
    if (options.format == format_normal)
    {
        const ZubDescStr old_prefix = w.text("< "), new_prefix = w.text("> ");
        for (uint32_t i = first; i < end; ++i)
        {
            const SSide& o = patch.items[i].sides[0];
            const SSide& n = patch.items[i].sides[1];
            const char* letter = o.count && n.count ? "c" : o.count ? "d" : "a";
            w.line(range_text(o.start, o.count, false) + letter +
                   range_text(n.start, n.count, false));
            w.lines(old_prefix, o.lines, o.lines_no_newline);
            if (o.count && n.count)
                w.line("---");
            w.lines(new_prefix, n.lines, n.lines_no_newline);
        }
        return 0;
    }
    if (options.format == format_context)
    {
        w.line("***************");
        const ZubDescStr blank = w.text("  "), bang = w.text("! ");
        const ZubDescStr only[2] = {w.text("- "), w.text("+ ")};
        for (int s = 0; s < 2; ++s)
        {
            std::string range = run_range(patch, first, end, s, false);
            // GNU patch reads an empty new-side range "N" inside the file as one line and
            // rejects the run ("replacement text or line numbers mangled"); "N+1,N" is the
            // empty range it accepts there.
            const SSide& a = patch.items[first].sides[1];
            const SSide& b = patch.items[end - 1].sides[1];
            const int64_t begin = int64_t(a.start) - a.leading_context.Count();
            if (s == 1 && begin > 0 &&
                int64_t(b.start) + b.count + b.trailing_context.Count() == begin)
                range = std::to_string(begin + 1) + "," + std::to_string(begin);
            w.line(s == 0 ? "*** " + range + " ****" : "--- " + range + " ----");
            for (uint32_t i = first; i < end; ++i)
            {
                const SSide& side = patch.items[i].sides[s];
                if (!side_has_lines(side))
                    continue;
                const bool both = !patch.items[i].sides[1 - s].lines.is_empty();
                w.lines(blank, side.leading_context, side.leading_context_no_newline);
                w.lines(both ? bang : only[s], side.lines, side.lines_no_newline);
                w.lines(blank, side.trailing_context, side.trailing_context_no_newline);
            }
        }
        return 0;
    }
    w.line("@@ -" + run_range(patch, first, end, 0, true) + " +" +
           run_range(patch, first, end, 1, true) + " @@");
    const ZubDescStr blank = w.text(" "), minus = w.text("-"), plus = w.text("+");
    for (uint32_t i = first; i < end; ++i)
    {
        const SSide& o = patch.items[i].sides[0];
        const SSide& n = patch.items[i].sides[1];
        w.lines(blank, o.leading_context, o.leading_context_no_newline);
        w.lines(minus, o.lines, o.lines_no_newline);
        w.lines(plus, n.lines, n.lines_no_newline);
        w.lines(blank, o.trailing_context, o.trailing_context_no_newline);
    }
    return 0;
}

int ZubUnixDiff::write_patch(const SWriterOptions& options, const SPatch& patch,
                             CZUBList<ZubDescStr>& output)
{
    if (options.format < 0 || options.format > 2)
    {
        ZubError::clear_thread_description();
        return 1002;
    }
    Writer w(patch, output);
    static const char* const headers[3][2] = {
        {"Left file: ", "Right file: "}, {"*** ", "--- "}, {"--- ", "+++ "}};
    const ZubDescStr* names[2] = {&patch.left_name, &patch.right_name};
    const ZubDate* dates[2] = {&patch.left_date, &patch.right_date};
    // GNU diff's form: nanoseconds (the dates hold milliseconds) and the zone's offset.
    const ZubDescStr date_format("%Y-%m-%d %H:%M:%S.%l000000", ZUB_STR_END, ZubEnc::utf8);
    for (int s = 0; s < 2; ++s)
    {
        const ZubDescStr date = dates[s]->is_null() ? ZubDescStr("", ZUB_STR_END, ZubEnc::utf8)
                                                    : dates[s]->format(date_format, false, true);
        w.line_of(w.text(headers[options.format][s]) + w.converted(*names[s]) + w.text("\t") +
               w.converted(date));
    }
    const uint32_t count = patch.items.nb_elem();
    if (options.format == format_normal)
        return write_patch_items(options, patch, 0, count, output);
    for (uint32_t first = 0; first < count;)
    {
        uint32_t end = first + 1;
        while (end < count && patch.items[end - 1].continues_in_run)
            ++end;
        const int code = write_patch_items(options, patch, first, end, output);
        if (code >= 1000)
            return code;
        first = end;
    }
    return 0;
}
