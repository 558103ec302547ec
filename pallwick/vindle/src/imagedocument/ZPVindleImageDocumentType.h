// ZPVindleImageDocumentType: the document type of image comparisons ("images"): its
// registration values, the image recogniser, its 28 commands, the statistics members of its
// documents, its script classes, the activities it serves and its options panel provider.
//
// Lifetime: one instance, made on the first call of `instance` (which registers it) and
// living until the program ends. Main thread only.
#pragma once

#include "Zub/zublib/text/ZubMimeRecognizer.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"

class ZPVindleImageDocumentType : public ZPVindleDocumentType
{
public:
    // The type code of image documents (their report options page).
    static constexpr std::int32_t type_code = 352;

    // Makes the provider of the image options pages (a GUI object); registered by the GUI
    // layer, absent in runs without windows.
    using PanelProviderFactory = ZubSmartPtr<IZPPanelProvider> (*)();
    static void set_options_panel_factory(PanelProviderFactory factory);

    // The registered instance.
    static ZPVindleImageDocumentType& instance();

    // Viewing: true. Unattended merges: the image options' `use_for_unattended_merge`;
    // exports in XML (4) or HTML (5): `use_for_reports` (the options of `options`, the
    // defaults without set); anything else false. `refuse_for_good` is the negation.
    bool accepts_activity(bool from_detection, const SMergeDocumentActivity& activity,
                          const SZPVindleAllDocumentsOptions* options,
                          bool& refuse_for_good) const override;
    bool supports_merging() const override { return false; }
    // A new provider from the registered factory; empty without one.
    ZubSmartPtr<IZPPanelProvider> get_options_panel_provider() const override;
    std::int32_t get_type_code() const override { return type_code; }
    // Loads the images module in the program, so that the document class exists; 1001 with
    // the loader's reason when it cannot be loaded.
    ZubError prepare_document_class() const override;

    // The type's own command table (28 entries) and the statistics members of its documents:
    // per couple 4000 to 4005 and 9900 (sharing 4003's storage), document-wide 9901.
    static const SCommandEntry* get_command_table(int& count);
    static const MemberTable& get_couple_statistics_members();
    static const MemberTable& get_document_statistics_members();

private:
    ZPVindleImageDocumentType();
};

// Knows pictures by the main extension of the image library's handlers (case ignored) and by
// content (the library's content test over the first 8192 bytes). Immutable; any thread.
class ZPVindleImageRecognizer : public ZubMime::Recognizer
{
public:
    static ZubMime::Recognizer* new_recog() { return new ZPVindleImageRecognizer(); }

    // Decorations stripped, the extension compared with each handler's main extension in
    // order: the first match gives its MIME type, confidence 1 and 0; else 1111 with the
    // outputs untouched.
    int recognize_name(const CZUBFileName& name, const ZubMime::SHints& hints,
                       EConfidence& confidence, ZubDescStr& mime) const override;
    // Readable: confidence 1, "image/*", then the answer of recognize_name for the hints'
    // name (1111 when the name is not known, the outputs staying set). Not readable (or no
    // image library): confidence 3 and 1111.
    int recognize_content(ZubByteStream& stream, const ZubMime::SHints& hints,
                          EConfidence& confidence, ZubDescStr& mime) const override;
};
