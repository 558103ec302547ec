// The folder item tree: sibling order of detached and linked records, records by path with
// and without the path index, inheritance of rules, attaching tree objects (taking over
// detached records with their children) and marks.
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemTree.h"

#include "pallwick/common/src/trees/IZPObjectEvents.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Set = SZPVindleRulesSet;
using Rule = Set::SRule;
using Position = ZPVDFolderItemTree::Position;
using vindle_test::utf8;
using vindle_test::utf8_of;

class FakeObject : public ZubWatchableForwarder<ZubWatchable>, public IZPVDFolderItemObject, public IZubWatcher
{
public:
    FakeObject(FakeObject* parent, const std::string& path) : m_parent(parent), m_path(utf8(path)) {}
    ~FakeObject() override
    {
        m_watch.detach();
        m_watched.kill_watchable();
    }
    ZubWatchable* item_watchable() override { return this; }
    IZPVDFolderItemObject* get_parent_item_object() const override { return m_parent; }
    CZUBFileName get_relative_path() const override { return m_path; }
    ZubWatcherBase& item_status_watcher() override { return m_watch; }

    int events = 0;
    void vw_process_event(ZubWatcherBase*, const ZubWatcherEvent& event) override
    {
        if (event.get_id() == 1000)
            ++events;
    }

private:
    FakeObject* m_parent;
    CZUBFileName m_path;
    ZubWatcherBase m_watch;
};

std::vector<std::string> children(ZPVDFolderItemTree& items, const Position& parent)
{
    std::vector<std::string> names;
    for (Position c = items.tree().FirstSonIterator(parent); !c.IsEnd(); ++c)
        names.push_back(utf8_of(c->path) + (c->is_linked() ? "*" : ""));
    return names;
}

TEST(FolderItemTree, SiblingsAndPaths)
{
    ZPVDFolderItemTree items;
    struct Case
    {
        std::vector<std::string> added;
        std::vector<std::string> children;
    } cases[] = {
        {{"A.txt", "a.txt"}, {"A.txt", "a.txt"}},
        {{"a.txt", "a.txt"}, {"a.txt"}},
        {{"b", "a", "B"}, {"B", "a", "b"}},
    };
    for (const Case& c : cases)
    {
        ZPVDFolderItemTree tree;
        for (const std::string& name : c.added)
            for (bool skip : {false, true})
                tree.find_or_add_item_by_path(utf8(name), false, false, skip);
        EXPECT_EQ(c.children, children(tree, tree.root()));
    }

    // Three levels at once; with the index each is found through it.
    const Position c = items.find_or_add_item_by_path(utf8("a/b/c"), true, false, false);
    ASSERT_FALSE(c.IsEnd());
    EXPECT_EQ("a/b/c", utf8_of(c->path));
    for (const char* p : {"a", "a/b", "a/b/c"})
    {
        const auto hit = items.path_index().Find(utf8(p));
        ASSERT_NE(items.path_index().m_end, hit) << p;
        EXPECT_EQ(p, utf8_of((*hit)->path));
        EXPECT_TRUE(items.find_or_add_item_by_path(utf8(p), true, true, false) == *hit) << p;
    }
    EXPECT_EQ(std::vector<std::string>{"a"}, children(items, items.root()));
    EXPECT_EQ(3u, items.path_index().Count());
    // Without the index the same records are found by name.
    EXPECT_TRUE(items.find_or_add_item_by_path(utf8("a/b/c"), false, true, false) == c);
    // Find-only: a missing parent or name gives no position and adds nothing.
    EXPECT_TRUE(items.find_or_add_item_by_path(utf8("x/y"), true, true, false).IsEnd());
    EXPECT_TRUE(items.find_or_add_item_by_path(utf8("a/z"), false, true, false).IsEnd());
    EXPECT_EQ(std::vector<std::string>{"a"}, children(items, items.root()));
    EXPECT_TRUE(items.find_or_add_item_by_path(ZubDescStr(), true, false, false) == items.root());
}

// The index stores only what is asked with it, never twice, and find-only stores nothing.
TEST(FolderItemTree, PathIndexEntries)
{
    ZPVDFolderItemTree items;
    const Position deep = items.find_or_add_item_by_path(utf8("p/q/r"), false, false, false);
    EXPECT_EQ(0, items.path_index().Count());
    EXPECT_TRUE(items.find_or_add_item_by_path(utf8("p/q/r"), true, false, false) == deep);
    EXPECT_EQ(3, items.path_index().Count());
    EXPECT_TRUE(items.find_or_add_item_by_path(utf8("p/q/s"), true, true, false).IsEnd());
    EXPECT_EQ(3, items.path_index().Count());
    // Parents come from the index even when the call does not use it.
    const Position s = items.find_or_add_item_by_path(utf8("p/q/s"), false, false, true);
    EXPECT_TRUE(items.tree().FatherIterator(s) == *items.path_index().Find(utf8("p/q")));
    EXPECT_EQ(3, items.path_index().Count());
    EXPECT_EQ((std::vector<std::string>{"p/q/r", "p/q/s"}),
              children(items, *items.path_index().Find(utf8("p/q"))));
}

// Saved states restore marks and ignored flags under one new serial, adding missing paths;
// the offer keeps user and result actions and reaches ignored records.
TEST(FolderItemTree, ApplySavedRules)
{
    ZPVDFolderItemTree items;
    Position kept = items.find_or_add_item_by_path(utf8("d/kept"), false, false, false);
    kept->ignored_by_user = true;
    kept->item_class = Set::situation_identical;
    kept->resolution_action = Rule(Set::action_copy, 1);
    kept->result_action = Rule(Set::action_copy, 0);
    Position newer = items.find_or_add_item_by_path(utf8("d/newer"), false, false, false);
    newer->serial = 9;
    std::uint64_t serial = 4;
    const std::vector<SFolderItemReadOnlySavedState> states = {
        {utf8("d/kept"), false, true},
        {utf8("d/newer"), true, true},
        {utf8("e/added"), true, false},
        {utf8("e"), false, true},
    };
    items.apply_saved_rules(states, serial);
    EXPECT_EQ(5u, serial);
    // Accepted: ignored flag taken, the situation's rule (none) taken, result reset.
    EXPECT_FALSE(kept->ignored_by_user);
    EXPECT_TRUE(kept->marked);
    EXPECT_EQ(Rule(), kept->resolution_action);
    EXPECT_EQ(Rule(), kept->result_action);
    // A record stamped after the offer keeps its flag; the mark is set all the same.
    EXPECT_FALSE(newer->ignored_by_user);
    EXPECT_TRUE(newer->marked);
    const Position added = items.find_or_add_item_by_path(utf8("e/added"), false, true, false);
    ASSERT_FALSE(added.IsEnd());
    EXPECT_TRUE(added->ignored_by_user);
    EXPECT_FALSE(added->marked);
    const Position e = items.tree().FatherIterator(added);
    EXPECT_EQ("e", utf8_of(e->path));
    EXPECT_TRUE(e->marked);
    EXPECT_EQ(0, items.path_index().Count());
    EXPECT_EQ((std::vector<std::string>{"d", "e"}), children(items, items.root()));
}

TEST(FolderItemTree, InheritanceByPath)
{
    for (auto [parent_serial, child_serial, inherits] :
         {std::tuple{std::uint64_t(3), std::uint64_t(2), true}, {3, 3, true}, {2, 3, false}})
    {
        ZPVDFolderItemTree items;
        Position child = items.find_or_add_item_by_path(utf8("d/f"), true, false, false);
        child->serial = child_serial;
        Position parent = items.find_or_add_item_by_path(utf8("d"), true, false, false);
        parent->serial = parent_serial;
        parent->ignored_by_user = true;
        parent->rules.set_rule(Set::situation_always, Rule(Set::action_keep, 5));
        items.find_or_add_item_by_path(utf8("d/f"), false, false, false);
        EXPECT_EQ(inherits, child->ignored_by_user) << parent_serial << child_serial;
        EXPECT_EQ(inherits ? Rule(Set::action_keep, 5) : Rule(),
                  child->rules.stored_rule(Set::situation_always));
    }
}

