// Helpers of the configuration tests: UTF-8 texts, and the saved document checked by xmllint
// and dumped by python3's ElementTree.
#pragma once

#include "pallwick/common/src/config/IZPConfigurationObject.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <cctype>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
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

// The texts of a list in order, UTF-8, joined by "|".
inline std::string joined(const CZUBList<ZubDescStr>& list)
{
    std::string out;
    for (auto it = list.Begin(); it != list.End(); ++it)
        out += (out.empty() ? "" : "|") + str(*it);
    return out;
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

// The record saved by save (serializer, parent, name, record, mode) as the element "r" of a
// fresh document, checked by xmllint and dumped.
template <class Record, class Save>
std::string saved_record(Save save, const Record& record, int mode)
{
    XmlSerializer xml;
    EXPECT_EQ(0, save(xml, nullptr, u8("r"), record, mode));
    return peer_dump(str(xml.GetXML()));
}

// The code of load (serializer, parent, name, record) reading the element "r" of `text`.
template <class Record, class Load>
int loaded_record(Load load, Record& record, const std::string& text)
{
    XmlSerializer xml;
    EXPECT_EQ(0, xml.Parse(u8(text)));
    return load(xml, nullptr, u8("r"), record);
}
// The same for a record that saves and loads itself: save_to_xml (serializer, name, parent,
// mode) and load_from_xml (serializer, name, parent).
template <class Record>
std::string saved_object(const Record& record, int mode)
{
    return saved_record([](XmlSerializer& s, XmlSerializer::Element p, const ZubDescStr& n,
                           const Record& r, int m) { return r.save_to_xml(s, n, p, m); },
                        record, mode);
}
template <class Record>
int loaded_object(Record& record, const std::string& text)
{
    return loaded_record([](XmlSerializer& s, XmlSerializer::Element p, const ZubDescStr& n,
                            Record& r) { return r.load_from_xml(s, n, p); },
                         record, text);
}

// The hexadecimal digits of every "%xx" escape lower-cased (peers that write upper case).
inline std::string lower_hex(std::string text)
{
    for (std::size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == '%')
            for (std::size_t j = i + 1; j <= i + 2; ++j)
                text[j] = char(std::tolower(static_cast<unsigned char>(text[j])));
    return text;
}
} // namespace vindle_test
