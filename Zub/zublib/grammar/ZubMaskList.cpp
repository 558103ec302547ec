#include "Zub/zublib/grammar/ZubMaskList.h"

#include <cstring>

namespace
{
// Replaces every occurrence of `search` in `text` by `replacement` (both ASCII, given in
// UTF-8 and converted to the text's encoding by the replace itself).
void replace_all(ZubDescStr& text, const char* search, const char* replacement)
{
    if (!text.replace(search, std::strlen(search), ZubEnc::utf8, replacement,
                      std::strlen(replacement), ZubEnc::utf8))
        throw ZubError(1024, "in ZubMaskList::mask_to_expression, cannot replace in mask");
}

// Appends ASCII `literal` to `text` in the text's encoding.
void append_literal(ZubDescStr& text, const char* literal)
{
    if (!text.concatc_converted(literal, std::strlen(literal), ZubEnc::utf8))
        throw ZubError(1024, "in ZubMaskList::build_expression, cannot append to expression");
}
} // namespace

void ZubMaskList::set_comparison_mode(int mode)
{
    m_comparison_mode = mode;
    m_dirty = true;
}

void ZubMaskList::set_anchored(bool anchored)
{
    m_anchored = anchored;
    m_dirty = true;
}

void ZubMaskList::set_verbatim(bool verbatim)
{
    m_verbatim = verbatim ? 1 : 0;
    m_dirty = true;
}

void ZubMaskList::clear()
{
    m_masks.Empty();
    m_dirty = true;
}

void ZubMaskList::add(const ZubDescStr& mask)
{
    m_masks.AddTail(mask);
    m_dirty = true;
}

ZubDescStr ZubMaskList::mask_to_expression(const ZubDescStr& mask)
{
    ZubDescStr expression(mask);
    // The order matters: "*" becomes "?*" so that the "?" rule makes it a run of
    // non-separators, and the "/" and "?" brought in by the "///" rule are rewritten by
    // the two rules after it.
    replace_all(expression, "\\", "/");
    replace_all(expression, "+", "\\+");
    replace_all(expression, "*", "?*");
    replace_all(expression, "///", "((/?+)*/|^(?+/)*)");
    replace_all(expression, "/", "[\\\\/]");
    replace_all(expression, "?", "[^\\\\/]");
    replace_all(expression, ".", "\\.");
    return expression;
}

ZubDescStr ZubMaskList::build_expression() const
{
    if (m_masks.is_empty())
        return ZubDescStr();

    EEncoding encoding = m_masks.Begin()->get_encoding();
    for (auto it = m_masks.Begin(); it != m_masks.End(); ++it)
    {
        if (it->get_encoding() != encoding)
            encoding = ZubEnc::utf8;
    }
    if (encoding == ZubEnc::unknown)
        encoding = ZubEnc::utf8;

    ZubDescStr expression(encoding);
    if (m_anchored)
        append_literal(expression, "^(");
    bool first = true;
    for (auto it = m_masks.Begin(); it != m_masks.End(); ++it)
    {
        if (!first)
            append_literal(expression, "|");
        first = false;
        ZubDescStr part = m_verbatim ? *it : mask_to_expression(*it);
        if (part.is_empty())
            continue;
        if (part.get_encoding() != encoding)
            part = part.converted(encoding, true);
        if (!expression.concatc_whole(part))
            throw ZubError(1024, "in ZubMaskList::build_expression, cannot append to expression");
    }
    if (m_anchored)
        append_literal(expression, ")$");
    return expression;
}

ZubError ZubMaskList::compile()
{
    ZubDescStr expression;
    try
    {
        expression = build_expression();
    }
    catch (const ZubError& error)
    {
        return error;
    }
    const int mode = ZubDescStr::resolve_compare_mode(m_comparison_mode);
    const unsigned flags =
        (mode == 1 || mode == 2) ? unsigned(Zub::RegularExpression::case_insensitive) : 0u;
    ZubError result = m_expression.compile(expression, flags);
    if (result.code() >= 1000)
        return result;
    m_dirty = false;
    return ZubError(0);
}

bool ZubMaskList::matches(const ZubDescStr& text)
{
    if (m_dirty)
    {
        const ZubError result = compile();
        if (result.is_failure())
            throw result;
    }
    return m_expression.search(text, nullptr, Zub::RegularExpression::no_subs);
}
