// The image comparison document: state, set-up, loading and the couples' comparisons,
// statistics, the views' services and reopening.
#include "pallwick/vindle/src/imagedocument/ZPVindleImageDocument.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/images/ZPPictureCodecs.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPDiffCoordinator.h"
#include "pallwick/vindle/src/document/ZPProcessedFilters.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/imagedocument/ZPVindleImageDocumentType.h"

#include <cstdio>
#include <iterator>
#include <utility>

// Holds up to three pictures, one per role, and compares them in pairs called couples.
// load_sources converts and fetches the sources, reads each role with load_role_image, then calls
// compute_differences, which runs compute_couple on the couples the current view type needs.
// Pictures, results, load states and source caches all live in m_state, and a couple whose result
// image is valid counts as up to date. Changes to an offset, a scale, a source or the view type
// therefore first empty the result images they affect and then compute or load again. Problems
// with a single picture are stored with its role, while other failures come back as codes of 1000
// and above.
wxIMPLEMENT_DYNAMIC_CLASS(ZPVindleImageDocument, ZPVindleFileBasedDocument);

namespace
{
// Only the pointer is kept, so the registered type has to outlive its use by the documents. While
// it is null, get_document_type looks the type up by name.
const ZPVindleDocumentType* g_image_type = nullptr;

// Per couple, the first and the second role.
constexpr std::int32_t couple_roles[3][2] = {{2, 0}, {2, 1}, {0, 1}};

constexpr int load_error_code = 1001;

bool is_failure(const ZubDescriptiveError& error)
{
    return error.code() >= 1000;
}

ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// Role 2 belongs to couples 0 and 1, role 0 to couples 0 and 2, and role 1 to couples 1 and 2.
// kRoleUndefined matches every couple, which is how callers reset all of them.
bool involves_role(std::int32_t couple, std::int32_t role)
{
    return role == kRoleUndefined || couple_roles[couple][0] == role ||
           couple_roles[couple][1] == role;
}

// Everything of a source cache but its description pointer, between two caches.
void exchange_caches(SSourceCachedInformation& a, SSourceCachedInformation& b)
{
    SSourceCachedInformation kept;
    kept.assign(a);
    a.assign(b);
    b.assign(kept);
}

// The role records change places by moves: the destination takes the flag and the error,
// the source is left unloaded without error.
void exchange_role_states(ZPVindleImageDocument::SImageSourceState& a,
                          ZPVindleImageDocument::SImageSourceState& b)
{
    ZPVindleImageDocument::SImageSourceState kept = std::exchange(a, {});
    a = std::exchange(b, {});
    b = std::move(kept);
}
} // namespace

// ---- Pictures of a role ------------------------------------------------------------------------

wxSize SVDImageInfo::get_size() const
{
    if (!image.is_ok())
        return wxSize(0, 0);
    return wxSize(image.width(), image.height());
}

wxSize SVDImageInfo::get_scaled_size() const
{
    if (!image.is_ok())
        return wxSize(0, 0);
    // A pixel count of zero or more is taken as it is; a negative one means the factor decides.
    // The product is cut off, not rounded: a width of 101 with factor 0.5 gives 50.
    auto dimension = [](const ZPImagesDiff::SScaleSpec& spec, int size)
    { return spec.pixels >= 0 ? spec.pixels : static_cast<int>(size * spec.factor); };
    return wxSize(dimension(scale.width, image.width()), dimension(scale.height, image.height()));
}

// ---- State -----------------------------------------------------------------------------------

ZPVindleImageDocument::SImageDocState::SImageDocState()
    : options(new ZPVindleDocument::SFullDocOptions())
{
    sources_cache.allocate(kRoleCount);
    // Each cache refers to its role's description inside the options object created above, so that
    // object must stay in place as long as the caches use those pointers.
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        sources_cache[role].description = &options->options.get_source_w(role);
}

// Gives null when there is no options object or it has no options set; current_options turns that
// into defaults.
ZPVDImageDiffOptions* ZPVindleImageDocument::SImageDocState::get_options() const
{
    return options && options->alldocs_options
               ? fnGetImageDiffOptionsOfSet(*options->alldocs_options)
               : nullptr;
}