TEST(FolderItemTree, LinkedBeforeDetachedAndTakeOver)
{
    ZPVDFolderItemTree items;
    FakeObject top(nullptr, "");
    FakeObject dir(&top, "dir");
    FakeObject other(&top, "other");
    // A detached "dir" with a child and rules, as a saved state leaves it (a serial newer
    // than the root's, so the root's empty rules do not reach it), and a detached "other".
    Position old = items.find_or_add_item_by_path(utf8("dir"), true, false, false);
    old->serial = 1;
    old->marked = true;
    old->resolution_action = Rule(Set::action_copy, 1);
    old->rules.set_rule(Set::situation_identical, Rule(Set::action_keep, 5));
    items.find_or_add_item_by_path(utf8("dir/inner"), true, false, false)->marked = true;
    items.find_or_add_item_by_path(utf8("other"), true, false, false);

    EXPECT_TRUE(items.attach_item_status(top) == items.root());
    EXPECT_EQ(&top, items.root()->object_link.get_watchable());

    // A linked record of "zzz" sorts before the detached ones.
    FakeObject late(&top, "zzz");
    items.attach_item_status(late);
    EXPECT_EQ((std::vector<std::string>{"zzz*", "dir", "other"}), children(items, items.root()));

    const Position linked = items.attach_item_status(dir);
    EXPECT_TRUE(linked->marked);
    EXPECT_EQ(Rule(Set::action_copy, 1), linked->resolution_action);
    EXPECT_EQ(Rule(Set::action_keep, 5), linked->rules.stored_rule(Set::situation_identical));
    EXPECT_EQ(std::vector<std::string>{"dir/inner"}, children(items, linked));
    auto names = children(items, items.root());
    EXPECT_EQ(3u, names.size());
    EXPECT_EQ(1, std::count(names.begin(), names.end(), "dir*"));
    EXPECT_EQ(0, std::count(names.begin(), names.end(), "dir"));
    // The object watches exactly the new record; the index follows the moved nodes.
    EXPECT_EQ(static_cast<ZubWatchable*>(&*linked), dir.item_status_watcher().get_watchable());
    EXPECT_EQ(1, dir.watched().count_watchers() - 0);
    EXPECT_TRUE(items.find_or_add_item_by_path(utf8("dir"), true, true, false) == linked);
    const Position inner = items.find_or_add_item_by_path(utf8("dir/inner"), true, true, false);
    ASSERT_FALSE(inner.IsEnd());
    EXPECT_TRUE(inner->marked);
    EXPECT_TRUE(items.tree().FatherIterator(inner) == linked);
    // Attaching again gives the same record.
    EXPECT_TRUE(items.get_item_status(dir) == linked);
    EXPECT_TRUE(items.attach_item_status(dir) == linked);

    // Marks: a change notifies the object once; clearing reaches every linked record.
    FakeObject watcher_of_dir(nullptr, "");
    ZubWatcherBase watch(&dir);
    watch.set_watched_object(&dir);
    items.set_item_marked(dir, true);
    EXPECT_EQ(0, dir.events);
    items.set_item_marked(dir, false);
    EXPECT_EQ(1, dir.events);
    items.set_item_marked(dir, true);
    items.set_item_marked(other, true);
    items.clear_all_marks();
    EXPECT_EQ(3, dir.events);
    EXPECT_FALSE(items.get_item_status(other)->marked);
    EXPECT_TRUE(inner->marked); // detached: left alone
}

TEST(FolderItemTree, InheritanceOnAttach)
{
    ZPVDFolderItemTree items;
    FakeObject top(nullptr, "");
    FakeObject file(&top, "f");
    Position root = items.attach_item_status(top);
    root->serial = 4;
    root->ignored_by_user = true;
    Position f = items.attach_item_status(file);
    EXPECT_TRUE(f->ignored_by_user);
}
} // namespace
