// Helpers of the configuration tests: UTF-8 texts, a small configuration record with
// construction counts, and the saved document checked by xmllint and dumped by python3's
// ElementTree.
#pragma once

#include "pallwick/common/src/config/IZPConfigurationObject.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <string>

namespace vindle_test
{
inline ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

inline std::string str(const ZubDescStr& text)
{
    ZubDescStr utf8 = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length());
}

// One line per element in document order: indentation by depth, the tag, the attributes in
// document order as name=value, and the text content in quotes when there is one.
const char* const ET_DUMP = R"(import sys, xml.etree.ElementTree as E
def walk(e, depth):
    line = '  ' * depth + e.tag + ''.join(' %s=%s' % kv for kv in e.attrib.items())
    if e.text:
        line += ' "%s"' % e.text
    print(line)
    for c in e:
        walk(c, depth + 1)
walk(E.parse(sys.argv[1]).getroot(), 0)
)";

// The document's text checked by `xmllint --noout` (which must accept it) and dumped by
// ElementTree.
inline std::string peer_dump(const std::string& document)
{
    TempFile file(document);
    TempFile program(ET_DUMP);
    int status = -1;
    const std::string complaints = run_command("xmllint --noout " + file.path + " 2>&1", &status);
    EXPECT_EQ(0, status) << complaints << document;
    return run("python3 " + program.path + " " + file.path);
}
} // namespace vindle_test

// A configuration record: an int and a text, counting constructions and keeping the last
// object built, so that tests see what a load created and when the old object died.
class ZPTestRecord : public ZPCounted<IZPConfigurationObject>
{
public:
    static inline int constructed = 0;
    static inline ZPTestRecord* last = nullptr;
    // The newest object's count at the moment an older one was destroyed (-1 until then).
    static inline int newest_count_at_destruction = -1;

    ZPTestRecord()
    {
        ++constructed;
        last = this;
    }
    ZPTestRecord(const ZPTestRecord& other)
        : ZPCounted<IZPConfigurationObject>(other), value(other.value), label(other.label)
    {
        ++constructed;
    }
    ZPTestRecord& operator=(const ZPTestRecord& other)
    {
        operator=(static_cast<const IZPConfigurationObject&>(other));
        return *this;
    }
    ~ZPTestRecord() override
    {
        if (last == this)
            last = nullptr;
        else if (last)
            newest_count_at_destruction = last->get_ref_count();
    }

    int save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent,
                    int mode) const override
    {
        Element e = nullptr;
        int code = s.CreateElement(parent, name, e);
        if (code >= 1000)
            return code;
        code = s.WriteInt(e, vindle_test::u8("value"), value, mode);
        if (code >= 1000)
            return code;
        return s.WriteString(e, vindle_test::u8("label"), label, mode);
    }
    // "label" is optional, "value" required (1116 without it), read in that order.
    int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent) override
    {
        Element e = nullptr;
        int code = s.GetElement(parent, name, e);
        if (code >= 1000)
            return code;
        const ZubDescStr keep = label;
        code = s.ReadString(e, vindle_test::u8("label"), label, &keep);
        if (code >= 1000)
            return code;
        return s.ReadInt(e, vindle_test::u8("value"), value);
    }
    bool operator==(const IZPConfigurationObject& other) const override
    {
        const ZPTestRecord& same = of_class<ZPTestRecord>(other);
        return value == same.value && label.compare(same.label) == 0;
    }
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override
    {
        const ZPTestRecord& same = of_class<ZPTestRecord>(other);
        value = same.value;
        label = same.label;
        return IZPConfigurationObject::operator=(other);
    }

    std::int32_t value = 0;
    ZubDescStr label;

    wxDECLARE_DYNAMIC_CLASS(ZPTestRecord);
};