// The couple indexes the table directly without a range check, so it must be 0 to 2. The first
// role is the reference side of the comparison: couple 2 compares role 1 against role 0.
std::int32_t ZPVindleImageDocument::first_role(std::int32_t couple)
{
    return couple_roles[couple][0];
}

std::int32_t ZPVindleImageDocument::second_role(std::int32_t couple)
{
    return couple_roles[couple][1];
}

void ZPVindleImageDocument::set_image_document_type(const ZPVindleDocumentType* type)
{
    g_image_type = type;
}

const ZPVindleDocumentType::MemberTable& ZPVindleImageDocument::get_couple_statistics_members()
{
    return ZPVindleImageDocumentType::get_couple_statistics_members();
}

const ZPVindleDocumentType::MemberTable& ZPVindleImageDocument::get_document_statistics_members()
{
    return ZPVindleImageDocumentType::get_document_statistics_members();
}

ZPVindleImageDocument::ZPVindleImageDocument() = default;

// The clean-up is called from this destructor because virtual calls made here still reach this
// class's overrides; in a base class destructor they no longer would.
ZPVindleImageDocument::~ZPVindleImageDocument()
{
    kill_before_destruction();
}

// ---- Set-up ----------------------------------------------------------------------------------

int ZPVindleImageDocument::initialize_document(ZPVindleApp* application, const SOptions& options,
                                               ZPSourcesCache* caches,
                                               const SZPVindleAllDocumentsOptions* set,
                                               const SMergeDocumentActivity& activity,
                                               bool sub_document, bool transfer,
                                               NQUserInterface* ui)
{
    setup_document(application, activity, sub_document);
    SOptions& mine = get_document_options_w();
    mine.gui_type = fnChangeGuiTypeMode(options.gui_type, true);
    // The options are copied field by field, since some must not be taken over as they are: the
    // view type passes through fnChangeGuiTypeMode and the document type is this document's own.
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        mine.get_source_w(role) = options.get_source(role);
    mine.container_document = options.container_document;
    mine.export_options = options.export_options;
    mine.export_values[0] = options.export_values[0];
    mine.export_values[1] = options.export_values[1];
    mine.document_type = get_document_type();
    // Copied member by member: each cache stays attached to this document's description of
    // its role (a moved cache would point at the caller's).
    if (caches)
        for (std::int32_t role = 0; role < kRoleCount && std::uint32_t(role) < caches->nb_elem(); ++role)
            m_state.sources_cache[role].assign((*caches)[role]);
    set_diff_options_from_application(set, true, transfer, ui);
    return 0;
}

const ZPVindleDocumentType* ZPVindleImageDocument::get_document_type() const
{
    return g_image_type ? g_image_type : ZPVindleDocumentType::find_by_name(fnImageOptionsKey());
}

// The configuration and the caches are ignored: whatever the sources contain, an image document
// keeps the image type.
const ZPVindleDocumentType* ZPVindleImageDocument::resolve_document_type(
    const IZPConfigurationObject*, NQUserInterface*, CZUBList<SSourceCachedInformation*>&)
{
    return get_document_type();
}

ZubDescStr ZPVindleImageDocument::get_class() const
{
    return ascii("ImageDocument");
}

// Decides whether compute_differences compares anything; with other view types the pictures are
// loaded but no couple is computed.
bool ZPVindleImageDocument::is_comparing_gui_type() const
{
    const std::int32_t gui = get_gui_type_value();
    return gui == gui_type_diff2 || gui == gui_type_diff3 || gui == gui_type_merge2 ||
           gui == gui_type_merge3;
}

bool ZPVindleImageDocument::is_three_way() const
{
    const std::int32_t gui = get_gui_type_value();
    return gui == gui_type_diff3 || gui == gui_type_merge3;
}

const ZPVDImageDiffOptions& ZPVindleImageDocument::current_options() const
{
    // One shared default record stands in when the document has no options. Otherwise the
    // reference points into the options set itself, so it should be used at once rather than
    // stored.
    static const ZPVDImageDiffOptions defaults;
    const ZPVDImageDiffOptions* options = m_state.get_options();
    return options ? *options : defaults;
}

