// The image content of comparison files and reports: templates and status files (temporary
// pictures embedded in Base64 and restored into private temporary files), and XML reports
// with their PNG side files, read back with xmllint, python3 and ImageMagick's identify.
#include "tests/pallwick/vindle/src/imagedocument/ImageDocumentFixture.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "pallwick/common/images/ZPPictureCodecs.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentReportExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentOpening.h"

#include <filesystem>
#include <sys/stat.h>
#include <cstdio>

using namespace vindle_test;

namespace
{
// Compares decoded pixels, not file bytes, so two encodings of one picture count as the same. A
// file that cannot be decoded gives false. The sizes are compared before std::equal, which takes
// its length from the first picture alone, three bytes a pixel, and would read past the end of a
// smaller second one.
bool same_pixels(const std::string& a, const std::string& b)
{
    ZubDescStr message;
    const ZPPicture pa = ZPPictureCodecs::load_file(text8(a), message);
    const ZPPicture pb = ZPPictureCodecs::load_file(text8(b), message);
    return pa.is_ok() && pb.is_ok() && pa.width() == pb.width() && pa.height() == pb.height() &&
           std::equal(pa.rgb(), pa.rgb() + pa.width() * pa.height() * 3, pb.rgb());
}

// Strings the checks together: loaded() opens and loads a document, written() turns it into text,
// and xpath() and identify() put questions to that text and to the side files with outside tools,
// so the program's own readers do not vouch for its writers.
class ImageContent : public ImageDocuments
{
protected:
    // What the document's frame writer gives for `format`, its outcome in `code`; side files
    // go beside `output`.
    std::string written(ZPVindleImageDocument& document, std::int32_t format,
                        const std::string& output, ZPVindleDocumentExportOptions* options,
                        int* code = nullptr)
    {
        ZubByteStream stream;
        ZubByteStreamIter position(&stream);
        STargetDescription target;
        if (!output.empty())
            target.url = url(output);
        // The qualified name calls the base class's own writer without virtual dispatch, so an
        // override in the image document would be passed by.
        const int result =
            document.ZPVindleDocument::serialize_output(position, format, target, 0, &ui, options,
                                                        nullptr, 0)
                .code();
        if (code)
            *code = result;
        else
            EXPECT_EQ(0, result) << pending_message();
        // The iterator has moved along with the writing, so its position is the length of the
        // output. The string gets that size first, then the bytes are read back from offset 0.
        std::string out(position.get_position(), '\0');
        if (!out.empty())
        {
            EXPECT_TRUE(stream.read(0, out.data(), out.size()));
        }
        return out;
    }
    std::string xpath(const std::string& xml, const std::string& expression)
    {
        // Each query overwrites the same file, so the text to be searched must be passed every
        // time. Results come back as text, numbers included, hence comparisons such as "1" for a
        // count.
        write_file(path("query.xml"), xml);
        return run("xmllint --xpath " + shell_quoted(expression) + " " + path("query.xml"));
    }
    std::string identify(const std::string& file)
    {
        return run("/usr/bin/identify -format '%w %h' " + shell_quoted(file));
    }
    ZubSmartPtr<ZPVindleImageDocument> loaded(std::int32_t gui, const std::vector<std::string>& paths)
    {
        test_image_type();
        auto document = open(gui, paths);
        // ASSERT macros need a void function, so a failed load is only reported here and the
        // caller still gets the document.
        EXPECT_EQ(0, document->load(&ui).code());
        return document;
    }
};
} // namespace

