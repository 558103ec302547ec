// Zub::Differentiation::Seq::Associator: the common alignment of two to four
// texts shown side by side. Given the files in display order, a provider of
// each couple's associations, a couples orderer and each file's
// displayed-lines mapping, it lazily asks for the couples' associations,
// re-expresses them in displayed lines where folding or wrapping is not the
// identity, sews them into a common items array and answers position queries
// through the compensated mapping built from it. A file's role is its index
// in the file list (FileToRoleMapping).
//
// Settings and new differences in the associated stretches only invalidate;
// the next query recomputes. Listeners hear of each computed mapping that is
// cleared, in registration order. The state is copy-on-write with a plain
// count: everything runs on the layout's thread.
#pragma once

#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/FixedStorageS.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/dynamic/SCouple.h"
#include "Zub/zublib/sequence/AlignmentMapping.h"
#include "Zub/zublib/sequence/LinesProperties.h"
#include "Zub/zublib/sequence/SRangeDyn.h"
#include "Zub/zublib/sequence/TAssociationListT.h"

#include <cstdint>
#include <vector>

namespace Zub::Differentiation::Seq
{

// Receives the differences a comparison finds for a couple: range's first
// coordinates lie in the couple's first file, its second in the second.
class SeqDiffEvents
{
public:
    virtual void sde_new_differences(const SCouple& couple, const SRange2<unsigned long long>& range);

protected:
    ~SeqDiffEvents() = default;
};

// From the files of a comparison to the columns of a layout and back.
class FileToRoleMapping
{
public:
    virtual int ftrm_get_file_role(unsigned file) = 0;
    virtual int ftrm_get_file_for_role(unsigned role) = 0;
    virtual int ftrm_get_roles_count() = 0;

protected:
    ~FileToRoleMapping() = default;
};

class Associator : public SeqDiffEvents, public FileToRoleMapping
{
public:
    using ULL = unsigned long long;
    using ListPtr = ZubSmartPtr<IAssociationListConstT<ULL>>;
    using Positions = CopyOnWrite::CopyOnWriteArray<ULL>;

    class AssociatorEvents
    {
    public:
        virtual void ae_invalidated(Associator& associator) = 0;

    protected:
        ~AssociatorEvents() = default;
    };

    // Says which associations a provider may use around the guiding positions.
    class AssociationsRangeLimiter
    {
    public:
        virtual void set_guiding_position(int role, const SPoint2<ULL>& position);
        // Whether association lies inside the range at its start and at its end.
        virtual void arl_is_in_range(const SRange2<ULL>& association, bool& start_inside,
                                     bool& end_inside) = 0;

    protected:
        ~AssociationsRangeLimiter() = default;
    };

    class AssociationsProvider
    {
    public:
        // For each couple in order, lists[k] receives the associations between
        // its first file (side 0) and its second (side 1), and `associated`
        // per role the stretch of that file they cover. `parameter` and
        // `second` are the provider's own.
        virtual void ap_compute_associations(unsigned guiding_file, const unsigned* files,
                                             uint32_t nb_files, const SCouple* couples,
                                             uint32_t nb_couples, const Positions& guiding_positions,
                                             AssociationsRangeLimiter& limiter, int parameter,
                                             FixedStorage<ListPtr>& lists,
                                             FixedStorage<ListPtr>& second,
                                             SRangeDyn<ULL>& associated) = 0;
        virtual ULL ap_get_file_length(unsigned file) = 0;

    protected:
        ~AssociationsProvider() = default;
    };

    // Answers, for a start file and the files to cover, the couples to walk
    // so that each covered file is reached from the start file through
    // couples already walked.
    class CouplesOrderer
    {
    public:
        virtual ~CouplesOrderer() = default;
        // files: nb_files file indices (borrowed). couples is resized to the
        // couples found, in walking order.
        virtual void get_couples_order(int start_file, const int* files, int nb_files,
                                       FixedStorage<SCouple>& couples) = 0;
    };

    class State;

    Associator();
    ~Associator();
    Associator(const Associator&) = delete;
    Associator& operator=(const Associator&) = delete;

