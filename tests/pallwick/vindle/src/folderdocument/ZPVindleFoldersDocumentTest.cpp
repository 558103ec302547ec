// The folder comparison document over real folders: matching checked against find, comm and
// diff -rq, names (case, Unicode composition from python3's unicodedata), the fed roles,
// item URLs and sources, look-ups, masks, the life of items, the overrides and confinement
// of item URLs (over the in-memory file system).
#include "tests/pallwick/vindle/src/folderdocument/FoldersDocumentTestSupport.h"

#include "Zub/zublib/core/ZubError.h"

wxIMPLEMENT_DYNAMIC_CLASS(vindle_test::MemoryUrl, IZPDCVFSUrl);

using namespace folders_test;

namespace
{
// What find says of one tree: relative path -> 'f' or 'd'.
std::map<std::string, char> find_kinds(const std::string& folder)
{
    std::map<std::string, char> out;
    for (const std::string& line :
         lines_of(run("cd " + shell_quoted(folder) + " && find . -mindepth 1 -printf '%y %P\\n'")))
        out[line.substr(2)] = line[0] == 'd' ? 'd' : 'f';
    return out;
}

TEST_F(FoldersDocument, MatchingGivesOneRecordPerPathLikeFindCommAndDiff)
{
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
    ASSERT_NO_FATAL_FAILURE(list_all(*document));
    const std::map<std::string, Roles> items = records(*document);

    // The union of both listings, each path with its kind per role.
    std::map<std::string, Roles> expected;
    const std::map<std::string, char> sides[2] = {find_kinds(root + "/L"), find_kinds(root + "/R")};
    for (int role = 0; role < 2; ++role)
        for (const auto& [path, kind] : sides[role])
        {
            Roles& roles = expected.emplace(path, "----").first->second;
            roles[role] = kind;
        }
    EXPECT_EQ(expected, items);
    EXPECT_EQ(std::size_t(document->item_tree().path_index().Count()), items.size());

    // One-sided paths by comm -3, and the top-most of them by diff -rq.
    const std::string in_root = "cd " + shell_quoted(root) + " && ";
    run(in_root + "(cd L && find . -mindepth 1 -printf '%P\\n' | LC_ALL=C sort) > L.list && "
                  "(cd R && find . -mindepth 1 -printf '%P\\n' | LC_ALL=C sort) > R.list");
    std::set<std::string> one_sided, top_most;
    for (const std::string& line : lines_of(run(in_root + "LC_ALL=C comm -3 L.list R.list")))
        one_sided.insert(line[0] == '\t' ? line.substr(1) : line);
    for (const auto& [path, roles] : items)
        if ((roles[0] == '-') != (roles[1] == '-'))
        {
            EXPECT_EQ(1u, one_sided.count(path)) << path;
            const auto slash = path.rfind('/');
            const std::string parent = slash == std::string::npos ? "" : path.substr(0, slash);
            if (parent.empty() || (items.at(parent)[0] != '-' && items.at(parent)[1] != '-'))
                top_most.insert("Only in " + std::string(roles[0] != '-' ? "L" : "R") +
                                (parent.empty() ? "" : "/" + parent) + ": " +
                                path.substr(slash == std::string::npos ? 0 : slash + 1));
        }
    EXPECT_EQ(13u, one_sided.size());
    std::size_t counted = 0;
    for (const auto& entry : items)
        counted += (entry.second[0] == '-') != (entry.second[1] == '-');
    EXPECT_EQ(one_sided.size(), counted);
    EXPECT_EQ(lines_of(run(in_root + "LC_ALL=C diff -rq L R | grep '^Only in '")), top_most);
}

struct SNamesCase
{
    const char* label;
    // python3 expressions of the left and right names.
    const char* left;
    const char* right;
    bool sensitive;
    std::size_t items;
};

TEST_F(FoldersDocument, NamesMatchByCaseRuleAndCanonicalDecomposition)
{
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
        if (row.items == 1)
        {
            EXPECT_EQ("ff--", items.begin()->second) << row.label;
        }
    }
}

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
        listed[trailing] = records(*document);
        if (!trailing)
        {
            // The root: empty path, empty label, never excluded.
            auto* top = fnAsFolderDiffTreeObject(document->root_object().pointer());
            ASSERT_NE(nullptr, top);
            EXPECT_TRUE(top->get_path().is_empty());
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
            other.path = u8s("renamed");
            other.flags = IZPDCFileSystemItem::SFileMetaData::present_path;
            ZPTreeObjectPtr left(new ZPFspTreeObject(false, local("L/d"), other));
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
    EXPECT_EQ((std::set<std::string>{"d", "d/x", "d/e", "d/e/only_right", "top"}),
              [&] {
                  std::set<std::string> keys;
                  for (const auto& entry : listed[0])
                      keys.insert(entry.first);
                  return keys;
              }());
}

struct SRolesCase
{
    std::int32_t gui;
    // Which of the four roles get a URL.
    bool urls[4];
    // The expected rule id of each role in the diff rule.
    int rule_ids[4];
};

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
        const SDiffTreeFeedingRule& rule = document->diff_tree_feeder().find_rule(1);
        auto* top = fnAsFolderDiffTreeObject(document->root_object().pointer());
        ASSERT_NE(nullptr, top);
        for (int role = 0; role < 4; ++role)
        {
            const std::string where = "gui " + std::to_string(row.gui) + " role " + std::to_string(role);
            EXPECT_EQ(row.rule_ids[role], rule.side_rules[role].rule_id) << where;
            const bool fed = row.rule_ids[role] == 2;
            EXPECT_EQ(fed, bool(document->role_root(role))) << where;
            EXPECT_EQ(fed, bool(top->sides[role])) << where;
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
                    EXPECT_EQ("in get_item_url (root)", str8(ZubError::get_thread_description().message));
                }
            }
        }
    }
}
} // namespace
