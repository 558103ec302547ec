// The records an options set is made of besides its document-type options: report options,
// the isolation flags, the filter pair and the shared documents options (filters and user
// file types shared by every options set), with their XML form.
//
// XML: each save (serializer, parent, name, record, mode) writes every member (nothing is
// omitted in storage mode) into the child `name` of parent (parent itself for an empty name)
// and closes it; each load gives 1116 for an absent element and 1090 for an absent required
// member, the members read before keeping their new values.
#pragma once

#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/config/ZPVindleFilterOptions.h"

#include <cstdint>

struct SZPVindleReportsOptions
{
    // Source of the reports' style sheet.
    enum ECss : std::int32_t
    {
        css_internal_coloured = 0,
        css_internal_monochrome = 1,
        css_external = 2
    };

    bool legend = true;
    std::int32_t css = css_internal_coloured;
    // The external style sheet.
    ZubDescStr css_path;
    bool generate_subdocuments_in_subfolder = true;

    bool operator==(const SZPVindleReportsOptions& other) const
    {
        return legend == other.legend && css == other.css &&
               css_path.compare(other.css_path) == 0 &&
               generate_subdocuments_in_subfolder == other.generate_subdocuments_in_subfolder;
    }
};

// The filters applied when sources are loaded and when results are saved: numbered
// configurations with GUID index of ZPVindleFilterOptions, members written onto their "item".
struct SZPVindleFilters
{
    using Configuration = ZPConstrainedConfig<ZPVindleFilterOptions>;

    Configuration loading;
    Configuration saving;

    SZPVindleFilters();
    SZPVindleFilters(const SZPVindleFilters& other) : SZPVindleFilters() { *this = other; }
    SZPVindleFilters& operator=(const SZPVindleFilters& other);
    // Assigns both configurations, then empties the source's.
    SZPVindleFilters& operator=(SZPVindleFilters&& other);
    void clear();

    bool operator==(const SZPVindleFilters& other) const;
    bool is_subpart_equal(const SZPVindleFilters& other, int part) const;
};

class SZPVindleSharedDocumentsOptions : public ZPCounted<IZPConfigurationObject>
{
public:
    // Which shared members an options set keeps apart from the configuration's master copy.
    struct SIsolation
    {
        bool file_types_options = false;
        bool filters = false;

        bool operator==(const SIsolation& other) const = default;
    };

    SZPVindleFilters filters;
    // Numbered, with GUID index.
    ZPConstrainedConfig<SZPVindleFileTypesOptions> file_types_options;

    SZPVindleSharedDocumentsOptions();
    SZPVindleSharedDocumentsOptions(const SZPVindleSharedDocumentsOptions& other)
        : SZPVindleSharedDocumentsOptions()
    {
        copy_from(other);
    }

    // Deep copies of filters and file types.
    void copy_from(const SZPVindleSharedDocumentsOptions& other);
    bool equals(const SZPVindleSharedDocumentsOptions& other) const;
    // Empties filters and file types.
    void clear();
    // Takes filters and file types, emptying the source's.
    void move_from(SZPVindleSharedDocumentsOptions& other);

    // Throw ZubError 1029 for another class.
    bool operator==(const IZPConfigurationObject& other) const override;
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    // Part 1: filters and file types equal in part 1 (activation ignored); others: equals.
    bool is_subpart_equal(const IZPConfigurationObject& other, int part) const override;

    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    wxDECLARE_DYNAMIC_CLASS(SZPVindleSharedDocumentsOptions);
};

// "legend", "css", "css_path", "generate_subdocuments_in_subfolder", all required; "css" is
// stored only when present and a number.
int SaveReportsOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                            const ZubDescStr& name, const SZPVindleReportsOptions& options,
                            int mode);
int LoadReportsOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                              const ZubDescStr& name, SZPVindleReportsOptions& options);
// "file_types_options" then "filters", both required.
int SaveIsolationToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                       const ZubDescStr& name,
                       const SZPVindleSharedDocumentsOptions::SIsolation& isolation, int mode);
int LoadIsolationFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                         const ZubDescStr& name,
                         SZPVindleSharedDocumentsOptions::SIsolation& isolation);
// Children "loading" then "saving", each absent one loaded as its configuration decides.
int SaveFiltersToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                     const ZubDescStr& name, const SZPVindleFilters& filters, int mode);
int LoadFiltersFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                       const ZubDescStr& name, SZPVindleFilters& filters);
// Children "file_types_options" (absent: as its configuration decides) then "filters"
// (required).
int SaveSharedDocumentsOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                    const ZubDescStr& name,
                                    const SZPVindleSharedDocumentsOptions& options, int mode);
int LoadSharedDocumentsOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                      const ZubDescStr& name,
                                      SZPVindleSharedDocumentsOptions& options);
