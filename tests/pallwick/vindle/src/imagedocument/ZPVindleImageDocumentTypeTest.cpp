// The image document type: its registration values and commands, the recogniser by name and
// by content (alone and through the registry's choice of a type), the activities it serves
// and its script classes.
#include "tests/pallwick/vindle/src/imagedocument/ImageDocumentFixture.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "pallwick/vindle/src/document/ZPVindleCommandIds.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "tests/Zub/zublib/script/ScriptHost.h"

#include <filesystem>

using namespace vindle_test;

namespace
{
// These tests check the image document type by comparing its answers with tables of expected rows,
// each row run under a trace so that a failure names it. The fixture supplies the pictures, text
// files, application and option set; the script test at the end does without it and takes the type
// from its own instance(). The recognisers and accepts_activity report through reference arguments
// as well as their return value, so the tests give those variables a starting value and check
// both. Recognition is tried on the recogniser alone first, then through create_document, where
// the chosen type shows in the class of the document.
std::string command_name(const ZPVindleDocumentType::SCommandEntry& entry)
{
    return entry.name ? entry.name : "<none>";
}
} // namespace

TEST_F(ImageDocuments, TypeRegistrationAndCommands)
{
    // The cast is unchecked and relies on test_image_type() returning this very class. Comparing
    // addresses below then shows that a lookup by name yields the same object, not an equal one.
    const auto& type = static_cast<const ZPVindleImageDocumentType&>(test_image_type());
    EXPECT_EQ(&type, ZPVindleDocumentType::find_by_name(text8("images")));
    EXPECT_EQ("images", str8(type.get_name()));
    EXPECT_TRUE(type.is_shown());
    EXPECT_FALSE(type.has_no_file_types());
    EXPECT_EQ("Image Document", str8(type.get_label(true)));
    EXPECT_EQ("Image Viewer", str8(type.get_label(false)));
    EXPECT_EQ("image/*", str8(type.get_mime_pattern()));
    EXPECT_EQ(wxString("ZPVindleImageDocument"), type.get_document_class_name());
    EXPECT_EQ(nullptr, type.get_sub_document_class());
    EXPECT_EQ(wxCLASSINFO(ZPVDImageDiffOptions), type.get_options_class());
    EXPECT_EQ(nullptr, type.get_default_file_type_options_class());
    EXPECT_EQ(100u, type.get_recognizer_order());
    EXPECT_FALSE(type.supports_merging());
    EXPECT_EQ(352, type.get_type_code());
    EXPECT_FALSE(type.get_options_panel_provider());
    EXPECT_EQ(0, type.prepare_document_class().code());

    int count = 0;
    const ZPVindleDocumentType::SCommandEntry* table = ZPVindleImageDocumentType::get_command_table(count);
    // This must stop the test on a mismatch, because the rows below index the table directly, up
    // to entry 27.
    ASSERT_EQ(28, count);
    struct SRow
    {
        int index;
        const char* resource;
        int family;
        const char* name;
        const char* icon;
    } rows[] = {
        {0, "ID_IMAGE_SHOW_DIFF", 1, "image_diff_show_diff", nullptr},
        {1, "ID_IMAGE_SHOW_DIFFBORDER", 1, "<none>", nullptr},
        {3, "ID_IMAGE_DIFF_CH_PER_CH", 4, "image_diff_toggle_ch_per_ch", nullptr},
        {11, "ID_IMAGE_SAME_WIDTH", 3, "edit_same_with", nullptr},
        {19, "ID_IMAGE_STRETCH", 5, "edit_stretch", "stretch"},
        {25, "ID_IMAGE_ZOOM_1x1", 6, "view_zoom_1x1", "zoom-original"},
        {26, "ID_IMAGE_MODE_MOVE_VIEWPORT", 7, "", "arrow"},
        {27, "ID_IMAGE_MODE_SHIFT_IN_DIFF", 7, "", "shift-in-diff"},
    };
    for (const SRow& row : rows)
    {
        const auto& entry = table[row.index];
        SCOPED_TRACE(row.resource);
        EXPECT_STREQ(row.resource, entry.resource);
        EXPECT_EQ(row.family, entry.group);
        // Null and empty names stay distinct here: entry 1 has no name at all, entries 26 and 27
        // have an empty one.
        EXPECT_EQ(row.name, command_name(entry));
        // Null and empty icons count as equal, unlike names. Both sides are tested first because a
        // std::string must not be built from a null pointer.
        EXPECT_EQ(row.icon ? std::string(row.icon) : "", entry.image ? std::string(entry.image) : "");
    }
    // Every entry names a known resource, and the type finds its commands by name.
    for (int i = 0; i < count; ++i)
        EXPECT_NE(ZPVindleCommandIds::unknown_id, table[i].get_id()) << table[i].resource;
    // Going from name to id to group must agree with the table: entry 25 is view_zoom_1x1 and its
    // group is 6, as in the row above.
    EXPECT_EQ(table[25].get_id(), type.find_command_id(text8("view_zoom_1x1")));
    EXPECT_EQ(6, type.get_command_group(table[25].get_id()));
}

