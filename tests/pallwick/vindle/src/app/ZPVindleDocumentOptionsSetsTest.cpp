// A document's own options-set operations against the application: storing its options into
// its set, and the options-sets dialog seam.
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

using namespace vindle_test;

namespace
{
// Opens a small two-file document through the application and checks how its options set is
// stored, looked up and edited. The tests compare the key a document returns with the key the
// configuration gives for the same set identifier. The hooks are reached through static functions
// and so outlive a single test: SetUp points the question hook at the fixture's interface, and
// TearDown clears the dialog and refresh hooks.
class DocumentOptionsSetsTest : public AppDocumentsFixture
{
protected:
    void SetUp() override
    {
        AppDocumentsFixture::SetUp();
        ZPVindleApp::document_hooks().questions_interface = [this] { return &ui; };
    }
    void TearDown() override
    {
        // The callbacks installed by the editing test capture its local variables by reference, so
        // they must not remain set once that test has returned.
        ZPVindleDocument::application_hooks().run_options_sets_dialog = nullptr;
        ZPVindleDocument::application_hooks().refresh_main_frame = nullptr;
        AppDocumentsFixture::TearDown();
    }
    ZubSmartPtr<ZPVindleDocument> open_pair()
    {
        ZPVindleDocument::SOptions options(gui_type_diff2);
        options.get_source_w(0).url = url(file("left.txt", "a\n"));
        options.get_source_w(1).url = url(file("right.txt", "b\n"));
        return app->create_document(options, view_usage(), &ui, true);
    }
};

TEST_F(DocumentOptionsSetsTest, SavingGivesTheSetsKey)
{
    auto document = open_pair();
    ASSERT_TRUE(document);
    // Taken before saving, so the comparison shows that an existing set keeps its key and is not
    // stored a second time under another one.
    const ZubDescStr expected = app->get_config(0)->get_options_set_key(document->get_optionsset_id());
    ASSERT_FALSE(expected.is_empty());
    EXPECT_EQ(utf8_text(expected), utf8_text(document->save_options_to_options_set(nullptr)));
    EXPECT_TRUE(ui.questions.empty());

    // Once its set is removed the application stores it again, under a key of its own.
    app->get_config(0)->remove_options_set(expected);
    // The document still holds the set's identifier after the removal, and the configuration must
    // find the new key through that identifier.
    const ZubDescStr again = document->save_options_to_options_set(nullptr);
    ASSERT_FALSE(again.is_empty());
    EXPECT_EQ(utf8_text(again),
              utf8_text(app->get_config(0)->get_options_set_key(document->get_optionsset_id())));
    EXPECT_TRUE(app->get_config(0)->is_options_set_temporary(again));
}

TEST_F(DocumentOptionsSetsTest, EditingRunsTheDialogThenStoresAndRefreshes)
{
    auto document = open_pair();
    ASSERT_TRUE(document);
    std::vector<std::string> calls;
    // Fetched while the set still exists; the dialog callback needs it for the removal.
    const ZubDescStr key = app->get_config(0)->get_options_set_key(document->get_optionsset_id());
    auto& hooks = ZPVindleDocument::application_hooks();
    hooks.run_options_sets_dialog = [&](ZPVindleApp* owner, ZPVindleDocument& shown,
                                        NQUserInterface* asked, int page)
    {
        EXPECT_EQ(app.get(), owner);
        EXPECT_EQ(document.pointer(), &shown);
        EXPECT_EQ(&ui, asked);
        calls.push_back("dialog " + std::to_string(page));
        // The dialog removes the document's set: storing afterwards puts it back.
        app->get_config(0)->remove_options_set(key);
    };
    hooks.refresh_main_frame = [&](ZPVindleApp*)
    {
        // Looks the set up at the moment of the refresh. Had the refresh come before the storing,
        // the key would be empty and the entry would read "refresh unsaved".
        calls.push_back(app->get_config(0)->get_options_set_key(document->get_optionsset_id()).is_empty()
                            ? "refresh unsaved"
                            : "refresh saved");
    };
    EXPECT_EQ(0, document->edit_options_sets(&ui, 601).code());
    EXPECT_EQ((std::vector<std::string>{"dialog 601", "refresh saved"}), calls);

    // Headless, without hooks: nothing shown, still 0.
    hooks.run_options_sets_dialog = nullptr;
    hooks.refresh_main_frame = nullptr;
    EXPECT_EQ(0, document->edit_options_sets(nullptr, -1).code());
}
} // namespace
