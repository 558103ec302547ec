// Value forms: sizes, error codes, error descriptions and descriptive errors, with the
// attributes required on load.
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
// The wrapper gives the fragment the single root that XML requires, so text may hold several
// sibling elements or none that match. The returned element belongs to xml, which must outlive its
// use.
XmlSerializer::Element parsed(XmlSerializer& xml, const std::string& text)
{
    EXPECT_EQ(0, xml.Parse(u8("<holder>" + text + "</holder>")));
    XmlSerializer::Element e = nullptr;
    EXPECT_EQ(0, xml.GetElement(nullptr, u8("holder"), e));
    return e;
}
} // namespace

TEST(ZPXmlValues, Size)
{
    XmlSerializer xml;
    ASSERT_EQ(0, SaveSizeToXML(xml, nullptr, u8("size"), wxSize(640, -1), 0));
    EXPECT_EQ("size x=640 y=-1", peer_dump(str(xml.GetXML())));
    wxSize back;
    ASSERT_EQ(0, LoadSizeFromXML(xml, nullptr, u8("size"), back));
    EXPECT_EQ(wxSize(640, -1), back);

    XmlSerializer doc;
    // The size element exists but lacks y, which is 1090. x has been stored by then, so partial
    // goes from (1, 2) to (5, 2) and is not rolled back. A size element that is missing altogether
    // gives 1116 instead.
    XmlSerializer::Element holder = parsed(doc, "<size x=\"5\" />");
    wxSize partial(1, 2);
    EXPECT_EQ(1090, LoadSizeFromXML(doc, holder, u8("size"), partial));
    EXPECT_EQ(wxSize(5, 2), partial);
    EXPECT_EQ(1116, LoadSizeFromXML(doc, holder, u8("absent"), partial));
}

TEST(ZPXmlValues, ErrorCode)
{
    XmlSerializer xml;
    // Here 1116 is the data being saved; the 0 returned by the call tells how the saving itself
    // went.
    ASSERT_EQ(0, SaveErrorCodeToXML(xml, nullptr, u8("error"), ZubError(1116), 1));
    EXPECT_EQ("<error code=\"1116\" />", str(xml.GetXML()));
    ZubError back;
    ASSERT_EQ(0, LoadErrorCodeFromXML(xml, nullptr, u8("error"), back));
    EXPECT_EQ(1116, back.code());

    XmlSerializer doc;
    // The three loads below tell the cases apart: no "error" element is 1116, while "state"
    // without a code and "bad" with a non-numeric one are both 1090.
    XmlSerializer::Element holder = parsed(doc, "<state /><bad code=\"x\" />");
    EXPECT_EQ(1116, LoadErrorCodeFromXML(doc, holder, u8("error"), back));
    EXPECT_EQ(1090, LoadErrorCodeFromXML(doc, holder, u8("state"), back));
    EXPECT_EQ(1090, LoadErrorCodeFromXML(doc, holder, u8("bad"), back));
    // The failed loads leave the target alone: it still holds the 1116 from the round trip above.
    EXPECT_EQ(1116, back.code());
}

// Code below 1000: "code" only, no description back. Failure without description: an empty
// description is written and read back. A failure lacking "hint": 1090.
TEST(ZPXmlValues, DescriptiveError)
{
    // Pairs an error with the dump expected for it, which is the same in both modes.
    struct SCase
    {
        ZubDescriptiveError error;
        const char* dump;
    };
    // The code decides what is written. 12 is below 1000, so its text "warned" is dropped. 1090
    // has no description, yet all three description attributes appear, empty or 0.
    const SCase cases[] = {
        {ZubDescriptiveError(12, u8("warned")), "error code=12"},
        {ZubDescriptiveError(1090, nullptr), "error code=1090 description= role=0 hint="},
        {ZubDescriptiveError(1024, u8("no <room>")), "error code=1024 description=no <room> "
                                                     "role=0 hint="},
    };
    for (const SCase& c : cases)
    {
        for (int mode : {0, 1})
        {
            XmlSerializer xml;
            ASSERT_EQ(0, SaveDescriptiveErrorToXML(xml, nullptr, u8("error"), c.error, mode));
            EXPECT_EQ(c.dump, peer_dump(str(xml.GetXML())));
            // The target starts with another code and a description, so the load must overwrite
            // the first and, for codes below 1000, remove the second.
            ZubDescriptiveError back(5, u8("stale"));
            ASSERT_EQ(0, LoadDescriptiveErrorFromXML(xml, nullptr, u8("error"), back));
            EXPECT_EQ(c.error.code(), back.code());
            if (c.error.code() < 1000)
                EXPECT_FALSE(back.description());
            else
            {
                ASSERT_TRUE(back.description());
                // An error saved without a description comes back with an empty one, not a null
                // pointer, so a default Description stands in for it in the comparison.
                const ZubError::Description expected =
                    c.error.description() ? *c.error.description() : ZubError::Description();
                EXPECT_TRUE(*back.description() == expected);
            }
        }
    }

    // With each field set, the mapping shows: message is written as "description", sub_code as
    // "role" and item as "hint".
    ZubError::Description full;
    full.message = u8("m");
    full.sub_code = 3;
    full.item = u8("/path");
    XmlSerializer xml;
    ASSERT_EQ(0, SaveErrorDescriptionToXML(xml, nullptr, u8("d"), full, 0));
    EXPECT_EQ("<d description=\"m\" role=\"3\" hint=\"/path\" />", str(xml.GetXML()));
    ZubError::Description back;
    ASSERT_EQ(0, LoadErrorDescriptionFromXML(xml, nullptr, u8("d"), back));
    EXPECT_TRUE(back == full);

    XmlSerializer doc;
    XmlSerializer::Element holder =
        parsed(doc, "<e code=\"1090\" description=\"d\" role=\"1\" /><w code=\"1\" /><n />");
    ZubDescriptiveError error;
    EXPECT_EQ(1090, LoadDescriptiveErrorFromXML(doc, holder, u8("e"), error));
    EXPECT_EQ(0, LoadDescriptiveErrorFromXML(doc, holder, u8("w"), error));
    EXPECT_EQ(1, error.code());
    // An element without "code" counts as absent for a descriptive error, 1116, whereas
    // LoadErrorCodeFromXML gives 1090 for the same shape.
    EXPECT_EQ(1116, LoadDescriptiveErrorFromXML(doc, holder, u8("n"), error));
}
