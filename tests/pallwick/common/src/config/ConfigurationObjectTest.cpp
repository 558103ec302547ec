// Configuration objects: the class-tagged pointer (null, absent, refused classes, fresh
// objects), the class check of comparison, assignment and transfer, read-only state and the
// atomic reference count; and the same pointer over URLs.
#include "pallwick/common/src/config/IZPConfigurationObject.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "tests/pallwick/common/src/config/ZPTestRecord.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"

#include <gtest/gtest.h>
#include <thread>

using namespace vindle_test;

// Registers the class under its name with wxWidgets, which is how a "class" attribute read from
// XML can be turned into a new object.
wxIMPLEMENT_DYNAMIC_CLASS(ZPTestRecord, IZPConfigurationObject);

// A record of a derived class, accepted wherever a ZPTestRecord is.
class ZPTestDerivedRecord : public ZPTestRecord
{
    wxDECLARE_DYNAMIC_CLASS(ZPTestDerivedRecord);
};
// The derived record adds no members and overrides nothing, so it saves and loads through
// ZPTestRecord; only its class information differs.
wxIMPLEMENT_DYNAMIC_CLASS(ZPTestDerivedRecord, ZPTestRecord);

// A configuration object of another class, with a member table as far as the read-only walk
// looks (both pointers non-null).
class ZPTestOtherRecord : public ZPCounted<IZPConfigurationObject>
{
public:
    int save_to_xml(XmlSerializer&, const ZubDescStr&, Element, int) const override { return 0; }
    int load_from_xml(XmlSerializer&, const ZubDescStr&, Element) override { return 0; }
    bool operator==(const IZPConfigurationObject& other) const override
    {
        // Called for its check alone: an object of another class makes it throw ZubError 1029, and
        // the returned reference is not needed. Two objects of this class always compare equal.
        of_class<ZPTestOtherRecord>(other);
        return true;
    }
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override
    {
        of_class<ZPTestOtherRecord>(other);
        return IZPConfigurationObject::operator=(other);
    }
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override
    {
        return reinterpret_cast<const ZubInterpreter::SNativeTypeDesc*>(&m_table);
    }
    void* get_native_type_ptr() const override { return const_cast<ZPTestOtherRecord*>(this); }

private:
    int m_table = 0;
    wxDECLARE_DYNAMIC_CLASS(ZPTestOtherRecord);
};
wxIMPLEMENT_DYNAMIC_CLASS(ZPTestOtherRecord, IZPConfigurationObject);

// Creatable by name, but neither a configuration object nor a URL.
class ZPTestForeign : public wxObject
{
public:
    // Counts constructions, so a test can prove that a refused class name built no instance, not
    // merely that the pointer was left alone.
    static inline int constructed = 0;
    ZPTestForeign() { ++constructed; }
    wxDECLARE_DYNAMIC_CLASS(ZPTestForeign);
};
wxIMPLEMENT_DYNAMIC_CLASS(ZPTestForeign, wxObject);

namespace
{
ZPTestRecord* record(int value, const char* label)
{
    // The record starts with a reference count of 0 and belongs to nobody until a
    // ZPConfigurationObjectPtr takes it or the caller calls add_ref.
    auto* r = new ZPTestRecord;
    r->value = value;
    r->label = u8(label);
    return r;
}

// A document holding `<holder>...</holder>` with the given inner text.
void parse_holder(XmlSerializer& xml, const std::string& inner)
{
    ASSERT_EQ(0, xml.Parse(u8("<holder>" + inner + "</holder>")));
}

XmlSerializer::Element holder(XmlSerializer& xml)
{
    XmlSerializer::Element e = nullptr;
    // EXPECT is used because the ASSERT macros need a function returning void, which parse_holder
    // is and this one is not. On failure the null element is still returned.
    EXPECT_EQ(0, xml.GetElement(nullptr, u8("holder"), e));
    return e;
}
} // namespace

