// The text-blocks accessor: forwarding to the inner enumerator and the `length` member.
#include "Zub/zublib/script/ZubScriptableTextEnumerator.h"

#include "Zub/zublib/script/ZubScriptCommonNames.h"
#include "Zub/zublib/script/ZubScriptErrors.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"

#include <limits>

wxIMPLEMENT_ABSTRACT_CLASS(ZubScriptableTextEnumerator, ZubPrototypedScriptableObject);

namespace
{
// The id is returned by reference from the shared table of common names, so listing, reading and
// testing the member all compare against the same id.
const SZubSOI& length_id()
{
    return zub_script_common_names().ids[cmi_length];
}
} // namespace

ZubScriptableTextEnumerator::ZubScriptableTextEnumerator(
    const ZubSmartPtr<ZubTextEnumerator>& inner)
    : m_inner(inner)
{
}

ZubScriptableTextEnumerator::~ZubScriptableTextEnumerator() = default;

ZubSmartPtr<ZubTextEnumerator> ZubScriptableTextEnumerator::from_text(const ZubDescStr& text)
{
    // Both objects start with a count of 0. The local pointer keeps the inner enumerator alive
    // until the accessor's own member holds it, after which the local one may go.
    ZubSmartPtr<ZubTextEnumerator> inner(new ZubDescStrTextEnumerator(text));
    return ZubSmartPtr<ZubTextEnumerator>(new ZubScriptableTextEnumerator(inner));
}

void ZubScriptableTextEnumerator::get_block_containing_position(std::uint64_t position,
                                                                ZubDescStr& block,
                                                                std::uint32_t& offset)
{
    // None of the forwarding methods calls `refresh_inner`, so a walk from block to block stays on
    // one inner enumerator until a refresh replaces it. The inner pointer is used untested and
    // must not be null.
    m_inner->get_block_containing_position(position, block, offset);
}

std::uint64_t ZubScriptableTextEnumerator::get_position_in_previous_block(std::uint64_t position)
{
    return m_inner->get_position_in_previous_block(position);
}

std::uint64_t ZubScriptableTextEnumerator::get_position_in_next_block(std::uint64_t position)
{
    return m_inner->get_position_in_next_block(position);
}

std::uint64_t ZubScriptableTextEnumerator::get_block_start_position(std::uint64_t position)
{
    return m_inner->get_block_start_position(position);
}

std::uint64_t ZubScriptableTextEnumerator::get_length()
{
    return m_inner->get_length();
}

EEncoding ZubScriptableTextEnumerator::get_encoding()
{
    return m_inner->get_encoding();
}

ZubDescStr ZubScriptableTextEnumerator::get_class() const
{
    return ZubDescStr("TextBlocksAccessor", ZUB_STR_END, ZubEnc::us_ascii);
}

void ZubScriptableTextEnumerator::heap_action(EHeapAction action, ZubInterpretHeap&)
{
    // Any action other than `heap_added` gives a reference back, so each such action must be
    // matched by an earlier add, or a reference held elsewhere is dropped.
    if (action == heap_added)
        add_ref();
    else
        release();
}

RuntimeError ZubScriptableTextEnumerator::fill_local_members_map(ZubInterpretStack&,
                                                                 CombStorage<SZubSOI>& list,
                                                                 bool all)
{
    // `length` is not enumerable, so it is listed only when `all` members are asked for. A
    // negative index from `push` becomes error 1024.
    if (all && list.push(length_id()) < 0)
        return 1024;
    return 0;
}

RuntimeError ZubScriptableTextEnumerator::get_local_state(const SZubSOI& id, ZubInterpretStack&,
                                                          ZubVariant& value)
{
    if (id != length_id())
        return sst_no_value;
    // The refresh must come before the read because it may replace `m_inner` through `set_inner`;
    // the other order would report the length of the former text.
    refresh_inner();
    const std::uint64_t length = m_inner->get_length();
    // The marker for an unknown length is tested before the conversion, as it would otherwise
    // reach the script as an ordinary number.
    value.set_number(length == ZUB_TEXT_NO_POSITION ? std::numeric_limits<double>::quiet_NaN()
                                                    : double(length));
    return 0;
}

bool ZubScriptableTextEnumerator::has_local_property(const SZubSOI& id, ZubInterpretStack&,
                                                     bool& enumerable, bool& writable)
{
    // Both flags are cleared for every id, also when the result is false.
    enumerable = false;
    writable = false;
    return id == length_id();
}
