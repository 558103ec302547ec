// SequenceDriver: the library's side of the change-list jobs of bench/peers/sequence.sh.
//
//   SequenceDriver write DIR       writes the compared pairs into DIR (from the generators
//                                  of the line-engine benchmarks): one-percent.a/.b
//                                  (1,000,000 lines, 1 % scattered edits), disjoint.a/.b
//                                  (100,000 lines, none in common) and eight.a/.b (100,000
//                                  lines drawn from 8 distinct texts) and
//                                  same-length.a/.b (1,000,000 lines, 1 % replaced by
//                                  lines of the same length)
//   SequenceDriver lines A B [THREADS]
//                                  compares the lines of A and B (line engine, default
//                                  switches; with THREADS 2 or more the two files' lines are
//                                  hashed at once, as the program's comparisons do), moves
//                                  the script into a change list, maps every line of A
//                                  through the association list over it and prints
//                                  "deleted D inserted I"
//   SequenceDriver positional A B [OUT]
//                                  compares A and B as byte texts with the positional
//                                  matcher (filtered inputs, indirect match space, result
//                                  space over the whole range, default parameters), prints
//                                  "changed C0 C1" (changed bytes of A and of B) and, with
//                                  OUT, writes B rebuilt from A's unchanged stretches and
//                                  B's changed ones, and OUT.changes, the change list (one
//                                  change a line: start0 start1 end0 end1)
//   SequenceDriver rolling-hash A B [OUT]
//                                  the same with the rolling-hash block matcher
//                                  (minimal_match 16, max_resync_distance 1048576)
//   SequenceDriver pool positional|rolling-hash A B [OUT]
//                                  the same comparison through the diff controller's pool:
//                                  one comparison tasks provider over the whole range on a
//                                  provider task over a pool of two workers (one runs the
//                                  provider task), its results collected on the main thread
//   SequenceDriver live positional|rolling-hash A B [OUT]
//                                  the same as a live comparison: the two files set as the
//                                  controller's texts, one demand over A, the controller run
//                                  until no demand is active, the pair's change list printed
//
// The change list counts half lines: line l covers [2l, 2l + 2), so the middle of a line,
// 2l + 1, lies strictly inside its association or its change and maps without the
// ambiguity of a boundary point.
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/diff/ZubLCSDiff.h"
#include "Zub/zublib/diff/ZubLCSTextInput.h"
#include "Zub/zublib/sequence/AssociationListOverChangeList.h"
#include "Zub/zublib/sequence/TChangeList.h"
#include "Zub/zublib/text/ZubIODescTextEnumerator.h"
#include "Zub/zublib/text/ZubTextFile.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "tests/support/LCSInputs.h"
#include "tests/support/LivePass.h"
#include "tests/support/PoolComparison.h"
#include "tests/support/RollingHashComparison.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <wx/init.h>

namespace
{
using namespace Zub::Differentiation::Seq;

ZubDescStr name_of(const char* path)
{
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(path),
                      static_cast<std::uint32_t>(std::strlen(path)), ZubEnc::utf8);
}

int write_pairs(const std::string& dir)
{
    const struct
    {
        const char* name;
        vindle_test::SGeneratedPair pair;
    } pairs[] = {
        {"one-percent", vindle_test::edited_family(1, 1000000, 0.01)},
        {"disjoint", vindle_test::every_line_changed(2, 100000)},
        {"eight", vindle_test::handful_family(4, 100000, 8, 10000)},
        {"same-length", vindle_test::same_length_family(3, 1000000, 0.01)},
    };
    for (const auto& p : pairs)
        if (!vindle_test::write_lines(dir + "/" + p.name + ".a", p.pair.a) ||
            !vindle_test::write_lines(dir + "/" + p.name + ".b", p.pair.b))
            return 2;
    return 0;
}

int compare_lines(const char* path_a, const char* path_b, std::int32_t threads)
{
    ZubDescStr text_a, text_b;
    if (fnReadTextFile(name_of(path_a), text_a, ZubEnc::unknown, true).is_failure() ||
        fnReadTextFile(name_of(path_b), text_b, ZubEnc::unknown, true).is_failure())
        return 2;
    ZubSmartPtr<ZubLCSTextInput> a(new ZubLCSTextInput), b(new ZubLCSTextInput);
    a->set_text(text_a, ZubLCSTextInput::SOptions());
    b->set_text(text_b, ZubLCSTextInput::SOptions());
    ZubLCSDiff engine;
    engine.set_thread_count(threads);
    ZubLCSDiff::SComputeOptions options;
    options.forward_order = true;
    CombStorage<ZubLCSDiff::SChange> script;
    std::int32_t lines_a = 0, lines_b = 0;
    if (engine.compute_difference(*a, *b, script, nullptr, &options) != 0 ||
        !a->get_line_count(lines_a) || !b->get_line_count(lines_b))
        return 3;

    TChangeList changes;
    for (std::uint32_t i = 0; i < script.nb_elem(); ++i)
    {
        const ZubLCSDiff::SChange& c = script[i];
        const auto s0 = 2 * static_cast<unsigned long long>(c.line0);
        const auto s1 = 2 * static_cast<unsigned long long>(c.line1);
        if (changes.append(SChange(s0, s1, s0 + 2 * static_cast<unsigned long long>(c.deleted),
                                   s1 + 2 * static_cast<unsigned long long>(c.inserted))) < 0)
            return 3;
    }
    const AssociationListOverChangeList::Point end(2 * static_cast<unsigned long long>(lines_a),
                                                   2 * static_cast<unsigned long long>(lines_b));
    AssociationListOverChangeList view(&changes, {0, 0}, end);
    const auto context = view.get_new_mapping_context(); // the walk goes forward
    unsigned long long kept = 0;
    for (std::int32_t l = 0; l < lines_a; ++l)
    {
        const auto r =
            view.get_mapped_position(true, 2 * static_cast<unsigned long long>(l) + 1, context);
        kept += r.start == r.end; // a point: the line has a partner
    }
    std::printf("deleted %llu inserted %llu\n", static_cast<unsigned long long>(lines_a) - kept,
                static_cast<unsigned long long>(lines_b) - kept);
    return 0;
}
bool read_bytes(const char* path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return bool(in) || in.eof();
}

