// ZubTextBreaking::DefaultWordAlgorithm: word items from the general category of each
// character, read through a class table of the Basic Multilingual Plane filled page by page.
#include "Zub/zublib/diff/ZubTextBreakingDefaultWordAlgorithm.h"

#include "Zub/zublib/text/ZubCPIterators.h"
#include "Zub/zublib/text/ZubUnicode.h"

#include <array>
#include <atomic>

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

// The classes of U+0000..U+FFFF in pages of 256 characters, each computed on first use
// (thread-safe), so that a character costs two loads instead of a table search and a text
// pays only for the pages of its own characters, not for the whole plane.
class BmpClasses
{
public:
    BmpClasses() { (void)page(0); }
    ~BmpClasses()
    {
        for (std::atomic<const std::uint8_t*>& page : m_pages)
            delete[] page.load(std::memory_order_relaxed);
    }
    BmpClasses(const BmpClasses&) = delete;
    BmpClasses& operator=(const BmpClasses&) = delete;

    std::uint8_t operator[](std::uint32_t code_point) const
    {
        return page(code_point >> 8)[code_point & 0xFF];
    }
    // The classes of U+0000..U+00FF, ASCII included.
    const std::uint8_t* first_page() const { return page(0); }

private:
    const std::uint8_t* page(std::uint32_t index) const
    {
        const std::uint8_t* found = m_pages[index].load(std::memory_order_acquire);
        return found != nullptr ? found : fill(index);
    }
    const std::uint8_t* fill(std::uint32_t index) const
    {
        std::uint8_t* made = new std::uint8_t[256];
        for (std::uint32_t c = 0; c < 256; ++c)
            made[c] = static_cast<std::uint8_t>(class_from_properties(index << 8 | c));
        const std::uint8_t* expected = nullptr;
        if (m_pages[index].compare_exchange_strong(expected, made, std::memory_order_acq_rel))
            return made;
        delete[] made; // another thread filled it first
        return expected;
    }

    mutable std::array<std::atomic<const std::uint8_t*>, 256> m_pages{};
};

const BmpClasses& bmp_classes()
{
    static const BmpClasses classes;
    return classes;
}
} // namespace

DefaultWordAlgorithm::EWordClass DefaultWordAlgorithm::word_class(std::uint32_t code_point)
{
    if (code_point < 0x10000)
        return static_cast<EWordClass>(bmp_classes()[code_point]);
    return class_from_properties(code_point);
}

void DefaultWordAlgorithm::extend_ascii_run(const std::uint8_t* ascii_classes)
{
    const std::uint8_t* data = m_cursor.get_data();
    const ZubMbcsTable* table = m_cursor.get_table();
    if (data == nullptr || table == nullptr)
        return;
    const std::uint32_t end = m_chunk.get_byte_length();
    std::uint32_t at = m_cursor.get_byte_position();
    const std::uint8_t run = static_cast<std::uint8_t>(m_current_class);
    if (table->encoding == ZubEnc::utf8 || table->iterator == &ZubSingleByteIterator::instance)
    {
        // A byte below 0x80 is that ASCII character in these encodings.
        while (at < end && data[at] < 0x80 && ascii_classes[data[at]] == run)
            ++at;
    }
    else if (table->iterator == &ZubUTF16Iterator::little_endian)
    {
        while (end - at >= 2 && at < end && data[at + 1] == 0 && data[at] < 0x80 &&
               ascii_classes[data[at]] == run)
            at += 2;
    }
    else if (table->iterator == &ZubUTF16Iterator::big_endian)
    {
        while (end - at >= 2 && at < end && data[at] == 0 && data[at + 1] < 0x80 &&
               ascii_classes[data[at + 1]] == run)
            at += 2;
    }
    m_cursor.set_byte_position(at);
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
    const BmpClasses& classes = bmp_classes();
    const std::uint8_t* const first_page = classes.first_page();
    // ASCII characters are classified and passed without decoding where a unit tells them:
    // a byte below 0x80 in UTF-8 and the single-byte sets, a 16-bit unit below 0x80 in UTF-16.
    const ZubMbcsTable* table = m_cursor.get_table();
    const std::uint8_t* data = m_cursor.get_data();
    const std::uint32_t chunk_bytes = m_chunk.get_byte_length();
    // The unit size of the quick path (0: none) and the offsets of the low and high bytes.
    std::uint32_t quick = 0, low = 0, high = 0;
    if (table != nullptr &&
        (table->encoding == ZubEnc::utf8 || table->iterator == &ZubSingleByteIterator::instance))
        quick = 1;
    else if (table != nullptr && table->iterator == &ZubUTF16Iterator::little_endian)
        quick = 2, high = 1;
    else if (table != nullptr && table->iterator == &ZubUTF16Iterator::big_endian)
        quick = 2, low = 1;
    while (!at_chunk_end())
    {
        const std::uint32_t at = m_cursor.get_byte_position();
        const bool ascii = quick != 0 && chunk_bytes - at >= quick && data[at + low] < 0x80 &&
                           (quick == 1 || data[at + high] == 0);
        std::uint32_t k = 0;
        if (ascii)
            k = first_page[data[at + low]];
        else
        {
            const std::uint32_t c = char_at_cursor();
            k = c < 0x10000 ? classes[c] : static_cast<std::uint32_t>(class_from_properties(c));
        }
        if (m_current_class == no_run)
        {
            m_item_start = cursor_position();
            m_current_class = k;
        }
        else if (k == m_current_class && (k == class_letter || k == class_number))
        {
            if (ascii)
                m_cursor.set_byte_position(at + quick);
            else
                forward();
            extend_ascii_run(first_page);
            continue;
        }
        else
        {
            start = m_item_start;
            end = cursor_position();
            type = static_cast<std::uint8_t>(m_current_class);
            m_item_start = end;
            m_current_class = k;
            if (ascii)
                m_cursor.set_byte_position(at + quick);
            else
                forward();
            return 0;
        }
        if (ascii)
            m_cursor.set_byte_position(at + quick);
        else
            forward();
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
