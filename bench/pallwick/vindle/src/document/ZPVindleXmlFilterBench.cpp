// The XML reformatting filters through one role's filter chain, as a text comparison loads
// (pretty printing) and saves (compaction) a 50 MB XML text.
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/ZPVindleFilterOptions.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// Times the XML filters of one filter set in both directions over a generated document.
// compact_xml() builds the input once; run_pass() pushes a text through either the loading or the
// saving filters with fnApplyTextFilters. The compaction benchmark first gets its own input by
// sending the same text through the loading filters outside the timing, so it works on what the
// other direction produces.
constexpr std::size_t kTargetBytes = 50u << 20;

// Compact XML of about 50 MB: records with attributes, text, nesting and a comment now and
// then.
const std::string& compact_xml()
{
    static const std::string text = []
    {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><catalog>";
        // The size is checked before each record, so the text ends up slightly over 52,428,800
        // bytes. Record 100 shows both parts: price 3.50 from 100 % 97, and a comment with an
        // empty element because 100 is a multiple of 50.
        for (unsigned n = 0; out.size() < kTargetBytes; ++n)
        {
            const std::string id = std::to_string(n);
            out += "<book id=\"b" + id + "\" lang=\"en\"><title>Title number " + id +
                   "</title><author><first>Ann</first><last>Example</last></author><price "
                   "currency=\"EUR\">" + std::to_string(n % 97) + ".50</price>";
            if (n % 50 == 0)
                out += "<!-- note " + id + " --><empty/>";
            out += "</book>";
        }
        return out + "</catalog>\n";
    }();
    return text;
}

ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

void run_pass(benchmark::State& state, bool loading, const std::string& input)
{
    SZPVindleFilters filters;
    filters.ensure_xml_filters();
    SSourceDescription source;
    SFiltersSideEffectsByRole effects;
    const ZubDescStr original = utf8(input);
    for (auto _ : state)
    {
        // Starts again from the original, since the call leaves its result in text; otherwise the
        // second pass would filter text already filtered.
        ZubDescStr text = original;
        const int code = fnApplyTextFilters(nullptr, loading ? filters.loading : filters.saving,
                                            loading, source, ZubMime::SHints(), {}, E3WayLeft,
                                            effects, text);
        if (code != 0)
            state.SkipWithError("filter failed");
        benchmark::DoNotOptimize(text.get_byte_length());
    }
    // The rate is based on the size of the input, not of the result, so each direction is measured
    // against its own input.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.size()));
}

void BM_XmlPrettyPrint50MB(benchmark::State& state)
{
    run_pass(state, true, compact_xml());
}

void BM_XmlCompact50MB(benchmark::State& state)
{
    // The pretty-printed form, as a loaded document holds it.
    static const std::string printed = []
    {
        SZPVindleFilters filters;
        filters.ensure_xml_filters();
        SSourceDescription source;
        SFiltersSideEffectsByRole effects;
        ZubDescStr text = utf8(compact_xml());
        fnApplyTextFilters(nullptr, filters.loading, true, source, ZubMime::SHints(), {},
                           E3WayLeft, effects, text);
        return std::string(reinterpret_cast<const char*>(text.get_data()), text.get_byte_length());
    }();
    run_pass(state, false, printed);
}
} // namespace

BENCHMARK(BM_XmlPrettyPrint50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XmlCompact50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
