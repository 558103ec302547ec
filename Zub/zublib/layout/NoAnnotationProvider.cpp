// The provider of a text shown unchanged.
#include "Zub/zublib/layout/NoAnnotationProvider.h"

#include "Zub/zublib/core/ZubError.h"

namespace Zub::Text
{

// Shows a text unchanged by equating rows with item positions: coordinates, lengths and splices
// pass through without conversion. It sits between a data provider and its own listeners, and is
// registered with the data provider only while it has listeners itself. Setting a provider and
// adding or removing listeners each uphold that rule, so a splice travels from the data provider
// through this object to the listeners.
void NoAnnotationProvider::set_data_provider(DataProvider* data_provider)
{
    if (data_provider == m_data_provider)
        return;
    // A listener left registered with the old provider would outlive this registration.
    if (!m_listeners.is_empty() && m_data_provider)
        m_data_provider->unregister_events(this);
    m_data_provider = data_provider;
    if (!m_listeners.is_empty() && m_data_provider)
        m_data_provider->register_events(this);
}

void NoAnnotationProvider::register_events(DataProvider::DataEvents* listener)
{
    // Tested before the listener is added, since afterwards the list is no longer empty and the
    // first registration would go unnoticed.
    if (m_listeners.is_empty() && m_data_provider)
        m_data_provider->register_events(this);
    m_listeners.add(listener);
}

void NoAnnotationProvider::unregister_events(DataProvider::DataEvents* listener)
{
    // An unknown listener must stop here: with an empty list, the code below would withdraw a
    // registration that was not made.
    if (!m_listeners.remove(listener))
        return;
    if (m_listeners.is_empty() && m_data_provider)
        m_data_provider->unregister_events(this);
}

void NoAnnotationProvider::get_presented_items(const SPresentedItemsRequest& request,
                                               ICollectionPush<SPresentedItems>& push,
                                               uint32_t* generation)
{
    uint64_t end = request.end_row;
    const uint64_t length = get_visual_length();
    if (end > length)
        end = length;
    SPresentedItems run;
    run.text_start = request.start_row;
    // For rows 10 to 15 of a text of 12 items the end drops to 12 and the extent is 2. A start row
    // of 20 gives 0, where the unsigned difference would wrap. The run is pushed even when it is
    // empty.
    run.visual_extent = SVisualPosition::rows(int64_t(end > request.start_row ? end - request.start_row : 0));
    run.folded_length = 0;
    if (push.push(run) < 0)
        throw ZubError(1024);
    if (generation)
        *generation = 0;
}

ZubSmartPtr<PermanentVisualCoordinate>
NoAnnotationProvider::get_permanent_visual_pos_from_doc(uint64_t text_position, ZubTriState kind,
                                                        bool stretch_start, bool* in_fold)
{
    (void)kind;
    (void)stretch_start;
    if (in_fold)
        *in_fold = false;
    // The position is taken as it is, without being checked against the text's length.
    return ZubSmartPtr<PermanentVisualCoordinate>(new TrivialVisualCoordinate(text_position));
}

ZubSmartPtr<PermanentVisualCoordinate>
NoAnnotationProvider::get_permanent_visual_pos_from_doc(const SPointDyn<unsigned long long>& point)
{
    if (point.nb_elem() == 0)
        throw ZubError(1003, "NoAnnotationProvider::get_permanent_visual_pos_from_doc: point without sides");
    return get_permanent_visual_pos_from_doc(point[0], 2, false, nullptr);
}

ZubSmartPtr<PermanentVisualCoordinate>
NoAnnotationProvider::get_permanent_visual_pos_from_visual(SVisualPosition visual,
                                                           bool stretch_start, bool* in_fold)
{
    (void)stretch_start;
    if (in_fold)
        *in_fold = false;
    return ZubSmartPtr<PermanentVisualCoordinate>(
        new TrivialVisualCoordinate(uint64_t(visual.integral())));
}

SVisualPosition NoAnnotationProvider::get_visual_position(
    const ZubSmartPtr<PermanentVisualCoordinate>& coordinate) const
{
    if (!coordinate)
        throw ZubError(1003, "NoAnnotationProvider::get_visual_position: no coordinate");
    // The inverse of the lookups above: document position 42 becomes row 42.
    return SVisualPosition::rows(int64_t(coordinate->get_doc_position()));
}

uint64_t NoAnnotationProvider::get_visual_length() const
{
    return m_data_provider ? m_data_provider->get_size() : 0;
}

void NoAnnotationProvider::spliced(uint64_t position, uint64_t removed, uint64_t inserted)
{
    // No translation is needed, because a splice of items is the same splice of rows.
    m_listeners.spliced(position, removed, inserted);
}

} // namespace Zub::Text