TEST_F(ImageDocuments, RecognisedByNameAndByContent)
{
    test_image_type();
    picture("shot.png", 8, 6, 3);
    // The upper-case extension shows that the match on the name ignores case.
    std::filesystem::rename(path("shot.png"), path("shot.PNG"));
    picture("photo.jpg", 8, 6, 4);
    // The copy keeps the picture's bytes under an extension the name check refuses, so a different
    // answer for data.bin below can only come from its content.
    std::filesystem::copy_file(path("photo.jpg"), path("data.bin"));
    const std::string notes = file("notes.txt", "plain text, no picture\n\x0a more\n");
    const ZPVindleImageRecognizer recognizer;
    struct SRow
    {
        std::string name;
        // 0 means recognised; 1111 is the code returned when the recogniser does not accept the
        // file.
        int result;
        int confidence; // -1: untouched
        std::string mime;
    } by_name[] = {
        {"shot.PNG", 0, 1, "image/png"},
        {"a.jpg", 0, 1, "image/jpeg"},
        {"a.tif", 0, 1, "image/tiff"},
        {"a.pnm", 0, 1, "image/"},
        {"a.pcx", 0, 1, "image/"},
        {"a.tga", 0, 1, "image/"},
        // The handlers' main extensions only.
        {"photo.jpeg", 1111, -1, "untouched"},
        {"a.ppm", 1111, -1, "untouched"},
        {"data.bin", 1111, -1, "untouched"},
        {"notes.txt", 1111, -1, "untouched"},
    };
    for (const SRow& row : by_name)
    {
        SCOPED_TRACE(row.name);
        // Both outputs start with values that no successful row expects, so a refusal that leaves
        // them alone can be told from one that writes to them.
        ZubMime::Recognizer::EConfidence confidence = ZubMime::Recognizer::EConfidence(-1);
        ZubDescStr mime = text8("untouched");
        ZubMime::SHints hints;
        // Only the name is judged here: a.jpg, a.tif and the other a.* files are not created by
        // this test, and no directory is passed.
        EXPECT_EQ(row.result, recognizer.recognize_name(CZUBFileName(text8(row.name)), hints,
                                                        confidence, mime));
        EXPECT_EQ(row.confidence, int(confidence));
        // The handler's own type; for the minor formats only its family is pinned.
        EXPECT_EQ(row.mime, str8(mime).substr(0, row.mime.size()));
    }

    // A result of 1111 does not mean that the outputs are untouched. For data.bin both confidence
    // and type are filled in, and for notes.txt the confidence becomes 3 while the type keeps its
    // starting value.
    SRow by_content[] = {
        {"shot.PNG", 0, 1, "image/png"},
        {"data.bin", 1111, 1, "image/*"},
        {"notes.txt", 1111, 3, "untouched"},
    };
    for (const SRow& row : by_content)
    {
        SCOPED_TRACE(row.name);
        ZubByteStream stream;
        // The result is asserted because the recogniser's answer would mean nothing on a stream
        // that failed to open.
        ASSERT_EQ(0, stream.open_file(text8(path(row.name)),
                                      CZUBFile::access_read | CZUBFile::flag_open_existing)
                         .code());
        ZubMime::Recognizer::EConfidence confidence = ZubMime::Recognizer::EConfidence(-1);
        ZubDescStr mime = text8("untouched");
        ZubMime::SHints hints;
        // The content check is given the name as well as the bytes, so both can influence the
        // answer.
        hints.name = CZUBFileName(text8(path(row.name)));
        EXPECT_EQ(row.result, recognizer.recognize_content(stream, hints, confidence, mime));
        EXPECT_EQ(row.confidence, int(confidence));
        EXPECT_EQ(row.mime, str8(mime));
    }
    (void)notes;
}