// The changes of A against B: with `algorithm`, run directly on this thread; without, the
// matcher of `code` through the controller's pool, or (`live`) as a live comparison.
int compare_bytes(const char* path_a, const char* path_b, const char* rebuilt,
                  DiffAlgorithm* algorithm, uint32_t code, bool live = false)
{
    // The files are read block by block through their descriptors, as the binary
    // comparison reads them.
    vindle_test::FileText file_a(path_a), file_b(path_b);
    if (!file_a.text || !file_b.text)
        return 2;
    std::vector<vindle_test::PositionalRun::Range> changes;
    if (algorithm)
    {
        vindle_test::PositionalRun run(
            ZubSmartPtr<Input>(vindle_test::filtered_input(file_a.text).pointer()),
            ZubSmartPtr<Input>(vindle_test::filtered_input(file_b.text).pointer()),
            vindle_test::PositionalRun::Range(0, 0, file_a.length, file_b.length));
        if (run.run(*algorithm).code() != 0)
            return 3;
        run.collect(changes);
    }
    else if (live)
    {
        wxInitializer wx; // the pool's threads
        vindle_test::LiveComparison controller(file_a.text, file_a.length, file_b.text,
                                               file_b.length, code);
        if (!controller.run_until_satisfied())
            return 3;
        changes = controller.pair_changes();
    }
    else
    {
        wxInitializer wx; // the pool's threads
        vindle_test::PoolController controller(2, 0);
        controller.launch_texts(file_a.text, file_a.length, file_b.text, file_b.length, code);
        std::vector<std::vector<vindle_test::PoolController::Range>> collected;
        if (!controller.wait_all(collected) || collected.size() != 1)
            return 3;
        changes = std::move(collected[0]);
    }
    unsigned long long changed[2] = {0, 0};
    for (const auto& c : changes)
    {
        changed[0] += c.end[0] - c.start[0];
        changed[1] += c.end[1] - c.start[1];
    }
    std::printf("changed %llu %llu\n", changed[0], changed[1]);
    if (!rebuilt)
        return 0;
    std::string a, b;
    if (!read_bytes(path_a, a) || !read_bytes(path_b, b))
        return 2;
    std::ofstream file(rebuilt, std::ios::binary);
    file << vindle_test::rebuilt(a, b, changes);
    std::ofstream list(std::string(rebuilt) + ".changes");
    for (const auto& c : changes)
        list << c.start[0] << ' ' << c.start[1] << ' ' << c.end[0] << ' ' << c.end[1] << '\n';
    return file && list ? 0 : 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "write") == 0)
        return write_pairs(argv[2]);
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "lines") == 0)
    {
        wxInitializer initializer; // the engine's worker thread
        return compare_lines(argv[2], argv[3], argc == 5 ? std::atoi(argv[4]) : 1);
    }
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "positional") == 0)
    {
        ZubSmartPtr<PositionalMatchDiffAlgorithm> algorithm(new PositionalMatchDiffAlgorithm());
        return compare_bytes(argv[2], argv[3], argc == 5 ? argv[4] : nullptr, algorithm.pointer(), 0);
    }
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "rolling-hash") == 0)
        return compare_bytes(argv[2], argv[3], argc == 5 ? argv[4] : nullptr,
                             vindle_test::rolling_hash_algorithm(16, 1048576).pointer(), 0);
    const bool pooled = argc > 1 && (std::strcmp(argv[1], "pool") == 0 ||
                                     std::strcmp(argv[1], "live") == 0);
    if ((argc == 5 || argc == 6) && pooled &&
        (std::strcmp(argv[2], "positional") == 0 || std::strcmp(argv[2], "rolling-hash") == 0))
        return compare_bytes(argv[3], argv[4], argc == 6 ? argv[5] : nullptr, nullptr,
                             std::strcmp(argv[2], "positional") == 0 ? vindle_test::positional_code
                                                                     : vindle_test::rolling_hash_code,
                             std::strcmp(argv[1], "live") == 0);
    std::fprintf(stderr, "usage: SequenceDriver write DIR | lines A B [THREADS] | positional A B [OUT] | "
                         "rolling-hash A B [OUT] | pool|live positional|rolling-hash A B [OUT]\n");
    return 1;
}
