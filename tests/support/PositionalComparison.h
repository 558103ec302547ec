// Two byte texts compared end to end by the positional matcher, as the live comparison
// chains them: filtered inputs over the texts (each on an identity space), an indirect
// match space, and a result space holding one change over the whole range; and the
// generator of the substitution-only family. Header-only, for tests, benchmarks and the
// peer driver.
#pragma once

#include "Zub/zublib/sequence/IndirectMatchSpace.h"
#include "Zub/zublib/sequence/PositionalMatchDiffAlgorithm.h"
#include "Zub/zublib/sequence/ResultSpace.h"
#include "Zub/zublib/sequence/ShiftedCoordinateSpace.h"
#include "Zub/zublib/sequence/TChangeList.h"
#include "Zub/zublib/sequence/TextFilteredInput.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "Zub/zublib/text/ZubIODescTextEnumerator.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "tests/support/LCSInputs.h"

#include <random>
#include <string>
#include <vector>

namespace vindle_test
{

// A filtered input over `text`, standing on an identity space.
inline ZubSmartPtr<Zub::Differentiation::Seq::TextFilteredInput>
filtered_input(const ZubSmartPtr<ZubTextEnumerator>& text)
{
    using namespace Zub::Differentiation::Seq;
    ZubSmartPtr<TextFilteredInput> input(new TextFilteredInput());
    input->set_source(text, ZubSmartPtr<ICoordinateSpace>(new ShiftedCoordinateSpace()));
    return input;
}

inline ZubSmartPtr<ZubTextEnumerator> byte_text(const std::string& bytes,
                                                EEncoding encoding = ZubEnc::raw_bytes)
{
    return ZubSmartPtr<ZubTextEnumerator>(new ZubDescStrTextEnumerator(
        ZubDescStr(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                   static_cast<std::uint32_t>(bytes.size() /
                                              ZubMbcsTool::get_code_unit_size(encoding)),
                   encoding)));
}

// One comparison of two inputs over [0, length) on each side.
struct PositionalRun
{
    using Range = Zub::SRange2<unsigned long long>;

    struct NoTask final : Zub::Differentiation::Seq::ResultSpace::DetailingTask
    {
        uint64_t get_progression_as_source_text() const override { return 0; }
    };

    PositionalRun(ZubSmartPtr<Zub::Differentiation::Seq::Input> side0,
                  ZubSmartPtr<Zub::Differentiation::Seq::Input> side1, const Range& zone)
        : space(new Zub::Differentiation::Seq::ResultSpace()),
          match(new Zub::Differentiation::Seq::IndirectMatchSpace())
    {
        using namespace Zub::Differentiation::Seq;
        inputs[0] = side0;
        inputs[1] = side1;
        TChangeList whole;
        SChange all(zone.start[0], zone.start[1], zone.end[0], zone.end[1]);
        all.set_needs_details(true);
        all.set_detail_level(1);
        whole.append(all);
        space->initialize(0, 1, whole, zone);
        int32_t algorithm = 0;
        space->next_detailing_request(request, algorithm, &task);
        match->set_coordinate_spaces(side0->get_coordinate_space(), side1->get_coordinate_space());
        request.stretch = match->map_to_algorithm_space(request.change);
    }

    PositionalRun(const std::string& a, const std::string& b)
        : PositionalRun(ZubSmartPtr<Zub::Differentiation::Seq::Input>(
                            filtered_input(byte_text(a)).pointer()),
                        ZubSmartPtr<Zub::Differentiation::Seq::Input>(
                            filtered_input(byte_text(b)).pointer()),
                        Range(0, 0, a.size(), b.size()))
    {
    }

    // Another match space in place of the run's own (the request is in the same identity
    // coordinates).
    void set_match_space(const ZubSmartPtr<Zub::Differentiation::Seq::IndirectMatchSpace>& space)
    {
        space->set_coordinate_spaces(inputs[0]->get_coordinate_space(),
                                     inputs[1]->get_coordinate_space());
        match = space;
    }

