// ZPVDFoldersDiffOptions: how a folder comparison document compares, shows and reports its
// trees (an options set keeps one under "folders"), and the checked accessors of the folder
// options in an options set.
//
// Ownership: reference counted (atomic count), created by the class registry under
// "ZPVDFoldersDiffOptions" or by `new`, held through ZubSmartPtr. Main thread only, except
// the count.
#pragma once

#include "pallwick/vindle/src/config/SZPVindleFolderOptions.h"

class SZPVindleAllDocumentsOptions;

class ZPVDFoldersDiffOptions : public ZPCounted<IZPConfigurationObject>
{
public:
    SZPVindleFolderComparisonOptions comparison;
    SZPVindleFolderDisplayOptions display;
    SZPVindleFoldersReportsOptions reports;

    ZPVDFoldersDiffOptions() = default;
    // New rules sets holding copies of other's rules.
    ZPVDFoldersDiffOptions(const ZPVDFoldersDiffOptions& other)
        : ZPCounted<IZPConfigurationObject>(other), comparison(other.comparison),
          display(other.display), reports(other.reports)
    {
    }
    // The rules go rule by rule into this object's own rules sets, which scripts may hold.
    ZPVDFoldersDiffOptions& operator=(const ZPVDFoldersDiffOptions& other)
    {
        comparison = other.comparison;
        display = other.display;
        reports = other.reports;
        return *this;
    }

    // All throw ZubError 1029, changing nothing, for an object of another class.
    // Display, then comparison (every field, the filters, both rules sets), then reports.
    bool operator==(const IZPConfigurationObject& other) const override;
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    // The same copy as operator=.
    void doc_to_doc_transfer(const IZPConfigurationObject& other) override;
    // Subpart 1: whether the item comparisons could come out differently (the criteria; the
    // time shifts only while this object has one of the two date rules set). Any other
    // part: false.
    bool is_subpart_equal(const IZPConfigurationObject& other, int part) const override;

    // The element `name` (empty: parent itself) with the children "display", "comparison"
    // (its "time_shifts" first, then the criteria) and "reports" in that order; the first
    // failure ends the save. Loading reads them in the same order and stops at the first
    // failure, an absent child (1116) included; parts not read keep their values. An absent
    // element gives 1116.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // Script members "comparison", "display" and "reports", with their own script names
    // (ZPVDFoldersOptionsScript.cpp).
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override
    {
        return const_cast<ZPVDFoldersDiffOptions*>(this);
    }

    wxDECLARE_DYNAMIC_CLASS(ZPVDFoldersDiffOptions);
};

// The key of the folder options in an options set ("folders", the folder type's name).
const ZubDescStr& fnFoldersOptionsKey();

// The folder options stored under "folders" in the set, created with their defaults when
// absent. A member of another class there is a programming error: it asserts, is replaced
// under "folders" by new default folder options and the replacement is logged as a
// warning, so no caller ever works on an object of another class. Null only when the
// object cannot be created.
ZPVDFoldersDiffOptions* fnGetFoldersDiffOptions(SZPVindleAllDocumentsOptions& set);
// The same member of a set the caller may not change, checked and replaced alike.
const ZPVDFoldersDiffOptions* fnGetFoldersDiffOptionsRo(const SZPVindleAllDocumentsOptions& set);
// The object as folder options (IsKindOf); another class asserts and gives null.
ZPVDFoldersDiffOptions* fnToFoldersDiffOptions(IZPConfigurationObject* object);
const ZPVDFoldersDiffOptions* fnToFoldersDiffOptions(const IZPConfigurationObject* object);
