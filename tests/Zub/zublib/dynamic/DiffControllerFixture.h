// A diff controller whose files, pairs and objects tests set up by hand, and
// helpers that place sides, links and demands in its files' segmentations.
#pragma once

#include "Zub/zublib/dynamic/DiffController.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dynobj_test
{
using namespace Zub::Differentiation::DynamicText;
using Zub::Differentiation::SCouple;
using SCoord = SPositionedTextItem::SCoord;
using SegmentedCoord = SPositionedTextItem::SegmentedCoord;
using Association = DiffController::SAnnotatedTextAssociation;
using Side = DiffController::SAnnotatedTextAssociationSide;
using Link = DiffController::SAnnotatedSynchronizationLink;
using Demand = DiffController::SAnnotatedDemandForDifferences;
using Status = DiffController::SDiffRangeStatus;
using Range2 = Zub::SRange2<unsigned long long>;

class TestController : public DiffController
{
public:
    using DiffController::add_file_record;
    using DiffController::add_pair_record;
    using DiffController::associations;
    using DiffController::compared_pairs_only;
    using DiffController::couples;
    using DiffController::dependent_pairs;
    using DiffController::files;
    using DiffController::files_pairs;
    using DiffController::identified_items;

    explicit TestController(int nb_files = 0)
    {
        for (int i = 0; i < nb_files; ++i)
            add_file_record();
    }

    void da_reactivate_demands(int files_pair, const Range2& range) override
    {
        reactivated.emplace_back(files_pair, range);
    }
    using DiffController::da_reactivate_demands;

    Segmentation& segmentation(int file) { return files[uint32_t(file)].segmentation; }
    uint32_t count(int file)
    {
        uint32_t n = 0;
        for (uint32_t s = 0; s < segmentation(file).nb_segments(); ++s)
            n += segmentation(file).segment(s)->nb_elem();
        return n;
    }
    std::string dump(int file)
    {
        ZubDescStr out;
        check_positioned_items(files[uint32_t(file)], file, *this, &out);
        return std::string(reinterpret_cast<const char*>(out.get_data()), out.get_byte_length());
    }

    std::vector<std::pair<int, Range2>> reactivated;
};

// Files 0, 1 and 2: pair 0 = (0, 1) compared, pair 1 = (0, 2) dependent; associations 1 to
// `count`, each over [0, 100) in every file and set up on both pairs.
class TwoPairsController : public TestController
{
public:
    using DiffController::comparison_providers;
    using DiffController::create_association;
    using DiffController::get_pair_changes;
    using DiffController::set_busy;
    using DiffController::set_up_excerpts;

    explicit TwoPairsController(unsigned long long count);

    std::map<unsigned long long, Association*> association;
};

// Sets the absolute position of an unregistered coordinate, keeping its owner word.
inline void place(SegmentedCoord& c, unsigned long long position)
{
    SCoord v = c.coordinate();
    v.offset = position;
    c.set_position(v);
}

// An unregistered side of a in file over [start, end).
inline Side* loose_side(Association& a, int file, unsigned long long start, unsigned long long end,
                        uint32_t flags = 0)
{
    a.sides[size_t(file)] = std::make_unique<Side>();
    Side* s = a.sides[size_t(file)].get();
    s->flags = flags;
    place(s->start, start);
    place(s->end, end);
    return s;
}

// A side of a in file over [start, end), inside container (or top level),
// registered in the file's segmentation (`controller.segmentation(file)`).
template <class Controller>
Side* add_side(Controller& controller, Association& a, int file,
                      unsigned long long start, unsigned long long end,
                      Association* container = nullptr, uint32_t flags = 0)
{
    auto side = std::make_unique<Side>();
    side->identifier = a.identifier;
    side->start_container = side->end_container = container;
    side->flags = flags;
    place(side->start, start);
    place(side->end, end);
    Side* raw = side.get();
    a.sides[size_t(file)] = std::move(side);
    controller.segmentation(file).register_position(&raw->start);
    controller.segmentation(file).register_position(&raw->end);
    return raw;
}

// A link of files pair p (owned by the pair) at the given positions of the
// pair's two files, inside a, made a breakpoint of a's excerpt of p.
inline Link* add_link(TestController& controller, Association& a, int p, unsigned long long first,
                      unsigned long long second, unsigned long long identifier)
{
    auto& pair = controller.files_pairs[uint32_t(p)];
    auto* link = new Link();
    link->identifier = identifier;
    link->set_files_pair(p);
    link->first_container = link->second_container = &a;
    place(link->first_side, first);
    place(link->second_side, second);
    pair.links.AddTail(link);
    a.links.AddTail(link);
    controller.identified_items[identifier] = link;
    controller.segmentation(pair.first_file).register_position(&link->first_side);
    controller.segmentation(pair.second_file).register_position(&link->second_side);
    auto& excerpt = *a.built_in_excerpts[size_t(p)];
    const long k = excerpt.breakpoints.insert_sorted(&link->first_side);
    DiffController::split_status(excerpt.statuses, uint32_t(k));
    if (pair.dependent_index >= 0)
        DiffController::split_status(a.dependent_excerpts[size_t(pair.dependent_index)]->statuses,
                                     uint32_t(k));
    return link;
}

inline TwoPairsController::TwoPairsController(unsigned long long count) : TestController(3)
{
    add_pair_record(0, 1, false);
    add_pair_record(0, 2, true);
    for (unsigned long long k = 1; k <= count; ++k)
    {
        Association* a = create_association(k);
        for (int f = 0; f < 3; ++f)
            add_side(*this, *a, f, 0, 100);
        set_up_excerpts(*a, 0, -1);
        set_up_excerpts(*a, 1, 0);
        association[k] = a;
    }
}

inline std::string utf8(const ZubDescStr& s)
{
    return std::string(reinterpret_cast<const char*>(s.get_data()), s.get_byte_length());
}

} // namespace dynobj_test
