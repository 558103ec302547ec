// ZPVindleTextDocumentType: the document type of text comparisons ("texts"): its
// registration values, its own command table, the statistics members of its documents and
// the activities it serves.
//
// Lifetime: one instance, made on the first call of `instance` (which registers it) and
// living until the program ends. Main thread only.
#pragma once

#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"

class ZPVindleTextDocumentType : public ZPVindleDocumentType
{
public:
    // The type code of text documents.
    static constexpr std::int32_t type_code = 601;

    // The registered instance.
    static ZPVindleTextDocumentType& instance();

    // Refuses only an import whose format is not the patch format (3); never for good.
    bool accepts_activity(bool from_detection, const SMergeDocumentActivity& activity,
                          const SZPVindleAllDocumentsOptions* options,
                          bool& refuse_for_good) const override;
    std::int32_t get_type_code() const override { return type_code; }
    // A new empty data object of the toolkit's Unicode text, made by the GUI layer (the
    // documents' desktop hook); null in runs without windows. The caller owns it.
    wxDataObject* get_pasting_dropping_data_object() const override;
    // The object's text written as a temporary source (UTF-8) that `source` points at,
    // titled "Clipboard": 0, or the write's failure with `source` as the write left it;
    // 1023 for an object holding no text.
    ZubError fill_paste_drop_source(const wxDataObject* data_object, NQUserInterface* ui,
                                    SSourceDescription& source) const override;

    // The type's own command table (31 entries) and its statistics members: 12 per pair of
    // roles, 2 for merges.
    static const SCommandEntry* get_command_table(int& count);
    static const MemberTable& get_pair_statistics_members();
    static const MemberTable& get_merge_statistics_members();

private:
    ZPVindleTextDocumentType();
};
