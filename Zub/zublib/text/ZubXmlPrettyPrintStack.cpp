// SXmlPrettyPrintStack: classifying markup items as closers, leaves and openers.
#include "Zub/zublib/text/ZubXmlPrettyPrintStack.h"

#include "Zub/zublib/core/ZubError.h"

namespace
{
// The character at unit `index` of `text` (0 past its end). Markup is told apart by ASCII
// characters, which are one unit in every encoding read here.
std::uint32_t char_at(const ZubDescStr& text, std::uint64_t index)
{
    return text.get_char_at(index);
}

// Whether [start, end) of `text` begins with the ASCII characters of `prefix`.
bool begins_with(const ZubDescStr& text, std::uint64_t start, std::uint64_t end, const char* prefix)
{
    for (; *prefix; ++prefix, ++start)
    {
        // The bound is tested before the read, so an item shorter than the prefix fails: "<!D"
        // does not begin with "<!DOCTYPE".
        if (start >= end || char_at(text, start) != static_cast<unsigned char>(*prefix))
            return false;
    }
    return true;
}

constexpr std::uint32_t NAME_ENDS[] = {' ', '\t', '\r', '\n', '>', '/'};
} // namespace

ZubDescStr SXmlPrettyPrintStackLine::get_tag_name(const ZubDescStr& text, std::uint64_t start,
                                                  std::uint64_t end)
{
    ZubDescStr name(text.get_encoding());
    std::uint64_t found = 0;
    // The search starts after the "<". For "<a b>" at 10 it finds the space at 12, so the name is
    // [11, 12).
    if (end > start + 1 &&
        text.find_first_of(NAME_ENDS, std::size(NAME_ENDS), found, start + 1, end))
        name.assign_range(text, start + 1, found);
    // A terminator right after the "<", as in "<>", gives an empty range; the name is then rebuilt
    // so that it still carries the text's encoding.
    if (name.is_empty())
        name = ZubDescStr(text.get_encoding());
    return name;
}

void SXmlPrettyPrintStack::reset(EEncoding encoding)
{
    m_entries.empty();
    SXmlPrettyPrintStackLine* root = m_entries.new_top();
    if (!root)
        throw ZubError(1024);
    root->tag_name = ZubDescStr(encoding);
}

void SXmlPrettyPrintStack::maintain_stack(const ZubXmlPrettyPrint::Line& line,
                                          const ZubDescStr& text, int& delta)
{
    delta = 0;
    if (line.kind == 2 && line.end > line.start)
    {
        const std::uint64_t start = line.start;
        const std::uint64_t end = line.end;
        const std::uint32_t first = char_at(text, start);
        // A one-unit item has no second or next-to-last character; 0 matches none of the tests
        // below.
        const std::uint32_t second = end - start > 1 ? char_at(text, start + 1) : 0;
        const std::uint32_t last = char_at(text, end - 1);
        const std::uint32_t before_last = end - start > 1 ? char_at(text, end - 2) : 0;
        if (first == ']' || (first == '<' && second == '/'))
        {
            // The closer's name is not compared with the top's, so "</b>" also pops an open "a".
            // With only the root left nothing is popped, yet delta is still -1.
            if (m_entries.nb_elem() > 1)
                m_entries.remove(m_entries.nb_elem() - 1, 1);
            delta = -1;
            return;
        }
        bool leaf = (last == '>' && before_last == '/') || (first == '<' && second == '?');
        if (!leaf && first == '<' && second == '!')
        {
            // "<!DOCTYPE a [" opens and waits for its "]", while "<!DOCTYPE a>" is a leaf. Of the
            // other "<!" items only those beginning with "<![" open.
            if (begins_with(text, start, end, "<!DOCTYPE"))
                leaf = last != '[';
            else
                leaf = !begins_with(text, start, end, "<![");
        }
        // The parent is counted before the push, because top() is the new entry afterwards.
        SXmlPrettyPrintStackLine& parent = top();
        ++parent.child_items;
        ++parent.child_tags;
        if (leaf)
            return;
        SXmlPrettyPrintStackLine* entry = m_entries.new_top();
        if (!entry)
            throw ZubError(1024);
        entry->line = line;
        entry->tag_name = SXmlPrettyPrintStackLine::get_tag_name(text, start, end);
        entry->child_items = 0;
        entry->child_tags = 0;
        entry->untouched = false;
        delta = 1;
        return;
    }
    // Reached by items that are not markup and by empty markup ranges: they count as child items
    // but not as child tags.
    ++top().child_items;
}
