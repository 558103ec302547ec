// ZubDescStr placeholders: `parameterize`, which fills the "$0".."$z" placeholders of
// message templates.
#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubStaticStrS.h"
#include "Zub/zublib/text/IZubCPIteratorBase.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace
{
// Placeholders reach indices 0..35, so no later parameter can ever be used.
constexpr std::uint32_t kMaxParameters = 36;
constexpr std::uint32_t kNotIndex = 0xFF;

constexpr char kMissing[] = "(missing parameter in ZubDescStr::parameterize)";
constexpr char kWhere[] = "in ZubDescStr::parameterize(const ZubDescStr*)";

// Index named by the character after a "$": 0..9 for digits, 10..35 for a-z or A-Z.
constexpr std::uint32_t placeholder_index(std::uint32_t c)
{
    if (c - '0' < 10)
        return c - '0';
    const std::uint32_t lower = c | 0x20; // folds A-Z onto a-z only
    if (lower - 'a' < 26)
        return lower - 'a' + 10;
    return kNotIndex;
}

// Converts `text` in place (strict). A non-zero code clears the pending description;
// returns the code.
int convert_quietly(ZubDescStr& text, EEncoding encoding)
{
    const int code = text.convert_to(encoding, true);
    if (code != 0)
        ZubError::clear_thread_description();
    return code;
}

// Fills `templ` with `count` parameters reached through `parameters`.
ZubDescStr fill(const ZubDescStr& templ, const ZubDescStr* const* parameters, std::uint32_t count)
{
    if (ZubMbcsTool::is_ebcdic_encoding(templ.get_encoding()))
        throw ZubError(1002, "in ZubDescStr::parameterize, EBCDIC not yet handled");

    // The working encoding: the template's, or UTF-8 once a parameter did not fit.
    EEncoding working = templ.get_encoding();
    CZUBList<ZubDescStr> parts;
    const auto add = [&parts](ZubDescStr&& part)
    {
        try
        {
            parts.NewEmptyTail()->value = std::move(part);
        }
        catch (const std::bad_alloc&)
        {
            throw ZubError(1024, kWhere);
        }
    };

    const ZubMbcsTable* table = templ.get_table();
    const auto unit = static_cast<std::uint32_t>(table->code_unit_size);
    const std::uint32_t end = templ.get_byte_length();
    // Template text in bytes [from, to), converted to the working encoding.
    const auto add_literal = [&](std::uint32_t from, std::uint32_t to)
    {
        if (from >= to)
            return;
        ZubDescStr piece;
        piece.assign_range(templ, from / unit, to / unit);
        add(piece.converted(working, true));
    };

    std::uint32_t literal_start = 0;
    ZubMbcsTool::CPIterator it(ZubMbcsTool(table), templ.get_data(), 0);
    while (it.position() < end)
    {
        const std::uint32_t dollar = it.position();
        if (it.next_checked(end) != '$')
            continue;
        const std::uint32_t after_dollar = it.position();
        if (after_dollar >= end)
            break; // a final "$" stays
        const std::uint32_t next = it.next_checked(end);
        if (next == '$')
        {
            add_literal(literal_start, after_dollar);
            literal_start = it.position();
            continue;
        }
        const std::uint32_t index = placeholder_index(next);
        if (index == kNotIndex)
            continue; // "$" and that character stay in the literal text
        add_literal(literal_start, dollar);
        literal_start = it.position();

        ZubDescStr value;
        if (index < count)
            value = *parameters[index];
        else
            value = zub_static_str(kMissing);
        if (convert_quietly(value, working) >= 1000)
        {
            // Not representable in the template's encoding: go on in UTF-8, which holds
            // every character, and bring the parts collected so far over to it.
            working = ZubEnc::utf8;
            for (auto part = parts.Begin(); part != parts.End(); ++part)
            {
                const int code = convert_quietly(*part, working);
                if (code >= 1000)
                    throw ZubError(code, kWhere);
            }
            const int code = convert_quietly(value, working);
            if (code >= 1000)
                throw ZubError(code, kWhere);
        }
        add(std::move(value));
    }
    add_literal(literal_start, end);

    // Every part is in the working encoding already; naming it keeps an empty first part
    // from choosing another encoding.
    return ZubDescStr::join(parts, ZubDescStr(ZubEnc::us_ascii), working);
}
} // namespace

ZubDescStr ZubDescStr::parameterize(const ZubDescStr* parameters, std::uint32_t count) const
{
    if (!parameters)
        count = 0;
    const std::uint32_t n = std::min(count, kMaxParameters);
    const ZubDescStr* pointers[kMaxParameters];
    for (std::uint32_t i = 0; i < n; ++i)
        pointers[i] = parameters + i;
    return fill(*this, pointers, n);
}

ZubDescStr ZubDescStr::parameterize(std::uint32_t count, const ZubDescStr& p0, const ZubDescStr& p1,
                                    const ZubDescStr& p2, const ZubDescStr& p3,
                                    const ZubDescStr& p4) const
{
    if (count > 5)
    {
        ZubError::clear_thread_description();
        throw ZubError(1003);
    }
    const ZubDescStr* pointers[] = {&p0, &p1, &p2, &p3, &p4};
    return fill(*this, pointers, count);
}

ZubDescStr ZubDescStr::parameterize(const ZubDescStr& parameter) const
{
    const ZubDescStr* pointers[] = {&parameter};
    return fill(*this, pointers, 1);
}

ZubDescStr ZubDescStr::parameterize(const FixedStorage<ZubDescStr>& parameters) const
{
    const std::uint32_t n = std::min(parameters.nb_elem(), kMaxParameters);
    const ZubDescStr* pointers[kMaxParameters];
    for (std::uint32_t i = 0; i < n; ++i)
        pointers[i] = &parameters[i];
    return fill(*this, pointers, n);
}

ZubDescStr ZubDescStr::parameterize(const CZUBList<ZubDescStr>& parameters) const
{
    // Walked in place: only the first 36 elements can be named.
    const ZubDescStr* pointers[kMaxParameters];
    std::uint32_t n = 0;
    for (auto it = parameters.Begin(); it != parameters.End() && n < kMaxParameters; ++it)
        pointers[n++] = &*it;
    return fill(*this, pointers, n);
}

const ZubDescStr& ZubDescStr::no_parameter() noexcept
{
    static const ZubDescStr empty;
    return empty;
}