// ---- Loading ---------------------------------------------------------------------------------

ZubError ZPVindleImageDocument::load_sources(NQUserInterface* ui)
{
    // Makes repeated calls cheap. The flag is cleared by reset_role, unload_input_files,
    // change_source and change_gui_type, after which the next call loads again.
    if (m_state.sources_loaded)
        return ZubError();
    // Converters run before the fetch and the reading, because load_role_image prefers a converted
    // file over the local copy and the original.
    if (const int code = apply_source_converters(ui); code >= 1000)
        return ZubError(code);
    SSourceCachedInformation* caches[kRoleCount];
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        caches[role] = &m_state.sources_cache[role];
    if (const int code = fnFetchSourcesLocally(caches, kRoleCount, ui); code >= 1000)
        return ZubError(code);
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        if (has_role(role) && has_side(role))
            if (const int code = load_role_image(role, ui); code >= 1000)
                return ZubError(code);
    // Set before comparing, so a failed comparison is reported but does not cause the pictures to
    // be read again.
    m_state.sources_loaded = true;
    return compute_differences(ui, false);
}

// Returns a failure only when fetching fails as a whole. A source or picture that can't be read is
// recorded in the role's load_error and the result is still 0, so the other roles go on loading.
int ZPVindleImageDocument::load_role_image(std::int32_t role, NQUserInterface* ui)
{
    SSourceCachedInformation& cache = m_state.sources_cache[role];
    // The converted file comes first, then the local copy, then the address in the source
    // description.
    ZPUrlPtr url = cache.converted_url ? ZPUrlPtr(cache.converted_url.pointer())
                   : cache.local_copy_url ? ZPUrlPtr(cache.local_copy_url.pointer())
                   : cache.description ? cache.description->url
                                       : ZPUrlPtr();
    SImageSourceState& state = m_state.sources[role];
    // A role that failed earlier is also marked as loaded, so it is not tried again until
    // reset_role or unload_input_files clears its state. A role without address stays unloaded.
    if (!url || state.loaded)
        return 0;
    SSourceCachedInformation* single[1] = {&cache};
    if (const int code = fnFetchSourcesLocally(single, 1, ui); code >= 1000)
        return code;
    // An error left by the fetch or a converter becomes the role's error, and no attempt is made
    // to decode the file.
    if (cache.load_error.code() != 0)
    {
        state.load_error = cache.load_error;
    }
    else
    {
        // The local copy made just now is what is read.
        if (!cache.converted_url && cache.local_copy_url)
            url = cache.local_copy_url.pointer();
        try
        {
            (void)cache.update_file_metadata(IZPDCVFSUrl::bind(*url).pointer(), ui);
        }
        catch (const ZubError&)
        {
            // The metadata is not needed to show the picture, so a failure here is ignored. Its
            // description is cleared so that it can't be mistaken for the explanation of a later
            // error.
            ZubError::clear_thread_description();
        }
        ZubDescStr messages;
        const ZPPicture picture = ZPPictureCodecs::load_file(ZubDescStr(url->get_path()), messages);
        if (picture.is_ok())
        {
            m_state.infos.infos[role].image = picture;
            // The prepared picture was made from the previous image, so it must go when a new one
            // arrives.
            m_state.infos.infos[role].prepared_image = ZPPicture();
        }
        else
        {
            // With the codec message "bad header" the untranslated error reads "could not load
            // image. Because of following error: bad header"; without a message the second
            // sentence is left out.
            const ZubDescStr because =
                messages.is_empty()
                    ? ZubDescStr(ZubEnc::utf8)
                    : zub_translate("Because of following error: $0").parameterize(messages);
            state.load_error = ZubDescriptiveError(
                load_error_code, zub_translate("could not load image. $0").parameterize(because));
        }
    }
    // Means that loading was attempted, not that it succeeded. Code that needs the picture also
    // has to check load_error, as compute_couple does.
    state.loaded = true;
    cache.release_stream();
    return 0;
}

