// The rendering sources of a live comparison: ordered streams of annotation limits
// (Zub::Text::SAnnotationLimit, in increasing visual position) that the views mix to draw,
// in one file's text, where associations start and end (SidedObjectsRenderingSource), the
// merge's zones of interest (ZonesOfInterestRenderingSource), the changes of one files pair
// (DiffCoupleRenderingSource) and the pair's synchronization links (LinksRenderingSource).
// The first three share SSidedObjectsWalk, the walk over the file's association limits, and
// keep one stack entry per open association.
//
// This header declares the four classes whole. RenderingSourceKinds.cpp holds the kind words
// every producer writes, RenderingSourceStacks.cpp the placement of association limits and
// the zone and change stacks the producers move, LinksRenderingSource.cpp the links source.
// The walk's set-up and steps and the three other sources' set-ups and limit production go
// with the walk (the classes stay abstract until they are there).
//
// Kind word of a limit, from bit 0: bits 0-5 the code (1 association limit, 2 link, 3 change
// of a files pair, 4 zone of interest); bit 6 association side applicable / link applicable
// / change needs details / zone solved; bit 7 association ignored / dependent comparison /
// zone draft; bits 8-15 the files pair (code 3); bits 24-27 the change's shape (1 content
// only in the pair's first file, 2 none there, 3 both); bits 28-31 the couple position (code
// 3) or the zone class (code 4: 0 no differences or undecided, 1 mergeable in favour of a
// side and not draft, 2 otherwise).
//
// Units: positions are unsigned 64-bit item indices of the source's file, visual positions
// SVisualPosition; `object` is the annotated object's address. Ownership: the controllers,
// their associations, links and segmentations are borrowed: a source is read to the end, or
// dropped, within the display operation that built it, before the controller's next step.
// Threads: the controllers' (main) thread only; nothing is locked.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/FixedStorageS.h"
#include "Zub/zublib/core/ZubFixedStartStorage.h"
#include "Zub/zublib/dynamic/DiffController.h"
#include "Zub/zublib/dynamic/MergeController.h"
#include "Zub/zublib/dynamic/SidedPositionsMapper.h"
#include "Zub/zublib/layout/OrderedSource.h"
#include "Zub/zublib/layout/SAnnotationLimit.h"
#include "Zub/zublib/sequence/SChange.h"
#include "Zub/zublib/sequence/SingleChangeList.h"
#include "Zub/zublib/sequence/SRange1.h"
#include "Zub/zublib/sequence/SRange2.h"
#include "Zub/zublib/sequence/SZoneOfInterest.h"

#include <cstdint>

namespace Zub::Differentiation::DynamicText
{

using RenderingLimit = Zub::Text::SAnnotationLimit;
using RenderingSource = Zub::OrderedSource<Zub::Text::SAnnotationLimit>;

// ---- Kind words (RenderingSourceKinds.cpp) ------------------------------------------------

inline constexpr uint32_t association_limit_code = 1;
inline constexpr uint32_t link_code = 2;
inline constexpr uint32_t change_code = 3;
inline constexpr uint32_t zone_code = 4;

// 65 for an applicable side, 1 otherwise; plus 128 for an ignored association.
uint32_t fnAssociationLimitKind(bool applicable, bool ignored);
// 66 for an applicable link, 2 otherwise.
uint32_t fnLinkKind(bool applicable);
// 3 when both sides have content, else 2 when side 0 has none, else 1.
uint32_t fnChangeShape(const Seq::SChange& change);
// 3, plus 64 when the change needs details, plus 128 for a dependent comparison, the pair
// in bits 8-15, the shape in bits 24-27, the couple position in bits 28-31.
uint32_t fnChangeKind(const Seq::SChange& change, bool dependent, int files_pair,
                      int couple_position);
// 0 without differences or with mergeable 2; 1 with mergeable 1 and not draft; else 2.
uint32_t fnZoneClass(const Seq::SZoneOfInterestMetadata& metadata);
// 4, plus 64 when solved, plus 128 when draft, the class in bits 28-31.
uint32_t fnZoneKind(const Seq::SZoneOfInterestMetadata& metadata);

// A source records the controller's step count when it is set up; in builds with
// assertions, reading it after a later step raises 1003 "rendering source read after the
// controller's next step" (its cursors and pointers may be stale). Nothing without them.
void fnCheckRenderingStep(const DiffController& controller, unsigned long long recorded);

// ---- The walk -----------------------------------------------------------------------------

// A limit the walk reports: the coordinate (a position in the file's segmentation), its
// association and whether it starts it. Moving one into another takes its values and leaves
// the moved-from record empty (no segment, no association, not a start); moving a record
// into itself changes nothing.
struct SAssociationLimitRecord
{
    using Cursor = SPositionedTextItem::Segmentation::iterator;
    using Association = DiffController::SAnnotatedTextAssociation;

    Cursor cursor;
    Association* association = nullptr;
    bool is_start = false;

