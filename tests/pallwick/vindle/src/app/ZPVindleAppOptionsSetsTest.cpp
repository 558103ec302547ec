// Options sets of open documents (reconciliation with the reference copies, applying an
// edited set or file type), the file-type lists of the options dialogs, and side documents
// of composite comparisons.
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "tests/support/DocumentTypeDefinition.h"

using namespace vindle_test;

namespace
{
using Options = ZPVindleDocument::SOptions;

// Questions the application asks on its own, such as those of save_document_options_set, which is
// given no user interface here, land in the fixture's ui, where a test scripts the answers and
// counts the questions.
class AppOptionsSetsTest : public AppDocumentsFixture
{
protected:
    void SetUp() override
    {
        AppDocumentsFixture::SetUp();
        // Has to follow the base SetUp, which replaces the document hooks with empty ones. The
        // lambda holds this fixture's pointer; the base TearDown empties the hooks again, so it
        // does not outlive the fixture.
        ZPVindleApp::document_hooks().questions_interface = [this] { return &ui; };
    }
    // A registered text comparison (`gui`) of new files, bound to the default options set.
    ZubSmartPtr<ZPVindleDocument> open(std::int32_t gui, const std::string& prefix)
    {
        Options options(gui);
        options.get_source_w(0).url = url(file(prefix + "-left.txt", "a\n"));
        // The show and edit types compare nothing, so only source 0 gets a file and the second
        // source stays without a URL.
        if (gui != gui_type_show && gui != gui_type_edit)
            options.get_source_w(1).url = url(file(prefix + "-right.txt", "b\n"));
        // The document is created but not loaded. A test that depends on loaded content or on work
        // that can be lost must call load itself.
        return app->create_document(options, view_usage(), &ui, true);
    }
    // The set is fetched again at each call, so a check made after a store sees what is stored
    // then. Writing through the result changes the reference copy in place, which is how a test
    // makes open documents differ from it.
    SZPVindleAllDocumentsOptions& reference() { return *app->get_default_options_set(0); }
    // The document's own copy of its options set. It can differ from reference() until the two are
    // reconciled or an edited set is applied.
    const SZPVindleAllDocumentsOptions& copy_of(ZPVindleDocument& document)
    {
        return *document.get_document_alldocs_options_ro();
    }
    int set_count()
    {
        CZUBList<ZubDescStr> keys;
        app->get_config(0)->get_options_set_keys(keys);
        return keys.Count();
    }
};

// A side document of a fake composite type.
class FakeSideDocument : public ZPCountedDocument<ZPBaseDocument>
{
public:
    // Called from this destructor because virtual calls still reach this class's overrides here;
    // once it has finished they would resolve to the base class.
    ~FakeSideDocument() override { kill_before_destruction(); }
    ZubError get_content_stream(NQUserInterface*, ZubSmartPtr<IZPDCFileStream>&) override
    {
        return ZubError(1091);
    }
    ZubError reload(NQUserInterface*) override { return ZubError(); }
    bool is_loaded() const override { return true; }
    bool is_loaded_without_error() const override { return true; }
    void mark_as_saved() override {}
    const ZPVindleDocumentType* get_document_type() const override { return nullptr; }
    const ZPVindleDocumentType* resolve_document_type(const IZPConfigurationObject*,
                                                      NQUserInterface*,
                                                      CZUBList<SSourceCachedInformation*>&) override
    {
        return nullptr;
    }
    ZubError serialize_output(ZubByteStreamIter&, std::int32_t, const STargetDescription&,
                              std::int32_t, NQUserInterface*, ZPVindleDocumentExportOptions*,
                              SNQUserSettings*, int) override
    {
        return ZubError();
    }
    bool get_completeness_error(ZubDescriptiveError& error, CompletenessFilter) override
    {
        error = ZubDescriptiveError();
        return true;
    }
    ZubError load(NQUserInterface*) override { return ZubError(); }
    bool must_be_saved() const override { return false; }
    void set_modified_state(bool, int) override {}
    ZubError get_output_targets(bool, std::int32_t, CZUBList<STargetDescription>&,
                                ZPVindleDocumentExportOptions*) override
    {
        return ZubError();
    }
    ZubError prepare_load_or_save(bool, int, std::int32_t, SNQUserSettings*, NQUserInterface*,
                                  std::int32_t&, ZPVindleDocumentExportOptions*, bool&) override
    {
        return ZubError();
    }
    ZubError find_document_for_format(bool, std::int32_t, SNQUserSettings*, NQUserInterface*,
                                      ZPVindleDocumentExportOptions*,
                                      ZubSmartPtr<ZPVDDocument>& document) override
    {
        // Success is returned without a document, so the caller's pointer is cleared rather than
        // left on whatever it held before.
        document.empty();
        return ZubError();
    }
    ZubDescStr get_output_display_name(bool, std::int32_t) const override { return {}; }