ZubError ZPVindleImageDocument::compute_differences(NQUserInterface*, bool reload)
{
    if (is_comparing_gui_type())
    {
        // Three-way views need couples 0, 1 and 2; two-way views need only couple 2, roles 0 and
        // 1. The first failing couple ends the loop, and the coordinators are then not reloaded.
        const std::int32_t first = is_three_way() ? 0 : 2;
        for (std::int32_t couple = first; couple < kCoupleCount; ++couple)
            if (const int code = compute_couple(couple); code >= 1000)
                return ZubError(code);
    }
    if (reload)
        reload_coordinators();
    return ZubError();
}

int ZPVindleImageDocument::compute_couple(std::int32_t couple)
{
    SVDDiffedImageInfos::SCouple& c = m_state.infos.couples[couple];
    // A valid result image marks the couple as up to date. Anything that changes an input has to
    // empty that image, or the old result is kept.
    if (c.result.image.is_ok())
        return 0;
    const ZPVDImageDiffOptions& options = current_options();
    ZPImagesDiff::SDiffParameters parameters;
    parameters.style = options.style;
    parameters.offset_x = c.offset_x;
    parameters.offset_y = c.offset_y;
    for (int side = 0; side < 2; ++side)
    {
        const std::int32_t role = couple_roles[couple][side];
        const SImageSourceState& state = m_state.sources[role];
        // A missing or unreadable side is not an error of the comparison: the couple is skipped
        // and 0 is returned, so the remaining couples are still computed.
        if (!state.loaded || is_failure(state.load_error))
            return 0;
        parameters.scale[side] = m_state.infos.infos[role].scale;
    }
    SVDImageInfo& reference = m_state.infos.infos[couple_roles[couple][0]];
    SVDImageInfo& compared = m_state.infos.infos[couple_roles[couple][1]];
    // Lends the prepared pictures of both roles to the comparison for the duration of the call.
    c.result.side_images[0] = &reference.prepared_image;
    c.result.side_images[1] = &compared.prepared_image;
    const int code = ZPImagesDiff::compare_images(reference.image, compared.image,
                                                  options.diff_options, parameters, c.result);
    // The slots point into role records that may change places.
    c.result.side_images[0] = nullptr;
    c.result.side_images[1] = nullptr;
    // Tested only after the two pointers are cleared, so they do not survive a failed comparison
    // either. The couple's state changes only on success.
    if (code >= 1000)
        return code;
    m_state.couple_state[couple] =
        c.result.are_images_identical() ? couple_identical : couple_different;
    return 0;
}

// Empties only the result image, which is what compute_couple tests; the offsets of the couple are
// kept.
void ZPVindleImageDocument::reset_couple_images(std::int32_t role)
{
    for (std::int32_t couple = 0; couple < kCoupleCount; ++couple)
        if (involves_role(couple, role))
            m_state.infos.couples[couple].result.image = ZPPicture();
}

// Also returns the role's scale to its default. The other roles keep their pictures and loaded
// marks, so the next load_sources reads only this role again. An index out of range is ignored.
void ZPVindleImageDocument::reset_role(std::int32_t role)
{
    if (role < 0 || role >= kRoleCount)
        return;
    m_state.sources[role] = SImageSourceState();
    m_state.infos.infos[role] = SVDImageInfo();
    reset_couple_images(role);
    m_state.sources_loaded = false;
}

void ZPVindleImageDocument::unload_input_files()
{
    for (SImageSourceState& state : m_state.sources)
        state = SImageSourceState();
    // Replaces the whole record, so scales and couple offsets are lost together with the pictures.
    // The source caches are not touched.
    m_state.infos = SVDDiffedImageInfos();
    m_state.sources_loaded = false;
}

// Drops what was derived from the pictures but keeps the pictures themselves and their loaded
// marks, so the comparisons can be redone without reading files.
void ZPVindleImageDocument::full_reset_document_state()
{
    reset_couple_images(kRoleUndefined);
    for (SVDImageInfo& info : m_state.infos.infos)
        info.prepared_image = ZPPicture();
}

