// The image document type's registration values, command table, script classes, activities
// and options panel provider, and the image recogniser.
#include "pallwick/vindle/src/imagedocument/ZPVindleImageDocumentType.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/text/ZubMimeVersionControl.h"
#include "pallwick/vindle/src/document/SMergeDocumentActivity.h"
#include "pallwick/vindle/src/imagedocument/ZPVDImageDiffOptions.h"
#include "pallwick/vindle/src/imagedocument/ZPVindleImageServices.h"

#include <iterator>
#include <vector>

namespace
{
using Type = ZPVindleDocumentType;

// The families select the handling in the image coordinator: 1 difference display, 2
// alignment, 3 sizes, 4 toggles, 5 stretching, 6 zoom, 7 mouse modes.
const Type::SCommandEntry image_commands[] = {
    {"ID_IMAGE_SHOW_DIFF", 0, 1, "image_diff_show_diff", nullptr, nullptr},
    {"ID_IMAGE_SHOW_DIFFBORDER", 0, 1, nullptr, nullptr, nullptr},
    {"ID_IMAGE_SHOW_DIFFOVER", 0, 1, "image_diff_blank_similar", nullptr, nullptr},
    {"ID_IMAGE_DIFF_CH_PER_CH", 0, 4, "image_diff_toggle_ch_per_ch", nullptr, nullptr},
    {"ID_IMAGE_ALIGN_LEFT", 0, 2, "edit_align_image_left", nullptr, nullptr},
    {"ID_IMAGE_ALIGN_HMIDDLE", 0, 2, "edit_align_image_hmiddle", nullptr, nullptr},
    {"ID_IMAGE_ALIGN_RIGHT", 0, 2, "edit_align_image_right", nullptr, nullptr},
    {"ID_IMAGE_ALIGN_TOP", 0, 2, "edit_align_image_top", nullptr, nullptr},
    {"ID_IMAGE_ALIGN_VMIDDLE", 0, 2, "edit_align_image_vmiddle", nullptr, nullptr},
    {"ID_IMAGE_ALIGN_BOTTOM", 0, 2, "edit_align_image_bottom", nullptr, nullptr},
    {"ID_IMAGE_ALIGN_CENTER", 0, 2, "edit_align_image_center", nullptr, nullptr},
    {"ID_IMAGE_SAME_WIDTH", 0, 3, "edit_same_with", nullptr, nullptr},
    {"ID_IMAGE_ORIGINAL_WIDTH", 0, 3, "edit_original_with", nullptr, nullptr},
    {"ID_IMAGE_SAME_HEIGHT", 0, 3, "edit_same_height", nullptr, nullptr},
    {"ID_IMAGE_ORIGINAL_HEIGHT", 0, 3, "edit_original_height", nullptr, nullptr},
    {"ID_IMAGE_SCALE_1x1", 0, 3, "edit_original_size", nullptr, nullptr},
    {"ID_IMAGE_RESPECT_RATIO", 0, 4, "options_toggle_respect_ratio", nullptr, nullptr},
    {"ID_IMAGE_EQ_UNDER", 0, 4, nullptr, nullptr, nullptr},
    {"ID_IMAGE_DIFF_ABOVE", 0, 4, nullptr, nullptr, nullptr},
    {"ID_IMAGE_STRETCH", 0, 5, "edit_stretch", nullptr, "stretch"},
    {"ID_IMAGE_STRETCH_WIDTH", 0, 5, "edit_stretch_width", nullptr, "stretch-width"},
    {"ID_IMAGE_STRETCH_HEIGHT", 0, 5, "edit_stretch_height", nullptr, "stretch-height"},
    {"ID_IMAGE_ZOOM_IN", 0, 6, "view_zoom_in", nullptr, "zoom-in"},
    {"ID_IMAGE_ZOOM_OUT", 0, 6, "view_zoom_out", nullptr, "zoom-out"},
    {"ID_IMAGE_ZOOM", 0, 6, nullptr, nullptr, nullptr},
    {"ID_IMAGE_ZOOM_1x1", 0, 6, "view_zoom_1x1", nullptr, "zoom-original"},
    {"ID_IMAGE_MODE_MOVE_VIEWPORT", 0, 7, "", nullptr, "arrow"},
    {"ID_IMAGE_MODE_SHIFT_IN_DIFF", 0, 7, "", nullptr, "shift-in-diff"},
};
// A command added to or removed from the table must change this number, and with it the 28 given
// in the header. The counts handed out by `definition` and `get_command_table` come from the array
// itself and follow without an edit.
static_assert(std::size(image_commands) == 28);

// Per couple: pictures changed, unchanged, dimensions changed; pixels changed, similar,
// unchanged; 9900 reads the changed pixels. Document-wide: 9901.
#define ZPV_MEMBER(id, parent, text, type)                                                         \
    {                                                                                              \
        id, parent, text, sizeof(text) - 1, ZubEnc::us_ascii, ZubDataSetProfile::type              \
    }
// The macro measures each text with sizeof less the terminating zero, so "" gives length 0. This
// holds for string literals only: a char pointer would give the size of the pointer. Pixel counts
// are 64-bit because large pictures exceed 32 bits: 50000 x 50000 is 2500000000, above the
// 2147483647 of a signed 32-bit integer.
const ZubDataSetProfile::SMemberTableEntry couple_entries[] = {
    ZPV_MEMBER(4000, -1, "granularity[@type='files-image']/@changed", TYPE_INT32),
    ZPV_MEMBER(4001, -1, "granularity[@type='files-image']/@unchanged", TYPE_INT32),
    ZPV_MEMBER(4002, -1, "granularity[@type='image-dimensions']/@changed", TYPE_INT32),
    ZPV_MEMBER(4003, -1, "granularity[@type='pixels']/@changed", TYPE_INT64),
    ZPV_MEMBER(4004, -1, "granularity[@type='pixels']/@similar", TYPE_INT64),
    ZPV_MEMBER(4005, -1, "granularity[@type='pixels']/@unchanged", TYPE_INT64),
    ZPV_MEMBER(9900, 4003, "", TYPE_INT64),
};
const ZubDataSetProfile::SMemberTableEntry document_entries[] = {
    ZPV_MEMBER(9901, -1, "", TYPE_INT64),
};
#undef ZPV_MEMBER
// Counts are taken from the arrays, so a new entry needs no second edit here. The accessors at the
// end of the class return references to these two tables, which live as long as the program.
const Type::MemberTable couple_members = {couple_entries, std::uint32_t(std::size(couple_entries))};
const Type::MemberTable document_members = {document_entries,
                                            std::uint32_t(std::size(document_entries))};

// Image documents are never built by scripts.
RuntimeError not_buildable(ZubScriptableObject*, std::uint32_t, ZubInterpretStack&, ZubVariant&,
                           std::uint32_t, bool)
{
    // Only a bare code is returned, so a description left on the thread by an earlier failure is
    // dropped rather than read as the reason for this one.
    ZubError::clear_thread_description();
    return 1002;
}

// Both handler slots get `not_buildable`, so either way in ends with 1002.
const ZubInterpreter::SObjectDesc script_objects[] = {
    {zub_static_str("ImageDocument"), 1, 2, not_buildable, not_buildable, 1,
     zub_static_str("ImageDocument"), nullptr, nullptr, 0, nullptr, 0, nullptr},
};
// Each class extends the general script class of the same role and adds no entries of its own. All
// three use the plain `ZubInterpretObject` as their C++ class.
const ZubInterpreter::SClassDesc script_classes[] = {
    {zub_static_str("ImageDocument"), zub_static_str("Document"), wxCLASSINFO(ZubInterpretObject),
     nullptr, 0},
    {zub_static_str("ImageDocument.View"), zub_static_str("View"), wxCLASSINFO(ZubInterpretObject),
     nullptr, 0},
    {zub_static_str("ImageDocument.Coordinator"), zub_static_str("Coordinator"),
     wxCLASSINFO(ZubInterpretObject), nullptr, 0},
};
const ZubInterpreter::SModuleDesc script_module = {
    script_objects, std::uint32_t(std::size(script_objects)), script_classes,
    std::uint32_t(std::size(script_classes))};

// Null until the GUI layer registers a factory, so it must be tested before a call, as
// `get_options_panel_provider` does. Being constant-initialised, it is ready before any static
// constructor runs.
ZPVindleImageDocumentType::PanelProviderFactory panel_factory = nullptr;

// Reads up to the terminating zero, so the argument must be a zero-terminated text of ASCII
// characters.
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// Gathers what the base class needs to know about this type. It is a free function using only data
// of this namespace, so the constructor can call it before any part of the object exists.
Type::SDefinition definition()
{
    Type::SDefinition d;
    d.name = fnImageOptionsKey();
    d.document_label = zub_translate("Image Document");
    d.editor_label = zub_translate("Image Viewer");
    d.mime_pattern = ascii("image/*");
    d.document_class_name = wxS("ZPVindleImageDocument");
    d.comparison_options_class = wxCLASSINFO(ZPVDImageDiffOptions);
    d.extra_base_statistics = couple_members;
    d.extra_document_statistics = document_members;
    // Passed by address, as is the command table below, so both must stay at namespace scope; a
    // local object would leave a dangling pointer.
    d.script_module = &script_module;
    d.commands = image_commands;
    d.command_count = std::int32_t(std::size(image_commands));
    d.recognizer_factory = &ZPVindleImageRecognizer::new_recog;
    d.recognizer_order = 100;
    d.recognizer_parameter = 2;
    return d;
}

// Null when the image services cannot be had. The reason is dropped because the recogniser needs
// only a yes or no; `prepare_document_class` calls `fnImageServices` itself to keep the text.
const SZPVindleImageServices* services()
{
    std::string error;
    return fnImageServices(error);
}
} // namespace