TEST_F(ImageContent, TemplateAndStatusKeepTemporaryPictures)
{
    const std::string right = picture("right.png", 12, 8, 5);
    const ZPUrlPtr pasted = IZPDCFileSystemPlugin::make_temporary_url_with_suffix(text8(".png"));
    // copy_file throws when its target exists, so the temporary URL has to be a bare name until
    // this call puts a file behind it.
    std::filesystem::copy_file(picture("pasted.png", 12, 8, 6), str8(pasted->get_path()));
    test_image_type();
    ZPVindleDocument::SOptions options(gui_type_diff2);
    options.get_source_w(0).url = pasted;
    options.get_source_w(1).url = url(right);
    ZubSmartPtr<ZPVindleImageDocument> document(new ZPVindleImageDocument());
    ASSERT_EQ(0, document->initialize_document(app.get(), options, nullptr, set.pointer(),
                                               view_usage(), false, false, nullptr));
    ASSERT_EQ(0, document->load(&ui).code());

    const std::string saved_template = written(*document, merge_format_template, "", nullptr);
    // name() of a node set looks at its first node only: this proves that session-options comes
    // first once the other two are set aside, not that nothing follows it.
    EXPECT_EQ("session-options", xpath(saved_template, "name(/*/*[name() != 'metadata' and "
                                                       "name() != 'start-options'])"));
    EXPECT_EQ("0", xpath(saved_template, "count(//image)"));

    const std::string status = written(*document, merge_format_status, "", nullptr);
    // The saved-comparison fuzz target starts from this file too.
    if (std::getenv("VINDLE_UPDATE_GOLDEN"))
        write_file(VINDLE_SOURCE_DIR "/tests/data/fuzz/SavedComparison/status-images", status);
    // Both sources are pictures, but only the left one is temporary, so one image is expected; the
    // right one is kept by its path, as the last check of the test shows.
    EXPECT_EQ("1", xpath(status, "count(//image)"));
    EXPECT_EQ("left", xpath(status, "string(//image/@role)"));
    EXPECT_EQ("base64", xpath(status, "string(//image/@xml:content-encoding)"));
    // The element's text is decoded by Python and compared byte for byte with the pasted file, so
    // the embedding must carry the file unchanged and not a new encoding of its pixels. b64decode
    // skips line breaks by default, so wrapped text passes too.
    write_file(path("text.b64"), xpath(status, "string(//image)"));
    EXPECT_EQ("same", run("/usr/bin/python3 -c \"import base64,sys; "
                                    "a=base64.b64decode(open(sys.argv[1]).read()); "
                                    "print('same' if a == open(sys.argv[2],'rb').read() else 'differs')\" " +
                                    path("text.b64") + " " + str8(pasted->get_path())));

    // Opened again: a new temporary ".png" of mode 0600 with the same pixels is the left source.
    write_file(path("saved.crvs"), status);
    ZubSmartPtr<ZPVindleDocument> reopened = ZPVindleDocument::load_new_document(
        url(path("saved.crvs")), app.get(), merge_format_status, view_usage(), false);
    ASSERT_TRUE(reopened);
    const ZPUrlPtr restored = reopened->get_document_options().get_source(0).url;
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored->is_temporary());
    const std::string restored_path = str8(restored->get_path());
    // The pasted file is still there and is read again below, so the restored picture has to be a
    // second file with a name of its own.
    EXPECT_NE(str8(pasted->get_path()), restored_path);
    EXPECT_EQ(".png", std::filesystem::path(restored_path).extension().string());
    struct stat status_of;
    ASSERT_EQ(0, ::stat(restored_path.c_str(), &status_of));
    // The mask drops the file type bits from st_mode; 0600 leaves reading and writing to the owner
    // alone.
    EXPECT_EQ(0600u, status_of.st_mode & 0777);
    EXPECT_TRUE(same_pixels(restored_path, str8(pasted->get_path())));
    EXPECT_EQ(right, str8(reopened->get_document_options().get_source(1).url->get_path()));
}

TEST_F(ImageContent, StatusImagesAreCheckedAndOtherFormatsRefused)
{
    const std::string a = picture("a.png", 6, 4, 1);
    auto document = loaded(gui_type_diff2, {a, a});
    const std::string status = written(*document, merge_format_status, "", nullptr);
    // Everything up to the closing tag is kept, so each row can splice its image element in as the
    // last child and close the document again.
    const std::string options = status.substr(0, status.rfind("</comparison-status>"));
    struct SRow
    {
        // AAAA is valid Base64, so only the role differs between rows: a missing one gives 1116,
        // while one that is present but names no side gives 1090.
        const char* image;
        int code;
    } rows[] = {
        {"<image xml:content-encoding=\"base64\">AAAA</image>", 1116},
        {"<image role=\"middle\" xml:content-encoding=\"base64\">AAAA</image>", 1090},
        {"<image role=\"undefined\" xml:content-encoding=\"base64\">AAAA</image>", 1090},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.image);
        XmlSerializer xml;
        ASSERT_EQ(0, xml.Parse(text8(options + row.image + "</comparison-status>")));
        std::int32_t format = 0;
        XmlSerializer::Element root = nullptr;
        ZubDescStr class_name;
        ASSERT_EQ(0, fnReadSavedComparisonFrame(xml, format, root, class_name));
        SZPVindleDocumentCreation record;
        record.options = document->get_document_options();
        ZubSmartPtr<ZPVindleImageDocument> reopened(new ZPVindleImageDocument());
        EXPECT_EQ(row.code, reopened->load_from_xml_inner(app.get(), format, xml, root, record,
                                                          nullptr));
        // Clears what the refused load left on the thread, so that the message read after the loop
        // comes from the last call alone.
        ZubError::clear_thread_description();
    }
    XmlSerializer serializer;
    SZPVindleDocumentCreation record;
    // The format alone decides: the serializer is empty and the root null, and the answer is still
    // 1091.
    EXPECT_EQ(1091, document->load_from_xml_inner(app.get(), merge_format_xml, serializer, nullptr,
                                                  record, nullptr));
    EXPECT_EQ("format not supported for ZPVindleImageDocument::load_from_xml_inner",
              pending_message());
}

