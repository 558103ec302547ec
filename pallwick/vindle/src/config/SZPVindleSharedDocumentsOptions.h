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
#include "pallwick/vindle/src/document/ZPVindleFilterOptions.h"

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

    // The first filter of that name (exact) in number order among the loading (or saving)
    // filters; null when none.
    ZPVindleFilterOptions* find_filter(const ZubDescStr& name, bool loading_filters) const;
    // Adds "pretty-print-xml" to the loading and "compact-xml" to the saving filters, each
    // under the next free number with a new GUID, unless a filter of that name exists.
    void ensure_xml_filters();
    // Whether the active loading filters, in number order, differ.
    bool loading_filters_differ(const SZPVindleFilters& other) const;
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

    // Refreshes an options set's cache from the configuration's master copy: the members the
    // isolation does not keep apart become the master's, each keeping the activation it had
    // in the cache (matched by GUID); new ones take the master's.
    void refresh_from(const SZPVindleSharedDocumentsOptions& master, const SIsolation& isolation);
    // Merges the other record's file types (matched by label), loading and saving filters
    // (matched by name) into this one; added members are inactive, marked temporary with
    // `mark_temporary`.
    void enrich_from(SZPVindleSharedDocumentsOptions& other, bool mark_temporary);
    // Each member kind is isolated when it differs from the master's, activation ignored.
    void compute_isolation(const SZPVindleSharedDocumentsOptions& master,
                           SIsolation& isolation) const;

    // Throw ZubError 1029 for another class.
    bool operator==(const IZPConfigurationObject& other) const override;
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    // Part 1: filters and file types equal in part 1 (activation ignored); others: equals.
    bool is_subpart_equal(const IZPConfigurationObject& other, int part) const override;

    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // Script access through the member table of ZPVindleConfigurationScript.cpp.
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override { return const_cast<SZPVindleSharedDocumentsOptions*>(this); }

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