bool ZPVindleImageDocument::involves_new_differentiation(const SZPVindleAllDocumentsOptions& a,
                                                         const SZPVindleAllDocumentsOptions& b) const
{
    // Filters applied while loading can change what is read, so a difference there is enough
    // without looking at the image options.
    if (a.shared_options_cache.filters.loading_filters_differ(b.shared_options_cache.filters))
        return true;
    const ZPVDImageDiffOptions* x = fnGetImageDiffOptionsOfSet(a);
    const ZPVDImageDiffOptions* y = fnGetImageDiffOptionsOfSet(b);
    // When one set lacks image options the answer is true; when both lack them there is nothing to
    // differ and it is false.
    if (!x || !y)
        return x != y;
    // Compares the full records, so a change that concerns reports only, such as the summary
    // switch, also counts.
    return !(*x == *y);
}

// ---- State queries -------------------------------------------------------------------------

bool ZPVindleImageDocument::is_in_fully_solved_state(SNQUserSettings*, NQUserInterface*)
{
    if (!m_state.sources_loaded)
        return false;
    // Tests for "different" rather than for "identical", so a couple that was never compared, for
    // instance because a side failed to load, does not prevent the solved state.
    if (m_state.couple_state[2] == couple_different)
        return false;
    return !is_three_way() || (m_state.couple_state[0] != couple_different &&
                               m_state.couple_state[1] != couple_different);
}

// The result is true in every case, and error is written only for a role the document has. The
// caller should pass in an error object that already holds the value it wants for other roles.
bool ZPVindleImageDocument::get_side_load_error(std::int32_t role, ZubDescriptiveError& error) const
{
    if (has_role(role))
        error = m_state.sources[role].load_error;
    return true;
}

// The mode can't be changed: asking for the one already in force succeeds, and asking for the
// other gives 1091.
ZubError ZPVindleImageDocument::set_read_only_mode(bool read_only, NQUserInterface*)
{
    return read_only == is_read_only() ? ZubError() : ZubError(1091);
}

// Every format is refused with 1091. For a bitmap the thread's error description is cleared as
// well, so the code comes back without an explanation.
int ZPVindleImageDocument::import_source_data(std::int32_t, NQUserInterface*,
                                              std::int32_t data_format, wxObject*)
{
    if (data_format != wxDF_BITMAP)
        return ZubError(1091, ascii("format not supported in ZPVindleImageDocument::import_source_data"))
            .code();
    ZubError::clear_thread_description();
    return 1091;
}

int ZPVindleImageDocument::test_conversion(std::int32_t, const SEncodingProperties&)
{
    return ZubError(1003, ascii("called conversion function on image document")).code();
}

ZubError ZPVindleImageDocument::write_in_place(SNQUserSettings*, NQUserInterface*)
{
    return ZubError(1091, zub_translate("no write support for binary documents"));
}

// ---- Statistics ------------------------------------------------------------------------------

ZubError ZPVindleImageDocument::get_comparison_summary(SComparisonSummary& summary,
                                                       NQUserInterface* ui)
{
    if (!m_state.sources_loaded)
    {
        // Without a user interface the summary is refused with 1028 and no description.
        if (!ui)
        {
            ZubError::clear_thread_description();
            return ZubError(1028);
        }
        if (const ZubError code = compute_differences(ui, true); code.code() >= 1000)
            return code;
    }
    // Replaced only after the early returns, so the caller's summary keeps its content when this
    // method fails.
    summary = SComparisonSummary();
    if (const ZPVindleDocumentType* type = get_document_type())
        summary.set_profile(type->get_statistics_profile());
    if (is_three_way())
    {
        add_couple_statistics(summary, 0);
        add_couple_statistics(summary, 1);
    }
    add_couple_statistics(summary, 2);
    return ZubError();
}

