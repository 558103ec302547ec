// ZPGuiObjectManagement: the model between trees of objects and the views that show them:
// the usage context, columns, the display-options byte, selection items, the listener
// interface of the views, the icon-list interface and the base class with its listeners.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/CombStorageS.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubColour.h"
#include "pallwick/common/src/trees/IZPRequestEvents.h"

#include <cstdint>
#include <memory>

class NQUserInterface;
class ZubDate;
class ZPObject;

// Names one node of a managed tree for as long as the node exists; null names no node.
struct _CZUBTreeID_tag;

// The icons views show by index (0 the first appended). The GUI library's form holds 16 by
// 16 images with a mask; headless managements keep the names alone.
class IZPIconList
{
public:
    virtual ~IZPIconList() = default;
    // Starts again empty.
    virtual void reset() = 0;
    // Appends the bitmap of the interface resources named `bitmap`; its index.
    virtual int append(const ZubDescStr& bitmap) = 0;
    virtual int count() const = 0;
};

// The headless icon list: the names in order.
class ZPIconNameList : public IZPIconList
{
public:
    void reset() override { names.Empty(); }
    int append(const ZubDescStr& bitmap) override;
    int count() const override { return static_cast<int>(names.Count()); }

    CZUBList<ZubDescStr> names;
};

// The display options of a cell or row: bit 0 bold, bit 1 always 0, bits 2 to 4 the
// background colour class, bits 5 to 7 the foreground colour class.
struct SDisplayOptions
{
    static bool is_bold(std::uint8_t options) { return (options & 1) != 0; }
    static unsigned background_class(std::uint8_t options) { return (options >> 2) & 7; }
    static unsigned foreground_class(std::uint8_t options) { return (options >> 5) & 7; }
};

// One unit of a view's selection.
struct SObjectListSelectionItem
{
    _CZUBTreeID_tag* node = nullptr;
    // Stands for the node and all of its descendants.
    bool with_subtree = false;
};

// Watches the requests and tree objects it presents (through its IZPRequestEvents face).
// Main thread.
class ZPGuiObjectManagement : public IZPRequestEvents
{
public:
    class Events;
    // The user actions of a view, answered by the tree's owner; defined in the GUI library
    // (gui/trees/ZPGuiViewEvents.h), since it speaks of menus and control items.
    class ViewEvents;

    // Who asks: the asking view's role and listener. Passed by constant reference.
    struct SUsageContext
    {
        // The E3WayDifferentiationRole of the asking view: 0 left, 1 right, 2 ancestor,
        // 3 result, 5 undefined; tree objects answer per-side questions for it (a plain
        // tree-list view asks with 0).
        int role = 0;
        // The asking view's listener; null when the caller is not a view. Not owned.
        Events* listener = nullptr;
    };

    // One column of the presentation (a presentation's columns are in display order).
    struct SColumn
    {
        ZubDescStr heading;
        // Names the column where the column itself is named, also with an empty heading.
        ZubDescStr name;
        // The text of the null node's cell.
        ZubDescStr empty_text;
        // In units of 5 pixels; -1 a 100-pixel column.
        int width = -1;
        // The presenters' stable identifier of the column.
        int id = 0;
        bool has_icon = false;
        // Shows the hierarchy; the view takes the last such column.
        bool tree_column = false;
        bool editable = false;
        // The control's column flags, chiefly alignment (512 aligns right).
        int alignment = 0;
    };
    using Columns = CombStorage<SColumn>;
    using NodeOrder = CombStorageS<_CZUBTreeID_tag*>;

    // Implemented by views; every call comes on the main thread. A listener never registers
    // or unregisters inside a notification other than `object_manager_destroyed`.
    class Events
    {
    public:
        virtual ~Events() = default;
        // Forget every item.
        virtual void empty() {}
        virtual void refresh_view() {}
        // The management is going: by default the listener removes itself from it.
        virtual void object_manager_destroyed(ZPGuiObjectManagement* management);
        // Texts, icons and colours may all have changed.
        virtual void on_data_refresh() {}
        // Added: `node` now stands under `parent` after `previous` (null: first). Removed:
        // the listener deletes the node's item (or queues it while its display is locked).
        virtual void on_object_increment(_CZUBTreeID_tag* node, _CZUBTreeID_tag* parent,
                                         bool added, _CZUBTreeID_tag* previous)
        {
            (void)node, (void)parent, (void)added, (void)previous;
        }
        virtual void refresh_item(_CZUBTreeID_tag* node) { (void)node; }
        // A batch of changes; calls nest.
        virtual void lock_display() {}
        virtual void unlock_display() {}
        virtual void get_selection(CZUBList<SObjectListSelectionItem>& selection) const
        {
            (void)selection;
        }
        virtual void set_selection(const CZUBList<SObjectListSelectionItem>& selection)
        {
            (void)selection;
        }
        // The shown children of `parent` now come in `order`.
        virtual void re_order(_CZUBTreeID_tag* parent, const NodeOrder& order)
        {
            (void)parent, (void)order;
        }
    };

    // Tells `object_manager_destroyed` to each listener still registered, first registered
    // first; a listener that did not remove itself is removed then.
    ~ZPGuiObjectManagement() override;

