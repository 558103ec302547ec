// Zub::Differentiation::DynamicText::DiffController: keeps the differences
// between several texts (files) up to date while they change. It holds text
// associations, each with one side per file and, for every files pair it
// follows, a built-in diff excerpt: the change list of the two sides cut by
// breakpoints (the pair's applicable links) into range statuses that say what
// must be compared. Dependent pairs, whose changes a master imposes, also have
// a dependent excerpt per association. Batches of new-differences events go to
// the receivers of each pair.
//
// This header holds the class, its nested records (annotated objects,
// excerpts, files pair, comparison scope, event) and the receiver interfaces;
// DiffControllerModel.cpp the receivers, dispatch, lookup and couples order,
// DiffExcerpts.cpp the excerpts and statuses, DiffControllerFiles.cpp the
// per-file state kept for comparisons in flight, the carrying of results
// through edits, pair clearing, walks and predicates, DiffTextSplices.cpp
// what an edit of one file does to the excerpts, PositionedItemsCheck.cpp the
// check and dump of one file's positioned items, DiffItemRegistry.cpp the lookups by
// identifier and the definition of associations, DiffMarkers.cpp markers, walks over the
// nesting of associations and positions mapped through a pair.
//
// Units: positions are unsigned 64-bit item indices; change indices unsigned
// 32-bit; ranges half-open. Ownership: the controller owns its associations
// (which own their sides and excerpts), its files and pairs (a pair owns its
// links and demands; an association's list of links only refers to them);
// receivers are not owned. Threads: the controller's (main) thread only.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/CombStorageS.h"
#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/GapStorage.h"
#include "Zub/zublib/core/IOnDemandStreamRestartStates.h"
#include "Zub/zublib/core/SortedGapStorage.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubFixedStartStorage.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubRunnableProviderTask.h"
#include "Zub/zublib/core/ZubSemaphoreRunnableEndSignalerT.h"
#include "Zub/zublib/core/ZubThreadPool.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "Zub/zublib/dynamic/AlgorithmsController.h"
#include "Zub/zublib/dynamic/PositionArrayReplacement.h"
#include "Zub/zublib/dynamic/PositionedTextItems.h"
#include "Zub/zublib/dynamic/SCouple.h"
#include "Zub/zublib/sequence/AssociationListOverChangeList.h"
#include "Zub/zublib/sequence/Associator.h"
#include "Zub/zublib/sequence/ESpliceLocation.h"
#include "Zub/zublib/sequence/ResultSpace.h"
#include "Zub/zublib/sequence/SingleChangeList.h"
#include "Zub/zublib/sequence/SRange2.h"
#include "Zub/zublib/sequence/SRangeDyn.h"
#include "Zub/zublib/sequence/ShiftedCoordinateSpace.h"
#include "Zub/zublib/sequence/TChangeList.h"
#include "Zub/zublib/text/ZubTextEnumeratorExcerpt.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace Zub::Differentiation::DynamicText
{

// Makes the demands for differences that meet a range active again.
class IDemandsActivator
{
public:
    virtual ~IDemandsActivator() = default;
    virtual void da_reactivate_demands(int files_pair,
                                       const Zub::SRange2<unsigned long long>& range) = 0;
    virtual void da_reactivate_demands(int file, const Zub::SRange1<unsigned long long>& range) = 0;
};

class DiffController : public ZubCountedRunnable<ZubWatchableForwarder<ZubRunnable>>,
                       public Seq::Associator::CouplesOrderer,
                       public IDemandsActivator
{
public:
    class SAnnotatedTextAssociation;
    class DiffEvents;
    // Preparation of the compared texts (DiffPreparationTasks.h).
    struct SReparsePoint;
    struct SAssociationParsingInformation;
    class AssociationReparsePointsHandler;
    struct SPreparedTextEntry;
    struct SFileTextPreparationInformation;
    class SPreparationTask;
    class PreparationTasksProvider;
    // Comparison tasks (DiffComparisonTasks.h).
    struct SCollectedResult;
    class SComparisonTask;
    class ComparisonTasksProvider;
    using SCoord = SPositionedTextItem::SCoord;
    using SegmentedCoord = SPositionedTextItem::SegmentedCoord;
    using Segmentation = SPositionedTextItem::Segmentation;
    using ChangeListPtr = ZubSmartPtr<Seq::TChangeList>;

    // ---- Range statuses and excerpts ---------------------------------------------------

    // What is known of one range of an excerpt. Flags: bits 0-1 a two-bit
    // state (1: never offered for comparison), bit 2 some changes need
    // details ([first_change, end_change) then holds them), bit 3 must be
    // compared (nothing known), bit 4 busy (a launched comparison covers it).
    struct SDiffRangeStatus
    {
        static constexpr uint32_t state_mask = 3;
        static constexpr uint32_t needs_details_bit = 4;
        static constexpr uint32_t must_compare_bit = 8;
        static constexpr uint32_t busy_bit = 16;

        uint32_t flags = 0;
        uint32_t first_change = 0;
        uint32_t end_change = 0;

        bool operator==(const SDiffRangeStatus&) const = default;
    };
    // Status i covers breakpoint i - 1 (the sides' starts for 0) to
    // breakpoint i (the ends for the last); the first always exists.
    struct SStatusGapStorage final : GapStorage<SDiffRangeStatus>
    {
    };
    using SDiffRangeStatuses = ZubFixedStartStorage<SDiffRangeStatus, 1, SStatusGapStorage>;
    using Breakpoints =
        SortedGapStorage<SegmentedCoord*, SPositionedTextItem::BreakpointsCoordComparator>;

    // Of a compared or dependent pair in one association. Breakpoints are the
    // first-side coordinates of the pair's applicable links inside the
    // association, ordered on the pair's first file (their opposite
    // coordinates on the second). The change list is held relative to an
    // origin (the sides' starts at the last access) and may be shared with
    // running comparisons: writers copy a shared list first.
    struct SBuiltInDiffExcerpt
    {
        SBuiltInDiffExcerpt() { statuses.insert(0, SDiffRangeStatus()); }

        SDiffRangeStatuses statuses;
        ChangeListPtr changes;
        Breakpoints breakpoints;
    };
    struct SDependentDiffExcerpt
    {
        SDependentDiffExcerpt() { statuses.insert(0, SDiffRangeStatus()); }

        SDiffRangeStatuses statuses;
        ChangeListPtr changes;
        uint32_t word = 0;
    };

    // ---- Annotated objects -------------------------------------------------------------

    // A side with the associations that contain its start and its end.
    class SAnnotatedTextAssociationSide : public STextAssociationSide
    {
        wxDECLARE_ABSTRACT_CLASS(SAnnotatedTextAssociationSide);

    public:
        SAnnotatedTextAssociationSide() = default;

        // Also false while no container was found (bit 0 of container_flags).
        bool is_applicable() const override;
        STextAssociation* get_container(const SCoord& c, int file) const override;
        STextAssociationSide* get_container_side(const SCoord& c, int file) const override;

        SAnnotatedTextAssociation* start_container = nullptr;
        SAnnotatedTextAssociation* end_container = nullptr;
        uint32_t container_flags = 0;
    };

    // A link with its two sides' containers. word: bits 0-3 inapplicability
    // flags, bits 4-19 the index of the files pair whose excerpt it belongs
    // to (0xFFFF: none).
    class SAnnotatedSynchronizationLink : public SSynchronizationLink
    {
        wxDECLARE_ABSTRACT_CLASS(SAnnotatedSynchronizationLink);

    public:
        static constexpr uint32_t inapplicable_mask = 0xF;
        static constexpr uint32_t excerpt_shift = 4;

        SAnnotatedSynchronizationLink() = default;

        bool is_applicable() const override { return (word & inapplicable_mask) == 0; }
        STextAssociation* get_container(const SCoord& c, int file) const override;
        STextAssociationSide* get_container_side(const SCoord& c, int file) const override;
        int files_pair() const { return int((word >> excerpt_shift) & 0xFFFF); }
        void set_files_pair(int pair)
        {
            word = (word & ~(0xFFFFu << excerpt_shift)) | (uint32_t(pair & 0xFFFF) << excerpt_shift);
        }

        void* data = nullptr;
        SAnnotatedTextAssociation* first_container = nullptr;
        SAnnotatedTextAssociation* second_container = nullptr;
        uint32_t word = 0xFFFFu << excerpt_shift;
    };

    // A demand with the scheduler's state.
    class SAnnotatedDemandForDifferences : public SDemandForDifferences
    {
        wxDECLARE_ABSTRACT_CLASS(SAnnotatedDemandForDifferences);

    public:
        SAnnotatedDemandForDifferences() = default;

        // Higher priority first, then lower pair, then earlier creation.
        struct CmpPtrByPrio
        {
            bool operator()(const SAnnotatedDemandForDifferences* a,
                            const SAnnotatedDemandForDifferences* b) const
            {
                if (a->priority != b->priority)
                    return a->priority > b->priority;
                if (a->files_pair != b->files_pair)
                    return a->files_pair < b->files_pair;
                return a->sequence < b->sequence;
            }
        };

        // The progress marker: the scan for work starts at this coordinate (untagged) or
        // after it (tagged); 1 for none.
        uintptr_t resume_position = 1;
        bool scheduled = false;
        bool inactive = false;
        bool deactivate_when_satisfied = true;
        int32_t scheduler_value = 0;
        int files_pair = -1;
        // Creation order within the controller (the last tie-break of the order).
        unsigned long long sequence = 0;
    };

    // An association with its sides (one slot per file, owned, null when the
    // file takes no part), one built-in excerpt per files pair, one dependent
    // excerpt per dependent index, and the links inside it (not owned).
    class SAnnotatedTextAssociation : public STextAssociation
    {
        wxDECLARE_ABSTRACT_CLASS(SAnnotatedTextAssociation);

    public:
        SAnnotatedTextAssociation() = default;

        STextAssociation* get_container(const SCoord& c, int file) const override;
        STextAssociationSide* get_container_side(const SCoord& c, int file) const override;
        Zub::SRange1<unsigned long long> get_range(int file, const SCoord& c) const override;

        SAnnotatedTextAssociationSide* side(int file) const
        {
            return file >= 0 && size_t(file) < sides.size() ? sides[file].get() : nullptr;
        }
        bool has_applicable_side(int file) const;
        bool has_applicable_side_in_pair(int first_file, int second_file) const;
        int count_sides() const;
        void delete_side(int file);
        // Empties every slot without destroying the sides.
        void clear_sides();

        std::vector<std::unique_ptr<SAnnotatedTextAssociationSide>> sides;
        // Its node in the controller's `associations`, so that removal takes no search.
        CZUBListNode<SAnnotatedTextAssociation>* node = nullptr;
        std::vector<std::unique_ptr<SBuiltInDiffExcerpt>> built_in_excerpts;
        std::vector<std::unique_ptr<SDependentDiffExcerpt>> dependent_excerpts;
        CZUBList<SAnnotatedSynchronizationLink*> links;
    };

    // ---- Files, pairs, scope, events ---------------------------------------------------

    // One text replacement recorded for the comparisons in flight (signed
    // 64-bit start, removed and inserted lengths).
    struct SAction
    {
        long long start = 0;
        long long removed = 0;
        long long inserted = 0;

        bool operator==(const SAction&) const = default;
    };

    // The offset of a file's end sentinel, past every real position.
    static constexpr unsigned long long end_sentinel_offset = 4611686018427387903ull;

    // One file of the comparison: its text, its positioned items (ordered by
    // the sided hierarchical order of that file) and what the comparisons in
    // flight need to carry their results onto the current text: the
    // replacements applied since the first of them started, and one
    // replacement of the older text equivalent to all of them.
    struct SFileInformation
    {
        SFileInformation();
        SFileInformation(const SFileInformation&) = delete;
        SFileInformation& operator=(const SFileInformation&) = delete;
        ~SFileInformation();

        ZubSmartPtr<ZubTextEnumerator> text;
        // Chooses how the text-replacement handlers move the file's coordinates.
        bool tracking = false;
        ZubSmartPtr<ZubRefCounted> tagged_reference;
        SegmentedCoord end_sentinel;
        Segmentation segmentation;
        CombStorage<SAction> recorded_actions;
        SAction combined_action;
        bool second_flag = false;
        ZubSmartPtr<ZubTextEnumeratorExcerpt> text_excerpt;
        std::vector<std::unique_ptr<wxObject>> nodes;
        // Launched comparisons whose files pair contains this file.
        int busy_comparisons = 0;
        // Equal-length parts of a splice overwrite the text in place (no coordinate moves).
        bool overwrite = false;
        // Decreased by (inserted - removed) at every splice.
        long long splice_counter = 0;
    };

    // A pair of files followed by the controller. Owns its links and its
    // demands (active, then inactive lists).
    struct SFilesPair
    {
        SFilesPair() = default;
        SFilesPair(const SFilesPair&) = delete;
        SFilesPair& operator=(const SFilesPair&) = delete;
        ~SFilesPair();

        bool is_free = true;
        CZUBList<SAnnotatedSynchronizationLink*> links;
        CZUBList<SAnnotatedDemandForDifferences*> active_demands;
        CZUBList<SAnnotatedDemandForDifferences*> inactive_demands;
        int marker_a = -1;
        int marker_b = -1;
        int first_file = -1;
        int second_file = -1;
        CZUBList<DiffEvents*> receivers;
        // -1 for a compared pair; else its dependent excerpt in every association.
        int dependent_index = -1;
        // The pair's automatic whole-file demand, all ones when it has none.
        unsigned long long automatic_demand = ~0ull;
    };

    // What one launched comparison covers. pair: low 16 bits the files pair,
    // bit 16 the scope lies in the dependent excerpt. start: the owner of
    // breakpoint status_index - 1, null for status 0.
    struct SComparisonScope
    {
        static constexpr uint32_t dependent_bit = 1u << 16;

        SAnnotatedTextAssociation* association = nullptr;
        SPositionedTextItem* start = nullptr;
        uint32_t pair = 0;
        int32_t status_index = 0;
        uint32_t status_flags = 0;
        uint32_t first_change = 0;
        uint32_t end_change = 0;
    };

    // New differences in one excerpt: the edit of its change list (first,
    // removed, inserted), the text range they cover (starts then ends), and
    // what caused them. flags, set by dispatch_new_differences: bit 0 last
    // event of this association in the batch, bit 1 last of this excerpt,
    // bit 2 last of the batch.
    struct SNewDifferencesEvent
    {
        static constexpr uint32_t last_of_association = 1;
        static constexpr uint32_t last_of_excerpt = 2;
        static constexpr uint32_t last_of_batch = 4;

        SAnnotatedTextAssociation* association = nullptr;
        uint32_t files_pair : 16 = 0;
        uint32_t flags : 3 = 0;
        uint32_t first = 0;
        uint32_t removed = 0;
        uint32_t inserted = 0;
        Zub::SRange2<unsigned long long> range;
        int edited_file = -1;
        long long replacement_start = 0;
        long long replacement_removed = 0;
        long long replacement_inserted = 0;
        bool edited = false;
    };

    class DiffEvents
    {
    public:
        virtual ~DiffEvents() = default;
        virtual void de_new_differences(const SNewDifferencesEvent&) {}
    };

    class ObjectsEvents
    {
    public:
        virtual ~ObjectsEvents() = default;
        virtual void de_association_side_altered(SAnnotatedTextAssociation*, int) {}
        virtual void de_object_added_or_removed(SIdentifiedTextItem*, bool) {}
        // The text of file was edited by replacement inside, around or
        // before association's side there, whose range is now side_range.
        virtual void de_spliced_text(int /*file*/, SAnnotatedTextAssociation* /*association*/,
                                     const Zub::PositionArray::SReplacement<long long>& /*replacement*/,
                                     Seq::ESpliceLocation /*location*/,
                                     const Zub::SRange1<unsigned long long>& /*side_range*/)
        {
        }
    };

    struct SToDiff
    {
        unsigned long long association = 0;
        int files_pair = -1;
        int status_index = -1;
    };

    struct SError
    {
        int code = 0;
        ZubDescStr description;
    };

    // One algorithm with what it needs: the model match space every task copies and the
    // input kind its sides must have (may be empty).
    struct SIdentifiedDiffAlgorithm
    {
        uint32_t code = ~0u;
        ZubSmartPtr<Seq::DiffAlgorithm> algorithm;
        ZubSmartPtr<Seq::TextSeqInput> input_encapsulation;
        ZubSmartPtr<Seq::IndirectMatchSpace> match_space;
    };
    // A comparison's algorithms: its main code first, then its detailing sub-algorithms.
    using AlgorithmsTable = FixedStorage<SIdentifiedDiffAlgorithm>;

    // Members, then `reset`, then `set_up_providers` (the pool's two workers start, one
    // running the provider task); a failure stops what was started and propagates.
    DiffController();
    ~DiffController() override;

    // ---- On/off switch, re-initialisation, errors (DiffControllerLifecycle.cpp) ----------

    // The previous state. Switching on runs `dispatch_demands`; switching off stops and
    // waits for every comparison and preparation (`stop_comparisons` (-1)) before returning.
    // No change of state does nothing else.
    bool set_active(bool on);
    void deactivate() { set_active(false); }
    // Stops and waits for all work, then `reset` and `set_up_providers`: identifiers start
    // again at 1 and every association is gone.
    void reinitialise();
    // Under the error lock: frees `list`'s content, then moves the controller's errors into
    // it. Any thread; `add_error` is the other holder of the lock.
    void take_errors(CZUBList<SError>& list);

    // A record handed down through couple and object removals (the merge binding makes one
    // per change of controller or schema). Counted (atomic); the last release frees it.
    // Nothing stores into its list yet.
    class RestoreInformation
    {
    public:
        RestoreInformation() = default;
        RestoreInformation(const RestoreInformation&) = delete;
        RestoreInformation& operator=(const RestoreInformation&) = delete;

        void add_ref() { m_count.fetch_add(1, std::memory_order_relaxed); }
        // True when this release freed the record.
        bool release()
        {
            if (m_count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
                return false;
            delete this;
            return true;
        }
        int32_t get_ref_count() const { return m_count.load(std::memory_order_acquire); }

        // Identifiers of the items removed while the record lives.
        CZUBList<unsigned long long> identifiers;

    private:
        ~RestoreInformation() = default;

        std::atomic<int32_t> m_count{0};
    };

    // ---- Item registry and association definition (DiffItemRegistry.cpp) ---------------

    // The registered item of each kind, or null (also for an item of another kind, in every
    // build). With a file, an association without an applicable side there is null too.
    SAnnotatedTextAssociation* get_association(unsigned long long identifier,
                                               int file = -1) const;
    SAnnotatedDemandForDifferences* get_demand(unsigned long long identifier) const;
    SAnnotatedSynchronizationLink* get_link(unsigned long long identifier) const;
    // Defines the association of `description` (its identifier; all ones allocates one) or
    // redefines it: codes and flag bits 0 to 2 are taken unless both codes and bits 0 and 1
    // are unchanged; a changed code or bit 1 resets its excerpts of every pair it covers and
    // reactivates that pair's demands over it (not while bit 1 is set). Then the objects
    // receivers hear of a new association, then the new differences go out. The identifier.
    // 1003 "reusing object key for object of different type!" (nothing changed) when the
    // identifier names another kind of item.
    unsigned long long set_association(const STextAssociation& description);
    // `out` = a copy of the association's changes for files_pair (empty when it has none
    // yet). 1003 "bad association ID or couple in compute_patch" when there is no such
    // association, pair, or applicable side on either file of the pair.
    void compute_patch(unsigned files_pair, unsigned long long identifier,
                       Seq::TChangeList& out);

    // ---- Markers, nesting, mapping (DiffMarkers.cpp) -------------------------------------

    // A reference to one registered coordinate of a file, tagged in its two low bits: 1 the
    // new coordinate goes beside it, 0 inside the item that owns it, at it. Values below 4
    // designate nothing; the null marker is 1. Valid until the next change of the
    // coordinates of its file.
    using Marker = uintptr_t;
    static constexpr Marker null_marker = 1;
    static constexpr Marker neighbour_tag = 1;
    static Marker tagged_marker(const SegmentedCoord* c)
    {
        return c ? reinterpret_cast<Marker>(c) | neighbour_tag : null_marker;
    }
    static Marker untagged_marker(const SegmentedCoord* c)
    {
        return c ? reinterpret_cast<Marker>(c) : null_marker;
    }
    static SegmentedCoord* marker_coordinate(Marker marker)
    {
        return marker < 4 ? nullptr : reinterpret_cast<SegmentedCoord*>(marker & ~Marker(3));
    }
    static bool is_tagged(Marker marker) { return marker >= 4 && (marker & neighbour_tag) != 0; }

    // The segmentation's iterator on a registered coordinate; 1003 for one not registered.
    static Segmentation::iterator coordinate_iterator(const SegmentedCoord& c);
    // The untagged marker of the end of the association's side in file (inside it, at its
    // end). 1003 "bad key or file in get_marker_for_set_inside" without the association or
    // an applicable side there.
    Marker get_marker_for_set_inside(unsigned file, unsigned long long identifier) const;
    // The tagged markers of the coordinates registered right after the start and after the
    // end of the association's side in file; when the first is the side's end, the second
    // serves for both. Two null markers without the association or a side there.
    void get_association_markers(unsigned file, unsigned long long identifier,
                                 Marker markers[2]) const;
    // The same for the link's two coordinates, its pair's first file first.
    void get_link_markers(unsigned long long identifier, Marker markers[2]) const;
    // The tagged marker of an item's coordinate in file (a link's side there; an
    // association side's start, or its end with `end`), whose enclosing side must be
    // `container` (given) or is stored there (null on entry). 1003 "item does not exist"
    // for no positioned item; 1003 "'after/before' and 'inside' are not coherent" for no
    // coordinate there or another enclosing side.
    Marker get_item_marker(unsigned file, bool end, const SPositionedTextItem*& container,
                           unsigned long long identifier) const;
    // item_identifier all ones: get_marker_for_set_inside; else that item's start marker.
    Marker get_marker(unsigned file, unsigned long long association_identifier,
                      unsigned long long item_identifier) const;
    // A tagged marker for `position` against the range item of file: its start (its end
    // first with `end`) when the position is there; else, by the first coordinate at or
    // after the position: before the item's start, the start's marker (with
    // take_coordinate; null otherwise), after its end likewise the end's; inside it, the
    // end's.
    Marker get_marker_at(unsigned file, bool end, const SPositionedTextRange& item,
                         unsigned long long position, bool take_coordinate) const;
    // The innermost association containing the marker's coordinate in file (null for the
    // null marker or none).
    SAnnotatedTextAssociation* get_enclosing_association(unsigned file, Marker marker) const;
    // The first association met walking file's coordinates from the reference's start
    // backwards or its end forwards (without reference: from the container's start; without
    // either: the root association when applicable in file). With `strict`, an item whose
    // container there is not the expected one (the reference's, else `container`) ends the
    // walk with null; so do the file's first and last coordinates.
    SAnnotatedTextAssociation* find_adjacent_association(unsigned file, bool forward,
                                                         SAnnotatedTextAssociation* container,
                                                         SAnnotatedTextAssociation* reference,
                                                         bool strict) const;
    using AssociationsById = CZUBDictionary<unsigned long long, SAnnotatedTextAssociation*>;
    // Enters the association and every association enclosing it in file.
    void collect_enclosing(unsigned file, SAnnotatedTextAssociation* association,
                           AssociationsById& out) const;
    // The innermost association enclosing both items (an item counts as enclosing itself);
    // null when none, or when it is not an annotated association.
    SPositionedTextItem* find_common_association(const SPositionedTextItem* a,
                                                 const SPositionedTextItem* b) const;
    // The range matching `position` of file across files_pair, in (file, other file) order,
    // through the first association from `association` (the root when null) up the
    // enclosing chain that has a side in the pair's other file: its unchanged stretches and
    // changes for the pair. With none, [position, position] and [0, other file's length].
    Zub::SRange2<unsigned long long> map_position(unsigned file, unsigned files_pair,
                                                  unsigned long long position,
                                                  SAnnotatedTextAssociation* association);
    // The piece of the association's built-in excerpt of files_pair that starts at `link`
    // (from the association's start without link) and ends at the next link or at the
    // association's end: markers = {start on the first file, start on the second, end on
    // the first, end on the second}, each tagged. 1003 for a link not in the excerpt or an
    // association without a side in one of the pair's files.
    void get_link_neighbourhood(SAnnotatedTextAssociation& association, unsigned files_pair,
                                const SAnnotatedSynchronizationLink* link,
                                Marker markers[4]) const;
    // The same bounds on one file of the pair: {start, end}.
    void get_link_neighbourhood(SAnnotatedTextAssociation& association, unsigned files_pair,
                                const SAnnotatedSynchronizationLink* link, unsigned file,
                                Marker markers[2]) const;
    // The listing of file's coordinates and items into `text`; without text, to the trace
    // log when `trace_mask` is enabled (nothing otherwise).
    void dump_file(unsigned file, ZubDescStr* text) const;
    static constexpr const char* trace_mask = "zubdyntextdiff";
    // The coordinates of file; 1003 for a file not declared.
    const Segmentation& file_segmentation(unsigned file) const;

    // One step (threaded) or steps until no work remains or the breaker stops the wait
    // (none: never stops): switches the controller on if it is off, then applies the
    // results, dispatches, and sets `again` while demands are pending or comparisons run.
    // Between steps it waits for a comparison's end in 100 ms slices; it returns when
    // nothing runs (no end can come). Task errors go to the error list, never thrown.
    void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override;
    // The passes `run` has made. Readers holding cursors and pointers into the controller
    // (the rendering sources) record it and, in builds with assertions, refuse to read on
    // once it moved.
    unsigned long long get_step_count() const { return step_count; }

    void get_couples_order(int start_file, const int* files, int nb_files,
                           FixedStorage<SCouple>& couples) override;

    // Reactivates the pair's demands whose range meets the side of the range on the
    // demand's file (DiffDemands.cpp).
    void da_reactivate_demands(int files_pair,
                               const Zub::SRange2<unsigned long long>& range) override;
    // Reactivates, in every pair with the file, the demands on the file that meet the range
    // and every demand on the pair's other file (whose positions cannot be compared with
    // the range).
    void da_reactivate_demands(int file, const Zub::SRange1<unsigned long long>& range) override;

    // ---- Receivers, dispatch, lookup ---------------------------------------------------

    // 1003 for a couple that is not registered, a pair index -1 or a null
    // receiver; a receiver already listed is not added again.
    void add_diff_events(const SCouple& couple, DiffEvents* receiver);
    void remove_diff_events(const SCouple& couple, DiffEvents* receiver);
    void remove_diff_events_everywhere(DiffEvents* receiver);
    void add_objects_events(ObjectsEvents* receiver);
    void remove_objects_events(ObjectsEvents* receiver);
    // Flags the batch (see SNewDifferencesEvent) and sends it in order, each
    // event to its pair's receivers in list order.
    void dispatch_new_differences(CombStorage<SNewDifferencesEvent>& events);
    // The association, link or demand with that identifier, or null.
    SIdentifiedTextItem* find_identified_item(unsigned long long identifier) const;

    // ---- Excerpts and statuses (DiffExcerpts.cpp) --------------------------------------

    static void reset_statuses(SDiffRangeStatuses& statuses, ChangeListPtr& changes);
    // Inserts after status i a copy of it; both get bit 3. The new status.
    static SDiffRangeStatus& split_status(SDiffRangeStatuses& statuses, uint32_t i);
    static void merge_statuses(SDiffRangeStatuses& statuses, uint32_t i);
    static void mark_all_statuses(SDiffRangeStatuses& statuses);
    // Carries the statuses through an edit (first, removed, inserted) of the
    // excerpt's change list at status k; must_compare after a side
    // replacement.
    static void update_status_for_edit(SDiffRangeStatuses& statuses, ChangeListPtr& changes,
                                       uint32_t k, uint32_t first, uint32_t removed,
                                       uint32_t inserted, bool must_compare);
    // The same for an edit over the two-sided range `edited` of the changes.
    static void resynchronize_excerpt(SDiffRangeStatuses& statuses, ChangeListPtr& changes,
                                      const Breakpoints& breakpoints,
                                      const Zub::SPoint2<unsigned long long>& origin,
                                      const Zub::SRange2<unsigned long long>& edited,
                                      uint32_t first, uint32_t removed, uint32_t inserted,
                                      bool must_compare);
    // The status an edit of the changes starting at `start` updates: the one after the
    // breakpoint at that start, or the one holding it.
    static uint32_t status_index_at(const SDiffRangeStatuses& statuses,
                                    const Breakpoints& breakpoints,
                                    const Zub::SPoint2<unsigned long long>& origin,
                                    const Zub::SPoint2<unsigned long long>& start);
    static void set_single_change(SDiffRangeStatuses& statuses, ChangeListPtr& changes,
                                  const Seq::SChange& change);
    // The list, made private to this holder: created when missing, copied
    // when another holder shares it (a running comparison keeps the old one).
    static Seq::TChangeList& own_changes(ChangeListPtr& changes);
    // The change list re-based on origin (created when missing, copied
    // first when shared and moved).
    static ChangeListPtr& get_changes_at_origin(ChangeListPtr& changes,
                                                const Zub::SPoint2<unsigned long long>& origin);
    // Index of the breakpoint equal to c on side 0 or 1, else of the first
    // after it (the count when none).
    static uint32_t find_breakpoint(const Breakpoints& breakpoints, int side,
                                    const SegmentedCoord* c);

    // Pairs in index order: with -1 every pair in use, else every pair with
    // that file.
    std::vector<int> pairs_of_file(int file) const;
    static Zub::SRange2<unsigned long long> get_pair_range(const SAnnotatedTextAssociation& a,
                                                           int first_file, int second_file);
    Zub::SRange2<unsigned long long> get_pair_range(const SAnnotatedTextAssociation& a,
                                                    int files_pair) const;
    ChangeListPtr& get_pair_changes(SAnnotatedTextAssociation& a, int files_pair);
    ChangeListPtr& get_dependent_changes(SAnnotatedTextAssociation& a, int dependent_index,
                                         int files_pair);
    // The list the merge controller reads for a couple of files_pair: the
    // pair's changes, or (only the couple's second side applicable) the
    // holder set to one change over the whole pair range.
    const Seq::IChangeListConst& get_couple_change_list(SAnnotatedTextAssociation& a,
                                                        int files_pair, const SCouple& couple,
                                                        Seq::SingleChangeList& holder);
    // What the merge controller reads of one association: per merged file the side's start
    // and end (0 and 0 without a side), and per couple an association list over the couple's
    // change list within the couple's range (DiffCouplesLists.cpp).
    struct SCouplesAssociationsLists
    {
        struct SHelper
        {
            Seq::SingleChangeList single;
            Seq::AssociationListOverChangeList associations;
        };
        Zub::SRangeDyn<unsigned long long> limits;
        std::vector<std::unique_ptr<SHelper>> helpers;
        std::vector<const IAssociationListConstT<unsigned long long>*> lists;
    };
    Zub::SRangeDyn<unsigned long long> get_files_limits(const SAnnotatedTextAssociation& a,
                                                        const uint32_t* files,
                                                        uint32_t nb_files) const;
    // One list per couple, in couple order; a couple's pair not registered reads no changes.
    void build_couples_associations_lists(SAnnotatedTextAssociation& a, const uint32_t* files,
                                          uint32_t nb_files, const SCouple* couples,
                                          uint32_t nb_couples, SCouplesAssociationsLists& out);
    // The files pair of a couple, -1 when it is not registered.
    int find_couple_pair(const SCouple& couple) const;
    // The record of files pair `files_pair`, null for an index out of range or a slot whose
    // files are not set.
    const SFilesPair* get_files_pair(int files_pair) const
    {
        if (files_pair < 0 || uint32_t(files_pair) >= files_pairs.nb_elem())
            return nullptr;
        const SFilesPair& pair = files_pairs[uint32_t(files_pair)];
        return pair.first_file >= 0 && pair.second_file >= 0 ? &pair : nullptr;
    }
    void set_up_excerpts(SAnnotatedTextAssociation& a, int files_pair, int dependent_index);
    void set_up_pair_excerpts(SAnnotatedTextAssociation& a, int files_pair, int dependent_index,
                              CombStorage<SNewDifferencesEvent>& events);
    void set_up_pair_in_associations(bool set_up, int files_pair, int dependent_index);
    void update_association(SAnnotatedTextAssociation& a, bool force,
                            const STextAssociation& model, IDemandsActivator& activator,
                            const std::vector<int>& pairs,
                            CombStorage<SNewDifferencesEvent>& events);
    void rebase_excerpts_of_file(int file);
    void invalidate_pair_results(SAnnotatedTextAssociation& a, int files_pair);
    void invalidate_association_results(SAnnotatedTextAssociation& a);
    // Takes link out of the breakpoints of its pair and merges the two
    // statuses; the breakpoint index. 1003 when it was not a breakpoint.
    uint32_t note_inapplicable_link(SAnnotatedTextAssociation& a,
                                    SAnnotatedSynchronizationLink& link, int dependent_index);
    bool get_comparison_scope_at(int file, int files_pair, SAnnotatedTextAssociation& a,
                                 const SegmentedCoord* c, SComparisonScope& scope) const;
    int get_dependent_index(int files_pair);
    void resize_excerpts();
    SAnnotatedTextAssociation* create_association(unsigned long long identifier);

    // ---- Files, pairs and edits during comparisons (DiffControllerFiles.cpp) -----------

    // Sets the default coordinate traits of the file's segmentation and
    // registers its end sentinel there.
    static void set_up_file(SFileInformation& info, int file);
    void register_coordinate(int file, SegmentedCoord& c, const Segmentation::iterator* hint);
    ZubSmartPtr<ZubTextEnumerator> get_file_text(int file) const;
    void set_file_tracking(int file, bool tracking);
    // One excerpt over the whole text, made at the first request and kept
    // until the file goes idle; none without text.
    ZubSmartPtr<ZubTextEnumeratorExcerpt> get_text_excerpt(int file);
    // Marks the scope's range status busy (bit 4) or not and counts the
    // comparison in, or out of, both files of its pair.
    void set_busy(const SComparisonScope& scope, bool busy);
    // Without comparisons in flight: drops the text excerpt and the
    // recorded replacements.
    static void release_idle_file(SFileInformation& info);
    // While comparisons are in flight, appends the replacement and folds it
    // into the combined one.
    static void record_action(SFileInformation& info, const SAction& action);
    // Judges a result computed before the recorded edits of its pair's files
    // and carries a valid one onto the current text (its range and changes
    // rewritten). An invalid result is to be dropped: its range is then
    // marked for comparison and the demands over it reactivated.
    void check_result_against_edits(SAnnotatedTextAssociation& a, int files_pair,
                                    Seq::ResultSpace::SAssociationChanges& result, bool& valid);
    unsigned long long next_identifier() { return ++identifier_counter; }
    // Back to a free record: links and demands destroyed (their coordinates
    // unregistered), files and markers -1, no receivers.
    static void clear_files_pair(SFilesPair& pair);

    // The coordinates, in the pair's two files, of breakpoint k of a's
    // excerpt of the pair: the sides' starts for -1, their ends for the
    // breakpoint count. 1003 when a has no side in one of them.
    void get_breakpoint_coordinates(const SAnnotatedTextAssociation& a, int files_pair, int k,
                                    const SegmentedCoord*& first,
                                    const SegmentedCoord*& second) const;
    Zub::SPoint2<unsigned long long> get_breakpoint_positions(const SAnnotatedTextAssociation& a,
                                                              int files_pair, int k) const;

    static bool same_codes_and_flags(const STextAssociation& a, const STextAssociation& b);
    static bool sides_have_same_positions(const STextAssociationSide& a,
                                          const STextAssociationSide& b);
    static bool sides_are_equal(const STextAssociationSide& a, const STextAssociationSide& b);
    static bool range_is_at_side_limits(const Zub::SRange1<unsigned long long>& range,
                                        const STextAssociationSide& side);
    static bool range_strictly_contains_side(const Zub::SRange1<unsigned long long>& range,
                                             const STextAssociationSide& side);
    static bool items_have_same_positions(const SSynchronizationLink& a,
                                          const SSynchronizationLink& b);
    static bool side_is_placed(const STextAssociationSide& side);
    static bool item_is_placed(const SSynchronizationLink& link);

    // Composes two edits of one change list, the second expressed in the
    // indices the first produced (all unsigned 32-bit).
    static Seq::IChangeList::SReplacement compose_edits(const Seq::IChangeList::SReplacement& p,
                                                        const Seq::IChangeList::SReplacement& n);

    // ---- Walks over associations mapped through pairs (DiffControllerFiles.cpp) --------

    // One step of a walk over the associations of a file: the range
    // [start, end) of the file that the step covers, in association, before
    // next (or up to its own side's end when next is null).
    struct SAssociationWalk
    {
        DiffController* controller = nullptr;
        int file = -1;
        int files_pair = -1;
        int pair_files[2] = {-1, -1};
        SAnnotatedTextAssociation* association = nullptr;
        SAnnotatedTextAssociation* next = nullptr;
        unsigned long long start = 0;
        unsigned long long end = 0;
    };
    // A range of a pair's two files (starts, then ends) and the unchanged
    // stretches of the pair that cover it; it keeps the change list they are
    // read from, which writers then copy before changing.
    struct SMappedRange
    {
        Zub::SRange2<unsigned long long> range;
        ChangeListPtr changes;
        std::shared_ptr<Seq::AssociationListOverChangeList> unchanged;
        ZubSmartPtr<IAssociationListConstT<unsigned long long>> associations;
    };
    struct SMappedRanges
    {
        CombStorage<SMappedRange> ranges;
        Zub::SRange2<unsigned long long> bounding;
    };
    // Chooses the mapped ranges a walk collects: x and y both set keep it,
    // both clear keep it up to the caller's limit, mixed answers pass it over.
    class IMappedRangeSelector
    {
    public:
        virtual ~IMappedRangeSelector() = default;
        virtual void select(int files_pair, const SMappedRange& range, bool& x, bool& y) = 0;
    };
    // Moves a walk to its next step.
    class IWalkAdvance
    {
    public:
        virtual ~IWalkAdvance() = default;
        virtual void advance(SAssociationWalk& walk) = 0;
    };

    static void init_association_walk(SAssociationWalk& walk, DiffController* controller,
                                      int file, int files_pair, const int pair_files[2],
                                      SAnnotatedTextAssociation* association,
                                      SAnnotatedTextAssociation* next, unsigned long long start);
    static bool walks_are_at_same_step(const SAssociationWalk& a, const SAssociationWalk& b);
    SMappedRange map_range_through_pair(const SAssociationWalk& walk);
    // Steps walk until it is at the step of end, collecting the selected
    // mapped ranges into collection; bounding grows over those not empty on
    // both sides.
    void collect_mapped_ranges(SAssociationWalk& walk, const SAssociationWalk& end,
                               IMappedRangeSelector& selector, uint32_t limit,
                               Zub::SRange2<unsigned long long>& bounding, IWalkAdvance& advance,
                               SMappedRanges& collection);

    // ---- Check and dump (PositionedItemsCheck.cpp) -------------------------------------

    // Verifies that file's items are in increasing position; with output,
    // writes the dump of its segmentation there instead.
    static void check_positioned_items(const SFileInformation& info, int file,
                                       const DiffController& controller, ZubDescStr* output);

protected:
    // One text edit of a file as the splice code sees it: the replacement,
    // the first registered coordinate of the file at or after its start
    // (none when there is none) and whether the lengths are equal, so that
    // positions need no mapping.
    struct SSplice
    {
        Zub::PositionArray::SReplacement<long long> replacement;
        const SegmentedCoord* anchor = nullptr;
        bool applied = false;
    };

    // ---- Text splices (DiffTextSplices.cpp) --------------------------------------------

    // Appends the event of an edit of a's excerpt of files_pair: caused by an edit of file
    // (its replacement given), or by a comparison's result (file -1, no replacement).
    static void append_event(CombStorage<SNewDifferencesEvent>& events,
                             SAnnotatedTextAssociation& a, int files_pair,
                             const Seq::IChangeList::SReplacement& edit,
                             const Zub::SRange2<unsigned long long>& range, int file,
                             const Zub::PositionArray::SReplacement<long long>* replacement);

    static bool is_after_replacement(const SSplice& r, const SegmentedCoord& c);
    static bool is_before_replacement(const SSplice& r, const SegmentedCoord& c);
    // The position of c once r is applied; inside (optional) tells whether
    // c lies inside the replaced text or at or after the anchor.
    static long long map_through_replacement(const SSplice& r, const SegmentedCoord& c,
                                             bool* inside = nullptr);
    // Splices the edit of file into every excerpt of a's side there.
    void splice_association(int file, const SSplice& r, SAnnotatedTextAssociation& a,
                            CombStorage<SNewDifferencesEvent>& events);
    void splice_pair_excerpt(int file, const SSplice& r, Seq::ESpliceLocation location,
                             SAnnotatedTextAssociation& a, int files_pair,
                             const Zub::SRange1<unsigned long long>& new_range,
                             CombStorage<SNewDifferencesEvent>& events);
    // For the compared pairs of a's re-set side in file: the changes the
    // side replacement touches merged into one that needs details.
    void merge_side_changes(SAnnotatedTextAssociation& a, int file,
                            const Zub::PositionArray::SReplacement<long long>& replacement,
                            CombStorage<SNewDifferencesEvent>& events, bool flag);

    // ---- Preparations and reparse points (DiffPreparationTasks.cpp) -------------------

    // max(L / divisor, floor), L the file's text length (0 without text); a divisor of 0
    // counts as 1.
    unsigned long long get_min_sync_distance(int file) const;
    // The reparse points handler of an association (identifier halves high, low) in file,
    // made on first request and shared while anyone holds it or its cell lives.
    ZubSmartPtr<IOnDemandStreamRestartStates>
    get_reparse_points_handler(int file, SFileTextPreparationInformation& information,
                               uint32_t identifier_high, uint32_t identifier_low) const;

    // ---- Algorithm cache (DiffAlgorithmCache.cpp) ---------------------------------------

    // The cache record of code, asking the algorithms controller once per code; 1003 when it
    // answers an empty algorithm or match space (nothing is kept, so the next lookup asks
    // again).
    const SIdentifiedDiffAlgorithm& get_algorithm(uint32_t code);
    // table = the record of main, then (with_sub) those of its detailing sub-algorithms in
    // the controller's order; the storage is regrown only when too small.
    void fill_algorithms(uint32_t main, bool with_sub, AlgorithmsTable& table);
    // The entry of code, searched from entry 0; 1003 "using un-cached algorithms code N".
    static const SIdentifiedDiffAlgorithm& find_algorithm(const AlgorithmsTable& table,
                                                          uint32_t code);
    // Drops the cached algorithms of the set and invalidates the results that depend on
    // them.
    void apply_invalidation_set(const AlgorithmsInvalidationSet& set);
    void invalidate_all();
    // Borrowed; every cached algorithm and result is dropped.
    void set_algorithms_controller(AlgorithmsController* controller);
    // Appends (code, description) to the error list under its lock; any thread (the
    // comparison tasks report their failures through it).
    void add_error(int code, const ZubDescStr& description);

    // ---- Comparison tasks (DiffComparisonTasks.cpp) -------------------------------------

    using ProvidersList = CZUBList<ZubSmartPtr<ComparisonTasksProvider>>;

    // Stops the comparisons whose pair has `file` (every one for -1) and the file's
    // preparations (every file's for -1), and waits until each has ended.
    void stop_comparisons(int file);
    // Releases the providers the previous call took, empties `results`, then takes the
    // changes of the finished providers (providers not finished only once their collect
    // deadline passed), narrowing the pass to the association and pair first taken; failed
    // providers are removed, finished ones taken out of the list but kept busy until the
    // next call or `release_collected_providers`, so that the edits recorded while they ran
    // are still there when their results are checked. True when something was taken.
    bool collect_results(CZUBList<SCollectedResult>& results);
    // Clears the busy marks of the finished providers collect_results took and releases them.
    void release_collected_providers();
    // Removes the providers only the list still holds; without providers left, comparisons
    // of any priority may be launched again.
    void prune_providers();
    // Clears the busy mark of the provider's scope, unlinks it (from comparison_providers,
    // or from `list`) and releases it.
    void remove_provider(ProvidersList::Node* node);
    void remove_provider(ProvidersList& list, ProvidersList::Node* node);
    // Milliseconds of a clock that never goes back (collection deadlines).
    static uint64_t monotonic_milliseconds();
    using SpaceEndSignaler = ZubSemaphoreRunnableEndSignalerT<Seq::ResultSpace::SResultSpaceEvent,
                                                              Seq::ResultSpace::EventTraits>;
    // Stops the provider, takes it from the provider task and chains `ended` to the end of
    // its result space (posted once its running tasks ended).
    void stop_provider(const ZubSmartPtr<ComparisonTasksProvider>& provider,
                       SpaceEndSignaler& ended);
    // Waits for `count` stopped providers' ends.
    static void wait_for_stopped(SpaceEndSignaler& ended, int count);
    // Stops the providers `concerned` picks, waits for their tasks and removes them; how many.
    int cancel_providers(const std::function<bool(const ComparisonTasksProvider&)>& concerned);

    // ---- Start-up and teardown (DiffControllerLifecycle.cpp) ----------------------------

    using EndSignaler = ZubSemaphoreRunnableEndSignalerT<ZubRunnable*>;

    // The defaults of a new controller: identifiers, switches, the reparse distance, the
    // collect delay, the pool's threads started on first use (`default_thread_count`) and
    // the identity base coordinate space.
    void reset();
    // Deletes the associations and forgets the algorithms controller; then a provider task
    // keeping one runnable per online processor in flight, given to the pool (whose workers
    // start now; one runs the task for the controller's life), the end signaler the
    // providers tell, and a preparation provider, the task's first.
    void set_up_providers();
    // Between two passes with nothing to apply: true at once when the oldest comparison
    // finished or its collect deadline passed; otherwise waits for a comparison's end in
    // 100 ms slices through `breaker` (false when it says stop) and consumes every end
    // signalled meanwhile.
    bool wait_for_comparisons(ZubRunnableBreaker* breaker);
    // Stops and waits for the comparisons and preparations of `file`, drops its prepared
    // texts, applies the results collected so far, prunes the providers and releases what
    // the file kept for comparisons in flight once none involves it.
    void stop_file(int file);
    // Workers the pool starts on first use, read by `reset` (2; tests may set another).
    static int32_t default_thread_count;

    // ---- Applying results (DiffApplyResults.cpp) ----------------------------------------

    // Collects and applies results until none is left: each is checked against the edits
    // made meanwhile (dropped when invalid), marked in the dependent excerpt of a dependent
    // pair, then spliced into the pair's built-in excerpt.
    void apply_comparison_results();
    // One collected result, as `apply_comparison_results` applies each.
    void apply_collected_result(SCollectedResult& result);
    // A master's changes for a dependent pair (1003 "pair without master in
    // impose_differentiation_master" for a compared one): spliced into a's dependent
    // excerpt (`edit` tells how), where the changes that need details and lie on the
    // built-in changes are replaced by those; the result goes to the built-in excerpt as a
    // comparison's would, and the comparisons of the pair's first range are cancelled.
    void impose_differentiation_master(SAnnotatedTextAssociation& a, int files_pair,
                                       const Zub::SRange2<unsigned long long>& range,
                                       CombStorage<Seq::SChange>& changes,
                                       Seq::IChangeList::SReplacement& edit);
    // Stops, waits for and removes the comparisons of a's range status `status_index` of
    // files_pair, and reactivates the demands over that range.
    void cancel_range_comparisons(SAnnotatedTextAssociation& a, int files_pair,
                                  int32_t status_index);
    // Splices `changes` (emptied) over `range` into the built-in excerpt of files_pair in a
    // (a shared list is copied first); when that changes something, one new-differences
    // event and the reactivation of the demands over the range.
    void apply_result(SAnnotatedTextAssociation& a, int files_pair,
                      const Zub::SRange2<unsigned long long>& range,
                      CombStorage<Seq::SChange>& changes, Seq::IChangeList::SReplacement& edit);

    // ---- Demands for differences (DiffDemands.cpp) -----------------------------------------

    using DemandsByPriority =
        std::set<SAnnotatedDemandForDifferences*, SAnnotatedDemandForDifferences::CmpPtrByPrio>;

    // A new active demand at the end of the pair's active list, registered under
    // `identifier` (not yet in the priority tree).
    SAnnotatedDemandForDifferences* create_demand(int files_pair, unsigned long long identifier);
    // A demand like `model` (priority, file, positions) on files_pair: its coordinates are
    // registered (a registered hint gives the place), it resumes at its start and joins the
    // priority tree.
    SAnnotatedDemandForDifferences* add_demand(int files_pair, unsigned long long identifier,
                                               const SDemandForDifferences& model,
                                               const SegmentedCoord* start_hint,
                                               const SegmentedCoord* end_hint);
    // An active demand only resumes at its start again; an inactive one goes back to the
    // tree and the end of the active list.
    void reactivate_demand(SAnnotatedDemandForDifferences& demand);
    void deactivate_demand(SAnnotatedDemandForDifferences& demand);
    // The demand resumes at `reached`; with nothing more to compare it is deactivated when
    // it says so.
    void note_demand_progress(SAnnotatedDemandForDifferences& demand, bool more,
                              const SegmentedCoord* reached);
    // The same with the progress marker `find_work` reported.
    void note_demand_progress(SAnnotatedDemandForDifferences& demand, bool more, Marker reached);
    // The ranges of one file whose applicability changed: positions, starts with the top bit
    // set, ends clear, alternating.
    struct SApplicabilityChangeRange
    {
        static constexpr unsigned long long start_bit = 1ull << 63;

        int file = -1;
        CombStorage<unsigned long long> positions;
    };
    using ApplicabilityChanges = std::vector<SApplicabilityChangeRange>;
    // Appends the range of a's status k in files_pair, on each of the pair's files (the
    // second through the breakpoints' opposite coordinates), to that file's entry (made in
    // file order when missing).
    void record_applicability_change_range(int files_pair, const SAnnotatedTextAssociation& a,
                                           uint32_t k, ApplicabilityChanges& changes);
    // Reactivates the demands over every recorded range, file by file.
    void reactivate_demands_for_applicability_changes(const ApplicabilityChanges& changes);
    // An association side's coordinate in file is going: the file's prepared texts are
    // dropped, and the comparisons of that association on pairs with the file are stopped,
    // waited for and removed.
    void cancel_comparisons_at_removed_coordinate(int file, const SegmentedCoord* coordinate);
    // False at the first pair (free slots included) with an active demand.
    bool has_no_active_demands() const;
    // Summed over the launched comparisons: each one's total is its two ranges' lengths;
    // done is 0 when stopped, the total when finished, else its result space's progress.
    void get_progress(unsigned long long& total, unsigned long long& done) const;

    // ---- The runnable step and the dispatch of demands (DiffDispatch.cpp) ----------------

    // Nothing while the controller is off. Retires the finished comparisons, then (unless
    // comparisons run and the best demand is below `launch_threshold`) takes the demands of
    // the best pending priority in two passes, the first only for demands that need a new
    // preparation, launching at most one comparison per free files pair. Run by every step
    // and by `set_active` (true).
    virtual void dispatch_demands();
    // What `find_work` reports: whether an association needs comparing, and the demand's
    // progress marker after the scan (tagged: the scan resumes after that coordinate).
    struct SWorkProgress
    {
        bool found = false;
        Marker reached = null_marker;
    };
    // The next range of the demand's pair, in the demand's range from its progress marker,
    // that needs comparing: the walk examines the applicable links and association sides of
    // the demand's file and the demand's end (through the association enclosing it) and
    // stops at the first range `get_comparison_scope_at` accepts. No work for a satisfied
    // demand or one whose marker is its end (marker unchanged).
    bool find_work(SAnnotatedDemandForDifferences& demand, SComparisonScope& description,
                   SWorkProgress* progress);
    // The two side records (first file first) of the description's piece: association,
    // bounds of the piece on each file (none without an applicable side there), the
    // impoverishments (the algorithms controller's, then one closing entry restricted to
    // the association's own text) and the input kind.
    void describe_preparation(const SComparisonScope& description, SPreparedTextEntry* records);
    // Completes the record's inputs on `file`: an impoverished input over the file's text in
    // the base coordinate space when it has none; when it has no top input, the input
    // encapsulation of its kind (a plain filtered input when none) over the impoverished
    // one, restricted to the association's own ranges of the piece, with the association's
    // reparse points offered; `built` tells whether a top input was made.
    void prepare_file_text(int file, SPreparedTextEntry& record,
                           SFileTextPreparationInformation& file_entry, bool& built);
    // The association's text on file between the two coordinates (its side's start and end
    // for null), nested applicable sides cut out, as increasing non-empty ranges; empty
    // without a side there.
    void collect_own_ranges(int file, const SAnnotatedTextAssociation& association,
                            const SegmentedCoord* const bounds[2],
                            CombStorage<Zub::SRange1<unsigned long long>>& out) const;
    // Makes `association` the container at `coordinate` on file of the link or association
    // side owning it (nothing when it already is). 1003 "unexpected type of object" for any
    // other owner. `bound` is not read.
    void set_enclosing_association(int file, const SegmentedCoord& coordinate,
                                   SAnnotatedTextAssociation* association, bool bound);
    // The two prepared texts (the pair's first file first) of range `range_index` of the
    // association's excerpt of files_pair, read from position 0 of each side's top input;
    // with `ranges_out`, each side's own ranges appended. Waits for the preparations in
    // 100 ms slices through `breaker` (none: never stops); a refusal cancels the
    // preparations queued here and raises 1004; a failed preparation raises its code. 1003
    // for a bad pair, range or association.
    void prepare_pair_texts(SAnnotatedTextAssociation& association, int files_pair,
                            int range_index, ZubDescStr texts[2],
                            CombStorage<Zub::SRange1<unsigned long long>>* ranges_out,
                            ZubRunnableBreaker* breaker = nullptr);
    // The item registered under the identifier when it is a T, else null (no assertion:
    // for identifiers that callers hand in).
    template <class T>
    T* find_item_of_kind(unsigned long long identifier) const
    {
        SIdentifiedTextItem* item = find_identified_item(identifier);
        return item && item->IsKindOf(wxCLASSINFO(T)) ? static_cast<T*>(item) : nullptr;
    }
    // A fresh identifier: the counter's next value not registered already.
    unsigned long long allocate_identifier();
    // Tells the objects receivers, front to back.
    void notify_object_added_or_removed(SIdentifiedTextItem* item, bool added);

    // Seams until files and pairs are managed: a new file (its index), a new
    // pair record registered under its couple (its index).
    int add_file_record();
    int add_pair_record(int first_file, int second_file, bool dependent);

    // Preparation work for the pool, one information record per file (created with the
    // controller, kept for its whole life).
    ZubSmartPtr<PreparationTasksProvider> preparation_provider;
    AlgorithmsController* algorithms_controller = nullptr;
    CZUBDictionary<uint32_t, SIdentifiedDiffAlgorithm> algorithms_cache{SIdentifiedDiffAlgorithm(),
                                                                        80, 4};
    CZUBList<SToDiff> comparisons_to_report;
    // The launched comparisons, in launch order.
    ProvidersList comparison_providers;
    // Finished comparisons whose results were taken but not yet applied.
    ProvidersList collected_providers;
    // The active demands, best first (a pair's demands leave it before the pair is cleared).
    DemandsByPriority demands_by_priority;
    unsigned long long demand_sequence = 0;
    // The runnable that hands the providers' tasks to the pool (none until it is set up).
    ZubSmartPtr<ZubRunnableProviderTask> providers_task;
    // A provider not finished is collected only this long after its last collection.
    unsigned long long collect_delay = 4611686018427387903ull;
    // The controller's own workers (built by `reset`), the signaler its providers tell when
    // they finish, and the base coordinate space (identity).
    ZubSmartPtr<ZubThreadPool> pool;
    ZubSmartPtr<EndSignaler> end_signaler;
    ZubSmartPtr<Seq::ShiftedCoordinateSpace> base_coordinate_space;
    // Options kept with their defaults; nothing here reads them.
    uint8_t option_group_byte = 0;
    unsigned long long second_limit = 4611686018427387903ull;
    unsigned long long option_value = 0;
    uint8_t option_flags[8] = {};
    int option_int = 0;
    unsigned long long reparse_distance_divisor = 10;
    unsigned long long reparse_distance_floor = 16384;
    uint8_t option_byte = 0;
    unsigned long long identifier_counter = 0;
    unsigned long long root_association_identifier = 0;
    CombStorage<SFileInformation> files;
    CombStorage<SFilesPair> files_pairs;
    CombStorageS<int> dependent_pairs;
    CZUBDictionary<SCouple, int> couples{-1, 80, 4};
    CZUBList<SAnnotatedTextAssociation> associations;
    CZUBDictionary<unsigned long long, SIdentifiedTextItem*> identified_items{nullptr, 80, 4};
    int launch_threshold = -1000;
    unsigned long long step_count = 0;
    uint8_t option_byte_2 = 1;
    bool started = false;
    bool compared_pairs_only = false;
    ZubCriticalSection errors_lock;
    CZUBList<SError> errors;
    CZUBList<ObjectsEvents*> objects_receivers;

public:
    // ---- Editing the comparison (DiffEditing.cpp) ----------------------------------------
    // Every edit checks everything before it changes anything; at its end it re-arms the
    // demands over the ranges whose applicability changed, then tells the objects receivers,
    // then delivers the new differences. Owner's thread only.

    using TextReplacement = Zub::PositionArray::SReplacement<long long>;
    // An edit of file's text (already made in its enumerator): the touched associations'
    // excerpts are spliced, the coordinates follow, the demands over the edit are re-armed.
    // With the file's overwrite flag, the equal-length part is overwritten in place first.
    // 1003 "trying to splice before begin of file" / "trying to splice after end of file"
    // (nothing changed) for a range outside the root side.
    void splice(unsigned file, const TextReplacement& r);
    // An equal-length overwrite of range: no coordinate moves, no spliced-text event; the
    // demands over the range are re-armed.
    void splice_in_place(unsigned file, const Zub::SRange1<unsigned long long>& range);
    // Nothing in the system sets it yet; `set_file_text` clears it.
    void set_file_overwrite(unsigned file, bool overwrite);
    // The length of file's text (0 without text or file).
    unsigned long long file_length(unsigned file) const;
    // Gives the association `side.identifier` (all ones: a new one) its side on file, placed
    // before the two marker coordinates when given (null: none). A changed placement or
    // automatic flag rebuilds the side (the items of its range re-attached); other changed
    // fields are copied in place. The association's identifier.
    unsigned long long set_association_side(unsigned file, const STextAssociationSide& side,
                                            const Marker* before_markers = nullptr);
    // Places the link (identifier all ones: a new one) between the two files of files_pair,
    // its coordinates before the marker coordinates when given (null: none; the pair's
    // first file first). Unchanged positions and markers change nothing; changed ones
    // remove the link and place it again. The link's identifier. 1003 "link.associated not
    // set in set_link" / "link.associated set out of range in set_link" for a position all
    // ones or past its file's length, "couple of link evolving in set_link" for the
    // identifier of another pair's link.
    unsigned long long set_link(unsigned files_pair, const SSynchronizationLink& link,
                                const Marker* before_markers = nullptr);
    // Places a demand on files_pair; an unchanged identifier, file and range change nothing.
    unsigned long long set_demand(unsigned files_pair, const SDemandForDifferences& demand,
                                  const Marker* before_markers = nullptr);
    // Removes the item, or with file >= 0 only that side of an association. 1003 "objects
    // with key <hex> does not exist" for an unknown identifier.
    void remove_object(unsigned long long identifier, RestoreInformation* restore, int file = -1);
    // Stores file's text, growing the files first; a file's first text gives the root
    // association its side over the whole text. Clears the overwrite flag.
    void set_file_text(unsigned file, ZubSmartPtr<ZubTextEnumerator> text);
    // The automatic demand of a pair: priority -1000 on its first file over [0, length + 1].
    unsigned long long create_automatic_demand(unsigned files_pair);
    void remove_automatic_demand(unsigned files_pair);
    // Creates or removes every pair's automatic demand as `no_automatic_demands` says.
    void sync_automatic_demands();
    bool no_automatic_demands = false;

    // Where a link of files_pair at the two positions (the pair's first file first) would go
    // on `file`: the marker of the coordinate it would be registered before, and (when
    // asked) its enclosing association there.
    Marker find_link_insertion_markers(unsigned file, unsigned files_pair,
                                       const unsigned long long positions[2],
                                       SAnnotatedTextAssociation** enclosing = nullptr) const;

protected:
    void check_file_index(unsigned file) const;
    // The association whose side on file will contain [start, end]: with markers, the
    // enclosing associations at them (enclosing[0] at the start marker, [1] at the end
    // one; a missing marker takes the other's); without, the innermost applicable side
    // around the range found from its end, else the root's. Null beyond the text.
    SAnnotatedTextAssociation* find_container_for_range(unsigned file, unsigned long long start,
                                                        unsigned long long end,
                                                        const Marker* markers = nullptr,
                                                        SAnnotatedTextAssociation** enclosing =
                                                            nullptr) const;
    // The innermost association whose applicable side on file holds [start, end], found
    // from the first applicable side met at or after end and climbing; else the root.
    SAnnotatedTextAssociation* innermost_around(unsigned file, unsigned long long start,
                                                unsigned long long end) const;
    // Where a new link goes: on each of the pair's files (first first) its enclosing
    // association and the marker of the coordinate it is registered before; resolved when
    // both files have an enclosing association. 1003 "bad 'before' markers, out of full
    // association" when markers are given and neither file has one there.
    struct SLinkPlacement
    {
        SAnnotatedTextAssociation* enclosing[2] = {nullptr, nullptr};
        Marker markers[2] = {null_marker, null_marker};
        bool resolved = false;
    };
    void check_link_markers(unsigned files_pair, const SSynchronizationLink& description,
                            const Marker* markers, SLinkPlacement& placement) const;
    // Creates and registers the link under identifier (checks made), placed by
    // check_link_markers; an applicable link becomes a breakpoint of its association's
    // excerpt of the pair. `out` = the link; whether it is applicable.
    bool add_link(unsigned files_pair, unsigned long long identifier,
                  const SSynchronizationLink& description, const Marker* markers,
                  SAnnotatedSynchronizationLink*& out, ApplicabilityChanges& changes);
    // The link out of the breakpoints of the association holding it (nothing when none);
    // its range joins `changes`.
    void detach_link(SAnnotatedSynchronizationLink& link, ApplicabilityChanges* changes);
    // Recomputes the link's flags from its containers (bit 1: they differ; bits 2 and 3:
    // its second coordinate before or after the range its first one falls in) and makes an
    // applicable link a breakpoint of its container's excerpt.
    void attach_link(SAnnotatedSynchronizationLink& link);
    // Makes `container` the container of the items of file after `from` up to `to`
    // (exclusive), jumping over nested applicable sides; the range joins `changes`.
    void reattach_items(unsigned file, const SegmentedCoord& from, const SegmentedCoord& to,
                        SAnnotatedTextAssociation* container, ApplicabilityChanges& changes);
    static void add_applicability_range(ApplicabilityChanges& changes, int file,
                                        unsigned long long start, unsigned long long end);
    // Creates a's side on file from the description (coordinates placed by the markers);
    // whether it is applicable.
    bool create_side(unsigned file, SAnnotatedTextAssociation& a, const STextAssociationSide& d,
                     const Marker* markers, ApplicabilityChanges& changes,
                     CombStorage<SNewDifferencesEvent>& events);
    // Removes a's side on file (the association too when it has none left and
    // delete_if_empty); true when the association was deleted.
    bool remove_side(unsigned file, SAnnotatedTextAssociation& a, bool delete_if_empty,
                     ApplicabilityChanges& changes, CombStorage<SNewDifferencesEvent>& events);
    void delete_association(SAnnotatedTextAssociation& a);
    // The edit applied to file's items: touched associations spliced, then (unless applied,
    // an in-place overwrite) the coordinates moved and the file's excerpts rebased; the
    // action recorded for comparisons in flight.
    void splice_text_replacement(unsigned file, const TextReplacement& r, bool applied,
                                 CombStorage<SNewDifferencesEvent>& events);
    // splice_text_replacement, then the demands over the edit re-armed, file_changed, and the
    // new differences delivered.
    void splice_and_deliver(unsigned file, const TextReplacement& r, bool applied);
    // After each splice of file, before its new differences go out: where the files pairs of
    // the file learn of the edit. Nothing here.
    virtual void file_changed(int file);
    // Applicability changes re-armed, then the new differences delivered.
    void deliver_edit(const ApplicabilityChanges& changes,
                      CombStorage<SNewDifferencesEvent>& events);

    friend class MergeController;
};

} // namespace Zub::Differentiation::DynamicText
