// ZPVindleImageDocument: the comparison document of pictures. Two roles (left, right) or three
// (with the ancestor) are decoded into pictures; each couple of roles (0 ancestor/left, 1
// ancestor/right, 2 left/right) is compared by the image difference engine into a difference
// image with its pixel counts, PSNR and MSE. The document keeps per role how its picture is
// scaled and per couple how the two pictures are shifted, which the image views change; it
// never merges and never writes a result.
//
// Headless: pictures are ZPPictures of the image library, so a run without windows compares
// images without initialising the GUI toolkit.
// Ownership: reference counted like every document; coordinators are not owned; pictures
// share their buffers with the engine and the views. Threads: main thread only.
#pragma once

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "pallwick/common/images/ZPImagesDiff.h"
#include "pallwick/common/images/ZPPicture.h"
#include "pallwick/vindle/src/document/ZPVindleFileBasedDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "pallwick/vindle/src/document/SReportFilesFolder.h"
#include "pallwick/vindle/src/imagedocument/ZPVDImageDiffOptions.h"

#include <cstdint>
#include <string>

class ZPVindleDocumentXmlExportOptions;

// One role's picture.
struct SVDImageInfo
{
    // The decoded picture; invalid until loaded.
    ZPPicture image;
    // The picture as the engine last prepared it (scaled, flattened); the engine reuses it
    // while its size fits.
    ZPPicture prepared_image;
    ZPImagesDiff::SSideScale scale;

    // (width, height) of `image` in pixels; (0, 0) for an invalid picture.
    wxSize get_size() const;
    // The displayed size: each dimension its scale's pixel count when 0 or more, else the
    // picture's dimension x the factor, truncated toward zero; (0, 0) for an invalid picture.
    wxSize get_scaled_size() const;
};

// The pictures of the roles and the results of the couples.
struct SVDDiffedImageInfos
{
    struct SCouple
    {
        ZPImagesDiff::SDiffResult result;
        // The first role's picture relative to the second's, in pixels of the scaled
        // pictures.
        std::int32_t offset_x = 0;
        std::int32_t offset_y = 0;
    };
    SVDImageInfo infos[kRoleCount];
    SCouple couples[3];
};

class ZPVindleImageDocument : public ZPVindleFileBasedDocument
{
public:
    // A couple's state: not computed (initial), identical or different.
    enum ECoupleState : std::int32_t
    {
        couple_different = 0,
        couple_identical = 1,
        couple_not_computed = 2
    };
    static constexpr std::int32_t kCoupleCount = 3;
    // The viewer's page of the original pictures (its couple pages are 0 to 2).
    static constexpr std::int32_t kOriginalsPage = 4;

    struct SImageSourceState
    {
        // Decoded, or tried: a role whose decoding failed is loaded with its error.
        bool loaded = false;
        ZubDescriptiveError load_error;
    };

    struct SImageDocState
    {
        SImageSourceState sources[kRoleCount];
        SVDDiffedImageInfos infos;
        ZubSmartPtr<ZPVindleDocument::SFullDocOptions> options;
        // Exactly four elements, element i attached to the description of role i.
        ZPSourcesCache sources_cache;
        bool sources_loaded = false;
        std::int32_t couple_state[kCoupleCount] = {couple_not_computed, couple_not_computed,
                                                   couple_not_computed};

        SImageDocState();
        // The image options of the options set in force; null without options set.
        ZPVDImageDiffOptions* get_options() const;
    };

    // The first (reference) and second role of a couple (0 to 2).
    static std::int32_t first_role(std::int32_t couple);
    static std::int32_t second_role(std::int32_t couple);

    // The type documents of this class answer (not owned). The image document type sets
    // itself here when it is made; tests set one of their own.
    static void set_image_document_type(const ZPVindleDocumentType* type);
    // The statistics members of image couples (4000 to 4005, 9900 sharing 4003's storage) and
    // of the whole document (9901), for the document type's profiles.
    static const ZPVindleDocumentType::MemberTable& get_couple_statistics_members();
    static const ZPVindleDocumentType::MemberTable& get_document_statistics_members();

