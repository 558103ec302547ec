// The folder comparison document over real folders: matching checked against find, comm and
// diff -rq, names (case, Unicode composition from python3's unicodedata), the fed roles,
// item URLs and sources, look-ups, masks, the life of items, the overrides and confinement
// of item URLs (over the in-memory file system).
#include "tests/pallwick/vindle/src/folderdocument/FoldersDocumentTestSupport.h"

#include "Zub/zublib/core/ZubError.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocumentType.h"

#include <functional>

// The tests build small folder trees under root through python3 or the shell, or in a
// MemoryFileSystem, put one URL per role into an SDocumentSpec and get a document from load or
// make. Roles are array positions: 0 left, 1 right, 2 ancestor, 3 result. Where a whole tree is
// compared, list_all must run before records, which flattens the item tree into a map from
// relative path to a string with one letter per role. Such maps are then held against the output
// of command line tools or against literal values. Single items are fetched with object_at and
// checked directly, and thrown errors are turned into values by caught.
wxIMPLEMENT_DYNAMIC_CLASS(vindle_test::MemoryUrl, IZPDCVFSUrl);

using namespace folders_test;

namespace
{
// What find says of one tree: relative path -> 'f' or 'd'.
std::map<std::string, char> find_kinds(const std::string& folder)
{
    // The folder itself is left out by -mindepth 1, just as records has no entry for the root
    // item.
    std::map<std::string, char> out;
    // Each output line is a kind letter, a space and the relative path: "f both/x" gives the key
    // "both/x" with 'f'. Anything that is not a directory is taken as 'f'.
    for (const std::string& line :
         lines_of(run("cd " + shell_quoted(folder) + " && find . -mindepth 1 -printf '%y %P\\n'")))
        out[line.substr(2)] = line[0] == 'd' ? 'd' : 'f';
    return out;
}

// The expected values come from find, comm and diff run over the same folders, so the matching is
// not checked against a second copy of its own rules.
TEST_F(FoldersDocument, MatchingGivesOneRecordPerPathLikeFindCommAndDiff)
{
    // The index sets size and time, so files of one name differ between the sides: L/both/x has 2
    // bytes and R/both/x has 3. Matching must still join them, as it goes by path.
    python("for d in ['L/both/deep', 'R/both/deep', 'L/left_dir/inner/more', 'R/right_dir/x',\n"
           "          'L/same', 'R/same']:\n"
           "    os.makedirs(d)\n"
           "for i, f in enumerate(['L/a.txt', 'R/b.txt', 'L/both/x', 'R/both/x', 'L/both/deep/l',\n"
           "          'R/both/deep/r', 'L/left_dir/inner/more/m', 'L/left_dir/top',\n"
           "          'R/right_dir/x/k', 'L/same/s', 'R/same/s', 'L/both/only_l']):\n"
           "    open(f, 'w').write('x' * i)\n"
           "    os.utime(f, (1000000 + i, 1000000 + i))\n");
    SDocumentSpec spec;
    spec.urls[0] = local("L");
    spec.urls[1] = local("R");
    DocumentPtr document = load(spec);
    // A fatal assertion inside a helper leaves just the helper; this wrapper ends the test too, so
    // that no half-listed tree is compared.
    ASSERT_NO_FATAL_FAILURE(list_all(*document));
    const std::map<std::string, Roles> items = records(*document);

    // The union of both listings, each path with its kind per role.
    std::map<std::string, Roles> expected;
    // The array order is the role order, so the index of a side is also the position of its letter
    // in Roles.
    const std::map<std::string, char> sides[2] = {find_kinds(root + "/L"), find_kinds(root + "/R")};
    for (int role = 0; role < 2; ++role)
        for (const auto& [path, kind] : sides[role])
        {
            // emplace leaves an existing entry alone, so the second side adds its letter to what
            // the first wrote: "both" is "d---" after L and "dd--" after R.
            Roles& roles = expected.emplace(path, "----").first->second;
            roles[role] = kind;
        }
    EXPECT_EQ(expected, items);
    // The path index has one entry for each recorded path and none for the root.
    EXPECT_EQ(std::size_t(document->item_tree().path_index().Count()), items.size());

    // One-sided paths by comm -3, and the top-most of them by diff -rq.
    const std::string in_root = "cd " + shell_quoted(root) + " && ";
    // comm needs both inputs sorted in the same order, hence LC_ALL=C for the sorting and the
    // comparing. The lists are written beside L and R, not inside them, so they do not become
    // entries of the trees.
    run(in_root + "(cd L && find . -mindepth 1 -printf '%P\\n' | LC_ALL=C sort) > L.list && "
                  "(cd R && find . -mindepth 1 -printf '%P\\n' | LC_ALL=C sort) > R.list");
    std::set<std::string> one_sided, top_most;
    // comm -3 drops the common lines and puts a tab before those found only in the second list:
    // "\tb.txt" is the right-only path "b.txt".
    for (const std::string& line : lines_of(run(in_root + "LC_ALL=C comm -3 L.list R.list")))
        one_sided.insert(line[0] == '\t' ? line.substr(1) : line);
    // A path is one-sided when exactly one of the first two letters is '-'. The ancestor and
    // result letters play no part.
    for (const auto& [path, roles] : items)
        if ((roles[0] == '-') != (roles[1] == '-'))
        {
            EXPECT_EQ(1u, one_sided.count(path)) << path;
            // Without a slash the parent is the compared folder itself, written as an empty
            // string.
            const auto slash = path.rfind('/');
            const std::string parent = slash == std::string::npos ? "" : path.substr(0, slash);
            // diff names a one-sided folder but does not go into it, so an item counts here only
            // if its parent is on both sides. "both/only_l" gives "Only in L/both: only_l", while
            // "left_dir/inner" is skipped because left_dir is itself left-only. The at() calls
            // also demand that the parent has a record.
            if (parent.empty() || (items.at(parent)[0] != '-' && items.at(parent)[1] != '-'))
                top_most.insert("Only in " + std::string(roles[0] != '-' ? "L" : "R") +
                                (parent.empty() ? "" : "/" + parent) + ": " +
                                path.substr(slash == std::string::npos ? 0 : slash + 1));
        }
    // The fixed number keeps the comparison from passing on two empty sets: 5 files and folders
    // below left_dir counting itself, 3 for right_dir, and a.txt, b.txt, both/only_l, both/deep/l
    // and both/deep/r.
    EXPECT_EQ(13u, one_sided.size());
    // The loop above proved that each one-sided item is known to comm; equal counts prove the
    // reverse, that comm knows no path the document lacks.
    std::size_t counted = 0;
    for (const auto& entry : items)
        counted += (entry.second[0] == '-') != (entry.second[1] == '-');
    EXPECT_EQ(one_sided.size(), counted);
    // The grep removes the "Files ... differ" lines that diff prints for pairs such as both/x.
    EXPECT_EQ(lines_of(run(in_root + "LC_ALL=C diff -rq L R | grep '^Only in '")), top_most);
}

struct SNamesCase
{
    // Added to the failure message, since the rows share the same checks.
    const char* label;
    // python3 expressions of the left and right names.
    const char* left;
    const char* right;
    // True keeps names that differ only in case apart.
    bool sensitive;
    // 1 when both names meet in one item, 2 when each stays an item of its own side.
    std::size_t items;
};

// Case and composition are separate rules: the case setting decides whether A and a match, while
// composed and decomposed forms match under either setting.
TEST_F(FoldersDocument, NamesMatchByCaseRuleAndCanonicalDecomposition)
{
    // The doubled backslash hands the escape on to python3, which builds the name. NFC makes
    // U+00E9 a single character, NFD makes it e followed by U+0301, so the form on disk does not
    // depend on how this source is stored.
    const SNamesCase cases[] = {
        {"case folded", "'A.txt'", "'a.txt'", false, 1},
        {"case kept", "'A.txt'", "'a.txt'", true, 2},
        {"composed and decomposed, folded", "unicodedata.normalize('NFC', '\\u00e9.txt')",
         "unicodedata.normalize('NFD', '\\u00e9.txt')", false, 1},
        {"composed and decomposed, sensitive", "unicodedata.normalize('NFC', '\\u00e9.txt')",
         "unicodedata.normalize('NFD', '\\u00e9.txt')", true, 1},
        {"upper decomposed against lower composed, folded",
         "unicodedata.normalize('NFD', '\\u00c9.txt')", "unicodedata.normalize('NFC', '\\u00e9.txt')",
         false, 1},
    };
    int n = 0;
    for (const SNamesCase& row : cases)
    {
        // Each row gets its own pair, L0 and R0, then L1 and R1. The increment stands in the
        // second declarator, which is evaluated after the first, so both names carry the same
        // number.
        const std::string l = "L" + std::to_string(n), r = "R" + std::to_string(n++);
        python("os.makedirs('" + l + "'); os.makedirs('" + r + "')\n"
               "open(os.path.join('" + l + "', " + row.left + "), 'w').write('l')\n"
               "open(os.path.join('" + r + "', " + row.right + "), 'w').write('r')\n");
        SDocumentSpec spec;
        spec.urls[0] = local(l);
        spec.urls[1] = local(r);
        spec.sensitive = row.sensitive;
        DocumentPtr document = load(spec);
        ASSERT_NO_FATAL_FAILURE(list_all(*document));
        const std::map<std::string, Roles> items = records(*document);
        EXPECT_EQ(row.items, items.size()) << row.label;
        // With two items the first would hold just one side, so the pair of letters is checked
        // only when a single item is expected.
        if (row.items == 1)
        {
            EXPECT_EQ("ff--", items.begin()->second) << row.label;
        }
    }
}

// The same trees are loaded twice, without and with a slash at the end of the base URLs, and must
// give equal records. The checks on single objects run in the first round only.
TEST_F(FoldersDocument, PathsComeFromTheFirstRoleObjectAndIgnoreATrailingSeparator)
{
    python("os.makedirs('L/d'); os.makedirs('R/d/e')\n"
           "for f in ['L/d/x', 'R/d/x', 'R/d/e/only_right', 'R/top']:\n"
           "    open(f, 'w').write(f)\n");
    std::map<std::string, Roles> listed[2];
    for (int trailing = 0; trailing < 2; ++trailing)
    {
        SDocumentSpec spec;
        spec.urls[0] = local(trailing ? "L/" : "L");
        spec.urls[1] = local(trailing ? "R/" : "R");
        DocumentPtr document = load(spec);
        ASSERT_NO_FATAL_FAILURE(list_all(*document));
        // The records are stored before the checks below, which add a left object to an item and
        // would otherwise change what is compared at the end.
        listed[trailing] = records(*document);
        if (!trailing)
        {
            // The root: empty path, empty label, never excluded.
            auto* top = fnAsFolderDiffTreeObject(document->root_object().pointer());
            ASSERT_NE(nullptr, top);
            EXPECT_TRUE(top->get_path().is_empty());
            // The label starts non-empty, so an empty result shows that the call cleared it and
            // did not merely leave it untouched.
            ZubDescStr label(u8s("x"));
            ZPGuiObjectManagement::SUsageContext usage;
            usage.role = kRoleUndefined;
            EXPECT_TRUE(top->get_information(usage, ZPTreeObject::ei_name, label));
            EXPECT_TRUE(label.is_empty());
            EXPECT_FALSE(top->is_excluded_by_masks());

            // A right-only item keeps its path when a left object comes later.
            ZPFolderDiffTreeObject* only = object_at(*document, "d/e/only_right");
            ASSERT_NE(nullptr, only);
            EXPECT_EQ("d/e/only_right", str8(only->get_path()));
            IZPDCFileSystemItem::SFileMetaData other;
            // The new object's name differs from the last part of the item's path, so the checks
            // can tell which of the two a path or label was taken from.
            other.path = u8s("renamed");
            other.flags = IZPDCFileSystemItem::SFileMetaData::present_path;
            ZPTreeObjectPtr left(new ZPFspTreeObject(false, local("L/d"), other));
            // Filling role 0 afterwards must not change the path, which was fixed by the right
            // object the item was first made with.
            only->set_side_object(0, left);
            EXPECT_EQ("d/e/only_right", str8(only->get_path()));
            // With role 0 the label is the left object's name, without role the item's own.
            usage.role = 0;
            ASSERT_TRUE(only->get_information(usage, ZPTreeObject::ei_name, label));
            EXPECT_EQ("renamed", str8(label));
            usage.role = kRoleUndefined;
            ASSERT_TRUE(only->get_information(usage, ZPTreeObject::ei_name, label));
            EXPECT_EQ("only_right", str8(label));
        }
    }
    EXPECT_EQ(listed[0], listed[1]);
    // Equal records could both be wrong in the same way, so the paths themselves are checked once,
    // here against the first round.
    EXPECT_EQ((std::set<std::string>{"d", "d/x", "d/e", "d/e/only_right", "top"}),
              [&] {
                  std::set<std::string> keys;
                  for (const auto& entry : listed[0])
                      keys.insert(entry.first);
                  return keys;
              }());
}

// One row: the GUI type, the roles given a URL and the roles then expected to take part.
struct SRolesCase
{
    std::int32_t gui;
    // Which of the four roles get a URL.
    bool urls[4];
    // The expected rule id of each role in the diff rule.
    int rule_ids[4];
};

// A URL alone does not make a role take part. In the first row diff2 is given an ancestor URL and
// still expects -1 for that role.
TEST_F(FoldersDocument, FedRolesFollowTheGuiType)
{
    python("for d in ['L', 'R', 'A', 'T']:\n    os.makedirs(d)\n");
    const SRolesCase cases[] = {
        {gui_type_diff2, {true, true, true, false}, {2, 2, -1, -1}},
        {gui_type_diff3, {true, true, true, false}, {2, 2, 2, -1}},
        {gui_type_merge3, {true, true, true, true}, {2, 2, 2, 2}},
        {gui_type_merge2, {true, true, false, true}, {2, 2, -1, 2}},
        // diff3 is read-only: no result even with a URL.
        {gui_type_diff3, {true, true, true, true}, {2, 2, 2, -1}},
        {gui_type_merge2, {true, true, false, false}, {2, 2, -1, -1}},
    };
    const char* folders[4] = {"L", "R", "A", "T"};
    for (const SRolesCase& row : cases)
    {
        SDocumentSpec spec;
        spec.gui = row.gui;
        for (int role = 0; role < 4; ++role)
            if (row.urls[role])
                spec.urls[role] = local(folders[role]);
        DocumentPtr document = load(spec);
        // Rule 1 is the diff rule. In these rows its entry for a role has rule id 2 when the role
        // is fed and -1 when it is not.
        const SDiffTreeFeedingRule& rule = document->diff_tree_feeder().find_rule(1);
        auto* top = fnAsFolderDiffTreeObject(document->root_object().pointer());
        ASSERT_NE(nullptr, top);
        for (int role = 0; role < 4; ++role)
        {
            const std::string where = "gui " + std::to_string(row.gui) + " role " + std::to_string(role);
            EXPECT_EQ(row.rule_ids[role], rule.side_rules[role].rule_id) << where;
            // Three places must agree on whether a role is fed: the rule id, the role's root
            // object and the side pointer of the top item.
            const bool fed = row.rule_ids[role] == 2;
            EXPECT_EQ(fed, bool(document->role_root(role))) << where;
            EXPECT_EQ(fed, bool(top->sides[role])) << where;
            // This depends on the missing URL and not on the role being unfed: the result role in
            // the fifth row is unfed but has a URL, so no error is expected from it here.
            if (!row.urls[role])
            {
                try
                {
                    document->get_item_url(role, *top);
                    ADD_FAILURE() << where << ": no throw";
                }
                catch (const ZubError& e)
                {
                    EXPECT_EQ(1003, e.code()) << where;
                    // The text is read from the description kept for the thread, not from the
                    // caught error object, which is asked only for its code.
                    EXPECT_EQ("in get_item_url (root)", str8(ZubError::get_thread_description().message));
                }
            }
        }
    }
}
} // namespace

