// The image comparison document over local pictures: couple states and statistics, load
// errors, offsets and scales, captions, reopening (swap, GUI type, source change), the side
// header stream and options changes.
#include "tests/pallwick/vindle/src/imagedocument/ImageDocumentFixture.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "pallwick/common/images/ZPPictureCodecs.h"

#include <wx/log.h>

#include <cstdio>
#include <fstream>

using namespace vindle_test;

namespace
{
// Runs the engine directly on two files, past the document, to give expected counts that no fixed
// number in the test has to state. A wrong return code is only reported, since a function with a
// result cannot use ASSERT.
ZPImagesDiff::SDiffResult engine_result(const std::string& a, const std::string& b,
                                        const ZPImagesDiff::SDiffOptions& options = {})
{
    ZubDescStr message;
    const ZPPicture pa = ZPPictureCodecs::load_file(text8(a), message);
    const ZPPicture pb = ZPPictureCodecs::load_file(text8(b), message);
    ZPImagesDiff::SDiffResult result;
    EXPECT_EQ(0, ZPImagesDiff::compare_images(pa, pb, options, {}, result));
    return result;
}

// Records what reaches the toolkit's log.
class LogLines : public wxLog
{
public:
    std::vector<std::string> lines;

protected:
    // wxLog has already put the line together when it calls this, so a line may hold more than the
    // message, a time stamp for example. Checks should search in it and not compare the whole.
    void DoLogTextAtLevel(wxLogLevel, const wxString& text) override
    {
        lines.push_back(text.utf8_string());
    }
};

std::string first_bytes(IZPDCFileStream* stream, std::size_t count)
{
    ZubByteStream bytes(stream, false);
    std::string out(count, '\0');
    std::uint64_t got = 0;
    // `got` is the number of bytes really read; the string is cut to it, so a short stream gives a
    // short string and not trailing zeros.
    bytes.read_some(0, out.data(), count, got);
    out.resize(std::size_t(got));
    return out;
}

// The low 32 bits hold the horizontal offset in two's complement: the first cast drops the upper
// half, the second restores the sign, so 0xFFFFFFFB becomes -5.
std::int32_t offset_x(std::uint64_t offset)
{
    return std::int32_t(std::uint32_t(offset));
}

// The high 32 bits hold the vertical offset. The shift is on an unsigned value and fills with
// zeros, so the sign comes back only with the last cast: 0xFFFFFFFD becomes -3.
std::int32_t offset_y(std::uint64_t offset)
{
    return std::int32_t(std::uint32_t(offset >> 32));
}
} // namespace

