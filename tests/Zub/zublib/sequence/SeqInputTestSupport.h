// Sequence inputs and coordinate spaces for the input tests: a space whose changes are
// given, and a lower input whose preparation answers a chosen code.
#pragma once

#include "Zub/zublib/core/AlgorithmSpecificInfo.h"
#include "Zub/zublib/sequence/ChangeListConstOverArray.h"
#include "Zub/zublib/sequence/SeqInput.h"
#include "Zub/zublib/sequence/ShiftedCoordinateSpace.h"

#include <utility>
#include <vector>

namespace vindle_test
{

namespace seq = Zub::Differentiation::Seq;

// A space whose local changes are given (side 0 base, side 1 own coordinates).
class ListSpace final : public Zub::AlgorithmSpecificInfoRefCount<seq::ICoordinateSpace>
{
public:
    using Range = Zub::SRange2<unsigned long long>;

    // The initialisers rely on the declaration order of the members: the changes are moved in
    // first, m_array then describes the vector's data and size, and m_list is built on m_array.
    // The parameter is already moved from by then, so m_array must read m_changes.
    ListSpace(std::vector<seq::SChange> changes, const Range& applicability)
        : m_changes(std::move(changes)), m_array(m_changes.data(), uint32_t(m_changes.size())),
          m_list(&m_array), m_applicability(applicability)
    {
    }
    Range get_applicability_range() const override { return m_applicability; }
    // Both change getters answer the address of the embedded list, which lives as long as the
    // space. That is why must_free_local_changes answers false: a caller that freed it would
    // destroy a member.
    const seq::IChangeListConst* get_local_changes() override { return &m_list; }
    bool must_free_local_changes() const override { return false; }
    const seq::IChangeListConst* get_changes() override { return &m_list; }
    bool is_identity() const override { return m_changes.empty(); }
    // The bool reference is left unwritten, so a caller must set it beforehand if it reads it
    // after the false answer.
    bool might_operate_replacements(bool&) const override { return false; }

private:
    // Must stay declared before m_array and must not be resized after construction, since m_array
    // was built from its data pointer and size.
    std::vector<seq::SChange> m_changes;
    ZubConstIArrayDesc<seq::SChange> m_array;
    seq::ChangeListConstOverArray<IArrayRef<seq::SChange>> m_list;
    Range m_applicability;
};

// A lower input whose preparation answers a chosen code.
class LowerInput final : public Zub::AlgorithmSpecificInfoRefCount<seq::TextSeqInput>
{
public:
    LowerInput(ZubSmartPtr<ZubTextEnumerator> text, int code)
        : m_text(std::move(text)), m_space(new seq::ShiftedCoordinateSpace(5, 10)), m_code(code)
    {
    }
    ZubSmartPtr<ZubTextEnumerator> get_enumerator() override { return m_text; }
    uint32_t get_item_size() override { return 1; }
    ZubSmartPtr<seq::ICoordinateSpace> get_coordinate_space() override { return m_space; }
    // Both source setters ignore their arguments: the enumerator and the space stay the ones set
    // at construction.
    void set_source(const ZubSmartPtr<ZubTextEnumerator>&,
                    const ZubSmartPtr<seq::ICoordinateSpace>&) override
    {
    }
    void set_source_input(const ZubSmartPtr<seq::TextSeqInput>&) override {}
    int get_kind() override { return 1; }
    // Answers a null pointer, so this input cannot be used where a second one of its kind is
    // needed.
    ZubSmartPtr<seq::TextSeqInput> create_similar() override { return {}; }
    ZubError prepare(const Zub::SRange1<unsigned long long>&, ZubRunnableBreaker*) override
    {
        ++prepared;
        return ZubError(m_code);
    }
    // Counts the calls to prepare, including those that answer an error code, since the increment
    // comes before the return.
    int prepared = 0;

private:
    ZubSmartPtr<ZubTextEnumerator> m_text;
    ZubSmartPtr<seq::ICoordinateSpace> m_space;
    int m_code;
};

} // namespace vindle_test
