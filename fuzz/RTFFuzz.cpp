// The RTF parser over arbitrary bytes: the input read as US-ASCII, whole or in blocks of a
// few bytes, through a handler that converts every text to UTF-8 and discards it. Texts in
// code pages that cannot be converted are skipped; the parse itself must never fail.
//
// Input: byte 0 picks the block size (0: one block, else 1 to 15 bytes); the rest is the RTF.
#include "extractor/ZubRTFParser.h"

#include "Zub/zublib/core/ZubError.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <string>

namespace
{
using namespace Zub::RTF::SAR;

class Converter : public ContentHandler
{
public:
    void characters(const ZubDescStr& text) override
    {
        ZubDescStr copy = text;
        copy.convert_to(ZubEnc::utf8, false);
        ZubError::clear_thread_description();
    }
};

class ByteBlocks : public ZubTextEnumerator
{
public:
    ByteBlocks(std::string_view text, std::uint64_t size) : m_text(text), m_size(size) {}
    void get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                       std::uint32_t& offset) override
    {
        const std::uint64_t start = position - position % m_size;
        offset = static_cast<std::uint32_t>(position - start);
        block = ZubDescStr(ZubEnc::us_ascii);
        if (start < m_text.size())
            block = ZubDescStr(m_text.data() + start,
                               std::min<std::uint64_t>(m_size, m_text.size() - start),
                               ZubEnc::us_ascii);
        else
            offset = 0;
    }
    std::uint64_t get_length() override { return m_text.size(); }
    EEncoding get_encoding() override { return ZubEnc::us_ascii; }

private:
    std::string m_text;
    std::uint64_t m_size;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const std::uint64_t block_size = input.byte() % 16;
    const std::string_view text = input.rest();
    RTFParser parser;
    parser.setContentHandler(ZubSmartPtr<ContentHandler>(new Converter));
    ZubSmartPtr<Zub::SAX::InputSource> source(new Zub::SAX::InputSource);
    if (block_size == 0)
        source->setText(ZubDescStr(text.data(), text.size(), ZubEnc::us_ascii));
    else
        source->setEnumerator(new ByteBlocks(text, block_size));
    parser.parse(source);
    return 0;
}