void ZPVindleImageDocument::add_couple_statistics(SComparisonSummary& summary,
                                                  std::int32_t couple) const
{
    const std::int32_t first = couple_roles[couple][0];
    const std::int32_t second = couple_roles[couple][1];
    // Both sides must be loaded without failure; otherwise no value at all is set for the couple,
    // which differs from reporting zeros.
    for (const std::int32_t role : {first, second})
        if (!has_role(role) || !m_state.sources[role].loaded ||
            is_failure(m_state.sources[role].load_error))
            return;
    // Gives each couple its own range of keys. The count of different pixels is stored under 4003
    // for couple 0, 14003 for couple 1 and 24003 for couple 2.
    const std::uint32_t base = std::uint32_t(couple) * 10000;
    const bool identical = m_state.couple_state[couple] == couple_identical;
    const ZPImagesDiff::SDiffResult& result = m_state.infos.couples[couple].result;
    const wxSize a = m_state.infos.infos[first].get_size();
    const wxSize b = m_state.infos.infos[second].get_size();
    // Widened before multiplying, since 50000 by 50000 pixels is 2500000000 and does not fit in a
    // 32-bit int.
    const std::int64_t canvas =
        result.image.is_ok() ? std::int64_t(result.image.width()) * result.image.height() : 0;
    // What is neither exact nor different is similar: on a 100 by 100 result with 9000 exact and
    // 400 different pixels, 600 remain. Without a result image the count is 0.
    const std::int64_t similar =
        result.image.is_ok() ? canvas - result.exact_pixels - result.different_pixels : 0;
    summary.set_value(base + 4000, identical ? 0 : 1);
    summary.set_value(base + 4001, identical ? 1 : 0);
    summary.set_value(base + 1, identical ? 0 : 1);
    summary.set_value(base + 3, identical ? 1 : 0);
    // Compares the sizes of the loaded pictures, not the scaled ones, so two pictures scaled to
    // the same size can still count as different in size.
    summary.set_value(base + 4002, a != b ? 1 : 0);
    summary.set_value(base + 4003, std::uint64_t(result.different_pixels));
    summary.set_value(base + 4004, std::uint64_t(similar));
    summary.set_value(base + 4005, std::uint64_t(result.exact_pixels));
}

// ---- Views' services -----------------------------------------------------------------------

std::uint64_t ZPVindleImageDocument::get_couple_offset(std::int32_t role, std::int32_t couple) const
{
    const SVDDiffedImageInfos::SCouple& c = m_state.infos.couples[couple];
    // The offset is stored as seen from the couple's first role, and the other side gets it
    // negated. An offset of (5, -3) in couple 2 is (5, -3) for role 0 and (-5, 3) for role 1.
    const bool first = couple_roles[couple][0] == role;
    const std::int32_t x = first ? c.offset_x : -c.offset_x;
    const std::int32_t y = first ? c.offset_y : -c.offset_y;
    // Packs y into the upper and x into the lower 32 bits. Going through the unsigned 32-bit type
    // keeps a negative x from spreading its sign into y: x = -1 and y = 2 give 0x00000002FFFFFFFF.
    return (std::uint64_t(std::uint32_t(y)) << 32) | std::uint32_t(x);
}

// The inverse of get_couple_offset: the values are given as seen from role and negated again for
// the second side, so reading them back for the same role returns them.
void ZPVindleImageDocument::set_couple_offset(std::int32_t role, std::int32_t couple,
                                              std::int32_t x, std::int32_t y)
{
    SVDDiffedImageInfos::SCouple& c = m_state.infos.couples[couple];
    const bool first = couple_roles[couple][0] == role;
    c.offset_x = first ? x : -x;
    c.offset_y = first ? y : -y;
    // Only this couple depends on the offset, so the others keep their results and the following
    // call passes over them. That call does not reload the coordinators.
    c.result.image = ZPPicture();
    (void)compute_differences(nullptr, false);
}

void ZPVindleImageDocument::set_role_scale(std::int32_t role, const ZPImagesDiff::SSideScale& scale)
{
    if (role < 0 || role >= kRoleCount)
        return;
    m_state.infos.infos[role].scale = scale;
    // The scale belongs to the role, so both couples it takes part in have to be computed again.
    reset_couple_images(role);
    const ZubError code = compute_differences(nullptr, true);
    // The method has no result, so a failure goes to the application's log; without an application
    // it is dropped.
    if (code.code() >= 1000 && get_application())
        get_application()->log_message(ZubDescriptiveError(code), false, wxString());
}