TEST_F(ImageContent, ReportStructure)
{
    std::filesystem::create_directories(path("out"));
    const std::string a = picture("a.png", 30, 20, 1);
    const std::string changed = picture("changed.png", 30, 20, 1, 7);
    ZPVindleDocumentXmlExportOptions options;
    options.file_report_title = text8("Pictures <1>");

    auto two = loaded(gui_type_diff2, {a, changed});
    std::string xml = written(*two, merge_format_xml, path("out/report.xml"), &options);
    EXPECT_EQ("image-file", xpath(xml, "string(/comparison-export/@object-type)"));
    EXPECT_EQ("Pictures <1>", xpath(xml, "string(/comparison-export/@title)"));
    // XPath counts from 1, so these are the second to fifth children; the trailing comma with
    // nothing after it shows that there is no fifth.
    EXPECT_EQ("statistics,options,details,",
              xpath(xml, "concat(name(/*/*[2]), ',', name(/*/*[3]), ',', name(/*/*[4]), ',', "
                         "name(/*/*[5]))"));
    EXPECT_EQ("images", xpath(xml, "string(/*/options/document_types/item/@key)"));
    EXPECT_EQ("1", xpath(xml, "count(/*/options/document_types/item)"));
    EXPECT_EQ("7", xpath(xml, "string(//statistics/all/pair[@roles='1,2']/granularity[@type='pixels']/@changed)"));
    EXPECT_EQ("1,2|0|30x20", xpath(xml, "concat(//source[1]/@role, ',', //source[2]/@role, '|', "
                                        "//source[1]/state/@code, '|', //source[1]/size/@x, 'x', "
                                        "//source[1]/size/@y)"));
    EXPECT_EQ("1", xpath(xml, "count(//details/pair)"));
    EXPECT_EQ("1,2", xpath(xml, "string(//details/pair/@roles)"));

    options.statistics_only = true;
    xml = written(*two, merge_format_xml, path("out/report.xml"), &options);
    EXPECT_EQ("yes", xpath(xml, "string(/comparison-export/@statistics)"));
    EXPECT_EQ("0|0|1|1", xpath(xml, "concat(count(/*/@title), '|', count(//details), '|', "
                                    "count(/*/statistics), '|', count(/*/options))"));
    options.statistics_only = false;

    auto three = loaded(gui_type_diff3, {a, changed, a});
    xml = written(*three, merge_format_xml, path("out/report.xml"), &options);
    // The report numbers the ancestor 0, the left side 1 and the right side 2, whereas the
    // document's own roles run left 0, right 1, ancestor 2; so source[3] has role 0.
    EXPECT_EQ("0,1|0,2|1,2", xpath(xml, "concat(//details/pair[1]/@roles, '|', "
                                        "//details/pair[2]/@roles, '|', //details/pair[3]/@roles)"));
    EXPECT_EQ("3", xpath(xml, "count(//details/source)"));
    EXPECT_EQ("0", xpath(xml, "string(//details/source[3]/@role)"));

    auto single = loaded(gui_type_show, {a});
    int code = 0;
    xml = written(*single, merge_format_xml, path("single/report.xml"), &options, &code);
    EXPECT_EQ(1003, code);
    // Nothing made this folder beforehand, so its absence shows that the refusal left no folder
    // behind.
    EXPECT_FALSE(std::filesystem::exists(path("single")));
}

