// The default answers of view events and tree controllers, and the proxy that turns a view's
// events into controller calls with iterators and column ids.
#include "pallwick/common/gui/trees/ZPGuiViewEventsProxy.h"

#include "tests/pallwick/common/src/trees/ManagedTreeTestSupport.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <string>
#include <vector>

using namespace managed_test;

namespace
{
// Offers nothing; keeps every other default.
class PlainController : public ZPTreeController
{
public:
    // Calls the same events on plain view events, on a controller with default answers and on a
    // proxy that joins the two interfaces. The first test presets each output so that a default
    // that writes, or fails to write, can be told apart. In the second, events enter the proxy
    // with node pointers and column indexes, and RecordingController turns what arrives into lines
    // of text. It also writes outputs back, which the test reads on the view side, so both
    // directions are covered. The controller's manager and usage must be set before the first
    // event, because every recorded call compares them.
    void get_item_popup_menu(const SCContext&, Item, Commands&) const override {}
    void get_selection_popup_menu(const SCContext&, const Selection&, Commands&) const override {}
};

// The outputs of the interactive events, preset to values no default writes.
struct SOutputs
{
    // The defaults must leave this text alone, even for the tooltip event that receives it.
    wxString text = "preset";
    // The two flags start at opposite values, so the tooltip and drag rows, which expect false and
    // true, need both of them to be written.
    bool first = true;
    bool second = false;
};
} // namespace

TEST(ViewEventsDefaults, AnswerNoMenuNoCommandAndTheControlsOwnHandling)
{
    ZPGuiObjectManagement::ViewEvents events;
    PlainController controller;
    const ZPGuiObjectManagement::SUsageContext usage;
    // The context carries no manager, so the defaults called with it have to answer without one.
    const ZPTreeController::SCContext context{nullptr, &usage};
    const wxTreeItemId id;

    EXPECT_EQ(nullptr, events.get_popup_menu(usage, nullptr));
    EXPECT_EQ(nullptr, controller.get_popup_menu(context, ZPTreeController::Item()));
    EXPECT_EQ(zvt_undefined, events.execute_command(usage, 5).get_type());
    EXPECT_EQ(zvt_undefined, controller.execute_command(context, 5).get_type());
    // 7 serves as a marker: a default that answers false must not touch the check state. The calls
    // after it pass a null pointer, which has to be accepted as well.
    ZubTriState check = 7;
    EXPECT_FALSE(events.is_command_available(usage, 5, &check));
    EXPECT_FALSE(controller.is_command_available(context, 5, &check));
    EXPECT_EQ(7u, check);
    EXPECT_FALSE(events.is_command_available(usage, 5, nullptr));
    EXPECT_FALSE(controller.is_command_available(context, 5, nullptr));

    // Each row: an event, then the expected first and second outputs of the view events and
    // of the controller (the tooltip text is never written).
    struct SCase
    {
        const char* event;
        bool view_first, view_second, controller_first, controller_second;
    };
    // The edit event has a single output, so its second column is just the untouched preset false.
    const SCase cases[] = {
        {"tooltip", false, true, false, true},
        // The controller leaves `allow` as it was (true here).
        {"before edit", false, true, true, true},
        {"edit", true, false, true, false},
        {"begin drag", false, true, false, true},
        {"end drag", false, true, false, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.event);
        SOutputs view, ctrl;
        const std::string event = c.event;
        // A default-constructed item stands for no item, matching the null node given to the view
        // events.
        ZPTreeController::Item none;
        if (event == "tooltip")
        {
            events.on_get_tooltip(usage, nullptr, id, 0, view.text, view.first, view.second);
            controller.on_get_tooltip(context, none, id, 0, ctrl.text, ctrl.first, ctrl.second);
        }
        else if (event == "before edit")
        {
            events.on_before_edit_label(usage, nullptr, id, 0, view.first, view.second);
            controller.on_before_edit_label(context, none, id, 0, ctrl.first, ctrl.second);
        }
        else if (event == "edit")
        {
            // The edit default is expected to write true, which is also the preset. Starting from
            // false makes that write visible; without this line the row would pass even if nothing
            // were written.
            view.first = ctrl.first = false;
            events.on_edit_label(usage, nullptr, id, 0, "new", view.first);
            controller.on_edit_label(context, none, id, 0, "new", ctrl.first);
        }
        else if (event == "begin drag")
        {
            events.on_begin_drag(usage, nullptr, id, true, view.first, view.second);
            controller.on_begin_drag(context, none, id, true, ctrl.first, ctrl.second);
        }
        else
        {
            events.on_end_drag(usage, nullptr, id, view.first, view.second);
            controller.on_end_drag(context, none, id, ctrl.first, ctrl.second);
        }
        EXPECT_EQ(c.view_first, view.first);
        EXPECT_EQ(c.view_second, view.second);
        EXPECT_EQ(c.controller_first, ctrl.first);
        EXPECT_EQ(c.controller_second, ctrl.second);
        EXPECT_EQ("preset", view.text);
        EXPECT_EQ("preset", ctrl.text);
    }

    // The starting scope 3 differs from the expected 0, and the three flags start true but must
    // end false, so all four outputs have to be written.
    ZPTreeController::ECommandScope scope = static_cast<ZPTreeController::ECommandScope>(3);
    bool a = true, b = true, c = true;
    controller.get_command_nature(context, 5, scope, a, b, c);
    EXPECT_EQ(0, static_cast<int>(scope));
    EXPECT_FALSE(a || b || c);

    (void)ZubError(1234, "stale detail");
    // The temporary error above is destroyed at once, but its text stays pending for the thread.
    // The default refuses the item command with 1091, and the description must then equal a
    // freshly constructed one, so "stale detail" may not survive into the new error.
    EXPECT_EQ(1091, controller.execute_item_command(context, ZPTreeController::Item(), 5,
                                                    false, false)
                        .code());
    EXPECT_TRUE(ZubError::get_thread_description() == ZubError::Description());
    // Unlike the item command, the bracket around an execution succeeds by default, so a
    // controller need not override it.
    EXPECT_EQ(0, controller.command_execution_bracket(context, 5, true, true).code());
}

