// XmlSerializer: streaming 1,000,000 items of three attributes into a memory byte stream,
// and the same values written and read back through the typed writers and readers
// without streaming.
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/xml/XmlSerializer.h"

#include <benchmark/benchmark.h>

namespace
{
// Times an XML serializer in two ways: writing items out to a stream as they are completed, and
// building the whole list in memory before reading it back. Both share write_item() and one static
// set of names, so they handle the same values and do not rebuild the strings for each item.
ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

struct SNames
{
    // The ampersand in the label value has to be escaped on output, so that work is part of the
    // cost measured.
    ZubDescStr list = utf8("list"), item = utf8("item"), id = utf8("id"), ratio = utf8("ratio"),
               label = utf8("label"), label_value = utf8("an item & its label");
};

const SNames& names()
{
    static const SNames n;
    return n;
}

// Adds one item under the list and returns it through the last parameter, because the streaming
// caller has to close it. Dividing by 7 mostly gives fractions with no short decimal form, such as
// 1/7 = 0.142857...
void write_item(XmlSerializer& xml, XmlSerializer::Element list, std::int64_t i,
                XmlSerializer::Element& item)
{
    xml.AddElement(list, names().item, item);
    xml.WriteInt64(item, names().id, i, 0);
    xml.WriteDouble(item, names().ratio, static_cast<double>(i) / 7.0, 0);
    xml.WriteString(item, names().label, names().label_value, 0);
}

void BM_XmlStreamItems(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The stream and its position are declared before the serializer, so they are destroyed
        // after it.
        ZubByteStream stream;
        ZubByteStreamIter position(&stream);
        XmlSerializer xml;
        xml.StreamOutputTo(position, true);
        XmlSerializer::Element list = nullptr;
        xml.AddElement(nullptr, names().list, list);
        // The list's start is written before the first item is added, and each item is closed
        // before the next one begins.
        xml.WriteElementStart(list);
        for (std::int64_t i = 0; i < state.range(0); ++i)
        {
            XmlSerializer::Element item = nullptr;
            write_item(xml, list, i, item);
            xml.CloseElement(item);
        }
        xml.CloseElement(nullptr);
        benchmark::DoNotOptimize(position.get_position());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_XmlStreamItems)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_XmlTypedWriteAndRead(benchmark::State& state)
{
    for (auto _ : state)
    {
        XmlSerializer xml;
        XmlSerializer::Element list = nullptr;
        xml.AddElement(nullptr, names().list, list);
        for (std::int64_t i = 0; i < state.range(0); ++i)
        {
            XmlSerializer::Element item = nullptr;
            write_item(xml, list, i, item);
        }
        // The cursor starts as null and is passed to every search, carrying the place in the list
        // from one call to the next. The loop ends at the first nonzero code.
        XmlSerializer::Cursor cursor = nullptr;
        XmlSerializer::Element item = nullptr;
        std::int64_t sum = 0;
        while (xml.FindElement(list, names().item, item, &cursor) == 0)
        {
            std::int64_t id = 0;
            double ratio = 0;
            ZubDescStr label;
            xml.ReadInt64(item, names().id, id);
            xml.ReadDouble(item, names().ratio, ratio);
            xml.ReadString(item, names().label, label);
            sum += id;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_XmlTypedWriteAndRead)->Arg(1000000)->Unit(benchmark::kMillisecond);
} // namespace
