// What every concrete document supplies but the tests of the document bases do not use:
// answers that do nothing, over any document class `Base`.
#pragma once

#include "pallwick/vindle/src/document/ZPVDDocument.h"

// Completes a document class so that a test can create one: it sits on top of Base, inherits its
// constructors and overrides the remaining operations with fixed answers. There is no document
// type, writing output is refused with 1091, and the other operations report success without doing
// any work.
template <class Base>
class ZPVindleDocumentKindStubs : public Base
{
public:
    using Base::Base;

    const ZPVindleDocumentType* get_document_type() const override { return nullptr; }
    const ZPVindleDocumentType* resolve_document_type(const IZPConfigurationObject*,
                                                      NQUserInterface*,
                                                      CZUBList<SSourceCachedInformation*>&) override
    {
        return nullptr;
    }
    ZubError serialize_output(ZubByteStreamIter&, std::int32_t, const STargetDescription&,
                              std::int32_t, NQUserInterface*, ZPVindleDocumentExportOptions*,
                              SNQUserSettings*, int) override
    {
        return ZubError(1091);
    }
    bool get_completeness_error(ZubDescriptiveError& error,
                                typename Base::CompletenessFilter) override
    {
        // Reset even though the answer is true, so that an error left over from an earlier call is
        // not read as the result of this one.
        error = ZubDescriptiveError();
        return true;
    }
    ZubError prepare_load_or_save(bool, int, std::int32_t, SNQUserSettings*, NQUserInterface*,
                                  std::int32_t&, ZPVindleDocumentExportOptions*, bool&) override
    {
        return ZubError();
    }
    ZubError find_document_for_format(bool, std::int32_t, SNQUserSettings*, NQUserInterface*,
                                      ZPVindleDocumentExportOptions*,
                                      ZubSmartPtr<ZPVDDocument>& document) override
    {
        // Success with an empty pointer means that no document was found. A document the caller
        // passed in must not be mistaken for the answer.
        document.empty();
        return ZubError();
    }
    ZubDescStr get_output_display_name(bool, std::int32_t) const override { return ZubDescStr(); }
};