// Three two-way pairs go through one set of checks: equal pictures, seven changed pixels and two
// different sizes. A three-way document then shows that each couple reports in its own members.
TEST_F(ImageDocuments, CouplesAndTheirStatistics)
{
    const std::string a = picture("a.png", 30, 20, 1);
    const std::string same = picture("same.png", 30, 20, 1);
    const std::string changed = picture("changed.png", 30, 20, 1, 7);
    const std::string wide = picture("wide.png", 40, 12, 2);
    const ZPImagesDiff::SDiffResult changes = engine_result(a, changed);
    const ZPImagesDiff::SDiffResult sizes = engine_result(a, wide);
    ASSERT_EQ(7, changes.different_pixels);
    // The canvas of two sizes covers both.
    ASSERT_EQ(40 * 20, sizes.image.width() * sizes.image.height());
    struct SCase
    {
        std::string b;
        std::int32_t state;
        // The three pixel counts of a row share out the canvas. For equal pictures all 30 * 20 =
        // 600 are exact; for the two sizes the canvas has 800, and the similar ones are what is
        // left after the exact and the different.
        std::int64_t changed_files, dimensions, different, exact, similar;
    } cases[] = {
        {same, 1, 0, 0, 0, 30 * 20, 0},
        {changed, 0, 1, 0, 7, changes.exact_pixels, 0},
        {wide, 0, 1, 1, sizes.different_pixels, sizes.exact_pixels,
         40 * 20 - sizes.exact_pixels - sizes.different_pixels},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.b);
        auto document = open(gui_type_diff2, {a, c.b});
        ZPVindleDocument::SComparisonSummary summary;
        // Not loaded and no user interface to compute with.
        EXPECT_EQ(1028, document->get_comparison_summary(summary, nullptr).code());
        EXPECT_EQ("", pending_message());
        ASSERT_EQ(0, document->load(nullptr).code());
        EXPECT_TRUE(document->is_loaded());
        // State 1 is an identical couple, 0 a different one and 2 one with no result.
        EXPECT_EQ(c.state, document->get_couple_state(2));
        // A two-way document never computes couples 0 and 1.
        EXPECT_EQ(2, document->get_couple_state(0));
        EXPECT_EQ(2, document->get_couple_state(1));
        EXPECT_EQ(c.state == 1, document->is_in_fully_solved_state(nullptr, nullptr));
        ASSERT_EQ(0, document->get_comparison_summary(summary, nullptr).code());
        EXPECT_EQ(c.changed_files, member(summary, 24000));
        EXPECT_EQ(1 - c.changed_files, member(summary, 24001));
        EXPECT_EQ(c.changed_files, member(summary, 20001));
        EXPECT_EQ(1 - c.changed_files, member(summary, 20003));
        EXPECT_EQ(c.dimensions, member(summary, 24002));
        EXPECT_EQ(c.different, member(summary, 24003));
        EXPECT_EQ(c.different, member(summary, 29900));
        EXPECT_EQ(c.similar, member(summary, 24004));
        EXPECT_EQ(c.exact, member(summary, 24005));
        // -1 marks a member that the summary lacks. Member numbers step by 10000 from couple to
        // couple, so 4003 and 14000 belong to couples 0 and 1, which a two-way document leaves
        // out.
        for (std::uint32_t id : {4000u, 4003u, 14000u, 14005u, 1u, 10003u})
            EXPECT_EQ(-1, member(summary, id)) << id;
    }

    // Three ways: every couple, in its own members.
    auto three = open(gui_type_diff3, {a, changed, same});
    ASSERT_EQ(0, three->load(nullptr).code());
    // The sources are left, right and ancestor in that order. Couple 0 is ancestor and left,
    // couple 1 ancestor and right, couple 2 left and right; only `changed`, on the right, differs,
    // so only couple 0 is identical.
    EXPECT_EQ(1, three->get_couple_state(0));
    EXPECT_EQ(0, three->get_couple_state(1));
    EXPECT_EQ(0, three->get_couple_state(2));
    EXPECT_FALSE(three->is_in_fully_solved_state(nullptr, nullptr));
    ZPVindleDocument::SComparisonSummary summary;
    ASSERT_EQ(0, three->get_comparison_summary(summary, nullptr).code());
    EXPECT_EQ(1, member(summary, 4001));
    EXPECT_EQ(7, member(summary, 14003));
    EXPECT_EQ(7, member(summary, 24003));
    EXPECT_EQ(30 * 20, member(summary, 4005));
}

TEST_F(ImageDocuments, LoadErrorsAndTruncatedPictures)
{
    const std::string a = picture("a.png", 30, 20, 1);
    const std::string text = path("notes.png");
    run_pictures_script("text " + text);
    auto document = open(gui_type_diff2, {a, text});
    // A side that cannot be decoded does not fail the load: the call gives 0, both sides count as
    // loaded, and the failure waits in get_side_load_error().
    ASSERT_EQ(0, document->load(nullptr).code());
    EXPECT_TRUE(document->is_source_loaded(0));
    EXPECT_TRUE(document->is_source_loaded(1));
    EXPECT_EQ(2, document->get_couple_state(2));
    // With no result to reach for the broken side, state 2 counts as solved, unlike the state 0 of
    // a plain difference.
    EXPECT_TRUE(document->is_in_fully_solved_state(nullptr, nullptr));
    ZubDescriptiveError error;
    // The return value is true for a good side as well, so success is read from the code: 1001
    // here, 0 for side 0 further down.
    EXPECT_TRUE(document->get_side_load_error(1, error));
    EXPECT_EQ(1001, error.code());
    const std::string message = utf8_text(error.get_full_text());
    EXPECT_NE(std::string::npos,
              message.find("could not load image. Because of following error: "))
        << message;
    EXPECT_GT(message.size(), std::string("could not load image. Because of following error: ").size());
    ZubDescriptiveError fine;
    EXPECT_TRUE(document->get_side_load_error(0, fine));
    EXPECT_EQ(0, fine.code());
    // The framework sees the side incomplete: a command-line run ends with 255 on it.
    ZubDescriptiveError first;
    EXPECT_TRUE(document->get_completeness_error(first, &fnIsBlockingLoadError));
    EXPECT_EQ(1001, first.code());
    ZPVindleDocument::SComparisonSummary summary;
    ASSERT_EQ(0, document->get_comparison_summary(summary, nullptr).code());
    EXPECT_EQ(-1, member(summary, 24000));

    // A JPEG cut short still decodes, its missing rows filled.
    const std::string whole = picture("whole.jpg", 64, 48, 3);
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = file("cut.jpg", bytes.substr(0, bytes.size() / 2));
    auto truncated = open(gui_type_diff2, {whole, cut});
    ASSERT_EQ(0, truncated->load(nullptr).code());
    EXPECT_TRUE(truncated->get_side_load_error(1, error));
    // `error` still held 1001 from the document before, so 0 also shows that the call overwrites
    // it.
    EXPECT_EQ(0, error.code());
    EXPECT_EQ("(64 x 48)", utf8_text(truncated->get_image_size_text(1)));
    EXPECT_EQ(0, truncated->get_couple_state(2));
}

