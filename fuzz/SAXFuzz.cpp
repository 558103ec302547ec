// The lenient XML reader over arbitrary bytes read as UTF-8: a handler asks every attribute
// of every start tag; with the output source on, the items' source texts must give the
// input back byte for byte.
//
// Input: byte 0 bit 0 switches the output source on, bit 1 reference replacement off; the
// rest is the text.
#include "extractor/ZubSAXXMLReader.h"

#include "fuzz/FuzzSupport.h"

#include <string>

namespace
{
using namespace Zub::SAX;

class Handler : public ContentHandler
{
public:
    std::string source;

    void startElement(const ZubDescStr&, const ZubDescStr&, const ZubDescStr& name,
                      Attributes& attributes) override
    {
        const std::int32_t length = attributes.getLength();
        for (std::int32_t i = -1; i <= length; ++i)
        {
            const ZubDescStr qualified = attributes.getQName(i);
            attributes.getValue(i);
            attributes.getValue(qualified);
            vindle_fuzz::check(i < 0 || i >= length || attributes.getIndex(qualified) <= i,
                               "getIndex finds a later pair than the one named");
        }
        attributes.getValue(name);
    }
    void zub_sourceText(const ZubDescStr& text) override
    {
        source.append(static_cast<const char*>(static_cast<const void*>(text.get_data())),
                      text.get_length());
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    const std::string_view text = input.rest();

    XMLReader reader;
    reader.setFeature(ZubDescStr(kFeatureOutputSource), (mode & 1) != 0);
    reader.setFeature(ZubDescStr(kFeatureResolveEntities), (mode & 2) == 0);
    ZubSmartPtr<Handler> handler(new Handler);
    reader.setContentHandler(ZubSmartPtr<ContentHandler>(handler.pointer()));
    ZubSmartPtr<InputSource> source(new InputSource);
    source->setText(ZubDescStr(text.data(), text.size(), ZubEnc::utf8));
    reader.parse(source);
    if (mode & 1)
        vindle_fuzz::check(handler->source == text, "the source texts are not the input");
    return 0;
}
