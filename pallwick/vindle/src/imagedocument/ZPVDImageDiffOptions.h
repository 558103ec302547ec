// ZPVDImageDiffOptions: how image comparisons compare, paint and report pictures (an options
// set keeps one under "images"): the engine's difference settings, the difference style, the
// report settings and whether the image type takes part in unattended comparisons and
// reports; and the checked accessors of that record in an options set or a document.
#pragma once

#include "pallwick/common/images/ZPImagesDiff.h"
#include "pallwick/common/src/config/IZPConfigurationObject.h"

#include <cstdint>

#include <wx/gdicmn.h>

class SZPVindleAllDocumentsOptions;
class ZPVindleDocument;

class ZPVDImageDiffOptions : public ZPCounted<IZPConfigurationObject>
{
public:
    // What reports show of a couple's difference image.
    enum EDisplayDifferenceImage : std::int32_t
    {
        display_difference_always = 0,
        display_difference_if_different = 1,
        display_difference_never = 2
    };

    ZPImagesDiff::SDiffOptions diff_options;
    bool respect_aspect_ratio = true;
    bool use_for_unattended_merge = false;
    bool use_for_reports = true;
    // A ZPImagesDiff::EDiffStyle.
    std::int32_t style = ZPImagesDiff::diff_style_difference;
    // Boxes (width, height in pixels) report previews and miniatures are fitted into.
    wxSize limit_inside{640, 480};
    wxSize limit_miniatures_inside{80, 60};
    std::int32_t display_difference_image = display_difference_if_different;
    bool summary = true;
    bool details = true;
    bool show_miniatures = true;
    bool show_images_aside_diff = false;

    ZPVDImageDiffOptions() = default;
    ZPVDImageDiffOptions(const ZPVDImageDiffOptions& other)
        : ZPCounted<IZPConfigurationObject>(other)
    {
        copy_fields(other);
    }
    ZPVDImageDiffOptions& operator=(const ZPVDImageDiffOptions& other)
    {
        copy_fields(other);
        return *this;
    }

    // The engine options, the style, both limits and the aspect-ratio switch: what decides
    // the comparison and how it is shown.
    bool comparison_part_equals(const ZPVDImageDiffOptions& other) const;

    // These three throw ZubError 1029 for an object of another class.
    // The comparison part, then the two usage switches, the difference-image choice and the
    // four report switches.
    bool operator==(const IZPConfigurationObject& other) const override;
    // Both copy every field.
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    void doc_to_doc_transfer(const IZPConfigurationObject& other) override;
    // Part 1 (unattended comparisons) only: an image options record with the same
    // unattended switch and, when the switch is on, an equal comparison part. False for an
    // object of another class and for any other part.
    bool is_subpart_equal(const IZPConfigurationObject& other, int part) const override;

    // The element `name` (empty: parent itself) holding "default_view",
    // "display_difference_image", the children "limit_inside" and "limit_miniatures_inside"
    // ("x", "y"), the switches "respect_aspect_ratio", "use_for_reports",
    // "use_for_unattended_merge", "reports_summary", "reports_details",
    // "reports_show_miniatures", "reports_show_images_aside_diff", then the engine options'
    // keys (SaveImagesDiffOptionsToXML), every value written whatever the mode.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    // Reads the same keys in the same order: the first that is absent (1116) or malformed
    // (1090; a size without "x" or "y") ends the load with its code, the members read
    // before keeping their new values. Then the engine options (1090 for a missing key).
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // Top-level "use_for_reports" and "use_for_unattended_merge"; groups "comparison",
    // "display" (the style by name) and "reports" (ZPVDImageOptionsScript.cpp).
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override { return const_cast<ZPVDImageDiffOptions*>(this); }

private:
    void copy_fields(const ZPVDImageDiffOptions& other);

    wxDECLARE_DYNAMIC_CLASS(ZPVDImageDiffOptions);
};

// The key of the image options in an options set's per-document-type options.
const ZubDescStr& fnImageOptionsKey();

// The image options of the set (under "images", created when missing). An object of another
// class there is a programming error (wxWidgets assertion) and gives null.
ZPVDImageDiffOptions* fnGetImageDiffOptionsOfSet(const SZPVindleAllDocumentsOptions& set);
// The same for the options set in force in `document`, under its document type's name
// ("images" without type); null without options set.
ZPVDImageDiffOptions* fnGetImageDiffOptions(const ZPVindleDocument& document);

// The script names of the difference-image choice: "always", "only-if-diff", "never".
extern const char* const image_display_difference_names[3];
