// ZubJavaScriptRegExp: the script RegExp object over the foundation's regular-expression
// facade, its search operation (forwards and backwards, bounded by lastIndex and
// endIndex) that the String methods share, and the RegExp built-in's descriptions.
//
// Units: every position (lastIndex, endIndex, index, match ranges) counts code units of the
// searched text's encoding: UTF-8 for strings, the enumerator's units for a
// TextBlocksAccessor.
#pragma once

#include "Zub/zublib/script/ZubInterpretGC.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/text/ZubRegularExpression.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"

#include <cstdint>
#include <limits>

namespace ZubInterpreter
{
struct SClassDesc;
struct SObjectDesc;
} // namespace ZubInterpreter

// Members `source`, `global`, `ignoreCase`, `multiline` (read-only), `lastIndex` and
// `endIndex` (writable numbers; endIndex +Infinity means the end of the text forwards and
// its start backwards), none of them enumerable or deletable. A RegExp never compiled
// (RegExp.prototype) matches nothing.
class ZubJavaScriptRegExp : public ZubInterpretObject
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptRegExp);

public:
    ZubDescStr get_class() const override;
    bool can_put(const SZubSOI& id, ZubInterpretStack& stack) override;
    bool delete_member(const SZubSOI& id, ZubInterpretHeap& heap) override;
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;

    // A new RegExp on the stack's heap with the registered prototype, rooted in `holder`;
    // 1024 when it cannot be made.
    static RuntimeError create(ZubInterpretStack& stack, ZubIGCVariant& holder,
                               ZubJavaScriptRegExp*& regexp);

    // Sets the flags of `flags` (each of g, i, m at most once); anything else raises
    // SyntaxError "parsing regular expression flags" (2017).
    RuntimeError parse_flags(ZubInterpretStack& stack, const ZubDescStr& flags);
    // Stores and compiles the pattern with the flags set. A facade failure raises
    // SyntaxError "parsing regular expression pattern: " and its full text (2017), or gives
    // 2017 alone without a stack.
    RuntimeError compile(ZubInterpretStack* stack, const ZubDescStr& pattern);
    // "g", "i", "m" of the set flags, in this order.
    ZubDescStr get_flags_text() const;

    // The argument `index` (undefined when absent) into `holder`; a RegExp is the result.
    // Otherwise, with `make`, a new RegExp made as `new RegExp(argument)` (its failure is the
    // status); without, the result is null.
    static RuntimeError from_argument(ZubInterpretStack& stack, std::uint32_t argc,
                                      ZubJavaScriptRegExp*& regexp, ZubIGCVariant& holder,
                                      bool make, std::uint32_t index);
    // A TextBlocksAccessor is its own enumerator; anything else is converted to text and
    // wrapped. A conversion failure is the status.
    static RuntimeError get_input_enumerator(ZubInterpretStack& stack, const ZubVariant& value,
                                             ZubSmartPtr<ZubTextEnumerator>& enumerator,
                                             bool& is_accessor);

    // Searches from `start` to `bound` (forwards [start, bound), backwards [bound, start));
    // with `update` lastIndex follows the search. True on a match, held in the match
    // ranges. Reading errors of the text (1038 for a multi-byte code page) are thrown.
    bool search_text(ZubTextEnumerator::IterationContext& context, double start, double bound,
                     bool update, bool backward);
    // The text of range n (0 the match); false when there is no such range or it took no
    // part.
    bool get_match_text(ZubTextEnumerator& enumerator, std::uint32_t n, ZubDescStr& text) const;
    // Start and end (start + length) of range n.
    void get_match_bounds(std::uint64_t& start, std::uint64_t& end, std::uint32_t n = 0) const;
    std::uint32_t get_range_count() const { return m_ranges.nb_elem(); }
    // Writes the captures from `first` while below the range count and `limit` as members
    // `next`, `next` + 1, ... of `array` (undefined for a capture that took no part).
    RuntimeError append_captures(ZubTextEnumerator& enumerator, ZubScriptableObject* array,
                                 std::uint32_t& next, std::uint32_t first, std::uint32_t limit,
                                 ZubInterpretStack& stack) const;

    bool is_global() const { return m_global; }
    double get_last_index() const { return m_last_index; }
    void set_last_index(double value) { m_last_index = value; }
    double get_end_index() const { return m_end_index; }
    const ZubDescStr& get_source() const { return m_source; }

    // The "RegExp" class (a never-compiled RegExp as prototype; exec, execBackward, test,
    // toString, toSource) and the global constructor (selector 221, with `format`).
    static const ZubInterpreter::SClassDesc& class_description();
    static const ZubInterpreter::SObjectDesc& constructor_description();

private:
    bool m_global = false;
    bool m_ignore_case = false;
    bool m_multiline = false;
    bool m_compiled = false;
    double m_last_index = 0;
    double m_end_index = std::numeric_limits<double>::infinity();
    ZubDescStr m_source;
    Zub::RegularExpression m_expression;
    Zub::RegularExpression::Ranges m_ranges;
};
