// ZPVDTextDiffOptions: how a text comparison document compares, shows and reports its texts
// (an options set keeps one under "texts"), the checked accessors of the text options in an
// options set, and the small helpers over the display record and the decoration kinds.
//
// The file-type counterpart, ZPVDTextFileTypeOptions, is declared with the records it shares
// in config/ZPVDTextOptions.h.
#pragma once

#include "Zub/zublib/core/ZubStaticStrS.h"
#include "Zub/zublib/text/ZubColour.h"
#include "Zub/zublib/text/ZubEnumNames.h"
#include "pallwick/vindle/src/config/ZPVDTextOptions.h"

class SZPVindleAllDocumentsOptions;

class ZPVDTextDiffOptions : public ZPCounted<IZPConfigurationObject>
{
public:
    SZPVindleTextComparisonOptions comparison;
    SZPVindleTextDocumentDisplayOptions display;
    SZPVindleTextFilesReportsOptions reports;

    ZPVDTextDiffOptions() = default;
    ZPVDTextDiffOptions(const ZPVDTextDiffOptions& other)
        : ZPCounted<IZPConfigurationObject>(other), comparison(other.comparison),
          display(other.display), reports(other.reports)
    {
    }
    ZPVDTextDiffOptions& operator=(const ZPVDTextDiffOptions& other)
    {
        comparison = other.comparison;
        display = other.display;
        reports = other.reports;
        return *this;
    }

    // All throw ZubError 1029 for an object of another class.
    // Every field of the three parts (the conflict markers and their escapement included).
    bool operator==(const IZPConfigurationObject& other) const override;
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    // Everything but the display language, which the receiving document keeps.
    void doc_to_doc_transfer(const IZPConfigurationObject& other) override;
    // Part 1: the comparison parts as operator== compares them; any other part: false.
    bool is_subpart_equal(const IZPConfigurationObject& other, int part) const override;

    // The element `name` (empty: parent itself) with the children "display", "comparison"
    // and "reports" in that order. Loading reads them in the same order; an absent child
    // keeps its part, the first other failure ends the load with its code (what was read
    // before stays).
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // Script members "comparison", "display" and "reports" (ZPVDTextOptionsScript.cpp).
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override { return const_cast<ZPVDTextDiffOptions*>(this); }

    wxDECLARE_DYNAMIC_CLASS(ZPVDTextDiffOptions);
};

// The per-document-type options stored under "texts" in the set, created on demand. An
// object of another class there is a programming error (wxWidgets assertion) and gives null.
ZPVDTextDiffOptions* fnGetTextDiffOptions(SZPVindleAllDocumentsOptions& set);
const ZPVDTextDiffOptions* fnGetTextDiffOptionsRo(const SZPVindleAllDocumentsOptions& set);
// The object as text comparison options, checked the same way.
ZPVDTextDiffOptions* fnToTextDiffOptions(IZPConfigurationObject* object);
const ZPVDTextDiffOptions* fnToTextDiffOptions(const IZPConfigurationObject* object);
// The member "texts" of the set's file-type options (created on demand), checked likewise.
ZPVDTextFileTypeOptions* fnGetTextFileTypeOptions(SZPVindleAllDocumentsOptions& set);

// True when none of the four decorations colours its text.
bool fnAllFourFlagsClear(const SZPVindleTextDocumentDisplayOptions& display);

// The script names of the decoration kinds ("none", "background", "underline",
// "strikethrough") and of the marker escapements ("none", "xml"), row i naming value i.
extern const SZubEnumNameTable text_decoration_kind_names;
extern const SZubEnumNameTable text_escapement_names;

// The colour pushed about four times further from white: per channel
// (c x 1016 - 255 x 761) / 255, truncated toward zero and clamped to 0..255; alpha 255.
ZubColour fnIntensifyColour(const ZubColour& colour);