ZubDescStr ZPVindleImageDocument::get_couple_caption(std::int32_t page) const
{
    if (page == kOriginalsPage)
        return zub_translate("Original");
    if (page < 0 || page >= kCoupleCount)
        return ZubDescStr(ZubEnc::utf8);
    // Two switches choose the parts, joined by " / " when both are on, as in "9000< - 600~ - 400>
    // / PSNR=30 MSE=65.025": exact, similar and different pixels, then the measures. With both off
    // the caption is empty.
    const ZPImagesDiff::SDiffOptions& options = current_options().diff_options;
    const ZPImagesDiff::SDiffResult& result = m_state.infos.couples[page].result;
    std::string caption;
    char buffer[128];
    if (options.simple_diff_counters)
    {
        std::snprintf(buffer, sizeof buffer, "%lld< - %lld~ - %lld>",
                      static_cast<long long>(result.exact_pixels),
                      static_cast<long long>(result.get_similar_pixels_count()),
                      static_cast<long long>(result.different_pixels));
        caption = buffer;
    }
    if (options.compute_psnr)
    {
        if (!caption.empty())
            caption += " / ";
        std::snprintf(buffer, sizeof buffer, "PSNR=%g MSE=%g", result.psnr, result.mse);
        caption += buffer;
    }
    return utf8(caption);
}

ZubDescStr ZPVindleImageDocument::get_image_size_text(std::int32_t role) const
{
    // Gives an empty text for an unknown role or one without picture. The size shown is that of
    // the loaded picture, before scaling.
    if (role < 0 || role >= kRoleCount || !m_state.infos.infos[role].image.is_ok())
        return ZubDescStr(ZubEnc::utf8);
    const ZPPicture& image = m_state.infos.infos[role].image;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%d x %d)", image.width(), image.height());
    return utf8(buffer);
}

// ---- Options ---------------------------------------------------------------------------------

bool ZPVindleImageDocument::set_diff_options_from_application(const SZPVindleAllDocumentsOptions* options,
                                                              std::int32_t notify,
                                                              std::int32_t transfer,
                                                              NQUserInterface* ui)
{
    // The value returned comes from this step alone; the result of applying the options below is
    // not passed on. With null options only this step runs.
    const bool same_shared = forget_file_types_keeping_set(options, notify, transfer, ui);
    if (options)
        (void)apply_alldocs_options(*options, nullptr, m_state.sources_loaded, notify != 0,
                                    transfer != 0);
    return same_shared;
}

void ZPVindleImageDocument::change_output_options(const SOutputOptions& options, NQUserInterface*,
                                                  bool, bool)
{
    get_document_options_w().set_output_options(options);
}

// ---- Reopening -------------------------------------------------------------------------------

void ZPVindleImageDocument::swap_sides(std::int32_t first, std::int32_t second,
                                       NQUserInterface* ui)
{
    if (first < 0 || first >= kRoleCount || second < 0 || second >= kRoleCount || first == second)
        return;
    // Taken before the change, so that listeners of the event can see which options were in force
    // until now.
    const SOptions snapshot = get_document_options();
    get_document_options_w().swap_sources(first, second);
    // The caches go with their sources: each holds its file's converted output, local copy
    // and metadata, which a later reload of the role would read.
    exchange_caches(m_state.sources_cache[first], m_state.sources_cache[second]);
    // The loaded marks and errors move with the pictures, so nothing has to be read from disk
    // again after the swap.
    exchange_role_states(m_state.sources[first], m_state.sources[second]);
    std::swap(m_state.infos.infos[first], m_state.infos.infos[second]);
    // With three roles, any two of them touch all three couples, so every result is out of date.
    reset_couple_images(kRoleUndefined);
    notify_document_event(ZPVindleDocumentReopenedEvent(snapshot), false);
    (void)compute_differences(ui, true);
}