ZPVindleImageDocumentType::ZPVindleImageDocumentType() : ZPVindleDocumentType(definition()) {}

ZPVindleImageDocumentType& ZPVindleImageDocumentType::instance()
{
    // Built when control first passes here, and the same object is returned from then on.
    static ZPVindleImageDocumentType type;
    return type;
}

// The last registration wins, and null takes the factory away again.
void ZPVindleImageDocumentType::set_options_panel_factory(PanelProviderFactory factory)
{
    panel_factory = factory;
}

bool ZPVindleImageDocumentType::accepts_activity(bool, const SMergeDocumentActivity& activity,
                                                 const SZPVindleAllDocumentsOptions* options,
                                                 bool& refuse_for_good) const
{
    // Set before the early return, so that viewing leaves it false whatever the caller passed in.
    refuse_for_good = false;
    if (activity.kind == SMergeDocumentActivity::kind_view)
        return true;
    // Stands in both when there is no option set and when the set holds no image options.
    static const ZPVDImageDiffOptions defaults;
    const ZPVDImageDiffOptions* found = options ? fnGetImageDiffOptionsOfSet(*options) : nullptr;
    const ZPVDImageDiffOptions& image = found ? *found : defaults;
    // Kinds and formats not matched below keep this false. An HTML export with `use_for_reports`
    // off likewise ends with a false result and `refuse_for_good` true.
    bool accepted = false;
    if (activity.kind == SMergeDocumentActivity::kind_merge)
        accepted = image.use_for_unattended_merge;
    else if (activity.kind == SMergeDocumentActivity::kind_export &&
             (activity.format == merge_format_xml || activity.format == merge_format_html))
        accepted = image.use_for_reports;
    refuse_for_good = !accepted;
    return accepted;
}

