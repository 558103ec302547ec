// How a comparison document comes into being from a saved comparison: the creation record the
// frame reader hands to the kind's `load_from_xml_inner`, and the reading of the frame itself
// (root, class, version, start options). `ZPVindleDocument::load_new_document` and
// `SOptions::make_default` are declared with the document. Main thread.
#pragma once

#include "pallwick/vindle/src/config/ZPSourcesCache.h"
#include "pallwick/vindle/src/document/SMergeDocumentActivity.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"

// What the frame of a saved comparison gives the document kind that loads itself from it.
struct SZPVindleDocumentCreation
{
    // GUI type edit, no document type, default descriptions; then "start-options".
    ZPVindleDocument::SOptions options{gui_type_edit};
    // Four empty caches, element i attached to the description of role i of `options`.
    ZPSourcesCache caches;
    SMergeDocumentActivity activity{SMergeDocumentActivity::kind_unknown, merge_format_none,
                                    true};
    bool loaded_from_saved_comparison = false;

    SZPVindleDocumentCreation();
    SZPVindleDocumentCreation(const SZPVindleDocumentCreation&) = delete;
    SZPVindleDocumentCreation& operator=(const SZPVindleDocumentCreation&) = delete;
};

// The checks of a saved comparison's frame that need no document: the root element
// ("comparison-status" first, then "comparison-template"; neither: 1090 "The document was
// not recognized"), then "class" and "version" under it (missing: 1090 "unknown or invalid
// document type: $0" naming the class read). Sets `format` (1 or 2), `root` and
// `class_name`. Returns the code, never throws.
int fnReadSavedComparisonFrame(XmlSerializer& serializer, std::int32_t& format,
                               XmlSerializer::Element& root, ZubDescStr& class_name);

class SZPVindleAllDocumentsOptions;
class ZPVindleApp;

// What a saved comparison received from elsewhere may not bring along, applied right after a
// kind reads its options set: a converter (loading or saving filter) stays only when the
// user's configuration holds one of the same GUID with equal settings (command, arguments,
// scripts); a script that a file type carries (user file types matched by GUID, the document
// types' default file types by key) stays only when the user's own counterpart carries the
// same text, else it is cleared and the file type kept; the external report stylesheet and
// the stylesheets of the export options become the user's own (of the default options set,
// same keys). Each dropped item is logged as a warning naming it. Without an application (no
// configuration) every converter and every file-type script is dropped.
void fnSanitizeReceivedOptions(SZPVindleAllDocumentsOptions& set, ZPVindleApp* application);
