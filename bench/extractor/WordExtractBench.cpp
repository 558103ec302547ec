// Extraction of a LibreOffice-made Word 97 document of about 35 MB (200,000 paragraphs with
// tables and fields): the parser's walk alone, the whole extractor writing a text file, and
// the peers antiword (-w 0) and catdoc (-w) on the same file. The document is written once
// into the temporary folder (python-docx, then LibreOffice; a few minutes);
// VINDLE_BENCH_WORD_PARAGRAPHS chooses another size.
//
// Run by hand: build/bin/extractor_bench --benchmark_filter=Word
#include "extractor/MSOfficeDocExtractor.h"
#include "extractor/ZubMSWordParser.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// An unset variable gives 200000. A set one goes through atoi: "5000" gives 5000, and text that
// does not start with a number gives 0.
int paragraphs()
{
    const char* chosen = std::getenv("VINDLE_BENCH_WORD_PARAGRAPHS");
    return chosen != nullptr ? std::atoi(chosen) : 200000;
}

const std::string& bench_document()
{
    static const std::string path = []
    {
        const int count = paragraphs();
        // The count is part of the name, so each size keeps its own file and changing the variable
        // does not pick up a document of another size.
        const std::string file = (std::filesystem::temp_directory_path() /
                                  ("vindle-bench-word-" + std::to_string(count) + ".doc"))
                                     .string();
        if (!std::filesystem::exists(file))
        {
            // VINDLE_SOURCE_DIR must be a string literal, since it is joined to its neighbours by
            // plain adjacency.
            const std::string command = "/usr/bin/python3 '" VINDLE_SOURCE_DIR
                                        "/bench/extractor/make-word-bench.py' '" +
                                        file + "' " + std::to_string(count);
            // A failed run must not leave a file behind, or the next run would take it for a
            // finished document.
            if (std::system(command.c_str()) != 0)
                std::filesystem::remove(file);
        }
        return file;
    }();
    return path;
}

// Adds up the byte length of the text handed over, which gives the parser's callbacks a result
// that has to be computed.
struct CountingHandler : Zub::MSWord::ContentHandler
{
    std::uint64_t bytes = 0;
    void characters(const ZubDescStr& text) override { bytes += text.get_byte_length(); }
};

// Throughput is based on the size of the .doc and not on the text produced, so the rows for the
// parser, the extractor and the peers can be compared directly.
void set_bytes(benchmark::State& state)
{
    // With an error_code, file_size reports failure without throwing.
    std::error_code ignored;
    state.SetBytesProcessed(state.iterations() *
                            std::int64_t(std::filesystem::file_size(bench_document(), ignored)));
}

void BM_WordParserWalk(benchmark::State& state)
{
    for (auto _ : state)
    {
        // All three are rebuilt each pass, so opening and loading count towards the time as well
        // as the walk. The stream is declared before the parser and is therefore destroyed after
        // it.
        ZubByteStream input;
        Zub::MSWord::Parser parser;
        CountingHandler handler;
        // The order matters: load needs the opened stream and parse needs the loaded document. The
        // || chain stops at the first failure.
        if (input.open_file(ZubDescStr(bench_document().c_str(), ZUB_STR_END, ZubEnc::utf8), 545)
                .is_failure() ||
            parser.load(input).is_failure() ||
            parser.parse(handler, Zub::MSWord::ESubDocumentAll).is_failure())
        {
            state.SkipWithError("cannot parse the document");
            return;
        }
        benchmark::DoNotOptimize(handler.bytes);
    }
    set_bytes(state);
}
// No fixed iteration count, so the library repeats the run until its minimum time is reached.
BENCHMARK(BM_WordParserWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WordExtractor(benchmark::State& state)
{
    // Calling bench_document() here keeps the possible minutes of generation out of the timed
    // loop.
    const std::string output = bench_document() + ".txt";
    for (auto _ : state)
    {
        MSOfficeDocExtractor extractor;
        const ZubError error = extractor.extract(
            CZUBFileName(ZubDescStr(bench_document().c_str(), ZUB_STR_END, ZubEnc::utf8)),
            CZUBFileName(ZubDescStr(output.c_str(), ZUB_STR_END, ZubEnc::utf8)), true,
            EExtractorFormatText);
        if (error.is_failure())
        {
            state.SkipWithError("cannot extract the document");
            return;
        }
    }
    // Runs after the loop and so is not timed.
    std::filesystem::remove(output);
    set_bytes(state);
}
BENCHMARK(BM_WordExtractor)->Unit(benchmark::kMillisecond)->UseRealTime();

void run_peer(benchmark::State& state, const std::string& program)
{
    // The peers' text is discarded, whereas the extractor above writes a real file; their time
    // includes starting a shell and the program.
    const std::string command = program + " '" + bench_document() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
        {
            // The command itself is the message, so the report shows which peer failed.
            state.SkipWithError(command.c_str());
            return;
        }
    set_bytes(state);
}

void BM_WordPeerAntiword(benchmark::State& state)
{
    run_peer(state, "/usr/bin/antiword -w 0");
}
BENCHMARK(BM_WordPeerAntiword)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WordPeerCatdoc(benchmark::State& state)
{
    run_peer(state, "/usr/bin/catdoc -w");
}
BENCHMARK(BM_WordPeerCatdoc)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
