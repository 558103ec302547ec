// A managed tree over in-test side feeders: a name presenter with three columns, visibility
// callbacks that record their calls, a recording listener, a logging breaker and the
// ManagedTree fixture that configures one recursive feeding and presentation rule.
#pragma once

#include "pallwick/common/src/trees/ZPGuiTemplatedObjectManagement.h"
#include "tests/pallwick/common/src/trees/DiffTreeTestSupport.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace managed_test
{
using namespace diff_test;
using Management = ZPGuiTemplatedObjectManagement;
using Iterator = Management::ItemIterator;

// Passes the length along with the bytes, so the conversion does not depend on a terminating NUL.
// `str` is the way back.
inline ZubDescStr text(const std::string& value)
{
    return ZubDescStr(value.data(), value.size(), ZubEnc::utf8);
}
inline std::string str(const ZubDescStr& value)
{
    return vindle_test::utf8_of(value);
}

// Orders by name, then by identity.
inline int by_name(const ZPTreePresenter::SPContext&, const ZPTreeObjectPtr& a, const ZPTreeObjectPtr& b,
            void*)
{
    // Reduces the comparison to -1, 0 or 1. Equal names fall back to the object addresses, so two
    // different objects never compare as equal, but the order of namesakes depends on where they
    // were allocated and tests should not rely on it.
    const int names = name_of(a).compare(name_of(b));
    if (names != 0)
        return names < 0 ? -1 : 1;
    return a.pointer() == b.pointer() ? 0 : (a.pointer() < b.pointer() ? -1 : 1);
}

// Shows the items whose name does not start with "h"; counts its calls.
struct SVisibility
{
    int evaluations = 0;
    // Names in the order of the calls, repeated when an item is evaluated again. Nothing here
    // empties these lists, so a test clears them before the step it measures.
    std::vector<std::string> evaluated;
    std::vector<std::string> changes;
    std::vector<std::string> completions;
    // Overrides the rule on the first letter in both directions: an entry "a" set to true hides a,
    // and an entry "h1" set to false shows h1.
    std::map<std::string, bool> hidden;
};
// Casts `data` without a check, so a rule using this function, `shown_changed` or
// `children_complete` must have its callback_data point to an SVisibility, as `configure`
// arranges.
inline bool visible(const ZPTreePresenter::SPContext&, const Iterator& item, void* data)
{
    auto* state = static_cast<SVisibility*>(data);
    ++state->evaluations;
    const std::string name = name_of(item->object);
    state->evaluated.push_back(name);
    // Uses find and not operator[], which would insert an entry of false and so make an "h" name
    // visible from then on.
    auto found = state->hidden.find(name);
    if (found != state->hidden.end())
        return !found->second;
    return name.empty() || name[0] != 'h';
}
inline void shown_changed(const ZPTreePresenter::SPContext&, const Iterator& item, void* data)
{
    // Reads the shown flag at the time of the call, giving "a+" for an item now shown and "a-" for
    // one now hidden.
    static_cast<SVisibility*>(data)->changes.push_back(name_of(item->object) +
                                                       (item->shown ? "+" : "-"));
}
inline void children_complete(const ZPTreePresenter::SPContext&, const Iterator& item, void* data)
{
    static_cast<SVisibility*>(data)->completions.push_back(name_of(item->object));
}

// A side object that answers its name.
class NamedObject : public SideObject
{
public:
    using SideObject::SideObject;
    using ZPTreeObject::get_information;
    // Answers only ei_name; for anything else it returns false and leaves `out` alone. The using
    // declaration above keeps the base class overloads callable, which this override would
    // otherwise hide.
    bool get_information(const ZPGuiObjectManagement::SUsageContext&, EInformation information,
                         ZubDescStr& out) const override
    {
        if (information != ei_name)
            return false;
        out = text(name);
        return true;
    }
};

// Presents each object by its name. The columns are built once in the constructor, and the public
// fields let a test change the answers between calls or count them.
class NamePresenter : public ZPTreePresenter
{
public:
    NamePresenter()
    {
        auto add = [this](int id, const char* empty, bool icon) {
            ZPGuiObjectManagement::SColumn column;
            column.id = id;
            column.empty_text = text(empty);
            column.has_icon = icon;
            columns.push(column);
        };
        // Id 10 is used by the first and the third column, so a lookup by id and one by position
        // can give different columns. Only the middle one has an icon.
        add(10, "nothing", false);
        add(11, "", true);
        add(10, "second", false);
    }
    const ZPGuiObjectManagement::Columns& get_columns(const SPContext&) override { return columns; }
    void fill_icons_list(const SPContext&, IZPIconList& icons) override
    {
        ++fills;
        icons.append(text("folder"));
    }
    bool tp_is_object_for_rule(const SPContext&, const ZPTreeObjectPtr& object) override
    {
        // The hook runs before the answer is formed, so it also sees the objects that are about to
        // be refused.
        if (on_match)
            on_match(name_of(object));
        // Refuses only objects named `refuse_name`, and only while `refuse` is set.
        return !refuse || name_of(object) != refuse_name;
    }
    std::function<void(const std::string&)> on_match;
    ZubDescStr get_column_data(const SPContext&, const ItemIterator& item, int column_id) override
    {
        // Both columns with id 10 show the name; the remaining one shows a fixed text.
        return text(column_id == 10 ? name_of(item->object) : "other");
    }
    std::uint8_t get_display_options(const SPContext&, const ItemIterator&, int) override
    {
        return options;
    }
    int get_icon_index(const SPContext&, const ItemIterator&, int) override { return 3; }

    ZPGuiObjectManagement::Columns columns;
    int fills = 0;
    std::uint8_t options = 161;
    bool refuse = false;
    std::string refuse_name;
};

// Records every notification as text; node names are looked up at the time.
class Listener : public ZPGuiObjectManagement::Events
{
public:
    // Keeps bare pointers to the management and the log, so both must outlive its use. The tag
    // goes in front of each line and tells listeners apart when they share a log.
    Listener(Management* management, std::vector<std::string>* log, std::string tag = "")
        : management(management), log(log), tag(std::move(tag))
    {
    }
    // Asks the management for the object when the event arrives, so the node must still be known
    // there, also for a removal. A null node reads "null".
    std::string name(_CZUBTreeID_tag* node) const
    {
        if (!node)
            return "null";
        return name_of(management->get_object(node));
    }
    void empty() override { note("empty"); }
    void object_manager_destroyed(ZPGuiObjectManagement* m) override
    {
        note("destroyed");
        // Unregisters through the manager passed in, while that manager is notifying its
        // listeners.
        m->remove_events_listener(this);
    }
    void on_object_increment(_CZUBTreeID_tag* node, _CZUBTreeID_tag* parent, bool added,
                             _CZUBTreeID_tag* previous) override
    {
        // An addition reads "add b in top after a", with "null" as the previous node when there is
        // none. A removal reads "remove b in top", as the previous node is not recorded.
        note(std::string(added ? "add " : "remove ") + name(node) + " in " + name(parent) +
             (added ? " after " + name(previous) : ""));
    }
    void refresh_item(_CZUBTreeID_tag* node) override { note("refresh " + name(node)); }
    void lock_display() override { note("lock"); }
    void unlock_display() override { note("unlock"); }
    void on_data_refresh() override { note("data"); }
    void re_order(_CZUBTreeID_tag* parent, const ZPGuiObjectManagement::NodeOrder& order) override
    {
        // Gives the new order in one line, such as "order top: a b".
        std::string line = "order " + name(parent) + ":";
        for (std::uint32_t i = 0; i < order.nb_elem(); ++i)
            line += " " + name(order[i]);
        note(line);
    }
    void note(const std::string& line) { log->push_back(tag + line); }

    Management* management;
    std::vector<std::string>* log;
    std::string tag;
};

// A breaker that records the log entries it is given.
class LoggingBreaker : public CountingBreaker
{
public:
    void log_with_date(int level, const wxString& message, const wxString& origin,
                       const wxDateTime& date) override
    {
        // Stores "level origin: message". The date goes to the same index of `dates`, so the two
        // lists must be cleared together.
        entries.push_back(std::to_string(level) + " " + origin.utf8_string() + ": " +
                          message.utf8_string());
        dates.push_back(date);
    }
    // A negative count lets each call go on. Starting from 2 the answers are true, true, false;
    // the false one leaves -1, so later calls answer true again until a test sets a new count.
    bool vrb_yield() override { return yields_left < 0 || yields_left-- > 0; }
    int yields_left = -1;
    std::vector<std::string> entries;
    std::vector<wxDateTime> dates;
};

// A test usually adds children under `top`, calls `configure`, feeds nodes by name and compares
// `heard` or `children_of` with the expected text.
class ManagedTree : public ::testing::Test
{
public:
    ManagedTree() : listener(&management, &heard)
    {
        top = new NamedObject("top");
        keep_top = ZPTreeObjectPtr(top);
        complete_at_once();
    }
    // Every request the feeder makes is complete when made.
    void complete_at_once()
    {
        // Marks the request complete directly, without the event that SideRequest::finish sends. A
        // test that needs a pending request replaces `on_listed` before the listing.
        feeder.on_listed = [this] { feeder.last->complete = true; };
    }

    // One recursive feeding rule and one recursive presentation rule (with the visibility
    // functions when asked).
    void configure(bool with_visibility = false, bool follows_children = false)
    {
        Management::FeedingRules feeding;
        *feeding.Root() = STreeFeedingRule(2, &feeder, true);
        Management::PresentationRules presentation;
        STreePresentationRule& rule = *presentation.Root();
        rule.presenter = &presenter;
        rule.compare_function = &by_name;
        rule.recursive = true;
        // Set even without the visibility function, because the two notification functions below
        // write to it too.
        rule.callback_data = &visibility;
        rule.shown_change_function = &shown_changed;
        rule.children_complete_function = &children_complete;
        if (with_visibility)
            rule.visibility_function = &visible;
        rule.visibility_follows_children = follows_children;
        // The listener is added after the rules are set, so it hears nothing of that. The log is
        // cleared after the first refresh, so tests see only the events of their own steps; the
        // records in `visibility` are kept.
        management.set_feeding_rules(feeding, ZPTreeObjectPtr(top));
        management.set_presentation_rules(presentation);
        management.add_events_listener(&listener);
        management.refresh(nullptr);
        heard.clear();
    }
    SideObject* child(SideObject* parent, const std::string& name, bool folder = true)
    {
        // The parent's list owns the object. The feeder reads that list at each listing, so a
        // child added after its parent was listed appears only with a new listing or an event sent
        // by the test.
        auto* object = new NamedObject(name, folder);
        parent->children.emplace_back(object);
        return object;
    }
    // The node whose object is named `name`.
    Iterator node(const std::string& name)
    {
        // Looks at the root before the first move, so the management must already have one. The
        // first match wins, so names should be unique; without a match the result is an end
        // iterator.
        Iterator it = management.root();
        do
        {
            if (name_of(it->object) == name)
                return it;
        } while (it.DepthMove(true));
        return Iterator();
    }
    ZubError feed(const std::string& name, int mode, NQUserInterface* user_interface = nullptr,
                  ZubDescriptiveError* error = nullptr)
    {
        // Takes the error when the caller passes no object for it; the returned code is then all
        // that remains.
        ZubDescriptiveError ignored;
        return management.feed_node(node(name), mode, user_interface ? user_interface : &ui,
                                    error ? *error : ignored, nullptr);
    }
    // The names of the children of `name`, in order.
    std::string children_of(const std::string& name)
    {
        std::string out;
        const Iterator parent = node(name);
        // Without feeding rules the loop starts at an end iterator and the result is empty.
        // Otherwise it walks the siblings from the first child, hidden ones included, and joins
        // them as "a b". The named node must exist, since its children are read without a check.
        for (Iterator it = management.get_feeding_rules().Root().IsEnd()
                               ? Iterator()
                               : Iterator(parent.tree, Management::ItemTree::Traits::First(
                                                           parent.node()->children));
             !it.IsEnd(); ++it)
            out += (out.empty() ? "" : " ") + name_of(it->object);
        return out;
    }
    static _CZUBTreeID_tag* id(const Iterator& it) { return Management::id_of(it); }

    // The management gets the addresses of the feeder, the presenter and `visibility` in
    // `configure`. They are declared before it and are therefore destroyed after it; keep that
    // order.
    SideFeeder feeder;
    NamePresenter presenter;
    SVisibility visibility;
    LoggingBreaker ui;
    SideObject* top;
    ZPTreeObjectPtr keep_top; // owns `top` for the tests that never hand it to the management
    std::vector<std::string> heard;
    Management management;
    Listener listener;
};
} // namespace managed_test