    // Copies the files (role order); the first guides. Does not invalidate.
    void set_files(const unsigned* files, uint32_t count, CouplesOrderer* orderer);
    // One entry per role (null: lines shown one for one); copied.
    void set_lines_properties(const Text::LinesProperties* const* properties);
    void set_associations_provider(AssociationsProvider* provider);
    void set_range_flag(bool flag);
    // The whole mapping, whatever role and range say.
    void invalidate(int role = -1, const SRange1<ULL>* range = nullptr);
    // Its position among the listeners; never unregistered.
    int add_events_sink(AssociatorEvents* listener);

    void ensure_computed();
    // Computed first.
    State& get_state();
    ULL visual_length();
    ULL visual_position_of(unsigned file, const ULL* positions, unsigned choice);
    Positions file_positions_at(unsigned file, ULL position, unsigned choice);
    Positions file_positions_at_visual(const SRangeMulti<ULL, 1>& visual);

    // `file`, then the other files in the order the orderer's couples reach
    // them from it; borrowed until the next call. 1003 for an empty list.
    const FixedStorage<unsigned>& get_files_best_order(unsigned file);

    void sde_new_differences(const SCouple& couple, const SRange2<ULL>& range) override;
    // 1003 "get_file_role: unexpected file nuber N, not used by Associator"
    // for a file not listed.
    int ftrm_get_file_role(unsigned file) override;
    int ftrm_get_file_for_role(unsigned role) override;
    int ftrm_get_roles_count() override;

private:
    State& writable();

    ZubSmartPtr<State> m_state;
};

// A limiter that accepts every association.
class FixedAssociationsRangeLimiter : public Associator::AssociationsRangeLimiter
{
public:
    FixedAssociationsRangeLimiter(const FixedStorageS<const Text::LinesProperties*>& entries,
                                  const Text::LinesProperties* first, bool flag)
        : m_entries(entries), m_first(first), m_flag(flag)
    {
    }
    void set_guiding_position(int, const SPoint2<unsigned long long>&) override {}
    void arl_is_in_range(const SRange2<unsigned long long>&, bool& start_inside,
                         bool& end_inside) override
    {
        start_inside = end_inside = true;
    }

private:
    const FixedStorageS<const Text::LinesProperties*>& m_entries;
    const Text::LinesProperties* m_first;
    bool m_flag;
};

class Associator::State : public IAlignmentRoles
{
public:
    State();
    // A full copy, listeners included, with a count of 0.
    State(const State& other);
    State& operator=(const State&) = delete;
    virtual ~State() = default;

    virtual void add_ref(int = 0) { ++m_count; }
    virtual bool release(int = 0)
    {
        if (--m_count != 0)
            return false;
        delete this;
        return true;
    }
    int get_ref_count(int = 0) const { return m_count; }

    const SRangeDyn<ULL>& associated_range() const { return m_associated; }
    AlignmentMapping& alignment() { return m_alignment; }
    const CompensatedItemsArray& mapping() const { return m_alignment.mapping(); }
    bool is_computed() const { return m_alignment.mapping().side_count() != 0; }

    uint32_t alignment_role_of(unsigned file) override;
    uint32_t alignment_best_order(unsigned file, const unsigned*& files) override;
    const PositionalMapping<ULL>& alignment_displayed_lines(uint32_t role) override;

private:
    friend class Associator;

    uint32_t file_count() const { return m_files.nb_elem(); }
    int role_of(unsigned file) const;
    const PositionalMapping<ULL>* displayed_lines(uint32_t role) const;
    void compute();
    void clear(Associator& owner);
    const FixedStorage<unsigned>& best_order(unsigned file);

    int m_count = 0;
    AssociationsProvider* m_provider = nullptr;
    FixedStorage<unsigned> m_files;
    CouplesOrderer* m_orderer = nullptr;
    bool m_range_flag = false;
    FixedStorageS<const Text::LinesProperties*> m_lines;
    FixedStorage<Text::LinesProperties> m_line_values;
    SRangeDyn<ULL> m_associated;
    unsigned m_guiding_file = 0;
    Positions m_guiding_positions;
    AlignmentMapping m_alignment;
    int m_best_order_file = -1;
    FixedStorage<SCouple> m_best_couples;
    FixedStorage<unsigned> m_best_order;
    std::vector<AssociatorEvents*> m_listeners;
    // One for one over each role's text, for roles shown that way.
    std::vector<ZubSmartPtr<TAssociationListT<ULL>>> m_identity;
};

} // namespace Zub::Differentiation::Seq
