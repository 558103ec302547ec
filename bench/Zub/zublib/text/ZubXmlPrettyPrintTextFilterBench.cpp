// The XML pretty-printing filter over a generated 20 MB XML text (nested records with
// attributes, text, comments and CDATA, indented with spaces): pretty printing and
// compacting, each with the edition operations drained, in UTF-8 and UTF-16; bytes of input
// per second. Both layout passes are linear, so the rate should not fall with the size
// (the 5 MB runs show it).
#include "Zub/zublib/text/ZubXmlPrettyPrintTextFilter.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <string>

namespace
{

// About `bytes` of well-formed XML.
std::string generated_xml(std::size_t bytes)
{
    std::string s = "<?xml version=\"1.0\"?>\n<catalog>\n";
    s.reserve(bytes + 256);
    std::mt19937 rng(133);
    for (std::uint32_t n = 0; s.size() < bytes; ++n)
    {
        s += "  <record id=\"" + std::to_string(n) + "\" kind='k" + std::to_string(rng() % 7) +
             "'>\n";
        s += "    <name>Record number " + std::to_string(n) + "</name>\n";
        s += "    <values>";
        for (int i = 0, count = int(rng() % 6); i < count; ++i)
            s += "<v>" + std::to_string(rng()) + "</v>";
        s += "</values>\n";
        if (n % 5 == 0)
            s += "    <!-- every fifth record has a note -->\n    <note> free text, kept </note>\n";
        if (n % 11 == 0)
            s += "    <raw><![CDATA[a < b && c > d]]></raw>\n";
        s += "    <empty/>\n  </record>\n";
    }
    s += "</catalog>\n";
    return s;
}

void run_filter(benchmark::State& state, bool pretty, EEncoding encoding)
{
    const std::string xml = generated_xml(static_cast<std::size_t>(state.range(0)) << 20);
    const ZubDescStr text =
        ZubDescStr(xml.data(), xml.size(), ZubEnc::utf8).converted(encoding, true);
    const ZubDescStr tags(",pre", 4, ZubEnc::utf8);
    std::uint64_t operations = 0;
    for (auto _ : state)
    {
        ZubXmlPrettyPrintTextFilter filter(pretty, true, false, tags, nullptr);
        ZubDescStr input = text;
        ZubDescStr replacement;
        std::uint64_t start = 0, end = 0;
        std::int64_t difference = 0;
        filter.set_end_of_file();
        while (filter.get_next_edition_operation(start, end, replacement, input, difference) == 0)
            ++operations;
        benchmark::DoNotOptimize(operations);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}

void BM_XmlPrettyPrintUtf8(benchmark::State& state)
{
    run_filter(state, true, ZubEnc::utf8);
}
BENCHMARK(BM_XmlPrettyPrintUtf8)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_XmlCompactUtf8(benchmark::State& state)
{
    run_filter(state, false, ZubEnc::utf8);
}
BENCHMARK(BM_XmlCompactUtf8)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_XmlPrettyPrintUtf16(benchmark::State& state)
{
    run_filter(state, true, ZubEnc::utf16_le);
}
BENCHMARK(BM_XmlPrettyPrintUtf16)->Arg(20)->Unit(benchmark::kMillisecond);

// The whole filtered text at once, after the layout.
void BM_XmlPrettyPrintBuildOutput(benchmark::State& state)
{
    const std::string xml = generated_xml(20u << 20);
    ZubXmlPrettyPrintTextFilter filter(true, true, false, ZubDescStr(), nullptr);
    ZubDescStr input(xml.data(), xml.size(), ZubEnc::utf8);
    ZubDescStr output;
    filter.set_end_of_file();
    (void)filter.get_next_packet(output, input, nullptr, nullptr, nullptr, nullptr, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(filter.build_output(true));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_XmlPrettyPrintBuildOutput)->Unit(benchmark::kMillisecond);

} // namespace
