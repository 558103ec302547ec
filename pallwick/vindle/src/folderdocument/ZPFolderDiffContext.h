// ZPFolderDiffContext: the folder comparison's context object, holding the document's file
// masks (through which items are tested for exclusion) and taking each new options set of
// the document.
//
// Ownership: atomic count, held by the document (ZubSmartPtr) and by every folder diff tree
// object, so that an object outliving its document finds the document pointer cleared.
// Main thread, except the count.
#pragma once

#include "pallwick/common/src/trees/ZPFspTreeCtxt.h"

#include <atomic>
#include <cstdint>

class SZPVindleAllDocumentsOptions;
class ZPVindleFoldersDocument;

class ZPFolderDiffContext : public ZPFspTreeCtxt
{
public:
    // `options`: the document's own options set (not owned; may be null).
    ZPFolderDiffContext(ZPVindleFoldersDocument* document, SZPVindleAllDocumentsOptions* options);

    void add_ref(int n = 0) override;
    bool release(int n = 0) override;
    std::int32_t get_ref_count(int n = 0) const override;

    // Takes `options` into the document's own set (doc_to_doc_transfer with `transfer`,
    // else assignment), sets the masks from the folder options' name filters and name case
    // rule, and brings the presented tree up to date: new masks make every presented
    // object test its verdict again and visibility is recomputed when the filters differ
    // (not when forced), siblings sort again when the sort options differ. The first
    // application always goes through; a later one with equal options, unchanged three-way
    // flag and no force only refreshes the flag and gives `changed` false. Otherwise
    // `changed` is !force.
    void apply_options(const SZPVindleAllDocumentsOptions& options, bool force, bool transfer,
                       bool& changed);

    // The document; null once it died.
    ZPVindleFoldersDocument* document;
    SZPVindleAllDocumentsOptions* options;
    // Comparison mode diff3 or merge3.
    bool three_way = false;

private:
    bool m_configured = false;
    std::atomic<std::int32_t> m_ref_count{0};
};
