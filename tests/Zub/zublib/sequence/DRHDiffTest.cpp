// The rolling-hash block matcher end to end (filtered inputs, indirect match space, result
// space): the hash against python3's polynomial sum, sizing and the side scanner's rings
// and chains, parameters, the worked insertion, deletion and replacement (with GNU cmp on
// every fed zone and GNU diff on the one-byte-per-line forms), the chain walk past a hash
// collision and the tie between directions, progress, stopping and failures, 200 random
// block-edited pairs, one algorithm on four threads, the run's memory through its
// allocation seam, and GNU diff and git on a line family.
#include "Zub/zublib/sequence/DRHDiff.h"

#include "tests/Zub/zublib/sequence/AlgorithmRunSupport.h"
#include "tests/Zub/zublib/text/TextEnumeratorTestSupport.h"
#include "tests/support/DiffHunks.h"
#include "tests/support/ErrorCodeOf.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/RollingHashComparison.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using vindle_test::RollingRun;
using ull = unsigned long long;
using Range = Zub::SRange2<ull>;
using Params = DRHDiff::SParameters;

// 2^20, the value the parameters test finds as the default max_resync_distance. It exceeds the
// 65536-byte inputs of the block tests, so in those runs the distance does not limit how far a
// match may lie.
constexpr uint32_t big_distance = 1048576;

// One generator draw is spent per byte and cut to its low eight bits. With the fixed seeds of the
// tests the data repeats from run to run, and adding a call changes all that is drawn after it.
std::string random_bytes(std::mt19937_64& rng, size_t n)
{
    std::string s(n, '\0');
    for (char& c : s)
        c = char(rng());
    return s;
}

// The matcher whose run memory goes through counters; the k-th allocation may fail.
class SeamedDRHDiff final : public DRHDiff
{
public:
    // The counters are atomic because one instance is run by four threads at once in
    // OneAlgorithmServesFourThreadsWithinItsMemory.
    std::atomic<int> allocations{0};
    std::atomic<int> live{0};
    std::atomic<size_t> largest{0};
    std::atomic<int> fail_next{0};

protected:
    // A protected destructor rules out local variables of this type and a delete from outside, so
    // the tests create it with new and hold it in a ZubSmartPtr.
    ~SeamedDRHDiff() override = default;
    void* allocate_run_memory(size_t bytes) override
    {
        // Requests are counted before the refusal below, so a refused one still counts here; live
        // rises only after it, so a refused request has nothing to balance on release.
        ++allocations;
        // Any nonzero value refuses just the next request. exchange reads and clears the flag in
        // one step, so two threads cannot both consume it.
        if (fail_next.exchange(0))
            return nullptr;
        size_t seen = largest.load();
        // Raises the maximum without a lock. A failed exchange reloads seen with the current
        // value, so the loop ends once this size is stored or another thread has stored one at
        // least as large.
        while (bytes > seen && !largest.compare_exchange_weak(seen, bytes))
        {
        }
        ++live;
        return DRHDiff::allocate_run_memory(bytes);
    }
    void release_run_memory(void* block) override
    {
        // Must mirror the increment in allocate_run_memory: live returns to 0 when each granted
        // block was released once, and would fall to -1 if a refused one were released too.
        --live;
        DRHDiff::release_run_memory(block);
    }
};

struct SOutcome
{
    // Starts at -1, which differs from the success code 0, so an outcome that was not filled in
    // cannot pass as a success.
    int code = -1;
    std::vector<Range> fed;
    std::vector<Range> changes;
};

// Builds a fresh run for the pair, so nothing recorded carries over from an earlier comparison
// with the same algorithm. The zones and changes are gathered whatever the code is, which lets
// failure tests look at what was fed before the stop.
SOutcome compare(const std::string& a, const std::string& b, DRHDiff& algorithm,
                 Zub::IProgressW* progress = nullptr, ZubRunnableBreaker* breaker = nullptr)
{
    RollingRun run(a, b);
    SOutcome out;
    out.code = run.run(algorithm, progress, breaker).code();
    out.fed = run.recording->fed;
    run.collect(out.changes);
    return out;
}

// The algorithm made here is a temporary that lives until the end of the full expression, so the
// reference passed on stays valid for the whole run.
SOutcome compare(const std::string& a, const std::string& b, uint32_t minimal_match,
                 uint32_t distance = big_distance)
{
    return compare(a, b, *vindle_test::rolling_hash_algorithm(minimal_match, distance));
}

using vindle_test::rebuilt;

// Empty when the zones are in increasing order, apart, at least `shortest` long and equal
// byte for byte on both sides; else what is wrong.
std::string check_zones(const std::string& a, const std::string& b, const std::vector<Range>& fed,
                        ull shortest)
{
    // Ends of the previous zone on the two sides. A zone may begin exactly there, since only a
    // start below the end is rejected; zones that touch therefore pass.
    ull end0 = 0, end1 = 0;
    for (const Range& z : fed)
    {
        const ull length = z.end[0] - z.start[0];
        if (z.end[1] - z.start[1] != length || length < shortest || z.start[0] < end0 ||
            z.start[1] < end1 || z.end[0] > a.size() || z.end[1] > b.size())
            return "zone out of order or of unequal sides at " + std::to_string(z.start[0]);
        // Runs after the bounds check above because std::string::compare throws when the start
        // lies beyond the string. For the zone (0, 7)-(204, 211) it compares 204 bytes from offset
        // 0 of a with 204 from offset 7 of b.
        if (a.compare(z.start[0], length, b, z.start[1], length) != 0)
            return "unequal bytes in the zone at " + std::to_string(z.start[0]);
        end0 = z.end[0];
        end1 = z.end[1];
    }
    return {};
}

using Progress = vindle_test::RecordingProgress;
using Breaker = vindle_test::RefusingBreaker;
using vindle_test::description_is_clear;