    wxDECLARE_DYNAMIC_CLASS(FakeSideDocument);
};
// The wxWidgets class information lets a document type name this class through wxCLASSINFO and
// create objects of it at run time, which needs the default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(FakeSideDocument, ZPBaseDocument);
} // namespace

// The steps build on each other. Both documents are opened before the reference copy changes: pair
// must still hold the old settings when its question comes, and the later steps work on the
// temporary set which that answer created.
TEST_F(AppOptionsSetsTest, ReconcilingADocumentWithItsReferenceCopy)
{
    // Equal: nothing asked, nothing changed.
    auto pair = open(gui_type_diff2, "p");
    ASSERT_TRUE(pair);
    const ZubGuid original = pair->get_optionsset_id();
    app->save_document_options_set(*pair, nullptr);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(original, pair->get_optionsset_id());

    // A single-file document takes a changed reference copy without a question.
    auto single = open(gui_type_show, "s");
    ASSERT_TRUE(single);
    // Flipping the value, rather than setting a fixed one, makes the reference differ from the
    // open documents whatever the default is.
    fnGetTextDiffOptions(reference())->comparison.char_level =
        !fnGetTextDiffOptions(reference())->comparison.char_level;
    app->save_document_options_set(*single, nullptr);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(copy_of(*single).is_subpart_equal(reference(), 2));

    // Keeping the session settings (no to question 6): a temporary set named after the
    // document, which a second reconciliation finds equal.
    ui.script.push_back({0, 0});
    // Only the difference is checked, so the test does not depend on how many sets the
    // configuration starts with.
    const int before = set_count();
    app->save_document_options_set(*pair, nullptr);
    ASSERT_EQ(1u, ui.questions.size());
    EXPECT_NE(std::string::npos, ui.questions[0].find("The reference copy of options set"));
    EXPECT_EQ(before + 1, set_count());
    // The key is looked up through the document's current id. Answering no binds the document to
    // the new set, so this id is no longer the original one.
    const ZubDescStr key = app->get_config(0)->get_options_set_key(pair->get_optionsset_id());
    ASSERT_FALSE(key.is_empty());
    EXPECT_TRUE(app->get_config(0)->is_options_set_temporary(key));
    EXPECT_NE(original, pair->get_optionsset_id());
    // Only the beginning of the key is compared with the document name, as the key may continue
    // after it.
    EXPECT_EQ(utf8_text(pair->get_document_name()), utf8_text(key).substr(0, utf8_text(pair->get_document_name()).size()));
    EXPECT_TRUE(app->is_options_set_used(key));
    app->save_document_options_set(*pair, nullptr);
    // ScriptedUi records a question before it looks at the script, so even a question without a
    // scripted answer would raise this count.
    EXPECT_EQ(1u, ui.questions.size());

    // A deleted reference is stored again from the document's copy, temporary.
    app->get_config(0)->remove_options_set(key);
    EXPECT_FALSE(app->is_options_set_used(key));
    app->save_document_options_set(*pair, nullptr);
    EXPECT_EQ(1u, ui.questions.size());
    // Looked up afresh and not compared with the old key: the set must exist again and be
    // temporary, but its name is left open.
    const ZubDescStr again = app->get_config(0)->get_options_set_key(pair->get_optionsset_id());
    ASSERT_FALSE(again.is_empty());
    EXPECT_TRUE(app->get_config(0)->is_options_set_temporary(again));
}

