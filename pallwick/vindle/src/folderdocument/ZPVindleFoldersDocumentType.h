// ZPVindleFoldersDocumentType: the document type of folder comparisons ("folders"): its
// registration values, the folder recogniser, its 133-entry command table, the statistics
// members of its documents, the activities it serves, its search propositions and its
// options panel provider.
//
// Lifetime: one instance, made on the first call of `instance` (which registers it) and
// living until the program ends. Main thread only.
#pragma once

#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"

class ZPVindleFoldersDocumentType : public ZPVindleDocumentType
{
public:
    // The type code (and help id) of folder documents.
    static constexpr std::int32_t type_code = 602;
    // The help section of the name-mask propositions of the first search field.
    static constexpr int search_help_section = 84562478;

    // Makes the provider of the folder options pages (a GUI object); registered by the GUI
    // layer, absent in headless runs.
    using PanelProviderFactory = ZubSmartPtr<IZPPanelProvider> (*)();
    static void set_options_panel_factory(PanelProviderFactory factory);

    // The registered instance.
    static ZPVindleFoldersDocumentType& instance();

    // Accepts every activity that is not for a sub-document (a folder comparison is never an
    // item of another comparison); never refuses for good.
    bool accepts_activity(bool from_detection, const SMergeDocumentActivity& activity,
                          const SZPVindleAllDocumentsOptions* options,
                          bool& refuse_for_good) const override;
    // A new provider from the registered factory; empty without one.
    ZubSmartPtr<IZPPanelProvider> get_options_panel_provider() const override;
    std::int32_t get_type_code() const override { return type_code; }
    // Field 0: the two name-mask propositions as label, inserted text and description each
    // ("?" and "*"), help section `search_help_section`, the second list emptied with help
    // section -1. Any other field: nothing is touched. Both answer 0.
    ZubError get_search_propositions(int field, CZUBList<ZubDescStr>& propositions,
                                     int& help_section, CZUBList<ZubDescStr>& propositions2,
                                     int& help_section2) const override;

    // The type's own command table (133 entries) and its whole-document statistics members
    // (the folder counts 12 and 15, without names).
    static const SCommandEntry* get_command_table(int& count);
    static const MemberTable& get_document_statistics_members();

private:
    ZPVindleFoldersDocumentType();
};
