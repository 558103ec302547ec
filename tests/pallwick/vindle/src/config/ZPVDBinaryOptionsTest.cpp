// Binary comparison and binary file-type options: constructor values, the XML of every
// record in storage and report modes (dumped by ElementTree after xmllint), absent members.
#include "pallwick/vindle/src/config/ZPVDBinaryOptions.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
// Saves with no parent element, so the named element becomes the root of the document. The code is
// checked with EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value.
template <class Object>
std::string saved(const Object& object, int mode, const char* name = "binaries")
{
    XmlSerializer xml;
    EXPECT_EQ(0, object.save_to_xml(xml, u8(name), nullptr, mode));
    return str(xml.GetXML());
}

// Parsing has to succeed and is checked here; only the code of load_from_xml goes back to the
// caller. A test that expects 1090 or 1116 therefore cannot be satisfied by text that is not XML.
template <class Object>
int load(Object& object, const std::string& text, const char* name = "binaries")
{
    XmlSerializer xml;
    EXPECT_EQ(0, xml.Parse(u8(text)));
    return object.load_from_xml(xml, u8(name), nullptr);
}

// One presentation as peer_dump prints it. Both columns start with the same values, so the
// expected text uses it twice.
const char* const presentation =
    "base=16 with_sign=no floating=no little_endian=yes unit=1 characters=-1 text_encoding=65535";
} // namespace

TEST(ZPVDBinaryOptions, StorageModeOfANewObject)
{
    const ZPVDBinaryDiffOptions options;
    // The flag is set on a new object but does not appear in the dump below: it is not part of the
    // XML.
    EXPECT_TRUE(options.display.left_column_presentation.final);
    const std::string xml = saved(options, 0);
    // The comparison is exact, so it also proves what is left out: at their constructed values,
    // offsets_base, show_offsets and the empty fields_to_ignore are not written in storage mode.
    EXPECT_EQ(std::string("binaries\n"
                          "  display columns_fit_algo=2 bytes_per_line=16 show_right_column=yes\n"
                          "    left_column_presentiation ") +
                  presentation + "\n    right_column_presentiation " + presentation +
                  "\n  comparison resync_after_change=yes max_resync_distance=16384 "
                  "minimal_match=4",
              peer_dump(xml));
    // One member in each of three records is moved off its constructed value first. Without that,
    // a load that did nothing would still compare equal.
    ZPVDBinaryDiffOptions back;
    back.display.bytes_per_line = 3;
    back.display.right_column_presentation.base = 8;
    back.comparison.minimal_match = 1;
    EXPECT_EQ(0, load(back, xml));
    EXPECT_TRUE(back == options);
}

TEST(ZPVDBinaryOptions, ReportModeAndChangedValues)
{
    ZPVDBinaryDiffOptions options;
    options.display.offsets_base = 10;
    options.display.show_offsets = false;
    options.display.left_column_presentation.text_encoding = ZubEnc::utf8;
    options.display.left_column_presentation.with_sign = true;
    options.comparison.fields_to_ignore.AddTail(u8("checksum"));
    // An empty role is a list entry like any other. It must be written as an item and come back as
    // one, not be dropped.
    options.comparison.fields_to_ignore.AddTail(u8(""));
    const std::string report = saved(options, 1);
    const std::string dump = peer_dump(report);
    // In report mode the encoding appears under a readable name, not as 65001. Only the start of
    // that name is checked, up to the opening bracket.
    EXPECT_NE(std::string::npos, dump.find("offsets_base=10 show_offsets=no")) << dump;
    EXPECT_EQ(std::string::npos, dump.find("text_encoding=65001")) << dump;
    EXPECT_NE(std::string::npos, dump.find("text_encoding=UTF-8 (")) << dump;
    EXPECT_NE(std::string::npos, dump.find("    fields_to_ignore\n      item \"checksum\"\n      item"))
        << dump;
    // The storage form of the same object reads back equal; the cell flag is left alone.
    ZPVDBinaryDiffOptions back;
    // The flag is turned off before loading to show that the load does not touch it. It is then
    // set back by hand so that the comparison of the whole object can hold.
    back.display.left_column_presentation.final = false;
    EXPECT_EQ(0, load(back, saved(options, 0)));
    EXPECT_FALSE(back.display.left_column_presentation.final);
    back.display.left_column_presentation.final = true;
    EXPECT_TRUE(back == options);
    EXPECT_EQ(2, back.comparison.fields_to_ignore.Count());
    EXPECT_TRUE(back.comparison.fields_to_ignore.Last()->is_empty());
}

