// Zub::Differentiation::DynamicText::MergeController: the n-way merge over a
// live comparison. For every association of a diff controller it keeps one
// zone list over the files a merge schema merges (side i = the schema's file
// i), marks it pending from the controller's new-differences events and text
// splices, recomputes it in `run` steps that a breaker can cut, gives each zone
// its metadata (differences from the couples' change lists, the schema's
// merge decision, solved and draft from the sides' resolution levels), imposes
// the merged zones on the schema's dependent couples and tells its receivers
// what changed through batches of SMergeEvolution.
//
// MergeController.cpp holds attachment, events, run steps and imposition;
// MergeZoneMetadata.cpp the metadata computer; MergeSideViews.cpp the views
// the rendering sources and the layout read.
//
// Units: positions are unsigned 64-bit item indices, ranges half-open, zone
// indices unsigned 32-bit. Ownership: the diff controller, the schema, the
// agglomerator and the receivers are borrowed; each association's merge state
// is owned and lives from the association's addition (or attachment) to its
// removal (or detachment). Threads: the diff controller's thread only; its
// events arrive synchronously, also during a run step.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/core/ZubTriState.h"
#include "Zub/zublib/dynamic/DiffController.h"
#include "Zub/zublib/dynamic/MergeSchema.h"
#include "Zub/zublib/sequence/SRangeDyn.h"
#include "Zub/zublib/sequence/StylePartioningStorage.h"
#include "Zub/zublib/sequence/StylePartitioning.h"
#include "Zub/zublib/sequence/ZoneListMaintenance.h"
#include "Zub/zublib/sequence/ZoneOfInterestAgglomerates.h"
#include "Zub/zublib/sequence/ZoneOfInterestList.h"

#include <cstdint>
#include <memory>

class ZubRunnableBreaker;

namespace Zub::Differentiation::DynamicText
{

class MergeController
{
public:
    using Association = DiffController::SAnnotatedTextAssociation;
    using ZoneRange = Seq::ZoneRange;

    // A resolution level: bit 0 solved, bit 1 draft. Only level 0 is stored.
    struct SResolutionLevel
    {
        static constexpr uint8_t solved_bit = 1;
        static constexpr uint8_t draft_bit = 2;

        uint8_t bits = 0;
        bool operator==(const SResolutionLevel&) const = default;
    };
    using ResolutionLevels = StylePartitioning<StylePartioningStorage<SResolutionLevel>,
                                               unsigned long long>;

    // One merged file: its text cut into runs of resolution levels.
    struct SSide
    {
        ResolutionLevels levels;
    };

    // The merge state of one association: the groups of its zones (filled
    // only while an agglomerator is set) and the zones.
    struct SMergeAnnotatedTextAssociation
    {
        Seq::ZoneOfInterestAgglomerates agglomerates;
        Seq::ZoneOfInterestList zones;
    };

    // One change of one association's zones. changed: per side, the text
    // range over which zones changed (no arrays: nothing). The edit: from
    // zone first_zone, zones_removed old zones were replaced by
    // zones_inserted new ones. flags bit 0: last evolution of a batch.
    struct SMergeEvolution
    {
        static constexpr uint32_t last_of_batch = 1;

        const Association* association = nullptr;
        ZoneRange changed;
        uint32_t first_zone = 0;
        uint32_t zones_removed = 0;
        uint32_t zones_inserted = 0;
        uint32_t flags = 0;
    };
    // An evolution being accumulated for a run step, with the merge state.
    struct SMergeAssocToUpdate : SMergeEvolution
    {
        SMergeAnnotatedTextAssociation* merge_association = nullptr;
    };

    class MergeEvents
    {
    public:
        virtual void me_merge_evolved(const SMergeEvolution& evolution) = 0;

    protected:
        ~MergeEvents() = default;
    };

    // What the diff controller tells the merge controller; each callback
    // forwards to it.
    class DiffEventsReceiver final : public DiffController::DiffEvents,
                                     public DiffController::ObjectsEvents
    {
    public:
        explicit DiffEventsReceiver(MergeController& owner) : m_owner(&owner) {}
        void de_new_differences(const DiffController::SNewDifferencesEvent& event) override;
        void de_association_side_altered(Association* association, int file) override;
        void de_object_added_or_removed(SIdentifiedTextItem* item, bool added) override;
        void de_spliced_text(int file, Association* association,
                             const Zub::PositionArray::SReplacement<long long>& replacement,
                             Seq::ESpliceLocation location,
                             const Zub::SRange1<unsigned long long>& side_range) override;

    private:
        MergeController* m_owner;
    };