ZubSmartPtr<IZPPanelProvider> ZPVindleImageDocumentType::get_options_panel_provider() const
{
    return panel_factory ? panel_factory() : ZubSmartPtr<IZPPanelProvider>();
}

ZubError ZPVindleImageDocumentType::prepare_document_class() const
{
    std::string error;
    if (fnImageServices(error))
        return ZubError();
    // The loader's text replaces $0 in the translated message and is passed with its length as
    // UTF-8.
    return ZubError(1001, zub_translate("pictures cannot be compared: $0"),
                    ZubDescStr(error.data(), error.size(), ZubEnc::utf8));
}

const ZPVindleDocumentType::SCommandEntry* ZPVindleImageDocumentType::get_command_table(int& count)
{
    count = int(std::size(image_commands));
    return image_commands;
}

const ZPVindleDocumentType::MemberTable& ZPVindleImageDocumentType::get_couple_statistics_members()
{
    return couple_members;
}

const ZPVindleDocumentType::MemberTable& ZPVindleImageDocumentType::get_document_statistics_members()
{
    return document_members;
}

// ---- Recogniser --------------------------------------------------------------------------------

int ZPVindleImageRecognizer::recognize_name(const CZUBFileName& name, const ZubMime::SHints&,
                                            EConfidence& confidence, ZubDescStr& mime) const
{
    const SZPVindleImageServices* image = services();
    if (!image)
        return ZubError(1111).code();
    // Suffixes go first, so that the extension compared is the picture's and not one added by
    // version control.
    ZubDescStr extension = ZubMime::strip_version_control_suffixes(name).GetExtension(false);
    // A name without an extension skips the search and ends at 1111.
    if (!extension.is_empty() && extension.to_lower())
        for (const ZPPictureCodecs::SHandler& handler : image->list_handlers())
            if (handler.extension.compare(extension, 1) == 0)
            {
                // Handler order decides when several share an extension, since the first match
                // returns at once.
                confidence = Probable;
                mime = handler.mime_type;
                return 0;
            }
    ZubError::clear_thread_description();
    return 1111;
}

int ZPVindleImageRecognizer::recognize_content(ZubByteStream& stream, const ZubMime::SHints& hints,
                                               EConfidence& confidence, ZubDescStr& mime) const
{
    std::vector<unsigned char> buffer;
    try
    {
        buffer.resize(8192);
    }
    catch (const std::bad_alloc&)
    {
        // Turns the allocation failure into the library's own error type.
        throw ZubError(1024);
    }
    std::uint64_t got = 0;
    // A failed read counts as empty content and is refused below.
    if (!stream.read_some(0, buffer.data(), buffer.size(), got))
        got = 0;
    const SZPVindleImageServices* image = services();
    // The null test must precede the call through `image`. Only the bytes read are passed on: a
    // 300-byte stream gives 300, not the zero-filled rest of the buffer.
    if (!image || got == 0 || !image->can_read(buffer.data(), std::size_t(got)))
    {
        // Unlike `recognize_name`, this refusal writes the confidence; `mime` stays as it was.
        confidence = NotRecognized;
        ZubError::clear_thread_description();
        return 1111;
    }
    // Set before the call below, which changes them only on a match.
    confidence = Probable;
    mime = ascii("image/*");
    return recognize_name(hints.name, hints, confidence, mime);
}