namespace
{
// Records what the document leaves to the later subsystems.
class FakeServices : public IZPVDFolderDocumentServices
{
public:
    // The calls are kept as words in order, so a test can compare the whole sequence or just look
    // at the last one.
    void set_scheduler_running(bool running) override
    {
        calls.push_back(running ? "running" : "suspended");
    }
    void forget_pending_comparisons() override { calls.push_back("forget"); }
    std::vector<std::string> calls;
};

std::string url_path(const ZPUrlPtr& url)
{
    // An empty pointer becomes a readable word, so a missing URL fails as a text mismatch instead
    // of being dereferenced.
    return url ? str8(url->get_path()) : "(none)";
}

// Turns a throw into a value that can be compared in one line. If nothing is thrown the result is
// a default ZubError, and exceptions of other types pass through to the test framework.
ZubError caught(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ZubError& e)
    {
        return e;
    }
    return ZubError();
}
} // namespace

// Item URLs are tried for present and absent sides, then fill_item_sources builds the options for
// opening one item as a document of its own.
TEST_F(FoldersDocument, ItemUrlsAndComparisonSources)
{
    python("os.makedirs('L/d'); os.makedirs('R/d'); os.makedirs('A/d')\n"
           "for f in ['L/d/x', 'R/d/x', 'A/d/x', 'R/d/only_right']:\n"
           "    open(f, 'w').write(f)\n");
    SDocumentSpec spec;
    spec.gui = gui_type_merge2;
    spec.urls[0] = local("L");
    spec.urls[1] = local("R");
    DocumentPtr document = load(spec);
    ZPFolderDiffTreeObject* only = object_at(*document, "d/only_right");
    ZPFolderDiffTreeObject* both = object_at(*document, "d/x");
    ZPFolderDiffTreeObject* folder = object_at(*document, "d");
    ASSERT_TRUE(only && both && folder);
    EXPECT_EQ(root + "/R/d/only_right", url_path(document->get_item_url(1, *only)));
    // The item has no left object, so the left URL is put together from the base of role 0 and the
    // item's path, naming a file that does not exist.
    EXPECT_EQ(root + "/L/d/only_right", url_path(document->get_item_url(0, *only))) << "base + path";
    EXPECT_EQ(root + "/L/d/x", url_path(document->get_item_url(0, *both)));
    // The root item has an empty path, so its URL is the base itself with nothing added.
    EXPECT_EQ(root + "/L", url_path(document->get_item_url(0, *fnAsFolderDiffTreeObject(
                                                                   document->root_object().pointer()))));

    using Map = std::int32_t[4];
    // The position is the role in the folder comparison and the value is the source slot it fills
    // in the new options; 5 leaves the role out. Here left goes to slot 0 and right to slot 1.
    const Map two_roles = {0, 1, 5, 5};
    ZPVindleDocument::SOptions merge;
    EXPECT_TRUE(document->fill_item_sources(*both, merge, two_roles, false, 2));
    EXPECT_EQ(gui_type_merge2, merge.gui_type);
    EXPECT_EQ(root + "/L/d/x", url_path(merge.get_source(0).url));
    EXPECT_EQ(root + "/R/d/x", url_path(merge.get_source(1).url));
    // Both remaining entries of the map are 5, so slot 2 stays without a URL.
    EXPECT_FALSE(merge.get_source(2).url);

    const Map left_only = {0, 5, 5, 5};
    ZPVindleDocument::SOptions show;
    // With a single role mapped there is nothing to compare: the GUI type becomes show and the one
    // source is flagged as output.
    EXPECT_TRUE(document->fill_item_sources(*both, show, left_only, false, 0));
    EXPECT_EQ(gui_type_show, show.gui_type);
    EXPECT_TRUE(show.get_source(0).output);

    ZPVindleDocument::SOptions refused;
    // The fourth argument decides about folders. The same item and map are refused with false and
    // accepted with true just below.
    EXPECT_FALSE(document->fill_item_sources(*folder, refused, two_roles, false, 0)) << "a folder";
    ZPVindleDocument::SOptions allowed;
    EXPECT_TRUE(document->fill_item_sources(*folder, allowed, two_roles, true, 0));
    // Maps the ancestor, role 2, to slot 0. The document was given no URL for that role, so
    // nothing can be filled and the call returns false.
    const Map ancestor_only = {5, 5, 0, 5};
    ZPVindleDocument::SOptions none;
    EXPECT_FALSE(document->fill_item_sources(*both, none, ancestor_only, false, 0))
        << "merge2 has no ancestor URL";

    // Copying the first spec keeps the left and right URLs, so only the GUI type and the ancestor
    // differ.
    SDocumentSpec three = spec;
    three.gui = gui_type_diff3;
    three.urls[2] = local("A");
    DocumentPtr diff3 = load(three);
    ZPFolderDiffTreeObject* x3 = object_at(*diff3, "d/x");
    ASSERT_NE(nullptr, x3);
    const Map three_roles = {0, 1, 2, 5};
    ZPVindleDocument::SOptions compared;
    EXPECT_TRUE(diff3->fill_item_sources(*x3, compared, three_roles, false, 0));
    EXPECT_EQ(gui_type_diff3, compared.gui_type);
    EXPECT_EQ(root + "/A/d/x", url_path(compared.get_source(2).url));
}

