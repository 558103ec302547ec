// The serializer's document over arbitrary text and path operations: whatever Parse
// accepts prints (GetXML) as a document that parses back to the same tree and prints the
// same; then path operations (MoveContent, MoveAttribute, ResolvePath in both modes,
// Query, RemoveElement) run on the parsed document, a MoveContent refused with 1003 (one
// end inside the other) leaves the document as it was, and the document still prints.
//
// Input: the document text up to the first 0xFF byte; then up to eight operations, each a
// kind byte and two paths, each path ended by 0xFF.
#include "Zub/zublib/xml/XmlSerializer.h"
#include "fuzz/FuzzSupport.h"

#include <string>

namespace
{
using vindle_fuzz::bytes_of;
using vindle_fuzz::check;

ZubDescStr utf8_of(std::string_view bytes)
{
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                      ZubEnc::utf8);
}

// Names, attributes (names and values, in order) and children of both trees agree.
bool same_tree(const XMLite::XNode& a, const XMLite::XNode& b)
{
    if (bytes_of(a.name) != bytes_of(b.name) || a.attributes.Count() != b.attributes.Count() ||
        a.children.Count() != b.children.Count())
        return false;
    for (auto x = a.attributes.Begin(), y = b.attributes.Begin(); x != a.attributes.End();
         ++x, ++y)
        if (bytes_of((*x)->name) != bytes_of((*y)->name) ||
            bytes_of((*x)->value) != bytes_of((*y)->value))
            return false;
    for (auto x = a.children.Begin(), y = b.children.Begin(); x != a.children.End(); ++x, ++y)
        if (!same_tree(**x, **y))
            return false;
    return true;
}

void check_round_trip(XmlSerializer& document)
{
    const ZubDescStr printed = document.GetXML();
    if (printed.is_empty())
    {
        check(document.children.is_empty(), "only an empty document prints as nothing");
        return;
    }
    XmlSerializer again;
    const int code = again.Parse(printed);
    check(code < 1000, "the printed document parses", code);
    check(same_tree(document, again), "parse, print, parse gives the same tree");
    check(bytes_of(again.GetXML()) == bytes_of(printed), "the reread document prints the same");
}

void run_operation(XmlSerializer& document, size_t kind, const ZubDescStr& first,
                   const ZubDescStr& second)
{
    const std::string before = bytes_of(document.GetXML());
    XmlSerializer::Element element = nullptr;
    ZubDescStr attribute;
    int code = 0;
    switch (kind)
    {
    case 0:
        code = document.MoveContent(nullptr, first, second, XmlSerializer::element_end());
        break;
    case 1:
        // The element the first path reaches moved into the second path below it (created
        // when missing): always one end inside the other.
        if (document.ResolvePath(nullptr, first, true, element, attribute) >= 1000)
            return;
        code = document.MoveContent(element, utf8_of("."), second, element);
        break;
    case 2:
        code = document.MoveAttribute(nullptr, first, second, XmlSerializer::element_end());
        break;
    case 3:
    {
        CZUBList<XmlSerializer::SQueryMatch> matches;
        (void)document.Query(nullptr, first, matches);
        for (auto it = matches.Begin(); it != matches.End(); ++it)
            (void)bytes_of(it->element ? it->element->name : document.name);
        return;
    }
    case 4:
        if (document.ResolvePath(nullptr, first, true, element, attribute) >= 1000 || !element)
            return;
        (void)document.RemoveElement(element, !second.is_empty());
        return;
    default:
        (void)document.ResolvePath(nullptr, first, false, element, attribute);
        return;
    }
    if (code == 1003 && kind != 2)
        check(bytes_of(document.GetXML()) == before, "a refused move leaves the document unchanged");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    XmlSerializer document;
    if (document.Parse(utf8_of(input.take_until('\xff'))) >= 1000)
        return 0;
    check_round_trip(document);
    for (int i = 0; i < 8 && !input.at_end(); ++i)
    {
        const size_t kind = input.pick(6);
        const ZubDescStr first = utf8_of(input.take_until('\xff'));
        const ZubDescStr second = utf8_of(input.take_until('\xff'));
        run_operation(document, kind, first, second);
    }
    (void)document.GetXML();
    return 0;
}
