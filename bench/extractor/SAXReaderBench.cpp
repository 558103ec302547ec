// Reading a 100 MB word/document.xml with the lenient XML reader (a handler that counts
// events) next to `xmllint --stream --noout` and python3's expat (handlers that count) on
// the same file. The file is the document.xml of the corpus's LibreOffice-made
// long-odf.docx with its body paragraphs repeated, written once into the temporary folder.
//
// Run by hand: build/bin/extractor_bench --benchmark_filter=SAX
#include "extractor/ZubSAXXMLReader.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
namespace fs = std::filesystem;
using namespace Zub::SAX;

const std::string& document_xml()
{
    // Made on the first call and kept for the process; a file left by an earlier run is used as it
    // stands.
    static const std::string path = [] {
        const std::string out = (fs::temp_directory_path() / "vindle-bench-sax-100m.xml").string();
        if (!fs::exists(out))
        {
            // Splits at the first <w:body> and the last <w:sectPr, then repeats what lies between
            // until 100 << 20 = 104,857,600 bytes are written. Splitting drops both markers, so
            // each is written back once and the result still has a single body. If a marker is
            // missing, unpacking into two names raises an exception and python exits with an
            // error, which leads to the removal below.
            const std::string command =
                "/usr/bin/python3 -c \""
                "import sys, zipfile\n"
                "xml = zipfile.ZipFile(sys.argv[1]).read('word/document.xml').decode()\n"
                "head, rest = xml.split('<w:body>', 1)\n"
                "body, tail = rest.rsplit('<w:sectPr', 1)\n"
                "with open(sys.argv[2], 'w') as f:\n"
                "    f.write(head + '<w:body>')\n"
                "    written = 0\n"
                "    while written < 100 << 20:\n"
                "        f.write(body)\n"
                "        written += len(body.encode())\n"
                "    f.write('<w:sectPr' + tail)\n"
                "\" '" EXTRACTOR_CORPUS_DIR "/docx/long-odf.docx' '" + out + "'";
            if (std::system(command.c_str()) != 0)
                fs::remove(out);
        }
        return out;
    }();
    return path;
}

// Counts the same three kinds of callback as the Python peer. The totals may differ, since a
// parser is free to cut character data into any number of pieces.
struct SCounter : ContentHandler
{
    std::uint64_t events = 0;
    void startElement(const ZubDescStr&, const ZubDescStr&, const ZubDescStr&,
                      Attributes&) override
    {
        ++events;
    }
    void endElement(const ZubDescStr&, const ZubDescStr&, const ZubDescStr&) override { ++events; }
    // Adds one per call, whatever the length of the text.
    void characters(const ZubDescStr&, std::uint64_t, std::uint64_t) override { ++events; }
};

void BM_SAXOurs(benchmark::State& state)
{
    // The whole file is in memory before the loop, so parsing alone is timed here, while both
    // peers also read the file and start a process within their time.
    std::ifstream in(document_xml(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Also true when the file could not be opened, because reading from a failed stream yields
    // nothing.
    if (bytes.empty())
    {
        state.SkipWithError("no input (corpus missing?)");
        return;
    }
    for (auto _ : state)
    {
        XMLReader reader;
        // Held here as well as by the reader, so that the count can still be read after parse.
        ZubSmartPtr<SCounter> counter(new SCounter);
        reader.setContentHandler(ZubSmartPtr<ContentHandler>(counter.pointer()));
        ZubSmartPtr<InputSource> source(new InputSource);
        // Passed by pointer and length; bytes is declared outside the loop and outlives every
        // source made from it.
        source->setText(ZubDescStr(bytes.data(), bytes.size(), ZubEnc::utf8));
        reader.parse(source);
        benchmark::DoNotOptimize(counter->events);
    }
    // Multiplying by size() makes the product unsigned, hence the cast back to the signed type the
    // call takes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void run_peer(benchmark::State& state, const std::string& command)
{
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
        {
            state.SkipWithError("peer failed");
            return;
        }
}

void BM_SAXXmllintStream(benchmark::State& state)
{
    run_peer(state, "xmllint --stream --noout '" + document_xml() + "'");
}

void BM_SAXPythonExpat(benchmark::State& state)
{
    // count takes *a because the three handlers receive different numbers of arguments, and n is a
    // list so that the function can change it without a global statement. buffer_text joins
    // neighbouring pieces of text into fewer calls.
    run_peer(state, "/usr/bin/python3 -c \"import sys, xml.parsers.expat\n"
                    "n = [0]\n"
                    "def count(*a): n[0] += 1\n"
                    "p = xml.parsers.expat.ParserCreate()\n"
                    "p.buffer_text = True\n"
                    "p.StartElementHandler = p.EndElementHandler = p.CharacterDataHandler = count\n"
                    "p.ParseFile(open(sys.argv[1], 'rb'))\n\" '" +
                        document_xml() + "'");
}

BENCHMARK(BM_SAXOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SAXXmllintStream)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SAXPythonExpat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace
