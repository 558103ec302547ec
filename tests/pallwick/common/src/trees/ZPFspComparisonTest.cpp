// Two real folder trees associated by the comparison tree feeder over the file-system-path
// feeder, every node listed to completion, checked against find, sort, comm and diff -rq.
#include "pallwick/common/src/trees/ZPDiffTreeFeeder.h"
#include "pallwick/common/src/trees/ZPFspTreeFeeder.h"

#include "Zub/zublib/core/ZubRunnableHandler.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "tests/pallwick/common/src/trees/TreesTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/pallwick/common/src/vfs/ZPTestMemoryFileSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <sstream>
#include <thread>

using namespace trees_test;
using namespace vindle_test;

namespace
{
// A null object or one without a name gives an empty string, so callers can compare the result
// without checking first.
std::string name_of(const ZPTreeObjectPtr& object)
{
    ZubDescStr name;
    if (!object || !object->get_information(ZPGuiObjectManagement::SUsageContext(),
                                            ZPTreeObject::ei_name, name))
        return "";
    return str8(name);
}

// The association key of a child is its plain file name. False reports that the object has none.
bool name_key(const ZPTreeObjectPtr& object, ZubDescStr& out, void*)
{
    if (!object->get_information(ZPGuiObjectManagement::SUsageContext(), ZPTreeObject::ei_name, out))
        return false;
    return true;
}

// A set drops order and repetition, so command output compares equal to the walked paths whatever
// order either came in. Skipping empty lines keeps empty output an empty set.
std::set<std::string> lines_of(const std::string& text)
{
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.insert(line);
    return lines;
}

// One associated child met by the walk. `path` is relative to the two roots, and
// `parent_both_folders` tells whether its parent is a folder on both sides, the case in which diff
// reports a missing entry by itself.
struct SNode
{
    std::string path;
    bool sides[2];
    bool parent_both_folders;
};

class FspComparison : public ::testing::Test
{
public:
    void SetUp() override
    {
        // With a null buffer realpath allocates the result, which is copied into `root` before it
        // is freed.
        char* resolved = ::realpath(dir.path.c_str(), nullptr);
        root = resolved;
        std::free(resolved);
        // The registration is static and not part of the fixture, so TearDown has to undo it. It
        // must come before the test makes its root objects.
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        rule.rule_id = 1;
        rule.feeder = &diff;
        rule.get_local_id = &name_key;
        // Both sides go through the same file-system feeder under the same inner rule, so any
        // difference in the result comes from the folders.
        rule.side_rules[0] = STreeFeedingRule(2, &fsp, false);
        rule.side_rules[1] = STreeFeedingRule(2, &fsp, false);
        diff.set_rule(rule);
    }
    void TearDown() override { IZPDCFileSystemPlugin::uninstall_all(); }

    // Lists `node` to completion and walks its children, depth first.
    void walk(const ZPTreeObjectPtr& node, const std::string& path, bool both_folders)
    {
        ZPTreeFeeder::SFContext context;
        context.rule = &rule;
        context.user_interface = &ui;
        CZUBList<ZPTreeObjectPtr> children;
        ZPRequestPtr request;
        // A failed assertion leaves only this level of the walk and the callers go on, which is
        // why the test asks for fatal failures afterwards.
        ASSERT_EQ(0, diff.tf_get_children(context, node, children, request).code()) << path;
        ASSERT_TRUE(request) << path;
        ZubDescriptiveError error;
        // Each round polls the feeder and pushes the request on from this thread, then sleeps a
        // millisecond. The limit of 4000 rounds turns a listing that never completes into a
        // failure instead of a hang.
        for (int i = 0; i < 4000 && !request->is_completion_reached(&error, nullptr); ++i)
        {
            fsp.poll_pending_requests();
            request->reach_completion_state(&ui, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked again because the loop also ends when its rounds run out. The error filled in here
        // is the one checked next.
        ASSERT_TRUE(request->is_completion_reached(&error, nullptr)) << path;
        EXPECT_EQ(0, error.code()) << path;
        auto* listing = dynamic_cast<ZPIntermediateDiffRequest*>(request.pointer());
        ASSERT_NE(nullptr, listing);
        for (auto it = listing->associations.Begin(); !it.is_end(); ++it)
        {
            for (auto object = it->objects.Begin(); object != it->objects.End(); ++object)
            {
                auto* child = dynamic_cast<ZPDiffTreeObject*>(object->pointer());
                ASSERT_NE(nullptr, child);
                // The top node has an empty path, so its children get no leading slash: "sub",
                // then "sub/deep".
                const std::string child_path = (path.empty() ? "" : path + "/") + str8(it->key);
                SNode record{child_path, {bool(child->sides[0]), bool(child->sides[1])},
                             both_folders};
                // Takes the left object if there is one and the right one otherwise. The key must
                // equal the name exactly, case included.
                EXPECT_EQ(str8(it->key), name_of(child->sides[child->sides[0] ? 0 : 1]));
                nodes.push_back(record);
                // Stays true only if both sides are folders. For "x", a file in A and a folder in
                // B, it becomes false, as it does for an entry that one side lacks.
                bool folders = true;
                for (int side = 0; side < 2; ++side)
                {
                    auto* fsp_side = fnAsFspTreeObject(child->sides[side].pointer());
                    folders = folders && fsp_side && fsp_side->is_folder() == 1;
                }
                // Folders found on one side only are walked too, because find lists their contents
                // as well.
                if (diff.tf_may_have_children(context, *object))
                    walk(*object, child_path, folders);
            }
        }
    }

    std::string find_list(const std::string& side)
    {
        // %P prints paths without the starting point and -mindepth 1 leaves out the side itself,
        // which matches the walked paths. The list is sorted because comm needs sorted input, and
        // it is written beside the side folder so that it does not list itself.
        return run("cd " + shell_quoted(root + "/" + side) +
                   " && find . -mindepth 1 -printf '%P\\n' | LC_ALL=C sort > ../" + side + ".list");
    }

    TempDir dir;
    std::string root;
    ZPFspTreeFeeder fsp;
    ZPDiffTreeFeeder diff;
    SDiffTreeFeedingRule rule;
    NQNoUserInterface ui;
    std::vector<SNode> nodes;
};
} // namespace

TEST_F(FspComparison, RealTreesAssociateLikeCommAndDiff)
{
    // The tree has shared and one-sided files and folders, a name that is a file on one side and a
    // folder on the other, and two names that differ only in case.
    run("cd " + shell_quoted(root) +
        " && mkdir -p A/sub/deep B/sub/deep A/left_dir/inner B/right_dir B/x/inside A/same B/same"
        " && touch A/sub/f A/sub/deep/g B/sub/deep/g A/left_only B/right_only A/same/s B/same/s"
        " A/left_dir/inner/h A/x B/x/inside/k B/sub/deep/only_b A/Upper B/upper");
    find_list("A");
    find_list("B");

    // The array has a place for each possible side. Only the first two are compared, and the
    // others stay empty.
    const ZPTreeObjectPtr side_roots[kDiffSideCount] = {
        ZPFspTreeFeeder::create_root_object(IZPDCFileSystemPlugin::make_url(u8s(root + "/A")), &ui),
        ZPFspTreeFeeder::create_root_object(IZPDCFileSystemPlugin::make_url(u8s(root + "/B")), &ui),
        {}, {}};
    const ZPRequestPtr root_request = diff.create_root_request();
    const ZPTreeObjectPtr top = diff.create_root_object(root_request, side_roots, nullptr, nullptr);
    // Both roots are folders, so entries missing directly below them count for diff.
    walk(top, "", true);
    if (HasFatalFailure())
        return;

    std::set<std::string> left, right, both, only_lines;
    for (const SNode& node : nodes)
    {
        if (node.sides[0] && node.sides[1])
            both.insert(node.path);
        else if (node.sides[0])
            left.insert(node.path);
        else if (node.sides[1])
            right.insert(node.path);
        // For a folder that one side lacks, diff prints one line and does not go into it, so
        // "left_dir" gives a line but "left_dir/inner" does not. The same holds below "x", which
        // is a folder in B only.
        if (node.sides[0] != node.sides[1] && node.parent_both_folders)
        {
            const std::string side = node.sides[0] ? "A" : "B";
            const auto slash = node.path.rfind('/');
            // "sub/deep/only_b" becomes "Only in B/sub/deep: only_b", and a name without a slash
            // lies in the side itself, as in "Only in A: left_only".
            const std::string folder =
                slash == std::string::npos ? side : side + "/" + node.path.substr(0, slash);
            const std::string name = slash == std::string::npos ? node.path : node.path.substr(slash + 1);
            only_lines.insert("Only in " + folder + ": " + name);
        }
    }
    const std::string lists = "cd " + shell_quoted(root) + " && ";
    // comm -23 leaves the lines found only in the first list, -13 those only in the second, and
    // -12 the common ones.
    EXPECT_EQ(lines_of(run(lists + "comm -23 A.list B.list")), left);
    EXPECT_EQ(lines_of(run(lists + "comm -13 A.list B.list")), right);
    EXPECT_EQ(lines_of(run(lists + "comm -12 A.list B.list")), both);
    // The grep drops the other lines of diff, such as the one for "x", whose type differs. That
    // entry still counts as present on both sides, since association goes by name alone.
    EXPECT_EQ(lines_of(run(lists + "diff -rq A B | grep '^Only in '")), only_lines);
    // The fixture holds each kind of difference.
    EXPECT_TRUE(left.count("left_dir/inner/h") && right.count("x/inside/k") &&
                both.count("x") && right.count("sub/deep/only_b") && left.count("Upper"));
}
