// Configuration objects seen from scripts: the seven methods, heap ownership, the read-only
// refusal and walk, the configuration-object member type and the "Configuration" class.
#include "pallwick/common/src/config/ZPConfigurationScript.h"

#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/config/ZPConfig.h"
#include "tests/Zub/zublib/script/PeerTestSupport.h"
#include "tests/pallwick/common/src/config/ConfigScriptHost.h"
#include "tests/pallwick/common/src/config/ZPTestRecord.h"

#include <gtest/gtest.h>

using vindle_test::u8;

namespace
{
// A record with a script description: "value" and the configuration-object member "inner".
class ZPScriptRecord : public ZPCounted<IZPConfigurationObject>
{
public:
    std::int32_t value = 0;
    // Exists as soon as the record does, so tests use a->inner without assigning it. It is
    // compared and assigned through the object it points to.
    ZubSmartValue<ZPTestRecord> inner;

    // Writes value alone, so inner never reaches the XML and a round trip does not carry it. A
    // code of 1000 or more is treated as a failure and returned before e is used.
    int save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent,
                    int mode) const override
    {
        Element e = nullptr;
        int code = s.CreateElement(parent, name, e);
        return code >= 1000 ? code : s.WriteInt(e, u8("value"), value, mode);
    }
    // Mirrors save_to_xml: a failed GetElement returns early and leaves value as it was, and inner
    // keeps its content on every path.
    int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent) override
    {
        Element e = nullptr;
        int code = s.GetElement(parent, name, e);
        return code >= 1000 ? code : s.ReadInt(e, u8("value"), value);
    }
    // Compares the contents of inner, not the pointers, so two records with separate inner objects
    // can be equal.
    bool operator==(const IZPConfigurationObject& other) const override
    {
        const auto& same = of_class<ZPScriptRecord>(other);
        return value == same.value && *inner == *same.inner;
    }
    // Copies into the existing inner object instead of sharing the other record's pointer.
    // Replacing the pointer would make both records change together and would detach anyone
    // already holding inner.
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override
    {
        const auto& same = of_class<ZPScriptRecord>(other);
        value = same.value;
        *inner = *same.inner;
        return IZPConfigurationObject::operator=(other);
    }
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    // The member table holds offsets measured from ZPScriptRecord, so the address returned must be
    // that of the ZPScriptRecord itself. The const_cast is needed because the method is const
    // while its result is a plain void pointer.
    void* get_native_type_ptr() const override { return const_cast<ZPScriptRecord*>(this); }

    wxDECLARE_DYNAMIC_CLASS(ZPScriptRecord);
};
wxIMPLEMENT_DYNAMIC_CLASS(ZPScriptRecord, IZPConfigurationObject);

// Maps script names to field offsets and types. The entry for inner uses the configuration-object
// type, which is what lets a script read it as an object and lets the read-only walk find it.
const ZubInterpreter::SNativeMemberDesc script_record_members[] = {
    {zub_static_str("inner"), ZubInterpreter::native_offset(&ZPScriptRecord::inner),
     &ZPConfigurationScript::native_type_configuration_object, true, true},
    {zub_static_str("value"), ZubInterpreter::native_offset(&ZPScriptRecord::value),
     &ZubInterpreter::native_type_int32, false, false},
};
// Reuses the setter and getter of the general configuration-object type and adds this record's own
// members. The 2 is the length of script_record_members and must change along with that table.
const ZubInterpreter::SNativeTypeDesc script_record_description = {
    ZPConfigurationScript::native_type_configuration_object.setter,
    ZPConfigurationScript::native_type_configuration_object.getter,
    nullptr,
    script_record_members,
    2,
    false};
// A namespace-scope object, so the registration happens during static initialization, after the
// description above it in this file and before the test bodies run.
const ZubInterpreter::SNativeTypeRegistration script_record_registration("ZPScriptRecord",
                                                                         script_record_description);

// Defined down here because the description it returns depends on the member table, which needs
// the complete class. ZPScriptRecordDerived inherits this method and so shows scripts the same
// members.
const ZubInterpreter::SNativeTypeDesc* ZPScriptRecord::get_native_type_description() const
{
    return &script_record_description;
}