ZubError ZPVindleImageDocument::change_source(std::int32_t role,
                                              const SSourceDescription& description,
                                              NQUserInterface* ui)
{
    // Filled in by the call below. When it stays false the method ends before any picture or
    // result is dropped.
    bool reload_needed = false;
    if (const int code = update_source_description(role, description, true, ui, reload_needed);
        code >= 1000)
        return ZubError(code);
    if (!reload_needed)
        return ZubError();
    full_reset_document_state();
    m_state.sources_loaded = false;
    // Only the changed role loses its picture; the others are still marked as loaded, so
    // load_sources passes over them.
    reset_role(role);
    const SOptions snapshot = get_document_options();
    get_document_options_w().get_source_w(role) = description;
    // Without this, load_role_image would prefer the old source's converted file or local copy and
    // show the previous picture under the new description.
    m_state.sources_cache[role].reset();
    notify_document_event(ZPVindleDocumentReopenedEvent(snapshot), false);
    (void)load_sources(ui);
    // load_sources computes the differences without reloading the coordinators, so it is done
    // here. It happens even if loading failed, which lets the views show the new state.
    reload_coordinators();
    return ZubError();
}

int ZPVindleImageDocument::change_gui_type(std::int32_t gui_type, NQUserInterface* ui)
{
    // Unsaved work is dealt with first: if saving fails, the view type and the pictures are still
    // unchanged.
    if (must_be_saved())
        if (const ZubError checked = save_on_close(nullptr, ui, false); checked.code() >= 1000)
            return checked.code();
    // Captured before anything is reset, because the reload at the end restores it.
    const ZubSmartPtr<ZPVisualState> visual = save_visual_state();
    const SOptions snapshot = get_document_options();
    get_document_options_w().gui_type = gui_type;
    full_reset_document_state();
    m_state.sources_loaded = false;
    // Role 2 takes part only in couples 0 and 1, which are compared in three-way views, so its
    // picture is dropped when the type changes while roles 0 and 1 keep theirs.
    reset_role(2);
    notify_document_event(ZPVindleDocumentReopenedEvent(snapshot), false);
    return reload_with_visual_state(ui, visual.pointer());
}

// The typed null pointer selects the overload that takes a user interface, so this does not call
// itself. The result is discarded.
void ZPVindleImageDocument::change_gui_type(std::int32_t gui_type, bool)
{
    (void)change_gui_type(gui_type, static_cast<NQUserInterface*>(nullptr));
}

int ZPVindleImageDocument::change_encoding(bool loading, std::int32_t role,
                                           const SEncodingProperties& properties)
{
    SOptions& options = get_document_options_w();
    // kRoleUndefined changes all roles, while an index outside the range changes none and still
    // returns 0. The pictures are not reloaded, as encodings play no part in reading them here.
    for (std::int32_t r = 0; r < kRoleCount; ++r)
        if (role == kRoleUndefined || role == r)
        {
            SSourceDescription& d = options.get_source_w(r);
            if (loading)
                *d.loading_encoding = properties;
            else
                *d.saving_encoding = properties;
        }
    return 0;
}

ZubSmartPtr<IZPDCFileStream> ZPVindleImageDocument::get_side_binary_header_stream(std::int32_t role,
                                                                               NQUserInterface* ui)
{
    (void)load_sources(ui);
    ZubSmartPtr<IZPDCFileStream> stream;
    SSourceCachedInformation* cache = get_side_source_cache(role);
    // A role without a cache gives an empty stream, so callers must test the stream before
    // reading.
    if (!cache)
        return stream;
    const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro();
    // Default shared options used when the document has no options set; a named object keeps them
    // alive during the call below.
    const SZPVindleSharedDocumentsOptions none;
    SSourceCachedInformation::SFilteringKey key;
    key.document_type = get_document_type();
    key.as_sub_document = is_sub_document();
    if (cache->open_stream(stream, get_application(), ui, set ? set->shared_options_cache : none,
                           key, nullptr, 545)
            .code() >= 1000)
    {
        // Failure is reported only by the empty stream: the description is cleared so it does not
        // linger, and a stream that was partly set up is dropped.
        ZubError::clear_thread_description();
        stream.empty();
    }
    return stream;
}
