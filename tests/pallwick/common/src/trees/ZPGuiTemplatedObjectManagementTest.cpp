// The templated object management over in-test feeders and presenters with a recording
// listener: listeners, cells, icons, rules, feeding, events, holds, visibility, walks,
// refresh and broadcasts.
#include "pallwick/common/src/trees/ZPGuiTemplatedObjectManagement.h"

#include "tests/pallwick/common/src/trees/ManagedTreeTestSupport.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace managed_test;

// Each expectation compares the complete recorded sequence or its last entry, so a listener called
// twice, or called after its removal, would show up as an extra string.
TEST(ObjectManagement, ListenersAreNotifiedOnceAndToldOfTheEnd)
{
    std::vector<std::string> heard;
    {
        Management management;
        Listener first(&management, &heard, "1:");
        Listener second(&management, &heard, "2:");
        // Adding the same pointer twice leaves one registration: the single refresh below produces
        // one "1:refresh null", not two.
        management.add_events_listener(&first);
        management.add_events_listener(&first);
        management.add_events_listener(&second);
        management.notify_refresh_item(nullptr);
        EXPECT_EQ((std::vector<std::string>{"1:refresh null", "2:refresh null"}), heard);
        // The second removal finds nothing and must be harmless. Since "1:data" is then the last
        // entry, the removed listener was not called after the first one.
        management.remove_events_listener(&second);
        management.remove_events_listener(&second);
        management.notify_data_refresh();
        EXPECT_EQ("1:data", heard.back());
        // Registering again after a removal is allowed. The log is cleared so that the messages of
        // the manager's end stand alone in it.
        management.add_events_listener(&second);
        heard.clear();
    }
    EXPECT_EQ((std::vector<std::string>{"1:destroyed", "2:destroyed"}), heard);

    // A listener that does not remove itself is told once, then dropped.
    struct Stubborn : ZPGuiObjectManagement::Events
    {
        // The counter belongs to an object declared outside the inner block, so it can still be
        // read after the manager has gone.
        int told = 0;
        void object_manager_destroyed(ZPGuiObjectManagement*) override { ++told; }
    } stubborn;
    {
        Management management;
        management.add_events_listener(&stubborn);
    }
    EXPECT_EQ(1, stubborn.told);
}

TEST_F(ManagedTree, ColumnsCellsAndColours)
{
    child(top, "a", false);
    configure();
    const ZPGuiObjectManagement::SUsageContext usage;
    _CZUBTreeID_tag* a = nullptr;
    // The child comes back through the last argument while the return value carries the error, so
    // both are asserted before the node is used.
    ASSERT_EQ(0, management.get_first_child(usage, management.get_root(), 1, nullptr, a).code());
    ASSERT_NE(nullptr, a);
    // The lookup goes from column id to position: ids 10 and 11 are at positions 0 and 1, and an
    // unknown id such as 99 gives -1 instead of an error.
    EXPECT_EQ(-1, management.find_column_index(usage, 99));
    EXPECT_EQ(0, management.find_column_index(usage, 10));
    EXPECT_EQ(1, management.find_column_index(usage, 11));

    struct SCase
    {
        _CZUBTreeID_tag* node;
        int column;
        const char* text;
        int icon;
    };
    // A null node is a valid argument and still yields texts in columns 0 and 2. A column past the
    // end, such as 7, gives an empty text and icon -1, the same answer as a column that has
    // nothing to show.
    const SCase cases[] = {
        {nullptr, 0, "nothing", -1}, {nullptr, 2, "second", -1}, {a, 0, "a", -1},
        {a, 1, "other", 3},          {nullptr, 1, "", -1},       {a, 7, "", -1},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(c.text, str(management.get_item_text(usage, c.node, c.column))) << c.column;
        EXPECT_EQ(c.icon, management.get_item_icon(usage, c.node, c.column)) << c.column;
    }
    // The casts keep the values unsigned: 161 and 0xE0 exceed 127 and would turn negative in a
    // signed byte. Column -1 has to give the same options as column 0.
    for (std::uint8_t options : {std::uint8_t(161), std::uint8_t(0xE0), std::uint8_t(0)})
    {
        presenter.options = options;
        EXPECT_EQ(options, management.get_display_options(usage, a, 0));
        EXPECT_EQ(options, management.get_display_options(usage, a, -1));
    }
    // 161 is binary 101 00001 and 0xE0 is 111 00000. The top three bits give the foreground
    // classes 5 and 7, and the lowest bit, set in 161 and clear in 0xE0, gives bold.
    EXPECT_TRUE(SDisplayOptions::is_bold(161));
    EXPECT_EQ(0u, SDisplayOptions::background_class(161));
    EXPECT_EQ(5u, SDisplayOptions::foreground_class(161));
    EXPECT_FALSE(SDisplayOptions::is_bold(0xE0));
    EXPECT_EQ(7u, SDisplayOptions::foreground_class(0xE0));
    // An alpha of 0 is what a caller gets when no colour is defined, here for a null node as well
    // as for a node whose presenter keeps its default.
    EXPECT_EQ(0, management.get_background_colour(usage, nullptr, 3).alpha);
    EXPECT_EQ(0, management.get_foreground_colour(usage, nullptr, 3).alpha);
    EXPECT_EQ(0, management.get_foreground_colour(usage, a, 3).alpha) << "presenter default";
}