TEST(ConfigurationObject, NullPointerWritesNothingAndAbsentElementsEmptyThePointer)
{
    XmlSerializer xml;
    ZPConfigurationObjectPtr none;
    EXPECT_EQ(0, none.save_to_xml(xml, u8("object"), nullptr, 0));
    EXPECT_EQ("", str(xml.GetXML()));

    for (const char* inner : {"", "<object value=\"1\" />"}) // element absent, "class" absent
    {
        XmlSerializer doc;
        parse_holder(doc, inner);
        // The pointer starts out filled, so that finding it empty afterwards shows the load
        // released the old record. Neither a missing element nor a missing class attribute is an
        // error: both return 0.
        ZPConfigurationObjectPtr held(record(5, "x"));
        EXPECT_EQ(0, held.load_from_xml(doc, u8("object"), holder(doc))) << inner;
        EXPECT_FALSE(held) << inner;
    }
}

TEST(ConfigurationObject, ClassIsWrittenFirstInEveryModeAndReadBack)
{
    for (int mode : {0, 1, 2})
    {
        XmlSerializer xml;
        ZPConfigurationObjectPtr held(record(7, "a&b"));
        ASSERT_EQ(0, held.save_to_xml(xml, u8("object"), nullptr, mode));
        const std::string text = str(xml.GetXML());
        // The exact text pins what the parsed dump cannot: class comes before the record's own
        // attributes, and the ampersand is escaped. The dump then shows an independent parser
        // reading the label back as a&b.
        EXPECT_EQ("<object class=\"ZPTestRecord\" value=\"7\" label=\"a&amp;b\" />", text);
        EXPECT_EQ("object class=ZPTestRecord value=7 label=a&b", peer_dump(text)) << mode;

        ZPConfigurationObjectPtr back;
        ASSERT_EQ(0, back.load_from_xml(xml, u8("object"), nullptr));
        ASSERT_TRUE(back);
        EXPECT_EQ(wxString("ZPTestRecord"), back->GetClassInfo()->GetClassName());
        EXPECT_TRUE(*back == *held);
    }
}

// Unknown, foreign, abstract: 1090 naming the class, nothing constructed, pointer kept.
TEST(ConfigurationObject, RefusedClassesCreateNothing)
{
    // The names cover different grounds for refusal. ZPTestForeign and IZPFileSystemDCUrl can be
    // instantiated but are not configuration objects, while IZPConfigurationObject has the right
    // type but cannot be created.
    for (const char* name : {"NoSuchClass", "ZPTestForeign", "IZPConfigurationObject",
                             "IZPFileSystemDCUrl", "wxObject"})
    {
        XmlSerializer doc;
        parse_holder(doc, std::string("<object class=\"") + name + "\" value=\"1\" />");
        ZPTestRecord* old = record(3, "old");
        ZPConfigurationObjectPtr held(old);
        // The counters are read after the old record is built, so its own construction is not
        // mistaken for one made by the load.
        const int records = ZPTestRecord::constructed;
        const int foreign = ZPTestForeign::constructed;
        EXPECT_EQ(1090, held.load_from_xml(doc, u8("object"), holder(doc))) << name;
        EXPECT_EQ(name, str(ZubError::get_thread_description().item));
        EXPECT_EQ(records, ZPTestRecord::constructed) << name;
        EXPECT_EQ(foreign, ZPTestForeign::constructed) << name;
        EXPECT_EQ(old, held.pointer()) << name;
        EXPECT_EQ(3, old->value);
    }
}

TEST(ConfigurationObject, LoadingAlwaysCreatesANewObject)
{
    XmlSerializer doc;
    parse_holder(doc, "<object class=\"ZPTestRecord\" value=\"9\" label=\"new\" />");
    ZPTestRecord* old = record(1, "old");
    ZPConfigurationObjectPtr held(old);
    // A second holder keeps the old record alive when the first pointer moves on. Its count falls
    // from 2 to 1, and its value and label must stay as they were, because a load never writes
    // into the object already held.
    ZPConfigurationObjectPtr second = held;
    // Set to a number no reference count takes, so the 1 expected at the end can only have been
    // recorded when the old record of the last step was destroyed.
    ZPTestRecord::newest_count_at_destruction = -1;
    ASSERT_EQ(0, held.load_from_xml(doc, u8("object"), holder(doc)));
    EXPECT_NE(old, held.pointer());
    EXPECT_EQ(old, second.pointer());
    EXPECT_EQ(1, old->value);
    EXPECT_EQ("old", str(old->label));
    EXPECT_EQ(1, old->get_ref_count());
    EXPECT_EQ(9, static_cast<ZPTestRecord*>(held.pointer())->value);

    // The only holder: the new object is counted before the old one dies.
    ZPConfigurationObjectPtr alone(record(2, "alone"));
    ASSERT_EQ(0, alone.load_from_xml(doc, u8("object"), holder(doc)));
    EXPECT_EQ(1, ZPTestRecord::newest_count_at_destruction);
}

