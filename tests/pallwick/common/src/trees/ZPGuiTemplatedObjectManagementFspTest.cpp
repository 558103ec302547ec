// The templated object management over real folders fed by the file-system-path feeder:
// paths, subtrees and a parents-first walk checked against find and python3, and listing
// errors of a failing file system counted in the walk's log.
#include "pallwick/common/src/trees/ZPGuiTemplatedObjectManagement.h"

#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/trees/ZPFspTreeFeeder.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "tests/pallwick/common/src/vfs/ZPTestMemoryFileSystem.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace vindle_test;
using Management = ZPGuiTemplatedObjectManagement;
using Iterator = Management::ItemIterator;

namespace
{
// Grows the management's tree from real folders, whose walk is compared with what find and python3
// list, and from in-memory folders whose listings fail. The fixture's configure sets the feeding
// and presentation rules around one top object and refreshes; stepping a visit state then feeds
// nodes as the walk reaches them, and path_of turns a node into text. The comparison, the
// presenter and the paths all use the same name lookup, in which a null or nameless object counts
// as an empty name.
std::string name_of(const ZPTreeObjectPtr& object)
{
    ZubDescStr name;
    if (!object || !object->get_information(ZPGuiObjectManagement::SUsageContext(),
                                            ZPTreeObject::ei_name, name))
        return "";
    return str8(name);
}

// Orders by the names' bytes, then by identity.
int by_name(const ZPTreePresenter::SPContext&, const ZPTreeObjectPtr& a, const ZPTreeObjectPtr& b,
            void*)
{
    // Characters compare as unsigned bytes, so "Zed" comes before "a", as in sort under LC_ALL=C.
    const int names = name_of(a).compare(name_of(b));
    if (names != 0)
        return names < 0 ? -1 : 1;
    // Two different objects with the same name must not compare as equal, so the address decides;
    // zero is kept for the object itself.
    return a.pointer() == b.pointer() ? 0 : (a.pointer() < b.pointer() ? -1 : 1);
}

class NamePresenter : public ZPTreePresenter
{
public:
    const ZPGuiObjectManagement::Columns& get_columns(const SPContext&) override { return columns; }
    bool tp_is_object_for_rule(const SPContext&, const ZPTreeObjectPtr&) override { return true; }
    ZubDescStr get_column_data(const SPContext&, const ItemIterator& item, int) override
    {
        return u8s(name_of(item->object));
    }
    ZPGuiObjectManagement::Columns columns;
};

// A silent interface (its waits sleep between polls) that records its log entries.
class LoggingInterface : public NQNoUserInterface
{
public:
    // Keeps an entry as "level origin: message", so a test can check all three with one string
    // comparison.
    void log_with_date(int level, const wxString& message, const wxString& origin,
                       const wxDateTime&) override
    {
        entries.push_back(std::to_string(level) + " " + origin.utf8_string() + ": " +
                          message.utf8_string());
    }
    std::vector<std::string> entries;
};

class ManagedFolders : public ::testing::Test
{
public:
    void SetUp() override
    {
        char* resolved = ::realpath(dir.path.c_str(), nullptr);
        root = resolved;
        std::free(resolved);
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
    }
    void TearDown() override { IZPDCFileSystemPlugin::uninstall_all(); }

    void configure(const ZPTreeObjectPtr& top)
    {
        Management::FeedingRules feeding;
        *feeding.Root() = STreeFeedingRule(2, &feeder, true);
        Management::PresentationRules presentation;
        presentation.Root()->presenter = &presenter;
        presentation.Root()->compare_function = &by_name;
        // One presentation rule is enough for all levels, because it also applies to what lies
        // below.
        presentation.Root()->recursive = true;
        management.set_feeding_rules(feeding, top);
        management.set_presentation_rules(presentation);
        ASSERT_EQ(0, management.refresh(&ui).code());
    }
    std::string path_of(Iterator node)
    {
        std::string path;
        // Climbs from the node to the root and puts each name in front: f12, Y/f12, B/Y/f12. The
        // root is left out, so its own path is empty.
        for (; !management.get_feeding_rules().Root().IsEnd() && node.node() != management.root().node();
             node = Iterator(node.tree, node.node()->father))
            path = name_of(node->object) + (path.empty() ? "" : "/" + path);
        return path;
    }
    // A parents-first walk in mode 2: the paths of the nodes it produced, one a line.
    std::string walk()
    {
        Management::SVisitState state;
        state.manager = &management;
        state.feed_mode = 2;
        std::string out;
        Iterator position;
        // The bound ends the test if a faulty walk never reaches its end.
        for (int i = 0; i < 100000; ++i)
        {
            EXPECT_EQ(0, state.step(position, &ui).code());
            if (position.IsEnd())
                break;
            out += (out.empty() ? "" : "\n") + path_of(position);
        }
        return out;
    }

    TempDir dir;
    std::string root;
    ZPFspTreeFeeder feeder;
    NamePresenter presenter;
    LoggingInterface ui;
    Management management;
};
} // namespace

TEST_F(ManagedFolders, WalkPathsAndSubtreesMatchFindAndPython)
{
    // A few hundred items over three levels, names in mixed case.
    run("cd " + shell_quoted(root) + " && mkdir T && cd T && for d in a B c_d Zed; do mkdir $d;"
        " for s in x Y z; do mkdir $d/$s; for f in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16; do"
        " touch $d/$s/f$f; done; done; touch $d/file; done; mkdir -p a/b empty; touch top");
    configure(ZPFspTreeFeeder::create_root_object(
        IZPDCFileSystemPlugin::make_url(u8s(root + "/T")), &ui));

    // A node never fed: its subtree feeds nothing.
    ZubDescriptiveError error;
    // Feeds the root alone, so its children exist but have not been fed themselves.
    ASSERT_EQ(0, management.feed_node(management.root(), 2, &ui, error, nullptr).code());
    EXPECT_EQ(0, error.code());
    Iterator first(management.root().tree, management.root().node()->children.Begin());
    ASSERT_FALSE(first.IsEnd());
    EXPECT_FALSE(first->children_fed);
    // Works on what is already in the tree: a node without fed children stays that way.
    EXPECT_EQ(0, management.apply_to_subtree(first, 2, &ui, error, nullptr).code());
    EXPECT_FALSE(first->children_fed);
    EXPECT_EQ(0u, first.GetChildrenCount());

    const std::string walked = walk();
    // The names are listed as bytes, so python sorts them as by_name does, and it prints a folder
    // before its content. The two texts must therefore agree line by line.
    const std::string python = run(
        "cd " + shell_quoted(root + "/T") +
        " && python3 -c 'import os\n"
        "def rec(p, rel):\n"
        "    for n in sorted(os.listdir(p)):\n"
        "        r = rel + n\n"
        "        print(r.decode())\n"
        "        if os.path.isdir(os.path.join(p, n)):\n"
        "            rec(os.path.join(p, n), r + b\"/\")\n"
        "rec(b\".\", b\"\")\n'");
    EXPECT_EQ(python, walked);
    // Here both sides are sorted as whole paths, so this compares the set of items and not the
    // order of the walk.
    EXPECT_EQ(run("cd " + shell_quoted(root + "/T") + " && find . -mindepth 1 -printf '%P\\n' | LC_ALL=C sort"),
              run("printf '%s\\n' " + shell_quoted(walked) + " | LC_ALL=C sort"));
    // Makes sure the comparison was not made on a nearly empty tree. The script creates 215 items
    // (192 numbered files, 16 folders holding them and 7 others), which gives 214 newlines.
    EXPECT_LT(200u, static_cast<std::size_t>(std::count(walked.begin(), walked.end(), '\n')));

    _CZUBTreeID_tag* found = nullptr;
    ASSERT_EQ(0, management.find_by_path(u8s(""), &ui, 2, nullptr, found, 0).code());
    EXPECT_EQ(management.get_root(), found);
    // The leading slash is optional: this path has one and the next has none.
    ASSERT_EQ(0, management.find_by_path(u8s("/a/b"), &ui, 2, nullptr, found, 0).code());
    EXPECT_EQ("a/b", path_of(management.make_iterator(found)));
    ASSERT_EQ(0, management.find_by_path(u8s("B/Y/f12"), &ui, 2, nullptr, found, 0).code());
    EXPECT_EQ("B/Y/f12", path_of(management.make_iterator(found)));
    // Set to a real node first, so that the null below proves that a failed search clears the
    // result.
    found = management.get_root();
    EXPECT_EQ(1068, management.find_by_path(u8s("/a/missing/x"), &ui, 2, nullptr, found, 0).code());
    EXPECT_EQ(nullptr, found);
    EXPECT_TRUE(ui.entries.empty());
}

TEST_F(ManagedFolders, ListingErrorsAreLoggedOncePerFailingFolder)
{
    ZubSmartPtr<MemoryFileSystem> memory(new MemoryFileSystem());
    memory->add_folder("/m");
    for (const char* folder : {"/m/f1", "/m/f2", "/m/f3"})
    {
        memory->add_folder(folder);
        memory->add_folder(std::string(folder) + "/inner");
    }
    configure(ZPFspTreeFeeder::create_root_object(memory->url("/m"), &ui));
    Management::SVisitState state;
    state.manager = &management;
    state.feed_mode = 2;
    std::vector<std::string> produced;
    Iterator position;
    for (int i = 0; i < 100; ++i)
    {
        // The first step lists the root while listings still succeed. The failure set afterwards
        // hits f1, f2 and f3 when the walk tries to enter them, yet the steps themselves keep
        // returning 0.
        ASSERT_EQ(0, state.step(position, &ui).code());
        // Every listing after the root's fails.
        memory->listing_failure = 1036;
        if (position.IsEnd())
            break;
        produced.push_back(path_of(position));
    }
    // The folders do contain "inner", but their listings failed, so the walk goes on with the next
    // sibling.
    EXPECT_EQ((std::vector<std::string>{"f1", "f2", "f3"}), produced) << "no child of a failed folder";
    ASSERT_EQ(3u, ui.entries.size());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // for level 1 and the origin.
    EXPECT_EQ(0u, ui.entries[0].rfind("1 Listing error: ", 0));
    EXPECT_NE(std::string::npos, ui.entries[0].find("memory listing failed"));
}
