// The impoverisher: one walk of the root node's changes, appending to the store the source
// text between them and each change with its (empty) replacement.
#include "Zub/zublib/sequence/TextImpoverisher.h"

namespace Zub::Differentiation::Seq
{

// Builds the store's text in one forward pass over the base changes: set_up keeps the inputs and
// the change list, impoverish checks that list, and prepare_node and next_change feed its loop
// through the root request's pending queue. set_up must come first, as impoverish reports 1007
// when nodes, store, text or base is absent. The borrowed nodes and store must outlive the call to
// impoverish.
void TextImpoverisher::set_up(const std::vector<STextImpoverishment>* nodes,
                              const std::vector<STextProvidedInput>* provided,
                              CombinedChangesListAndTextStore* store,
                              const ZubSmartPtr<IOnDemandStreamRestartStates>& restart_points,
                              const ZubSmartPtr<ZubTextEnumerator>& text,
                              const ZubSmartPtr<ICoordinateSpace>& base)
{
    m_nodes = nodes;
    m_provided = provided;
    m_store = store;
    m_restart_points = restart_points;
    m_text = text;
    m_base = base;
    m_base_changes = base ? base->get_changes() : nullptr;
    if (store)
        store->set_sources({text}, {m_base_changes});
}

ZubError TextImpoverisher::check_base_changes(const IChangeListConst& changes,
                                              unsigned long long length) const
{
    unsigned long long p0 = 0;
    for (uint32_t i = 0; i < changes.nb_elem(); ++i)
    {
        const SChange c = changes[i];
        // Touching changes pass and overlapping ones fail: with length 10, [2,4) then [4,6) is
        // accepted, but [2,4) then [3,5) is refused because 3 < 4. The copy loop in impoverish
        // relies on this order.
        if (c.start[0] < p0 || c.end[0] < c.start[0] || c.end[0] > length)
            return ZubError(1003, "in TextImpoverisher::impoverish, the base changes are not "
                                  "ordered within the source text");
        p0 = c.end[0];
    }
    return ZubError(0);
}

ZubError TextImpoverisher::impoverish(const SRange1<unsigned long long>& range)
{
    if (m_prepared)
    {
        if (m_prepared_range.containsp(range))
            return ZubError(0);
        return ZubError(1003, "trying to reuse more from impoverished text than what was prepared");
    }
    if (!m_nodes || m_nodes->empty() || !m_store || !m_text || !m_base)
        return ZubError(1007, "in TextImpoverisher::impoverish, the input is not connected");
    const unsigned long long length = m_text->get_length();
    if (m_base_changes)
    {
        const ZubError checked = check_base_changes(*m_base_changes, length);
        if (checked.is_failure())
            return checked;
    }

    // Set only after the checks above, so a call they refuse can be repeated later.
    m_prepared_range = range;
    m_prepared = true;
    const uint32_t nodes = uint32_t(m_nodes->size());
    if (m_request_count < nodes)
    {
        m_requests.reset(new SNextChangeRequest[nodes]);
        m_request_count = nodes;
    }

    // The empty check above keeps this subtraction from wrapping.
    const uint32_t root = nodes - 1;
    TextSubset whole;
    whole.set_single_range(range);
    const ZubError prepared = prepare_node(root, whole);
    if (prepared.is_failure())
        return prepared;

    PendingChanges& pending = m_requests[root].pending;
    // The copy runs from 0 to length whatever range was requested. With length 10 and changes
    // [2,4) and [7,8), it appends [0,2), a change, [4,7), a change, then [8,10).
    unsigned long long p0 = 0;
    while (next_change(root))
    {
        while (!pending.is_empty())
        {
            // Taking the last entry keeps source order because next_change queues one change per
            // call. The reference points into pending, so the entry is removed after its last use.
            const uint32_t last = pending.nb_elem() - 1;
            const SChangeWithReplacementSource& queued = std::as_const(pending)[last];
            m_store->append_text(0, SRange1<unsigned long long>(p0, queued.change.change.start[0]));
            m_store->append_change(queued.source, queued.change_index, queued.change);
            p0 = queued.change.change.end[0];
            pending.remove(last);
        }
    }
    m_store->append_text(0, SRange1<unsigned long long>(p0, length));
    return ZubError(0);
}

ZubError TextImpoverisher::prepare_node(uint32_t node, const TextSubset& subset)
{
    SNextChangeRequest& request = m_requests[node];
    request.subset = subset;
    request.changes = m_base_changes;
    request.next_index = 0;
    return ZubError(0);
}

bool TextImpoverisher::next_change(uint32_t node)
{
    SNextChangeRequest& request = m_requests[node];
    // A null list ends the walk at once, and impoverish then copies the text whole.
    if (!request.changes || request.next_index >= request.changes->nb_elem())
        return false;
    SChangeWithReplacementSource queued;
    queued.change.change = (*request.changes)[request.next_index];
    queued.change_index = int32_t(request.next_index);
    if (request.pending.push(queued) < 0)
        throw ZubError(1024, "in TextImpoverisher::next_change, the pending changes cannot grow");
    // Advanced only after a successful push, so a failed one does not skip the change.
    ++request.next_index;
    return true;
}

} // namespace Zub::Differentiation::Seq
