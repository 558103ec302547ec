// Command dictionaries: lookups, the merge rule, taking contents over, table building; and
// the appearance test of macro commands; comparing key-binding lists.
#include "pallwick/common/src/services/NQMacroCommandDictionary.h"

#include "pallwick/common/src/services/SNQKeyboardShortcut.h"
#include "pallwick/common/src/services/SNQMacroCommandUIInfosWithDocTypes.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

ZubDescStr u8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// Copies by byte length, so the result does not depend on a terminator.
std::string str(const ZubDescStr& text)
{
    const ZubDescStr bytes = text.to_system(false);
    return std::string(reinterpret_cast<const char*>(bytes.get_data()), bytes.get_byte_length());
}

SNQMacroCommandInfo command(int id, int group, const char* name, const char* shortcuts = "",
                            const char* icon = "")
{
    SNQMacroCommandInfo info;
    info.id = id;
    info.group = group;
    // Literals as the static tables hold them (single-byte tag): names are converted to
    // UTF-8 before they become keys.
    info.name = ZubDescStr(name);
    info.shortcuts = ZubDescStr(shortcuts);
    info.icon = ZubDescStr(icon);
    return info;
}

// A plain copy of the five fields of a command, so that a test can compare them all at once and
// see each one when they differ.
struct Fields
{
    int id;
    int group;
    std::string name, shortcuts, icon;
    bool operator==(const Fields& o) const
    {
        return id == o.id && group == o.group && name == o.name && shortcuts == o.shortcuts &&
               icon == o.icon;
    }
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, so it has to
// stay in the namespace of Fields.
void PrintTo(const Fields& f, std::ostream* os)
{
    *os << "{" << f.id << ", " << f.group << ", " << f.name << ", " << f.shortcuts << ", " << f.icon
        << "}";
}

Fields fields(const SNQMacroCommandInfo& info)
{
    return {info.id, info.group, str(info.name), str(info.shortcuts), str(info.icon)};
}

// A missing identifier gives the marker -99 instead of reading through the end iterator, so the
// test fails with a readable difference.
Fields by_id(const NQMacroCommandDictionary& d, int id)
{
    const auto it = d.by_id().Find(id);
    return it == d.by_id().End() ? Fields{-99, -99, "", "", ""} : fields(*it);
}

// Looks in the other dictionary. The two hold separate copies of a command, which can differ, so
// tests check each of them.
Fields by_name(const NQMacroCommandDictionary& d, const char* name)
{
    const auto it = d.by_name().Find(u8(name));
    return it == d.by_name().End() ? Fields{-99, -99, "", "", ""} : fields(*it);
}

// Identifier keys in iteration order.
std::vector<int> id_order(const NQMacroCommandDictionary& d)
{
    // The order comes from the dictionary's own layout, not from sorting, so equal lists mean more
    // than an equal set of keys.
    std::vector<int> ids;
    for (auto it = d.by_id().Begin(); it != d.by_id().End(); ++it)
        ids.push_back(it.GetKey());
    return ids;
}

const SNQMacroCommandInfo main_table[] = {
    command(100, 0, "file_save", "Ctrl+S", "save"),
    command(101, 0, "file_open", "Ctrl+O", "open"),
    command(102, 7, "zoom_in", "Ctrl+KP_ADD;Ctrl+=", "zoom-in"),
};

} // namespace

// Covers hits and misses in both directions, from name to identifier and from identifier to group.
// A name that is not found gives -1, and so does the empty name, even after a nameless command has
// been added.
TEST(NQMacroCommandDictionary, Lookups)
{
    NQMacroCommandDictionary d(main_table, 3);
    EXPECT_EQ(100, d.get_command_id(u8("file_save")));
    EXPECT_EQ(102, d.get_command_id(u8("zoom_in")));
    EXPECT_EQ(-1, d.get_command_id(u8("File_Save"))); // exact text
    EXPECT_EQ(-1, d.get_command_id(u8("nothing")));
    EXPECT_EQ(-1, d.get_command_id(u8("")));

    int group = -1;
    EXPECT_TRUE(d.get_command_group(102, group));
    EXPECT_EQ(7, group);
    group = -1;
    EXPECT_FALSE(d.get_command_group(555, group));
    // A failed lookup leaves the caller's variable untouched, so the return value has to be
    // checked before the group is used.
    EXPECT_EQ(-1, group);

    // Nameless commands are kept by identifier only.
    d.add_command(command(200, 0, "", "F9"));
    EXPECT_EQ((Fields{200, 0, "", "F9", ""}), by_id(d, 200));
    // The count is still that of the three named commands in the table.
    EXPECT_EQ(3, d.by_name().Count());
    EXPECT_EQ(-1, d.get_command_id(u8("")));

    d.clear();
    EXPECT_EQ(0, d.by_id().Count());
    EXPECT_EQ(0, d.by_name().Count());
    EXPECT_EQ(-1, d.get_command_id(u8("file_save")));
}