namespace
{
// Records every call as one line: the event, the item's name, the column and the context.
class RecordingController : public PlainController
{
public:
    // The end iterator is how a null node reaches the controller, so it gets the name "null"
    // instead of being dereferenced.
    std::string name(const Item& item) const
    {
        return item.IsEnd() ? "null" : name_of(item->object);
    }
    // The context check is joined with && to the earlier result, so one wrong manager or usage
    // pointer keeps contexts_ok false for good. The test can therefore check it once, after the
    // last event.
    void note(const SCContext& context, const std::string& line) const
    {
        calls.push_back(line);
        contexts_ok = contexts_ok && context.manager == manager && context.usage == usage;
    }
    void on_item_expanded(const SCContext& c, Item item, wxTreeItemId) override
    {
        note(c, "expanded " + name(item));
    }
    void on_item_collapsed(const SCContext& c, Item item, wxTreeItemId) override
    {
        note(c, "collapsed " + name(item));
    }
    void on_view_scrolled(const SCContext& c, Item item, wxTreeItemId) override
    {
        note(c, "scrolled " + name(item));
    }
    void on_item_selected(const SCContext& c, Item item, wxTreeItemId) override
    {
        note(c, "selected " + name(item));
    }
    // Reached through the view event on_before_item_removed; the two interfaces use different
    // names for the same moment.
    void on_before_item_deleted(const SCContext& c, Item item, wxTreeItemId) override
    {
        note(c, "deleted " + name(item));
    }
    // Writes the text and the first flag but leaves the unnamed last one alone, so the test checks
    // only the two written values.
    void on_get_tooltip(const SCContext& c, Item item, const wxTreeItemId&, int column,
                        wxString& tooltip, bool& provided, bool&) override
    {
        note(c, "tooltip " + name(item) + " " + std::to_string(column));
        tooltip = "tip";
        provided = true;
    }
    void on_before_edit_label(const SCContext& c, Item item, const wxTreeItemId&, int column,
                              bool& allow, bool&) override
    {
        note(c, "before edit " + name(item) + " " + std::to_string(column));
        allow = true;
    }
    void on_edit_label(const SCContext& c, Item item, const wxTreeItemId&, int column,
                       const wxString& label, bool& accept) override
    {
        note(c, "edit " + name(item) + " " + std::to_string(column) + " " + label.utf8_string());
        // Refuses the edit because the test starts with accept set to true; writing true here
        // would hide a proxy that drops the output.
        accept = false;
    }
    void on_begin_drag(const SCContext& c, Item item, const wxTreeItemId&, bool right, bool& allow,
                       bool&) override
    {
        note(c, "begin drag " + name(item) + (right ? " right" : " left"));
        allow = true;
    }
    void on_end_drag(const SCContext& c, Item item, const wxTreeItemId&, bool& allow,
                     bool&) override
    {
        note(c, "end drag " + name(item));
        allow = true;
    }
    wxMenu* get_popup_menu(const SCContext& c, Item item) const override
    {
        note(c, "menu " + name(item));
        // Hands out the test's own menu, which lives on the stack, so no receiver may delete it.
        return menu;
    }
    ZubVariant execute_command(const SCContext& c, int command) override
    {
        note(c, "execute " + std::to_string(command));
        ZubVariant result;
        result.set_integer(command);
        return result;
    }
    bool is_command_available(const SCContext& c, int command, ZubTriState* check) const override
    {
        note(c, "available " + std::to_string(command));
        // The pointer may be null, as in the defaults test, so it is checked before the write.
        if (check)
            *check = 1;
        return true;
    }