// Covers the ways from a path, a URL or an item id to a node, first with nodes created on the way
// and then with existing ones.
TEST_F(FoldersDocument, LookUpsByUrlAndPath)
{
    python("os.makedirs('L/d/e'); os.makedirs('R/d/e'); os.makedirs('R/only')\n"
           "for f in ['L/d/e/f.txt', 'R/d/e/f.txt', 'R/only/r']:\n"
           "    open(f, 'w').write(f)\n");
    SDocumentSpec spec;
    spec.urls[0] = local("L");
    spec.urls[1] = local("R");
    DocumentPtr document = load(spec);
    Document::ItemIterator found;
    // By path: the nodes on the way are created and listed.
    ASSERT_EQ(0, document->find_item_by_path(u8s("d/e/f.txt"), &ui, 1, found).code());
    ASSERT_FALSE(found.IsEnd());
    EXPECT_EQ("d/e/f.txt", str8(fnAsFolderDiffTreeObject(found->object.pointer())->get_path()));
    // The folder "d" exists but lists no such name, which is reported as code 1068 in the returned
    // error and not by a throw.
    EXPECT_EQ(1068, document->find_item_by_path(u8s("d/missing"), &ui, 1, found).code());

    struct SUrlCase
    {
        const char* relative;
        // The role asked for, where 5 stands for none. The same variable brings back the role
        // found.
        std::int32_t role;
        bool found;
        std::int32_t role_out;
        const char* path;
    };
    // The role asked for does not restrict the search: the second row asks for role 0 with a URL
    // below R and gets role 1 back. A URL below neither base leaves the role as it was, here 5.
    const SUrlCase cases[] = {
        {"R/only/r", 5, true, 1, "only/r"},
        {"R/only/r", 0, true, 1, "only/r"},
        {"L/d/e/f.txt", 1, true, 0, "d/e/f.txt"},
        {"elsewhere/x", 5, false, 5, ""},
    };
    for (const SUrlCase& row : cases)
    {
        // The call writes to its role argument, so each row hands over a copy.
        std::int32_t role = row.role;
        Document::ItemIterator node;
        EXPECT_EQ(row.found, document->find_item_by_url(local(row.relative), role, true, &ui, node))
            << row.relative;
        EXPECT_EQ(row.role_out, role) << row.relative;
        if (row.found && !node.IsEnd())
        {
            EXPECT_EQ(row.path, str8(fnAsFolderDiffTreeObject(node->object.pointer())->get_path()));
        }
    }
    // Without creation an item already presented is found through its record.
    std::int32_t role = 5;
    // A fresh iterator, so that the checks below cannot pass on a node left from the loop.
    Document::ItemIterator node;
    EXPECT_TRUE(document->find_item_by_url(local("R/only/r"), role, false, &ui, node));
    // Turning a node into its id and looking the id up must lead back to the same node, and
    // get_item_tree_object must give that node's object.
    EXPECT_EQ(node, document->find_item_by_key(ZPGuiTemplatedObjectManagement::id_of(node)));
    EXPECT_EQ(fnAsFolderDiffTreeObject(node->object.pointer()),
              document->get_item_tree_object(ZPGuiTemplatedObjectManagement::id_of(node)).pointer());
    // A null id yields an empty pointer and no error.
    EXPECT_FALSE(document->get_item_tree_object(nullptr));
}