// Adding a known identifier replaces the entry under that identifier but does not remove the name
// it had before. Afterwards there is one identifier and two names, and "old_name" still returns
// the fields of the first command.
TEST(NQMacroCommandDictionary, SameIdentifierTwiceKeepsTheSecondAndBothNames)
{
    NQMacroCommandDictionary d;
    d.add_command(command(5, 1, "old_name", "F5"));
    d.add_command(command(5, 2, "new_name", "F6"));
    EXPECT_EQ(1, d.by_id().Count());
    EXPECT_EQ((Fields{5, 2, "new_name", "F6", ""}), by_id(d, 5));
    // The name dictionary is not re-synchronised: the old name still answers with its copy.
    EXPECT_EQ(5, d.get_command_id(u8("old_name")));
    EXPECT_EQ((Fields{5, 1, "old_name", "F5", ""}), by_name(d, "old_name"));
    EXPECT_EQ(5, d.get_command_id(u8("new_name")));
}

TEST(NQMacroCommandDictionary, NamesAreKeyedInUtf8)
{
    NQMacroCommandDictionary d;
    SNQMacroCommandInfo info = command(9, 0, "");
    // The byte E9 is é in code page 1252, and the same letter is C3 A9 in UTF-8. The lookup below
    // succeeds only if the name was converted before it became a key.
    info.name = ZubDescStr("\xE9tat", ZUB_STR_END, static_cast<EEncoding>(1252)); // "état"
    d.add_command(info);
    EXPECT_EQ(9, d.get_command_id(u8("\xC3\xA9tat")));
}

TEST(NQMacroCommandDictionary, TablesOfNoEntries)
{
    // A null table is acceptable when the count is 0.
    NQMacroCommandDictionary d(nullptr, 0);
    EXPECT_EQ(0, d.by_id().Count());
    EXPECT_EQ(0, d.by_name().Count());
    for (const char* name : {"", "file_save", "x"})
        EXPECT_EQ(-1, d.get_command_id(u8(name))) << name;

    // Sizing follows the expected count: 200 for the empty constructor.
    EXPECT_EQ(28, NQMacroCommandDictionary().by_id().bucket_count());
    EXPECT_EQ(28, NQMacroCommandDictionary().by_name().bucket_count());
}

// When both sides know an identifier, the incoming entry wins if it has a name, and it wins as a
// whole, without mixing fields. A nameless one cannot replace a named one. Identifiers known only
// to the incoming side are added.
TEST(NQMacroCommandDictionary, MergeRule)
{
    NQMacroCommandDictionary own;
    own.add_command(command(100, 3, "file_save", "Ctrl+S", "save"));

    // A nameless entry never hides a named one.
    NQMacroCommandDictionary nameless;
    // Group, shortcut and icon all differ here, so the check below would notice if even one of
    // them were taken over.
    nameless.add_command(command(100, 9, "", "F2", "other"));
    own.merge(nameless);
    EXPECT_EQ((Fields{100, 3, "file_save", "Ctrl+S", "save"}), by_id(own, 100));

    // A named entry replaces all five fields, under the identifier and under the name.
    NQMacroCommandDictionary named;
    named.add_command(command(100, 4, "file_save", "Ctrl+Shift+S", "save2"));
    // Identifier 300 is new to the target, so this entry tests adding rather than replacing.
    named.add_command(command(300, 0, "file_save_as", "", ""));
    own.merge(named);
    EXPECT_EQ((Fields{100, 4, "file_save", "Ctrl+Shift+S", "save2"}), by_id(own, 100));
    EXPECT_EQ((Fields{100, 4, "file_save", "Ctrl+Shift+S", "save2"}), by_name(own, "file_save"));
    EXPECT_EQ(300, own.get_command_id(u8("file_save_as")));

    // A nameless own entry takes everything.
    NQMacroCommandDictionary blank;
    blank.add_command(command(400, 0, "", "F4"));
    NQMacroCommandDictionary later;
    later.add_command(command(400, 1, "tools_run", "F8", "run"));
    blank.merge(later);
    EXPECT_EQ((Fields{400, 1, "tools_run", "F8", "run"}), by_id(blank, 400));

    // Merging with itself changes nothing.
    const std::vector<int> before = id_order(own);
    // Source and target are the same object here, so the merge must not disturb the dictionary it
    // is reading; both the order and the fields are compared.
    own.merge(own);
    EXPECT_EQ(before, id_order(own));
    EXPECT_EQ((Fields{100, 4, "file_save", "Ctrl+Shift+S", "save2"}), by_id(own, 100));
}

