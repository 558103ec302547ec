// The document that receives a patch import: none without preview on a text comparison, else
// a two-way merge opened by the application, whose patch import options apply the patch from
// left to right without a further preview.
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchImportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

using namespace vindle_test;

namespace
{
using ImportOptions = ZPVindleDocumentUnixPatchImportOptions;

struct PatchImportDocumentApp : AppDocumentsFixture
{
    ZubSmartPtr<ZPVindleDocument> open_texts(const std::string& left, const std::string& right)
    {
        ZPVindleDocument::SOptions options(gui_type_diff2);
        options.document_type = ZPVindleDocumentType::find_by_name(text8("texts"));
        options.get_source_w(0).url = url(left);
        options.get_source_w(1).url = url(right);
        bool found = false;
        return app->open_document(options, view_usage(), false, found, &ui, true);
    }
};
} // namespace

TEST_F(PatchImportDocumentApp, PreviewDocument)
{
    auto document = open_texts(file("old.txt", "a\nb\n"), file("new.txt", "a\nc\n"));
    ASSERT_TRUE(document);
    ImportOptions options;
    options.source = 0;
    options.target = 1;
    options.reversed = 1;
    ZubSmartPtr<ZPVDDocument> created;

    // Without preview a text comparison receives the patch itself.
    options.preview = false;
    ASSERT_EQ(0, options.create_import_document(false, 3, *document, nullptr, &ui, created).code());
    EXPECT_FALSE(created);

    // With preview: a merge2 from the source to the target as result.
    options.preview = true;
    ASSERT_EQ(0, options.create_import_document(false, 3, *document, nullptr, &ui, created).code())
        << pending_message();
    auto* merge = dynamic_cast<ZPVindleTextDocument*>(created.pointer());
    ASSERT_NE(nullptr, merge);
    const ZPVindleDocument::SOptions& shown = merge->get_document_options();
    EXPECT_EQ(gui_type_merge2, shown.gui_type);
    EXPECT_EQ(path("old.txt"), utf8_text(shown.get_source(0).url->get_path()));
    EXPECT_FALSE(shown.get_source(0).output);
    ASSERT_TRUE(shown.get_source(3).url);
    EXPECT_EQ(path("new.txt"), utf8_text(shown.get_source(3).url->get_path()));
    EXPECT_TRUE(shown.get_source(3).output);
    ZubSmartPtr<ZPVindleDocumentExportOptions> inout;
    ASSERT_EQ(0, merge->find_or_create_inout_options(false, 3, inout, true).code());
    auto* applied = dynamic_cast<ImportOptions*>(inout.pointer());
    ASSERT_NE(nullptr, applied);
    EXPECT_FALSE(applied->preview);
    EXPECT_EQ(0, applied->source);
    EXPECT_EQ(1, applied->target);
    EXPECT_EQ(3, applied->import_usage);
    EXPECT_EQ(1, applied->reversed) << "the other fields are copied";

    // Source and target on one file: no result source, the left source is the output.
    options.target = 0;
    ASSERT_EQ(0, options.create_import_document(false, 3, *document, nullptr, &ui, created).code());
    merge = dynamic_cast<ZPVindleTextDocument*>(created.pointer());
    ASSERT_NE(nullptr, merge);
    EXPECT_FALSE(merge->get_document_options().get_source(3).url);
    EXPECT_TRUE(merge->get_document_options().get_source(0).output);
}