TEST_F(AppOptionsSetsTest, ApplyingAnEditedSet)
{
    auto pair = open(gui_type_diff2, "p");
    ASSERT_TRUE(pair);
    // The edit is made on a copy, so the reference stays as it was until apply_options_set stores
    // it. The copy keeps the set's id and therefore counts as a change of the same set.
    ZubSmartPtr<SZPVindleAllDocumentsOptions> edited(new SZPVindleAllDocumentsOptions(reference()));
    fnGetTextDiffOptions(*edited)->comparison.char_level =
        !fnGetTextDiffOptions(*edited)->comparison.char_level;

    // Ask first, answer no: nothing stored.
    ui.script.push_back({0, 0});
    // Declining is not an error: the call returns 0, and only the unchanged reference shows that
    // nothing was stored.
    EXPECT_EQ(0, app->apply_options_set(edited, true, *pair, false).code());
    ASSERT_EQ(1u, ui.questions.size());
    EXPECT_NE(std::string::npos, ui.questions[0].find("save the changes"));
    const bool wanted = fnGetTextDiffOptions(*edited)->comparison.char_level;
    EXPECT_NE(wanted, fnGetTextDiffOptions(reference())->comparison.char_level);

    // Nothing to lose (nothing loaded): no further question, stored and bound.
    EXPECT_EQ(0, app->apply_options_set(edited, false, *pair, false).code());
    EXPECT_EQ(1u, ui.questions.size());
    EXPECT_EQ(wanted, fnGetTextDiffOptions(reference())->comparison.char_level);
    EXPECT_EQ(wanted, fnGetTextDiffOptionsRo(copy_of(*pair))->comparison.char_level);

    // A cancelled first question is returned before anything is stored.
    ui.script.push_back({0, 1004});
    // With a failure code in the script, ask_question returns that code and leaves the answer
    // unset. The code must come back unchanged, so that a caller can tell cancelling (1004) from
    // answering no (0).
    EXPECT_EQ(1004, app->apply_options_set(edited, true, *pair, false).code());
}

TEST_F(AppOptionsSetsTest, EditingAFileTypeNeedsTheDialogsOk)
{
    auto pair = open(gui_type_diff2, "p");
    ASSERT_TRUE(pair);
    SZPVindleFileTypeId id;
    id.document_type = text8("texts");
    id.options_set = pair->get_optionsset_id();
    // No dialog hook is installed yet, and the edit ends like a cancelled one, with 1004.
    EXPECT_EQ(1004, app->edit_file_type_options(id, *pair).code());
    int shown = 0;
    // The dialog writes 7 at both showings and only its result differs: 5101 (wxID_CANCEL) first,
    // then 5100 (wxID_OK). The first pass thus shows that a cancelled edit does not reach the
    // reference copy, although the options object was changed.
    ZPVindleApp::document_hooks().file_type_options_dialog =
        [&](IZPConfigurationObject& options, const ZPVindleDocumentType* type, NQUserInterface*) {
            ++shown;
            EXPECT_EQ("texts", utf8_text(type->get_name()));
            if (auto* text = dynamic_cast<ZPVDTextFileTypeOptions*>(&options))
                text->edition.tabs_into_spaces = 7;
            return shown == 1 ? 5101 : 5100;
        };
    EXPECT_EQ(1004, app->edit_file_type_options(id, *pair).code());
    EXPECT_NE(7u, fnGetTextFileTypeOptions(reference())->edition.tabs_into_spaces);
    EXPECT_EQ(0, app->edit_file_type_options(id, *pair).code());
    EXPECT_EQ(7u, fnGetTextFileTypeOptions(reference())->edition.tabs_into_spaces);
    EXPECT_EQ(2, shown);
}

TEST_F(AppOptionsSetsTest, FileTypeLists)
{
    ZPClientConfiguration& configuration = *app->get_config(0);
    auto* type = new SZPVindleFileTypesOptions();
    type->label = text8("C sources");
    // The lookup result is dereferenced unchecked; it relies on the base SetUp having called
    // ZPVindleTextDocumentType::instance().
    type->set_document_type(*ZPVindleDocumentType::find_by_name(text8("texts")));
    configuration.shared_documents_options.file_types_options.set_member(
        text8("0123456789ABCDEF0123456789ABCDEF"), type);
    app->get_default_options_set(0);

    std::vector<SFileTypeInOptionsSetDesc> list;
    app->get_file_types_in_options_sets(list, false, nullptr, true, ZubGuid());
    ASSERT_EQ(1u, list.size());
    // A shared file type belongs to no options set, so its entry carries the empty id.
    EXPECT_EQ(ZubGuid(), list[0].options_set);
    EXPECT_EQ("texts", utf8_text(list[0].document_type_name));
    const std::string label = utf8_text(list[0].label);
    // "C sources" has 9 characters and " (" adds 2, so the first 11 are compared; the text inside
    // the parentheses is left open.
    EXPECT_EQ("C sources (", label.substr(0, 11));

    app->get_file_types_in_options_sets(list, true, nullptr, true, ZubGuid(ZubGuid::ENone));
    bool defaults = false;
    for (const auto& entry : list)
        if (utf8_text(entry.label).find(" - defaults (") != std::string::npos)
        {
            defaults = true;
            EXPECT_EQ(app->get_default_options_set(0)->unique_id, entry.options_set);
        }
    EXPECT_TRUE(defaults);
    ZubGuid other;
    other.generate();
    app->get_file_types_in_options_sets(list, true, nullptr, true, other);
    // The generated id matches no set, so the entries of the default set drop out. The list is
    // reused from the call before, so a size of 1 also shows that each call replaces its content
    // instead of appending.
    EXPECT_EQ(1u, list.size());
}

TEST_F(AppOptionsSetsTest, SideDocumentsAreNeverShared)
{
    ZPVindleDocumentType::SDefinition definition =
        document_type_definition("composite-test", "Composite", nullptr, nullptr, false);
    definition.plain_document_class = wxCLASSINFO(FakeSideDocument);
    // Declared before the documents made from it, so that it is destroyed after them.
    ZPVindleDocumentType type(definition);
    SSourceDescription description;
    description.url = url(file("bin.dat", "0123"));
    const SZPVindleSharedDocumentsOptions& shared = app->get_config(0)->shared_documents_options;

    auto first = app->create_side_document(&type, description, nullptr, false, &ui, shared, true);
    auto second = app->create_side_document(&type, description, nullptr, false, &ui, shared, true);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.pointer(), second.pointer());
    // Type, source and arguments are the same in both calls, yet each document gets an id of its
    // own. That is why find_side_document below finds nothing, even for the identification of a
    // living document.
    EXPECT_FALSE(first->get_identification().id == second->get_identification().id);
    EXPECT_EQ(description.url.pointer(), first->get_source_description().url.pointer());
    EXPECT_FALSE(app->find_side_document(first->get_identification()));

    // Refreshing gives a new document with a new id whether or not the check is asked for. Without
    // the check, the old document's cache must also hold no stream afterwards.
    for (bool check : {true, false})
    {
        first->get_source_cache().filtered = true;
        auto refreshed = app->refresh_side_document(check, *first, false, true, &ui, shared);
        ASSERT_TRUE(refreshed);
        EXPECT_NE(first.pointer(), refreshed.pointer());
        EXPECT_FALSE(refreshed->get_identification().id == first->get_identification().id);
        if (!check)
        {
            EXPECT_FALSE(first->get_source_cache().stream);
        }
    }
    // Starts as true so that the false expected below proves the call wrote it.
    bool found = true;
    EXPECT_TRUE(app->find_or_create_side_document(&type, description, nullptr, false, true, found,
                                                  &ui, shared));
    EXPECT_FALSE(found);
    try
    {
        (void)app->create_side_document(nullptr, description, nullptr, false, &ui, shared, true);
        // Reached only if no exception came. A missing type is reported by throwing a ZubError,
        // not by an empty pointer, and the catch is needed to look at its code.
        FAIL();
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1003, error.code());
    }
}

