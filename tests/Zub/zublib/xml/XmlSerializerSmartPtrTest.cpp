// ZubSerializableSmartPtr with the real serializer: the "class" attribute, fresh objects on
// load, absent items, and classes refused before anything is constructed.
#include "Zub/zublib/core/ZubSerializableSmartPtr.h"
#include "Zub/zublib/xml/XmlSerializer.h"
#include "tests/Zub/zublib/xml/XmlTestSupport.h"

#include <gtest/gtest.h>
#include <wx/object.h>

using namespace vindle_test;

namespace
{
// Saves and loads a small family of wxWidgets classes through ZubSerializableSmartPtr. On saving,
// the pointer adds the class name to the element and the object writes its own size; on loading,
// the name selects the class of a new object, which then reads its size back. XmlSquare is an
// acceptable class for a pointer to XmlShape, while XmlForeign and XmlAbstractShape exist to be
// refused. The static counters reveal whether a constructor ran.
class XmlShape : public wxObject, public ZubRefCounted
{
public:
    // Building an XmlSquare raises this too, since the base constructor runs for derived objects.
    static inline int constructed = 0;
    XmlShape() { ++constructed; }
    virtual int save_to_xml(XmlSerializer& s, const ZubDescStr& name, XmlSerializer::Element parent,
                            int mode) const
    {
        XmlSerializer::Element e = nullptr;
        const int code = s.CreateElement(parent, name, e);
        // Codes from 1000 up are failures and are passed on before e is used.
        if (code >= 1000)
            return code;
        const std::int32_t def = 0;
        return s.WriteInt(e, u8("size"), size, mode, &def);
    }
    virtual int load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                              XmlSerializer::Element parent)
    {
        XmlSerializer::Element e = nullptr;
        const int code = s.GetElement(parent, name, e);
        if (code >= 1000)
            return code;
        const std::int32_t def = 0;
        return s.ReadInt(e, u8("size"), size, &def);
    }
    std::int32_t size = 0;
    wxDECLARE_DYNAMIC_CLASS(XmlShape);
};
wxIMPLEMENT_DYNAMIC_CLASS(XmlShape, wxObject);

class XmlSquare : public XmlShape
{
public:
    wxDECLARE_DYNAMIC_CLASS(XmlSquare);
};
wxIMPLEMENT_DYNAMIC_CLASS(XmlSquare, XmlShape);

// Creatable, but no shape.
class XmlForeign : public wxObject
{
public:
    // Tells an object that was made and thrown away from one that was never made.
    static inline int constructed = 0;
    XmlForeign() { ++constructed; }
    wxDECLARE_DYNAMIC_CLASS(XmlForeign);
};
wxIMPLEMENT_DYNAMIC_CLASS(XmlForeign, wxObject);
} // namespace

// A shape that cannot be created by name (outside the anonymous namespace, since its class
// information is reached only through the registry).
class XmlAbstractShape : public XmlShape
{
    wxDECLARE_ABSTRACT_CLASS(XmlAbstractShape);
};
wxIMPLEMENT_ABSTRACT_CLASS(XmlAbstractShape, XmlShape);

TEST(XmlSerializerSmartPtr, ClassIsWrittenFirstInEveryMode)
{
    XmlSerializer xml;
    ZubSerializableSmartPtr<XmlShape> shape(new XmlSquare);
    shape->size = 3;
    ASSERT_EQ(0, shape.save_to_xml(xml, u8("shape"), nullptr, 0));
    // The object writes only size; class comes from the pointer and stands in front of it.
    EXPECT_EQ("<shape class=\"XmlSquare\" size=\"3\" />", str(xml.GetXML()));
    ZubSerializableSmartPtr<XmlShape> none;
    // Saving an empty pointer succeeds without adding an element, so the document prints as
    // before.
    EXPECT_EQ(0, none.save_to_xml(xml, u8("none"), nullptr, 0));
    EXPECT_EQ("<shape class=\"XmlSquare\" size=\"3\" />", str(xml.GetXML()));
}

TEST(XmlSerializerSmartPtr, LoadingMakesANewObject)
{
    XmlSerializer xml;
    ASSERT_EQ(0, xml.Parse(u8("<r><shape class=\"XmlSquare\" size=\"9\" /></r>")));
    XmlSerializer::Element r = nullptr;
    xml.GetElement(nullptr, u8("r"), r);
    ZubSerializableSmartPtr<XmlShape> p(new XmlSquare);
    p->size = 1;
    // Shares the old object. Had loading filled that object in place, second would show 9 as well;
    // it keeps its 1 because p switches to a new one.
    ZubSmartPtr<XmlShape> second = p;
    ASSERT_EQ(0, p.load_from_xml(xml, u8("shape"), r));
    EXPECT_NE(p.pointer(), second.pointer());
    EXPECT_TRUE(p->IsKindOf(CLASSINFO(XmlSquare)));
    EXPECT_EQ(9, p->size);
    EXPECT_EQ(1, second->size);
}

TEST(XmlSerializerSmartPtr, AbsentElementOrClassEmptiesThePointer)
{
    XmlSerializer xml;
    ASSERT_EQ(0, xml.Parse(u8("<r><bare size=\"2\"/></r>")));
    XmlSerializer::Element r = nullptr;
    xml.GetElement(nullptr, u8("r"), r);
    // The first name has no element, the second has one without a class. Both count as "no
    // object": the code is 0 and the pointer, which held something, ends up empty.
    for (const char* name : {"missing", "bare"})
    {
        ZubSerializableSmartPtr<XmlShape> p(new XmlShape);
        EXPECT_EQ(0, p.load_from_xml(xml, u8(name), r)) << name;
        EXPECT_FALSE(p) << name;
    }
}

TEST(XmlSerializerSmartPtr, RefusedClassesConstructNothing)
{
    // The first name is not registered, XmlForeign is not derived from XmlShape, XmlAbstractShape
    // cannot be created, and wxObject is the base of XmlShape and not a kind of it.
    for (const char* name : {"NoSuchClass", "XmlForeign", "XmlAbstractShape", "wxObject"})
    {
        XmlSerializer xml;
        ASSERT_EQ(0, xml.Parse(u8(std::string("<shape class=\"") + name + "\"/>")));
        ZubSerializableSmartPtr<XmlShape> p(new XmlShape);
        XmlShape* held = p.pointer();
        // Reset only after p has been filled, because creating that shape counted as well.
        XmlShape::constructed = 0;
        XmlForeign::constructed = 0;
        EXPECT_EQ(1090, p.load_from_xml(xml, u8("shape"), nullptr)) << name;
        EXPECT_EQ(name, str(ZubError::get_thread_description().item));
        EXPECT_EQ(0, XmlShape::constructed) << name;
        EXPECT_EQ(0, XmlForeign::constructed) << name;
        // Unlike an absent element, a refused class leaves the pointer with the object it had.
        EXPECT_EQ(held, p.pointer()) << name;
    }
}