    ZPVindleImageDocument();
    ~ZPVindleImageDocument() override;

    // ---- Set-up ---------------------------------------------------------------------------

    // The common set-up; the GUI type (as its view-only twin), the descriptions and the
    // output options of `options`; the image document type; `caches` element by element when
    // given; then the options set (set_diff_options_from_application with notify and
    // `transfer`). Returns 0.
    int initialize_document(ZPVindleApp* application, const SOptions& options,
                            ZPSourcesCache* caches, const SZPVindleAllDocumentsOptions* set,
                            const SMergeDocumentActivity& activity, bool sub_document,
                            bool transfer, NQUserInterface* ui);
    // initialize_document for the application: the activity's sub-document flag, with
    // transfer.
    ZubError initialize_new_document(ZPVindleApp* application, const SOptions& options,
                                     ZPSourcesCache* caches, const SZPVindleAllDocumentsOptions* set,
                                     const SMergeDocumentActivity& activity,
                                     NQUserInterface* ui) override
    {
        return initialize_document(application, options, caches, set, activity,
                                   activity.as_sub_doc, true, ui);
    }

    // ---- Loading and comparing --------------------------------------------------------------

    // Nothing once loaded. Otherwise the converters, the local copies, then every role the
    // presentation has is decoded (load_role_image) and the couples computed. The first
    // failure of the converters, the copies (1004 when cancelled) or a role's preparation.
    ZubError load_sources(NQUserInterface* ui);
    // Decodes one role once from its converted file, local copy or description URL. A
    // preparation or decoding failure is kept as the role's error (1001 "could not load
    // image. ..." with the decoder's messages), the role marked loaded all the same.
    // Returns 0, or the failure of the role's local copy (the role then stays unloaded).
    int load_role_image(std::int32_t role, NQUserInterface* ui);
    // Computes the invalidated couples of the GUI type (2 in two-way documents; 0, 1, 2 in
    // three-way ones) whose roles are loaded without error; with `reload_coordinators` the
    // coordinators' after-load steps follow. The engine's first failure (1024).
    ZubError compute_differences(NQUserInterface* ui, bool reload_coordinators) override;
    using ZPVindleFileBasedDocument::compute_differences;
    // Nothing while the couple's difference image is valid.
    int compute_couple(std::int32_t couple);
    // Invalidates the difference images of the couples of `role` (5: all three).
    void reset_couple_images(std::int32_t role);
    // The role unloaded without error, its pictures dropped and its scale reset; its couples
    // invalidated; the sources not loaded.
    void reset_role(std::int32_t role);

    // Every role unloaded, every picture, scale, result and offset reset; the couple states
    // stay.
    void unload_input_files() override;
    // Invalidates every couple and drops the prepared pictures (a new blanking colour must
    // flatten them again).
    void full_reset_document_state() override;
    bool involves_new_differentiation(const SZPVindleAllDocumentsOptions& a,
                                      const SZPVindleAllDocumentsOptions& b) const override;
    bool is_source_loaded(std::int32_t role) const override
    {
        return role >= 0 && role < kRoleCount && m_state.sources[role].loaded;
    }
    void empty_content(std::int32_t role) override { reset_role(role); }

    // ---- Views' services -----------------------------------------------------------------

    const SVDDiffedImageInfos& get_image_infos() const { return m_state.infos; }
    // The couple's offset seen from `role`: stored for the couple's first role, negated for
    // the other. x in the low 32 bits, y in the high ones.
    std::uint64_t get_couple_offset(std::int32_t role, std::int32_t couple) const;
    // Stores (x, y) seen from `role`, invalidates the couple and computes (no coordinator
    // reload; the code is dropped).
    void set_couple_offset(std::int32_t role, std::int32_t couple, std::int32_t x, std::int32_t y);
    // Stores the role's scale, invalidates its couples and computes with coordinator reload;
    // a failure goes to the application's log, without a message box.
    void set_role_scale(std::int32_t role, const ZPImagesDiff::SSideScale& scale);
    // Page 4: "Original"; a couple page: "exact< - similar~ - different>" with simple
    // counters, then " / PSNR=... MSE=..." when PSNR is computed.
    ZubDescStr get_couple_caption(std::int32_t page) const;
    // "(width x height)" of the role's decoded picture; empty for an invalid picture.
    ZubDescStr get_image_size_text(std::int32_t role) const;
    std::int32_t get_couple_state(std::int32_t couple) const { return m_state.couple_state[couple]; }
    const SImageDocState& get_state() const { return m_state; }

