// MergeDriver: the library's side of bench/peers/merge.sh.
//
//   MergeDriver write DIR N S      writes left, ancestor and right (N bytes each, S
//                                  single-byte substitutions spread over left and right,
//                                  some at the same offsets) into DIR
//   MergeDriver merge L A R        merges the three byte files live: the diff controller
//                                  compares left-ancestor, ancestor-right and left-right
//                                  (the dependent couple) on its pool with the positional
//                                  matcher, the merge controller runs after each test pass
//                                  until nothing is left; prints "hunks H conflicts C" (its
//                                  zones, and those that cannot be merged)
#include "tests/Zub/zublib/dynamic/MergeLivePass.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <wx/init.h>

namespace
{

bool read_file(const char* path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int write_files(const std::string& dir, size_t n, int substitutions)
{
    const merge_test::ThreeWayBytes files = merge_test::three_way_bytes(n, substitutions, 161);
    const char* names[3] = {"left", "ancestor", "right"};
    for (int f = 0; f < 3; ++f)
    {
        std::ofstream out(dir + "/" + names[f], std::ios::binary);
        out << files.texts[f];
        if (!out)
            return 2;
    }
    return 0;
}

int merge(const char* const paths[3])
{
    std::string texts[3];
    for (int f = 0; f < 3; ++f)
        if (!read_file(paths[f], texts[f]))
            return 2;
    wxInitializer initializer; // the pool's threads
    merge_test::ThreeWayLive live(texts);
    Zub::Differentiation::DynamicText::FourWayMergeSchema schema = merge_test::three_way();
    merge_test::TestMerge merge;
    if (!live.merge_until_done(merge, schema))
        return 3;
    const auto& zones = merge.state(live.association).zones;
    unsigned long conflicts = 0;
    for (unsigned long i = 0; i < zones.nb_elem(); ++i)
        conflicts += zones.get_metadata(i).mergeable() == 0 ? 1 : 0;
    std::printf("hunks %u conflicts %lu\n", zones.nb_elem(), conflicts);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "write") == 0)
        return write_files(argv[2], size_t(std::atoll(argv[3])), std::atoi(argv[4]));
    if (argc == 5 && std::strcmp(argv[1], "merge") == 0)
        return merge(argv + 2);
    std::fprintf(stderr, "usage: MergeDriver write DIR N S | merge LEFT ANCESTOR RIGHT\n");
    return 1;
}