// Reference hash by Horner's rule, reduced modulo 2^32 by unsigned wrap-around. The first byte
// gets the multiplier to the power n - 1 and the last gets 1: bytes 1, 2 give multiplier + 2. The
// cast to uint8_t keeps bytes above 127 from being sign-extended. The caller must ensure that at +
// n does not pass the end.
uint32_t polynomial(const std::string& bytes, size_t at, size_t n)
{
    uint32_t h = 0;
    for (size_t i = 0; i < n; ++i)
        h = h * 0x5EB0A82Fu + uint8_t(bytes[at + i]);
    return h;
}

TEST(DRHDiffTest, RollingHashIsThePolynomialSumPythonComputes)
{
    Zub::Hashing::OnlineHasher<unsigned int> hasher;
    // The same number as 0x5EB0A82F, which polynomial() and the python scripts use; all three must
    // agree or the expected hashes mean nothing.
    EXPECT_EQ(hasher.multiplier, 1588635695u);
    hasher.set_hash_length(1);
    // The highest power is the multiplier to the power length - 1, the weight of a window's oldest
    // byte: 1 for one byte, the multiplier itself for two.
    EXPECT_EQ(hasher.get_highest_power(), 1u);
    hasher.set_hash_length(2);
    EXPECT_EQ(hasher.get_highest_power(), 0x5EB0A82Fu);

    std::mt19937_64 rng(1);
    const std::string text = random_bytes(rng, 10000);
    // Python's integers do not overflow, so the sum is exact and reduced only once at its end,
    // independently of the wrap-around in the C++ code. Each length prints one line with a value
    // per window: 10000 - 4 + 1 = 9997 of them for length 4.
    const std::vector<std::string> reference = vindle_test::run_python(
        "import sys\n"
        "b = open(sys.argv[1], 'rb').read()\n"
        "M = 0x5EB0A82F\n"
        "for n in (1, 4, 16):\n"
        "    p = [M ** (n - 1 - i) for i in range(n)]\n"
        "    print(' '.join(str(sum(b[s + i] * p[i] for i in range(n)) % 2 ** 32)\n"
        "                   for s in range(len(b) - n + 1)))\n",
        text);
    ASSERT_EQ(reference.size(), 3u);
    const uint32_t lengths[] = {1, 4, 16};
    for (int l = 0; l < 3; ++l)
    {
        SCOPED_TRACE(lengths[l]);
        const uint32_t n = lengths[l];
        hasher.set_hash_length(n);
        std::istringstream want(reference[size_t(l)]);
        uint32_t hash = 0;
        // The first window is built by rolling in n bytes from hash 0 with 0 as the leaving byte,
        // since nothing has to leave yet.
        for (uint32_t i = 0; i < n; ++i)
            hash = hasher.compute_next_hash(hash, 0, uint8_t(text[i]));
        for (size_t s = 0; s + n <= text.size(); ++s)
        {
            // The window at 0 is already in hash. From then on byte s - 1 leaves and byte s + n -
            // 1 enters: for n = 4 and s = 1, byte 0 goes and byte 4 comes.
            if (s)
                hash = hasher.compute_next_hash(hash, uint8_t(text[s - 1]), uint8_t(text[s + n - 1]));
            uint32_t expected = 0;
            // Also fails when python printed fewer values than there are windows, instead of
            // comparing with a leftover number.
            ASSERT_TRUE(want >> expected);
            ASSERT_EQ(hash, expected) << s;
        }
    }
}

// A scanner over `text` with its own memory.
struct SScannerFixture
{
    // configure must come first, as it returns the number of bytes that attach has to be given.
    // The scanner then works in this vector, which must not be resized while the scanner is in
    // use.
    SScannerFixture(const std::string& text, uint64_t start, uint64_t end, const Params& params)
    {
        const uint64_t bytes =
            scanner.configure(vindle_test::byte_text(text), start, end, 1, params);
        // Words of eight bytes give the block 8-byte alignment. The added word covers a remainder,
        // so 17 bytes become 3 words, and keeps the vector from being empty.
        memory.resize(bytes / 8 + 1);
        scanner.attach(memory.data());
    }

    // Every live window is in the chains of its hash, which hold live windows only,
    // oldest first.
    std::string check_chains()
    {
        // Walks the whole chain once for each live window, so a chain of m windows costs m * m
        // steps. It returns an empty string when all is well, otherwise the first fault met.
        for (uint32_t k = 0; k < scanner.count(); ++k)
        {
            const DRHDiff::SPositionedHash& e = scanner.entry(k);
            uint64_t previous = 0;
            bool found = false, first = true;
            for (uint32_t i = scanner.chain_first(e.hash); i != DRHDiff::no_index;
                 i = scanner.chain_next(i, e.hash))
            {
                // Positions must rise strictly, so a window linked twice is reported as well. A
                // chain that loops back on itself also ends here, because the position it returns
                // to is not above the previous one.
                if (!first && scanner.at(i).position <= previous)
                    return "chain out of order";
                if (scanner.at(i).position < scanner.scan_start())
                    return "chain holds a dropped window";
                // No break after a hit: the rest of the chain still has to be checked for order
                // and dropped windows.
                found |= scanner.at(i).position == e.position;
                previous = scanner.at(i).position;
                first = false;
            }
            if (!found)
                return "window missing from its chain at " + std::to_string(e.position);
        }
        return {};
    }

    DRHDiff::SSideScanner scanner;
    std::vector<uint64_t> memory;
};

// Bucket counts are primes just under twice the distance, such as 32749 against 32768 for 16384.
// The sampling moduli stay at or below 2 to the number of bits: 4 bits give 13, and 0 bits give 1,
// which divides every hash and so keeps every window.
TEST(DRHDiffTest, SizingAndTheSideScannersRingsAndChains)
{
    EXPECT_EQ(DRHDiff::bucket_count(1048576), 2097143u);
    EXPECT_EQ(DRHDiff::bucket_count(16384), 32749u);
    EXPECT_EQ(DRHDiff::bucket_count(1u << 24), 33554393u);
    EXPECT_EQ(DRHDiff::sampling_modulus(0), 1u);
    EXPECT_EQ(DRHDiff::sampling_modulus(1), 2u);
    EXPECT_EQ(DRHDiff::sampling_modulus(4), 13u);

    // A random text and two of few distinct windows (long chains of one hash; with two,
    // longer than a walk back along one chain goes before its epoch is linked at once).
    std::mt19937_64 rng(2);
    // The five-letter period has five distinct 4-byte windows and the two-letter one has two. With
    // 97 live windows, a chain of the alternating text thus holds 48 or 49 entries.
    std::string periodic(3000, 'a'), alternating(3000, 'a');
    for (size_t i = 0; i < periodic.size(); ++i)
    {
        periodic[i] = "abcab"[i % 5];
        alternating[i] = "ab"[i % 2];
    }
    for (const std::string& text : {random_bytes(rng, 3000), periodic, alternating})
    {
        Params params;
        params.max_resync_distance = 100;
        params.minimal_match = 4;
        SScannerFixture f(text, 0, text.size(), params);
        EXPECT_EQ(f.scanner.capacity(), 100u);
        // Every window from the start to the look-ahead limit (start + 100).
        f.scanner.restart(10);
        // The look-ahead covers bytes 10 to 109. A 4-byte window must fit inside it, so starts run
        // from 10 to 106, which makes 97.
        ASSERT_EQ(f.scanner.count(), 97u);
        for (uint32_t k = 0; k < f.scanner.count(); ++k)
        {
            ASSERT_EQ(f.scanner.entry(k).position, 10u + k);
            ASSERT_EQ(f.scanner.entry(k).hash, polynomial(text, 10 + k, 4));
        }
        EXPECT_EQ(f.check_chains(), "");
        // Advancing drops the older windows, bucket heads following, and reads on.
        for (uint64_t to : {50u, 51u, 140u, 2990u})
        {
            // The targets cover a step of one, a jump to 140 that keeps only the end of the live
            // windows (51 to 147 before it), and a jump far beyond them.
            f.scanner.advance(to);
            // Start of the last window that fits, limited by the look-ahead or by the end of the
            // text. From 50 it is 150 - 4 = 146, giving 97 windows; from 2990 it is 3000 - 4 =
            // 2996, giving 7.
            const uint64_t last = std::min<uint64_t>(to + 100, text.size()) - 4;
            ASSERT_EQ(f.scanner.count(), last - to + 1) << to;
            EXPECT_EQ(f.scanner.entry(0).position, to);
            EXPECT_EQ(f.scanner.entry(f.scanner.count() - 1).hash, polynomial(text, last, 4));
            EXPECT_EQ(f.check_chains(), "") << to;
        }
        // Past the last window: empty.
        f.scanner.advance(2998);
        // A window at 2998 would need bytes up to 3001, but the text has 3000.
        EXPECT_EQ(f.scanner.count(), 0u);

        // Small steps through many laps of the ring (two epochs of 128 slots): every
        // epoch's table is emptied before its slots come back, and the dropped windows at
        // the front of the oldest epoch's chains are never yielded.
        EXPECT_EQ(f.scanner.epoch_slots(), 128u);
        // 97 consecutive slots can touch at most two epochs of 128, so two are enough to hold the
        // live windows.
        EXPECT_EQ(f.scanner.epochs(), 2u);
        // restart may go back: the scanner stood at 2998 and had run empty. advance is only used
        // with rising positions in this test.
        f.scanner.restart(0);
        // Steps vary from 1 to 13: 7, 15, 18, 24 and so on. The condition leaves room for one more
        // window, so entry(0) exists. About 3000 windows through 256 slots make over eleven laps.
        for (uint64_t to = 7; to + 4 <= text.size(); to += 1 + to % 13)
        {
            f.scanner.advance(to);
            ASSERT_EQ(f.scanner.entry(0).position, to);
            ASSERT_EQ(f.check_chains(), "") << to;
        }
    }

    // Sampling by 2: only even hashes, over twice the look-ahead.
    {
        const std::string text = random_bytes(rng, 1000);
        Params params;
        params.max_resync_distance = 100;
        params.minimal_match = 4;
        params.sampling_bits = 1;
        // With a modulus of 2 about half of the windows are kept, so the same 100 entries of
        // capacity can reach over 200 bytes, whose last 4-byte window starts at 196.
        SScannerFixture f(text, 0, text.size(), params);
        f.scanner.restart(0);
        uint32_t k = 0;
        // Recomputes which windows should be kept and matches them in order against the entries.
        // The test on k keeps entry(k) within the live ones.
        for (size_t s = 0; s + 4 <= 200 && k < f.scanner.count(); ++s)
        {
            if (polynomial(text, s, 4) % 2 == 0)
            {
                ASSERT_EQ(f.scanner.entry(k++).position, s);
            }
        }
        // An entry the loop did not match, such as one past start 196, would leave k below the
        // count.
        EXPECT_EQ(k, f.scanner.count());
        EXPECT_EQ(f.check_chains(), "");
    }

    // The ring is the smaller of the distance and the range.
    Params params;
    // The default distance of 1048576 is far above the 300 bytes of the range, so the range
    // decides.
    SScannerFixture shorter(std::string(300, 'x'), 0, 300, params);
    EXPECT_EQ(shorter.scanner.capacity(), 300u);
}

TEST(DRHDiffTest, ParametersRegisteredClonedAndCheckedWhenSet)
{
    const wxClassInfo* info = wxClassInfo::FindClass(wxT("DRHDiff::SParameters"));
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->GetBaseClassName1(), wxT("AlgorithmSpecificInfo"));
    // The class can be looked up by name but has no creation function registered, so wxWidgets
    // returns null instead of an object; instances come from new or from asi_clone.
    EXPECT_EQ(info->CreateObject(), nullptr);

    ZubSmartPtr<Params> params(new Params());
    EXPECT_EQ(params->sampling_bits, 0);
    EXPECT_EQ(params->max_resync_distance, 1048576u);
    EXPECT_EQ(params->minimal_match, 1u);
    EXPECT_EQ(params->changes_limit, 0xFFFFFFFFu);
    EXPECT_EQ(params->reserved, 1);
    // Each field gets a value other than its default, so one that asi_clone left out would show
    // its default in the comparison below.
    params->sampling_bits = 3;
    params->max_resync_distance = 16384;
    params->minimal_match = 4;
    params->changes_limit = 9;
    params->reserved = -2;
    const ZubSmartPtr<Zub::AlgorithmSpecificInfo> clone = params->asi_clone();
    ASSERT_TRUE(clone && clone->IsKindOf(&Params::ms_classInfo));
    EXPECT_EQ(clone->get_ref_count(0), 1);
    // The cast is valid because the class was asserted just above.
    const auto* copy = static_cast<const Params*>(clone.pointer());
    EXPECT_EQ(std::make_tuple(copy->sampling_bits, copy->max_resync_distance, copy->minimal_match,
                              copy->changes_limit, copy->reserved),
              std::make_tuple(3, 16384u, 4u, 9u, -2));

    ZubSmartPtr<DRHDiff> algorithm(new DRHDiff());
    algorithm->set_parameters(clone);
    EXPECT_EQ(algorithm->parameters().minimal_match, 4u);
    // Two arguments are refused: the parameters of a different algorithm, and a null pointer. Both
    // must give 1003 and leave the parameters set before in force.
    for (const ZubSmartPtr<Zub::AlgorithmSpecificInfo>& other :
         {ZubSmartPtr<Zub::AlgorithmSpecificInfo>(new PositionalMatchDiffAlgorithm::SParameters()),
          ZubSmartPtr<Zub::AlgorithmSpecificInfo>()})
    {
        const int code = vindle_test::error_code_of([&] { algorithm->set_parameters(other); });
        EXPECT_EQ(code, 1003);
        EXPECT_EQ(algorithm->parameters().max_resync_distance, 16384u);
        EXPECT_EQ(algorithm->parameters().changes_limit, 9u);
    }
}

// cmp exits 0 on the bytes of every fed zone.
void expect_cmp_agrees(const std::string& a, const std::string& b, const std::vector<Range>& fed)
{
    vindle_test::TempFile fa(a), fb(b);
    for (const Range& z : fed)
    {
        // Starts at a failing value, so a command that never reports a status does not count as
        // agreement.
        int status = -1;
        // cmp skips a separate count of bytes in each file and compares one length: the zone
        // (5000, 6000)-(65536, 66536) becomes skips of 5000:6000 and 60536 bytes.
        vindle_test::run_command("cmp --ignore-initial=" + std::to_string(z.start[0]) + ":" +
                                     std::to_string(z.start[1]) +
                                     " --bytes=" + std::to_string(z.end[0] - z.start[0]) + " " +
                                     fa.path + " " + fb.path,
                                 &status);
        EXPECT_EQ(status, 0) << z.start[0] << " " << z.start[1];
    }
}

// GNU diff's hunks over the texts as one hexadecimal byte per line, as 0-based ranges.
std::vector<Range> diff_of_byte_lines(const std::string& a, const std::string& b)
{
    vindle_test::TempFile fa(a), fb(b), la(""), lb("");
    // One byte becomes one line of two hexadecimal digits, so line n of the listing is byte n - 1,
    // and newlines or zero bytes in the data cannot upset the line count.
    vindle_test::run_command("xxd -p -c1 " + fa.path + " > " + la.path);
    vindle_test::run_command("xxd -p -c1 " + fb.path + " > " + lb.path);
    std::istringstream out(vindle_test::run_command("diff " + la.path + " " + lb.path));
    std::vector<Range> hunks;
    for (std::string line; std::getline(out, line);)
    {
        // Only hunk headers begin with a digit in diff's default output; the lines it quotes begin
        // with < or > and its separators with a dash.
        if (line.empty() || line[0] < '0' || line[0] > '9')
            continue;
        // First and last line of each side, counted from 1 as diff prints them. The header
        // 5000a5001,6000 gives 5000, 5000 and 5001, 6000, and with kind a the range (5000,
        // 5000)-(5000, 6000).
        ull r[2][2];
        char kind = 0;
        const char* at = line.c_str();
        for (int side = 0; side < 2; ++side)
        {
            int used = 0;
            // %n stores how many characters the number took, which moves at to the comma, the kind
            // letter or the end of the header.
            std::sscanf(at, "%llu%n", &r[side][0], &used);
            at += used;
            // A header names a single line without a comma, so the last line is the first one
            // unless a second number follows.
            r[side][1] = r[side][0];
            if (*at == ',')
            {
                std::sscanf(at + 1, "%llu%n", &r[side][1], &used);
                at += used + 1;
            }
            // The kind letter stands between the two sides, so it is taken after side 0 and the
            // parsing of side 1 starts just behind it.
            if (side == 0)
                kind = *at++;
        }
        // "a" and "d" name the line after which the other side's lines go.
        hunks.emplace_back(kind == 'a' ? r[0][0] : r[0][0] - 1, kind == 'd' ? r[1][0] : r[1][0] - 1,
                           kind == 'a' ? r[0][0] : r[0][1], kind == 'd' ? r[1][0] : r[1][1]);
    }
    return hunks;
}

TEST(DRHDiffTest, IdenticalAndTooShortInputs)
{
    std::mt19937_64 rng(3);
    const std::string text = random_bytes(rng, 5000);
    const SOutcome same = compare(text, text, 16);
    EXPECT_EQ(same.code, 0);
    EXPECT_EQ(same.fed, std::vector<Range>({Range(0, 0, 5000, 5000)}));
    EXPECT_TRUE(same.changes.empty());

    // A side shorter than the window: nothing to record there, one change for the rest.
    const SOutcome shorter = compare(text.substr(0, 10) + "#", text, 16);
    EXPECT_EQ(shorter.code, 0);
    EXPECT_TRUE(shorter.fed.empty());
    EXPECT_EQ(shorter.changes, std::vector<Range>({Range(0, 0, 11, 5000)}));
    const SOutcome empty = compare("", text, 4);
    EXPECT_EQ(empty.changes, std::vector<Range>({Range(0, 0, 0, 5000)}));
}

TEST(DRHDiffTest, InsertedRemovedAndReplacedBlocksResynchronise)
{
    std::mt19937_64 rng(5);
    const std::string a = random_bytes(rng, 65536);
    std::string inserted = random_bytes(rng, 1000);
    // Flipping a bit makes the first inserted byte differ from the byte of a at the same place.
    // Without this, a chance equality would push the common prefix beyond 5000 and shift the
    // expected ranges.
    inserted[0] = char(a[5000] ^ 1);
    std::string replacement = random_bytes(rng, 1000);
    replacement[0] = char(a[5000] ^ 1);
    // The last byte must differ as well, or the zone after the replacement could begin one byte
    // early, at 5999. The inserted block needs no such care: on side 0 the next zone cannot start
    // before 5000, where the previous one ended.
    replacement[999] = char(a[5999] ^ 1);
    const std::string b_inserted = a.substr(0, 5000) + inserted + a.substr(5000);
    const std::string b_replaced = a.substr(0, 5000) + replacement + a.substr(6000);

    const struct
    {
        const char* name;
        const std::string& a;
        const std::string& b;
        std::vector<Range> fed;
        Range change;
    } cases[] = {
        {"inserted", a, b_inserted, {Range(0, 0, 5000, 5000), Range(5000, 6000, 65536, 66536)},
         Range(5000, 5000, 5000, 6000)},
        {"removed", b_inserted, a, {Range(0, 0, 5000, 5000), Range(6000, 5000, 66536, 65536)},
         Range(5000, 5000, 6000, 5000)},
        {"replaced", a, b_replaced, {Range(0, 0, 5000, 5000), Range(6000, 6000, 65536, 65536)},
         Range(5000, 5000, 6000, 6000)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The smaller distance is a quarter of the file but still well above the 1000-byte blocks,
        // so both must resynchronise at the same place.
        for (uint32_t distance : {16384u, big_distance})
        {
            const SOutcome out = compare(c.a, c.b, 16, distance);
            EXPECT_EQ(out.code, 0);
            EXPECT_EQ(out.fed, c.fed);
            EXPECT_EQ(out.changes, std::vector<Range>({c.change}));
        }
        // One check after the loop is enough, since both distances were expected to feed exactly
        // these zones.
        expect_cmp_agrees(c.a, c.b, c.fed);
    }
    // GNU diff over one byte per line finds the inserted and removed lines where the
    // matcher does; the replaced bytes share some values, so its hunks lie within the
    // change and reach both of its ends.
    EXPECT_EQ(diff_of_byte_lines(a, b_inserted), std::vector<Range>({cases[0].change}));
    EXPECT_EQ(diff_of_byte_lines(b_inserted, a), std::vector<Range>({cases[1].change}));
    const std::vector<Range> replaced = diff_of_byte_lines(a, b_replaced);
    // front() and back() below are undefined on an empty vector.
    ASSERT_FALSE(replaced.empty());
    EXPECT_EQ(replaced.front().start, cases[2].change.start);
    EXPECT_EQ(replaced.back().end, cases[2].change.end);
}

TEST(DRHDiffTest, ChainWalkSkipsHashCollisionsAndTiesGoToTheSecondDirection)
{
    // Two different 4-byte windows of one hash, by a birthday search.
    const std::vector<std::string> found = vindle_test::run_python(
        "import random\n"
        "M = 0x5EB0A82F\n"
        "rng = random.Random(151)\n"
        "seen = {}\n"
        "while True:\n"
        "    w = bytes(rng.randrange(256) for _ in range(4))\n"
        "    h = sum(w[i] * M ** (3 - i) for i in range(4)) % 2 ** 32\n"
        "    if h in seen and seen[h] != w and seen[h][0] != w[0]:\n"
        "        print(seen[h].hex() + ' ' + w.hex())\n"
        "        break\n"
        "    seen[h] = w\n",
        "");
    ASSERT_EQ(found.size(), 1u);
    const auto unhex = [](const std::string& hex)
    {
        std::string bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
        return bytes;
    };
    // The printed line is eight digits, a space and eight digits, so the second window starts at
    // character 9.
    const std::string u = unhex(found[0].substr(0, 8)), v = unhex(found[0].substr(9, 8));
    ASSERT_EQ(polynomial(u, 0, 4), polynomial(v, 0, 4));

    std::mt19937_64 rng(7);
    const std::string tail = random_bytes(rng, 200);
    // Side 1's chain for U's hash meets V first, whose bytes differ: the walk goes on to U.
    const std::string a = u + tail;
    // V stands at 0, three filler bytes at 4 and U at 7. The text of 204 bytes on side 0 therefore
    // matches side 1 from 7 to 211, and the seven bytes before it are the change.
    const std::string b = v + "\x01\x02\x03" + u + tail;
    const SOutcome collided = compare(a, b, 4);
    EXPECT_EQ(collided.fed, std::vector<Range>({Range(0, 7, 204, 211)}));
    EXPECT_EQ(collided.changes, std::vector<Range>({Range(0, 0, 0, 7)}));

    // U and V exchanged around G: both directions score 8 − 18; the second wins.
    const std::string bu = random_bytes(rng, 8), bv = random_bytes(rng, 8),
                      g0 = random_bytes(rng, 10), g1 = random_bytes(rng, 10);
    // The first block of x lies at 18 in y, and the first block of y at 18 in x. Either choice
    // matches 8 bytes and skips 18, so both score -10; the expected first zone (18, 0)-(26, 8)
    // takes y's first block.
    const std::string x = bu + g0 + bv + tail, y = bv + g1 + bu + tail;
    const SOutcome tie = compare(x, y, 4);
    ASSERT_FALSE(tie.fed.empty());
    EXPECT_EQ(tie.fed.front(), Range(18, 0, 26, 8));
    EXPECT_EQ(check_zones(x, y, tie.fed, 4), "");
}

TEST(DRHDiffTest, ProgressNeverGoesBack)
{
    Progress receiver;
    // The second argument is the origin subtracted from each value: 100 becomes 0, 150 becomes 50
    // and 160 becomes 60. The repeated 150 and the lower 120 are not passed on.
    DRHDiff::MonotoneProgress monotone(&receiver, 100);
    monotone.set_value(100);
    monotone.set_value(150);
    monotone.set_value(150);
    monotone.set_value(120);
    monotone.set_value(160);
    EXPECT_EQ(receiver.values, std::vector<uint64_t>({0, 50, 60}));

    std::mt19937_64 rng(8);
    const std::string a = random_bytes(rng, 200000);
    // Replaces 20000 bytes by 3000, more on side 0 than the distance of 16384 used below, so
    // progress is also followed across a block longer than the look-ahead.
    std::string b = a.substr(0, 70000) + random_bytes(rng, 3000) + a.substr(90000);
    b.replace(150000, 500, random_bytes(rng, 500));
    Progress run_progress;
    const SOutcome out = compare(a, b, *vindle_test::rolling_hash_algorithm(8, 16384), &run_progress);
    EXPECT_EQ(out.code, 0);
    ASSERT_FALSE(run_progress.values.empty());
    for (size_t i = 1; i < run_progress.values.size(); ++i)
        ASSERT_GT(run_progress.values[i], run_progress.values[i - 1]) << i;
    // Progress counts the bytes of both sides: 200000 + 183000 = 383000 at the end.
    EXPECT_EQ(run_progress.values.back(), a.size() + b.size());
}

TEST(DRHDiffTest, StoppingAndFailures)
{
    std::mt19937_64 rng(9);
    const std::string a = random_bytes(rng, 4000);
    std::string b = a;
    // Three separate replacements cut the text into four equal zones with three changes between
    // them, so stopping after two zones is clearly partial.
    for (size_t at : {1000u, 2000u, 3000u})
        b.replace(at, 10, random_bytes(rng, 10));
    const SOutcome all = compare(a, b, 16);
    ASSERT_EQ(all.fed.size(), 4u);
    ASSERT_EQ(all.changes.size(), 3u);

    // The result space's refusal, the changes limit, and the breaker: 1004, no stale
    // description, what was fed stays recorded.
    const struct
    {
        // In a row, -1 or the largest limit switches off the other two ways of stopping, so each
        // row exercises one of them.
        const char* name;
        int refuse_feed;
        uint32_t changes_limit;
        int refuse_poll;
        size_t fed;
    } stops[] = {
        {"space refuses", 2, 0xFFFFFFFFu, -1, 2},
        {"changes limit", -1, 4, -1, 2},
        {"breaker", -1, 0xFFFFFFFFu, 1, 2},
    };
    for (const auto& s : stops)
    {
        SCOPED_TRACE(s.name);
        RollingRun run(a, b);
        run.recording->refuse_at = s.refuse_feed;
        Breaker breaker(s.refuse_poll);
        // Leaves an error description behind on purpose, so that the check after the run shows the
        // stop cleared it.
        ZubError(1090, "stale");
        EXPECT_EQ(run.run(*vindle_test::rolling_hash_algorithm(16, big_distance, s.changes_limit),
                          nullptr, &breaker)
                      .code(),
                  1004);
        EXPECT_TRUE(description_is_clear());
        // The zones recorded must be the first ones of the full run, in the same order, not just
        // two zones of any kind.
        EXPECT_EQ(run.recording->fed,
                  std::vector<Range>(all.fed.begin(), all.fed.begin() + long(s.fed)));
    }

    // A failing measurement, at the common prefix or at a candidate, ends the run with its
    // code; a text that fails to read likewise.
    for (int fail_at : {1, 2})
    {
        ZubSmartPtr<vindle_test::CountingInput> in0(new vindle_test::CountingInput());
        in0->set_source(vindle_test::byte_text(a),
                        ZubSmartPtr<ICoordinateSpace>(new ShiftedCoordinateSpace()));
        // The code is set on the input itself, so getting 1090 back from the run shows that the
        // measurement's own error was passed through.
        in0->fail_with = 1090;
        in0->fail_from = fail_at;
        RollingRun run(ZubSmartPtr<Input>(in0.pointer()),
                       ZubSmartPtr<Input>(vindle_test::filtered_input(vindle_test::byte_text(b)).pointer()),
                       Range(0, 0, a.size(), b.size()));
        EXPECT_EQ(run.run(*vindle_test::rolling_hash_algorithm(16, big_distance)).code(), 1090);
    }
    auto* failing = new vindle_test::BytesEnumerator(a, ZubEnc::raw_bytes, 512, true);
    failing->fail_from = 2048;
    RollingRun unreadable(
        ZubSmartPtr<Input>(vindle_test::filtered_input(ZubSmartPtr<ZubTextEnumerator>(failing)).pointer()),
        ZubSmartPtr<Input>(vindle_test::filtered_input(vindle_test::byte_text(b)).pointer()),
        Range(0, 0, a.size(), b.size()));
    EXPECT_EQ(unreadable.run(*vindle_test::rolling_hash_algorithm(16, big_distance)).code(), 1090);
}

TEST(DRHDiffTest, ParametersAndItemSizesRefusedBeforeAllocating)
{
    std::mt19937_64 rng(10);
    const std::string a = random_bytes(rng, 3000), b = random_bytes(rng, 3000) + a;
    // Zero is refused for the distance and the minimal match. The distance may reach 2^24 but not
    // one more, and sampling bits of -1 and 32 are refused while 5 is accepted.
    const struct
    {
        int32_t sampling_bits;
        uint32_t distance;
        uint32_t minimal_match;
        int code;
    } cases[] = {
        {0, 1048576, 0, 1023}, {0, 0, 4, 1023},         {0, (1u << 24) + 1, 4, 1023},
        {-1, 1048576, 4, 1023}, {32, 1048576, 4, 1023}, {0, 1u << 24, 4, 0},
        {5, 64, 4, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.distance) + " " + std::to_string(c.minimal_match));
        ZubSmartPtr<SeamedDRHDiff> algorithm(new SeamedDRHDiff());
        ZubSmartPtr<Params> params(new Params());
        params->sampling_bits = c.sampling_bits;
        params->max_resync_distance = c.distance;
        params->minimal_match = c.minimal_match;
        // Values out of range are accepted here; the refusal with 1023 comes from the run. Only
        // the kind of object is checked when parameters are set.
        algorithm->set_parameters(ZubSmartPtr<Zub::AlgorithmSpecificInfo>(params.pointer()));
        ZubError(1090, "stale");
        const SOutcome out = compare(a, b, *algorithm);
        EXPECT_EQ(out.code, c.code);
        // A successful run takes all its memory in one block; a refused one must not have asked
        // for any.
        EXPECT_EQ(algorithm->allocations, c.code ? 0 : 1);
        // On success the changes must still turn a into b, even with a distance of 64, far below
        // the 3000 bytes put in front.
        if (c.code)
            EXPECT_TRUE(description_is_clear());
        else
            EXPECT_EQ(rebuilt(a, b, out.changes), b);
    }

    // Items of two bytes: not supported; of different sizes: incoherent.
    const struct
    {
        EEncoding e0, e1;
        int code;
    } sizes[] = {{ZubEnc::utf16_le, ZubEnc::utf16_le, 1091}, {ZubEnc::raw_bytes, ZubEnc::utf16_le, 1003}};
    for (const auto& s : sizes)
    {
        ZubSmartPtr<SeamedDRHDiff> algorithm(new SeamedDRHDiff());
        // 3000 bytes are 1500 items of two bytes, so the range 1500 lies within the text under
        // either encoding.
        RollingRun run(
            ZubSmartPtr<Input>(vindle_test::filtered_input(vindle_test::byte_text(a, s.e0)).pointer()),
            ZubSmartPtr<Input>(vindle_test::filtered_input(vindle_test::byte_text(a, s.e1)).pointer()),
            Range(0, 0, 1500, 1500));
        EXPECT_EQ(run.run(*algorithm).code(), s.code);
        EXPECT_EQ(algorithm->allocations, 0);
        EXPECT_TRUE(run.recording->fed.empty());
    }

    // Memory refused: 1024, nothing fed.
    ZubSmartPtr<SeamedDRHDiff> algorithm(new SeamedDRHDiff());
    algorithm->fail_next = 1;
    const SOutcome out = compare(a, b, *algorithm);
    EXPECT_EQ(out.code, 1024);
    EXPECT_TRUE(out.fed.empty());
    // Still 0, not -1: the refused block must not be handed to release_run_memory.
    EXPECT_EQ(algorithm->live, 0);
}

// `a` built from random blocks and `b` from it by blocks moved, copied, inserted, removed
// and replaced.
std::pair<std::string, std::string> block_edited_pair(std::mt19937_64& rng)
{
    std::vector<std::string> blocks;
    // Blocks from a small pool now and then, so that windows repeat.
    const std::string pool[] = {random_bytes(rng, 40), random_bytes(rng, 7), std::string(30, 'z')};
    for (size_t n = 1 + rng() % 40; n > 0; --n)
        blocks.push_back(rng() % 5 == 0 ? pool[rng() % 3] : random_bytes(rng, 1 + rng() % 300));
    std::vector<std::string> edited = blocks;
    // Up to five edits. Removals can use up the blocks, and the second condition then stops before
    // the modulus by a size of zero; b may thus be empty.
    for (size_t e = rng() % 6; e > 0 && !edited.empty(); --e)
    {
        const size_t i = rng() % edited.size();
        switch (rng() % 5)
        {
        case 0: // moved
        {
            // Copied before the erase, which would invalidate a reference to the block.
            const std::string moved = edited[i];
            edited.erase(edited.begin() + long(i));
            // size + 1 allows placing at the end and keeps the modulus above zero when the moved
            // block was the only one.
            edited.insert(edited.begin() + long(rng() % (edited.size() + 1)), moved);
            break;
        }
        case 1: // copied
            // Inserting an element of the same vector is allowed: the standard requires insert to
            // cope with a reference into its own elements.
            edited.insert(edited.begin() + long(rng() % (edited.size() + 1)), edited[i]);
            break;
        case 2: // inserted
            edited.insert(edited.begin() + long(i), random_bytes(rng, 1 + rng() % 200));
            break;
        case 3: // removed
            edited.erase(edited.begin() + long(i));
            break;
        default: // replaced
            edited[i] = random_bytes(rng, 1 + rng() % 200);
            break;
        }
    }
    std::string a, b;
    for (const std::string& s : blocks)
        a += s;
    for (const std::string& s : edited)
        b += s;
    return {a, b};
}

TEST(DRHDiffTest, EveryFedZoneIsEqualOnRandomBlockEditedPairs)
{
    std::mt19937_64 rng(11);
    const uint32_t matches[] = {1, 2, 4, 8, 16};
    // A distance of 16 with a minimal match of 16 is the tightest combination, as only one window
    // start then fits in the look-ahead.
    const uint32_t distances[] = {16, 64, 1024, big_distance};
    for (int p = 0; p < 200; ++p)
    {
        const auto [a, b] = block_edited_pair(rng);
        const uint32_t minimal_match = matches[rng() % 5];
        ZubSmartPtr<DRHDiff> algorithm(new DRHDiff());
        ZubSmartPtr<Params> params(new Params());
        params->minimal_match = minimal_match;
        params->max_resync_distance = distances[rng() % 4];
        // Every tenth pair samples with 1 to 3 bits. Sampling may miss matches, but the zones that
        // are fed must obey the same rules.
        params->sampling_bits = p % 10 == 0 ? 1 + int32_t(rng() % 3) : 0;
        algorithm->set_parameters(ZubSmartPtr<Zub::AlgorithmSpecificInfo>(params.pointer()));
        SCOPED_TRACE(p);
        const SOutcome out = compare(a, b, *algorithm);
        ASSERT_EQ(out.code, 0);
        // The message is built only when the assertion fails, so the lambda costs nothing on the
        // pairs that pass.
        ASSERT_EQ(check_zones(a, b, out.fed, minimal_match), "") << [&] {
            std::ostringstream o;
            for (const Range& z : out.fed)
                o << z.start[0] << "," << z.start[1] << "-" << z.end[0] << "," << z.end[1] << " ";
            return o.str() + " sizes " + std::to_string(a.size()) + " " + std::to_string(b.size()) + " mm " + std::to_string(minimal_match);
        }();
        // Checks the changes apart from the zones: correct zones alone would not show that the
        // ranges between them cover the rest of both sides.
        ASSERT_EQ(rebuilt(a, b, out.changes), b);
        // cmp starts a process for each zone, so the outside check is kept to the first 20 pairs.
        if (p < 20)
            expect_cmp_agrees(a, b, out.fed);
    }
}

TEST(DRHDiffTest, OneAlgorithmServesFourThreadsWithinItsMemory)
{
    ZubSmartPtr<SeamedDRHDiff> shared(new SeamedDRHDiff());
    // The algorithm passed last receives the parameters, so the returned pointer can be dropped
    // while shared keeps the object.
    vindle_test::rolling_hash_algorithm(8, 65536, 0xFFFFFFFFu, shared.pointer());
    std::mt19937_64 rng(12);
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<SOutcome> alone;
    for (int t = 0; t < 4; ++t)
    {
        std::string a = random_bytes(rng, 150000 + 1000 * size_t(t));
        std::string b = a;
        for (int e = 0; e < 30; ++e)
            b.insert(rng() % b.size(), random_bytes(rng, 1 + rng() % 100));
        pairs.emplace_back(a, b);
        // Run singly first: these outcomes are the reference for the concurrent runs on the same
        // object.
        alone.push_back(compare(a, b, *shared));
        // Fewer than 30 changes are accepted because insertions at random places may fall inside
        // or close to one another.
        ASSERT_GE(alone.back().changes.size(), 20u);
    }
    EXPECT_EQ(shared->allocations, 4);
    // Per side a ring of two epochs of 65,536 windows with their forward links, their two
    // bucket tables, two linked counts and a window, at most.
    const size_t bound = 2 * (2 * 65536 * (sizeof(DRHDiff::SPositionedHash) + sizeof(uint32_t)) + 8 +
                              2 * size_t(DRHDiff::bucket_count(65536)) *
                                  sizeof(DRHDiff::SSideScanner::SBucketEnds) + 8);
    EXPECT_LE(shared->largest.load(), bound);
    // The lower limit holds the size formula to within 64 bytes, so a run that took much less than
    // the bound would show as well.
    EXPECT_GE(shared->largest.load(), bound - 64);

    // Sized before the threads start, so each one writes to its own element and no lock or
    // reallocation is involved.
    std::vector<SOutcome> together(4);
    std::vector<std::thread> threads;
    // t is captured by value because the loop changes it while the threads run; the rest is
    // captured by reference and outlives the joins.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { together[size_t(t)] = compare(pairs[size_t(t)].first, pairs[size_t(t)].second, *shared); });
    for (auto& thread : threads)
        thread.join();
    for (size_t t = 0; t < 4; ++t)
    {
        EXPECT_EQ(together[t].code, 0);
        EXPECT_EQ(together[t].fed, alone[t].fed) << t;
        EXPECT_EQ(together[t].changes, alone[t].changes) << t;
    }
    // Four runs alone and four together, with one block each. No allocation is kept for reuse
    // between runs.
    EXPECT_EQ(shared->allocations, 8);
    EXPECT_EQ(shared->live, 0);
}

TEST(DRHDiffTest, ChangesMeetTheLinesDiffAndGitReport)
{
    const vindle_test::SGeneratedPair pair = vindle_test::edited_family(1, 100000, 0.01);
    const std::string a = vindle_test::joined(pair.a), b = vindle_test::joined(pair.b);
    const uint32_t minimal_match = 16;
    const SOutcome out = compare(a, b, minimal_match);
    ASSERT_EQ(out.code, 0);
    ASSERT_EQ(rebuilt(a, b, out.changes), b);
    const std::vector<ull> starts[2] = {vindle_test::line_starts(a), vindle_test::line_starts(b)};
    vindle_test::TempFile fa(a), fb(b);
    const std::string outputs[] = {
        vindle_test::run_command("diff " + fa.path + " " + fb.path),
        vindle_test::run_command("git diff --no-index -U0 " + fa.path + " " + fb.path)};
    for (int peer = 0; peer < 2; ++peer)
    {
        SCOPED_TRACE(peer ? "git" : "diff");
        const std::vector<Range> hunks = vindle_test::line_hunks(outputs[peer], peer == 1);
        // Without hunks the loops below would pass without checking anything, for example if the
        // output could not be parsed.
        ASSERT_GT(hunks.size(), 500u);
        ull allowed[2] = {0, 0};
        for (const Range& h : hunks)
            for (int s = 0; s < 2; ++s)
            {
                // h.end is exclusive, so the difference of two line starts is the size of the
                // hunk's lines in bytes. Each hunk also gets 2 * 16 = 32 bytes on either side,
                // even where it has no lines, for matches too short to be fed at its two edges.
                allowed[s] += starts[s][h.end[s]] - starts[s][h.start[s]] + 2 * minimal_match;
                // Every line reported overlaps a change of the matcher on its side.
                for (ull line = h.start[s]; line < h.end[s]; ++line)
                    ASSERT_TRUE(vindle_test::line_meets_a_change(out.changes, starts[s], s, line))
                        << "side " << s << " line " << line + 1;
            }
        ull changed[2] = {0, 0};
        for (const Range& c : out.changes)
            for (int s = 0; s < 2; ++s)
                changed[s] += c.end[s] - c.start[s];
        // The overlap check alone would be satisfied by one change spanning the whole text.
        // Limiting the total number of changed bytes rules that out.
        EXPECT_LE(changed[0], allowed[0]);
        EXPECT_LE(changed[1], allowed[1]);
    }
}

} // namespace
