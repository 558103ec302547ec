// The base of object managements: listeners, notifications, columns and the icon list.
#include "pallwick/common/src/trees/ZPGuiObjectManagement.h"

// Serves as the common ground of object managements: it passes each notification on to the
// registered listeners in the order they were added, and supplies plain defaults for colours, mode
// and icons. Listeners are held as bare pointers, so one that goes away first must remove itself.
// The icon list hands out positions as it grows: with three names stored, the next append returns
// 3.
int ZPIconNameList::append(const ZubDescStr& bitmap)
{
    names.AddTail(bitmap);
    return count() - 1;
}

// By default a listener answers the end of the management by leaving its list, which is what lets
// the destructor's loop advance.
void ZPGuiObjectManagement::Events::object_manager_destroyed(ZPGuiObjectManagement* management)
{
    management->remove_events_listener(this);
}

ZPGuiObjectManagement::ZPGuiObjectManagement() : m_icon_list(new ZPIconNameList()) {}

ZPGuiObjectManagement::~ZPGuiObjectManagement()
{
    // Starts again from the head each time, because the call changes the list. After the call
    // `first` is only compared and not followed, since the listener may have deleted itself.
    while (!m_listeners.is_empty())
    {
        Events* first = *m_listeners.Begin();
        first->object_manager_destroyed(this);
        // A listener that stayed would be told again for ever.
        if (!m_listeners.is_empty() && *m_listeners.Begin() == first)
            m_listeners.remove_node(m_listeners.Begin().node());
    }
}

template <class Call>
void ZPGuiObjectManagement::for_each_listener(Call call)
{
    // The double dereference relies on add_events_listener never storing a null pointer.
    for (auto it = m_listeners.Begin(); it != m_listeners.End(); ++it)
        call(**it);
}

void ZPGuiObjectManagement::empty()
{
    for_each_listener([](Events& listener) { listener.empty(); });
}

ZubColour ZPGuiObjectManagement::get_background_colour(const SUsageContext&, _CZUBTreeID_tag*,
                                                       unsigned)
{
    return ZubColour{0, 0, 0, 0};
}

ZubColour ZPGuiObjectManagement::get_foreground_colour(const SUsageContext&, _CZUBTreeID_tag*,
                                                       unsigned)
{
    return ZubColour{0, 0, 0, 0};
}

void ZPGuiObjectManagement::set_mode(const SUsageContext&, int mode)
{
    notify_data_refresh();
    m_mode = mode;
}

void ZPGuiObjectManagement::add_events_listener(Events* listener)
{
    // A listener added twice is kept once, so it hears each notification once and a single removal
    // is enough.
    if (listener && !m_listeners.find_node(listener))
        m_listeners.AddTail(listener);
}

void ZPGuiObjectManagement::remove_events_listener(Events* listener)
{
    // Removing a listener that is not in the list does nothing.
    if (auto* node = m_listeners.find_node(listener))
        m_listeners.remove_node(node);
}

void ZPGuiObjectManagement::notify_refresh_view()
{
    for_each_listener([](Events& listener) { listener.refresh_view(); });
}

void ZPGuiObjectManagement::notify_data_refresh()
{
    for_each_listener([](Events& listener) { listener.on_data_refresh(); });
}

void ZPGuiObjectManagement::notify_object_increment(_CZUBTreeID_tag* node, _CZUBTreeID_tag* parent,
                                                    bool added, _CZUBTreeID_tag* previous)
{
    for_each_listener([&](Events& listener) {
        listener.on_object_increment(node, parent, added, previous);
    });
}

void ZPGuiObjectManagement::notify_refresh_item(_CZUBTreeID_tag* node)
{
    for_each_listener([&](Events& listener) { listener.refresh_item(node); });
}

void ZPGuiObjectManagement::lock_views()
{
    for_each_listener([](Events& listener) { listener.lock_display(); });
}

void ZPGuiObjectManagement::unlock_views()
{
    for_each_listener([](Events& listener) { listener.unlock_display(); });
}

void ZPGuiObjectManagement::notify_re_order(_CZUBTreeID_tag* parent, const NodeOrder& order)
{
    for_each_listener([&](Events& listener) { listener.re_order(parent, order); });
}

// Turns a column's id into its position for this usage. With the ids 7 and 4 in that order, asking
// for 4 gives 1 and asking for 5 gives -1; of two equal ids the first wins.
int ZPGuiObjectManagement::find_column_index(const SUsageContext& usage, int column_id)
{
    const Columns& columns = get_columns(usage);
    for (std::uint32_t i = 0; i < columns.nb_elem(); ++i)
    {
        if (columns[i].id == column_id)
            return static_cast<int>(i);
    }
    return -1;
}

void ZPGuiObjectManagement::set_icon_list(std::unique_ptr<IZPIconList> icon_list)
{
    // A null argument leaves the present list in place, so the one made in the constructor is
    // replaced only by another list.
    if (icon_list)
        m_icon_list = std::move(icon_list);
}
