// ZubTextBreaking::DefaultWordAlgorithm: word items from the general category of each
// character, read once through a class table of the Basic Multilingual Plane.
#include "Zub/zublib/diff/ZubTextBreakingDefaultWordAlgorithm.h"

#include "Zub/zublib/text/ZubUnicode.h"

#include <array>
#include <memory>

namespace ZubTextBreaking
{

namespace
{
using EWordClass = DefaultWordAlgorithm::EWordClass;

// Word class of each general category index (ZubUnicode.h order).
constexpr std::uint8_t k_class_of_category[31] = {
    1, 1, 1,             // Lu Ll Lt
    3, 3, 3,             // Mn Mc Me
    4, 4, 4,             // Nd Nl No
    2, 5, 6,             // Zs Zl Zp
    0, 0, 0, 0, 0,       // Cc Cf Cs Co Cn
    1, 1,                // Lm Lo
    3, 3, 3, 3, 3, 3, 3, // Pc Pd Ps Pe Pi Pf Po
    7, 7, 7, 7,          // Sm Sc Sk So
    0,                   // not in the table
};

EWordClass class_from_properties(std::uint32_t code_point)
{
    const int unknown = kZubCatCn;
    const int category = ZubUnicode::get_general_category(code_point, &unknown);
    return static_cast<EWordClass>(category >= 0 && category < 31 ? k_class_of_category[category]
                                                                  : 0);
}

// The classes of U+0000..U+FFFF, computed once (on first use, thread-safe) so that a
// character costs one load instead of a table search.
const std::array<std::uint8_t, 0x10000>& bmp_classes()
{
    static const std::unique_ptr<std::array<std::uint8_t, 0x10000>> table = []
    {
        auto classes = std::make_unique<std::array<std::uint8_t, 0x10000>>();
        for (std::uint32_t c = 0; c < 0x10000; ++c)
            (*classes)[c] = class_from_properties(c);
        return classes;
    }();
    return *table;
}
} // namespace

DefaultWordAlgorithm::EWordClass DefaultWordAlgorithm::word_class(std::uint32_t code_point)
{
    if (code_point < 0x10000)
        return static_cast<EWordClass>(bmp_classes()[code_point]);
    return class_from_properties(code_point);
}

ZubSmartPtr<Algorithm> DefaultWordAlgorithm::clone() const
{
    return ZubSmartPtr<Algorithm>(new DefaultWordAlgorithm(*this));
}

void DefaultWordAlgorithm::reset(std::uint64_t position)
{
    BuiltInAlgorithm::reset(position);
    m_current_class = no_run;
}

int DefaultWordAlgorithm::get_next_item(std::uint64_t& start, std::uint64_t& end,
                                        std::uint8_t& type)
{
    const std::array<std::uint8_t, 0x10000>& classes = bmp_classes();
    while (!at_chunk_end())
    {
        const std::uint32_t c = char_at_cursor();
        const std::uint32_t k =
            c < 0x10000 ? classes[c] : static_cast<std::uint32_t>(class_from_properties(c));
        if (m_current_class == no_run)
        {
            m_item_start = cursor_position();
            m_current_class = k;
            forward();
            continue;
        }
        if (k == m_current_class && (k == class_letter || k == class_number))
        {
            forward();
            continue;
        }
        start = m_item_start;
        end = cursor_position();
        type = static_cast<std::uint8_t>(m_current_class);
        m_item_start = end;
        m_current_class = k;
        forward();
        return 0;
    }
    if (!m_end_added)
        return 1039;
    const std::uint64_t text_end = chunk_end_position();
    if (m_current_class == no_run || m_item_start == text_end)
        return 1;
    start = m_item_start;
    end = text_end;
    type = static_cast<std::uint8_t>(m_current_class);
    m_item_start = text_end;
    m_current_class = no_run;
    return 0;
}

} // namespace ZubTextBreaking