// Merges three dictionaries in a row to show that the order of the calls decides. Command 500
// first gets group 2 and "F7;Alt+DOWN" from the common table, then group 5 and "F8" from the last
// one.
TEST(NQMacroCommandDictionary, MergedToolbarDictionaryTakesTheLaterFields)
{
    // The main window's toolbar dictionary: its own commands, then the common ones, then a
    // document type's.
    const SNQMacroCommandInfo common_table[] = {
        command(100, 0, "file_save", "Ctrl+S", "save-common"),
        command(500, 2, "goto_next_diff", "F7;Alt+DOWN", "next-diff"),
    };
    const SNQMacroCommandInfo texts_table[] = {
        command(500, 5, "goto_next_diff", "F8", "next-diff-text"),
        command(600, 0, "", "", "unnamed"),
    };
    NQMacroCommandDictionary main(main_table, 3), common(common_table, 2), texts(texts_table, 2);
    NQMacroCommandDictionary toolbar;
    toolbar.merge(main);
    toolbar.merge(common);
    toolbar.merge(texts);

    EXPECT_EQ((Fields{100, 0, "file_save", "Ctrl+S", "save-common"}), by_id(toolbar, 100));
    EXPECT_EQ((Fields{101, 0, "file_open", "Ctrl+O", "open"}), by_id(toolbar, 101));
    EXPECT_EQ((Fields{500, 5, "goto_next_diff", "F8", "next-diff-text"}), by_id(toolbar, 500));
    EXPECT_EQ((Fields{500, 5, "goto_next_diff", "F8", "next-diff-text"}),
              by_name(toolbar, "goto_next_diff"));
    EXPECT_EQ((Fields{600, 0, "", "", "unnamed"}), by_id(toolbar, 600));
    // The five identifiers are 100, 101, 102, 500 and 600. The names are only four, because
    // command 600 has none.
    EXPECT_EQ(5, toolbar.by_id().Count());
    EXPECT_EQ(4, toolbar.by_name().Count());
}

TEST(NQMacroCommandDictionary, TakeContents)
{
    NQMacroCommandDictionary source(main_table, 3);
    const std::vector<int> order = id_order(source);
    // The source is sized for three entries and the target for the default, so a target that kept
    // its own sizing would be noticed.
    const int buckets = source.by_id().bucket_count();

    NQMacroCommandDictionary target;
    target.add_command(command(900, 0, "gone", "F1"));
    target.take_contents(source);

    // The cells themselves move: same order, same sizing, the previous contents gone.
    EXPECT_EQ(order, id_order(target));
    EXPECT_EQ(buckets, target.by_id().bucket_count());
    EXPECT_EQ(-1, target.get_command_id(u8("gone")));
    EXPECT_EQ(101, target.get_command_id(u8("file_open")));

    // The source is empty, keeps its sizing and still works.
    EXPECT_EQ(0, source.by_id().Count());
    EXPECT_EQ(0, source.by_name().Count());
    EXPECT_EQ(buckets, source.by_id().bucket_count());
    source.add_command(command(1, 0, "again"));
    EXPECT_EQ(1, source.get_command_id(u8("again")));

    // Taking from itself changes nothing.
    target.take_contents(target);
    EXPECT_EQ(order, id_order(target));
}

TEST(NQMacroCommandDictionary, AssignTableDiscardsThePreviousContents)
{
    NQMacroCommandDictionary d;
    d.add_command(command(900, 0, "gone", "F1"));
    // The count of 2 limits what is read, so the third entry of the table stays out.
    d.assign_table(main_table, 2);
    EXPECT_EQ(2, d.by_id().Count());
    EXPECT_EQ(-1, d.get_command_id(u8("gone")));
    EXPECT_EQ(100, d.get_command_id(u8("file_save")));
    // The dictionary began with the 28 buckets of the default size. Finding 10 shows that it was
    // sized again for the new table instead of merely being emptied.
    EXPECT_EQ(10, d.by_id().bucket_count());
    // The same iteration order as a dictionary built from the table.
    EXPECT_EQ(id_order(NQMacroCommandDictionary(main_table, 2)), id_order(d));
}

// Two commands look the same when their shown text and their icon agree. The shown text is the
// label, or the name when the label is empty: "m1" labelled "Sort" therefore equals a command
// named "Sort" without a label. Names are ignored when both labels are set.
TEST(SNQMacroCommandUIInfosWithDocTypes, SameAppearance)
{
    const ZubSmartPtr<IZPDCVFSUrl> icon(new IZPFileSystemDCUrl(u8("/icons/sort.png")));
    // A second object with the same path, which shows that icons are compared by their address and
    // not by pointer.
    const ZubSmartPtr<IZPDCVFSUrl> same_icon(new IZPFileSystemDCUrl(u8("/icons/sort.png")));
    const ZubSmartPtr<IZPDCVFSUrl> other_icon(new IZPFileSystemDCUrl(u8("/icons/tidy.png")));

    struct Case
    {
        const char *name_a, *label_a;
        ZubSmartPtr<IZPDCVFSUrl> icon_a;
        const char *name_b, *label_b;
        ZubSmartPtr<IZPDCVFSUrl> icon_b;
        bool same;
    } cases[] = {
        {"m1", "Sort", nullptr, "Sort", "", nullptr, true},
        {"m1", "Sort", nullptr, "m2", "sort", nullptr, false}, // exact text
        {"Sort", "", nullptr, "Sort", "", nullptr, true},
        {"a", "Sort", icon, "b", "Sort", icon, true},
        {"a", "Sort", icon, "b", "Sort", same_icon, true},
        {"a", "Sort", icon, "b", "Sort", other_icon, false},
        {"a", "Sort", icon, "b", "Sort", nullptr, false},
        {"a", "Sort", nullptr, "b", "Sort", icon, false},
    };
    for (const Case& c : cases)
    {
        SNQMacroCommandUIInfosWithDocTypes a, b;
        a.name = u8(c.name_a);
        a.label = u8(c.label_a);
        // A null icon is a valid value: two null icons agree, while a null icon never agrees with
        // a set one.
        a.icon_url = c.icon_a;
        b.name = u8(c.name_b);
        b.label = u8(c.label_b);
        b.icon_url = c.icon_b;
        EXPECT_EQ(c.same, SNQMacroCommandUIInfosWithDocTypes::same_appearance(a, b))
            << c.name_a << "/" << c.label_a << " against " << c.name_b << "/" << c.label_b;
    }
}

// Every field is first given a value other than its default, so that one the reset forgets is
// noticed. The document types are the exception and must survive it.
TEST(SNQMacroCommandUIInfosWithDocTypes, ResetKeepsTheDocumentTypes)
{
    SNQMacroCommandUIInfosWithDocTypes info;
    // The rank of a new object is -1.0, and the reset has to return to this value rather than to
    // 0.
    EXPECT_EQ(-1.0, info.toolbar_rank);
    info.name = u8("tidy");
    info.label = u8("Tidy");
    info.toolbar_name = u8("macros");
    info.toolbar_rank = 3.5;
    info.icon_url = new IZPFileSystemDCUrl(u8("/icons/tidy.png"));
    info.shortcut = u8("Ctrl+T");
    info.available_for_document_types = 0x5;
    info.reset();
    EXPECT_TRUE(info.name.is_empty());
    EXPECT_TRUE(info.label.is_empty());
    EXPECT_TRUE(info.toolbar_name.is_empty());
    EXPECT_TRUE(info.shortcut.is_empty());
    EXPECT_EQ(-1.0, info.toolbar_rank);
    EXPECT_FALSE(info.icon_url);
    EXPECT_EQ(0x5, info.available_for_document_types);
}

// Lists are compared position by position, so the same bindings in another order are unequal.
// Upper and lower case count in both the command name and the keys.
TEST(SNQKeyboardShortcut, ListsAreEqualPairwiseInOrder)
{
    const SNQKeyboardShortcut a{u8("file_save"), u8("Ctrl+K")};
    const SNQKeyboardShortcut b{u8("tidy"), u8("F7")};
    CZUBList<SNQKeyboardShortcut> ab, ba, ab2, a_only, upper;
    ab.AddTail(a);
    ab.AddTail(b);
    ba.AddTail(b);
    ba.AddTail(a);
    ab2.AddTail(a);
    ab2.AddTail(b);
    // This list is a prefix of the longer one. It is compared from both sides below, because a
    // comparison that stopped at the end of one list would call them equal.
    a_only.AddTail(a);
    upper.AddTail(SNQKeyboardShortcut{u8("File_Save"), u8("Ctrl+K")});
    upper.AddTail(b);
    EXPECT_TRUE(fnEqualShortcutLists(ab, ab2));
    EXPECT_TRUE(
        fnEqualShortcutLists(CZUBList<SNQKeyboardShortcut>(), CZUBList<SNQKeyboardShortcut>()));
    EXPECT_FALSE(fnEqualShortcutLists(ab, ba));
    EXPECT_FALSE(fnEqualShortcutLists(ab, a_only));
    EXPECT_FALSE(fnEqualShortcutLists(a_only, ab));
    EXPECT_FALSE(fnEqualShortcutLists(ab, upper));
    CZUBList<SNQKeyboardShortcut> keys_case;
    // Only the case of the keys differs from the first entry of the other list; the command name
    // is identical.
    keys_case.AddTail(SNQKeyboardShortcut{u8("file_save"), u8("ctrl+k")});
    keys_case.AddTail(b);
    EXPECT_FALSE(fnEqualShortcutLists(ab, keys_case));
}
