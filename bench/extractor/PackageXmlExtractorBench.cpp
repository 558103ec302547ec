// Text of a LibreOffice-made .docx and .odt of 200,000 paragraphs through the package
// extractors, next to docx2txt and odt2txt on the same files. The documents are written
// once into the temporary folder: odfpy writes the .odt, LibreOffice converts it to .docx
// and back to an .odt of its own.
//
// Run by hand: build/bin/extractor_bench --benchmark_filter=PackageXml
#include "extractor/MSOfficeXmlExtractor.h"
#include "extractor/OpenOfficeExtractor.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <wx/init.h>

namespace
{
namespace fs = std::filesystem;

// The folder holding big.docx and big.odt, made when missing.
const std::string& documents()
{
    static const std::string folder = [] {
        const fs::path path = fs::temp_directory_path() / "vindle-bench-package-200k";
        if (!fs::exists(path / "big.docx") || !fs::exists(path / "big.odt"))
        {
            fs::create_directories(path / "seed");
            const std::string p = path.string();
            const std::string command =
                "/usr/bin/python3 -c \""
                "import sys\n"
                "from odf.opendocument import OpenDocumentText\n"
                "from odf.text import P\n"
                "d = OpenDocumentText()\n"
                "for i in range(200000):\n"
                "    d.text.addElement(P(text='Paragraph %d of the benchmark document.' % i))\n"
                "d.save(sys.argv[1])\n"
                "\" '" + p + "/seed/big.odt' && cd '" + p + "' && HOME='" + p +
                "' soffice --headless --convert-to docx:'MS Word 2007 XML' seed/big.odt >/dev/null"
                " && HOME='" + p + "' soffice --headless --convert-to odt big.docx --outdir again"
                " >/dev/null && mv again/big.odt big.odt";
            if (std::system(command.c_str()) != 0)
                fs::remove(path / "big.odt");
        }
        return path.string();
    }();
    return folder;
}

void ours(benchmark::State& state, Extractor& extractor, const std::string& name)
{
    // wxWidgets' file system needs the library's modules (its local-file handler).
    static wxInitializer wx_init;
    const std::string input = documents() + "/" + name;
    const std::string output = documents() + "/ours.txt";
    for (auto _ : state)
    {
        const ZubError error = extractor.extract(ZubDescStr(input.c_str(), ZUB_STR_END, ZubEnc::utf8),
                                                 ZubDescStr(output.c_str(), ZUB_STR_END, ZubEnc::utf8),
                                                 true, EExtractorFormatText);
        if (error.is_failure())
        {
            state.SkipWithError("extraction failed");
            return;
        }
    }
}

void peer(benchmark::State& state, const std::string& command)
{
    const std::string line = command + " > '" + documents() + "/peer.txt'";
    for (auto _ : state)
        if (std::system(line.c_str()) != 0)
        {
            state.SkipWithError("peer failed");
            return;
        }
}

void BM_PackageXmlOursDocx(benchmark::State& state)
{
    MSOfficeXmlExtractor extractor;
    ours(state, extractor, "big.docx");
}
void BM_PackageXmlDocx2txt(benchmark::State& state)
{
    peer(state, "docx2txt '" + documents() + "/big.docx' -");
}
void BM_PackageXmlOursOdt(benchmark::State& state)
{
    OpenOfficeExtractor extractor;
    ours(state, extractor, "big.odt");
}
void BM_PackageXmlOdt2txt(benchmark::State& state)
{
    peer(state, "odt2txt --encoding=UTF-8 '" + documents() + "/big.odt'");
}
BENCHMARK(BM_PackageXmlOursDocx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PackageXmlDocx2txt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PackageXmlOursOdt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PackageXmlOdt2txt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace
