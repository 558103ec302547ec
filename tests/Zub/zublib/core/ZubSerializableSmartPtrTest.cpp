// ZubSerializableSmartPtr: save and load through a map-based serializer and
// the wxWidgets class registry; the class named in the file is checked before
// anything is built.
#include "Zub/zublib/core/ZubSerializableSmartPtr.h"

#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <wx/object.h>

namespace
{

// The length comes from the string, so the text need not end at a zero byte.
ZubDescStr text(const std::string& bytes)
{
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), ZubEnc::utf8);
}

// Elements are paths ("", "root", "root/shape"); attributes live in a map.
class FakeSerializer
{
public:
    using Element = std::string;

    int CreateElement(const Element& parent, const ZubDescStr& name, Element& out)
    {
        // Fails before the map is touched, so a failed creation leaves no element behind.
        if (fail_create)
            return fail_create;
        out = join(parent, name);
        // Indexing inserts an empty attribute map. An element exists as soon as its path is a key,
        // which is what `GetElement` tests.
        elements[out];
        return 0;
    }
    int WriteString(const Element& e, const ZubDescStr& attribute, const ZubDescStr& value,
                    int flags, const ZubDescStr* default_value)
    {
        // Kept so that a test can see whether the caller's flags came through unchanged.
        last_flags = flags;
        EXPECT_EQ(default_value, nullptr);
        elements[e][utf8_text(attribute)] = utf8_text(value);
        return 0;
    }
    int GetElement(const Element& parent, const ZubDescStr& name, Element& out)
    {
        out = join(parent, name);
        // 1116 means "absent" here, for elements and attributes alike. The smart pointer's load
        // turns it into a null pointer rather than an error.
        return elements.count(out) ? 0 : 1116;
    }
    int ReadString(const Element& e, const ZubDescStr& attribute, ZubDescStr& out,
                   const ZubDescStr* default_value)
    {
        EXPECT_EQ(default_value, nullptr);
        // Looks up with `find`, since indexing would create the missing element and a later
        // `GetElement` would then succeed.
        auto element = elements.find(e);
        if (element == elements.end())
            return 1116;
        auto value = element->second.find(utf8_text(attribute));
        if (value == element->second.end())
            return 1116;
        out = text(value->second);
        return 0;
    }

    std::map<std::string, std::map<std::string, std::string>> elements;
    int fail_create = 0;
    int last_flags = 0;

private:
    // Builds the path of a child: "root" and "shape" give "root/shape", an empty parent gives just
    // the name, and an empty name gives the parent itself, so a caller can address an element it
    // already has.
    static std::string join(const std::string& parent, const ZubDescStr& name)
    {
        if (name.is_empty())
            return parent;
        return parent.empty() ? utf8_text(name) : parent + "/" + utf8_text(name);
    }
};

// `wxObject` supplies the run-time class information that loading checks, and `ZubRefCounted` the
// count that the smart pointer works with.
class TestShape : public wxObject, public ZubRefCounted
{
public:
    virtual int save_to_xml(FakeSerializer& s, const ZubDescStr& name, std::string parent,
                            int flags) const
    {
        std::string element;
        int code = s.CreateElement(parent, name, element);
        if (code)
            return code;
        return s.WriteString(element, text("size"), text(std::to_string(size)), flags, nullptr);
    }
    // Assigns `size` only after both the element and the attribute were found, so a failure code
    // leaves the old value. `std::stoi` throws on text that is not a number.
    virtual int load_from_xml(FakeSerializer& s, const ZubDescStr& name, std::string parent)
    {
        std::string element;
        int code = s.GetElement(parent, name, element);
        ZubDescStr value;
        if (code == 0)
            code = s.ReadString(element, text("size"), value, nullptr);
        if (code)
            return code;
        size = std::stoi(utf8_text(value));
        return 0;
    }
    int size = 0;

    wxDECLARE_DYNAMIC_CLASS(TestShape);
};
// Registers the class name together with a way to default-construct it, which lets a loader create
// the object from the name in the file. The second argument must be the real base, as `IsKindOf`
// follows it.
wxIMPLEMENT_DYNAMIC_CLASS(TestShape, wxObject);

// Adds no data of its own, so the saved class name is the only thing that tells a circle from a
// plain shape after loading.
class TestCircle : public TestShape
{
public:
    wxDECLARE_DYNAMIC_CLASS(TestCircle);
};
wxIMPLEMENT_DYNAMIC_CLASS(TestCircle, TestShape);

// Registered, but not a TestShape: loading must not even construct it.
class TestIntruder : public wxObject
{
public:
    // Static because the test must notice objects that were built and thrown away again, with no
    // instance left to ask.
    static inline int constructed = 0;
    TestIntruder() { ++constructed; }
    wxDECLARE_DYNAMIC_CLASS(TestIntruder);
};
wxIMPLEMENT_DYNAMIC_CLASS(TestIntruder, wxObject);

} // namespace

TEST(ZubSerializableSmartPtrTest, RoundTripKeepsTheClass)
{
    FakeSerializer s;
    // The pointer type is the base and the object a derived class, so the name written must come
    // from the object's run-time class.
    ZubSerializableSmartPtr<TestShape> out(new TestCircle);
    out->size = 12;
    ASSERT_EQ(out.save_to_xml(s, text("shape"), std::string("root"), 7), 0);
    EXPECT_EQ(s.elements["root/shape"]["class"], "TestCircle");
    EXPECT_EQ(s.elements["root/shape"]["size"], "12");
    // 7 differs from the initial 0, so the match proves that the flags were passed on.
    EXPECT_EQ(s.last_flags, 7);

    ZubSerializableSmartPtr<TestShape> in;
    ASSERT_EQ(in.load_from_xml(s, text("shape"), std::string("root")), 0);
    ASSERT_TRUE(in);
    EXPECT_TRUE(in->IsKindOf(CLASSINFO(TestCircle)));
    EXPECT_EQ(in->size, 12);
    // The loaded object belongs to `in` alone; a count of 2 would mean that loading kept a
    // reference and the object would leak.
    EXPECT_EQ(in->get_ref_count(), 1);
}

TEST(ZubSerializableSmartPtrTest, NullSavesNothingAndFailuresPassOn)
{
    FakeSerializer s;
    ZubSerializableSmartPtr<TestShape> none;
    EXPECT_EQ(none.save_to_xml(s, text("shape"), std::string("root"), 0), 0);
    // Null is saved by writing no element at all, which is the form that loading reads back as
    // null.
    EXPECT_TRUE(s.elements.empty());

    ZubSerializableSmartPtr<TestShape> shape =
        ZubSerializableSmartPtr<TestShape>::ptr(new TestShape);
    s.fail_create = 1050;
    EXPECT_EQ(shape.save_to_xml(s, text("shape"), std::string("root"), 0), 1050);
}

TEST(ZubSerializableSmartPtrTest, AbsentElementOrClassGivesNull)
{
    FakeSerializer s;
    s.elements["root/bare"]["size"] = "3"; // no "class" attribute
    for (const char* name : {"missing", "bare"})
    {
        // Starts out holding an object, so a null result shows that loading cleared the pointer.
        // "missing" fails at the element and "bare" at its class attribute; both return 0, as
        // absence is a valid state.
        ZubSerializableSmartPtr<TestShape> p(new TestShape);
        EXPECT_EQ(p.load_from_xml(s, text(name), std::string("root")), 0) << name;
        EXPECT_FALSE(p) << name;
    }
}

TEST(ZubSerializableSmartPtrTest, UnknownOrForeignClassIsRefusedBeforeConstruction)
{
    struct Case
    {
        // The names fail for different reasons: "NoSuchClass" is not registered, "TestIntruder" is
        // registered but unrelated, and "wxObject" is a base of `TestShape`, not derived from it.
        const char* class_name;
    } cases[] = {{"NoSuchClass"}, {"TestIntruder"}, {"wxObject"}, {""}};
    for (const auto& c : cases)
    {
        FakeSerializer s;
        s.elements["root/shape"]["class"] = c.class_name;
        // The counter is shared by all cases, so it starts from zero for each one.
        TestIntruder::constructed = 0;
        auto* held = new TestShape;
        ZubSerializableSmartPtr<TestShape> p(held);
        EXPECT_EQ(p.load_from_xml(s, text("shape"), std::string("root")), 1090) << c.class_name;
        EXPECT_EQ(TestIntruder::constructed, 0) << c.class_name;
        // A refused load must leave the pointer as it was, unlike an absent element, which clears
        // it.
        EXPECT_EQ(p.pointer(), held) << c.class_name;
        // The refused class name is left in the calling thread's error description, so a caller
        // can report which class was at fault.
        EXPECT_EQ(utf8_text(ZubError::get_thread_description().item), c.class_name);
    }
}