TEST_F(ImageDocuments, OffsetsAndScales)
{
    const std::string a = picture("a.png", 300, 201, 1);
    const std::string b = picture("b.png", 300, 201, 1, 5);
    const std::string c = picture("c.png", 300, 201, 1);
    auto document = open(gui_type_diff3, {a, b, c});
    ASSERT_EQ(0, document->load(nullptr).code());
    // `infos` is a reference and follows the document, while `before` holds picture copies that
    // share the pixel buffers. A couple whose buffer is still shared was not computed again.
    const SVDDiffedImageInfos& infos = document->get_image_infos();
    const ZPPicture before[3] = {infos.couples[0].result.image, infos.couples[1].result.image,
                                 infos.couples[2].result.image};

    // Couple 2 is left (first) against right (second).
    document->set_couple_offset(1, 2, 5, -3);
    // The offset is stored for the first side of the couple. Given for the second as (5, -3), it
    // is kept negated as (-5, 3), and get_couple_offset() turns the sign back for role 1.
    EXPECT_EQ(-5, infos.couples[2].offset_x);
    EXPECT_EQ(3, infos.couples[2].offset_y);
    EXPECT_EQ(-5, offset_x(document->get_couple_offset(0, 2)));
    EXPECT_EQ(3, offset_y(document->get_couple_offset(0, 2)));
    EXPECT_EQ(5, offset_x(document->get_couple_offset(1, 2)));
    EXPECT_EQ(-3, offset_y(document->get_couple_offset(1, 2)));
    // Only that couple is computed again, over the shifted canvas.
    EXPECT_TRUE(infos.couples[0].result.image.shares_buffer_with(before[0]));
    EXPECT_TRUE(infos.couples[1].result.image.shares_buffer_with(before[1]));
    EXPECT_FALSE(infos.couples[2].result.image.shares_buffer_with(before[2]));
    // The reference is cropped where its offset is negative.
    EXPECT_EQ(300, infos.couples[2].result.image.width());
    // The 3 rows of offset extend the canvas, 201 + 3 = 204, while the -5 across leaves the width
    // at 300.
    EXPECT_EQ(204, infos.couples[2].result.image.height());

    // A scale computes the role's couples again, with the coordinators reloaded.
    CountingCoordinator coordinator;
    document->register_coordinator(&coordinator);
    ZPImagesDiff::SSideScale scale;
    // The two directions are set in different ways, the width in pixels and the height as a
    // factor: 120 is taken as it is, and 201 * 0.5 = 100.5 gives 100.
    scale.width.pixels = 120;
    scale.height.factor = 0.5;
    const ZPPicture kept = infos.couples[1].result.image;
    document->set_role_scale(0, scale);
    EXPECT_EQ(1, coordinator.reloads);
    EXPECT_EQ(wxSize(120, 100), infos.infos[0].get_scaled_size());
    EXPECT_EQ(wxSize(300, 201), infos.infos[0].get_size());
    // Role 0 is the left side, which takes part in couples 0 and 2. Couple 1 joins the ancestor
    // and the right side, so it keeps its buffer.
    EXPECT_TRUE(infos.couples[1].result.image.shares_buffer_with(kept));
    EXPECT_EQ(wxSize(120, 100), wxSize(infos.infos[0].prepared_image.width(),
                                       infos.infos[0].prepared_image.height()));
    // These two were equal before the scale; now 120 x 100 meets 300 x 201.
    EXPECT_EQ(0, document->get_couple_state(0));

    // A failed computation is logged, without a message box.
    NQUserInterface* log_ui = app->get_user_interface();
    const bool chained = log_ui->get_chain_logging();
    // The pointer is handed over and not deleted here. `lines` is read only before the next
    // set_chained_log() puts another target in its place.
    LogLines* lines = new LogLines;
    log_ui->set_chained_log(lines);
    log_ui->do_chain_logging(true);
    ZPImagesDiff::STestSeams seams;
    seams.fail_canvas = true;
    // The engine is given the address of a local, and later comparisons could fail too while it is
    // set, so it is taken back right after the one call meant to fail.
    ZPImagesDiff::set_test_seams(&seams);
    scale.width.pixels = 60;
    document->set_role_scale(0, scale);
    ZPImagesDiff::set_test_seams(nullptr);
    // One line is logged although role 0 belongs to two couples.
    ASSERT_EQ(1u, lines->lines.size());
    EXPECT_NE(std::string::npos, lines->lines[0].find("Insufficient memory")) << lines->lines[0];
    log_ui->set_chained_log(new wxLogStderr);
    log_ui->do_chain_logging(chained);
    EXPECT_TRUE(ui.messages.empty());
    document->unregister_coordinator(&coordinator);

    SVDImageInfo invalid;
    invalid.scale = scale;
    EXPECT_EQ(wxSize(0, 0), invalid.get_scaled_size());
    EXPECT_EQ(wxSize(0, 0), invalid.get_size());
}

