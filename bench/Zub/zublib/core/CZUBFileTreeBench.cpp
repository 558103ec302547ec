// Benchmark of CZUBFileTree::Scan: a generated tree of 10^4 entries (100 folders of 99
// empty files each) listed at full depth, without and with name filters.
#include "Zub/zublib/core/CZUBFileTree.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The generated tree, made once and removed at exit.
struct Fixture
{
    std::string root;
    Fixture()
    {
        char pattern[] = "/tmp/vindle-tree-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return;
        root = pattern;
        for (int f = 0; f < 100; ++f)
        {
            const std::string folder = root + "/folder" + std::to_string(f);
            if (::mkdir(folder.c_str(), 0755) != 0)
                continue;
            for (int i = 0; i < 99; ++i)
            {
                const std::string file =
                    folder + "/file" + std::to_string(i) + (i % 3 == 0 ? ".txt" : ".bin");
                const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    }
    ~Fixture()
    {
        if (!root.empty())
            (void)!std::system(("rm -rf '" + root + "'").c_str());
    }
};

const Fixture& fixture()
{
    static const Fixture f;
    return f;
}

void BM_Scan(benchmark::State& state)
{
    const std::string& root = fixture().root;
    if (root.empty())
    {
        state.SkipWithError("cannot create the tree");
        return;
    }
    for (auto _ : state)
    {
        CZUBFileTree tree(CZUBFileName(ZubDescStr(root.data(), root.size(), ZubEnc::utf8)));
        if (state.range(0) != 0)
        {
            tree.add_filter(ZubDescStr("*.txt", ZUB_STR_END, ZubEnc::utf8), 0, false);
            tree.add_filter(ZubDescStr("file1*", ZUB_STR_END, ZubEnc::utf8), 1, false);
        }
        const ZubError code = tree.Scan(~0u);
        if (code.is_failure())
        {
            state.SkipWithError("scan failed");
            return;
        }
        benchmark::DoNotOptimize(tree.GetTree().Root().GetChildrenCount());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 10000));
}
// Without filters, and with an include and an exclude file filter.
BENCHMARK(BM_Scan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
