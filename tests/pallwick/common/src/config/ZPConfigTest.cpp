// The keyed configuration: numbered and GUID-indexed members, member classes, comparison,
// assignment, transfers, merging with unique names, and read-only state.
#include "pallwick/common/src/config/ZPConfig.h"
#include "tests/pallwick/common/src/config/ZPTestRecord.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace vindle_test;

// A file-type-like record for merging: label (the index key), active (kept apart), pattern.
// Part 1 of the comparison is label and pattern.
class ZPTestFileType : public ZPCounted<IZPConfigurationObject>
{
public:
    // The dynamic class macro creates objects through a constructor without arguments, so this one
    // has to stay.
    ZPTestFileType() = default;
    ZPTestFileType(const char* l, const char* p, bool a = true) : label(u8(l)), pattern(u8(p)), active(a)
    {
    }
    int save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent,
                    int mode) const override
    {
        Element e = nullptr;
        const int code = s.CreateElement(parent, name, e);
        // Codes from 1000 upwards are failures and are passed on; lower ones let the work
        // continue. Only the label is saved, so pattern and active do not survive a round trip
        // through XML.
        return code >= 1000 ? code : s.WriteString(e, u8("label"), label, mode);
    }
    int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent) override
    {
        Element e = nullptr;
        const int code = s.GetElement(parent, name, e);
        return code >= 1000 ? code : s.ReadString(e, u8("label"), label);
    }
    bool is_subpart_equal(const IZPConfigurationObject& other, int flag) const override
    {
        const auto& o = of_class<ZPTestFileType>(other);
        // Any part number but 1 gives false. Leaving active out lets two records that differ only
        // in that flag be equal in part 1 and still unequal as a whole.
        return flag == 1 && label.compare(o.label) == 0 && pattern.compare(o.pattern) == 0;
    }
    bool operator==(const IZPConfigurationObject& other) const override
    {
        const auto& o = of_class<ZPTestFileType>(other);
        return is_subpart_equal(o, 1) && active == o.active;
    }
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override
    {
        const auto& o = of_class<ZPTestFileType>(other);
        label = o.label;
        pattern = o.pattern;
        active = o.active;
        return IZPConfigurationObject::operator=(other);
    }
    ZubDescStr label;
    ZubDescStr pattern;
    bool active = true;
    wxDECLARE_DYNAMIC_CLASS(ZPTestFileType);
};
wxIMPLEMENT_DYNAMIC_CLASS(ZPTestFileType, IZPConfigurationObject);

namespace
{
ZPTestRecord* rec(int value)
{
    auto* r = new ZPTestRecord;
    r->value = value;
    return r;
}

int value_of(const ZPConfig& c, const char* key)
{
    // Passing false keeps the look-up from creating an object where the member has a class but no
    // object yet. The cast is unchecked, so the configuration must hold ZPTestRecord objects under
    // the keys asked for.
    const auto object = c.get_member(u8(key), false);
    return object ? static_cast<ZPTestRecord*>(object.pointer())->value : -1;
}

// "key=value" of every member in numeric key order (value -1 without object).
std::string numbered_dump(const ZPConfig& c)
{
    CZUBList<ZubDescStr> keys;
    c.get_sorted_keys(keys);
    std::string out;
    for (auto it = keys.Begin(); it != keys.End(); ++it)
        out += (out.empty() ? "" : " ") + str(*it) + "=" +
               std::to_string(value_of(c, str(*it).c_str()));
    return out;
}

int thrown_code(const std::function<void()>& operation)
{
    // A result of 0 means that the operation returned normally; only ZubError is translated, and
    // other exceptions reach the test framework.
    try
    {
        operation();
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
    return 0;
}
} // namespace

TEST(ZPConfig, NumberedKeysHolesAndCompact)
{
    // The first flag makes the configuration numbered, the second gives it a GUID index. Storing
    // key 7 sets the next number to 8 and leaves 0 to 6 as holes instead of filling them.
    ZPConfig c(true, false);
    c.set_member(u8("7"), rec(7));
    EXPECT_EQ(8u, c.next_number());
    for (const char* key : {"0", "3", "6"})
        EXPECT_FALSE(c.has_member(u8(key)));
    // This is 2^32 - 1, whose successor does not fit into 32 bits. Neither this key nor the
    // non-numeric x may move the next number away from 8.
    c.set_member(u8("4294967295"), rec(1));
    c.set_member(u8("x"), rec(2));
    EXPECT_EQ(8u, c.next_number());
    c.remove_member(u8("x"));
    c.remove_member(u8("4294967295"));

    c.set_member(u8("2"), rec(2));
    c.set_member(u8("5"), nullptr); // a member without object keeps its number
    c.set_member(u8("0"), rec(0));
    // Removing the highest member does not lower the next number: it remains 8 until key 9 raises
    // it to 10.
    c.remove_member(u8("7"));
    EXPECT_EQ(8u, c.next_number());
    c.set_member(u8("9"), rec(9));
    EXPECT_EQ("0=0 2=2 5=-1 9=9", numbered_dump(c));
    // Members with an object close up in numeric order: 0 stays, 2 becomes 1 and 9 becomes 2. Key
    // 5 has no object and is neither moved nor counted, so the next number is 3 although 5 is
    // still in use.
    c.compact();
    EXPECT_EQ("0=0 1=2 2=9 5=-1", numbered_dump(c));
    EXPECT_EQ(3u, c.next_number());
}

TEST(ZPConfig, InsertMovesHighestFirstAndKeepsClassesAndMarks)
{
    ZPConfig c(true, true);
    for (int i = 0; i < 3; ++i)
        c.set_member(ZubDescStr::from_integer(i, 10), rec(i));
    c.set_member_class(u8("1"), wxCLASSINFO(ZPTestRecord));
    c.set_temporary(u8("2"), true);
    const ZubGuid g1 = c.get_guid(u8("1"));
    const ZubGuid g2 = c.get_guid(u8("2"));
    // Members from the position upwards move by one, highest first: 2 goes to 3, then 1 to 2. In
    // the other order, 1 would overwrite 2 before it had moved.
    c.insert_member_at(1, rec(10));
    EXPECT_EQ("0=0 1=10 2=1 3=2", numbered_dump(c));
    EXPECT_EQ(4u, c.next_number());
    // The member class and the temporary mark belong to the key and stay at 1 and 2, while the
    // GUIDs travel with their objects: g1 is now found at 2 and g2 at 3.
    EXPECT_EQ(wxCLASSINFO(ZPTestRecord), c.get_member_class(u8("1")));
    EXPECT_TRUE(c.is_temporary(u8("2")));
    EXPECT_FALSE(c.is_temporary(u8("3")));
    EXPECT_TRUE(g1 == c.get_guid(u8("2")));
    EXPECT_TRUE(g2 == c.get_guid(u8("3")));
    // The new member has an identity of its own.
    EXPECT_TRUE(c.get_guid(u8("1")) != g1);
    EXPECT_EQ(10, static_cast<ZPTestRecord*>(c.get_member_by_guid(c.get_guid(u8("1"))).pointer())->value);
    EXPECT_EQ(1, static_cast<ZPTestRecord*>(c.get_member_by_guid(g1).pointer())->value);
}

TEST(ZPConfig, GuidIndex)
{
    ZPConfig c(false, true);
    c.set_member(u8("a"), rec(1));
    const ZubGuid g = c.get_guid(u8("a"));
    // Storing a member without naming a GUID generates one in an indexed configuration.
    EXPECT_TRUE(g != ZubGuid());
    c.set_member(u8("a"), rec(2)); // none GUID: keeps the member's own
    EXPECT_TRUE(g == c.get_guid(u8("a")));
    EXPECT_EQ("a", str(c.get_key_by_guid(g)));

    ZubGuid other;
    other.generate();
    c.set_member_guid(u8("a"), other);
    EXPECT_TRUE(other == c.get_guid(u8("a")));
    EXPECT_EQ("a", str(c.get_key_by_guid(other)));
    EXPECT_EQ("a", str(c.get_key_by_guid(g))); // the old entry stays

    c.remove_member(u8("a"));
    EXPECT_FALSE(c.get_member_by_guid(other));
    // A missing key makes both temporary-mark calls throw 1003, whereas get_guid answers with the
    // none GUID. Callers have to treat the two kinds of query differently.
    EXPECT_EQ(1003, thrown_code([&] { c.set_temporary(u8("a"), true); }));
    EXPECT_EQ(1003, thrown_code([&] { (void)c.is_temporary(u8("a")); }));
    EXPECT_TRUE(c.get_guid(u8("a")) == ZubGuid());
}

TEST(ZPConfig, MemberClassCreatesObjectsOnDemand)
{
    ZPConfig c(false, true);
    c.set_member_class(u8("k"), wxCLASSINFO(ZPTestRecord));
    // Setting a class creates no object. Only a look-up with true does, and the new object is
    // stored under the key and entered in the GUID index.
    EXPECT_FALSE(c.get_member(u8("k"), false));
    const auto made = c.get_member(u8("k"), true);
    ASSERT_TRUE(made);
    EXPECT_EQ(wxCLASSINFO(ZPTestRecord), made->GetClassInfo());
    EXPECT_TRUE(c.get_guid(u8("k")) != ZubGuid());
    EXPECT_EQ(made.pointer(), c.get_member_by_guid(c.get_guid(u8("k"))).pointer());

    // ZPConfig cannot be created by name, so even a look-up with true returns an empty pointer
    // rather than throwing.
    c.set_member_class(u8("n"), wxCLASSINFO(ZPConfig)); // not creatable by name
    EXPECT_FALSE(c.get_member(u8("n"), true));
    EXPECT_FALSE(c.get_member(u8("n"), false));

    // The constrained variant supplies the class for keys never mentioned before. It has no class
    // information of its own and reports that of ZPConfig.
    ZPConstrainedConfig<ZPTestRecord> constrained;
    EXPECT_EQ(wxCLASSINFO(ZPConfig), constrained.GetClassInfo());
    EXPECT_EQ(wxCLASSINFO(ZPTestRecord), constrained.get_member(u8("any"), true)->GetClassInfo());
}

TEST(ZPConfig, EqualsComparesKeysGuidsAndObjectsOnly)
{
    ZPConfig a(false, true), b(false, true);
    a.set_member(u8("empty"), nullptr);
    b.set_member(u8("empty"), nullptr); // different GUIDs, both without object
    EXPECT_TRUE(a.get_guid(u8("empty")) != b.get_guid(u8("empty")));
    EXPECT_TRUE(a.equals(b));

    a.set_member(u8("x"), rec(1));
    // A member with an object must agree in its GUID as well, so b receives the one generated in
    // a. The temporary mark, member class and read-only state set next must not affect the result.
    b.set_member(u8("x"), rec(1), a.get_guid(u8("x")));
    b.set_temporary(u8("x"), true);
    b.set_member_class(u8("x"), wxCLASSINFO(ZPTestRecord));
    b.set_read_only(true, false);
    EXPECT_TRUE(a == b);
    static_cast<ZPTestRecord*>(b.get_member(u8("x"), false).pointer())->value = 2;
    EXPECT_FALSE(a == b);

    ZPConfig named(false, false);
    named.set_member(u8("empty"), nullptr);
    EXPECT_FALSE(named.equals(ZPConfig(false, true)));
    EXPECT_FALSE(a.equals(ZPConfig(false, true)));
    ZPTestRecord record;
    // An object of another class is an error for comparison, assignment and transfer, which throw
    // 1029, but is_subpart_equal just answers false for it.
    EXPECT_EQ(1029, thrown_code([&] { (void)a.operator==(record); }));
    EXPECT_EQ(1029, thrown_code([&] { a = static_cast<const IZPConfigurationObject&>(record); }));
    EXPECT_EQ(1029, thrown_code([&] { a.doc_to_doc_transfer(record); }));
}

TEST(ZPConfig, AssignmentIsDeep)
{
    ZPConfig source(false, true);
    source.set_member(u8("same"), rec(5));
    source.set_member(u8("other"), new ZPTestFileType("T", "*.t"));
    ZPConfig target(false, false);
    // The raw pointer stays valid only because target keeps this very object: for equal classes,
    // assignment writes into the existing object instead of replacing it.
    ZPTestRecord* kept = rec(0);
    target.set_member(u8("same"), kept);
    target.set_member(u8("other"), rec(1));
    target.set_member(u8("gone"), rec(2));
    target.set_read_only(true, false);

    target = source;
    EXPECT_FALSE(target.has_member(u8("gone")));
    EXPECT_EQ(kept, target.get_member(u8("same"), false).pointer()); // same class: assigned
    EXPECT_EQ(5, kept->value);
    // The target was marked read-only without its members, yet the assigned member now carries the
    // target's state.
    EXPECT_TRUE(kept->is_read_only());
    // The classes differ under this key, so the old object cannot be assigned to. It gives way to
    // a copy, and the source's object is not shared.
    const auto replaced = target.get_member(u8("other"), false);
    EXPECT_EQ(wxCLASSINFO(ZPTestFileType), replaced->GetClassInfo());
    EXPECT_NE(source.get_member(u8("other"), false).pointer(), replaced.pointer());
    // Assignment also takes over the kind of configuration: target was built without a GUID index
    // and now has one, filled from the source.
    EXPECT_TRUE(target.is_guid_indexed());
    EXPECT_EQ("other", str(target.get_key_by_guid(source.get_guid(u8("other")))));
    EXPECT_TRUE(target == source);

    // A smart value copy owns a new configuration.
    ZubSmartValue<ZPConfig> one;
    one->set_member(u8("k"), rec(1));
    ZubSmartValue<ZPConfig> two(one);
    static_cast<ZPTestRecord*>(two->get_member(u8("k"), false).pointer())->value = 9;
    EXPECT_EQ(1, value_of(*one, "k"));
    EXPECT_EQ(1, two->get_ref_count());
}

TEST(ZPConfig, TransferMembers)
{
    auto selected = [](const ZubDescStr& key, IZPConfigurationObject*)
    { return str(key) == "1" || str(key) == "3" || str(key) == "b"; };

    ZPConfig named(false, false), named_source(false, false);
    named.set_member(u8("a"), rec(1));
    named.set_member(u8("b"), rec(2));
    ZPTestRecord* shared = rec(3);
    named_source.set_member(u8("b"), shared);
    named.transfer_members(named_source, selected);
    // In a named configuration the selected object itself is handed over, so both sides hold the
    // same record afterwards. The numbered case below makes copies instead.
    EXPECT_EQ(shared, named.get_member(u8("b"), false).pointer());
    EXPECT_EQ(1, value_of(named, "a"));

    ZPConfig numbered(true, false), source(true, false);
    for (int i = 0; i < 5; ++i)
        numbered.set_member(ZubDescStr::from_integer(i, 10), rec(i));
    for (int i = 0; i < 4; ++i)
        source.set_member(ZubDescStr::from_integer(i, 10), rec(10 + i));
    // The target first drops its own selected members 1 and 3, then closes up 0, 2 and 4 to the
    // numbers 0, 1 and 2. The source's selected 11 and 13 are appended as 3 and 4, which gives a
    // next number of 5.
    numbered.transfer_members(source, selected);
    EXPECT_EQ("0=0 1=2 2=4 3=11 4=13", numbered_dump(numbered));
    EXPECT_EQ(5u, numbered.next_number());
    EXPECT_NE(source.get_member(u8("1"), false).pointer(), numbered.get_member(u8("3"), false).pointer());
}

TEST(ZPConfig, ReadOnlyWithMembers)
{
    ZPConfig c;
    c.set_member(u8("a"), rec(1));
    c.set_read_only_with_members(true);
    EXPECT_TRUE(c.is_read_only());
    EXPECT_TRUE(c.get_member(u8("a"), false)->is_read_only());
    c.get_member(u8("a"), false)->set_read_only(false, false);
    // Setting the state the configuration already has does nothing, so the member made writable
    // just before stays writable. Only a change of state reaches the members.
    c.set_read_only_with_members(true);
    EXPECT_FALSE(c.get_member(u8("a"), false)->is_read_only());
    // A member stored in a read-only configuration takes on its state at once.
    c.set_member(u8("b"), rec(2));
    EXPECT_TRUE(c.get_member(u8("b"), false)->is_read_only());
    c.set_read_only_with_members(false);
    EXPECT_FALSE(c.get_member(u8("b"), false)->is_read_only());
}

namespace
{
ZPConfig::Key label_of(const ZPConfig&, const ZubDescStr&, IZPConfigurationObject* object)
{
    // The label is the index key that decides whether two members clash, not the key they are
    // stored under. A member without an object yields an empty one.
    return ZPConfig::Key(object ? static_cast<ZPTestFileType*>(object)->label : ZubDescStr());
}

void merge(ZPConfig& target, ZPConfig& source)
{
    target.merge_members(
        source, false,
        [](ZPConfig&, const ZubDescStr&, IZPConfigurationObject* object) -> IZPConfigurationObject*
        {
            // The clone is a new object for the target. Clearing active marks it, so a test can
            // tell a copied member from one that was there before.
            auto* copy = static_cast<ZPTestFileType*>(ZPConfig::clone_object(*object));
            copy->active = false;
            return copy;
        },
        label_of,
        [](ZPConfig&, const ZubDescStr&, IZPConfigurationObject* object, const ZubDescStr& name)
        { static_cast<ZPTestFileType*>(object)->label = name; },
        [](ZPConfig&, const ZubDescStr&, IZPConfigurationObject* object)
        { return static_cast<ZPTestFileType*>(object)->active; },
        1);
}

std::string labels(const ZPConfig& c)
{
    CZUBList<ZubDescStr> keys;
    c.get_sorted_keys(keys);
    std::string out;
    for (auto it = keys.Begin(); it != keys.End(); ++it)
    {
        // The cast is unchecked, so this dump only suits configurations of ZPTestFileType. A
        // member without an object is shown as a dash.
        auto* t = static_cast<ZPTestFileType*>(c.get_member(*it, false).pointer());
        out += (out.empty() ? "" : " ") + str(*it) + ":" + (t ? str(t->label) : "-");
    }
    return out;
}
} // namespace

TEST(ZPConfig, MergeNamedRenamesClashesUniquely)
{
    ZPConfig target(false, true), source(false, true);
    target.set_member(u8("Text"), new ZPTestFileType("Text", "*.txt"));
    target.set_member(u8("C"), new ZPTestFileType("C", "*.c"));
    source.set_member(u8("s1"), new ZPTestFileType("Text 2 ", "*.text"));
    // The second C equals the target's member in label and pattern, so nothing is added for it.
    // New members are stored under their label, not under the source keys s1 and s3.
    source.set_member(u8("s2"), new ZPTestFileType("C", "*.c"));
    source.set_member(u8("s3"), new ZPTestFileType("New", "*.n"));
    merge(target, source);
    // Only an equal index key clashes: "Text 2 " is new under its own key.
    EXPECT_EQ("C:C New:New Text:Text Text 2 :Text 2 ", labels(target));
    ZPConfig clash(false, true);
    // The label is taken and the pattern differs, so a number is appended to make the name unique:
    // Text becomes "Text 1", which is free.
    clash.set_member(u8("x"), new ZPTestFileType("Text", "*.other"));
    merge(target, clash);
    EXPECT_EQ("C:C New:New Text:Text Text 1:Text 1 Text 2 :Text 2 ", labels(target));
    EXPECT_EQ("Text 1", str(static_cast<ZPTestFileType*>(clash.get_member(u8("x"), false).pointer())->label));
    EXPECT_FALSE(static_cast<ZPTestFileType*>(target.get_member(u8("Text 1"), false).pointer())->active);
    // The equal member added nothing and took this side's GUID.
    EXPECT_TRUE(source.get_guid(u8("s2")) == target.get_guid(u8("C")));
}

TEST(ZPConfig, MergeNumberedInsertsAfterTheMatchAndShiftsTheIndex)
{
    ZPConfig target(true, true), source(true, true);
    target.set_member(u8("0"), new ZPTestFileType("A", "a"));
    target.set_member(u8("1"), new ZPTestFileType("B", "b"));
    target.set_member(u8("2"), new ZPTestFileType("C", "c"));
    source.set_member(u8("0"), new ZPTestFileType("A", "other a"));
    source.set_member(u8("1"), new ZPTestFileType("C", "other c"));
    source.set_member(u8("2"), new ZPTestFileType("D", "d"));
    // Source A clashes with 0, becomes "A 1" and goes in at 1, which moves B to 2 and C to 3.
    // Source C must then be matched with C at its new place 3, so "C 1" lands at 4. D has no match
    // and is appended as 5.
    merge(target, source);
    EXPECT_EQ("0:A 1:A 1 2:B 3:C 4:C 1 5:D", labels(target));
    EXPECT_EQ(6u, target.next_number());
    EXPECT_EQ("0:A 1 1:C 1 2:D", labels(source));
}

// ---- XML ----------------------------------------------------------------------------

namespace
{
std::string saved(const ZPConfig& c, int mode, const char* only = "")
{
    XmlSerializer xml;
    EXPECT_EQ(0, c.save_to_xml(xml, u8("config"), nullptr, mode, u8(only)));
    return str(xml.GetXML());
}

int load(ZPConfig& c, XmlSerializer& xml, const std::string& text)
{
    // The serializer belongs to the caller because a load can also change the document: a test
    // below reads back the GUIDs written into it.
    EXPECT_EQ(0, xml.Parse(u8(text)));
    return c.load_from_xml(xml, u8("config"), nullptr);
}
} // namespace

TEST(ZPConfigXml, SavedLayout)
{
    ZPConfig c(true, false);
    EXPECT_EQ("<config/>", saved(c, 0));
    for (int i : {2, 10, 0, 1})
        c.set_member(ZubDescStr::from_integer(i, 10), rec(i));
    ZubGuid fixed;
    ASSERT_EQ(0, fixed.set_from_text(u8("00112233445566778899AABBCCDDEEFF")).code());
    c.set_member_guid(u8("1"), fixed);
    // A temporary member is left out when the whole configuration is saved, so key 2 is missing
    // from the dump below.
    c.set_temporary(u8("2"), true);
    c.set_member(u8("3"), nullptr);
    // Items appear in text order, with 10 before 3, and not in the numeric order of
    // get_sorted_keys. The GUID is written only for the member that was given one, and key 3
    // becomes an item without a value element.
    EXPECT_EQ("config\n"
              "  item key=0\n    value class=ZPTestRecord value=0 label=\n"
              "  item key=1 guid=00112233445566778899AABBCCDDEEFF\n"
              "    value class=ZPTestRecord value=1 label=\n"
              "  item key=10\n    value class=ZPTestRecord value=10 label=\n"
              "  item key=3",
              peer_dump(saved(c, 1)));
    // The single-member variant writes a temporary member and creates a missing one.
    EXPECT_EQ("<config><item key=\"2\" ><value class=\"ZPTestRecord\" value=\"2\" label=\"\" />"
              "</item></config>",
              saved(c, 0, "2"));
    // Saving a single missing key of a constrained configuration creates the member first, so a
    // save can add to the configuration although it is called on a const reference.
    ZPConstrainedConfig<ZPTestRecord> constrained;
    EXPECT_EQ("config\n  item key=new\n    value class=ZPTestRecord value=0 label=",
              peer_dump(saved(constrained, 0, "new")));
    EXPECT_TRUE(constrained.has_member(u8("new")));
}

TEST(ZPConfigXml, NumberedLoadKeysHolesAndKeylessItems)
{
    ZPConfig c(true, false);
    c.set_member(u8("9"), rec(9));
    XmlSerializer xml;
    // Member 9 is not in the document and disappears. The explicit key 5 does not affect the count
    // for keyless items, but it does set the next number to 6.
    ASSERT_EQ(0, load(c, xml,
                      "<config><item key=\"0\"><value class=\"ZPTestRecord\" value=\"1\"/></item>"
                      "<item><value class=\"ZPTestRecord\" value=\"2\"/></item>"
                      "<item key=\"5\"><value class=\"ZPTestRecord\" value=\"5\"/></item>"
                      "<item><value class=\"ZPTestRecord\" value=\"3\"/></item></config>"));
    // Keyless items take 0, 1 among themselves: the second "0" wins.
    EXPECT_EQ("0=2 1=3 5=5", numbered_dump(c));
    EXPECT_EQ(6u, c.next_number());
    EXPECT_FALSE(c.get_member(u8("0"), false)->is_read_only());

    // A serializer that has parsed nothing contains no config element. That is a success which
    // empties the configuration, not an error.
    XmlSerializer none;
    EXPECT_EQ(0, c.load_from_xml(none, u8("config"), nullptr));
    EXPECT_EQ(0, c.count());
}

TEST(ZPConfigXml, NamedLoadKeepsMembersAndFailsOnKeylessItems)
{
    ZPConstrainedConfig<ZPTestRecord> c;
    c.set_member(u8("kept"), rec(4));
    c.set_member(u8("read"), rec(5));
    c.set_read_only(true, false);
    XmlSerializer xml;
    // The value has no class attribute, so the constraint supplies the class. The loaded object is
    // writable although the configuration is read-only.
    ASSERT_EQ(0, load(c, xml, "<config><item key=\"read\"><value value=\"7\"/></item></config>"));
    EXPECT_EQ(7, value_of(c, "read"));
    EXPECT_FALSE(c.get_member(u8("read"), false)->is_read_only());
    EXPECT_FALSE(c.get_member(u8("kept"), false));
    // The old object with value 4 is gone: a look-up with true makes a new record, whose value is
    // 0.
    EXPECT_EQ(0, static_cast<ZPTestRecord*>(c.get_member(u8("kept"), true).pointer())->value);

    ZPConfig named;
    XmlSerializer bad;
    // Loading stops with 1116 at the item without a key, but what was read before it stays, so a
    // failed load can leave a partly filled configuration.
    EXPECT_EQ(1116, load(named, bad,
                         "<config><item key=\"a\"><value class=\"ZPTestRecord\" value=\"1\"/></item>"
                         "<item><value class=\"ZPTestRecord\" value=\"2\"/></item></config>"));
    EXPECT_EQ(1, value_of(named, "a"));

    struct SCase
    {
        const char* item;
        int code;
    };
    const SCase cases[] = {
        {"<item key=\"a\"><value value=\"1\"/></item>", 1090},         // no class known
        {"<item key=\"a\"><value class=\"Nope\"/></item>", 1090},      // not registered
        {"<item key=\"a\" guid=\"ABC\"><value class=\"ZPTestRecord\" value=\"1\"/></item>", 1090},
    };
    for (const SCase& k : cases)
    {
        ZPConfig plain;
        XmlSerializer doc;
        EXPECT_EQ(k.code, load(plain, doc, std::string("<config>") + k.item + "</config>")) << k.item;
    }
}

TEST(ZPConfigXml, GuidIndexedLoadWritesNewGuidsIntoTheDocument)
{
    ZPConfig c(false, true);
    XmlSerializer xml;
    ASSERT_EQ(0, load(c, xml,
                      "<config><item key=\"a\"><value class=\"ZPTestRecord\" value=\"1\"/></item>"
                      "<item key=\"b\" guid=\"short\"/></config>"));
    // The dump is taken from the serializer after the load. Item a had no GUID and item b an
    // unusable one; both must now carry the generated GUID that the configuration reports.
    const std::string dump = peer_dump(str(xml.GetXML()));
    std::map<std::string, std::string> guids;
    for (const char* key : {"a", "b"})
    {
        const ZubGuid g = c.get_guid(u8(key));
        ASSERT_TRUE(g != ZubGuid());
        // Room for 32 hexadecimal digits and the terminating zero, which the initialiser provides.
        char hex[33] = {};
        g.to_hex(hex);
        EXPECT_NE(std::string::npos, dump.find(std::string("item key=") + key + " guid=" + hex))
            << dump;
        EXPECT_EQ(key, str(c.get_key_by_guid(g)));
    }
}

TEST(ZPConfigXml, EmptyValueElementWritesOnTheItem)
{
    ZPConstrainedConfig<ZPTestRecord> c;
    c.set_value_element(ZubDescStr());
    c.set_member(u8("a"), rec(3));
    const std::string text = saved(c, 0);
    EXPECT_EQ("config\n  item key=a class=ZPTestRecord value=3 label=", peer_dump(text));

    ZPConstrainedConfig<ZPTestRecord> back;
    // The reader needs the same setting as the writer, or it would look for a value element that
    // the document does not have.
    back.set_value_element(ZubDescStr());
    XmlSerializer xml;
    ASSERT_EQ(0, load(back, xml, text));
    EXPECT_EQ(3, value_of(back, "a"));
    XmlSerializer classless;
    // With the object's attributes on the item itself, a missing class means a member without an
    // object. The constraint does not step in here as it does for a separate value element.
    ASSERT_EQ(0, load(back, classless, "<config><item key=\"b\" value=\"4\"/></config>"));
    EXPECT_TRUE(back.has_member(u8("b")));
    EXPECT_FALSE(back.get_member(u8("b"), false));
}

TEST(ZPConfigXml, RoundTripInBothModes)
{
    ZPConfig c(true, true);
    // Twelve members bring in the keys 10 and 11, whose text order differs from their numeric
    // order, so a load relying on the order of the items would show up.
    for (int i = 0; i < 12; ++i)
        c.set_member(ZubDescStr::from_integer(i, 10), rec(i * 3));
    for (int mode : {0, 1})
    {
        const std::string text = saved(c, mode);
        ZPConfig back(true, true);
        XmlSerializer xml;
        ASSERT_EQ(0, load(back, xml, text));
        EXPECT_TRUE(back == c) << mode;
        EXPECT_EQ(12u, back.next_number());
        if (mode == 1)
        {
            EXPECT_EQ(text, saved(back, 1));
        }
    }
}

// ---- Transfer between documents, swaps, partial comparison ---------------------------

TEST(ZPConfig, DocToDocTransferKeepsThisSidesObjects)
{
    ZPConfig named(false, true), other(false, true);
    ZPTestRecord* mine = rec(1);
    named.set_member(u8("a"), mine);
    named.set_member(u8("only_here"), rec(7));
    other.set_member(u8("a"), rec(2));
    other.set_member(u8("b"), rec(3));
    other.set_member(u8("holder"), nullptr);
    named.doc_to_doc_transfer(other);
    EXPECT_EQ(mine, named.get_member(u8("a"), false).pointer()); // transferred in place
    EXPECT_EQ(2, mine->value);
    EXPECT_EQ(3, value_of(named, "b"));
    EXPECT_NE(other.get_member(u8("b"), false).pointer(), named.get_member(u8("b"), false).pointer());
    EXPECT_EQ(7, value_of(named, "only_here"));
    // An existing member takes the other side's GUID; a new one stays unmapped.
    EXPECT_TRUE(named.get_guid(u8("a")) == other.get_guid(u8("a")));
    EXPECT_EQ("a", str(named.get_key_by_guid(other.get_guid(u8("a")))));
    EXPECT_TRUE(named.get_guid(u8("b")) == ZubGuid());

    // Numbered: recreated from the other side, with its GUIDs mapped.
    ZPConfig numbered(true, true), source(true, true);
    numbered.set_member(u8("0"), rec(0));
    numbered.set_member(u8("4"), rec(4));
    source.set_member(u8("0"), rec(10));
    source.set_member(u8("1"), rec(11));
    numbered.doc_to_doc_transfer(source);
    // Member 4 is gone as well: a numbered transfer replaces the whole content, where the named
    // one above kept only_here.
    EXPECT_EQ("0=10 1=11", numbered_dump(numbered));
    EXPECT_EQ(2u, numbered.next_number());
    EXPECT_EQ("1", str(numbered.get_key_by_guid(source.get_guid(u8("1")))));
}

TEST(ZPConfig, SwapRenameAndSubpartEquality)
{
    ZPConfig c(false, true);
    c.set_member(u8("a"), rec(1));
    c.set_member(u8("b"), rec(2));
    c.set_member_class(u8("a"), wxCLASSINFO(ZPTestRecord));
    const ZubGuid ga = c.get_guid(u8("a"));
    // Objects and GUIDs change places while the member class stays with its key: a now holds 2, b
    // holds 1 and the GUID ga, and a keeps the class set for it.
    c.swap_members(u8("a"), u8("b"));
    EXPECT_EQ(2, value_of(c, "a"));
    EXPECT_EQ(1, value_of(c, "b"));
    EXPECT_TRUE(c.get_guid(u8("b")) == ga);
    EXPECT_EQ(wxCLASSINFO(ZPTestRecord), c.get_member_class(u8("a")));

    c.rename_member(u8("a"), u8("z"));
    EXPECT_FALSE(c.has_member(u8("a")));
    // A rename moves the object but not the member class, so z has none.
    EXPECT_EQ(nullptr, c.get_member_class(u8("z")));
    EXPECT_EQ(2, value_of(c, "z"));

    ZPConfig types, same;
    types.set_member(u8("t"), new ZPTestFileType("T", "*.t", true));
    same.set_member(u8("t"), new ZPTestFileType("T", "*.t", false));
    EXPECT_TRUE(types.is_subpart_equal(same, 1));
    EXPECT_FALSE(types == same);
    // Even a member without an object counts as a key, and a key on one side only is enough to
    // break partial equality.
    same.set_member(u8("u"), nullptr);
    EXPECT_FALSE(types.is_subpart_equal(same, 1));
    ZPTestRecord record;
    EXPECT_FALSE(types.is_subpart_equal(record, 1));
}

// A key that cannot be converted to wide text fails the load instead of throwing.
TEST(ZPConfigXml, UnconvertibleKeyFailsTheLoad)
{
    for (bool numbered : {false, true})
    {
        ZPConfig c(numbered, false);
        XmlSerializer xml;
        int code = 0;
        // The byte C0 does not occur in valid UTF-8. The assignment sits inside the macro so that
        // the code is still available afterwards; the check only asks for the failure range, not
        // for a particular code.
        EXPECT_NO_THROW(code = load(c, xml, "<config><item key=\"\xC0\"><value class=\"ZPTestRecord\" "
                                            "value=\"1\"/></item></config>"));
        EXPECT_GE(code, 1000);
    }
}

// Loading a numbered configuration drops the GUIDs of the members it removes.
TEST(ZPConfigXml, NumberedLoadForgetsRemovedMembersGuids)
{
    ZPConfig c(true, true);
    c.set_member(u8("0"), rec(1));
    const ZubGuid old = c.get_guid(u8("0"));
    XmlSerializer xml;
    ASSERT_EQ(0, load(c, xml, "<config><item key=\"0\"><value class=\"ZPTestRecord\" value=\"2\"/>"
                              "</item></config>"));
    EXPECT_EQ(2, value_of(c, "0"));
    // The index leads from a GUID to a key, and key 0 exists again after the load. A leftover
    // entry would therefore let the old GUID find the new member.
    EXPECT_FALSE(c.get_member_by_guid(old));
    EXPECT_TRUE(c.get_member_by_guid(c.get_guid(u8("0"))));
}
