// The filtered input in identity mode: every text operation goes to the lower text, the
// space maps nothing, and the input hands its lower input's preparation through.
#include "Zub/zublib/sequence/TextFilteredInput.h"

#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/sequence/NullChangeList.h"
#include "Zub/zublib/text/ZubMbcsTool.h"

namespace Zub::Differentiation::Seq
{

// Passes each text call to m_source, with a fixed answer when no source is connected, and reports
// an unchanged mapping through the shared null change list and the base space's range.
// TextFilteredInput hands out one such enumerator both as text and as coordinate space; its
// set_source supplies the text and the base space, while prepare goes through the separately
// connected m_lower. The lock covers m_blocks and not m_source, so the source must be replaced
// before other threads read.
void FilteredTextEnumerator::set_source(const ZubSmartPtr<ZubTextEnumerator>& source)
{
    m_source = source;
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    m_blocks.clear();
}

size_t FilteredTextEnumerator::cached_block_count()
{
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    return m_blocks.size();
}

std::uint64_t FilteredTextEnumerator::get_length()
{
    return m_source ? m_source->get_length() : 0;
}

EEncoding FilteredTextEnumerator::get_encoding()
{
    return m_source ? m_source->get_encoding() : ZubEnc::utf8;
}

bool FilteredTextEnumerator::is_aligning() const
{
    return m_source ? m_source.pointer()->is_aligning() : true;
}

std::uint64_t FilteredTextEnumerator::get_position_in_next_block(std::uint64_t position)
{
    return m_source ? m_source->get_position_in_next_block(position) : 0;
}

std::uint64_t FilteredTextEnumerator::get_position_in_previous_block(std::uint64_t position)
{
    // With no text, looking back yields the no-position constant, while looking forward yields 0,
    // which equals the length reported in that case.
    return m_source ? m_source->get_position_in_previous_block(position) : ZUB_TEXT_NO_POSITION;
}

void FilteredTextEnumerator::get_block_containing_position(std::uint64_t position,
                                                           ZubDescStr& block,
                                                           std::uint32_t& offset)
{
    if (m_source)
    {
        m_source->get_block_containing_position(position, block, offset);
        return;
    }
    // Both outputs are reset so that a caller reusing its variables does not keep a block from an
    // earlier call.
    block = ZubDescStr();
    offset = 0;
}

void FilteredTextEnumerator::get_data_at_position(std::uint64_t position, void* buffer,
                                                  std::uint32_t count, std::uint32_t& read)
{
    if (m_source)
    {
        m_source->get_data_at_position(position, buffer, count, read);
        return;
    }
    // The buffer stays untouched here, so callers must go by read and not by count.
    read = 0;
}

SRange2<unsigned long long> FilteredTextEnumerator::get_applicability_range() const
{
    const ZubSmartPtr<ICoordinateSpace> base = get_base_coordinate_space();
    if (!base)
        return SRange2<unsigned long long>();
    const SRange2<unsigned long long> below = base->get_applicability_range();
    // Index 1 is the base's own side, used here for both sides: a base range from (10, 12) to (50,
    // 60) becomes (12, 12) to (60, 60).
    return SRange2<unsigned long long>(below.start[1], below.start[1], below.end[1], below.end[1]);
}

const IChangeListConst* FilteredTextEnumerator::get_local_changes()
{
    // The instance is shared and must_free_local_changes answers false, so callers must not delete
    // it.
    return &NullChangeList::instance();
}

const IChangeListConst* FilteredTextEnumerator::get_changes()
{
    return &NullChangeList::instance();
}

bool FilteredTextEnumerator::might_operate_replacements(bool& flag) const
{
    // The flag is set whatever the mode; the answer is the return value, false while m_identity
    // keeps its initial true.
    flag = true;
    return !m_identity;
}

void FilteredTextEnumerator::set_positions_with_required_exact_mapping(const Positions& positions)
{
    m_exact_positions = positions;
}

bool FilteredTextEnumerator::fill_restart_state(uint64_t&, SRestartState&)
{
    return false;
}

void FilteredTextEnumerator::apply_restart_state(uint64_t, const SRestartState&) {}

void FilteredTextEnumerator::set_restart_points_provider(
    unsigned index, const ZubSmartPtr<IOnDemandStreamRestartStates>& provider)
{
    m_restart_index = index;
    m_restart_provider = provider;
}

// The null constructor argument means wxWidgets cannot create this class by name. The base named
// is TextSeqInput, so the template between the two does not appear in the runtime class chain.
wxClassInfo TextFilteredInput::ms_classInfo(wxT("Zub::Differentiation::Seq::TextFilteredInput"),
                                            &TextSeqInput::ms_classInfo, nullptr,
                                            int(sizeof(TextFilteredInput)), nullptr);
wxClassInfo* TextFilteredInput::GetClassInfo() const
{
    return &ms_classInfo;
}

TextFilteredInput::TextFilteredInput() : m_enumerator(new FilteredTextEnumerator()) {}

ZubSmartPtr<ZubTextEnumerator> TextFilteredInput::get_enumerator()
{
    return ZubSmartPtr<ZubTextEnumerator>(m_enumerator.pointer());
}

uint32_t TextFilteredInput::get_item_size()
{
    return uint32_t(ZubMbcsTool::get_code_unit_size(m_enumerator->get_encoding()));
}

ZubSmartPtr<ICoordinateSpace> TextFilteredInput::get_coordinate_space()
{
    // The space's add_ref and release forward to the text's count, so this pointer alone keeps the
    // enumerator alive.
    return ZubSmartPtr<ICoordinateSpace>(m_enumerator.pointer());
}

void TextFilteredInput::set_source(const ZubSmartPtr<ZubTextEnumerator>& text,
                                   const ZubSmartPtr<ICoordinateSpace>& space)
{
    m_enumerator->set_source(text);
    m_enumerator->set_base_coordinate_space(space);
}

void TextFilteredInput::set_source_input(const ZubSmartPtr<TextSeqInput>& lower)
{
    connect_source_input(m_lower, lower);
}

void TextFilteredInput::set_restart_points_provider(
    unsigned index, const ZubSmartPtr<IOnDemandStreamRestartStates>& provider)
{
    m_enumerator->set_restart_points_provider(index, provider);
}

ZubSmartPtr<TextSeqInput> TextFilteredInput::create_similar()
{
    return ZubSmartPtr<TextSeqInput>();
}

ZubError TextFilteredInput::prepare(const SRange1<unsigned long long>& range,
                                    ZubRunnableBreaker* breaker)
{
    // The range needs no translation, since this layer uses the lower text's coordinates.
    return prepare_lower(m_lower, range, breaker);
}

} // namespace Zub::Differentiation::Seq
