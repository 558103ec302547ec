// The binary file type's signature test over a 16 MiB file opened through the source cache,
// tried at every offset: the ELF signature over pseudo-random bytes, and signatures of 16
// bytes and 1 KiB over zeros that every offset nearly matches (all but the last pattern
// byte), which no test finds. Reports header bytes per second.
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/vindle/src/config/ZPVDBinaryOptions.h"
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "tests/support/TempFile.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>

namespace
{

constexpr std::uint32_t header_bytes = 16u << 20;

ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(text.c_str(), ZUB_STR_END, ZubEnc::utf8);
}

void BM_BinarySignatureTest(benchmark::State& state)
{
    const int kind = int(state.range(0));
    std::string bytes(header_bytes, '\0');
    std::string pattern = "7F454C46", mask = "FFFFFFFF";
    if (kind == 0)
    {
        std::mt19937_64 rng(181);
        for (char& c : bytes)
            c = char(rng() % 0x7F); // never 0x7F: no ELF signature
    }
    else
    {
        const size_t width = kind == 1 ? 16 : 1024;
        pattern = std::string(2 * width - 2, '0') + "01";
        mask = std::string(2 * width, 'F');
    }
    ZubSmartPtr<ZPVDBinaryFileTypeOptions> type(new ZPVDBinaryFileTypeOptions());
    type->signature.signature = utf8(pattern);
    type->signature.mask = utf8(mask);
    type->signature.end = header_bytes;
    const vindle_test::TempFile file(bytes);
    SSourceDescription description;
    description.url = ZPUrlPtr(new IZPFileSystemDCUrl(utf8(file.path)));
    SSourceCachedInformation source;
    source.description = &description;
    ZubSmartPtr<IZPDCFileStream> stream;
    if (source.open_url_stream(source.get_effective_url(), stream, nullptr, nullptr, nullptr, 545)
            .code() != 0)
    {
        state.SkipWithError("the file could not be opened");
        return;
    }
    for (auto _ : state)
        if (type->matches_constraints(source))
            state.SkipWithError("matched");
    const char* labels[] = {"ELF over random bytes", "16-byte near misses", "1 KiB near misses"};
    state.SetLabel(labels[kind]);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(header_bytes));
}
BENCHMARK(BM_BinarySignatureTest)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace
