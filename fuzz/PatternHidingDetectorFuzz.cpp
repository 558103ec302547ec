// The pattern hiding detector over masks typed by users: whatever the masks, a run ends
// with pairs or with a ZubError, never otherwise; the pairs are ascending, name only
// non-empty patterns, and a second run over a warm cache gives the same outcome.
//
// Input: byte 0 picks the encoding of the masks (UTF-8, UTF-16LE, UTF-32LE unchecked,
// Windows-1252); the rest is the masks, separated by byte 0x0A and cut to whole code units.
// Each mask is also looked up on its own, in its own encoding. Inputs with more than
// k_max_stars "*" in a mask are skipped: every further "*" multiplies the engine's
// backtracking, which only its complexity limit ends (as 1090, after seconds), so such
// inputs would only measure the engine's time.
#include "Zub/zublib/grammar/ZubPatternHidingDetector.h"

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubError.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
using Detector = Zub::PatternHidingDetector;
using Wide = ZubDescStrE<ZubEnc::wide>;

constexpr std::size_t k_max_masks = 12;
constexpr std::ptrdiff_t k_max_stars = 3;

struct SOutcome
{
    int code = 0;
    std::vector<Detector::SHidingPair> pairs;
};

SOutcome run(Detector& detector, const CombStorage<Wide>& patterns)
{
    SOutcome outcome;
    Detector::Pairs pairs;
    try
    {
        detector.detect(patterns, pairs);
    }
    catch (const ZubError& error)
    {
        outcome.code = error.code();
        vindle_fuzz::check(error.is_failure(), "a failed run throws a failure code");
    }
    for (std::uint32_t k = 0; k < pairs.nb_elem(); ++k)
        outcome.pairs.push_back(pairs[k]);
    return outcome;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    static const EEncoding encodings[] = {ZubEnc::utf8, ZubEnc::utf16_le, ZubEnc::utf32_le, 1252};
    const EEncoding encoding = encodings[input.pick(4)];
    const std::size_t unit = encoding == ZubEnc::utf32_le ? 4 : encoding == ZubEnc::utf16_le ? 2 : 1;

    Detector detector;
    CombStorage<Wide> patterns;
    while (!input.at_end() && patterns.nb_elem() < k_max_masks)
    {
        const std::string_view piece = input.take_until('\n');
        if (std::count(piece.begin(), piece.end(), '*') > k_max_stars)
            return 0;
        const ZubDescStr mask(reinterpret_cast<const std::uint8_t*>(piece.data()),
                              piece.size() / unit * unit, encoding);
        try
        {
            detector.get_properties(mask);
            patterns.push(Wide(mask));
        }
        catch (const ZubError& error)
        {
            // A mask that cannot be converted is refused with a failure, and left out.
            vindle_fuzz::check(error.is_failure(), "a refused mask throws a failure code");
        }
    }

    const SOutcome cold = run(detector, patterns);
    const std::uint32_t count = patterns.nb_elem();
    for (std::size_t k = 0; k < cold.pairs.size(); ++k)
    {
        const Detector::SHidingPair& pair = cold.pairs[k];
        vindle_fuzz::check(pair.hider < pair.hidden && pair.hidden < count,
                           "a pair names an earlier and a later pattern of the run");
        vindle_fuzz::check(!patterns[pair.hider].is_empty() && !patterns[pair.hidden].is_empty(),
                           "empty patterns are never paired");
        if (k > 0)
        {
            const Detector::SHidingPair& before = cold.pairs[k - 1];
            vindle_fuzz::check(before.hider < pair.hider ||
                                   (before.hider == pair.hider && before.hidden < pair.hidden),
                               "pairs ascend by hider, then by hidden");
        }
    }
    if (cold.code == 0)
        vindle_fuzz::check(detector.cache_count() <= static_cast<int>(count),
                           "a completed run keeps only the records it used");

    const SOutcome warm = run(detector, patterns);
    vindle_fuzz::check(warm.code == cold.code && warm.pairs.size() == cold.pairs.size(),
                       "a warm run ends as the cold one");
    for (std::size_t k = 0; k < warm.pairs.size() && k < cold.pairs.size(); ++k)
        vindle_fuzz::check(warm.pairs[k].hider == cold.pairs[k].hider &&
                               warm.pairs[k].hidden == cold.pairs[k].hidden,
                           "a warm run finds the cold run's pairs");
    return 0;
}
