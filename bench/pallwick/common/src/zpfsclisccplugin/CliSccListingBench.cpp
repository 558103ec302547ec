// Reading a source-control listing: the 100,000-line output of `git ls-tree -r HEAD` over a
// generated repository (1,000 folders of 100 files, made with git fast-import) parsed one
// path per line into a private cache, beside the time `git ls-tree -r HEAD` itself takes
// (start-up included).
#include "pallwick/common/src/vfs/ZPFSCache.h"
#include "tests/pallwick/common/src/vfs/ZPTestMemoryFileSystem.h"
#include "tests/pallwick/common/src/zpfsclisccplugin/CliSccToolFixtures.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
using namespace vindle_test;

// Compares parsing a git listing with the time git takes to print it. The Repository constructor
// generates a repository and captures its listing text; repository() keeps a single instance, so
// both benchmarks use the same one and building it falls outside their timed loops. The parser
// benchmark feeds the captured text to parse_listing with an accepted-line pattern, and the other
// runs the git command itself. dir must stay ahead of git, whose path is made from it. If a set-up
// command fails, listing stays empty.
struct Repository
{
    TempDir dir;
    std::string git;
    std::string listing;

    Repository() : git(dir.file("repo"))
    {
        // One blob of 5 bytes, "data" and its newline, is stored as mark :1, and each path below
        // refers to it, so only names differ. Folder 999 with file 7 gives d99/s999/file 7.txt.
        std::string stream = "blob\nmark :1\ndata 5\ndata\ncommit refs/heads/main\n"
                             "committer t <t@t> 0 +0000\ndata 1\nm\n";
        for (int folder = 0; folder < 1000; ++folder)
            for (int file = 0; file < 100; ++file)
                stream += "M 100644 :1 d" + std::to_string(folder / 10) + "/s" +
                          std::to_string(folder) + "/file " + std::to_string(file) + ".txt\n";
        write_file(dir.file("import"), stream);
        const std::string command = "git init -q -b main '" + git + "' && git -C '" + git +
                                    "' fast-import --quiet < '" + dir.file("import") + "'";
        if (std::system(command.c_str()) != 0)
            return;
        const std::string list = "git -C '" + git + "' ls-tree -r HEAD";
        if (FILE* pipe = ::popen(list.c_str(), "r"))
        {
            char buffer[65536];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                listing.append(buffer, n);
            ::pclose(pipe);
        }
    }
};

Repository& repository()
{
    static Repository made;
    return made;
}

void BM_ParseGitLsTree(benchmark::State& state)
{
    const Repository& repo = repository();
    ToolBehaviour tool;
    // For a line holding 100644, blob, a hash, a tab and d0/s0/file 0.txt, the pattern matches the
    // three leading fields, and its only group takes all that follows the tab, spaces included.
    tool.operations =
        operation("list-dir",
                  {{{"accepted_lines", "^\\d+ \\w+ \\w+\\t(.*)$"},
                    {"field_order_name", "1"},
                    {"folder_each_line", "yes"},
                    {"folder_side_effect", "yes"},
                    {"decode_names", "2"}}},
                  false, "1", "<stdout_encoding system_encoding=\"0\" encoding=\"UTF-8\"/>");
    tool.paths = path_construction("svn");
    LoadedFamily family(document(scheme_item("svn", "Subversion", "svn"),
                                 tool_item("svn", "Subversion", "5"), tool.xml()));
    ZubSmartPtr<MemoryFileSystem> memory(new MemoryFileSystem());
    ZPFSCliSccRemoteSiteOptions site;
    site.tool_id = u8s("svn");
    const ZPUrlPtr root = memory->url("/root");
    for (auto _ : state)
    {
        // A fresh cache for each pass, so no parse meets entries left by the one before; its
        // destruction is timed too.
        ZPFSCache cache;
        benchmark::DoNotOptimize(
            parse_listing(*family.parser, site, root, cache, repo.listing).code());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ParseGitLsTree)->Unit(benchmark::kMillisecond);

void BM_GitLsTreeItself(benchmark::State& state)
{
    const std::string command = "git -C '" + repository().git + "' ls-tree -r HEAD > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_GitLsTreeItself)->Unit(benchmark::kMillisecond);
} // namespace
