// A folder comparison's status file written and reopened by the same user: the converters
// and the report stylesheet its options carry are those of the user's configuration, so they
// stay (what a file received from elsewhere brings is dropped, see the folder tests).
#include "Zub/zublib/core/ZubByteStream.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPClientConfiguration.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/document/ZPVindleUserFilterOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"
#include "tests/support/Utf8Text.h"

#include <filesystem>

using namespace vindle_test;

TEST_F(AppDocumentsFixture, FolderStatusKeepsTheUsersOwnConvertersAndStylesheet)
{
    // The two folders stay empty: the test looks at the options stored with the comparison, not at
    // items.
    std::filesystem::create_directories(path("L"));
    std::filesystem::create_directories(path("R"));
    SZPVindleAllDocumentsOptions* defaults = app->get_default_options_set(0);
    ASSERT_NE(nullptr, defaults);
    ZubSmartPtr<ZPVindleUserFilterOptions> converter(new ZPVindleUserFilterOptions());
    converter->name = text8("users-own");
    converter->application = text8("/bin/cat");
    ZubGuid guid;
    guid.generate();
    // The converter goes under the same key and the same guid into the default options and into
    // the user's configuration. The first set is handed to the document, the second is what makes
    // the converter the user's own when the file is read back.
    defaults->shared_options_cache.filters.loading.set_member(text8("0"), converter.pointer(), guid);
    app->get_config(0)->shared_documents_options.filters.loading.set_member(
        text8("0"), converter.pointer(), guid);
    defaults->reports_options.css = SZPVindleReportsOptions::css_external;
    // The stylesheet file itself is not created by this test; what must survive is the path and
    // the external mode.
    defaults->reports_options.css_path = text8(path("mine.xsl"));

    ZubSmartPtr<ZPVindleFoldersDocument> document(new ZPVindleFoldersDocument());
    ZPVindleDocument::SOptions options(gui_type_diff2);
    options.get_source_w(0).url = url(path("L"));
    options.get_source_w(1).url = url(path("R"));
    ASSERT_EQ(0, document->setup_document(app.get(), options, nullptr, defaults,
                                          SMergeDocumentActivity(), false, &ui)
                     .code());
    ZubByteStream stream;
    ZubByteStreamIter position(&stream);
    // The qualified name turns off virtual dispatch, so the base class version of serialize_output
    // runs on the folder document.
    ASSERT_EQ(0, document->ZPVindleDocument::serialize_output(position, merge_format_status,
                                                              STargetDescription(), 0, &ui,
                                                              nullptr, nullptr, 0)
                     .code());
    // After writing, the position equals the number of bytes written, which sizes the buffer for
    // reading the stream back from 0.
    std::string text(position.get_position(), '\0');
    ASSERT_TRUE(stream.read(0, text.data(), text.size()));
    // Proves that the converter went into the file. Otherwise the count after reopening would say
    // nothing about what reading does with it.
    ASSERT_NE(std::string::npos, text.find("users-own"));
    file("s.crvs", text);

    ZubSmartPtr<ZPVindleDocument> reopened = ZPVindleDocument::load_new_document(
        url(path("s.crvs")), app.get(), merge_format_status, SMergeDocumentActivity(), false);
    // load_new_document returns the base type; the cast also checks that the status file came back
    // as a folder comparison.
    auto* folders = dynamic_cast<ZPVindleFoldersDocument*>(reopened.pointer());
    ASSERT_NE(nullptr, folders);
    const SZPVindleAllDocumentsOptions& back = *folders->get_full_document_options()->alldocs_options;
    // Exactly one: the converter is neither dropped nor doubled by the equal entry in the user's
    // configuration.
    EXPECT_EQ(1, back.shared_options_cache.filters.loading.count());
    EXPECT_EQ(path("mine.xsl"), utf8_text(back.reports_options.css_path));
    EXPECT_EQ(SZPVindleReportsOptions::css_external, back.reports_options.css);
}
