/*
 * Counts the references to the shared context and moves a new options set into the document's own.
 * Applying options compares old with new, overwrites the old set, rebuilds the masks and then asks
 * the document for visibility, sorting and view work, so that this work meets the new options and
 * masks. With a null document the options, masks and flag are still updated.
 */
#include "pallwick/vindle/src/folderdocument/ZPFolderDiffContext.h"

#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

ZPFolderDiffContext::ZPFolderDiffContext(ZPVindleFoldersDocument* document,
                                         SZPVindleAllDocumentsOptions* options)
    : document(document), options(options)
{
}

void ZPFolderDiffContext::add_ref(int)
{
    m_ref_count.fetch_add(1, std::memory_order_relaxed);
}

bool ZPFolderDiffContext::release(int)
{
    // The count starts at 0, so the first holder must call add_ref. Acquire-release ordering makes
    // writes done before other threads' releases visible to the thread that deletes; true means
    // the object is gone.
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    delete this;
    return true;
}

std::int32_t ZPFolderDiffContext::get_ref_count(int) const
{
    return m_ref_count.load(std::memory_order_relaxed);
}

void ZPFolderDiffContext::apply_options(const SZPVindleAllDocumentsOptions& new_options,
                                        bool force, bool transfer, bool& changed)
{
    const bool document_three_way = document && document->is_three_way();
    if (m_configured && options && options->equals(new_options) &&
        three_way == document_three_way && !force)
    {
        changed = false;
        three_way = document_three_way;
        return;
    }
    changed = !force;
    bool filters_equal = true;
    bool display_differs = false;
    bool sort_equal = true;
    // The differences must be taken before the transfer, which overwrites the old set. If the
    // caller passes the document's own set, there is nothing to compare or copy and the three
    // flags keep their initial values.
    if (options && options != &new_options)
    {
        const ZPVDFoldersDiffOptions* before = fnGetFoldersDiffOptionsRo(*options);
        const ZPVDFoldersDiffOptions* after = fnGetFoldersDiffOptionsRo(new_options);
        if (before && after)
        {
            filters_equal = before->comparison.filters_options == after->comparison.filters_options;
            display_differs = !(before->display == after->display);
            sort_equal = before->display.same_sorting(after->display);
        }
        if (transfer)
            options->doc_to_doc_transfer(new_options);
        else
            options->assign_all(new_options);
    }
    // No masks have been applied yet, so the first application counts as a filter change even when
    // the options are equal.
    if (!m_configured)
        filters_equal = false;
    m_configured = true;

    bool masks_changed = false;
    if (const ZPVDFoldersDiffOptions* folders =
            fnGetFoldersDiffOptionsRo(options ? *options : new_options))
    {
        const ZubDescStr texts[2] = {folders->comparison.filters_options.names_include,
                                     folders->comparison.filters_options.names_exclude};
        set_filename_masks(texts, folders->comparison.case_sensitive_names, &masks_changed);
    }
    if (document && !force && !filters_equal)
    {
        if (masks_changed)
            document->reset_mask_verdicts();
        document->update_all_visibility();
    }
    if (document && !sort_equal)
        document->sort_again();
    if (document && display_differs)
        document->prepare_views_again();
    three_way = document_three_way;
}
