// Zub::PatternHidingDetector: finds the file masks of an ordered array that an earlier mask
// already covers, so that they can never take effect.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubDescStrE.h"
#include "Zub/zublib/grammar/ZubMaskList.h"

#include <cstdint>

namespace Zub
{
// The test is a quick one on the masks' shapes, never on real file names: the later mask B
// is turned into a sample in which each wildcard ("?", "*", "///") is one placeholder
// character U+E000, which the earlier mask A's "?" and "*" accept and none of its literals
// equals; A hides B when both are folder masks or both file masks, A has no folder part
// unless B has one, every literal character of A occurs in B, and A's anchored expression
// (ZubMaskList) accepts B's sample (only the name part of it when A is name-only and B is
// not). So «*.txt» hides a later «readme.txt», «*.c» a later «src/*.c», «a?» a later «a*».
//
// Cache: the properties of each distinct normalised pattern ("\" read as "/") are kept
// across runs, keyed by the text in UTF-32 (65565); a pattern's expression is compiled the
// first time it acts as a hider and kept. Each run marks what it looks up and, when it
// completes, drops every record it did not use.
//
// Threads: no locking; one detector serves one thread at a time.
class PatternHidingDetector
{
public:
    // What the detector knows of one normalised pattern. Positions count code units of the
    // record's own texts (characters for the UTF-32 texts the options pages pass).
    struct SPatternProperties
    {
        // The normalised pattern: "\" replaced by "/", a trailing "/" dropped (see folder),
        // a leading "///" dropped when it is the only folder part.
        ZubDescStr text;
        // The text with every "?", then "*", then "///" replaced by U+E000.
        ZubDescStr sample;
        // Just after the last "/" of the text; -1 for a name-only pattern (no "/").
        std::int32_t name_start = -1;
        // Just after the last "/" of the sample (0 when it has none); -1 for a name-only
        // pattern.
        std::int32_t sample_name_start = -1;
        // The pattern ended with a separator: it matches folders only.
        bool folder = false;
        // The distinct characters of the text other than "*" and "?", ascending by code
        // point, in the text's encoding.
        ZubDescStr characters;
        // Empty until the pattern first acts as a hider; then the text alone, anchored,
        // case-sensitive, in wildcard form.
        ZubMaskList masks;
        // Set by every look-up; a default record counts as used.
        bool used = true;

        // Fills the record from the normalised `text` (UTF-8, UTF-16 or UTF-32; "\" already
        // replaced). Throws ZubError 1024 when memory runs out; the record is then
        // incomplete and must be dropped.
        void setup(const ZubDescStr& text);
    };

    // (hider, hidden): indexes into the pattern array of the run, hider < hidden.
    struct SHidingPair
    {
        std::uint32_t hider = 0;
        std::uint32_t hidden = 0;
    };

    using Patterns = IArrayConst<ZubDescStrE<ZubEnc::wide>>;
    using Pairs = CombStorage<SHidingPair>;

    // An empty cache.
    PatternHidingDetector();
    PatternHidingDetector(const PatternHidingDetector&) = delete;
    PatternHidingDetector& operator=(const PatternHidingDetector&) = delete;
    virtual ~PatternHidingDetector() = default;

    // Empties `pairs`, then appends (p, i) for every later pattern i that an earlier pattern
    // p hides, p not hidden itself: ascending by hider, then by hidden. A pattern already
    // hidden is tested again, and reported again, against later unhidden hiders. Empty
    // patterns are never hiders and never reported. When `pairs` cannot grow, the pair is
    // dropped but pattern i still counts as hidden. Afterwards the cache holds exactly the
    // records looked up in this run.
    //
    // Throws ZubError: an expression that does not compile (1090 for a mask with an
    // unbalanced "(" or "[") or that the engine gives up on, a pattern that cannot be
    // converted, 1024 for exhausted memory. The pairs then hold what was found before the
    // failing test, the cache is not pruned, and the failing hider's list stays dirty, so
    // the next run fails the same way.
    void detect(const Patterns& patterns, Pairs& pairs);

    // The cached record of `pattern` (any encoding), created and set up when absent; marks
    // it used. The reference stays valid until the record is pruned. Throws as `detect`.
    SPatternProperties& get_properties(const ZubDescStr& pattern);

    // True when `earlier` hides `later` (see the class comment). Fills and compiles the
    // earlier record's mask list when it is needed first; throws the compile failure
    // (the list then stays dirty) and the engine's search errors. Virtual so that tests can
    // watch the run's hiding tests.
    virtual bool hides(SPatternProperties& earlier, const SPatternProperties& later);

    // Clears the used mark of every cached record.
    void clear_used_marks();
    // Removes every cached record whose used mark is clear.
    void prune_cache();

    // Number of cached records.
    int cache_count() const { return m_cache.Count(); }
    // Number of mask-list compilations the detector asked for since construction.
    std::uint64_t compilation_count() const { return m_compilations; }

private:
    using Cache = CZUBDictionary<ZubDescStrE<ZubEnc::wide>, SPatternProperties>;

    Cache m_cache;
    std::uint64_t m_compilations = 0;
};
} // namespace Zub