    SAssociationLimitRecord() = default;
    SAssociationLimitRecord(const Cursor& at, Association* a, bool start)
        : cursor(at), association(a), is_start(start)
    {
    }
    SAssociationLimitRecord(const SAssociationLimitRecord&) = default;
    SAssociationLimitRecord& operator=(const SAssociationLimitRecord&) = default;
    SAssociationLimitRecord(SAssociationLimitRecord&& other) noexcept { take(other); }
    SAssociationLimitRecord& operator=(SAssociationLimitRecord&& other) noexcept
    {
        take(other);
        return *this;
    }

    // The absolute position of the coordinate; all ones for a record without coordinate.
    unsigned long long position() const;

private:
    void take(SAssociationLimitRecord& other) noexcept
    {
        if (&other == this)
            return;
        cursor = other.cursor;
        association = other.association;
        is_start = other.is_start;
        other.cursor = Cursor();
        other.association = nullptr;
        other.is_start = false;
    }
};

// The walk over the association limits of one file inside a range. `state`: 0 reporting the
// starts of the associations enclosing the range's start, 1 walking, 2 reporting the ends of
// those still open. `open` is the stack of open associations, innermost last.
struct SSidedObjectsWalk
{
    using ULL = unsigned long long;
    using Association = DiffController::SAnnotatedTextAssociation;
    using Cursor = SAssociationLimitRecord::Cursor;
    using OpenStack = ZubFixedStartStorage<const SPositionedTextItem*, 64,
                                           CombStorage<const SPositionedTextItem*>>;

    SSidedObjectsWalk() = default;
    SSidedObjectsWalk(const SSidedObjectsWalk&) = delete;
    SSidedObjectsWalk& operator=(const SSidedObjectsWalk&) = delete;

    // Defined with the walk's steps: the set-up over [range.start, range.end] of `file`
    // (files_pair -1: every association), the acceptance of an item and the next limit.
    void set_up(DiffController* walked, int walked_file, Seq::FileToRoleMapping& roles,
                const Zub::SRange1<ULL>& walked_range, bool enclosing,
                SidedPositionsMapper::VisualMapping* mapping, bool inapplicable, int pair);
    bool accepts(const SPositionedTextItem* item) const;
    bool next_limit(Cursor& at, bool& is_start, Association*& association);

    // The visual position of the association's start (or end): one position per role of the
    // mapper's order, the association's side start (end) in that role's file, 0 where it has
    // no side, mapped together.
    Zub::Text::SVisualPosition get_limit_visual_position(const Association& association,
                                                         bool start);

    DiffController* controller = nullptr;
    bool emit_enclosing = false;
    bool include_inapplicable = false;
    int file = -1;
    int role = -1;
    int files_pair = -1;
    int pair_files[2] = {-1, -1};
    Zub::SRange1<ULL> range;
    SidedPositionsMapper mapper;
    int state = 0;
    Cursor cursor;
    Cursor cursor_end;
    OpenStack open;
    int open_count = 0;
};

// ---- Sided objects ----------------------------------------------------------------------

// One limit per start and end of the association sides the walk meets in the file.
class SidedObjectsRenderingSource : public RenderingSource
{
public:
    SidedObjectsRenderingSource() = default;

    void set_up(DiffController* controller, int file, Seq::FileToRoleMapping& roles,
                const Zub::SRange1<unsigned long long>& range, bool emit_enclosing,
                SidedPositionsMapper::VisualMapping* mapping, bool include_inapplicable);

    SSidedObjectsWalk walk;
};

// ---- Zones of interest --------------------------------------------------------------------

// The zones of the innermost open association in the file.
class ZonesOfInterestRenderingSource : public RenderingSource
{
public:
    using ULL = unsigned long long;
    using Association = DiffController::SAnnotatedTextAssociation;
    using MergeRecord = MergeController::SMergeAnnotatedTextAssociation;

    // One open association: its merge record, the index in view 0 of the next element to
    // report, and whether that element was opened and not yet closed.
    struct SZoiPosition
    {
        const Association* association = nullptr;
        const MergeRecord* merge = nullptr;
        uint32_t zone_index = 0;
        bool open = false;
    };

    ZonesOfInterestRenderingSource() = default;

    void set_up(MergeController* merge, int file, Seq::FileToRoleMapping& roles,
                const Zub::SRange1<ULL>& range, const bool classes[3], bool agglomerate,
                SidedPositionsMapper::VisualMapping* mapping);

