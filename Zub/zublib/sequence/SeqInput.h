// Zub::Differentiation::Seq::Input and TextSeqInput: the contract through which a
// sequence is offered to a match algorithm. An input gives the text to read, the size
// of one comparable item, the coordinate space of its positions and the common
// services (counting equal items from two start points, preparing a range, connecting
// to a lower input). Inputs stack: each layer may transform the text of the layer below
// and expresses its positions through its own coordinate space.
//
// Units: positions and lengths are code units of the input's text (unsigned 64-bit);
// get_item_size is in bytes.
// Ownership: reference counted (ZubSmartPtr protocol; counts start at 0 and change
// atomically, each concrete input keeps its own); an upper input holds its lower input.
// Threads: prepared by one task, then read by comparison tasks on other threads, each
// with its own iteration contexts.
#pragma once

#include "Zub/zublib/core/AlgorithmSpecificInfo.h"
#include "Zub/zublib/core/IOnDemandStreamRestartStates.h"
#include "Zub/zublib/core/NoLockProgress.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/sequence/ICoordinateSpace.h"
#include "Zub/zublib/sequence/SRange1.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"

#include <cstdint>
#include <wx/object.h>

namespace Zub::Differentiation::Seq
{

class Input : public wxObject
{
    wxDECLARE_ABSTRACT_CLASS(Input);

public:
    using Context = ZubTextEnumerator::IterationContext;

    virtual void add_ref(int n) = 0;
    // True when this release destroyed the input.
    virtual bool release(int n) = 0;
    virtual int get_ref_count(int n) const = 0;

    // The text to read; empty for an input that is not read as text.
    virtual ZubSmartPtr<ZubTextEnumerator> get_enumerator() = 0;
    // Bytes per comparable item: the text's code-unit size, 1 for binary data.
    virtual uint32_t get_item_size() = 0;
    // The part of `range` that may legitimately be compared: the range itself here.
    virtual SRange1<unsigned long long>
    tighten_range_to_legitimate(Context& context, const SRange1<unsigned long long>& range);
    virtual ZubSmartPtr<ICoordinateSpace> get_coordinate_space() = 0;

    // Length (code units, a multiple of get_item_size) of the run of equal units
    // forward from start0 in this text (`mine`) and start1 in the other (`others`),
    // within `limits` (one end position per side; default the contexts' ends). With
    // `progress`, it receives start0 + start1 first and the sum of the current
    // positions at each poll; with `breaker`, vrb_yield is polled after every 100 000
    // equal units, and a refusal ends with 1004 and `length` untouched. `other` is not
    // read. Returns 0 or 1004; errors of reading are thrown.
    virtual ZubError count_equal_forward(Context& mine, Input* other, Context& others,
                                         unsigned long long start0, unsigned long long start1,
                                         unsigned long long& length, IProgressW* progress,
                                         ZubRunnableBreaker* breaker,
                                         const unsigned long long* limits);
    // The same backward from the two points, down to `limits` (default 0); progress is
    // the sum of the two text lengths minus the sum of the current positions.
    virtual ZubError count_equal_backward(Context& mine, Input* other, Context& others,
                                          unsigned long long start0, unsigned long long start1,
                                          unsigned long long& length, IProgressW* progress,
                                          ZubRunnableBreaker* breaker,
                                          const unsigned long long* limits);

    // State shared by the comparisons of one input: none here (empty pointer).
    virtual ZubSmartPtr<AlgorithmSpecificInfo> get_diff_shared_state_holder();
    // Ignored here.
    virtual void set_shared_state_holder(const ZubSmartPtr<AlgorithmSpecificInfo>& holder);

protected:
    ~Input() override = default;
};

class TextSeqInput : public Input
{
    wxDECLARE_ABSTRACT_CLASS(TextSeqInput);

public:
    // The text the input stands on and that text's coordinate space.
    virtual void set_source(const ZubSmartPtr<ZubTextEnumerator>& text,
                            const ZubSmartPtr<ICoordinateSpace>& space) = 0;
    // Keeps `lower` and calls set_source with its enumerator and coordinate space
    // (connect_source_input is the common form).
    virtual void set_source_input(const ZubSmartPtr<TextSeqInput>& lower) = 0;
    // The restart states of a text read as a restartable stream; ignored here.
    virtual void
    set_restart_points_provider(unsigned index,
                                const ZubSmartPtr<IOnDemandStreamRestartStates>& provider);
    // 2 for the filtered input and the binary document's input, 1 for the impoverished one.
    virtual int get_kind() = 0;
    // A new unconnected input of the same kind; empty when the input cannot be duplicated.
    virtual ZubSmartPtr<TextSeqInput> create_similar() = 0;
    // A new instance made through the class information's constructor; empty when the
    // class has none.
    virtual ZubSmartPtr<TextSeqInput> clone_uninitialized();
    // Makes the input ready to be compared over `range` (lower text's positions).
    // Returns 0, or a code of 1000 and above.
    virtual ZubError prepare(const SRange1<unsigned long long>& range,
                             ZubRunnableBreaker* breaker) = 0;

protected:
    ~TextSeqInput() override = default;

    // The common connection: `kept` takes `lower`, then set_source gets lower's
    // enumerator and coordinate space (an empty `lower` sets empty ones).
    void connect_source_input(ZubSmartPtr<TextSeqInput>& kept,
                              const ZubSmartPtr<TextSeqInput>& lower);
    // The preparation of a layer without work of its own: the lower input's, or 0.
    static ZubError prepare_lower(const ZubSmartPtr<TextSeqInput>& lower,
                                  const SRange1<unsigned long long>& range,
                                  ZubRunnableBreaker* breaker);
};

} // namespace Zub::Differentiation::Seq
