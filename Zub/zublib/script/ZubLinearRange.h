// ZubInterpreter::LinearRange: the script class LinearRange, a 64-bit range (start and
// signed length) with the members start, length, end and is_empty and the methods empty,
// order, enlarge_to_contain, contains and intersection.
#pragma once

#include "Zub/zublib/core/SZubRange.h"
#include "Zub/zublib/script/SZubSOITable.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubScriptableObject.h"

#include <cstdint>

namespace ZubInterpreter
{
// Members come from a class-level member table; ordinary enumeration lists none. Numbers
// written to start, length and end are truncated toward zero to signed 64 bits (NaN and
// out-of-range numbers give the most negative value). One thread.
class LinearRange : public ZubPrototypedScriptableObject
{
    wxDECLARE_ABSTRACT_CLASS(LinearRange);

public:
    using Range = SZubRange<long long, long long>;

    // The range (empty: 0, 0); the prototype is the one registered for "LinearRange" in the
    // stack's environment (none without).
    explicit LinearRange(ZubInterpretStack& stack);
    LinearRange(ZubInterpretStack& stack, long long start, long long length);
    LinearRange(ZubInterpretStack& stack, const Range& range);

    ZubDescStr get_class() const override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    bool delete_member(const SZubSOI& id, ZubInterpretHeap& heap) override;

    void reset() { m_range.zero(); }
    // True when the length is exactly 0 (the script member is_empty takes 0 or less).
    bool is_empty() const { return m_range.length == 0; }
    const Range& range() const { return m_range; }
    Range& range() { return m_range; }

    // The member table (start 0, length 1, end 2, is_empty 3), filled on first use.
    static const SZubSOITable& member_table();
    // The class LinearRange (prototype with the methods) and its constructor, arity 2.
    static const SModuleDesc& module_description();

    // The range methods, told apart by selector (0 empty, 1 order, 2 enlarge_to_contain,
    // 3 contains, 4 intersection).
    static RuntimeError method(ZubScriptableObject* this_object, std::uint32_t argc,
                               ZubInterpretStack& stack, ZubVariant& result,
                               std::uint32_t selector, bool as_constructor);
    // The constructor (call or new alike): a new range from (x, len); (0, 0) without
    // arguments.
    static RuntimeError construct(ZubScriptableObject* this_object, std::uint32_t argc,
                                  ZubInterpretStack& stack, ZubVariant& result,
                                  std::uint32_t selector, bool as_constructor);
    // The range an argument pair (x, len) stands for: x's range when it is a LinearRange;
    // else start x and length len, each converted as a start write, a missing or undefined
    // len giving 0.
    static RuntimeError range_argument(ZubInterpretStack& stack, std::uint32_t argc,
                                       Range& range);

private:
    Range m_range;
};
} // namespace ZubInterpreter