TEST_F(ManagedTree, IconsAreFilledOncePerRuleIdAndPresenter)
{
    Management::PresentationRules bare;
    // An entry is put in by hand so that clearing the list would be noticed: rules without a
    // presenter must leave the count at 1.
    management.get_icon_list().append(text("kept"));
    management.set_presentation_rules(bare);
    EXPECT_EQ(1, management.get_icon_list().count()) << "no presenter: list untouched";

    Management::PresentationRules rules;
    rules.Root()->presenter = &presenter;
    rules.Root()->rule_id = 4;
    // This rule shares both id and presenter with the root, so it must not cause another fill.
    // With ids 4, 4 and 5 on one presenter, two distinct pairs remain and two fills are expected.
    STreePresentationRule same;
    same.rule_id = 4;
    same.presenter = &presenter;
    rules.AddNode(rules.Root(), same);
    STreePresentationRule other = same;
    other.rule_id = 5;
    rules.AddNode(rules.Root(), other);
    management.set_presentation_rules(rules);
    EXPECT_EQ(2, presenter.fills);
    EXPECT_EQ(2, management.get_icon_list().count()) << "emptied, then two fills";
    EXPECT_EQ(nullptr, rules.Root()->presenter) << "moved out";

    // The manager is handed its own rule tree, so source and target are the same object. The rules
    // must survive this move onto themselves, and the icons are filled again, taking the count
    // from 2 to 4.
    management.set_presentation_rules(management.get_presentation_rules());
    EXPECT_EQ(4, presenter.fills);
    EXPECT_EQ(4, management.get_presentation_rules().Root()->rule_id);
    EXPECT_EQ(2u, management.get_presentation_rules().Root().GetChildrenCount());
}

TEST_F(ManagedTree, RulesMoveInAndEmptyResetsAllButHolds)
{
    Management::FeedingRules feeding;
    *feeding.Root() = STreeFeedingRule(2, &feeder, true);
    feeding.AddNode(feeding.Root(), STreeFeedingRule(3, &feeder, false));
    management.set_feeding_rules(feeding, ZPTreeObjectPtr(top));
    // Installing takes the contents out of the caller's tree and leaves a default root with id -1
    // and no children. A caller that wants to use the rules again has to build them anew.
    EXPECT_EQ(-1, feeding.Root()->rule_id);
    EXPECT_EQ(0u, feeding.Root().GetChildrenCount());
    EXPECT_EQ(2, management.get_feeding_rules().Root()->rule_id);
    EXPECT_EQ(3, management.get_feeding_rules().FirstSonIterator(management.get_feeding_rules().Root())->rule_id);
    management.set_feeding_rules(feeding, ZPTreeObjectPtr(top));
    EXPECT_EQ(-1, management.get_feeding_rules().Root()->rule_id) << "the emptied tree installs nothing";

    child(top, "a");
    configure(true);
    feed("top", 1);
    // Passing false takes a hold and passing true releases one. Under the hold the removal below
    // is only queued, which gives empty() a pending entry to discard.
    management.hold_updates(false);
    feeder.last->remove(dynamic_cast<ZPTreeObject*>(node("a")->object.pointer()));
    EXPECT_EQ(1, management.get_pending_removals().Count());
    heard.clear();
    management.empty();
    EXPECT_EQ((std::vector<std::string>{"empty"}), heard);
    EXPECT_EQ(0, management.get_pending_removals().Count());
    // The hold survives empty() because whoever took it will still release it. Had the count been
    // reset, the later release would have no hold to match.
    EXPECT_EQ(1, management.get_hold_count());
    EXPECT_EQ(nullptr, management.get_presentation_rules().Root()->presenter);
    EXPECT_FALSE(management.root()->object);
    management.hold_updates(true);
    EXPECT_EQ(0, management.get_hold_count());
}

TEST_F(ManagedTree, Queries)
{
    child(top, "b", false);
    child(top, "B", false);
    SideObject* empty_folder = child(top, "e");
    (void)empty_folder;
    configure();
    const ZPGuiObjectManagement::SUsageContext usage;
    // The answer has three values: 1 for children present, 0 for none, and 2 for a node that has
    // not been fed, so that its children are still unknown.
    EXPECT_EQ(1, management.has_children(usage, management.get_root()));
    EXPECT_EQ(2, management.has_children(usage, id(node("e")))) << "never fed, though empty";
    // Feeding turns the unknown 2 into a definite 0, yet may_have_children stays true for the
    // folder: it tells what kind of item this is, not what was found in it.
    feed("e", 1);
    EXPECT_EQ(0, management.has_children(usage, id(node("e"))));
    EXPECT_TRUE(management.may_have_children(usage, id(node("e"))));
    EXPECT_FALSE(management.may_have_children(usage, id(node("b"))));

    // Without a compare function the views order by column 0, case-sensitive.
    EXPECT_LT(0, management.compare_items(usage, id(node("b")), id(node("B"))));
    // The rule is changed in place inside the manager, so the fallback order applies at once. In
    // that order "b" (98) comes after "B" (66), hence a positive result one way and a negative one
    // the other way.
    management.get_presentation_rules().Root()->compare_function = nullptr;
    EXPECT_LT(0, management.compare_items(usage, id(node("b")), id(node("B"))));
    EXPECT_GT(0, management.compare_items(usage, id(node("B")), id(node("b"))));

    // The thread's error description is cleared first, so that the check after the call shows that
    // code 1002 is returned without a description being left on the thread.
    ZubError::set_thread_description(ZubError::Description());
    EXPECT_EQ(1002, management.reserved_operation().code());
    EXPECT_TRUE(ZubError::get_thread_description().message.is_empty());
    EXPECT_EQ(0, management.reserved_query());
    // The mode is not stored as given: after setting 7 it reads 2. The user value, in contrast,
    // starts at 0 and reads back exactly what was set.
    management.set_mode(usage, 7);
    EXPECT_EQ(2, management.get_mode());
    EXPECT_EQ(0, Management().get_user_value());
    management.set_user_value(usage, 3);
    EXPECT_EQ(3, management.get_user_value());
}

TEST_F(ManagedTree, ReSortTellsShownChildrenAndSortsUnderHiddenOnes)
{
    SideObject* h = child(top, "h1");
    child(top, "a");
    child(top, "c");
    child(h, "x", false);
    child(h, "y", false);
    configure(true);
    feed("top", 1);
    feed("h1", 1);
    EXPECT_EQ("a c h1", children_of("top"));
    EXPECT_EQ("x y", children_of("h1"));
    // Visibility must be evaluated before sorting, because the order events below list shown
    // children only and "h1" has to be hidden by then.
    management.refresh_visibility(false);
    heard.clear();
    static int reversed_calls = 0;
    // The rule stores a plain function pointer, so the lambda may not capture anything. Negating
    // by_name turns "a c h1" into "h1 c a".
    management.get_presentation_rules().Root()->compare_function =
        [](const ZPTreePresenter::SPContext& c, const ZPTreeObjectPtr& a, const ZPTreeObjectPtr& b,
           void* d) {
            ++reversed_calls;
            return -by_name(c, a, b, d);
        };
    management.re_sort_all();
    EXPECT_EQ("h1 c a", children_of("top"));
    EXPECT_EQ("y x", children_of("h1"));
    // Parents report before their children, and siblings follow the new order. "order top" leaves
    // out the hidden h1, while h1's own children are still sorted and reported. Leaves report an
    // empty list.
    EXPECT_EQ((std::vector<std::string>{"order top: c a", "order h1: y x", "order y:", "order x:",
                                        "order c:", "order a:"}),
              heard);
}

TEST_F(ManagedTree, PropertyChangesReachTheirOwnNodesWhateverTheOrderSays)
{
    SideObject* a = child(top, "a");
    SideObject* b = child(top, "b");
    SideObject* c = child(top, "c");
    child(top, "d");
    configure();
    feed("top", 1);
    // The request of "top" is kept in a variable because feeder.last moves on to another request
    // with each later listing.
    SideRequest* request = feeder.last;
    STreePresentationRule& rule = *management.get_presentation_rules().Root();
    // An order that no longer tells the siblings apart (as when the sorted-by value of an
    // item has changed since it was placed): a search by order would meet another node.
    rule.compare_function = [](const ZPTreePresenter::SPContext&, const ZPTreeObjectPtr&,
                               const ZPTreeObjectPtr&, void*) { return 0; };
    // The change on c comes before the one on a on purpose: if nodes were found by comparing, both
    // searches would stop at the same sibling and one of the two names would be wrong.
    heard.clear();
    c->changed(fopc_object_changed);
    a->changed(fopc_object_changed);
    EXPECT_EQ((std::vector<std::string>{"refresh c", "refresh a"}), heard);

    // Re-sorting and removals relink the nodes; each item keeps finding its own.
    rule.compare_function = [](const ZPTreePresenter::SPContext& context, const ZPTreeObjectPtr& x,
                               const ZPTreeObjectPtr& y, void* data) { return -by_name(context, x, y, data); };
    management.re_sort_all();
    EXPECT_EQ("d c b a", children_of("top"));
    // The removal also has to find b under the reversed order, and unlinking it must not disturb
    // how a and c are found afterwards.
    request->remove(b);
    EXPECT_EQ("d c a", children_of("top"));
    heard.clear();
    a->changed(fopc_object_changed);
    c->changed(fopc_object_changed);
    EXPECT_EQ((std::vector<std::string>{"refresh a", "refresh c"}), heard);
}

TEST_F(ManagedTree, FeedingModes)
{
    SideObject* a = child(top, "a");
    child(a, "a1", false);
    configure();
    // The root's request is already linked after configure(). It is used throughout this test to
    // add further children below "top" one at a time.
    auto* top_request = dynamic_cast<SideRequest*>(management.root()->request.pointer());
    ASSERT_NE(nullptr, top_request);

    // Mode 0 only sets may-have-children, once.
    const int listings = feeder.listings;
    EXPECT_EQ(0, feed("a", 0).code());
    EXPECT_EQ(1, int(node("a")->may_have_children));
    EXPECT_FALSE(node("a")->children_fed);
    // The object's answer is changed between two mode 0 feeds to show that the first answer is
    // kept on the node. It is set back afterwards because the mode 1 feed needs a folder again.
    a->folder = false;
    feed("a", 0);
    EXPECT_EQ(1, int(node("a")->may_have_children)) << "not asked again";
    a->folder = true;
    EXPECT_EQ(listings, feeder.listings);

    // Mode 1: the synchronous children, the request linked.
    EXPECT_EQ(0, feed("a", 1).code());
    EXPECT_TRUE(node("a")->children_fed);
    EXPECT_EQ("a1", children_of("a"));
    EXPECT_EQ(feeder.last, node("a")->request.pointer());
    // The link works both ways: the node holds the request, and the manager can get from the
    // request back to the node, which is how later request events find their place.
    EXPECT_TRUE(management.find_node_of_request(feeder.last) == node("a"));

    // A node without feeding rule: 0, never fed.
    feeder.parent_answer = false;
    SideObject* unruled = child(top, "u");
    child(unruled, "u1");
    // The feeding rule is chosen when the node is added, so the refusal is needed only around this
    // call. Allowing it again before feed() does not give the node a rule later.
    top_request->add(unruled);
    feeder.parent_answer = true;
    EXPECT_TRUE(node("u")->feeding_rule.IsEnd());
    EXPECT_EQ(0, feed("u", 1).code());
    EXPECT_FALSE(node("u")->children_fed);

    // Mode 2 waits for completion and hands over the completion error.
    SideObject* b = child(top, "b");
    child(b, "b1");
    top_request->add(b);
    // The hook runs when the feeder has created its request, which is the moment to set it up:
    // complete after three polls, and then with a failure.
    feeder.on_listed = [this] {
        feeder.last->complete_after = 3;
        feeder.last->failure = ZubDescriptiveError(1036, text("listing failed"));
    };
    ZubDescriptiveError error;
    // Two results are kept apart: the call returns 0 because the wait itself worked, while the
    // listing's failure 1036 arrives through the error argument.
    EXPECT_EQ(0, feed("b", 2, &ui, &error).code());
    EXPECT_EQ(1036, error.code());
    EXPECT_EQ(1, ui.waits);
    EXPECT_GE(feeder.polls, 1) << "the wait polls the feeder";
    EXPECT_EQ(-1, ui.time_out);

    // Mode 2 without a user interface cannot wait.
    SideObject* d = child(top, "d");
    child(d, "d1");
    top_request->add(d);
    // The hook is removed so that the request for d is not prepared for completion. Waiting would
    // then be needed, and without a user interface that gives 1003.
    feeder.on_listed = nullptr;
    EXPECT_EQ(1003, management.feed_node(node("d"), 2, nullptr, error, nullptr).code());

    // A refused yield after the children were added: 1004, the children stay.
    complete_at_once();
    SideObject* c = child(top, "c");
    child(c, "c1");
    child(c, "c2");
    top_request->add(c);
    // A value of 0 refuses the very first yield, and -1 lifts the restriction again. Code 1004 is
    // therefore no rollback: the node counts as fed and keeps both children.
    ui.yields_left = 0;
    EXPECT_EQ(1004, feed("c", 1).code());
    EXPECT_EQ("c1 c2", children_of("c"));
    EXPECT_TRUE(node("c")->children_fed);
    ui.yields_left = -1;

    // A feeder failure of 1000 or more is thrown.
    SideObject* e = child(top, "e");
    top_request->add(e);
    feeder.fail_code = 1036;
    EXPECT_THROW(feed("e", 1), ZubError);
    // Both flags must be clear after the exception. A node left marked as in progress would ignore
    // its request's events, and one marked as fed would pass for a listed one.
    EXPECT_FALSE(node("e")->feeding_in_progress);
    EXPECT_FALSE(node("e")->children_fed);
}

TEST_F(ManagedTree, RequestEvents)
{
    SideObject* a = child(top, "a");
    child(top, "c");
    configure();
    feed("top", 1);
    SideRequest* request = feeder.last;
    heard.clear();

    request->add(a);
    EXPECT_TRUE(heard.empty()) << "equal to an existing child";
    EXPECT_EQ("a c", children_of("top"));

    SideObject* b = child(top, "b");
    // The event names the preceding sibling: b sorts between a and c, so it is reported as "after
    // a" and a view can insert it without sorting itself.
    request->add(b);
    EXPECT_EQ((std::vector<std::string>{"add b in top after a"}), heard);
    EXPECT_EQ(3, management.root()->shown_children);

    // A removal of an object that is not a child: debug lines, nothing else.
    struct Capture : wxLog
    {
        // Messages are collected instead of printed. The level is raised to the maximum below
        // because debug messages could otherwise be filtered out before they reach this target.
        std::vector<std::string> lines;
        void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override
        {
            lines.push_back(msg.utf8_string());
        }
    } capture;
    wxLog* old = wxLog::SetActiveTarget(&capture);
    const wxLogLevel old_level = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Max);
    NamedObject stranger("z");
    // The object lives on the stack, so it holds a reference of its own. Smart pointers that come
    // and go during the removal then never release the last one.
    stranger.add_ref(0);
    heard.clear();
    request->remove(&stranger);
    // The old target is restored before the assertions, since a failing ASSERT leaves the test at
    // once and the log would then keep pointing to a destroyed local object.
    wxLog::SetActiveTarget(old);
    wxLog::SetLogLevel(old_level);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ("a b c", children_of("top"));
    // Five lines are the message, the heading and one line for each child a, b and c, so index 2
    // holds a and index 4 holds c.
    ASSERT_EQ(5u, capture.lines.size());
    EXPECT_EQ("a diff object was removed (z), but it was not there anymore already!\n",
              capture.lines[0]);
    EXPECT_EQ("current state of the tree:\n", capture.lines[1]);
    EXPECT_EQ("a\n", capture.lines[2]);
    EXPECT_EQ("c\n", capture.lines[4]);

    // A property change of class 2 on a shown node: re-evaluated, then refreshed.
    b->changed(fopc_object_changed);
    EXPECT_EQ((std::vector<std::string>{"refresh b"}), heard);
    heard.clear();
    // Not every property change leads to a refresh: a change of existence on this node stays
    // silent, unlike the object change just before.
    b->changed(fopc_existence_changed);
    EXPECT_TRUE(heard.empty());

    // While a node's children are being added (its request linked already), its request's
    // events and its children's property changes are ignored.
    SideObject* early = child(a, "early");
    child(a, "late");
    // "extra" is not put into a's list of children, so it can reach the tree only through an
    // event. The pointer below keeps it alive meanwhile.
    SideObject* extra = new NamedObject("extra");
    ZPTreeObjectPtr keep_extra(extra);
    // The presenter's match is used as a hook into the middle of feeding. When "late" is matched,
    // the callback sends both an add on the request being fed and a change on a sibling.
    presenter.on_match = [&](const std::string& name) {
        if (name != "late")
            return;
        feeder.last->add(extra);
        early->changed(fopc_object_changed);
    };
    heard.clear();
    feed("a", 1);
    // The callback captures locals by reference and would run again on later matches, so it is
    // cleared as soon as the feed has ended.
    presenter.on_match = nullptr;
    EXPECT_EQ("early late", children_of("a")) << "the synchronous list alone";
    EXPECT_TRUE(heard.empty());
    feeder.last->add(extra);
    EXPECT_EQ("early extra late", children_of("a")) << "heard once the feeding ended";
    heard.clear();

    request->remove(b);
    EXPECT_EQ((std::vector<std::string>{"remove b in top"}), heard);
    EXPECT_EQ("a c", children_of("top"));
    EXPECT_EQ(2, management.root()->shown_children);

    // A renewal is reconciled: children not listed go, new objects come, the others stay.
    SideObject* n = child(top, "n");
    const ZPTreeObject* kept = node("a")->object.pointer();
    heard.clear();
    request->renew({a, n});
    // The removal is reported before the addition, so c is gone by the time n is placed after a.
    // Nothing is reported for a, which is in both lists.
    EXPECT_EQ((std::vector<std::string>{"remove c in top", "add n in top after a"}), heard);
    EXPECT_EQ("a n", children_of("top"));
    EXPECT_EQ(kept, node("a")->object.pointer());
    EXPECT_TRUE(node("a")->children_fed) << "the kept node is the same node";
}

TEST_F(ManagedTree, HoldsDeferRemovals)
{
    SideObject* a = child(top, "a");
    SideObject* b = child(top, "b");
    child(a, "a1", false);
    configure();
    feed("top", 1);
    SideRequest* request = feeder.last;
    feed("a", 1);
    heard.clear();
    const ZPGuiObjectManagement::SUsageContext usage;

    // Holds are counted. With two taken, the first release changes nothing and only the second
    // one, which brings the count to 0, carries out the removals.
    management.hold_updates(false);
    management.hold_updates(false);
    request->remove(a);
    // Listeners hear of the removal at once, even though the node stays linked. Views and tree
    // therefore differ until the last release.
    EXPECT_EQ((std::vector<std::string>{"remove a in top"}), heard);
    EXPECT_EQ("a b", children_of("top")) << "still a child";
    EXPECT_EQ(1, management.has_children(usage, management.get_root()));
    _CZUBTreeID_tag* first = nullptr;
    management.get_first_child(usage, management.get_root(), 1, nullptr, first);
    EXPECT_EQ("b", name_of(management.get_object(first))) << "skipped while hidden";
    // A repeated removal of a node already pending is not queued again. A second entry would still
    // refer to the node after the first had deleted it.
    request->remove(a);
    EXPECT_EQ(1, management.get_pending_removals().Count());
    management.hold_updates(true);
    EXPECT_EQ("a b", children_of("top"));
    management.hold_updates(true);
    EXPECT_EQ("b", children_of("top"));
    EXPECT_EQ(0, management.get_pending_removals().Count());

    // A pending node below a pending node goes with its ancestor's subtree.
    SideObject* c = child(top, "c");
    child(c, "c1", false);
    request->add(c);
    feed("c", 1);
    SideRequest* c_request = feeder.last;
    management.hold_updates(false);
    // The child is queued before its parent, which gives two entries for overlapping subtrees. On
    // release, deleting c also takes c1, so c1 must not be deleted a second time.
    c_request->remove(dynamic_cast<ZPTreeObject*>(node("c1")->object.pointer()));
    request->remove(c);
    EXPECT_EQ(2, management.get_pending_removals().Count());
    management.hold_updates(true);
    EXPECT_EQ("b", children_of("top"));
    (void)b;
}

TEST_F(ManagedTree, VisibilityFollowsChildrenAtZeroCrossings)
{
    SideObject* folder = child(top, "f");
    child(folder, "h1", false);
    configure(true, true);
    feed("top", 1);
    feed("f", 1);
    SideRequest* request = feeder.last;
    // The folder is set to be visible, but its one child h1 is hidden, so it starts with no shown
    // children. The next shown child therefore takes the count from 0 to 1.
    visibility.hidden["f"] = false;
    visibility.evaluated.clear();
    visibility.changes.clear();
    heard.clear();

    SideObject* one = child(folder, "one", false);
    request->add(one);
    EXPECT_EQ((std::vector<std::string>{"one", "f"}), visibility.evaluated) << "first shown child";
    SideObject* two = child(folder, "two", false);
    visibility.evaluated.clear();
    request->add(two);
    EXPECT_EQ((std::vector<std::string>{"two"}), visibility.evaluated) << "not in between";
    visibility.evaluated.clear();
    request->remove(one);
    EXPECT_TRUE(visibility.evaluated.empty());
    // The answer for the folder is switched before its last shown child goes, so that the
    // re-evaluation at 1 to 0 has a visible effect. The earlier removal, from 2 to 1, evaluated
    // nothing.
    visibility.hidden["f"] = true;
    request->remove(two);
    EXPECT_EQ((std::vector<std::string>{"f"}), visibility.evaluated) << "last shown child gone";
    // The order matters for views: a parent appears before its first child ("f+", "one+") and
    // disappears before its last one ("f-", "two-").
    EXPECT_EQ((std::vector<std::string>{"f+", "one+", "two+", "one-", "f-", "two-"}),
              visibility.changes);

    // The root is never evaluated; a pending removal is never re-evaluated.
    visibility.evaluated.clear();
    management.update_visibility(management.root(), true, true);
    EXPECT_TRUE(visibility.evaluated.empty());
    management.hold_updates(false);
    request->remove(dynamic_cast<ZPTreeObject*>(node("h1")->object.pointer()));
    management.update_visibility(node("h1"), true, true);
    EXPECT_TRUE(visibility.evaluated.empty());
    management.hold_updates(true);
}

TEST_F(ManagedTree, WalksInBothOrdersWithListingErrors)
{
    SideObject* a = child(top, "a");
    SideObject* b = child(top, "b");
    child(top, "h", false);
    child(a, "a1", false);
    child(a, "a2", false);
    child(b, "b1", false);
    configure(true);
    ui.max_polls = 1000;
    // Every request is complete at once.
    auto walk = [&](bool parents_first, int mode, int limit_steps = 100) {
        // Each walk starts with a fresh state and an end position. The step limit turns a walk
        // that never ends into a failed comparison instead of a hanging test.
        feeder.on_listed = [&] { feeder.last->complete = true; };
        Management::SVisitState state;
        state.manager = &management;
        state.parents_first = parents_first;
        state.feed_mode = mode;
        std::string out;
        Iterator position;
        for (int i = 0; i < limit_steps; ++i)
        {
            EXPECT_EQ(0, state.step(position, &ui).code());
            if (position.IsEnd())
                break;
            out += (out.empty() ? "" : " ") + name_of(position->object);
        }
        return out;
    };
    EXPECT_EQ("a a1 a2 b b1 h", walk(true, 2));
    // The first walk has fed all folders, so the tree is emptied and rebuilt to let the next walk
    // do its own feeding.
    management.empty();
    top = new NamedObject("top");
    top->children = {};
    a = child(top, "a");
    b = child(top, "b");
    child(top, "h", false);
    child(a, "a1", false);
    child(a, "a2", false);
    child(b, "b1", false);
    configure(true);
    // With children first, each parent follows its subtree and the root comes last. The walk with
    // parents first leaves the root out, since its start is not included by default.
    EXPECT_EQ("a1 a2 a b1 b h top", walk(false, 1));
    // New nodes under a visibility function start hidden; mode 3 walks see evaluated states.
    EXPECT_EQ("", walk(true, 3));
    management.refresh_visibility(true);
    EXPECT_EQ("a a1 a2 b b1", walk(true, 3)) << "hidden h passed over";

    // A failing listing: one log entry, the walk goes on without its children.
    management.empty();
    top = new NamedObject("top");
    a = child(top, "a");
    b = child(top, "b");
    child(a, "a1", false);
    child(b, "b1", false);
    // The count is taken before configure(), which lists "top" as base + 1. Walking to a makes
    // listing base + 2, and that is the one made to fail.
    const int base = feeder.listings;
    feeder.on_listed = [&] {
        feeder.last->complete = true;
        if (feeder.listings == base + 2)
            feeder.last->failure = ZubDescriptiveError(1036, text("cannot list a"));
    };
    configure();
    Management::SVisitState state;
    state.manager = &management;
    state.feed_mode = 2;
    std::string out;
    Iterator position;
    // The time is taken before the walk as a lower bound, because the exact moment of the log
    // entry cannot be predicted.
    const wxDateTime before = wxDateTime::Now();
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_EQ(0, state.step(position, &ui).code());
        if (position.IsEnd())
            break;
        out += (out.empty() ? "" : " ") + name_of(position->object);
    }
    EXPECT_EQ("a b b1", out);
    ASSERT_EQ(1u, ui.entries.size());
    EXPECT_EQ("1 Listing error: " + str(ZubDescriptiveError(1036, text("cannot list a")).get_full_text()),
              ui.entries[0]);
    EXPECT_FALSE(ui.dates[0].IsEarlierThan(before));

    // Stop and limit.
    Management::SVisitState bounded;
    bounded.manager = &management;
    bounded.feed_mode = 1;
    bounded.limit = node("b");
    // Start and limit are the same node, so the walk stays within b's subtree. With include_start
    // it yields b itself first and then b1, and never visits a.
    bounded.start = node("b");
    bounded.include_start = true;
    out.clear();
    // The position must be reset to an end iterator, as that is what makes the first step begin at
    // the start instead of continuing from an old node.
    position = Iterator();
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_EQ(0, bounded.step(position, &ui).code());
        if (position.IsEnd())
            break;
        out += (out.empty() ? "" : " ") + name_of(position->object);
    }
    EXPECT_EQ("b b1", out);
    Management::SVisitState stopped;
    stopped.manager = &management;
    // The stop node is still returned, and the step after it ends the walk. Its child b1 is not
    // reached, although an earlier walk has already fed b.
    stopped.stop = node("b");
    position = Iterator();
    out.clear();
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_EQ(0, stopped.step(position, &ui).code());
        if (position.IsEnd())
            break;
        out += (out.empty() ? "" : " ") + name_of(position->object);
    }
    EXPECT_EQ("a b", out) << "stops once it stands on b";
}

