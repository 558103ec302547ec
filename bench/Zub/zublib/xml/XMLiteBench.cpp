// The XML model's parser and printer on generated documents of 100,000 to 400,000 elements,
// each with two attributes and a short text (about 10 to 40 MB); complexity should be linear.
#include "Zub/zublib/xml/XMLite.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace
{
// Builds an XML list in memory, then times parsing it into a node tree and printing that tree back
// to a string. The entities in the attribute and the text give the parser something to decode and
// the printer something to escape in each element. The document is generated once per size,
// outside the timed loop.
std::string make_document(std::int64_t elements)
{
    std::string text = "<?xml version=\"1.0\" ?><list>";
    text.reserve(static_cast<std::size_t>(elements) * 100);
    for (std::int64_t i = 0; i < elements; ++i)
    {
        const std::string n = std::to_string(i);
        text += "<item key=\"k" + n + "\" name=\"element &amp; number " + n +
                "\">short text of the item &lt;" + n + "&gt;</item>\n";
    }
    text += "</list>";
    return text;
}

void BM_XmlParseAndPrint(benchmark::State& state)
{
    const std::string text = make_document(state.range(0));
    for (auto _ : state)
    {
        // A new tree is made in each pass, so the time also covers allocating and freeing its
        // nodes.
        auto document = std::make_unique<XMLite::XNode>();
        XMLite::SParseSettings settings;
        settings.entities = &XMLite::default_entities();
        settings.text_start = text.c_str();
        document->load_content(text.c_str(), settings);
        XMLite::SPrintSettings print = XMLite::default_print_settings();
        print.line_breaks = false;
        const ZubDescStr printed = document->get_xml(print);
        benchmark::DoNotOptimize(printed.get_byte_length());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    // The fit is against the element count, while the byte rate uses the text length.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_XmlParseAndPrint)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
} // namespace