    // ---- Reopening ------------------------------------------------------------------------

    // Exchanges two roles: descriptions, source caches, role states and pictures with their
    // scales; every couple computed again (coordinators reloaded); event 2007 with the
    // options before.
    void swap_sides(std::int32_t first, std::int32_t second, NQUserInterface* ui);
    // A new source for the role: 0 and nothing sent when it changes nothing to load;
    // otherwise the role reset, event 2007, the sources loaded (failures stay in the roles'
    // errors) and the coordinators reloaded. The first failure of the source-change check.
    ZubError change_source(std::int32_t role, const SSourceDescription& description,
                           NQUserInterface* ui) override;
    // After the save-on-close check (its failure returned): the new GUI type, the ancestor
    // reset, event 2007, then the reload keeping the first coordinator's visual state.
    int change_gui_type(std::int32_t gui_type, NQUserInterface* ui);
    void change_gui_type(std::int32_t gui_type, bool flag) override;
    // Copies the properties into the loading or saving encoding of the role's description
    // (5: all four). 0.
    int change_encoding(bool loading, std::int32_t role, const SEncodingProperties& properties);
    // 1091 "no write support for binary documents".
    ZubError write_in_place(SNQUserSettings* settings, NQUserInterface* ui);
    // Loads, then the role's source stream through its cache (converters first) with the
    // document's type and sub-document flag; null when it cannot be opened (no message).
    ZubSmartPtr<IZPDCFileStream> get_side_binary_header_stream(std::int32_t role,
                                                               NQUserInterface* ui);

    // ---- Comparison files and reports -----------------------------------------------------
    // (ZPVindleImageSavedState.cpp, ZPVindleImageReport.cpp)

    // export_to_xml with a side-files folder set up from the target's URL.
    ZubError export_report(std::int32_t format, XmlSerializer& serializer,
                           XmlSerializer::Element root, const STargetDescription& target,
                           NQUserInterface* ui, ZPVindleDocumentXmlExportOptions* options) override
    {
        return export_to_xml(format, serializer, root, target.url, ui, options, nullptr);
    }
    // The options set as "session-options"; for a status file also, for each role whose
    // source is a temporary item (or lies in one) and loaded without failure, an element
    // "image" ("role" = the role key, "xml:content-encoding" = "base64") holding the file's
    // bytes in Base64. The first failure.
    int save_to_xml_inner(std::int32_t format, XmlSerializer& serializer,
                          XmlSerializer::Element root, NQUserInterface* ui) override;
    // Formats 1 and 2 only (else 1091 "format not supported for
    // ZPVindleImageDocument::load_from_xml_inner"): the options set from "session-options"
    // (its failure returned), checked as received options, then initialize_document with the
    // record; a status file's "image" elements each become a new private temporary ".png"
    // file (created exclusively, mode 0600) that is the source of its role ("role" absent:
    // 1116; not left, right, ancestor or result: 1090).
    int load_from_xml_inner(ZPVindleApp* application, std::int32_t format,
                            XmlSerializer& serializer, XmlSerializer::Element parent,
                            SZPVindleDocumentCreation& record, NQUserInterface* ui) override;
    // The image content of an XML or HTML report under `root` (which the frame opened):
    // 1003 "should not call to generate XML/HTML export for a single document." for a GUI
    // type that compares nothing; else "object-type" = "image-file", "statistics" = "yes" or
    // the title, the statistics, the "images" options and (unless statistics only) "details":
    // one "source" per role with its state, size, miniature and preview sizes and picture,
    // one "pair" per couple with its difference picture, PSNR and MSE. Pictures are PNG side
    // files in `folder`, or, without one, in a folder set up from `output` for the call.
    ZubError export_to_xml(std::int32_t format, XmlSerializer& serializer,
                           XmlSerializer::Element root, const ZPUrlPtr& output,
                           NQUserInterface* ui, ZPVindleDocumentXmlExportOptions* options,
                           SReportFilesFolder* folder);