TEST(ZPVDBinaryOptions, AbsentMembers)
{
    // The storage form of a new object lacks show_offsets and offsets_base, so this text serves as
    // the case where they are absent.
    const std::string full = saved(ZPVDBinaryDiffOptions(), 0);
    ZPVDBinaryDiffOptions options;
    options.display.show_offsets = false;
    options.display.offsets_base = 10;
    std::string text = full;
    // Absent here means back to the constructed value, not kept: the false and the 10 set above
    // become true and 16.
    EXPECT_EQ(0, load(options, text));
    EXPECT_TRUE(options.display.show_offsets);
    EXPECT_EQ(16u, options.display.offsets_base);

    // Without bytes_per_line: 1090, and the display keeps its values.
    text.erase(text.find(" bytes_per_line=\"16\""), 20);
    // The text still carries columns_fit_algo="2". Holding 0 before the load shows whether it was
    // taken: the 0 that remains means a failed display changes nothing, not even members that are
    // present.
    options.display.columns_fit_algo = 0;
    EXPECT_EQ(1090, load(options, text));
    EXPECT_EQ(0, options.display.columns_fit_algo);

    // Neither "display" nor "comparison": loads and changes nothing.
    ZPVDBinaryDiffOptions changed;
    // Both records are moved off their constructed values before the copy is taken, so a load that
    // reset them to defaults would be noticed.
    changed.display.bytes_per_line = 7;
    changed.comparison.resync_after_change = false;
    const ZPVDBinaryDiffOptions before(changed);
    EXPECT_EQ(0, load(changed, "<binaries/>"));
    EXPECT_TRUE(changed == before);
    // 1116 answers a missing element, 1090 an element whose content is incomplete or malformed.
    // Callers can tell the two apart.
    EXPECT_EQ(1116, load(changed, "<other/>"));

    // A presentation missing one attribute fails.
    text = full;
    // The nine characters are the space, unit, the equals sign and the quoted 1. The search finds
    // the first occurrence, in the left column's presentation; if it found none, erase would throw
    // instead of testing the wrong text.
    text.erase(text.find(" unit=\"1\""), 9);
    EXPECT_EQ(1090, load(changed, text));
    // With both presentation children gone the display fails too, although its own three
    // attributes are there.
    EXPECT_EQ(1090, load(changed, "<binaries><display columns_fit_algo=\"2\" bytes_per_line=\"8\" "
                                  "show_right_column=\"yes\"/></binaries>"));
    // A malformed boolean is a format failure of its own.
    EXPECT_EQ(1090, load(changed, "<binaries><comparison resync_after_change=\"perhaps\" "
                                  "max_resync_distance=\"1\" minimal_match=\"1\"/></binaries>"));
}

TEST(ZPVDBinaryOptions, FileTypeOptions)
{
    ZPVDBinaryFileTypeOptions options;
    EXPECT_EQ("binaries", str(options.get_document_type_name()));
    EXPECT_EQ(wxString("ZPVDBinaryFileTypeOptions"), options.GetClassInfo()->GetClassName());
    // An empty script, mask and signature are written as empty attributes, and the fields element
    // is written even when there are no fields.
    EXPECT_EQ("binaries dynamic_fields_script=\n  signature mask= signature= start=0 end=1\n  fields",
              peer_dump(saved(options, 0)));

    ZPVDBinaryFileTypeOptions::SField* field = new ZPVDBinaryFileTypeOptions::SField;
    field->name = u8("magic");
    field->start = 0;
    field->length = 4;
    XmlSerializer one;
    // The field's empty role and false dynamic flag are left out, while start=0 is written
    // although it is the constructed value.
    EXPECT_EQ(0, field->save_to_xml(one, u8("f"), nullptr, 0));
    EXPECT_EQ("f name=magic start=0 length=4", peer_dump(str(one.GetXML())));
    EXPECT_EQ(wxString("ZPVDBinaryFileTypeOptions::SField"),
              field->GetClassInfo()->GetClassName());
    ZPVDBinaryFileTypeOptions::SField read_field;
    // Both members are absent from the saved field, so they must be reset by the load; otherwise
    // "x" and true would survive and the comparison would fail.
    read_field.role = u8("x");
    read_field.dynamic = true;
    EXPECT_EQ(0, read_field.load_from_xml(one, u8("f"), nullptr));
    EXPECT_TRUE(read_field == *field);

    options.signature.signature = u8("7F454C46");
    options.signature.mask = u8("FFFFFFFF");
    options.signature.end = 16;
    options.dynamic_fields_script = u8("fields.add('x', 1, 2);");
    // The fields are stored under the names "0" and "1", the same form of name a script uses as an
    // index.
    options.fields.set_member(u8("0"), field);
    ZPVDBinaryFileTypeOptions::SField* second = new ZPVDBinaryFileTypeOptions::SField;
    second->name = u8("size");
    second->role = u8("length");
    second->dynamic = true;
    options.fields.set_member(u8("1"), second);
    const std::string xml = saved(options, 0);
    const std::string dump = peer_dump(xml);
    EXPECT_NE(std::string::npos, dump.find("  fields")) << dump;
    // The second field does write role and dynamic, because both differ from their constructed
    // values.
    EXPECT_NE(std::string::npos, dump.find("name=size role=length start=0 length=0 dynamic=yes"))
        << dump;

    ZPVDBinaryFileTypeOptions back;
    EXPECT_EQ(0, load(back, xml));
    EXPECT_TRUE(back == options);
    ZPVDBinaryFileTypeOptions copy(options);
    EXPECT_TRUE(copy == options);

    // A stored file type without the script keeps its script; without a signature: 1090.
    back.dynamic_fields_script = u8("kept");
    // The missing script keeps what the target holds, unlike a field's role, which is reset when
    // absent. The signature is complete here, though empty, and that is enough for success.
    EXPECT_EQ(0, load(back, R"(<binaries><signature mask="" signature="" start="0" end="1"/></binaries>)"));
    EXPECT_EQ("kept", str(back.dynamic_fields_script));
    // The script "s" is present and still not taken: a failure over the missing signature leaves
    // the old script in place.
    EXPECT_EQ(1090, load(back, R"(<binaries dynamic_fields_script="s"/>)"));
    EXPECT_EQ("kept", str(back.dynamic_fields_script));
    // A signature element that lacks its own signature attribute fails the same way as no
    // signature element.
    EXPECT_EQ(1090, load(back, R"(<binaries><signature mask="" start="0" end="1"/></binaries>)"));

    // Comparing or assigning another class throws 1029.
    const ZPVDBinaryDiffOptions other;
    // The cast selects the comparison that takes any configuration object. ADD_FAILURE is reached
    // only if that comparison returns, and the void cast discards its result.
    try
    {
        (void)(back == static_cast<const IZPConfigurationObject&>(other));
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1029, error.code());
    }
}
