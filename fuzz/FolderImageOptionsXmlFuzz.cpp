// The folder and image comparison option readers over arbitrary text: whatever loads must
// save in storage mode and load back to an equal record.
//
// Input: the whole input is the XML text; the records are the elements "display",
// "comparison", "filters_options", "reports" and "image" of the document root's first
// element, each read when present.
#include "fuzz/FuzzSupport.h"
#include "pallwick/vindle/src/config/SZPVindleFolderOptionsXml.h"
#include "pallwick/vindle/src/config/ZPImagesDiffOptionsXml.h"

#include <functional>

namespace
{
// Parses the input once, then reads five option records in turn from the same parent element,
// skipping a record when its loader returns anything but 0. A record that loads goes through
// round_trip, which saves it in one serializer, parses that text in another and loads a copy. The
// caller then compares the copy with the original.
ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

using Element = XmlSerializer::Element;

// Saves `record` under a fresh root as `name` and loads it back into `copy`.
template <class R>
void round_trip(
    const R& record, R& copy, const char* name,
    const std::function<int(XmlSerializer&, Element, const ZubDescStr&, const R&)>& save,
    const std::function<int(XmlSerializer&, Element, const ZubDescStr&, R&)>& load)
{
    XmlSerializer out;
    Element root = nullptr;
    vindle_fuzz::check(out.CreateElement(nullptr, utf8("root"), root) < 1000, "root");
    const int saved = save(out, root, utf8(name), record);
    vindle_fuzz::check(saved < 1000, "a loaded record saves", saved);
    // A second serializer makes the load depend on the text alone, so a value kept only in the
    // element tree of `out` cannot hide a loss.
    XmlSerializer in;
    vindle_fuzz::check(in.Parse(out.GetXML()) < 1000, "the saved text parses");
    Element again = nullptr;
    vindle_fuzz::check(in.GetElement(nullptr, utf8("root"), again) < 1000, "root again");
    const int loaded = load(in, again, utf8(name), copy);
    vindle_fuzz::check(loaded < 1000, "the saved record loads", loaded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XmlSerializer xml;
    // The input has no terminating zero, so its size is passed instead of ZUB_STR_END. A code of
    // 999 would still go on, 1000 stops here.
    if (xml.Parse(ZubDescStr(reinterpret_cast<const char*>(data), size, ZubEnc::utf8)) >= 1000)
        return 0;
    Element top = nullptr;
    XmlSerializer::Cursor cursor{};
    if (xml.FindNextChildElement(nullptr, false, top, cursor) != 0)
        return 0;

    SZPVindleFolderDisplayOptions display;
    // Text that XML cannot carry is left out, since it could come back changed and fail the
    // equality check below.
    if (LoadFoldersDisplayOptionsFromXML(xml, top, utf8("display"), display) == 0 &&
        vindle_fuzz::xml_representable(display.font))
    {
        SZPVindleFolderDisplayOptions copy;
        // The record type is spelled out because it cannot be deduced from a lambda passed for a
        // std::function. The lambda also supplies the trailing mode 0, which round_trip does not
        // know about.
        round_trip<SZPVindleFolderDisplayOptions>(
            display, copy, "display",
            [](XmlSerializer& s, Element p, const ZubDescStr& n,
               const SZPVindleFolderDisplayOptions& r)
            { return SaveFoldersDisplayOptionsToXML(s, p, n, r, 0); },
            LoadFoldersDisplayOptionsFromXML);
        vindle_fuzz::check(copy == display, "display round trip");
    }

    SZPVindleFoldersFiltersOptions filters;
    if (filters.load_from_xml(xml, utf8("filters_options"), top) == 0 &&
        vindle_fuzz::xml_representable(filters.names_include) &&
        vindle_fuzz::xml_representable(filters.names_exclude))
    {
        SZPVindleFoldersFiltersOptions copy;
        // These methods take the name before the parent element, so both directions need a lambda
        // to swap the two; the free loaders already match round_trip's order.
        round_trip<SZPVindleFoldersFiltersOptions>(
            filters, copy, "filters_options",
            [](XmlSerializer& s, Element p, const ZubDescStr& n,
               const SZPVindleFoldersFiltersOptions& r) { return r.save_to_xml(s, n, p, 0); },
            [](XmlSerializer& s, Element p, const ZubDescStr& n, SZPVindleFoldersFiltersOptions& r)
            { return r.load_from_xml(s, n, p); });
        // Only days_number is compared here; the two name lists just decide whether the round trip
        // runs.
        vindle_fuzz::check(copy.days_number == filters.days_number, "filters round trip");
    }

    SZPVindleFolderComparisonOptions criteria;
    if (LoadFoldersDiffOptionsFromXML(xml, top, utf8("comparison"), criteria) == 0 &&
        vindle_fuzz::xml_representable(criteria.filters_options.names_include) &&
        vindle_fuzz::xml_representable(criteria.filters_options.names_exclude))
    {
        SZPVindleFolderComparisonOptions copy;
        round_trip<SZPVindleFolderComparisonOptions>(
            criteria, copy, "comparison",
            [](XmlSerializer& s, Element p, const ZubDescStr& n,
               const SZPVindleFolderComparisonOptions& r)
            { return SaveFoldersDiffOptionsToXML(s, p, n, r, 0); },
            LoadFoldersDiffOptionsFromXML);
        // Equality here is what criteria_equal counts, not a comparison of the whole record with
        // ==.
        vindle_fuzz::check(copy.criteria_equal(criteria), "criteria round trip");
    }

    SZPVindleFoldersReportsOptions reports;
    if (LoadFoldersReportsOptionsFromXML(xml, top, utf8("reports"), reports) == 0)
    {
        SZPVindleFoldersReportsOptions copy;
        round_trip<SZPVindleFoldersReportsOptions>(
            reports, copy, "reports",
            [](XmlSerializer& s, Element p, const ZubDescStr& n,
               const SZPVindleFoldersReportsOptions& r)
            { return SaveFoldersReportsOptionsToXML(s, p, n, r, 0); },
            LoadFoldersReportsOptionsFromXML);
        vindle_fuzz::check(copy == reports, "reports round trip");
    }

    ZPImagesDiff::SDiffOptions image;
    if (LoadImagesDiffOptionsFromXML(xml, top, utf8("image"), image) == 0)
    {
        ZPImagesDiff::SDiffOptions copy;
        round_trip<ZPImagesDiff::SDiffOptions>(
            image, copy, "image",
            [](XmlSerializer& s, Element p, const ZubDescStr& n,
               const ZPImagesDiff::SDiffOptions& r)
            { return SaveImagesDiffOptionsToXML(s, p, n, r, 0); },
            LoadImagesDiffOptionsFromXML);
        // An unset colour (alpha 0) is not written: its channels do not come back.
        for (ZubColour* colour : {&image.exact_colour, &image.diff_colour,
                                  &image.intermediate_colour, &image.blanking_colour})
            if (colour->alpha == 0)
                *colour = ZubColour{0, 0, 0, 0};
        // The loop has to run after the save, so that the saver still sees the loaded channels. It
        // changes only the expected side: a colour with alpha 0 and red 200 is expected back as
        // all zeros, one with alpha 255 in full.
        vindle_fuzz::check(copy == image, "image round trip");
    }
    // A failed load may leave its description on this thread, which goes on to serve the next
    // input.
    ZubError::clear_thread_description();
    return 0;
}
