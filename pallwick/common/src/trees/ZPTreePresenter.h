// ZPTreePresenter: what presents the objects of a managed tree under a presentation rule:
// columns, icons, cell texts, display options and colours; SPContext, the context its calls
// and the rules' functions receive.
#pragma once

#include "pallwick/common/src/trees/SZPObjectTreeItem.h"
#include "pallwick/common/src/trees/ZPGuiObjectManagement.h"

#include <cstdint>

struct STreePresentationRule;

// Implemented by the owners of managed trees (the folder comparison document, the
// launcher's history panel). Main thread.
class ZPTreePresenter
{
public:
    // Who asks, under which rule. Nothing in it is owned.
    struct SPContext
    {
        // The object management that presents the tree.
        ZPGuiObjectManagement* management = nullptr;
        // The presentation rule of the call.
        const STreePresentationRule* rule = nullptr;
        // The asking view's usage context; null when no view asks.
        const ZPGuiObjectManagement::SUsageContext* usage = nullptr;
    };
    using ItemIterator = ZubSortedTreeIterator<SZPObjectTreeItem, SZPObjectTreeItem::Comparator>;

    // The presentation's columns in display order.
    virtual const ZPGuiObjectManagement::Columns& get_columns(const SPContext& context) = 0;
    // Appends the presenter's icons to the management's icon list.
    virtual void fill_icons_list(const SPContext& context, IZPIconList& icons)
    {
        (void)context, (void)icons;
    }
    // Whether the presenter presents `object` under the context's rule.
    virtual bool tp_is_object_for_rule(const SPContext& context, const ZPTreeObjectPtr& object) = 0;
    virtual ZubDescStr get_column_data(const SPContext& context, const ItemIterator& item,
                                       int column_id) = 0;
    // The display-options byte (SDisplayOptions) of a cell, or of the row for column id -1.
    virtual std::uint8_t get_display_options(const SPContext& context, const ItemIterator& item,
                                             int column_id)
    {
        (void)context, (void)item, (void)column_id;
        return 0;
    }
    // An index into the icon list; -1 none.
    virtual int get_icon_index(const SPContext& context, const ItemIterator& item, int column_id)
    {
        (void)context, (void)item, (void)column_id;
        return -1;
    }
    // For colour class 0 to 7 of the display options; unset (alpha 0) by default.
    virtual ZubColour get_background_colour(const SPContext& context, const ItemIterator& item,
                                            unsigned colour_class)
    {
        (void)context, (void)item, (void)colour_class;
        return ZubColour{0, 0, 0, 0};
    }
    virtual ZubColour get_foreground_colour(const SPContext& context, const ItemIterator& item,
                                            unsigned colour_class)
    {
        (void)context, (void)item, (void)colour_class;
        return ZubColour{0, 0, 0, 0};
    }

protected:
    ZPTreePresenter() = default;
    ZPTreePresenter(const ZPTreePresenter&) = default;
    ZPTreePresenter& operator=(const ZPTreePresenter&) = default;
    virtual ~ZPTreePresenter() = default;
};