    // ---- Overrides ------------------------------------------------------------------------

    // "ImageDocument".
    ZubDescStr get_class() const override;
    // 0 when `read_only` is what the GUI type is (show, diff2, diff3); else 1091.
    ZubError set_read_only_mode(bool read_only, NQUserInterface* ui) override;
    const ZPVindleDocumentType* get_document_type() const override;
    const ZPVindleDocumentType* resolve_document_type(const IZPConfigurationObject* options,
                                                      NQUserInterface* ui,
                                                      CZUBList<SSourceCachedInformation*>& caches) override;
    bool is_viewable() const override { return true; }
    bool is_able_to_merge() const override { return false; }
    bool is_loaded() const override { return m_state.sources_loaded; }
    ZubError load(NQUserInterface* ui) override { return load_sources(ui); }
    // Loaded and no computed couple of the GUI type is different.
    bool is_in_fully_solved_state(SNQUserSettings* settings, NQUserInterface* ui) override;
    // Loaded and not fully solved: a report run ends with 1 for different pictures.
    bool written_output_ends_as_different() override
    {
        return m_state.sources_loaded && !is_in_fully_solved_state(nullptr, nullptr);
    }
    // When the document has the role, `error` is the role's load error; always true.
    bool get_side_load_error(std::int32_t role, ZubDescriptiveError& error) const override;
    // 1028 (no message) while not loaded and without `ui`; with one, the couples are computed
    // first. Then the type's profile with the statistics of couples 0 and 1 (three-way) and 2.
    ZubError get_comparison_summary(SComparisonSummary& summary, NQUserInterface* ui) override;
    // Only bitmaps can be pasted or dropped: any other format fails with 1091 "format not
    // supported in ZPVindleImageDocument::import_source_data". A bitmap needs the image
    // document type's paste source, which is not there yet: 1091 too.
    int import_source_data(std::int32_t role, NQUserInterface* ui, std::int32_t data_format,
                           wxObject* data) override;
    // 1003 "called conversion function on image document".
    int test_conversion(std::int32_t role, const SEncodingProperties& properties) override;
    const ZubSmartPtr<SFullDocOptions>& get_full_document_options() const override
    {
        return m_state.options;
    }
    ZPSourcesCache* get_sources_cache() const override
    {
        return const_cast<ZPSourcesCache*>(&m_state.sources_cache);
    }
    // The base's step, then the options set applied (apply_alldocs_options, reloading or
    // computing again when loaded). The base's answer.
    bool set_diff_options_from_application(const SZPVindleAllDocumentsOptions* options,
                                           std::int32_t notify, std::int32_t transfer,
                                           NQUserInterface* ui) override;
    void change_output_options(const SOutputOptions& options, NQUserInterface* ui, bool flag_a,
                               bool flag_b) override;

private:
    bool is_comparing_gui_type() const;
    bool is_three_way() const;
    // The image options in force, the defaults without options set.
    const ZPVDImageDiffOptions& current_options() const;
    // Statistics of one couple whose two roles are loaded without error.
    void add_couple_statistics(SComparisonSummary& summary, std::int32_t couple) const;
    // The role's source path without extension ("/pictures/photo"); "image" without URL.
    std::string source_stem(std::int32_t role) const;
    // One "source" element of a report for `role`, its picture written into `folder`.
    int export_source(XmlSerializer& serializer, XmlSerializer::Element details,
                      std::int32_t role, SReportFilesFolder& folder, NQUserInterface* ui) const;

    SImageDocState m_state;

    wxDECLARE_DYNAMIC_CLASS(ZPVindleImageDocument);
};
