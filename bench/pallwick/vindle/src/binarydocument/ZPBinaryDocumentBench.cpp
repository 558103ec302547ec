// Loading a 999,999-byte file (the largest held in memory) into a binary content document and
// reading it back through the facade in blocks of 16,384 bytes.
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/binarydocument/ZPBinaryDocument.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
// A file of seeded pseudo-random bytes in the temporary folder, removed at the end.
class BenchFile
{
public:
    // The process id in the name keeps simultaneous runs apart, while the fixed seed gives the
    // same bytes in each run. The multiplication wraps modulo 2^32 and the top byte is kept, since
    // the low bits of such a generator repeat in short cycles. The first state is 3,554,416,254,
    // which gives byte 211.
    explicit BenchFile(std::uint64_t size)
        : m_path(std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                 "/vindle-binary-bench-" + std::to_string(::getpid()))
    {
        std::string bytes(size, '\0');
        std::uint32_t state = 12345;
        for (char& byte : bytes)
        {
            state = state * 1103515245u + 12345u;
            byte = char(state >> 24);
        }
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before the benchmark opens it.
        std::ofstream(m_path, std::ios::binary) << bytes;
    }
    ~BenchFile() { std::remove(m_path.c_str()); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

void BM_LoadAndReadInMemory(benchmark::State& state)
{
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                           &fnDestroyLocalFileSystemPlugin);
    const BenchFile file(999999);
    SSourceDescription description;
    description.url = IZPDCFileSystemPlugin::make_url(ZubDescStr(wxString::FromUTF8(file.path())));
    std::string buffer(ZPBinaryDocument::disk_block_size, '\0');
    for (auto _ : state)
    {
        // A new document for each pass, so loading is timed along with the reading.
        ZubSmartPtr<ZPBinaryDocument> document(new ZPBinaryDocument());
        document->initialise_base_document(nullptr, description, ZPBaseDocument::SIdentification(),
                                           false, nullptr);
        ZubSmartPtr<ZPBinaryDocument::ProxyEditor> facade = document->get_editor(nullptr);
        std::uint64_t total = 0;
        // read starts at 1 only to enter the loop. With full 16,384-byte blocks, 61 calls give
        // 999,424 bytes, the 62nd gives 575 and the 63rd sets read to 0, which ends it.
        for (std::uint32_t read = 1; read > 0; total += read)
            facade->get_data_at_position(total, buffer.data(), std::uint32_t(buffer.size()), read);
        if (total != 999999)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * 999999);
    IZPDCFileSystemPlugin::uninstall_all();
}
BENCHMARK(BM_LoadAndReadInMemory)->Unit(benchmark::kMillisecond);
} // namespace
