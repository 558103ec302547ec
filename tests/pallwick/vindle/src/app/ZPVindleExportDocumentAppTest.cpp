// An export the document's own type refuses, taken over by another registered type: the
// application opens an unregistered secondary document of that type over the same sources,
// with the document's options and a copy of the export options, and loads it.
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"
#include "tests/support/DocumentTypeDefinition.h"

using namespace vindle_test;

namespace
{
// Views anything and exports nothing.
struct ViewOnlyType : ZPVindleDocumentType
{
    using ZPVindleDocumentType::ZPVindleDocumentType;
    bool accepts_activity(bool, const SMergeDocumentActivity& activity,
                          const SZPVindleAllDocumentsOptions*, bool& refuse_for_good) const override
    {
        refuse_for_good = false;
        return activity.kind != SMergeDocumentActivity::kind_export;
    }
};

// A document of the view-only type over its own options.
struct ViewOnlyDocument : doc_test::TestDocument
{
    const ZPVindleDocumentType* type = nullptr;
    const ZPVindleDocumentType* get_document_type() const override { return type; }
};

using ExportDocumentApp = AppDocumentsFixture;

TEST_F(ExportDocumentApp, AnotherTypeExportsThroughASecondaryDocument)
{
    ViewOnlyType view_only(document_type_definition("view-only", "View only", nullptr, nullptr, true));
    const ZPVindleDocumentType* texts = ZPVindleDocumentType::find_by_name(text8("texts"));
    ASSERT_NE(nullptr, texts);

    ViewOnlyDocument document;
    document.type = &view_only;
    document.full->options.document_type = &view_only;
    document.full->options.get_source_w(0).url = url(file("left.txt", "a\nleft\nz\n"));
    document.full->options.get_source_w(1).url = url(file("right.txt", "a\nright\nz\n"));
    document.setup_document(app.get(), view_usage(), false);

    // The export options given: a copy of the set's own, changed, so that the values the
    // secondary document carries can only come from the copy.
    ZubSmartPtr<ZPVindleDocumentExportOptions> found;
    ASSERT_EQ(0, document.find_or_create_inout_options(true, merge_format_xml, found, true).code());
    ASSERT_TRUE(found);
    ZubSerializableSmartPtr<ZPVindleDocumentExportOptions> given = found->clone();
    ASSERT_TRUE(given);
    given->tree_subset_scope = 2;

    ZubSmartPtr<ZPVDDocument> target;
    const ZubError code = document.prepare_import_export_document(true, merge_format_xml, nullptr,
                                                                  &ui, given.pointer(), target);
    ASSERT_EQ(0, code.code()) << utf8_text(ZubDescriptiveError(code).get_full_text());
    ASSERT_TRUE(target);
    auto* text = dynamic_cast<ZPVindleTextDocument*>(target.pointer());
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(texts, text->get_document_type());
    const ZPVindleDocument::SOptions& options = text->get_document_options();
    EXPECT_EQ(texts, options.document_type);
    EXPECT_EQ(gui_type_diff2, options.gui_type);
    EXPECT_EQ(path("left.txt"), utf8_text(options.get_source(0).url->get_path()));
    EXPECT_EQ(path("right.txt"), utf8_text(options.get_source(1).url->get_path()));
    EXPECT_TRUE(text->is_loaded());
    EXPECT_EQ("a\nleft\nz\n", utf8_text(text->get_side_text(0)));
    EXPECT_EQ("a\nright\nz\n", utf8_text(text->get_side_text(1)));
    EXPECT_FALSE(app->find_open_document(options));

    ZubSmartPtr<ZPVindleDocumentExportOptions> carried;
    ASSERT_EQ(0, text->find_or_create_inout_options(true, merge_format_xml, carried, true).code());
    ASSERT_TRUE(carried);
    EXPECT_NE(given.pointer(), carried.pointer());
    EXPECT_TRUE(*carried == *given);
    EXPECT_EQ(2, carried->tree_subset_scope);
}
} // namespace