    // Fills zone metadata for the association being updated.
    class ZoiMetadataComputer final : public Seq::ZoneOfInterestList::MetadataComputer
    {
    public:
        explicit ZoiMetadataComputer(MergeController& owner) : m_owner(&owner) {}
        // For (association, merge state): every side's hint back to run 0.
        void prepare(const Association* association, SMergeAnnotatedTextAssociation* merge);
        void compute_metadata(const Seq::SZoneOfInterest& zone,
                              Seq::SZoneOfInterestMetadata& metadata) override;

    private:
        // Solved and draft from the sides' resolution levels over the zone.
        void compute_resolution(const Seq::SZoneOfInterest& zone, Seq::SZoneOfInterestMetadata& m);
        // The state of couple i over the zone; sets the differences and
        // replacement bits it finds.
        ZubTriState compute_couple_state(uint32_t i, const Seq::SZoneOfInterest& zone,
                                         Seq::SZoneOfInterestMetadata& m);

        const Association* m_association = nullptr;
        SMergeAnnotatedTextAssociation* m_merge = nullptr;
        FixedStorage<unsigned long> m_hints;
        MergeController* m_owner;
    };

    // One side of an association's zones (or of their groups). Completed, it
    // shows 2n + 1 elements: element 2i the gap before zone i (from zone
    // i - 1's end, or the side's start, to zone i's start, or the side's end)
    // with metadata 8, element 2i + 1 zone i. Borrows the merge state.
    class CompletedSideView final : public IObjArrayConst<Seq::SZoneOfInterestSide, unsigned long>
    {
    public:
        CompletedSideView() = default;
        void set_up(const SMergeAnnotatedTextAssociation& merge, uint32_t side, bool agglomerated,
                    bool completed, const Zub::SRange1<unsigned long long>& limits);

        Seq::SZoneOfInterestSide operator[](unsigned long i) const override;
        uint32_t nb_elem() const override;
        bool is_empty() const override { return nb_elem() == 0; }
        // The zones (or groups) shown, without gaps.
        const IObjArrayConst<Seq::SZoneOfInterestSide, unsigned long>* inner() const;
        bool is_completed() const { return m_completed; }
        const Zub::SRange1<unsigned long long>& limits() const { return m_limits; }

        // The sorted boundaries of a view's zones (start then end of each),
        // framed by the side's start and end when the view is completed
        // (2n + 2 elements, else 2n).
        class Limits final : public IObjArrayConst<unsigned long long, unsigned long>
        {
        public:
            explicit Limits(const CompletedSideView& view);
            unsigned long long operator[](unsigned long i) const override;
            uint32_t nb_elem() const override { return m_count; }
            bool is_empty() const override { return m_count == 0; }

        private:
            const CompletedSideView* m_view;
            uint32_t m_count;
        };

    private:
        bool m_agglomerated = false;
        bool m_completed = false;
        Zub::SRange1<unsigned long long> m_limits;
        std::unique_ptr<Seq::ZoneOfInterestAgglomerates::SideView> m_groups_view;
        std::unique_ptr<Seq::ZoneOfInterestList::SideView> m_zones_view;
    };

    // An inner boundary sequence framed by a start (element 0) and an end
    // (the last element); borrows the inner sequence.
    class GeneralizedZoneOfInterestsLimitsSideView final
        : public IObjArrayConst<unsigned long long, unsigned long>
    {
    public:
        GeneralizedZoneOfInterestsLimitsSideView(
            const IObjArrayConst<unsigned long long, unsigned long>& inner,
            unsigned long long start, unsigned long long end)
            : m_inner(&inner), m_start(start), m_end(end)
        {
        }
        unsigned long long operator[](unsigned long i) const override;
        uint32_t nb_elem() const override { return m_inner->nb_elem() + 2; }
        bool is_empty() const override { return false; }

    private:
        const IObjArrayConst<unsigned long long, unsigned long>* m_inner;
        unsigned long long m_start;
        unsigned long long m_end;
    };

    MergeController();
    MergeController(const MergeController&) = delete;
    MergeController& operator=(const MergeController&) = delete;
    virtual ~MergeController();