TEST_F(ImageDocuments, RegistryChoosesTheImageTypeForPictures)
{
    test_image_type();
    const std::string a = picture("a.png", 8, 6, 1);
    const std::string b = picture("b.png", 8, 6, 2);
    const std::string t1 = file("one.txt", "one\n");
    const std::string t2 = file("two.txt", "two\n");
    // copy_file throws when the source is missing, so this test needs a host that has /bin/true
    // and /bin/false.
    std::filesystem::copy_file("/bin/true", path("one.elf"));
    std::filesystem::copy_file("/bin/false", path("two.elf"));
    // Builds the options of a two-sided comparison, with the left file as source 0 and the right
    // one as source 1. They are returned by value, so each document starts from options of its
    // own.
    auto two_way = [&](const std::string& left, const std::string& right)
    {
        ZPVindleDocument::SOptions options(gui_type_diff2);
        options.get_source_w(0).url = url(left);
        options.get_source_w(1).url = url(right);
        return options;
    };
    const auto images = app->create_document(two_way(a, b), view_usage(), &ui, false);
    ASSERT_TRUE(images);
    EXPECT_NE(nullptr, dynamic_cast<ZPVindleImageDocument*>(images.pointer()));
    // Compares addresses: the document must refer to the registered type object itself.
    EXPECT_EQ(&test_image_type(), images->get_document_type());
    const auto texts = app->create_document(two_way(t1, t2), view_usage(), &ui, false);
    ASSERT_TRUE(texts);
    EXPECT_NE(nullptr, dynamic_cast<ZPVindleTextDocument*>(texts.pointer()));
    // Two outcomes are accepted for binaries: a document that is not an image document, or error
    // 1040. A ZubError with another code fails the check in the handler.
    try
    {
        const auto binaries = app->create_document(two_way(path("one.elf"), path("two.elf")),
                                                   view_usage(), &ui, false);
        EXPECT_EQ(nullptr, dynamic_cast<ZPVindleImageDocument*>(binaries.pointer()));
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1040, error.code());
        ZubError::clear_thread_description();
    }
}

// Viewing is accepted with both switches off. A merge follows only the unattended switch, XML and
// HTML exports follow only the reports switch, and the remaining kinds and formats are refused
// even with both on.
TEST_F(ImageDocuments, ActivitiesFollowTheUsageSwitches)
{
    const auto& type = test_image_type();
    struct SRow
    {
        std::int32_t kind, format;
        bool unattended, reports, accepted;
    } rows[] = {
        {SMergeDocumentActivity::kind_view, merge_format_none, false, false, true},
        {SMergeDocumentActivity::kind_merge, merge_format_none, false, true, false},
        {SMergeDocumentActivity::kind_merge, merge_format_none, true, false, true},
        {SMergeDocumentActivity::kind_export, merge_format_xml, false, true, true},
        {SMergeDocumentActivity::kind_export, merge_format_html, false, true, true},
        {SMergeDocumentActivity::kind_export, merge_format_html, true, false, false},
        {SMergeDocumentActivity::kind_export, merge_format_unixpatch, true, true, false},
        {SMergeDocumentActivity::kind_export, merge_format_status, true, true, false},
        {SMergeDocumentActivity::kind_import, merge_format_xml, true, true, false},
        {SMergeDocumentActivity::kind_unknown, merge_format_none, true, true, false},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.kind << "/" << row.format << " " << row.unattended
                                        << row.reports);
        // The reference leads into the option set that is passed to accepts_activity below. Each
        // row writes both switches, so nothing carries over from the row before.
        ZPVDImageDiffOptions& options = *fnGetImageDiffOptionsOfSet(*set);
        options.use_for_unattended_merge = row.unattended;
        options.use_for_reports = row.reports;
        bool refuse_for_good = !row.accepted;
        const SMergeDocumentActivity activity(row.kind, row.format, false);
        EXPECT_EQ(row.accepted, type.accepts_activity(true, activity, set.pointer(), refuse_for_good));
        EXPECT_EQ(!row.accepted, refuse_for_good);
    }
    // Without options set: the defaults (reports yes, unattended merges no).
    bool refuse = false;
    EXPECT_TRUE(type.accepts_activity(
        true, SMergeDocumentActivity(SMergeDocumentActivity::kind_export, merge_format_xml, false),
        nullptr, refuse));
    EXPECT_FALSE(type.accepts_activity(
        true, SMergeDocumentActivity(SMergeDocumentActivity::kind_merge, merge_format_none, false),
        nullptr, refuse));
    // The flag began as false, so this shows that it is written even when no option set is passed.
    EXPECT_TRUE(refuse);
}

TEST(ImageDocumentTypeScript, ClassesAndTheUnbuildableConstructor)
{
    script_test::ScriptHost host;
    auto* global = dynamic_cast<ZubInterpretObject*>(host.env.get_global_object());
    // The module has to be registered before any script runs, since the scripts find ImageDocument
    // through the global object.
    ASSERT_EQ(0, host.env.register_module(*ZPVindleImageDocumentType::instance().get_script_module(),
                                          global));
    host.run("out(typeof ImageDocument); out(typeof ImageDocument.prototype);");
    EXPECT_EQ("function\nobject\n", host.output);
    // The constructor is visible to scripts as a function, yet calling it, with or without new,
    // ends in status 1002.
    EXPECT_EQ(1002, host.run("ImageDocument();").status);
    EXPECT_EQ(1002, host.run("new ImageDocument();").status);
}
