// Opening saved comparisons with the application: a status file becomes the status location
// and a template does not; "crv_reload_accepts_changes" decides whether the configuration's
// options set of the stored identifier replaces the stored options.
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPClientConfiguration.h"
#include "pallwick/vindle/src/document/ZPVindleComparisonHeader.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentOpening.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

using namespace vindle_test;

namespace
{
// Saves a two-file comparison to disk as a status or template file, then opens it again through
// the application to see what comes back. Control runs from save(), which loads a text document,
// serializes it and hands back the identifier of its options set, to load(), which builds a new
// document from the written file. The file name links the two calls, so a test has to save before
// it loads. word_level() reads the one flag that tells the stored options from those held by the
// configuration.
class DocumentOpeningApp : public AppDocumentsFixture
{
protected:
    // A status (or template) of a diff2 comparison saved with the configuration's default
    // options set; returns the set's identifier.
    ZubGuid save(std::int32_t format, const std::string& name)
    {
        ZPVindleDocument::SOptions options(gui_type_merge2);
        options.get_source_w(0).url = url(file("left.txt", "a\nleft\n"));
        options.get_source_w(1).url = url(file("right.txt", "a\nright\n"));
        SZPVindleAllDocumentsOptions* set = app->get_default_options_set(0);
        ZubSmartPtr<ZPVindleTextDocument> document(new ZPVindleTextDocument());
        EXPECT_EQ(0, document->initialize_document(app.get(), options, nullptr, set,
                                                   view_usage(), false, false, nullptr));
        // Both sources are read before anything is serialized, since the frame content written
        // below comes from this loaded document.
        EXPECT_EQ(0, document->load(&ui).code());
        XmlSerializer serializer;
        // The header writer creates the root element and passes it to the callback, which adds the
        // document's own content under it.
        EXPECT_EQ(0, fnWriteComparisonHeader(
                         *document, format, serializer, fnComparisonRootName(format), nullptr,
                         [&](std::int32_t f, XmlSerializer& s, XmlSerializer::Element root) {
                             return document->write_frame_content(f, s, root, STargetDescription(),
                                                                  &ui, nullptr, false);
                         }));
        file(name, utf8_text(serializer.GetXML()));
        return document->get_optionsset_id();
    }
    ZubSmartPtr<ZPVindleDocument> load(const std::string& name, bool from_template)
    {
        try
        {
            return ZPVindleDocument::load_new_document(url(path(name)), app.get(), 1,
                                                       view_usage(), from_template);
        }
        catch (const ZubError& error)
        {
            // A thrown error becomes a test failure with its code and full text. The null pointer
            // returned next is why callers assert the result before they dereference it.
            ADD_FAILURE() << error.code() << " "
                          << utf8_text(ZubDescriptiveError(error).get_full_text());
            return ZubSmartPtr<ZPVindleDocument>();
        }
    }
    bool word_level(const ZPVindleDocument& document)
    {
        return fnGetTextDiffOptionsRo(*document.get_document_alldocs_options_ro())
            ->comparison.word_level;
    }
};
} // namespace

TEST_F(DocumentOpeningApp, StatusLocationIsRememberedForStatusFilesOnly)
{
    save(1, "saved.crvs");
    auto status = load("saved.crvs", false);
    ASSERT_TRUE(status);
    ZubSmartPtr<ZPVindleDocumentExportOptions> options;
    ASSERT_EQ(status->find_inout_options(true, 1, options).code(), 0);
    ASSERT_TRUE(options);
    CZUBList<STargetDescription> targets;
    ASSERT_EQ(options->get_target_descriptions(true, 1, targets).code(), 0);
    // Exactly one target is expected: the file just opened, marked as an output.
    ASSERT_EQ(targets.Count(), 1);
    EXPECT_EQ(utf8_text(targets.Begin()->url->get_path()), path("saved.crvs"));
    EXPECT_TRUE(targets.Begin()->output);

    // The same file is opened again with just the template flag changed, so a different outcome
    // can come from nothing else.
    auto fresh = load("saved.crvs", true);
    ASSERT_TRUE(fresh);
    // The result code is ignored on purpose: finding no options and finding options without a
    // target both count as having no location.
    ZubSmartPtr<ZPVindleDocumentExportOptions> none;
    (void)fresh->find_inout_options(true, 1, none);
    CZUBList<STargetDescription> no_targets;
    if (none)
        (void)none->get_target_descriptions(true, 1, no_targets);
    EXPECT_TRUE(no_targets.is_empty());
}

TEST_F(DocumentOpeningApp, ReloadAcceptsChangesOfTheNamedOptionsSet)
{
    const ZubGuid id = save(1, "saved.crvs");
    ZPClientConfiguration* config = app->get_config(0);
    SZPVindleAllDocumentsOptions* mine = config->find_options_set(id);
    ASSERT_NE(mine, nullptr);
    // Read before the flip below, because the configuration's set is changed in place while the
    // file on disk keeps the old value.
    const bool stored = fnGetTextDiffOptionsRo(*mine)->comparison.word_level;
    // Negating the value, instead of assigning a constant, keeps the two sources distinguishable
    // whatever the default is.
    fnGetTextDiffOptions(*mine)->comparison.word_level = !stored;

    config->options_handling.crv_reload_accepts_changes = false;
    auto kept = load("saved.crvs", false);
    ASSERT_TRUE(kept);
    EXPECT_EQ(word_level(*kept), stored);

    // The file and the changed set stay as they were, so the different result of the second load
    // comes from this switch alone.
    config->options_handling.crv_reload_accepts_changes = true;
    auto changed = load("saved.crvs", false);
    ASSERT_TRUE(changed);
    EXPECT_EQ(word_level(*changed), !stored);
}
