// PackageTextHandler: shared writing, heading numbering and list depth of the package
// content handlers.
#include "extractor/PackageTextHandler.h"

#include "Zub/zublib/core/ZubError.h"

#include <cstring>
#include <string>

PackageTextHandler::PackageTextHandler(ZubTextStreamIter& writer)
    : m_indentation(std::string(max_level, '\t').c_str(), max_level, ZubEnc::us_ascii),
      m_writer(writer)
{
}

// `start` and `count` select a slice of `text`, which may hold more than this piece of character
// data. An empty slice never reaches the writer.
void PackageTextHandler::characters(const ZubDescStr& text, std::uint64_t start,
                                    std::uint64_t count)
{
    ZubDescStr piece;
    piece.assign_mid(text, start, count);
    if (!piece.is_empty())
        m_writer.write(piece);
}

void PackageTextHandler::write_line_end()
{
    // An empty string with the line-end flag set: the writer adds the line end and no other text.
    m_writer.write(ZubDescStr(ZubEnc::us_ascii), true);
}

void PackageTextHandler::write_tab()
{
    // Through `write`, which puts a pending byte-order mark first (`write_char` does not).
    write_ascii("\t");
}

void PackageTextHandler::write_ascii(const char* text)
{
    m_writer.write(ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii));
}

void PackageTextHandler::write_indentation(std::uint64_t count)
{
    if (count == 0)
        return;
    ZubDescStr tabs;
    // A count above the prepared tabs is cut: 3 gives three tabs, 150 gives 100.
    tabs.assign_left(m_indentation, count < max_level ? count : max_level);
    m_writer.write(tabs);
}

bool PackageTextHandler::is(const ZubDescStr& name, const char* expected)
{
    // Names of the UTF-8 members are compared as bytes: this runs for every element.
    const EEncoding encoding = name.get_encoding();
    if (encoding == ZubEnc::utf8 || encoding == ZubEnc::us_ascii)
    {
        // The lengths are compared first, so that a longer name with the same beginning does not
        // match and memcmp stays inside the name's bytes.
        const std::size_t length = std::strlen(expected);
        return name.get_byte_length() == length &&
               std::memcmp(name.get_data(), expected, length) == 0;
    }
    return name.compare(expected, ZUB_STR_END, ZubEnc::us_ascii) == 0;
}

// `value` is assigned only on success, so a caller's default survives a false return. Signs,
// blanks and an empty value are refused.
bool PackageTextHandler::read_unsigned(Zub::SAX::Attributes& attributes, const char* name,
                                       std::uint32_t& value)
{
    const ZubDescStr text = attributes.getValue(ZubDescStr(name, ZUB_STR_END, ZubEnc::us_ascii));
    const std::uint64_t length = text.get_length();
    if (length == 0)
        return false;
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < length; ++i)
    {
        std::int32_t width = 0;
        const std::uint32_t c = text.get_char_at(i, &width);
        if (width != 1 || c < '0' || c > '9')
            return false;
        total = total * 10 + (c - '0');
        // Testing after each digit keeps the 64-bit total from wrapping however long the text is:
        // "4294967295" passes, "4294967296" fails at its last digit.
        if (total > 0xFFFFFFFFu)
            return false;
    }
    value = static_cast<std::uint32_t>(total);
    return true;
}

// Numbers a heading from one counter per level, kept across the document. Levels 1, 2, 2, 1 give
// "1", "1.1", "1.2", "2"; a level 3 directly after the first "1" gives "1.1.1", and a level 2
// after that "1.2".
void PackageTextHandler::start_heading(Zub::SAX::Attributes& attributes)
{
    write_line_end();
    const ZubDescStr level_name("text:level", ZUB_STR_END, ZubEnc::us_ascii);
    // An absent "text:level" is the reader's null value, told by its buffer.
    const ZubDescStr null_probe = attributes.getValue(-1);
    const ZubDescStr level_text = attributes.getValue(level_name);
    // The fallback depends on absence alone: a "text:level" that is present but not a number does
    // not lead to "text:outline-level".
    const char* name = level_text.get_data() == null_probe.get_data() ? "text:outline-level"
                                                                        : "text:level";
    std::uint32_t level = 0;
    // Leaving here keeps the counters as they are, so such a heading does not disturb the
    // numbering of later ones. Level 0 passes the test, changes no counter and writes just the
    // space.
    if (!read_unsigned(attributes, name, level) || level > max_level)
        return;
    std::string number;
    if (level > 0)
    {
        const std::uint32_t depth = m_heading_counters.nb_elem();
        if (depth < level)
        {
            // Skipped levels are filled with 1, so that each counter up to `level` exists when the
            // number is put together.
            for (std::uint32_t missing = depth + 1; missing < level; ++missing)
                if (m_heading_counters.push(m_fill_value) < 0)
                    throw ZubError(1024);
            if (m_heading_counters.push(1) < 0)
                throw ZubError(1024);
        }
        else
        {
            // Cutting the list to `level` drops the deeper counters, so the next subheading starts
            // again at 1.
            m_heading_counters.set_nb_elem(level);
            ++m_heading_counters[level - 1];
        }
        for (std::uint32_t i = 0; i < level; ++i)
            number += (i ? "." : "") + std::to_string(m_heading_counters[i]);
    }
    number += ' ';
    write_ascii(number.c_str());
}