TEST_F(FoldersDocument, MaskVerdictsAreCachedAndRecomputedAfterNewMasks)
{
    // One item for each outcome: x.o fails the include mask, a.txt passes it, and build is caught
    // by the folder mask "build/".
    python("os.makedirs('L/build'); os.makedirs('R')\n"
           "for f in ['L/x.o', 'L/a.txt', 'L/build/in.txt', 'R/a.txt']:\n"
           "    open(f, 'w').write(f)\n");
    SDocumentSpec spec;
    spec.urls[0] = local("L");
    spec.urls[1] = local("R");
    spec.include = "*.txt";
    spec.exclude = "build/";
    DocumentPtr document = load(spec);
    ASSERT_NO_FATAL_FAILURE(list_all(*document));
    ZPFolderDiffTreeObject* object = object_at(*document, "x.o");
    ZPFolderDiffTreeObject* text = object_at(*document, "a.txt");
    ZPFolderDiffTreeObject* build = object_at(*document, "build");
    ASSERT_TRUE(object && text && build);
    // The display filter of the listing tested each presented object once and cached it.
    EXPECT_EQ(1, object->mask_exclusion);
    // mask_exclusion was read before this call, so the 1 seen above came from the listing and not
    // from asking here. The field holds 1 for excluded and 0 for admitted.
    EXPECT_TRUE(object->is_excluded_by_masks());
    EXPECT_FALSE(text->is_excluded_by_masks());
    EXPECT_EQ(0, text->mask_exclusion);
    EXPECT_TRUE(build->is_excluded_by_masks()) << "the folder masks";
    // The root is never tested against the masks; its empty name would not match "*.txt".
    EXPECT_FALSE(fnAsFolderDiffTreeObject(document->root_object().pointer())->is_excluded_by_masks());
    EXPECT_TRUE(document->is_filtered_out(*object));
    // The verdict also reaches the item's status record, which marks the item as not displayed.
    EXPECT_FALSE(object->get_item_status()->displayed);

    SZPVindleAllDocumentsOptions other;
    SDocumentSpec changed = spec;
    // The masks are swapped so that the two files change in opposite directions: x.o goes from 1
    // to 0 and a.txt from 0 to 1. A stale value of either would show.
    changed.include = "*.o";
    changed.exclude = "";
    set_folder_options(other, changed);
    document->set_diff_options_from_application(&other, true, true, &ui);
    // Every verdict was dropped and taken again against the new masks.
    EXPECT_EQ(0, object->mask_exclusion);
    EXPECT_EQ(1, text->mask_exclusion);
    // The methods are asked after the raw fields were read, so the fields above prove that the
    // option change itself renewed the verdicts.
    EXPECT_FALSE(object->is_excluded_by_masks());
    EXPECT_TRUE(text->is_excluded_by_masks());
    EXPECT_TRUE(object->get_item_status()->displayed);
}

// Changes arrive by two routes, an event from a side object and a call of set_side_object. Both
// are tried during a write and again after it.
TEST_F(FoldersDocument, RoleChangesDuringAWriteOnlyInvalidate)
{
    python("os.makedirs('L'); os.makedirs('R')\n"
           "for f in ['L/a.txt', 'R/a.txt']:\n"
           "    open(f, 'w').write(f)\n");
    SDocumentSpec spec;
    spec.urls[0] = local("L");
    spec.urls[1] = local("R");
    DocumentPtr document = load(spec);
    ZPFolderDiffTreeObject* item = object_at(*document, "a.txt");
    ASSERT_NE(nullptr, item);
    // Held as a reference, so the checks below see what each change does to the record of this
    // item.
    SFolderItemDiffStatus& status = *document->get_item_status(*item, true);
    // The flags must be set at the start, or finding them 0 later would prove nothing.
    EXPECT_NE(0u, status.identities.flags);
    // The action and the serial 7 serve as markers: a full reset would put both back to their
    // defaults, as the end of the test shows.
    status.result_action = SZPVindleRulesSet::SRule(SZPVindleRulesSet::action_copy, 0);
    status.serial = 7;
    EventCounter counter;
    counter.link.set_watched_object(item);

    // A non-zero count tells the item that a write is going on. Changes reported by its sides then
    // clear the identities but keep the planned action.
    item->writings_in_progress = 1;
    item->sides[0]->notify_watchers(ZPObjectPropertyChangedEvent(fopc_object_changed));
    EXPECT_EQ(0u, status.identities.flags) << "identities cleared";
    EXPECT_EQ(7u, status.serial) << "not reset";
    EXPECT_EQ(SZPVindleRulesSet::action_copy, status.result_action.action);
    EXPECT_TRUE(counter.events.empty()) << "the tree is not told";
    // Setting the same object again is enough to take the second route; the item does not need a
    // different object to treat it as a change.
    item->set_side_object(0, item->sides[0]);
    EXPECT_EQ(7u, status.serial);
    EXPECT_TRUE(counter.events.empty());

    // After the write a change resets the record and reaches the watchers.
    item->writings_in_progress = 0;
    item->sides[0]->notify_watchers(ZPObjectPropertyChangedEvent(fopc_object_changed));
    // One notification on a side gives one event on the item, and those suppressed during the
    // write are not delivered late.
    EXPECT_EQ(std::vector<int>{1000}, counter.events);
    item->set_side_object(0, item->sides[0]);
    EXPECT_EQ(0u, status.serial);
    EXPECT_EQ(SZPVindleRulesSet::SRule(), status.result_action);
    // An item made without a document has no record to reset, and reset throws 1003 instead of
    // ignoring the call.
    EXPECT_EQ(1003, caught([&] {
                        ZPFolderDiffTreeObject orphan(nullptr, nullptr, nullptr);
                        orphan.reset();
                    }).code());
}