TEST_F(ImageDocuments, Captions)
{
    const std::string a = picture("a.png", 300, 201, 1);
    const std::string b = picture("b.png", 300, 201, 1, 5);
    auto document = open(gui_type_diff2, {a, b});
    ASSERT_EQ(0, document->load(nullptr).code());
    const ZPImagesDiff::SDiffResult& r = document->get_image_infos().couples[2].result;
    // 4 is none of the three couples, and gets a fixed text in place of counters.
    EXPECT_EQ("Original", utf8_text(document->get_couple_caption(4)));
    // The parts are exact, similar and different pixels. Of 300 * 201 = 60300 pixels 5 differ, so
    // with no similar ones the text would be "60295< - 0~ - 5>".
    const std::string counters = std::to_string(300 * 201 - 5 - r.get_similar_pixels_count()) +
                                 "< - " + std::to_string(r.get_similar_pixels_count()) + "~ - 5>";
    EXPECT_EQ(counters, utf8_text(document->get_couple_caption(2)));
    // Only the option changes, nothing is computed again: the caption is put together from the
    // options at the moment of the call.
    options_of(*document).diff_options.compute_psnr = true;
    char psnr[80];
    std::snprintf(psnr, sizeof psnr, " / PSNR=%g MSE=%g", r.psnr, r.mse);
    EXPECT_EQ(counters + psnr, utf8_text(document->get_couple_caption(2)));
    options_of(*document).diff_options.simple_diff_counters = false;
    // Skipping three characters drops " / ", which separates the PSNR part from the counters and
    // goes away with them.
    EXPECT_EQ(std::string(psnr + 3), utf8_text(document->get_couple_caption(2)));
    options_of(*document).diff_options.compute_psnr = false;
    EXPECT_EQ("", utf8_text(document->get_couple_caption(2)));

    EXPECT_EQ("(300 x 201)", utf8_text(document->get_image_size_text(0)));
    EXPECT_EQ("", utf8_text(document->get_image_size_text(2)));
}

