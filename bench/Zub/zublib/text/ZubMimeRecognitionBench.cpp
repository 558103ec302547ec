// Recognising 10 000 small files (text, XML, HTML and binary, 300 bytes to 4 KiB) with a
// chain of a signature-extension recogniser and the simple-text recogniser: a name pass
// and a content pass over the first 16384 bytes of each file.
#include "Zub/zublib/text/ZubMimeRecognition.h"
#include "Zub/zublib/text/ZubMimeSignatureExtensionRecognizer.h"
#include "Zub/zublib/text/ZubMimeSimpleTextRecognizer.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int k_files = 10000;

ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// The corpus, written once into a temporary folder (removed at exit).
struct Corpus
{
    std::filesystem::path dir;
    std::vector<CZUBFileName> paths;
    Corpus()
    {
        // mkdtemp overwrites the six X characters in place, so the name must be a writable array,
        // not a pointer to a literal.
        char name[] = "/tmp/vindle-mime-bench-XXXXXX";
        dir = mkdtemp(name);
        const char* extensions[] = {".txt", ".xml", ".html", ".bin", ".dat"};
        for (int i = 0; i < k_files; ++i)
        {
            // The periods 5 and 16 have no common factor, so each kind meets each of the 16 sizes,
            // which run from 300 to 4140 bytes.
            const int kind = i % 5;
            std::string bytes;
            const std::size_t size = 300 + std::size_t(i % 16) * 256;
            if (kind == 1)
                bytes = "<?xml version=\"1.0\"?>\n<root>";
            else if (kind == 2)
                bytes = "<html><body>";
            else if (kind == 3)
                bytes = std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
            // Whole units are appended, so a file may pass its size: for i = 0, fifteen 21-byte
            // lines give 315 bytes, not 300. The binary strings need explicit lengths, because
            // they contain zero bytes that would otherwise end them early.
            while (bytes.size() < size)
                bytes += kind == 3 ? std::string("\0\x01\x02\x03", 4) : "some words on a line\n";
            const std::filesystem::path path = dir / ("f" + std::to_string(i) + extensions[kind]);
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before its path is recorded.
            std::ofstream(path, std::ios::binary) << bytes;
            paths.emplace_back(ZubDescStr(path.string().c_str(), ZUB_STR_END, ZubEnc::utf8));
        }
    }
    ~Corpus()
    {
        // The error_code overload reports a failed removal here instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

void BM_RecognizeSmallFiles(benchmark::State& state)
{
    // Static, because the library may call this function several times while it settles the
    // iteration count; the files are then written only on the first call.
    static const Corpus corpus;
    // The raw pointer is kept because the chain holds its members as Recognizer, while the
    // associations and the signature are added through the derived type.
    auto* by_signature = new ZubMime::SignatureExtensionRecognizer();
    ZubMime::Chain chain;
    chain.AddTail(ZubSmartPtr<ZubMime::Recognizer>(by_signature));
    chain.AddTail(ZubSmartPtr<ZubMime::Recognizer>(new ZubMime::SimpleTextRecognizer()));
    by_signature->add_association({ascii("xml"), ascii("text/xml")});
    by_signature->add_association({ascii("html"), ascii("text/html")});
    ZubMime::SignatureExtensionRecognizer::SSignature png;
    png.mime = ascii("image/png");
    png.pattern = {0x89, 'P', 'N', 'G'};
    png.mask = {0xFF, 0xFF, 0xFF, 0xFF};
    by_signature->add_signature(png);

    const ZubMime::SHints hints;
    for (auto _ : state)
    {
        int answered = 0;
        for (const CZUBFileName& path : corpus.paths)
        {
            ZubDescStr mime;
            // Only a result of 0 counts as an answer.
            answered += ZubMime::recognize(chain, path, hints, mime) == 0;
        }
        benchmark::DoNotOptimize(answered);
    }
    state.SetItemsProcessed(state.iterations() * k_files);
}
BENCHMARK(BM_RecognizeSmallFiles)->Unit(benchmark::kMillisecond);

} // namespace