// What happens to an item depends on what is left: with no role object remaining it goes away,
// with one remaining it stays as a one-sided item.
TEST_F(FoldersDocument, DeletedRoleObjectsLeaveTheTreeOrTheirRole)
{
    python("os.makedirs('L/d'); os.makedirs('R/d')\n"
           "for f in ['L/d/only_left', 'L/d/both', 'R/d/both', 'L/d/stays', 'R/d/stays']:\n"
           "    open(f, 'w').write(f)\n");
    SDocumentSpec spec;
    spec.urls[0] = local("L");
    spec.urls[1] = local("R");
    DocumentPtr document = load(spec);
    ASSERT_NO_FATAL_FAILURE(list_all(*document));
    ASSERT_EQ("f---", records(*document)["d/only_left"]);
    // Three files not compared yet, counted up to the root.
    ZubDataSet summary;
    ASSERT_EQ(0, document->get_comparison_summary(summary, &ui).code());
    std::uint64_t unknown = 0;
    EXPECT_TRUE(summary.get_value(fstat_unknown, unknown));
    EXPECT_EQ(3u, unknown);
    // Taken before the deletion, so the later check is relative and does not depend on how many
    // items the tree holds.
    const int indexed = document->item_tree().path_index().Count();

    // Both files are removed from the left only. only_left loses its single role, while both keeps
    // its right file.
    run("rm " + shell_quoted(root + "/L/d/only_left") + " " + shell_quoted(root + "/L/d/both"));
    // With no object and no role given, the renewal covers the deleted files without being told
    // where they were.
    ASSERT_EQ(0, document->refresh_objects(nullptr, kRoleUndefined, &ui).code());
    // The renewed listings complete on the listing thread; the run step takes them in.
    for (int steps = 0; steps < 1000000 && document->run_step(&ui); ++steps)
    {
    }
    ASSERT_NO_FATAL_FAILURE(list_all(*document));
    const std::map<std::string, Roles> after = records(*document);
    EXPECT_EQ(0u, after.count("d/only_left"));
    EXPECT_EQ("-f--", after.at("d/both")) << "only the left role cleared";
    EXPECT_EQ("ff--", after.at("d/stays"));
    // Only one entry leaves the index, since "d/both" lives on with its right object.
    EXPECT_EQ(indexed - 1, document->item_tree().path_index().Count());
    EXPECT_EQ(nullptr, object_at(*document, "d/only_left"));
    // Its contribution left every ancestor.
    ASSERT_EQ(0, document->get_comparison_summary(summary, &ui).code());
    EXPECT_TRUE(summary.get_value(fstat_unknown, unknown));
    // From 3 to 2: only_left no longer counts, while both is still an uncompared file through its
    // right side.
    EXPECT_EQ(2u, unknown);
}

// Tree objects are reference counted and can be held after the document is gone, so they must cope
// with having none.
TEST_F(FoldersDocument, ObjectsOutlivingTheDocumentLeaveNoTrace)
{
    python("os.makedirs('L/d'); os.makedirs('R')\n"
           "open('L/d/x', 'w').write('x')\n");
    SDocumentSpec spec;
    spec.urls[0] = local("L");
    spec.urls[1] = local("R");
    DocumentPtr document = load(spec);
    // Both pointers own their objects, so the item and the root stay alive when the document is
    // released.
    ZPTreeObjectPtr held(object_at(*document, "d/x"));
    ZPTreeObjectPtr top = document->root_object();
    ASSERT_TRUE(held);
    document.empty();
    auto* item = fnAsFolderDiffTreeObject(held.pointer());
    // Without a document the item answers with null or false instead of following a pointer into
    // it.
    EXPECT_EQ(nullptr, item->get_document());
    EXPECT_EQ(nullptr, item->get_item_status());
    EXPECT_FALSE(item->is_excluded_by_masks());
    // The release order is part of the test: the item goes first, then the root, both after the
    // document.
    held.empty();
    top.empty();
}

TEST_F(FoldersDocument, OverridesAnswerForFolders)
{
    python("os.makedirs('L'); os.makedirs('R'); os.makedirs('A')\n");
    SDocumentSpec spec;
    spec.urls[0] = local("L");
    spec.urls[1] = local("R");
    spec.urls[2] = local("A");
    // Uses make and not load, because loading already calls the services and they have to be set
    // before that.
    DocumentPtr document = make(spec);
    FakeServices services;
    document->set_services(&services);
    EXPECT_FALSE(document->is_loaded());
    ASSERT_EQ(0, document->load(&ui).code());
    EXPECT_TRUE(document->is_loaded());
    // Loading starts the scheduler exactly once and makes no other call on the services.
    EXPECT_EQ(std::vector<std::string>{"running"}, services.calls) << "compare_contents_if_unsure";
    EXPECT_TRUE(document->is_viewable());
    EXPECT_TRUE(document->is_folder());
    EXPECT_EQ("FolderDocument", str8(document->get_class()));
    EXPECT_STREQ("fnMergeFolderFrameToolbar", document->get_toolbar_name());
    EXPECT_STREQ("fnFoldersExportMenu", document->get_document_export_menu_name());
    EXPECT_EQ(0, document->convert_content(0, SEncodingProperties(), &ui).code());
    EXPECT_FALSE(document->get_side_binary_header_stream(0, &ui));
    EXPECT_TRUE(document->get_actual_file_type().is_empty());
    EXPECT_TRUE(document->is_able_to_merge_inclusively());
    EXPECT_NE(nullptr, document->get_command_processor());
    EXPECT_EQ(&ZPVindleFoldersDocumentType::instance(), document->get_document_type());
    // Nothing is checked after this call; it is enough that a folder document takes the command
    // without throwing.
    document->execute_command(1, &ui);
    CZUBList<ZPUrlPtr> watched;
    document->gather_watched_urls(watched);
    // One URL for each role that was given one, with the left base first.
    ASSERT_EQ(3, int(watched.Count()));
    EXPECT_EQ(root + "/L", url_path(*watched.Begin()));

    struct SMenuCase
    {
        std::int32_t gui;
        const char* menu;
    };
    // The four types that open a single document give an empty name, not a null pointer; the four
    // comparing types share one menu.
    const SMenuCase menus[] = {{gui_type_none, ""},
                               {gui_type_show, ""},
                               {gui_type_edit, ""},
                               {gui_type_open, ""},
                               {gui_type_diff2, "fnFoldersComparisonOptionsMenu"},
                               {gui_type_diff3, "fnFoldersComparisonOptionsMenu"},
                               {gui_type_merge2, "fnFoldersComparisonOptionsMenu"},
                               {gui_type_merge3, "fnFoldersComparisonOptionsMenu"}};
    for (const SMenuCase& row : menus)
    {
        // The type is written straight into the options without loading again, so the menu name
        // has to be worked out from them on each call.
        document->get_document_options_w().gui_type = row.gui;
        EXPECT_STREQ(row.menu, document->get_document_options_menu_name()) << row.gui;
    }

    struct SUsableCase
    {
        std::int32_t document_gui;
        std::int32_t asked_gui;
        std::int32_t role;
        bool usable;
    };
    // The answer depends on type and role together: role 0 is usable in diff2 but not in merge2,
    // where the result role is, and role 2 is usable in diff3 but not in merge2.
    const SUsableCase usable[] = {{gui_type_merge2, gui_type_open, kRoleResult, false},
                                  {gui_type_merge2, gui_type_merge2, 2, false},
                                  {gui_type_diff3, gui_type_diff3, 2, true},
                                  {gui_type_merge2, gui_type_merge2, kRoleResult, true},
                                  {gui_type_merge2, gui_type_merge2, 0, false},
                                  {gui_type_diff2, gui_type_diff2, 0, true}};
    for (const SUsableCase& row : usable)
    {
        document->get_document_options_w().gui_type = row.document_gui;
        EXPECT_EQ(row.usable, document->is_role_usable_for(row.asked_gui, row.role))
            << row.asked_gui << " role " << row.role;
    }
    document->last_coordinator_unregistered();
    // Only the last call matters here, as earlier steps may have added others to the list.
    EXPECT_EQ("forget", services.calls.back());
    // services is declared after document and so is destroyed first. Clearing the pointer keeps
    // the document from holding a destroyed object while it is torn down.
    document->set_services(nullptr);
}

// The link is a pointer in the options of the sub-document, so neither document has to be loaded
// for this.
TEST_F(FoldersDocument, DetachingNeedsALinkToTheComparison)
{
    python("os.makedirs('L'); os.makedirs('R')\n");
    SDocumentSpec spec;
    spec.urls[0] = local("L");
    spec.urls[1] = local("R");
    DocumentPtr document = make(spec);
    DocumentPtr other = make(spec);
    // other has no container yet, and detaching it is reported by a throw, not by the return
    // value.
    const ZubError refused = caught([&] { document->detach_sub_document(other.pointer()); });
    EXPECT_EQ(1003, refused.code());
    EXPECT_EQ("trying to detach a document which is not linked to a folder comparison.",
              str8(ZubError::get_thread_description().message));
    other->get_document_options_w().container_document = document.pointer();
    EXPECT_EQ(0, document->detach_sub_document(other.pointer()));
    // Detaching clears the pointer on the sub-document's side.
    EXPECT_EQ(nullptr, other->get_document_options().container_document);
}

// An item path may contain "..", so the joined URL has to be checked against the base of its role.
// This covers listed items, plain paths and the sources of an opened document.
TEST_F(FoldersDocument, ItemUrlsOutsideTheirBaseAreRefused)
{
    ZubSmartPtr<MemoryFileSystem> memory(new MemoryFileSystem());
    for (const char* folder : {"/top", "/top/L", "/top/R", "/top/L/d"})
        memory->add_folder(folder);
    // A listing entry named "..", as a remote site may send.
    memory->add_file("/top/L/..", "climbs");
    memory->add_file("/top/L/d/f", "f");
    memory->add_file("/top/secret", "outside");
    // Counted before anything is loaded, so that the end of the test can show that no refused
    // operation added or removed a node.
    const std::size_t nodes = memory->nodes.size();
    SDocumentSpec spec;
    spec.urls[0] = memory->url("/top/L");
    spec.urls[1] = memory->url("/top/R");
    DocumentPtr document = load(spec);
    ZPFolderDiffTreeObject* climbing = object_at(*document, "..");
    ASSERT_NE(nullptr, climbing);
    // Listed as a folder it would list the folder above the base, and so on without end.
    EXPECT_FALSE(fnAsFspTreeObject(climbing->sides[0].pointer())->lies_inside_its_folder());
    // The feeder must agree with the object: if it reported possible children, the entry would be
    // listed like any other folder.
    EXPECT_FALSE(document->fsp_tree_feeder().tf_may_have_children(ZPTreeFeeder::SFContext(),
                                                                  climbing->sides[0]));

    struct SConfinedCase
    {
        const char* label;
        std::function<ZPUrlPtr()> call;
        const char* path;
    };
    // The third path goes down to a, back to the base and then one further up, so from /top/R it
    // would reach /top/x. The last climbs four levels from a base that is only two deep. The first
    // two rows show that the check holds with and without a side object.
    const SConfinedCase cases[] = {
        {"listed '..' in its role", [&] { return document->get_item_url(0, *climbing); }, ".."},
        {"listed '..' in the other role", [&] { return document->get_item_url(1, *climbing); }, ".."},
        {"a path climbing out", [&] { return document->get_path_url(1, u8s("a/../../x")); }, "a/../../x"},
        {"a path above the root", [&] { return document->get_path_url(0, u8s("../../../../x")); },
         "../../../../x"},
    };
    for (const SConfinedCase& row : cases)
    {
        // The calls are expected to throw, so their URL is dropped; a URL returned by mistake
        // shows as a wrong code.
        const ZubError code = caught([&] { row.call(); });
        EXPECT_EQ(1023, code.code()) << row.label;
        // The message quotes the path as it was given, with its ".." parts unresolved.
        EXPECT_EQ("item path '" + std::string(row.path) + "' is not under the base folder of its role",
                  str8(ZubError::get_thread_description().message))
            << row.label;
    }
    using Map = std::int32_t[4];
    const Map two_roles = {0, 1, 5, 5};
    ZPVindleDocument::SOptions sources;
    // A path that leaves the base is an error here as well, unlike a folder or a missing URL, for
    // which the same method just returns false.
    EXPECT_EQ(1023, caught([&] { document->fill_item_sources(*climbing, sources, two_roles, false, 0); })
                        .code());
    // Inside the base the same operations answer.
    EXPECT_EQ("/top/R/d/f", url_path(document->get_path_url(1, u8s("d/f"))));
    EXPECT_EQ("/top/L/d/f", url_path(document->get_item_url(0, *object_at(*document, "d/f"))));
    EXPECT_EQ(nodes, memory->nodes.size()) << "nothing written";
    // Nodes replaced one for one would keep the count equal, so the list of removals is checked
    // too.
    EXPECT_TRUE(MemoryItem::removed.empty());
}

// Links are followed, but a link to its own folder or to one above it is listed as an
// item that lists nothing: otherwise two such links in one folder would repeat the tree
// twice over at every level.
TEST_F(FoldersDocument, LinksLeadingBackIntoTheTreeListNothing)
{
    // loop and again lead to their own folder R, and sub/up leads from R/sub to R above it. alias
    // leads to its sibling sub, which is neither, so it is the one link that gets followed.
    run("cd " + shell_quoted(root) +
        " && mkdir -p L/sub R/sub && touch L/f L/sub/g R/sub/g"
        " && ln -s . R/loop && ln -s . R/again && ln -s .. R/sub/up && ln -s sub R/alias");
    SDocumentSpec spec;
    spec.urls[0] = local("L");
    spec.urls[1] = local("R");
    DocumentPtr document = load(spec);
    ASSERT_NO_FATAL_FAILURE(list_all(*document));
    // The three links back appear as folders without any path below them. alias/g shows that alias
    // was entered, and alias/up that the check also holds inside a followed link.
    const std::map<std::string, Roles> expected = {
        {"f", "f---"},      {"sub", "dd--"},    {"sub/g", "ff--"},   {"sub/up", "-d--"},
        {"loop", "-d--"},   {"again", "-d--"},  {"alias", "-d--"},   {"alias/g", "-f--"},
        {"alias/up", "-d--"}};
    EXPECT_EQ(expected, records(*document));
}

// A listing may give names without kinds (remote sites often do): such an entry may have
// children until it is bound, and one that binds as no folder lists nothing instead of
// leaving its parent's listing waiting.
TEST_F(FoldersDocument, EntriesListedWithoutKindsEndTheirListing)
{
    ZubSmartPtr<MemoryFileSystem> memory(new MemoryFileSystem());
    for (const char* folder : {"/top", "/top/L", "/top/R", "/top/L/d", "/top/R/d"})
        memory->add_folder(folder);
    // f exists only on the left and g only on the right, so d has to be listed on both sides
    // before all paths appear. h is the entry that turns out to be no folder.
    memory->add_file("/top/L/d/f", "f");
    memory->add_file("/top/R/d/g", "g");
    memory->add_file("/top/R/h", "h");
    SDocumentSpec spec;
    spec.urls[0] = memory->url("/top/L");
    spec.urls[1] = memory->url("/top/R");
    DocumentPtr document = load(spec);
    // A parent that kept waiting for h would not let this listing finish.
    ASSERT_NO_FATAL_FAILURE(list_all(*document));
    std::set<std::string> paths;
    for (const auto& [path, roles] : records(*document))
        paths.insert(path + ":" + roles.substr(0, 2));
    // The letters show only presence here: d has the letter f on both sides although d/f and d/g
    // are listed below it, because its name came without a kind.
    EXPECT_EQ((std::set<std::string>{"d:ff", "d/f:f-", "d/g:-f", "h:-f"}), paths);
}
