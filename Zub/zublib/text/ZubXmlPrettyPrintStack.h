// The layout records of the XML pretty-printing filter: ZubXmlPrettyPrint::Line (one item
// of the XML breaker placed in the output) and SXmlPrettyPrintStack, the stack of open
// elements that tells each item its parent and depth.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

namespace ZubXmlPrettyPrint
{

// One item of the input placed in the output: its separator (a line break when `new_line`,
// then `depth` tabs) followed by its input text [start, end). Positions are code units of
// the input text, end excluded; `kind` is the XML breaker's item type.
struct Line
{
    bool new_line = false;
    std::uint32_t depth = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint8_t kind = 0;
};

} // namespace ZubXmlPrettyPrint

// An open element: the line of its opening tag, its name and what was met directly inside.
struct SXmlPrettyPrintStackLine
{
    ZubXmlPrettyPrint::Line line;
    // Shares the input text's bytes; empty (in the text's encoding) for the root.
    ZubDescStr tag_name;
    // Items met directly inside (text, markup and opening tags; not closing tags).
    std::uint32_t child_items = 0;
    // Tags met directly inside (leaf and opening tags).
    std::uint32_t child_tags = 0;
    // The element's content keeps its layout.
    bool untouched = false;

    // The name of the tag [start, end) of `text`: from its second character up to the first
    // space, tab, CR, LF, ">" or "/"; empty (in the text's encoding) when none follows.
    static ZubDescStr get_tag_name(const ZubDescStr& text, std::uint64_t start, std::uint64_t end);
};

// Entry 0 is a root with an empty name that is never popped. Items are given in text order.
// Not thread-safe: owned by one filter.
class SXmlPrettyPrintStack
{
public:
    // Only the root, its name empty in `encoding`.
    explicit SXmlPrettyPrintStack(EEncoding encoding = ZubEnc::unknown) { reset(encoding); }

    // Back to the root alone.
    void reset(EEncoding encoding);

    // Applies the item `line` of `text` (positions in `text`), of any kind; only markup
    // (kind 2) changes the stack. `delta` receives -1 for a closer ("</..." or "]...": the
    // top is popped unless only the root is left), 0 for a leaf ("/>" at the end, "<?", or
    // "<!" other than "<![" and an opening "<!DOCTYPE") and for items that are not markup,
    // 1 for an opener (pushed with its name). The top before the item counts it as a child
    // item unless it closes, and as a child tag when it is a leaf or an opener. A
    // "<!DOCTYPE" item opens only when it ends with "[" (its internal subset follows).
    // Throws ZubError 1024 when memory runs out.
    void maintain_stack(const ZubXmlPrettyPrint::Line& line, const ZubDescStr& text, int& delta);

    // Number of entries, the root included (at least 1).
    std::uint32_t size() const { return m_entries.nb_elem(); }
    SXmlPrettyPrintStackLine& top() { return m_entries[m_entries.nb_elem() - 1]; }
    const SXmlPrettyPrintStackLine& top() const { return m_entries[m_entries.nb_elem() - 1]; }

private:
    CombStorage<SXmlPrettyPrintStackLine> m_entries;
};
