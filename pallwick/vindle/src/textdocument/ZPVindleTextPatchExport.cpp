// Patch export of a text comparison: the change list of two roles (the engine's couple, or a
// fresh line comparison of the two texts), the hunks, the header names and dates.
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"

#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchExportOptions.h"

ZubError ZPVindleTextDocument::build_patch(std::int32_t first, std::int32_t second,
                                           const ZubUnixDiff::SWriterOptions& options,
                                           std::int32_t encoding, CZUBList<ZubDescStr>& lines,
                                           NQUserInterface* ui)
{
    ZubRunnableBreaker* breaker = ui ? ui->get_breaker() : nullptr;
    bool reversed = false;
    const E3WayDifferentiationCouple couple =
        fnE3WayDifferentiationCouple_from_roles(first, second, reversed);

    // Roles that form no couple of the engine are compared afresh, lines only; the
    // temporary engine clears itself on every way out.
    ZubTextDiffMerge fresh;
    const ZubTextArray* inputs[2] = {nullptr, nullptr};
    const CombStorage<ZubLCSDiff::SChange>* changes = nullptr;
    if (couple == E3WayNoCouple)
    {
        ZubDescStr texts[2];
        try
        {
            texts[0] = get_text(first);
            texts[1] = get_text(second);
        }
        catch (const ZubError& error)
        {
            return error;
        }
        const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro();
        const ZPVDTextDiffOptions* text_options = set ? fnGetTextDiffOptionsRo(*set) : nullptr;
        const SLCSTextDiffOptions line_options =
            text_options ? static_cast<const SLCSTextDiffOptions&>(text_options->comparison)
                         : SLCSTextDiffOptions();
        const int code = fresh.realize_diff(texts[0], texts[1], 0, line_options, breaker,
                                            ZubSmartPtr<ZubTextDiffMerge::SAddendum>(),
                                            ZubSmartPtr<ZubTextDiffMerge::SFileAddendum>(),
                                            ZubSmartPtr<ZubTextDiffMerge::SFileAddendum>());
        if (code >= 1000)
            return ZubError(code);
        ZubTextDiffMerge::SLCSMergeContext& context = *fresh.get_context();
        inputs[0] = &context.texts[1];
        inputs[1] = &context.texts[2];
        changes = &context.changes[2];
        reversed = false;
    }
    else
    {
        // Engine sides: 0 ancestor, 1 left, 2 right.
        static const int sides[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        if (couple < 0 || couple > 2)
            throw ZubError(1003, "build_patch, unexpected couple");
        const int code = m_state.engine.compute_couple(couple, breaker);
        if (code >= 1000)
            return ZubError(code);
        ZubTextDiffMerge::SLCSMergeContext* context = m_state.engine.get_context();
        if (!context)
            return ZubError(1003);
        inputs[0] = &context->texts[sides[couple][0]];
        inputs[1] = &context->texts[sides[couple][1]];
        changes = &context->changes[couple];
    }

    ZubUnixDiff::SPatch patch;
    int code = ZubUnixDiff::prepare_patch(*inputs[0], *inputs[1], *changes, options, reversed,
                                          patch.items);
    if (code >= 1000)
        return ZubError(code);
    patch.encoding = encoding;
    SPatchSideHeader headers[2];
    get_patch_side_header(headers[0], first);
    get_patch_side_header(headers[1], second);
    patch.left_name = headers[0].path;
    patch.left_date = headers[0].date;
    patch.right_name = headers[1].path;
    patch.right_date = headers[1].date;
    code = ZubUnixDiff::write_patch(options, patch, lines);
    return code >= 1000 ? ZubError(code) : ZubError();
}

ZubError ZPVindleTextDocument::build_patch_from_options(CZUBList<ZubDescStr>& lines,
                                                        std::int32_t encoding,
                                                        const ZPVindleDocumentExportOptions& options,
                                                        NQUserInterface* ui)
{
    std::int32_t first = 0, second = 1;
    options.get_source_and_target_roles(first, second);
    ZubUnixDiff::SWriterOptions writer;
    if (const auto* patch = dynamic_cast<const ZPVindleDocumentUnixPatchExportOptions*>(&options))
        writer = patch->output_format;
    return build_patch(first, second, writer, encoding, lines, ui);
}