TEST(ConfigurationObject, FailingMemberLoadKeepsThePartlyLoadedObject)
{
    XmlSerializer doc;
    // The label is present but the value is missing, and that makes the record's own load fail
    // with 1116. By then the class was accepted and the pointer already holds the new object,
    // unlike a refused class, where the old object stays.
    parse_holder(doc, "<object class=\"ZPTestDerivedRecord\" label=\"x\" />");
    ZPConfigurationObjectPtr held(record(1, "old"));
    EXPECT_EQ(1116, held.load_from_xml(doc, u8("object"), holder(doc)));
    ASSERT_TRUE(held);
    EXPECT_EQ(wxString("ZPTestDerivedRecord"), held->GetClassInfo()->GetClassName());
}

TEST(ConfigurationObject, ClassCheckOfComparisonAssignmentAndTransfer)
{
    ZPConfigurationObjectPtr a(record(1, "a"));
    ZPConfigurationObjectPtr other(new ZPTestOtherRecord);
    // Turns a thrown ZubError into its code and a normal return into 0. Exceptions of other types
    // pass through and fail the test.
    auto code_of = [](auto&& operation)
    {
        try
        {
            operation();
        }
        catch (const ZubError& error)
        {
            return error.code();
        }
        return 0;
    };
    EXPECT_EQ(1029, code_of([&] { (void)(*a == *other); }));
    EXPECT_EQ(1029, code_of([&] { *a = *other; }));
    EXPECT_EQ(1029, code_of([&] { a->doc_to_doc_transfer(*other); }));
    // The reverse direction runs the check in ZPTestOtherRecord's own assignment, where the three
    // lines above go through ZPTestRecord.
    EXPECT_EQ(1029, code_of([&] { *other = *a; }));

    // A derived record is accepted; the base transfer assigns.
    ZPConfigurationObjectPtr derived(new ZPTestDerivedRecord);
    static_cast<ZPTestRecord*>(derived.pointer())->value = 4;
    EXPECT_EQ(0, code_of([&] { a->doc_to_doc_transfer(*derived); }));
    EXPECT_EQ(4, static_cast<ZPTestRecord*>(a.pointer())->value);
    EXPECT_TRUE(*a == *derived);
    // Full equality does not imply partial equality: the same pair that just compared equal is
    // answered with false for part 0.
    EXPECT_FALSE(a->is_subpart_equal(*derived, 0));
}

TEST(ConfigurationObject, ReadOnlyStateCopiesAndReachesMembersOnlyOnChange)
{
    ZPTestRecord original;
    original.set_read_only(true, false);
    // Copy construction takes over the read-only state, and the copy starts with a count of 0.
    // Assignment, tested next, leaves the target's own state as it was.
    ZPTestRecord copy(original);
    EXPECT_TRUE(copy.is_read_only());
    EXPECT_EQ(0, copy.get_ref_count());
    ZPTestRecord assigned;
    assigned = original;
    EXPECT_FALSE(assigned.is_read_only());

    // Static variables can be used by the callback without a capture, so the lambda stays
    // convertible to a plain function pointer.
    static int walks = 0;
    static bool walked_value = false;
    IZPConfigurationObject::set_read_only_walk(
        [](IZPConfigurationObject&, bool read_only)
        {
            ++walks;
            walked_value = read_only;
        });
    ZPConfigurationObjectPtr other(new ZPTestOtherRecord);
    other->set_read_only(true, false); // not recursive: no walk
    EXPECT_EQ(0, walks);
    other->set_read_only(true, true); // already read-only: nothing happens
    EXPECT_EQ(0, walks);
    // A walk needs three things together: a real change of state, the recursive flag and a member
    // table. This is the first call that has them all, so the counter goes from 0 to 1 and the
    // callback receives the new state, false.
    other->set_read_only(false, true);
    EXPECT_EQ(1, walks);
    EXPECT_FALSE(walked_value);
    EXPECT_FALSE(other->is_read_only());
    original.set_read_only(false, true); // no member table: no walk
    EXPECT_EQ(1, walks);
    // The callback is shared by all configuration objects, so it is removed here to keep later
    // tests from running this lambda.
    IZPConfigurationObject::set_read_only_walk(nullptr);
}

TEST(ConfigurationObject, ReferenceCountIsAtomicAndReleaseReportsDestruction)
{
    ZPTestRecord* object = record(0, "");
    // This reference keeps the count at 1 or more while the threads run; without it a release
    // could reach 0 and destroy the object under the other thread.
    object->add_ref();
    auto hammer = [object]
    {
        // Each round is balanced, so however the two threads interleave, the count must end at the
        // 1 it started with. An update lost between them would leave a different number.
        for (int i = 0; i < 1000000; ++i)
        {
            object->add_ref(7);
            object->release(7);
        }
    };
    std::thread first(hammer);
    std::thread second(hammer);
    first.join();
    second.join();
    EXPECT_EQ(1, object->get_ref_count(3));
    // The count is now 2: the first release leaves 1 and returns false, the second reaches 0,
    // returns true and destroys the object, which must not be touched afterwards.
    object->add_ref();
    EXPECT_FALSE(object->release());
    EXPECT_TRUE(object->release());
}

TEST(ConfigurationObject, ScriptClassNames)
{
    ZPTestRecord r;
    EXPECT_EQ("ConfigurationObject", str(r.get_class()));
    IZPFileSystemDCUrl url;
    EXPECT_EQ("URL", str(url.get_class()));
    EXPECT_TRUE(r.IsKindOf(wxCLASSINFO(IZPSerializableObject)));
    // Not dynamic means wxWidgets holds no constructor for the class, so the name can be found but
    // no object can be made from it.
    EXPECT_FALSE(wxClassInfo::FindClass("IZPConfigurationObject")->IsDynamic());
}

// The same pointer over URLs: the class must be a creatable URL class.
TEST(UrlPointer, SavesWithClassAndRefusesOtherClasses)
{
    XmlSerializer xml;
    ZPUrlPtr empty;
    EXPECT_EQ(0, empty.save_to_xml(xml, u8("url"), nullptr, 0));
    EXPECT_EQ("", str(xml.GetXML()));

    ZPUrlPtr url(new IZPFileSystemDCUrl(u8("/tmp/a b")));
    ASSERT_EQ(0, url.save_to_xml(xml, u8("url"), nullptr, 0));
    const std::string text = str(xml.GetXML());
    // The path is stored in the url attribute, and the second line of the dump is a child element
    // named flags without attributes or text.
    EXPECT_EQ("url class=IZPFileSystemDCUrl url=/tmp/a b\n  flags", peer_dump(text));
    ZPUrlPtr back;
    ASSERT_EQ(0, back.load_from_xml(xml, u8("url"), nullptr));
    ASSERT_TRUE(back);
    EXPECT_EQ("file:///tmp/a b", str(back->get_browser_path()));
    EXPECT_TRUE(back->compare_values(*url));

    // ZPTestRecord, which the configuration pointer accepts, is refused here. The same url is
    // reused in every round, so each failed load must leave its /tmp/a b in place for the next.
    for (const char* name : {"NoSuchUrl", "ZPTestRecord", "ZPTestForeign", "IZPDCVFSUrl"})
    {
        XmlSerializer doc;
        parse_holder(doc, std::string("<url class=\"") + name + "\" path=\"/x\" />");
        const int records = ZPTestRecord::constructed;
        EXPECT_EQ(1090, url.load_from_xml(doc, u8("url"), holder(doc))) << name;
        EXPECT_EQ(records, ZPTestRecord::constructed);
        EXPECT_EQ("/tmp/a b", str(url->get_path()));
    }
}