    // Tells every listener `empty`.
    virtual void empty();
    virtual void re_sort_all() = 0;
    virtual const Columns& get_columns(const SUsageContext& usage) = 0;
    // Colour classes 0 to 7 from the display options; an unset colour (alpha 0) means the
    // control's own colour, which is what the base answers.
    virtual ZubColour get_background_colour(const SUsageContext& usage, _CZUBTreeID_tag* node,
                                            unsigned colour_class);
    virtual ZubColour get_foreground_colour(const SUsageContext& usage, _CZUBTreeID_tag* node,
                                            unsigned colour_class);
    virtual ZubError reserved_operation() = 0;
    // Populates the tree from its root object under a locked display.
    virtual ZubError refresh(NQUserInterface* user_interface) = 0;
    // Sends `set_freshness_date` (freshness, user interface, context) to every object of
    // the given subtrees (all when `starts` is null).
    virtual void broadcast_to_objects(NQUserInterface* user_interface, const ZubDate& freshness,
                                      ZPObject* context,
                                      const CZUBList<SObjectListSelectionItem>* starts) = 0;
    virtual void set_user_value(const SUsageContext& usage, int value) = 0;
    virtual int get_user_value() = 0;
    // Tells every listener `on_data_refresh`, then stores the mode.
    virtual void set_mode(const SUsageContext& usage, int mode);
    virtual int get_mode() = 0;
    // 0 no children, 1 some, 2 undetermined (not fed yet).
    virtual int has_children(const SUsageContext& usage, _CZUBTreeID_tag* node) = 0;
    virtual bool may_have_children(const SUsageContext& usage, _CZUBTreeID_tag* node) = 0;
    virtual _CZUBTreeID_tag* get_root() = 0;
    // The null node gives the column's `empty_text`.
    virtual ZubDescStr get_item_text(const SUsageContext& usage, _CZUBTreeID_tag* node,
                                     int column) = 0;
    // An index into the icon list, -1 none.
    virtual int get_item_icon(const SUsageContext& usage, _CZUBTreeID_tag* node, int column) = 0;
    // The shown children; `out` is null when there is none (after the last).
    virtual ZubError get_first_child(const SUsageContext& usage, _CZUBTreeID_tag* parent,
                                     int feed_mode, NQUserInterface* user_interface,
                                     _CZUBTreeID_tag*& out) = 0;
    virtual ZubError get_next_sibling(const SUsageContext& usage, _CZUBTreeID_tag* node,
                                      int feed_mode, NQUserInterface* user_interface,
                                      _CZUBTreeID_tag*& out) = 0;
    // Null for the root.
    virtual _CZUBTreeID_tag* get_parent(const SUsageContext& usage, _CZUBTreeID_tag* node) = 0;
    // The display-options byte of a cell, or of the row for column -1.
    virtual std::uint8_t get_display_options(const SUsageContext& usage, _CZUBTreeID_tag* node,
                                             int column) = 0;
    virtual int reserved_query() = 0;
    // Negative, 0 or positive: the order of two siblings.
    virtual int compare_items(const SUsageContext& usage, _CZUBTreeID_tag* a,
                              _CZUBTreeID_tag* b) = 0;
    virtual void init_icons() {}
    virtual void clean_all_lists(bool all) { (void)all; }

    // Appends the listener unless it is listed already. Not owned.
    void add_events_listener(Events* listener);
    // Removes it; nothing when absent.
    void remove_events_listener(Events* listener);
    const CZUBList<Events*>& get_listeners() const { return m_listeners; }

    // The matching Events call on every listener, first registered first.
    void notify_refresh_view();
    void notify_data_refresh();
    void notify_object_increment(_CZUBTreeID_tag* node, _CZUBTreeID_tag* parent, bool added,
                                 _CZUBTreeID_tag* previous);
    void notify_refresh_item(_CZUBTreeID_tag* node);
    void lock_views();
    void unlock_views();
    void notify_re_order(_CZUBTreeID_tag* parent, const NodeOrder& order);

    // The position of the first column of `get_columns` with that id; -1 none.
    int find_column_index(const SUsageContext& usage, int column_id);

    // How often the tree was emptied or its root rebuilt: node identifiers taken before a
    // change of the count name freed nodes.
    unsigned get_reset_count() const { return m_resets; }

    // The icons views show; a headless name list until the owner installs another.
    IZPIconList& get_icon_list() { return *m_icon_list; }
    void set_icon_list(std::unique_ptr<IZPIconList> icon_list);

protected:
    ZPGuiObjectManagement();
    ZPGuiObjectManagement(const ZPGuiObjectManagement&) = delete;
    ZPGuiObjectManagement& operator=(const ZPGuiObjectManagement&) = delete;

    // Counts a reset of the tree (see get_reset_count).
    void note_reset() { ++m_resets; }

    int m_mode = 2;

private:
    template <class Call>
    void for_each_listener(Call call);

    CZUBList<Events*> m_listeners;
    std::unique_ptr<IZPIconList> m_icon_list;
    unsigned m_resets = 0;
};