TEST_F(ManagedTree, RefreshAndBroadcast)
{
    SideObject* a = child(top, "a");
    child(a, "a1", false);
    child(top, "b", false);
    Management::FeedingRules feeding;
    *feeding.Root() = STreeFeedingRule(2, &feeder, true);
    Management::PresentationRules presentation;
    presentation.Root()->presenter = &presenter;
    presentation.Root()->compare_function = &by_name;
    presentation.Root()->recursive = true;
    presentation.Root()->refeed_on_refresh = true;
    management.set_feeding_rules(feeding, ZPTreeObjectPtr(top));
    management.set_presentation_rules(presentation);
    management.add_events_listener(&listener);
    // A feeding failure does not fail the refresh.
    feeder.fail_code = 1036;
    // The same failure code that makes a direct feed throw is absorbed here: refresh() returns 0
    // and leaves the root without children, so that a later refresh can try again.
    EXPECT_EQ(0, management.refresh(nullptr).code());
    EXPECT_EQ("", children_of("top"));
    feeder.fail_code = 0;
    heard.clear();
    EXPECT_EQ(0, management.refresh(nullptr).code());
    // Lock must be the first event and unlock the last, so that views can treat everything in
    // between as one change.
    EXPECT_EQ("lock", heard.front());
    EXPECT_EQ("unlock", heard.back());
    EXPECT_EQ("a b", children_of("top"));
    EXPECT_EQ("a1", children_of("a")) << "eager nodes fed, children added on the way too";
    const int listings = feeder.listings;
    management.refresh(nullptr);
    EXPECT_EQ(listings, feeder.listings) << "the root is fed already";

    // 45000.5 has an exact binary representation, so comparing the received date for equality is
    // sound.
    const ZubDate date(45000.5);
    SideRequest* top_request = dynamic_cast<SideRequest*>(management.root()->request.pointer());
    SideRequest* a_request = dynamic_cast<SideRequest*>(node("a")->request.pointer());
    management.broadcast_to_objects(&ui, date, nullptr, nullptr);
    ASSERT_EQ(1u, top_request->freshness.size());
    EXPECT_EQ(45000.5, top_request->freshness[0].date);
    EXPECT_EQ(1u, a_request->freshness.size());
    // The broadcast takes a hold of its own while it visits nodes. The count has to be back at 0
    // afterwards, also when a refused yield ends it early, or removals would stay pending forever.
    EXPECT_EQ(0, management.get_hold_count());

    ui.yields_left = 0;
    management.broadcast_to_objects(&ui, date, nullptr, nullptr);
    EXPECT_EQ(2u, top_request->freshness.size());
    EXPECT_EQ(1u, a_request->freshness.size()) << "stopped at the refused yield";
    EXPECT_EQ(0, management.get_hold_count());

    // A start without subtree is visited alone.
    CZUBList<SObjectListSelectionItem> starts;
    // The false flag leaves out the subtree, so only the root's request is reached: its count goes
    // from 2 to 3 while that of a stays at 1.
    starts.AddTail(SObjectListSelectionItem{management.get_root(), false});
    ui.yields_left = -1;
    management.broadcast_to_objects(&ui, date, nullptr, &starts);
    EXPECT_EQ(3u, top_request->freshness.size());
    EXPECT_EQ(1u, a_request->freshness.size());
}