    ZubError run(Zub::Differentiation::Seq::DiffAlgorithm& algorithm,
                 Zub::IProgressW* progress = nullptr, ZubRunnableBreaker* breaker = nullptr)
    {
        Zub::Differentiation::Seq::Input* const sides[2] = {inputs[0].pointer(),
                                                            inputs[1].pointer()};
        ZubSmartPtr<Zub::Differentiation::Seq::DiffAlgorithm::SAddendum> addendum;
        return algorithm.differentiate(sides, request, match.pointer(), space.pointer(),
                                       progress ? progress : &no_progress, breaker, &addendum);
    }

    // The replacements collected; `changes` receives the finest changes of all of them.
    uint32_t collect(std::vector<Range>& changes)
    {
        CZUBList<Zub::Differentiation::Seq::ResultSpace::SAssociationChanges> out;
        space->collect_association_changes(out);
        changes.clear();
        uint32_t replacements = 0;
        for (auto it = out.Begin(); it != out.End(); ++it, ++replacements)
            for (uint32_t i = 0; i < it.node()->value.changes.nb_elem(); ++i)
                changes.push_back(it.node()->value.changes[i]);
        return replacements;
    }

    struct NoProgress final : Zub::IProgressW
    {
        void set_value(uint64_t) override {}
    } no_progress;
    NoTask task;
    ZubSmartPtr<Zub::Differentiation::Seq::Input> inputs[2];
    Zub::Differentiation::Seq::SComparisonRange request;
    ZubSmartPtr<Zub::Differentiation::Seq::ResultSpace> space;
    ZubSmartPtr<Zub::Differentiation::Seq::IndirectMatchSpace> match;
};

// B rebuilt from A's unchanged stretches and B's changed ones.
inline std::string rebuilt(const std::string& a, const std::string& b,
                           const std::vector<PositionalRun::Range>& changes)
{
    std::string out;
    unsigned long long kept_from = 0;
    for (const auto& c : changes)
    {
        out.append(a, kept_from, c.start[0] - kept_from);
        out.append(b, c.start[1], c.end[1] - c.start[1]);
        kept_from = c.end[0];
    }
    return out.append(a, kept_from, std::string::npos);
}

// A file read block by block through its descriptor, as the binary comparison reads it;
// `text` is empty when the file cannot be opened or measured.
struct FileText
{
    explicit FileText(const char* path, std::uint32_t block = 1u << 20)
        : file(ZubDescStr(reinterpret_cast<const std::uint8_t*>(path),
                          static_cast<std::uint32_t>(std::char_traits<char>::length(path)),
                          ZubEnc::utf8))
    {
        if (file.Open(CZUBFile::access_read | CZUBFile::flag_open_existing).code() != 0)
            return;
        text = ZubSmartPtr<ZubTextEnumerator>(new ZubIODescTextEnumerator(&file, block));
        length = text->get_length();
        if (length == ZUB_TEXT_NO_POSITION)
            text.empty();
    }
    CZUBFile file;
    ZubSmartPtr<ZubTextEnumerator> text;
    unsigned long long length = 0;
};

// n distinct lines against a copy where each line is, with probability `fraction`,
// replaced by a line of the same length (one to three characters changed).
inline SGeneratedPair same_length_family(uint64_t seed, size_t n, double fraction)
{
    std::mt19937_64 rng(seed);
    uint64_t serial = 0;
    SGeneratedPair pair;
    pair.a = distinct_lines(rng, n, serial);
    pair.b = pair.a;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (std::string& line : pair.b)
    {
        if (unit(rng) >= fraction)
            continue;
        for (int edits = 1 + int(rng() % 3); edits > 0; --edits)
        {
            char& c = line[rng() % line.size()];
            c = c == '#' ? '%' : '#';
        }
    }
    return pair;
}

} // namespace vindle_test
