// Zub::SAX: the base results of the attribute list and the input source's set-ups.
#include "extractor/ZubSAX.h"

#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "Zub/zublib/text/ZubTextStreamEnumerator.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"

namespace Zub::SAX
{

// Supplies the base answers for an attribute list without namespace knowledge: URI and local name
// come back empty, lookups by that pair find nothing, and both type queries give the same
// constant. The input source's setters each replace the one enumerator a reader later takes, so
// the last call decides what is read.
ZubDescStr Attributes::getURI(std::int32_t index)
{
    (void)index;
    return ZubDescStr();
}

ZubDescStr Attributes::getLocalName(std::int32_t index)
{
    (void)index;
    return ZubDescStr();
}

std::int32_t Attributes::getIndex(const ZubDescStr& uri, const ZubDescStr& local_name)
{
    (void)uri;
    (void)local_name;
    return -1;
}

ZubDescStr Attributes::getType(const ZubDescStr& uri, const ZubDescStr& local_name)
{
    (void)uri;
    (void)local_name;
    // CDATA is the type SAX prescribes for an attribute without a declaration.
    return ZubDescStr("CDATA", ZUB_STR_END, ZubEnc::us_ascii);
}

ZubDescStr Attributes::getType(const ZubDescStr& qualified_name)
{
    (void)qualified_name;
    return ZubDescStr("CDATA", ZUB_STR_END, ZubEnc::us_ascii);
}

ZubDescStr Attributes::getValue(const ZubDescStr& uri, const ZubDescStr& local_name)
{
    (void)uri;
    (void)local_name;
    return ZubDescStr();
}

void InputSource::setText(const ZubDescStr& text)
{
    m_enumerator = new ZubDescStrTextEnumerator(text);
}

void InputSource::setTextReader(const ZubTextStreamReader& reader)
{
    m_enumerator = new ZubTextStreamEnumerator(reader, ZubEnc::unknown, 16384);
}

} // namespace Zub::SAX
