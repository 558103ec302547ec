// The common operations of sequence inputs. Equal runs are counted in code units by
// the iteration context's service; two adapters carry its breaker and progress
// interfaces to the runnable breaker and the progress receiver the inputs are given.
#include "Zub/zublib/sequence/SeqInput.h"

namespace Zub::Differentiation::Seq
{

// The constructor argument is null, so CreateObject() on this record yields null; the record
// serves only for type names and ancestry, with wxObject as the base.
wxClassInfo Input::ms_classInfo(wxT("Zub::Differentiation::Seq::Input"), &wxObject::ms_classInfo,
                                nullptr, int(sizeof(Input)), nullptr);
wxClassInfo* Input::GetClassInfo() const
{
    return &ms_classInfo;
}

// Chained to Input's record, so run-time class checks see a TextSeqInput as an Input. It has no
// constructor function either, which clone_uninitialized() has to allow for.
wxClassInfo TextSeqInput::ms_classInfo(wxT("Zub::Differentiation::Seq::TextSeqInput"),
                                       &Input::ms_classInfo, nullptr, int(sizeof(TextSeqInput)),
                                       nullptr);
wxClassInfo* TextSeqInput::GetClassInfo() const
{
    return &ms_classInfo;
}

namespace
{

using Context = ZubTextEnumerator::IterationContext;

// The service's polls answered by the runnable breaker.
class BreakerAdapter final : public CZUBIODesc::Breaker
{
public:
    // The breaker is borrowed and used without a null test, so count_equal passes this adapter on
    // only when it was given a breaker.
    explicit BreakerAdapter(ZubRunnableBreaker* breaker) : m_breaker(breaker) {}
    bool viod_yield() override { return m_breaker->vrb_yield(); }

private:
    ZubRunnableBreaker* m_breaker;
};

// The service's progress handed to the input's receiver.
class ProgressAdapter final : public Context::ProgressReceiver
{
public:
    explicit ProgressAdapter(IProgressW* progress) : m_progress(progress) {}
    void report_progress(std::uint64_t progress) override { m_progress->set_value(progress); }

private:
    IProgressW* m_progress;
};

using CountService = ZubError (*)(Context&, Context&, std::uint64_t, std::uint64_t, std::uint64_t&,
                                  Context::ProgressReceiver*, CZUBIODesc::Breaker*,
                                  const std::uint64_t*, Context::ECountUnit);

// On entry length is the count handed to the service, on return the number of equal code units in
// whole items. Both directions share this body and differ only in the service passed.
ZubError count_equal(CountService service, uint32_t item_size, Context& mine, Context& others,
                     unsigned long long start0, unsigned long long start1,
                     unsigned long long& length, IProgressW* progress, ZubRunnableBreaker* breaker,
                     const unsigned long long* limits)
{
    BreakerAdapter polls(breaker);
    ProgressAdapter reports(progress);
    // Exactly two limits are read, one per side. They are copied because unsigned long long and
    // std::uint64_t may be distinct types, whose pointers do not convert.
    const std::uint64_t bounds[2] = {limits ? limits[0] : 0, limits ? limits[1] : 0};
    std::uint64_t count = length;
    const ZubError result = service(mine, others, start0, start1, count,
                                    progress ? &reports : nullptr, breaker ? &polls : nullptr,
                                    limits ? bounds : nullptr, Context::ECountUnit::code_unit);
    // Codes below 1000 count as usable results, even when not 0; from 1000 on, the caller's length
    // stays as it was. A run may stop inside an item, so the remainder is cut: with item_size 4, a
    // count of 10 gives 8. Testing for more than 1 also keeps a size of 0 out of the modulo.
    if (result.code() < 1000)
        length = item_size > 1 ? count - count % item_size : count;
    return result;
}

} // namespace

SRange1<unsigned long long>
Input::tighten_range_to_legitimate(Context&, const SRange1<unsigned long long>& range)
{
    return range;
}

// The item size is this input's own; the other input is not consulted, so both sides are measured
// in the same item size.
ZubError Input::count_equal_forward(Context& mine, Input*, Context& others,
                                    unsigned long long start0, unsigned long long start1,
                                    unsigned long long& length, IProgressW* progress,
                                    ZubRunnableBreaker* breaker, const unsigned long long* limits)
{
    return count_equal(&Context::common_prefix_length, get_item_size(), mine, others, start0,
                       start1, length, progress, breaker, limits);
}

ZubError Input::count_equal_backward(Context& mine, Input*, Context& others,
                                     unsigned long long start0, unsigned long long start1,
                                     unsigned long long& length, IProgressW* progress,
                                     ZubRunnableBreaker* breaker, const unsigned long long* limits)
{
    return count_equal(&Context::common_suffix_length, get_item_size(), mine, others, start0,
                       start1, length, progress, breaker, limits);
}

// Empty even after set_shared_state_holder(), which drops its argument: at this level no state is
// shared.
ZubSmartPtr<AlgorithmSpecificInfo> Input::get_diff_shared_state_holder()
{
    return ZubSmartPtr<AlgorithmSpecificInfo>();
}

void Input::set_shared_state_holder(const ZubSmartPtr<AlgorithmSpecificInfo>&) {}

void TextSeqInput::set_restart_points_provider(unsigned,
                                               const ZubSmartPtr<IOnDemandStreamRestartStates>&)
{
}

// Builds the new object through the class record that GetClassInfo() returns, so a derived class
// gets its own type only if it supplies a record with a constructor function. Nothing is copied
// from this input; the result is empty when creation fails.
ZubSmartPtr<TextSeqInput> TextSeqInput::clone_uninitialized()
{
    wxObject* made = GetClassInfo()->CreateObject();
    if (!made)
        return ZubSmartPtr<TextSeqInput>();
    auto* input = dynamic_cast<TextSeqInput*>(made);
    if (!input)
    {
        // No smart pointer owns the object yet, so it must be deleted here or it would leak.
        delete made;
        return ZubSmartPtr<TextSeqInput>();
    }
    return ZubSmartPtr<TextSeqInput>(input);
}

// Keeps lower in the caller's slot, then reads through its enumerator and coordinate space as they
// are at this moment; if lower later gets others, this must be called again.
void TextSeqInput::connect_source_input(ZubSmartPtr<TextSeqInput>& kept,
                                        const ZubSmartPtr<TextSeqInput>& lower)
{
    kept = lower;
    if (!lower)
    {
        // Without a lower input the old source is cleared too, so nothing from the previous
        // connection stays in use.
        set_source(ZubSmartPtr<ZubTextEnumerator>(), ZubSmartPtr<ICoordinateSpace>());
        return;
    }
    set_source(lower->get_enumerator(), lower->get_coordinate_space());
}

// Having no lower input counts as success, code 0; otherwise lower's own result is passed up
// unchanged.
ZubError TextSeqInput::prepare_lower(const ZubSmartPtr<TextSeqInput>& lower,
                                     const SRange1<unsigned long long>& range,
                                     ZubRunnableBreaker* breaker)
{
    return lower ? lower->prepare(range, breaker) : ZubError(0);
}

} // namespace Zub::Differentiation::Seq
