// Zub::SAX::XMLReader: breaker items to SAX events, attribute parsing and reference
// replacement.
#include "extractor/ZubSAXXMLReader.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubTextBreakingXmlAlgorithm.h"
#include "extractor/NQUtf8.h"

#include <string>

namespace Zub::SAX
{

// Turns the items that a text breaker cuts from the source into content handler calls. The loop in
// parse asks for items, feeds the breaker one more block whenever it runs short, and passes each
// item to a handler chosen by its kind. Source blocks stay in m_blocks until finish_item sees that
// they end within the finished item, so item text has to be copied out before that. The reader
// hands itself to startElement as the attribute list and parses the tag in m_item only when asked,
// which ties attribute access to that call.
const char* const kFeatureNamespacePrefixes = "http://xml.org/sax/features/namespace-prefixes";
const char* const kFeatureNamespaces = "http://xml.org/sax/features/namespaces";
const char* const kFeatureNormalize = "http://www.nordtafel.com/sax/features/normalize";
const char* const kFeatureResolveEntities =
    "http://www.nordtafel.com/sax/features/resolve-entities";
const char* const kFeatureOutputSource = "http://www.nordtafel.com/sax/features/output-source";

namespace
{

ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// The row of `identifier` in the feature table, -1 when absent.
int feature_row(const ZubDescStr& identifier)
{
    // The row numbers are the case labels of setFeature and getFeature, so the order here, the
    // loop bound below and both switches have to change together.
    static const char* const table[] = {kFeatureNamespacePrefixes, kFeatureNamespaces,
                                        kFeatureNormalize, kFeatureResolveEntities,
                                        kFeatureOutputSource};
    for (int row = 0; row < 5; ++row)
        if (identifier.compare(table[row], ZUB_STR_END, ZubEnc::us_ascii) == 0)
            return row;
    return -1;
}

bool is_name_start(std::uint32_t c)
{
    // The ASCII answer is final here; the ranges below are the non-ASCII part of the NameStartChar
    // rule in XML 1.0. The gaps are deliberate parts of that rule: 0xD7 and 0xF7, the
    // multiplication and division signs, are not name characters.
    if (c < 0x80)
        return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

// Name characters accepted anywhere, the first place included.
bool is_name_other(std::uint32_t c)
{
    // The hyphen is absent because name_end accepts it only after a start character.
    return c == '.' || (c >= '0' && c <= '9') || c == 0xB7 || (c >= 0x300 && c <= 0x36F) ||
           (c >= 0x203F && c <= 0x2040);
}

bool is_white_space(std::uint32_t c)
{
    // This is wider than the four white space characters of XML (tab, line feed, carriage return,
    // space): Unicode spaces and line separators also separate attributes here.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x1680 || c == 0x180E ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

} // namespace

// A text read character by character: code points with their widths in units. UTF-8 and
// US-ASCII bytes below 0x80 are read directly (the common case of markup), everything else
// through the string's decoder.
class TextView
{
public:
    // The view keeps a reference to the string and a raw pointer into its buffer, so the string
    // has to outlive the view and stay unchanged while it is used. The constructor is implicit,
    // which lets the helpers below be called with a string directly; the temporary view then lasts
    // for that call.
    TextView(const ZubDescStr& text)
        : m_text(text), m_data(static_cast<const std::uint8_t*>(text.get_data())),
          m_length(text.get_length()),
          m_direct(text.get_encoding() == ZubEnc::utf8 || text.get_encoding() == ZubEnc::us_ascii)
    {
    }

    // The code point at unit `index` and its width in units (0 at the end or for a
    // character cut by the end).
    std::uint32_t at(std::uint64_t index, std::uint64_t& width) const
    {
        if (index >= m_length)
        {
            width = 0;
            return 0;
        }
        // The direct read is limited to encodings with one-byte units, since elsewhere a unit
        // index is not a byte index.
        if (m_direct && m_data[index] < 0x80)
        {
            width = 1;
            return m_data[index];
        }
        std::int32_t w = -1;
        const std::uint32_t c = m_text.get_char_at(index, &w);
        // A width that is not positive becomes 0, which the scanning loops take as a stop; without
        // it they would add nothing to their index and never end.
        width = w > 0 ? static_cast<std::uint64_t>(w) : 0;
        return c;
    }
    std::uint64_t length() const { return m_length; }

private:
    const ZubDescStr& m_text;
    const std::uint8_t* m_data;
    std::uint64_t m_length;
    bool m_direct;
};

namespace
{

// The unit position after the name that starts at `index` (equal to it for an empty name).
std::uint64_t name_end(const TextView& text, std::uint64_t index)
{
    // Becomes true at the first start character, and only then may a hyphen follow. From index 0,
    // "a-b=" gives 3, while "-a" gives 0, an empty name. Digits and the dot do not set it, so
    // "1-a" ends at 1.
    bool started = false;
    for (;;)
    {
        std::uint64_t width = 0;
        const std::uint32_t c = text.at(index, width);
        if (width == 0)
            return index;
        if (is_name_start(c))
            started = true;
        else if (!is_name_other(c) && !(c == '-' && started))
            return index;
        index += width;
    }
}

std::uint64_t skip_white_space(const TextView& text, std::uint64_t index)
{
    for (;;)
    {
        std::uint64_t width = 0;
        const std::uint32_t c = text.at(index, width);
        if (width == 0 || !is_white_space(c))
            return index;
        index += width;
    }
}

// True when the units from `index` spell the ASCII `prefix` (ignoring ASCII letter case
// with `any_case`).
bool has_ascii_at(const TextView& text, std::uint64_t index, const char* prefix,
                  bool any_case = false)
{
    for (; *prefix; ++prefix, ++index)
    {
        std::uint64_t width = 0;
        std::uint32_t c = text.at(index, width);
        std::uint32_t p = static_cast<unsigned char>(*prefix);
        // Width 0 means the text ended inside the prefix, so callers may test any index without
        // checking the length first. A wider character cannot be ASCII.
        if (width != 1)
            return false;
        if (any_case && c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        if (any_case && p >= 'A' && p <= 'Z')
            p += 'a' - 'A';
        if (c != p)
            return false;
    }
    return true;
}

// True when the text's last units spell the ASCII `suffix`.
bool ends_with_ascii(const TextView& text, const char* suffix)
{
    const std::uint64_t n = std::char_traits<char>::length(suffix);
    const std::uint64_t length = text.length();
    // The length test comes first because length - n is unsigned and would wrap for a text shorter
    // than the suffix.
    return length >= n && has_ascii_at(text, length - n, suffix);
}

// Appends one code point to `out` in its encoding; false when the encoding cannot hold it.
bool append_code_point(ZubDescStr& out, std::uint32_t c)
{
    if (out.get_encoding() == ZubEnc::utf8)
    {
        // Four bytes are enough because replace_references has already turned values above
        // 0x10FFFF into 0xFFFD.
        char bytes[4];
        return out.concatc_raw(bytes, nq_encode_utf8(c, bytes), ZubEnc::utf8);
    }
    return out.concatc_char(c, ZubEnc::wide);
}

// The value of a numeric reference's digits [start, end) in `base`; false when empty, not
// all digits of the base, or above 32 bits.
bool read_number(const TextView& text, std::uint64_t start, std::uint64_t end, unsigned base,
                 std::uint32_t& value)
{
    if (start >= end)
        return false;
    std::uint64_t total = 0;
    for (std::uint64_t i = start; i < end;)
    {
        std::uint64_t width = 0;
        const std::uint32_t c = text.at(i, width);
        if (width == 0)
            return false;
        // 16 marks a character that is no digit; it fails the test below for base 10 and base 16
        // alike.
        unsigned digit = 16;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit >= base)
            return false;
        // The total is at most 0xFFFFFFFF before this step, so the product cannot overflow 64 bits
        // and the check after it is reliable. In base 10, "65" goes 0, 6, 65.
        total = total * base + digit;
        if (total > 0xFFFFFFFFu)
            return false;
        i += width;
    }
    value = static_cast<std::uint32_t>(total);
    return true;
}

// Replaces the references of `text`. On a problem `text` stays as it was and the message
// (the attribute name filled in) is returned; empty on success.
ZubDescStr replace_references(ZubDescStr& text, const ZubDescStr& attribute)
{
    // Text without an ampersand returns here untouched, with its buffer unchanged, which
    // handle_text relies on to see that nothing was replaced.
    std::uint64_t amp = 0;
    if (!text.find_char('&', amp))
        return ZubDescStr();
    // The result is built apart and assigned only after the last reference, so one bad reference
    // also leaves the good ones before it as written. For "a&lt;b", amp is 1 and semicolon 4: "a"
    // is copied, '<' appended, copied becomes 5, and the tail "b" completes "a<b".
    ZubDescStr out(text.get_encoding());
    std::uint64_t copied = 0;
    do
    {
        out.concatc_units(text, copied, amp - copied);
        std::uint64_t semicolon = 0;
        if (!text.find_char(';', semicolon, amp + 1))
            return ascii("missing trailing ';' in character entity for attribute $0")
                .parameterize(attribute);
        // The position just after the ampersand; the reference's name or number is [name,
        // semicolon).
        const std::uint64_t name = amp + 1;
        std::uint32_t value = 0;
        bool kept = false;
        if (has_ascii_at(text, name, "#"))
        {
            // The digits start one unit after '#', or two with the x: "&#x41;" and "&#65;" both
            // give 65.
            const bool hex = has_ascii_at(text, name + 1, "x") || has_ascii_at(text, name + 1, "X");
            if (!read_number(text, name + (hex ? 2 : 1), semicolon, hex ? 16 : 10, value))
            {
                ZubDescStr reference;
                reference.assign_range(text, name, semicolon);
                return ascii("bad syntax in entity '&$1;' for attribute $0")
                    .parameterize(2, attribute, reference);
            }
            // Values no Unicode text may hold would make the written text unconvertible.
            if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                value = 0xFFFD;
        }
        else
        {
            static const struct
            {
                const char* name;
                char value;
            } predefined[] = {{"gt", '>'}, {"lt", '<'}, {"apos", '\''}, {"quot", '"'}, {"amp", '&'}};
            kept = true;
            // The length has to match as well, since has_ascii_at tests a prefix only: without it
            // "&ltx;" would be taken for "&lt;".
            for (const auto& entity : predefined)
                if (semicolon - name == std::char_traits<char>::length(entity.name) &&
                    has_ascii_at(text, name, entity.name))
                {
                    value = static_cast<unsigned char>(entity.value);
                    kept = false;
                }
        }
        // Other named entities stay as written, so nothing of the document is lost.
        if (kept || !append_code_point(out, value))
            out.concatc_units(text, amp, semicolon + 1 - amp);
        // The search resumes after the semicolon and looks at the source, not the output, so the
        // '&' that "&amp;" yields is not expanded again: "&amp;lt;" becomes "&lt;".
        copied = semicolon + 1;
    } while (text.find_char('&', amp, copied));
    out.concatc_units(text, copied, text.get_length() - copied);
    text = out;
    return ZubDescStr();
}

} // namespace

// The wording of this string does not matter to callers; its buffer does, as it tells an absent
// attribute from one whose value has the same characters.
XMLReader::XMLReader() : m_null_value(ascii("<null value>")) {}

void XMLReader::setFeature(const ZubDescStr& identifier, bool value)
{
    // The two namespace features are fixed: setting one to the value it already has is accepted
    // and changes nothing, the other value throws. The remaining three are plain flags.
    switch (feature_row(identifier))
    {
    case 0:
        if (value)
            throw SAXNotSupportedException(ZubDescriptiveError(1091, nullptr));
        return;
    case 1:
        if (!value)
            throw SAXNotSupportedException(ZubDescriptiveError(1091, nullptr));
        return;
    case 2:
        m_normalize = value;
        return;
    case 3:
        m_resolve_entities = value;
        return;
    case 4:
        m_output_source = value;
        return;
    default:
        throw SAXNotRecognizedException(ZubDescriptiveError(1090, nullptr));
    }
}

bool XMLReader::getFeature(const ZubDescStr& identifier) const
{
    switch (feature_row(identifier))
    {
    case 0:
        return false;
    case 1:
        return true;
    case 2:
        return m_normalize;
    case 3:
        return m_resolve_entities;
    case 4:
        return m_output_source;
    default:
        throw SAXNotRecognizedException(ZubDescriptiveError(1090, nullptr));
    }
}

void XMLReader::parse(const ZubSmartPtr<InputSource>& source)
{
    // Default handlers that ignore their events are put in place once, so the event code can call
    // through both pointers without null tests. They stay set for later calls.
    if (!m_content)
        m_content = new ContentHandler;
    if (!m_errors)
        m_errors = new ErrorHandler;
    // The breaker reads a character cut by a block's end as invalid: blocks must be aligned.
    m_enumerator = nullptr;
    // With no source or no enumerator the pointer stays null, and feed_breaker then announces the
    // end at its first call.
    if (source && source->getEnumerator())
        m_enumerator = source->getEnumerator()->get_aligning_enumerator();
    m_breaker = new ZubTextBreaking::XmlAlgorithm;
    m_read_position = 0;
    m_blocks_start = 0;
    // Positions start again at 0, so blocks left from a call that an exception cut short would
    // make copy_item_text return text of the wrong input.
    m_blocks.empty();
    m_elements.empty();
    m_untracked_depth = 0;
    m_item = ZubDescStr();
    m_stream_position = 0;
    m_skip_depth = 0;
    m_attributes_parsed = false;
    m_attributes.empty();

    // This reference keeps the handler alive and makes startDocument and endDocument reach the
    // same object, even if an event calls setContentHandler. The item events go through m_content
    // and would follow such a change.
    const ZubSmartPtr<ContentHandler> content = m_content;
    content->startDocument();
    for (;;)
    {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::uint8_t kind = 0;
        // 0 brings an item in start, end and kind, 1 is the end of the text, and 1039 asks for
        // more text. Since 1039 is itself above 1000, it has to be handled before the test that
        // throws the failure codes.
        const int code = m_breaker->get_next_item(start, end, kind);
        if (code == 1039)
        {
            feed_breaker();
            continue;
        }
        if (code == 1)
            break;
        // A failing breaker would answer the same again: asking once more would never end.
        if (code >= 1000)
            throw ZubError(code);
        if (code != 0)
            continue;
        switch (kind)
        {
        case ZubTextBreaking::XmlAlgorithm::item_text:
            handle_text(start, end);
            break;
        case ZubTextBreaking::XmlAlgorithm::item_cdata:
            handle_cdata(start, end);
            break;
        case ZubTextBreaking::XmlAlgorithm::item_markup:
            handle_markup(start, end);
            break;
        default:
            break;
        }
        // Runs for every item, including kinds the switch ignores, because it also releases the
        // blocks; skipping it would let them pile up.
        finish_item(start, end);
    }
    content->endDocument();
    m_enumerator = nullptr;
}

void XMLReader::feed_breaker()
{
    ZubDescStr block;
    if (m_enumerator)
        m_enumerator->get_block_at_position(m_read_position, block);
    // An empty list has no first block, so the base position is taken from the block about to be
    // added; the positions in copy_item_text and finish_item are counted from it.
    if (m_blocks.is_empty())
        m_blocks_start = m_read_position;
    // An empty block, whether from the enumerator or because there is none, counts as the end of
    // the input.
    if (block.is_empty())
    {
        m_breaker->add_end();
        return;
    }
    // The block is kept before the breaker sees it, because the items it then reports are given as
    // positions only and their text is read back from here.
    if (m_blocks.push(block) < 0)
        throw ZubError(1024);
    m_read_position += block.get_length();
    m_breaker->continue_with_chunk(block);
}

ZubDescStr XMLReader::copy_item_text(std::uint64_t start, std::uint64_t end) const
{
    ZubDescStr text;
    // Walks the blocks with a running start position and copies the part of each that overlaps the
    // item. With blocks of 10 and 8 units from position 100, item [105, 113) takes 5 units at
    // offset 5 of the first, moves start to 110, then takes 3 units at offset 0 of the second.
    std::uint64_t block_start = m_blocks_start;
    for (std::uint32_t i = 0; i < m_blocks.nb_elem() && start < end; ++i)
    {
        const ZubDescStr& block = m_blocks[i];
        if (i == 0)
            text.set_encoding(block.get_encoding());
        const std::uint64_t block_end = block_start + block.get_length();
        if (start < block_end)
        {
            const std::uint64_t piece_end = end < block_end ? end : block_end;
            if (!text.concatc_units(block, start - block_start, piece_end - start))
                throw ZubError(1024);
            start = piece_end;
        }
        block_start = block_end;
    }
    return text;
}

void XMLReader::handle_text(std::uint64_t start, std::uint64_t end)
{
    // Text inside an internal subset or conditional section is not reported. m_item stays empty,
    // which tells finish_item to fetch the text itself if the source output is on.
    if (m_skip_depth != 0)
        return;
    m_item = copy_item_text(start, end);
    m_stream_position = end;
    if (m_resolve_entities)
    {
        const ZubDescStr source = m_item;
        // Text belongs to no attribute, so the name is empty. After a problem the text is still
        // reported below, with its references as written.
        const ZubDescStr problem = replace_references(m_item, ZubDescStr());
        if (!problem.is_empty())
            report_error(problem);
        // The output source hands out the text as written, not as replaced.
        if (m_item.get_data() != source.get_data())
            m_source_item = source;
    }
    m_content->characters(m_item, 0, m_item.get_length());
}

void XMLReader::handle_cdata(std::uint64_t start, std::uint64_t end)
{
    if (m_skip_depth != 0)
        return;
    m_item = copy_item_text(start, end);
    // A handler that asks for the position during the event gets the start of the closing "]]>";
    // finish_item moves it to the item's end before the source output.
    m_stream_position = end - 3;
    const std::uint64_t length = m_item.get_length();
    // Skips the 9 units of "<![CDATA[" and leaves out the 3 of "]]>": "<![CDATA[ab]]>" has 14
    // units, so 2 are reported from 9. The length test keeps the unsigned subtraction from
    // wrapping. References are not replaced here.
    m_content->characters(m_item, 9, length >= 12 ? length - 12 : 0);
}

void XMLReader::handle_markup(std::uint64_t start, std::uint64_t end)
{
    m_item = copy_item_text(start, end);
    m_stream_position = end;
    // The view and m_item describe the same text, and the tag handlers use both, so m_item must
    // not be assigned while they still read the view.
    const TextView view(m_item);
    // Tags and processing instructions are reported at any skip depth; only text and CDATA
    // sections are held back. "<![" and a "<!DOCTYPE" that ends in "[" each open one level, and an
    // item that starts with "]" closes one. Other "<!" items, such as comments, produce no event
    // of their own.
    if (has_ascii_at(view, 0, "</"))
        handle_end_tag(view);
    else if (has_ascii_at(view, 0, "]"))
        --m_skip_depth;
    else if (has_ascii_at(view, 0, "<?"))
        handle_processing_instruction(view);
    else if (has_ascii_at(view, 0, "<!"))
    {
        if (has_ascii_at(view, 0, "<![") ||
            (has_ascii_at(view, 0, "<!DOCTYPE") && ends_with_ascii(view, "[")))
            ++m_skip_depth;
    }
    else
        handle_start_tag(view);
}

void XMLReader::handle_end_tag(const TextView& view)
{
    // Untracked elements are the innermost ones, so their end tags have to be used up before the
    // stack is touched. With 10001 elements open, the first end tag only lowers this count to 0
    // and the second closes element 10000.
    if (m_untracked_depth != 0)
    {
        --m_untracked_depth;
        return;
    }
    if (m_elements.is_empty())
        return;
    ZubDescStr name;
    name.assign_range(m_item, 2, name_end(view, 2));
    const std::uint32_t top = m_elements.nb_elem() - 1;
    // A mismatched end tag closes the innermost element without a report.
    ZubDescStr open = m_elements[top];
    // The name was copied out above because its slot goes away here. The element is already off
    // the stack when endElement runs, so a handler that throws does not leave it open.
    m_elements.set_nb_elem(top);
    if (name.compare(open) == 0)
        m_content->endElement(ZubDescStr(), ZubDescStr(), open);
}

void XMLReader::handle_processing_instruction(const TextView& view)
{
    // The XML declaration is not a processing instruction, so it produces no event.
    if (has_ascii_at(view, 0, "<?xml", true))
        return;
    const std::uint64_t target_end = name_end(view, 2);
    ZubDescStr target;
    target.assign_range(m_item, 2, target_end);
    const std::uint64_t data_start = skip_white_space(view, target_end);
    // For "<?a  b?>" the target is [2, 3), white space is skipped to 5 and the end drops from 8 to
    // 6, which leaves "b". An instruction closed by a bare ">" loses one unit only.
    std::uint64_t data_end = view.length();
    if (ends_with_ascii(view, "?>"))
        data_end -= 2;
    else if (ends_with_ascii(view, ">"))
        data_end -= 1;
    ZubDescStr data(m_item.get_encoding());
    // Without data, as in "<?a?>", both positions are 3, and the handler gets an empty string in
    // the item's encoding.
    if (data_start < data_end)
        data.assign_range(m_item, data_start, data_end);
    m_content->processingInstruction(target, data);
}

void XMLReader::handle_start_tag(const TextView& view)
{
    const bool empty_element = ends_with_ascii(view, "/>");
    ZubDescStr name;
    name.assign_range(m_item, 1, name_end(view, 1));
    // A copy of its own, so that the open elements do not keep whole tags alive.
    ZubDescStr kept(m_item.get_encoding());
    kept.concatc_units(name, 0, name.get_length());
    // Clears the way for parsing on demand: the first attribute call inside startElement reads
    // m_item. A handler that never asks causes no parsing, and problems in that tag's attributes
    // are then not reported.
    m_attributes_parsed = false;
    m_attributes.empty();
    m_content->startElement(ZubDescStr(), ZubDescStr(), kept, *this);
    // An empty element gets its end event at once and is never put on the stack, so it does not
    // count towards the depth limit either.
    if (empty_element)
        m_content->endElement(ZubDescStr(), ZubDescStr(), kept);
    else if (m_elements.nb_elem() >= max_tracked_depth)
        ++m_untracked_depth;
    else if (m_elements.push(kept) < 0)
        throw ZubError(1024);
}

void XMLReader::finish_item(std::uint64_t start, std::uint64_t end)
{
    if (m_output_source)
    {
        // Text with replaced references is handed out as it was written. An empty m_item means the
        // item was skipped or ignored and was never copied; the blocks still hold it because they
        // are released further down.
        if (!m_source_item.is_empty())
            m_item = m_source_item;
        else if (m_item.is_empty())
            m_item = copy_item_text(start, end);
        m_stream_position = end;
        m_content->zub_sourceText(m_item);
    }
    m_source_item = ZubDescStr();
    std::uint32_t dropped = 0;
    std::uint64_t block_start = m_blocks_start;
    // Counts the leading blocks that end at or before the item's end. With blocks of 10 and 8
    // units from 100 and an end of 113, the first is dropped, the second, ending at 118, stays,
    // and the base moves to 110.
    while (dropped < m_blocks.nb_elem() &&
           block_start + m_blocks[dropped].get_length() <= end)
        block_start += m_blocks[dropped++].get_length();
    if (dropped != 0)
    {
        m_blocks.remove(0, dropped);
        m_blocks_start = block_start;
    }
    // Has to be emptied, as a skipped item that follows would otherwise be handed out with this
    // item's text.
    m_item = ZubDescStr();
    m_attributes_parsed = false;
    m_attributes.empty();
}

void XMLReader::report_error(const ZubDescStr& message)
{
    // The locator methods called here are the reader's own; it does not override those for
    // identifiers, line and column, so the exception carries empty identifiers and -1 for both
    // numbers. Reading continues when the handler returns.
    const SAXParseException exception(ZubDescriptiveError(1117, message), getPublicId(),
                                      getSystemId(), getLineNumber(), getColumnNumber());
    m_errors->fatalError(exception);
}

void XMLReader::parse_attributes()
{
    // Set before any parsing, so an error handler that asks for attributes gets those found so far
    // instead of starting a nested parse, and a tag with a problem is not parsed and reported
    // again.
    m_attributes_parsed = true;
    m_attributes.empty();
    const ZubDescStr& item = m_item;
    const TextView view(item);
    const std::uint64_t length = view.length();
    std::uint64_t at = skip_white_space(view, name_end(view, 1));
    // For <a b="1"> the loop starts at 3; the name ends at 4, the opening quote is at 5, the
    // closing one at 7, and the value is [6, 7). At 8 the name is empty and the ">" ends the list.
    while (at < length)
    {
        const std::uint64_t after_name = name_end(view, at);
        if (after_name == at)
        {
            // An empty name at "/" or ">" is the normal end of the tag. At anything else it is a
            // problem, and the attributes already collected stay available.
            if (!has_ascii_at(view, at, "/") && !has_ascii_at(view, at, ">"))
                report_error(ascii("missing attribute name"));
            return;
        }
        ZubDescStr name;
        name.assign_range(item, at, after_name);
        // The equals sign has to follow the name directly, and the quote the equals sign; white
        // space at either place is reported as a problem.
        if (!has_ascii_at(view, after_name, "="))
        {
            report_error(ascii("name not followed by '='"));
            return;
        }
        const std::uint64_t quote_at = after_name + 1;
        const bool apostrophe = has_ascii_at(view, quote_at, "'");
        std::uint64_t close = 0;
        std::uint64_t less = 0;
        // The order matters: the search for '<' is bounded by the closing quote that the search
        // before it found. A '<' inside the value is refused, a '>' is allowed.
        if ((!apostrophe && !has_ascii_at(view, quote_at, "\"")) ||
            !item.find_char(apostrophe ? '\'' : '"', close, quote_at + 1) ||
            item.find_char('<', less, quote_at + 1, close))
        {
            report_error(ascii("value for attribute $0 not well-formed").parameterize(name));
            return;
        }
        ZubDescStr value(item.get_encoding());
        value.assign_range(item, quote_at + 1, close);
        if (m_resolve_entities)
        {
            // If a reference is bad, the attribute is still added with its value as written.
            const ZubDescStr problem = replace_references(value, name);
            if (!problem.is_empty())
                report_error(problem);
        }
        // Repeated names are all kept and counted; getIndex finds the first of them.
        if (m_attributes.push(CZUBPair<ZubDescStr, ZubDescStr>(name, value)) < 0)
            throw ZubError(1024);
        at = skip_white_space(view, close + 1);
    }
}

std::int32_t XMLReader::getLength()
{
    if (!m_attributes_parsed)
        parse_attributes();
    return static_cast<std::int32_t>(m_attributes.nb_elem());
}

ZubDescStr XMLReader::getQName(std::int32_t index)
{
    // Calling getLength also triggers the parsing, so m_attributes is filled before it is indexed.
    if (index < 0 || index >= getLength())
        return m_null_value;
    return m_attributes[static_cast<std::uint32_t>(index)].first;
}

ZubDescStr XMLReader::getValue(std::int32_t index)
{
    if (index < 0 || index >= getLength())
        return m_null_value;
    return m_attributes[static_cast<std::uint32_t>(index)].second;
}

std::int32_t XMLReader::getIndex(const ZubDescStr& qualified_name)
{
    // Taken once before the loop, which makes sure the tag is parsed before the list is read
    // directly.
    const std::int32_t length = getLength();
    for (std::int32_t i = 0; i < length; ++i)
        if (m_attributes[static_cast<std::uint32_t>(i)].first.compare(qualified_name) == 0)
            return i;
    return -1;
}

ZubDescStr XMLReader::getValue(const ZubDescStr& qualified_name)
{
    // An unknown name gives index -1, which the indexed getValue answers with m_null_value.
    return getValue(getIndex(qualified_name));
}

} // namespace Zub::SAX