// A class derived from the record, for the class rules of index writes.
class ZPScriptRecordDerived : public ZPScriptRecord
{
    // Gives the derived class its own run-time class information. It adds no fields, so class
    // checks are the only thing that can tell it from its base.
    wxDECLARE_DYNAMIC_CLASS(ZPScriptRecordDerived);
};
wxIMPLEMENT_DYNAMIC_CLASS(ZPScriptRecordDerived, ZPScriptRecord);

using vindle_test::ConfigScriptHost;

// Returns a bare pointer with inner left at its defaults. Callers hand it straight to a smart
// pointer or to set_member and keep no other owner.
ZPScriptRecord* script_record(int value)
{
    auto* r = new ZPScriptRecord;
    r->value = value;
    return r;
}

// Builds a constrained, numbered configuration whose keys are the decimal strings from "0" up and
// whose values are ten times the key: a count of 3 gives 0, 10 and 20 under "0", "1" and "2".
ZubSmartPtr<ZPConfig> numbered_records(int count)
{
    ZubSmartPtr<ZPConfig> c(new ZPConstrainedConfig<ZPScriptRecord>);
    c->set_numbered(true);
    for (int i = 0; i < count; ++i)
        c->set_member(ZubDescStr::from_integer(i, 10), script_record(i * 10));
    return c;
}
} // namespace

TEST(ConfigurationScript, XmlMethodsRoundTripAndReportFailures)
{
    ConfigScriptHost host;
    ZubSmartPtr<ZPScriptRecord> a(new ZPScriptRecord);
    ZubSmartPtr<ZPScriptRecord> b(new ZPScriptRecord);
    a->value = 42;
    host.set("a", a.pointer());
    host.set("b", b.pointer());
    EXPECT_EQ("true\n<object value=\"42\" />\n42\nError\nError\n",
              host.lines("out(a.toString() == a.as_xml());\n"
                         "out(a.as_xml());\n"
                         "b.set_xml(a.as_xml()); out(b.value);\n"
                         "out(tryname(function(){ b.set_xml(''); }));\n"
                         "out(tryname(function(){ b.set_xml('<a></b>'); }));\n"));
    // Still the 42 from the successful load: neither the empty text nor the mismatched tags
    // changed the record.
    EXPECT_EQ(42, b->value);
    // The codes behind the two failures.
    host.output.clear();
    // Uses run here because the message is needed, while the tryname calls above yield only the
    // error's name.
    SZubInterpretResult r = host.run("b.set_xml('')");
    EXPECT_NE(std::string::npos, script_test::utf8(r.exception_text).find("More data needed"))
        << script_test::utf8(r.exception_text);
    r = host.run("b.set_xml('<a></b>')");
    EXPECT_NE(std::string::npos,
              script_test::utf8(r.exception_text).find("XML document badly formatted"))
        << script_test::utf8(r.exception_text);
}

TEST(ConfigurationScript, AssignCompareAndCheckTheArgument)
{
    ConfigScriptHost host;
    ZubSmartPtr<ZPScriptRecord> a(new ZPScriptRecord);
    ZubSmartPtr<ZPScriptRecord> b(new ZPScriptRecord);
    a->value = 5;
    host.set("a", a.pointer());
    host.set("b", b.pointer());
    // Both transfer and set copy from the argument into the object they are called on: b goes from
    // 0 to 5, then to 7. The number 1 is not a configuration object, so all three methods reject
    // it with the same message.
    EXPECT_EQ("false\n5\ntrue\n7\n"
              "TypeError: expected ConfigurationObject\n"
              "TypeError: expected ConfigurationObject\n"
              "TypeError: expected ConfigurationObject\n",
              host.lines("out(a.equal(b)); b.transfer(a); out(b.value); out(a.equal(b));\n"
                         "a.value = 7; b.set(a); out(b.value);\n"
                         "out(tryit(function(){ a.transfer(1); }));\n"
                         "out(tryit(function(){ a.set(1); }));\n"
                         "out(tryit(function(){ a.equal(1); }));\n"));
}