// Each block has a document of its own. Recorders and coordinators live on the stack, so they are
// taken off the document before the block ends.
TEST_F(ImageDocuments, Reopening)
{
    const std::string a = picture("a.png", 30, 20, 1);
    const std::string b = picture("b.png", 40, 20, 2);
    const std::string c = picture("c.png", 30, 20, 1, 3);

    // Swapping moves pictures, prepared pictures, scales, role states and source caches.
    {
        auto document = open(gui_type_diff2, {a, b});
        ASSERT_EQ(0, document->load(nullptr).code());
        EventRecorder recorder;
        document->chain_watcher(&recorder.watcher, document.pointer());
        ZPImagesDiff::SSideScale scale;
        scale.width.pixels = 20;
        document->set_role_scale(0, scale);
        // This reference stays bound to slot 0, not to the file, so after the swap it shows what
        // the right side's cache held.
        SSourceCachedInformation& left_cache = document->get_sources_cache()->operator[](0);
        left_cache.mime_type = text8("image/x-left");
        // The copies share pixel buffers with the document, so sharing after the swap shows that
        // the pictures were moved and not read again.
        const ZPPicture left = document->get_image_infos().infos[0].image;
        const ZPPicture prepared = document->get_image_infos().infos[0].prepared_image;
        const ZPPicture difference = document->get_image_infos().couples[2].result.image;
        const SSourceDescription* left_description = left_cache.description;
        document->swap_sides(0, 1, nullptr);
        const SVDDiffedImageInfos& infos = document->get_image_infos();
        EXPECT_TRUE(infos.infos[1].image.shares_buffer_with(left));
        EXPECT_TRUE(infos.infos[1].prepared_image.shares_buffer_with(prepared));
        EXPECT_EQ(20, infos.infos[1].scale.width.pixels);
        // -1 is the width of a scale that is not set; side 1 had none, and it came over with its
        // picture.
        EXPECT_EQ(-1, infos.infos[0].scale.width.pixels);
        EXPECT_EQ(40, infos.infos[0].image.width());
        EXPECT_EQ(b, utf8_text(document->get_source(0).url->get_path()));
        // The caches follow their files and stay attached to their roles' descriptions.
        SSourceCachedInformation& right_cache = document->get_sources_cache()->operator[](1);
        EXPECT_EQ("image/x-left", utf8_text(right_cache.mime_type));
        EXPECT_EQ("", utf8_text(left_cache.mime_type));
        EXPECT_EQ(left_description, left_cache.description);
        EXPECT_EQ(&document->get_document_options().get_source(1), right_cache.description);
        EXPECT_TRUE(document->is_source_loaded(0) && document->is_source_loaded(1));
        // Every couple computed again, then 2007 with the options before.
        EXPECT_FALSE(infos.couples[2].result.image.shares_buffer_with(difference));
        EXPECT_TRUE(infos.couples[2].result.image.is_ok());
        ASSERT_EQ(std::vector<int>{2007}, recorder.events);
        EXPECT_EQ(a, utf8_text(recorder.reopened[0].get_source(0).url->get_path()));
        document->unchain_watcher(&recorder.watcher);
    }

    // Diff2 to diff3: the ancestor is read in the reload, the visual state kept.
    {
        // A third path may be given to a two-way document; it is kept but not read. With `a` as
        // left and ancestor and `c` on the right, the three-way state will be 1 for couple 0 and 0
        // for couple 1.
        auto document = open(gui_type_diff2, {a, c, a});
        ASSERT_EQ(0, document->load(nullptr).code());
        EXPECT_FALSE(document->is_source_loaded(2));
        CountingCoordinator coordinator;
        document->register_coordinator(&coordinator);
        EventRecorder recorder;
        document->chain_watcher(&recorder.watcher, document.pointer());
        // The save-on-close check comes first: cancelled, nothing changes.
        document->set_modified_state(true, 2);
        EXPECT_EQ(1004, document->change_gui_type(gui_type_diff3, &ui));
        EXPECT_EQ(1u, ui.questions.size());
        EXPECT_EQ(gui_type_diff2, document->get_gui_type_value());
        EXPECT_TRUE(document->is_loaded());
        // With the modified state off, the second attempt goes through; the events so far are
        // dropped, so that events[0] belongs to it.
        document->set_modified_state(false, 0);
        recorder.events.clear();
        EXPECT_EQ(0, document->change_gui_type(gui_type_diff3, &ui));
        EXPECT_EQ(gui_type_diff3, document->get_gui_type_value());
        EXPECT_TRUE(document->is_source_loaded(2));
        EXPECT_EQ(1, document->get_couple_state(0));
        EXPECT_EQ(0, document->get_couple_state(1));
        EXPECT_EQ(1, coordinator.restored);
        ASSERT_FALSE(recorder.events.empty());
        EXPECT_EQ(2007, recorder.events[0]);
        EXPECT_EQ(gui_type_diff2, recorder.reopened[0].gui_type);
        document->unchain_watcher(&recorder.watcher);
        document->unregister_coordinator(&coordinator);
    }

    // A new source: nothing for the same description; else the role read again.
    {
        auto document = open(gui_type_diff2, {a, b});
        ASSERT_EQ(0, document->load(nullptr).code());
        EXPECT_EQ(0, document->get_couple_state(2));
        EventRecorder recorder;
        document->chain_watcher(&recorder.watcher, document.pointer());
        // A copy, so being the same source is a matter of content and not of the object's address.
        const SSourceDescription same = document->get_source(1);
        EXPECT_EQ(0, document->change_source(1, same, &ui).code());
        EXPECT_TRUE(recorder.events.empty());
        SSourceDescription other;
        other.url = url(a);
        CountingCoordinator coordinator;
        document->register_coordinator(&coordinator);
        EXPECT_EQ(0, document->change_source(1, other, &ui).code());
        EXPECT_EQ(std::vector<int>{2007}, recorder.events);
        EXPECT_EQ(b, utf8_text(recorder.reopened[0].get_source(1).url->get_path()));
        // Both sides now show `a`, so the couple turns from different to identical, and the width
        // of side 1 goes from 40 to 30.
        EXPECT_EQ(1, document->get_couple_state(2));
        EXPECT_EQ(30, document->get_image_infos().infos[1].image.width());
        EXPECT_EQ(1, coordinator.reloads);
        document->unregister_coordinator(&coordinator);
        document->unchain_watcher(&recorder.watcher);

        // Unloading keeps the couple states; the read-only mode is the only mode.
        document->unload_input_files();
        EXPECT_FALSE(document->is_loaded());
        EXPECT_FALSE(document->get_image_infos().infos[0].image.is_ok());
        EXPECT_EQ(1, document->get_couple_state(2));
        // Leaving read-only mode is refused with 1091, while asking for the mode already in force
        // succeeds.
        EXPECT_EQ(1091, document->set_read_only_mode(false, nullptr).code());
        EXPECT_EQ(0, document->set_read_only_mode(true, nullptr).code());
        EXPECT_EQ(1091, document->write_in_place(nullptr, nullptr).code());
        EXPECT_EQ("no write support for binary documents", pending_message());
        EXPECT_EQ(1003, document->test_conversion(0, SEncodingProperties()));
        EXPECT_EQ(1091, document->import_source_data(0, nullptr, 1, nullptr));
        EXPECT_EQ("format not supported in ZPVindleImageDocument::import_source_data",
                  pending_message());
        SEncodingProperties latin;
        latin.encoding = ZubEnc::utf16_be;
        // With true and kRoleUndefined the loading encoding of all four roles changes; with false
        // and role 1 only the saving encoding of that role does, which is why role 0 is checked to
        // differ.
        EXPECT_EQ(0, document->change_encoding(true, kRoleUndefined, latin));
        EXPECT_EQ(0, document->change_encoding(false, 1, latin));
        for (std::int32_t role = 0; role < 4; ++role)
            EXPECT_EQ(ZubEnc::utf16_be, document->get_source(role).loading_encoding->encoding);
        EXPECT_EQ(ZubEnc::utf16_be, document->get_source(1).saving_encoding->encoding);
        EXPECT_NE(ZubEnc::utf16_be, document->get_source(0).saving_encoding->encoding);
    }

    // Given caches are copied, each staying attached to the document's own description.
    ZPSourcesCache given;
    given.allocate(4);
    // Each given cache points at this local, so a copy that kept the pointer instead of taking the
    // document's own would be caught by the address check below.
    SSourceDescription foreign;
    for (std::uint32_t role = 0; role < 4; ++role)
        given[role].description = &foreign;
    given[1].mime_type = text8("image/png");
    ZPVindleDocument::SOptions opening(gui_type_diff2);
    opening.get_source_w(0).url = url(a);
    opening.get_source_w(1).url = url(b);
    ZubSmartPtr<ZPVindleImageDocument> cached(new ZPVindleImageDocument());
    EXPECT_EQ(0, cached->initialize_document(app.get(), opening, &given, set.pointer(),
                                             view_usage(), false, false, nullptr));
    const SSourceCachedInformation& copied = (*cached->get_sources_cache())[1];
    EXPECT_EQ("image/png", utf8_text(copied.mime_type));
    EXPECT_EQ(&cached->get_document_options().get_source(1), copied.description);
    ASSERT_EQ(0, cached->load(nullptr).code());
    EXPECT_EQ(0, cached->get_couple_state(2));

    // The merge GUI types open as their viewing twins.
    auto merge = open(gui_type_merge3, {a, b, c});
    EXPECT_EQ(gui_type_diff3, merge->get_gui_type_value());
    EXPECT_FALSE(merge->is_able_to_merge());
    EXPECT_EQ("ImageDocument", utf8_text(merge->get_class()));
    EXPECT_EQ(&test_image_type(), merge->get_document_type());
}

