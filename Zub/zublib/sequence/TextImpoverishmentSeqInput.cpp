// The impoverished input: its connection, its one-time preparation through the
// impoverisher, and its coordinate space answered from the store.
#include "Zub/zublib/sequence/TextImpoverishmentSeqInput.h"

#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/text/ZubMbcsTool.h"

namespace Zub::Differentiation::Seq
{

// Presents a source text with marked regions taken out, both as a text to enumerate and as the
// coordinate space that leads back to the source. The setters hand over the text, its base space,
// the lower input and the filtering tree, and they must have run before prepare. There the
// impoverisher fills m_store, and the enumerator, the applicability range and the change lists are
// then answered from that one store.
wxClassInfo TextImpoverishmentSeqInput::ms_classInfo(
    wxT("Zub::Differentiation::Seq::TextImpoverishmentSeqInput"), &TextSeqInput::ms_classInfo,
    nullptr, int(sizeof(TextImpoverishmentSeqInput)), &TextImpoverishmentSeqInput::wxCreateObject);
wxClassInfo* TextImpoverishmentSeqInput::GetClassInfo() const
{
    return &ms_classInfo;
}
wxObject* TextImpoverishmentSeqInput::wxCreateObject()
{
    return new TextImpoverishmentSeqInput();
}

TextImpoverishmentSeqInput::TextImpoverishmentSeqInput() : m_store(new Store()) {}

TextImpoverishmentSeqInput::~TextImpoverishmentSeqInput() = default;

ZubSmartPtr<ZubTextEnumerator> TextImpoverishmentSeqInput::get_enumerator()
{
    return ZubSmartPtr<ZubTextEnumerator>(m_store.pointer());
}

ZubSmartPtr<ICoordinateSpace> TextImpoverishmentSeqInput::get_coordinate_space()
{
    // The input is its own space, so the returned pointer counts on the input itself and keeps the
    // whole of it alive.
    return ZubSmartPtr<ICoordinateSpace>(this);
}

void TextImpoverishmentSeqInput::set_source(const ZubSmartPtr<ZubTextEnumerator>& text,
                                            const ZubSmartPtr<ICoordinateSpace>& space)
{
    m_encoding = text ? text->get_encoding() : ZubEnc::unknown;
    // The tool is asked only about a real text; without one the size falls back to 1, the member's
    // initial value.
    m_item_size = text ? uint32_t(ZubMbcsTool::get_code_unit_size(m_encoding)) : 1;
    m_text = text;
    set_base_coordinate_space(space);
}

void TextImpoverishmentSeqInput::set_source_input(const ZubSmartPtr<TextSeqInput>& lower)
{
    connect_source_input(m_lower, lower);
}

ZubSmartPtr<TextSeqInput> TextImpoverishmentSeqInput::create_similar()
{
    return ZubSmartPtr<TextSeqInput>(new TextImpoverishmentSeqInput());
}

void TextImpoverishmentSeqInput::set_provided_inputs(
    const std::vector<STextImpoverishment>& nodes, const std::vector<STextProvidedInput>& provided)
{
    m_nodes = nodes;
    m_provided = provided;
}

ZubError TextImpoverishmentSeqInput::prepare(const SRange1<unsigned long long>& range,
                                             ZubRunnableBreaker* breaker)
{
    const ZubError lower = prepare_lower(m_lower, range, breaker);
    if (lower.is_failure())
        return lower;
    // The checks run before set_up, so a call that fails with 1007 leaves the impoverisher as it
    // was, and a later call can succeed once the missing piece is supplied.
    if (!m_impoverisher.is_prepared())
    {
        const ZubSmartPtr<ICoordinateSpace> base = get_base_coordinate_space();
        if (!m_text || !base || m_nodes.empty())
            return ZubError(1007, "in TextImpoverishmentSeqInput::prepare, the input has no "
                                  "text, base space or filtering tree");
        // A node that ends at text_end runs to the end of the text, so its end becomes the real
        // length: 500 in a text of 500 units. This precedes set_up, which is given the address of
        // these very nodes.
        const unsigned long long length = m_text->get_length();
        for (STextImpoverishment& node : m_nodes)
            if (node.end == STextImpoverishment::text_end)
                node.end = length;
        m_impoverisher.set_up(&m_nodes, &m_provided, m_store.pointer(), m_restart_points, m_text,
                              base);
    }
    return m_impoverisher.impoverish(range);
}

SRange2<unsigned long long> TextImpoverishmentSeqInput::get_applicability_range() const
{
    return m_store->get_applicability_range();
}

const IChangeListConst* TextImpoverishmentSeqInput::get_local_changes()
{
    return new Store::ChangeSelectionList(m_store, false);
}

const IChangeListConst* TextImpoverishmentSeqInput::get_changes()
{
    auto list = std::make_unique<Store::ChangeSelectionList>(m_store, true);
    // Read before the move, which leaves `list` null. When the vector grows it moves the owning
    // pointers, not the lists, so the address handed out stays valid.
    const IChangeListConst* handed = list.get();
    ZubLocker locker(&m_shared_lists_lock);
    locker.lock(-1, 0);
    m_shared_lists.push_back(std::move(list));
    return handed;
}

void TextImpoverishmentSeqInput::set_positions_with_required_exact_mapping(
    const Positions& positions)
{
    m_impoverisher.set_positions_with_required_exact_mapping(positions);
}

} // namespace Zub::Differentiation::Seq