TEST(ConfigurationScript, ReadOnlyRefusesWritesCloneIsWritableAndTheWalkReachesMembers)
{
    ConfigScriptHost host;
    ZubSmartPtr<ZPScriptRecord> a(new ZPScriptRecord);
    a->value = 3;
    host.set("a", a.pointer());
    a->set_read_only(true, true);
    EXPECT_TRUE(a->inner->is_read_only()); // the description walk
    // The refused write leaves a at 3. The clone starts with that 3 but not with the read-only
    // state, so it takes the 9 without affecting a, and the two then compare unequal.
    EXPECT_EQ("Error: trying to modify read-only object\n3\nfalse\n9\n3\n",
              host.lines("out(tryit(function(){ a.value = 4; }));\n"
                         "var c = a.clone(); out(c.value); c.value = 9;\n"
                         "out(a.equal(c)); out(c.value); out(a.value);\n"));
    a->set_read_only(false, true);
    EXPECT_FALSE(a->inner->is_read_only());
    EXPECT_EQ("8\n", host.lines("a.value = 8; out(a.value);\n"));
}

TEST(ConfigurationScript, ObjectMemberIsLiveAndAssignedInPlace)
{
    ConfigScriptHost host;
    ZubSmartPtr<ZPScriptRecord> a(new ZPScriptRecord);
    ZubSmartPtr<ZPScriptRecord> b(new ZPScriptRecord);
    // Remembered before any script runs, so the check at the end can tell copying into inner from
    // replacing it.
    ZPTestRecord* inner = a->inner.pointer();
    b->inner->value = 11;
    host.set("a", a.pointer());
    host.set("b", b.pointer());
    EXPECT_EQ("true\nTypeError: \n11\n",
              host.lines("out(a.inner.equal(a.inner));\n"
                         "out(tryit(function(){ a.inner = 5; }));\n"
                         "a.inner = b.inner; out(a.inner.equal(b.inner) ? 11 : 0);\n"));
    EXPECT_EQ(inner, a->inner.pointer()); // same identity, values copied
    EXPECT_EQ(11, inner->value);
}

TEST(ConfigurationScript, HeapRegistrationTakesOneReferenceAndReleasesIt)
{
    ZubSmartPtr<ZPScriptRecord> a(new ZPScriptRecord);
    {
        // The host lives in an inner block so that its destruction releases the heap's reference
        // before the final count is checked.
        ConfigScriptHost host;
        host.set("a", a.pointer());
        // A second name for an object the heap already knows must not add a reference: the count
        // stays at 2, not 3.
        host.set("again", a.pointer());
        EXPECT_EQ(2, a->get_ref_count()); // ours and the heap's, once
        ZubScriptableObject* proto = a->prototype();
        ASSERT_NE(nullptr, proto);
        EXPECT_EQ(proto, host.env.get_class_prototype(u8("ConfigurationObject")));
        // A script-made clone belongs to the heap alone: collections free it, not us.
        EXPECT_EQ("0\n", host.lines("var c = a.clone(); out(c.value); c = null;"));
        host.env.heap->collect_garbage();
    }
    EXPECT_EQ(1, a->get_ref_count()); // the heap let go; the object lives on
}

TEST(ConfigurationScript, NumberedConfigurationBehavesAsAnArray)
{
    ConfigScriptHost host;
    ZubSmartPtr<ZPConfig> c = numbered_records(3);
    ZubSmartPtr<ZPScriptRecord> extra(script_record(30));
    host.set("c", c.pointer());
    host.set("r", extra.pointer());
    // Writing at index 3, equal to the length, appends and makes it 4. Index 5 lies past the end,
    // so that write stores nothing and the length stays 4.
    EXPECT_EQ("3\n4\n30\n4\n",
              host.lines("out(c.length); c[3] = r; out(c.length); out(c[3].value);\n"
                         "c[5] = r; out(c.length);\n"));
    EXPECT_FALSE(c->has_member(u8("5")));
    EXPECT_NE(extra.pointer(), c->get_member(u8("3"), false).pointer()); // a copy is stored

    ZubSmartPtr<ZPConfig> d = numbered_records(3);
    host.set("d", d.pointer());
    // Shortening the length to 1 removes members "1" and "2". Setting it to 10 afterwards does not
    // lengthen the configuration again.
    EXPECT_EQ("1\n1\n", host.lines("d.length = 1; out(d.length); d.length = 10; out(d.length);"));
    EXPECT_FALSE(d->has_member(u8("1")));
    EXPECT_FALSE(d->has_member(u8("2")));

    ZubSmartPtr<ZPConfig> e = numbered_records(3);
    host.set("e", e.pointer());
    // Deleting e[1] leaves a hole: the length stays 3 although two members remain, and the loop
    // visits only 0 and 2. Negative and fractional lengths raise RangeError.
    EXPECT_EQ("3\ntrue\nRangeError\nRangeError\n0,2\n",
              host.lines("delete e[1]; out(e.length); out(e[1] === undefined);\n"
                         "out(tryname(function(){ e.length = -1; }));\n"
                         "out(tryname(function(){ e.length = 1.5; }));\n"
                         "var k = []; for (var p in e) k.push(p); out(k.sort());\n"));
    // "length" is listed only when every member is asked for.
    CombStorage<SZubSOI> all;
    CombStorage<SZubSOI> enumerable;
    ASSERT_EQ(0, e->fill_members_map(host.env.stack, all, true, true));
    ASSERT_EQ(0, e->fill_members_map(host.env.stack, enumerable, true, false));
    auto lists_length = [&](const CombStorage<SZubSOI>& list)
    {
        for (std::uint32_t i = 0; i < list.nb_elem(); ++i)
            if (list[i] == host.env.heap->common_id(cmi_length))
                return true;
        return false;
    };
    EXPECT_TRUE(lists_length(all));
    EXPECT_FALSE(lists_length(enumerable));
    // Just "0" and "2": the deleted index is not listed.
    EXPECT_EQ(2u, enumerable.nb_elem());
}

TEST(ConfigurationScript, ArrayMethodsAndWriteRefusals)
{
    ConfigScriptHost host;
    ZubSmartPtr<ZPConfig> c = numbered_records(3);
    ZubSmartPtr<ZPScriptRecord> extra(script_record(30));
    host.set("c", c.pointer());
    host.set("r", extra.pointer());
    // push returns the new length, 4, and pop returns the removed record, whose value is 30.
    // Slicing the remaining three from index 1 leaves two.
    EXPECT_EQ("4\n4\n30\n3\n2\n",
              host.lines("out(c.push(r)); out(c.length); out(c.pop().value); out(c.length);\n"
                         "out(c.slice(1).length);\n"));
    // pop also gave back the number it freed, so the next append uses key "3" again.
    EXPECT_EQ(3, c->next_number());

    // The constrained class refuses derived classes, an unconstrained one accepts them.
    ZubSmartPtr<ZPConfig> plain(new ZPConfig(true, false));
    host.set("plain", plain.pointer());
    ZubSmartPtr<ZPConfig> ro = numbered_records(2);
    ro->set_read_only_with_members(true);
    host.set("ro", ro.pointer());
    EXPECT_EQ("TypeError\nTypeError\nError: trying to modify read-only object\n"
              "Error: trying to modify read-only object\n",
              host.lines("out(tryname(function(){ c[0] = 1; }));\n"
                         "out(tryname(function(){ plain[0] = r; }));\n"
                         "out(tryit(function(){ ro[0] = r; }));\n"
                         "out(tryit(function(){ ro.length = 0; }));\n"));
}

TEST(ConfigurationScript, FindUsesLooseEqualityAndFindIndexGivesTheKey)
{
    ConfigScriptHost host;
    ZubSmartPtr<ZPConfig> c = numbered_records(3);
    host.set("c", c.pointer());
    ZubSmartPtr<ZPConfig> named(new ZPConstrainedConfig<ZPScriptRecord>);
    named->set_member(u8("alpha"), script_record(1));
    named->set_member(u8("beta"), script_record(2));
    host.set("n", named.pointer());
    // The string '20' matches the number 20 at index 2. On a miss, find gives null but find_index
    // gives undefined. The key comes back as a number from a numbered configuration and as a
    // string from a named one.
    EXPECT_EQ(
        "20\n2\nnumber\nnull\nundefined\nbeta\nstring\n",
        host.lines("out(c.find('value', '20').value); out(c.find_index('value', 20));\n"
                   "out(typeof c.find_index('value', 20));\n"
                   "out(c.find('value', 99)); out(c.find_index('value', 99));\n"
                   "out(n.find_index('value', '2')); out(typeof n.find_index('value', 2));\n"));
}

TEST(ConfigurationScript, DerivedRecordsOnlyEnterUnconstrainedConfigurations)
{
    ConfigScriptHost host;
    ZubSmartPtr<ZPConfig> constrained = numbered_records(1);
    ZubSmartPtr<ZPConfig> open(new ZPConfig(true, false));
    // With the default class set, this configuration takes the derived record, which the
    // constrained one refuses. The refused write to c[1] leaves its length at 1.
    open->set_default_class(wxCLASSINFO(ZPScriptRecord));
    ZubSmartPtr<ZPScriptRecordDerived> derived(new ZPScriptRecordDerived);
    derived->value = 5;
    host.set("c", constrained.pointer());
    host.set("o", open.pointer());
    host.set("d", derived.pointer());
    EXPECT_EQ("TypeError\n1\n5\n", host.lines("out(tryname(function(){ c[1] = d; }));\n"
                                              "out(c.length); o[0] = d; out(o[0].value);\n"));
    // The stored record must keep its derived class: had it been rebuilt as the default class,
    // this cast would give null.
    EXPECT_TRUE(dynamic_cast<ZPScriptRecordDerived*>(open->get_member(u8("0"), false).pointer()));
}

// "find" compares with the script operator "==": node gives the expected answers for a plain
// array of the same records.
TEST(ConfigurationScript, FindMatchesNodeLooseEquality)
{
    if (!script_test::have("node"))
        GTEST_SKIP() << "node is not installed (scripts/install-deps.sh)";
    // Each entry is JavaScript source text, so 2 is a number and '2' a string. For example, '0x2'
    // converts to 2 and finds index 2, true converts to 1 and finds index 3, and null matches
    // nothing, which prints undefined.
    const std::string wanted[] = {"2",     "'2'",  "'2.0'",     "' 2 '", "'0x2'", "true",
                                  "false", "null", "undefined", "''",    "'0'",   "0",
                                  "'x'",   "10",   "'1e1'",     "'10'",  "NaN",   "1"};
    std::string probes;
    // The same probe text runs on both sides. Only the definition of index differs: a loop using
    // == in node, find_index in the host.
    for (const std::string& w : wanted)
        probes += "out(index(" + w + "));\n";
    const std::string node_script = "function out(x) { console.log(String(x)); }\n"
                                    "var c = [{value: 0}, {value: 10}, {value: 2}, {value: 1}];\n"
                                    "function index(w) { for (var i = 0; i < c.length; i++) if "
                                    "(c[i].value == w) return i; }\n" +
                                    probes;
    const std::string expected =
        vindle_test::run("node -e " + vindle_test::shell_quoted(node_script));
    // Stops with a clear failure when node printed nothing, before the comparison below.
    ASSERT_FALSE(expected.empty());

    ConfigScriptHost host;
    ZubSmartPtr<ZPConfig> c = numbered_records(3); // values 0, 10, 20
    // Changes the stored record directly, turning 0, 10, 20 into 0, 10, 2. With the 1 added next,
    // the values and their order equal the node array, so the indexes can be compared.
    static_cast<ZPScriptRecord*>(c->get_member(u8("2"), false).pointer())->value = 2;
    c->set_member(u8("3"), script_record(1));
    host.set("c", c.pointer());
    EXPECT_EQ(script_test::lines_of(expected),
              script_test::lines_of(
                  host.lines("function index(w) { return c.find_index('value', w); }\n" + probes)));
}