    // Sets up view i, for every role i of `sides`, over the entry's zones on that role's
    // side (groups when `agglomerated`; gaps shown when emit_class[0]), between the
    // association's limits in the role's file. A role whose file the merge does not hold
    // gets an empty view. 1007 without diff controller; 1024 on exhausted memory.
    void set_up_zone_views(const SZoiPosition& entry);
    // A start: a new top entry for the record's association (1003 "Inconsistency found"
    // when the merge controller has no record of it), its views, and its zone index: one
    // element before the one of view 0 that holds the range's start (never below 0).
    void push_zone(const SAssociationLimitRecord& record);
    // An end: the top entry goes, and the views show the new top one again. 1003 when no
    // entry is open.
    void pop_zone(const SAssociationLimitRecord& record);
    // The view of role i (1003 past the views set up).
    const MergeController::CompletedSideView& get_view(uint32_t role_index) const;
    // The element of view 0 a walk entering an association reports from: the lower bound
    // of `start` among the view's sorted limits, then one element before the one that holds
    // the start (gaps shown: the limits frame elements one after the other; else two limits
    // a zone), never below 0.
    static uint32_t first_zone_index(const IObjArrayConst<unsigned long long, unsigned long>& limits,
                                     unsigned long long start, bool gaps_shown);

    SSidedObjectsWalk walk;
    MergeController* merge_controller = nullptr;
    FixedStorageS<unsigned> sides;
    Zub::SRange1<ULL> range;
    bool emit_class[3] = {false, false, false};
    bool agglomerated = false;
    SAssociationLimitRecord current;
    SAssociationLimitRecord next;
    ZubFixedStartStorage<SZoiPosition, 64, CombStorage<SZoiPosition>> zones;
    FixedStorage<MergeController::CompletedSideView> views;
};

// ---- Changes of a files pair ------------------------------------------------------------

// The changes of one files pair in the innermost open association, in the walked file.
class DiffCoupleRenderingSource : public RenderingSource
{
public:
    using ULL = unsigned long long;
    using Association = DiffController::SAnnotatedTextAssociation;

    // One open association: the index of the next change to report, whether that change
    // was opened and not yet closed, and the change list read (an excerpt's, the entry's
    // own one-change list, or the shared empty list). Copies point at their own list.
    struct SDiffPosition
    {
        SDiffPosition() = default;
        SDiffPosition(const SDiffPosition& other) { *this = other; }
        SDiffPosition& operator=(const SDiffPosition& other)
        {
            if (&other == this)
                return *this;
            association = other.association;
            change_index = other.change_index;
            open = other.open;
            single = other.single;
            changes = other.changes == &other.single ? &single : other.changes;
            return *this;
        }

        const Association* association = nullptr;
        uint32_t change_index = 0;
        bool open = false;
        Seq::SingleChangeList single;
        const Seq::IChangeListConst* changes = nullptr;
    };

    DiffCoupleRenderingSource() = default;

    void set_up(DiffController* controller, int pair, int file, Seq::FileToRoleMapping& roles,
                const Zub::SRange2<ULL>& couple_range,
                SidedPositionsMapper::VisualMapping* mapping, int position, bool read_dependent);

    // A start: a new top entry for the record's association, reading the dependent
    // excerpt's changes (with `dependent`) or the built-in ones, or one change over both
    // sides' ranges when the association applies in the pair's second file only; its
    // change index is that of the change at the range's start on `own_side`.
    void push_diff_position(const SAssociationLimitRecord& record);
    // An end: the top entry goes. 1003 when no entry is open.
    void pop_diff_position(const SAssociationLimitRecord& record);

    SSidedObjectsWalk walk;
    bool dependent = false;
    int files_pair = -1;
    int own_side = 0;
    bool is_first = false;
    int couple_position = 0;
    int pair_files[2] = {-1, -1};
    int roles[2] = {-1, -1};
    Zub::SRange2<ULL> range;
    SAssociationLimitRecord current;
    SAssociationLimitRecord next;
    ZubFixedStartStorage<SDiffPosition, 64, CombStorage<SDiffPosition>> positions;
};

// ---- Synchronization links --------------------------------------------------------------

// The links of one files pair whose coordinate in the walked file lies in the walked file's
// side of the range, each once, in coordinate order, as a point (start and end set).
class LinksRenderingSource : public RenderingSource
{
public:
    using ULL = unsigned long long;
    using Cursor = SAssociationLimitRecord::Cursor;

    LinksRenderingSource() = default;

    // `couple_range` gives the pair's first file its start and end at side 0, the second
    // file at side 1. 1003 for a pair that is not registered or a file outside it.
    void set_up(DiffController* walked, int pair, int walked_file, Seq::FileToRoleMapping& roles,
                const Zub::SRange2<ULL>& couple_range,
                SidedPositionsMapper::VisualMapping* mapping);
    bool get_next_event(RenderingLimit& out) override;

    SidedPositionsMapper mapper;
    Cursor cursor;
    Cursor cursor_end;
    int files_pair = -1;
    int other_side = 0;
    int pair_files[2] = {-1, -1};
    int roles[2] = {-1, -1};
    Zub::SRange2<ULL> range;
    Zub::SRange1<ULL> inner_range;
    DiffController* controller = nullptr;
    int file = -1;

private:
    bool m_ended = true;
    unsigned long long m_step = 0;
};

} // namespace Zub::Differentiation::DynamicText