TEST_F(ImageContent, SideFiles)
{
    std::filesystem::create_directories(path("out"));
    std::filesystem::create_directories(path("shared"));
    std::filesystem::create_directories(path("other"));
    const std::string big = picture("photo.jpg", 3000, 1500, 2);
    const std::string twin = picture("other/photo.jpg", 3000, 1500, 2);
    auto document = loaded(gui_type_diff2, {big, twin});
    ZPVDImageDiffOptions& image = options_of(*document);
    image.show_images_aside_diff = true;
    image.diff_options.compute_psnr = true;
    image.display_difference_image = ZPVDImageDiffOptions::display_difference_if_different;
    // The options were changed in place after the load, so the results are dropped and computed
    // again for compute_psnr to count.
    document->full_reset_document_state();
    ASSERT_EQ(0, document->compute_differences(&ui, false).code());
    std::string xml = written(*document, merge_format_xml, path("out/report.xml"), nullptr);
    // 3000 x 1500 is shrunk to a width of 640, and 1500 * 640 / 3000 gives 320; in the same way a
    // width of 80 gives 40.
    EXPECT_EQ("80 40|640 320", xpath(xml, "concat(//source[1]/miniature-size/@x, ' ', "
                                          "//source[1]/miniature-size/@y, '|', "
                                          "//source[1]/preview-size/@x, ' ', "
                                          "//source[1]/preview-size/@y)"));
    EXPECT_EQ("report_files/photo_left.png|report_files/photo_right.png",
              xpath(xml, "concat(//source[1]/@src, '|', //source[2]/@src)"));
    EXPECT_EQ("640 320", identify(path("out/report_files/photo_left.png")));
    // Identical pictures: no difference picture when shown only for differences.
    EXPECT_EQ("0", xpath(xml, "count(//pair/@preview)"));
    const ZPImagesDiff::SDiffResult& result = document->get_image_infos().couples[2].result;
    char psnr[64], mse[64];
    // The expected text comes from the engine's result printed with %g, so this checks the
    // report's formatting and not the values.
    std::snprintf(psnr, sizeof psnr, "%g", result.psnr);
    std::snprintf(mse, sizeof mse, "%g", result.mse);
    EXPECT_EQ(std::string(psnr) + "|" + mse, xpath(xml, "concat(//pair/@psnr, '|', //pair/@mse)"));

    image.display_difference_image = ZPVDImageDiffOptions::display_difference_always;
    xml = written(*document, merge_format_xml, path("out/report.xml"), nullptr);
    EXPECT_EQ("report_files/diff-left-right.png", xpath(xml, "string(//pair/@preview)"));
    EXPECT_EQ("640 320", identify(path("out/report_files/diff-left-right.png")));

    // One folder object for several exports: the same comparison keeps its names, another
    // one with sources of the same names gets "_" and a counter before ".png".
    auto swapped = loaded(gui_type_diff2, {twin, big});
    options_of(*swapped).display_difference_image = ZPVDImageDiffOptions::display_difference_always;
    SReportFilesFolder folder;
    // Set up this way the pictures go beside the report itself, so the src values have no folder
    // part.
    folder.setup(url(path("shared/report.xml")), false);
    auto export_into = [&](ZPVindleImageDocument& exported)
    {
        XmlSerializer serializer;
        XmlSerializer::Element root = nullptr;
        EXPECT_EQ(0, serializer.AddElement(nullptr, text8("comparison-export"), root));
        EXPECT_EQ(0, exported.export_to_xml(merge_format_xml, serializer, root, ZPUrlPtr(), &ui,
                                            nullptr, &folder)
                         .code());
        serializer.CloseElement(root);
        return xpath(str8(serializer.GetXML()),
                     "concat(//source[1]/@src, '|', //source[2]/@src, '|', //pair/@preview)");
    };
    EXPECT_EQ("photo_left.png|photo_right.png|diff-left-right.png", export_into(*document));
    EXPECT_EQ("photo_left.png|photo_right.png|diff-left-right.png", export_into(*document));
    // The sources only trade sides and their file names are equal, yet this is another comparison,
    // so every name gets the counter 1.
    EXPECT_EQ("photo_left_1.png|photo_right_1.png|diff-left-right_1.png", export_into(*swapped));
    EXPECT_EQ("640 320", identify(path("shared/photo_left_1.png")));

    // A picture that cannot be written: a folder holds its name.
    std::filesystem::create_directories(path("blocked/photo_left.png"));
    SReportFilesFolder blocked;
    // A fresh folder object has no names in use, so the export asks for photo_left.png itself and
    // meets the directory.
    blocked.setup(url(path("blocked/report.xml")), false);
    XmlSerializer serializer;
    XmlSerializer::Element root = nullptr;
    ASSERT_EQ(0, serializer.AddElement(nullptr, text8("comparison-export"), root));
    EXPECT_EQ(1001, document->export_to_xml(merge_format_xml, serializer, root, ZPUrlPtr(), &ui,
                                            nullptr, &blocked)
                        .code());
    EXPECT_EQ("Could not save image " + path("blocked/photo_left.png") + ".\n", pending_message());
}