    Management* manager = nullptr;
    const ZPGuiObjectManagement::SUsageContext* usage = nullptr;
    wxMenu* menu = nullptr;
    mutable std::vector<std::string> calls;
    // Mutable, like the list of calls, because note is const so that the const overrides can use
    // it.
    mutable bool contexts_ok = true;
};
} // namespace

TEST_F(ManagedTree, ProxyForwardsEveryViewEventWithItsIteratorAndColumnId)
{
    child(top, "a", false);
    configure();
    ZPGuiObjectManagement::SUsageContext usage;
    usage.role = 1;
    _CZUBTreeID_tag* a = nullptr;
    // Fetches the node of "a" by the same id type that a view would hand in. Both assertions are
    // fatal, since with a null node the later events would record "null" instead of "a".
    ASSERT_EQ(0, management.get_first_child(usage, management.get_root(), 1, nullptr, a).code());
    ASSERT_NE(nullptr, a);

    RecordingController controller;
    // Both pointers are null until set here, and an event sent earlier would turn contexts_ok
    // false.
    controller.manager = &management;
    controller.usage = &usage;
    wxMenu menu;
    controller.menu = &menu;
    // The proxy receives bare pointers to the controller and the management. Declared after the
    // controller, it is destroyed before it.
    Management::ViewEventsProxy proxy(&controller, &management);
    // Calls go through the base interface, as they would from a view that knows nothing of the
    // proxy.
    ZPGuiObjectManagement::ViewEvents& events = proxy;
    const wxTreeItemId id;

    events.on_item_expanded(usage, a, id);
    // A null node has to arrive as the end iterator, hence "collapsed null". The root node in the
    // next call arrives as "top".
    events.on_item_collapsed(usage, nullptr, id);
    events.on_view_scrolled(usage, management.get_root(), id);
    events.on_item_selected(usage, a, id);
    events.on_before_item_removed(usage, a, id);
    wxString tooltip;
    bool use_text = false, clipped = false;
    // The presenter's columns at indexes 0, 1 and 2 have the ids 10, 11 and 10.
    events.on_get_tooltip(usage, a, id, 1, tooltip, use_text, clipped);
    // Index -1 matches no column and passes through as -1, whereas index 1 in the call before
    // becomes id 11.
    events.on_get_tooltip(usage, a, id, -1, tooltip, use_text, clipped);
    EXPECT_EQ("tip", tooltip);
    EXPECT_TRUE(use_text);
    bool allow = false, processing = false;
    // Index 2 becomes id 10, and so does index 0 in the edit below. The id alone therefore does
    // not tell these two columns apart.
    events.on_before_edit_label(usage, a, id, 2, allow, processing);
    EXPECT_TRUE(allow);
    bool accept = true;
    events.on_edit_label(usage, a, id, 0, "b", accept);
    EXPECT_FALSE(accept);
    bool drag = false, own = false;
    events.on_begin_drag(usage, a, id, true, drag, own);
    EXPECT_TRUE(drag);
    // The begin-drag call left this true, so it is reset to let the end-drag write be seen.
    drag = false;
    events.on_end_drag(usage, nullptr, id, drag, own);
    EXPECT_TRUE(drag);
    EXPECT_EQ(&menu, events.get_popup_menu(usage, nullptr));
    // Only the type is checked here; the command number 42 is confirmed by the recorded line.
    EXPECT_EQ(zvt_integer, events.execute_command(usage, 42).get_type());
    ZubTriState check = 0;
    EXPECT_TRUE(events.is_command_available(usage, 43, &check));
    EXPECT_EQ(1u, check);

    // Comparing the whole vector fixes order and number: fourteen events give fourteen lines, so a
    // lost, doubled or reordered call fails.
    EXPECT_EQ((std::vector<std::string>{"expanded a", "collapsed null", "scrolled top",
                                        "selected a", "deleted a", "tooltip a 11",
                                        "tooltip a -1", "before edit a 10", "edit a 10 b",
                                        "begin drag a right", "end drag null", "menu null",
                                        "execute 42", "available 43"}),
              controller.calls);
    EXPECT_TRUE(controller.contexts_ok);
}