TEST_F(AppOptionsSetsTest, LosingResolutionWorkIsAskedFirst)
{
    auto merge = open(gui_type_merge2, "m");
    ASSERT_TRUE(merge);
    // Loading matters here: for a document with nothing loaded, apply_options_set asks no question
    // about lost work. The modified state set next stands for resolutions the user would lose.
    ASSERT_EQ(0, merge->load(&ui).code()) << pending_message();
    merge->set_modified_state(true, 0);
    ZubSmartPtr<SZPVindleAllDocumentsOptions> edited(new SZPVindleAllDocumentsOptions(reference()));
    fnGetTextDiffOptions(*edited)->comparison.char_level =
        !fnGetTextDiffOptions(*edited)->comparison.char_level;
    const std::string lost = "The following information will be lost:\n" +
                             utf8_text(merge->get_title(false, merge_format_none)) +
                             " (resolutions actions)\n";

    // The same set: question 6; answered no, the document keeps its settings.
    ui.script.push_back({0, 0});
    // The second argument is false, so there is no "save the changes" question first; the single
    // question recorded is the one about the loss.
    EXPECT_EQ(0, app->apply_options_set(edited, false, *merge, false).code());
    ASSERT_EQ(1u, ui.questions.size());
    EXPECT_NE(std::string::npos, ui.questions[0].find("The reference copy of options set"));
    EXPECT_NE(std::string::npos, ui.questions[0].find(lost)) << ui.questions[0];
    EXPECT_NE(fnGetTextDiffOptions(*edited)->comparison.char_level,
              fnGetTextDiffOptionsRo(copy_of(*merge))->comparison.char_level);

    // Another set: question 7.
    ZubSmartPtr<SZPVindleAllDocumentsOptions> other(new SZPVindleAllDocumentsOptions(*edited));
    // A new id turns the copy into a different set, which changes the question from one about the
    // reference copy to one about switching sets. The preferred name is what that question shows.
    other->unique_id.generate();
    other->preferred_name = text8("other");
    ui.script.push_back({1, 0});
    EXPECT_EQ(0, app->apply_options_set(other, false, *merge, false).code());
    ASSERT_EQ(2u, ui.questions.size());
    EXPECT_NE(std::string::npos, ui.questions[1].find("The change of options set for current "
                                                       "session to 'other'"))
        << ui.questions[1];
}

TEST_F(AppOptionsSetsTest, LargestBinaryHeader)
{
    EXPECT_EQ(0u, app->get_binary_header_maximal_length());
    ZPClientConfiguration& configuration = *app->get_config(0);
    auto* type = new SZPVindleFileTypesOptions();
    type->set_document_type(*ZPVindleDocumentType::find_by_name(text8("texts")));
    configuration.shared_documents_options.file_types_options.set_member(
        text8("0123456789ABCDEF0123456789ABCDEF"), type);
    // With a single shared file type, the maximum over the types must be that type's own length;
    // before it was added the result was 0.
    EXPECT_EQ(type->get_binary_header_maximal_length(), app->get_binary_header_maximal_length());
}