    // Binds to controller and schema, whose couples are already registered
    // with `diff_events_receiver` (the dependent ones from
    // couples_after_equated_only on): both dictionaries emptied, the sides
    // and file map sized, every existing association added, the objects
    // receiver chained. A bound controller is detached first.
    void attach(DiffController* controller, MergeSchema* schema);
    // Unchains both receivers and forgets every merge state; the couples stay
    // registered (their owner unregisters them).
    void detach();
    bool is_attached() const { return attached; }
    DiffController* get_diff_controller() const { return diff_controller; }
    MergeSchema* get_schema() const { return schema; }
    DiffEventsReceiver& get_diff_events_receiver() { return diff_events_receiver; }

    void set_agglomerator(const Seq::Agglomerator* a) { agglomerator = a; }
    bool has_agglomerator() const { return agglomerator != nullptr; }
    bool is_up_to_date() const { return associations_to_update.Count() == 0; }
    // Adding puts the receiver first; removing unlinks its first node (an
    // unknown receiver changes nothing).
    void register_merge_events(MergeEvents* receiver, bool add);

    // One merge step; `threaded` is not read. `again` becomes true while
    // associations wait (untouched with fewer than two merged files).
    virtual void run(bool threaded, bool& again, ZubRunnableBreaker* breaker);

    // The side of a controller file in the merge, -1 when not merged.
    int get_file_side(int file) const
    {
        return file >= 0 && uint32_t(file) < file_sides.nb_elem() ? file_sides[uint32_t(file)] : -1;
    }
    uint32_t nb_sides() const { return sides.nb_elem(); }
    const SSide& get_side(uint32_t side) const { return sides[side]; }
    // The merge state of an association, null when it has none.
    const SMergeAnnotatedTextAssociation* find_merge_association(const Association* a) const;

    bool auto_run = true;

protected:
    // Lands the imposed changes of a dependent couple (the diff controller's
    // impose_differentiation_master; a seam for tests).
    virtual void impose_on_pair(Association& a, int files_pair,
                                const Zub::SRange2<unsigned long long>& range,
                                CombStorage<Seq::SChange>& changes);

    void on_new_differences(const DiffController::SNewDifferencesEvent& event);
    void on_association_side_altered(Association* association);
    void on_object_added_or_removed(SIdentifiedTextItem* item, bool added);
    void on_spliced_text(int file, Association* association,
                         const Zub::PositionArray::SReplacement<long long>& replacement,
                         Seq::ESpliceLocation location,
                         const Zub::SRange1<unsigned long long>& side_range);

    // The merge state of a, made (empty, then reset) when missing.
    SMergeAnnotatedTextAssociation& merge_association_of(Association& a);
    // One zone over every side's whole range, metadata 9 (8 when a is
    // ignored); groups rebuilt when an agglomerator is set.
    void reset_merge_association(Association& a, SMergeAnnotatedTextAssociation& m);
    SMergeAssocToUpdate& update_entry_of(Association& a, SMergeAnnotatedTextAssociation& m);
    ZoneRange get_limits(const Association& a) const;
    // Recomputes one association's pending zones; the evolution into `out`.
    void update_association(const Association* key, SMergeAssocToUpdate& entry,
                            ZubRunnableBreaker* breaker, SMergeEvolution& out);
    void impose_merge(Association& a, SMergeAnnotatedTextAssociation& m, const SMergeEvolution& e);
    void notify(CZUBList<SMergeEvolution>& evolutions);

public:
    // Folds n into the pending evolution p: ranges enlarged (or taken), the
    // zone edits composed (n in the indices p produced).
    static void merge_evolution(SMergeEvolution& p, const SMergeEvolution& n);

protected:
    FixedStorage<int> file_sides;
    FixedStorage<SSide> sides;
    CZUBDictionary<const Association*, std::shared_ptr<SMergeAnnotatedTextAssociation>>
        merge_associations{nullptr, 80, 4};
    CZUBDictionary<const Association*, SMergeAssocToUpdate> associations_to_update{
        SMergeAssocToUpdate(), 80, 4};
    bool attached = false;
    MergeSchema* schema = nullptr;
    DiffController* diff_controller = nullptr;
    DiffEventsReceiver diff_events_receiver{*this};
    ZoiMetadataComputer metadata_computer{*this};
    CZUBList<MergeEvents*> merge_events_receivers;
    const Seq::Agglomerator* agglomerator = nullptr;
    DiffController::SCouplesAssociationsLists couples_lists;
    FixedStorage<ZubTriState> couple_states;
};

} // namespace Zub::Differentiation::DynamicText