TEST_F(ImageDocuments, SideHeaderStream)
{
    const std::string a = picture("a.png", 30, 20, 1);
    auto document = open(gui_type_diff2, {a, path("missing.png")});
    ZubSmartPtr<IZPDCFileStream> stream = document->get_side_binary_header_stream(0, nullptr);
    // The load ran first.
    EXPECT_TRUE(document->is_loaded());
    ASSERT_TRUE(stream);
    // A PNG file starts with byte 0x89 and the letters PNG. The hex escape ends at P, which is not
    // a hex digit.
    EXPECT_EQ("\x89PNG", first_bytes(stream.pointer(), 4));
    // A source that cannot be opened: no stream and no message.
    EXPECT_FALSE(document->get_side_binary_header_stream(1, nullptr));
    EXPECT_EQ("", pending_message());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(document->get_side_binary_header_stream(2, nullptr));
}

TEST_F(ImageDocuments, OptionsChanges)
{
    // Five pixels differ by 128 on each channel: a threshold of 130 makes them similar.
    const std::string a = picture("a.png", 30, 20, 1);
    const std::string b = picture("b.png", 30, 20, 1, 5);
    auto document = open(gui_type_diff2, {a, b});
    ASSERT_EQ(0, document->load(nullptr).code());
    EXPECT_EQ(0, document->get_couple_state(2));
    EventRecorder recorder;
    document->chain_watcher(&recorder.watcher, document.pointer());
    const ZPPicture difference = document->get_image_infos().couples[2].result.image;

    // Report settings only: the state stays, 2008 then 2006.
    SZPVindleAllDocumentsOptions reports(*document->get_document_alldocs_options_ro());
    // The document's set is copied and the copy changed; set_diff_options_from_application() then
    // brings it in, and what differs decides whether the couples are computed again.
    fnGetImageDiffOptionsOfSet(reports)->summary = false;
    document->set_diff_options_from_application(&reports, true, false, nullptr);
    EXPECT_FALSE(options_of(*document).summary);
    EXPECT_EQ(0, document->get_couple_state(2));
    EXPECT_EQ((std::vector<int>{2008, 2006}), recorder.events);

    // The engine's thresholds: computed again, the state follows.
    SZPVindleAllDocumentsOptions thresholds(*document->get_document_alldocs_options_ro());
    fnGetImageDiffOptionsOfSet(thresholds)->diff_options.exactness_threshold = 130;
    fnGetImageDiffOptionsOfSet(thresholds)->diff_options.difference_threshold = 130;
    document->set_diff_options_from_application(&thresholds, true, false, nullptr);
    // Similar pixels do not count as different, so the couple is identical although five pixels
    // are unequal.
    EXPECT_EQ(1, document->get_couple_state(2));
    EXPECT_FALSE(document->get_image_infos().couples[2].result.image.shares_buffer_with(difference));

    // A new blanking colour flattens transparent pictures again.
    const std::string opaque = file("opaque.png", "");
    // The files are created empty to get their paths; the Python call then overwrites them with
    // the pictures.
    const std::string clear = file("clear.png", "");
    run_command("/usr/bin/python3 -c \"from PIL import Image; "
                "Image.new('RGBA', (4, 4), (255, 255, 255, 255)).save('" + opaque + "'); "
                "Image.new('RGBA', (4, 4), (0, 0, 0, 0)).save('" + clear + "')\"");
    auto transparent = open(gui_type_diff2, {opaque, clear});
    ASSERT_EQ(0, transparent->load(nullptr).code());
    // The blanking colour in force at first flattens the clear picture to match the white one.
    EXPECT_EQ(1, transparent->get_couple_state(2));
    SZPVindleAllDocumentsOptions black(*transparent->get_document_alldocs_options_ro());
    fnGetImageDiffOptionsOfSet(black)->diff_options.blanking_colour = ZubColour{0, 0, 0, 255};
    transparent->set_diff_options_from_application(&black, true, false, nullptr);
    EXPECT_EQ(0, transparent->get_couple_state(2));
    // On black all 4 * 4 = 16 pixels differ from white.
    EXPECT_EQ(16, transparent->get_image_infos().couples[2].result.different_pixels);
    document->unchain_watcher(&recorder.watcher);
}
