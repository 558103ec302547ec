// The dynamic file-based document base over fake side documents: one side per role but the
// result, the GUI type of a type that does not merge, the change of one role's source, the
// forwards, the stabilisation event; the class records of the document classes.
#include "pallwick/vindle/src/document/ZPVindleDynamicFileBasedDocument.h"

#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/binarydocument/ZPBinaryDocument.h"
#include "pallwick/vindle/src/binarydocument/ZPGuiCompositeBinaryDocument.h"
#include "pallwick/vindle/src/config/ZPVDBinaryOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "pallwick/vindle/src/imagedocument/ZPVindleImageDocument.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentKindStubs.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using doc_test::EventRecorder;
using doc_test::u8;

// A side document that records what it is asked.
class ZPVindleDynamicTestSideDocument
    : public ZPCountedDocument<ZPVindleDocumentKindStubs<ZPGuiCompositeDocument>>
{
public:
    // In the order of the calls, starting with the initialisation; the tests compare either the
    // whole list or its last entry.
    std::vector<std::string> calls;
    // What refresh() answers. The default is success; a test sets a code to see how the dynamic
    // document combines the answers of its sides.
    ZubError refresh_code;
    const SZPVindleSharedDocumentsOptions* shared = nullptr;
    bool as_sub_document = false;

    // Called from the most derived destructor, while virtual calls still reach the overrides of
    // this class. In a base destructor they would already be gone.
    ~ZPVindleDynamicTestSideDocument() override { kill_before_destruction(); }

    void set_composite_options(const SZPVindleSharedDocumentsOptions* options,
                               bool sub_document) override
    {
        ZPGuiCompositeDocument::set_composite_options(options, sub_document);
        // Only the address is kept, so that a test can check that the side was given the shared
        // options of the set itself and not a copy.
        shared = options;
        as_sub_document = sub_document;
    }
    ZubError initialize_composite(const SSourceDescription& description,
                                  const SSourceCachedInformation* cache,
                                  NQUserInterface* ui) override
    {
        // Noted before the base class does the work, so an initialisation that fails would be
        // listed as well. The suffix tells whether cached source information was passed along.
        calls.push_back(std::string("initialize ") + doc_test::str(description.title) +
                        (cache ? " with cache" : ""));
        return ZPGuiCompositeDocument::initialize_composite(description, cache, ui);
    }
    ZubError refresh(bool only_if_modified, NQUserInterface*) override
    {
        // The base class is not called: nothing is read from disk, and the result depends on
        // refresh_code alone.
        calls.push_back(std::string("refresh ") + (only_if_modified ? "true" : "false"));
        return refresh_code;
    }
    void clear_source_caches() override { calls.push_back("clear"); }

    // ---- What every document supplies; not used here ----------------------------------
    ZPCommandProcessor* get_command_processor() override { return nullptr; }
    void document_was_updated(bool) override {}
    void mark_as_saved() override {}
    ZubError load(NQUserInterface*) override { return ZubError(); }
    bool must_be_saved() const override { return false; }
    void set_modified_state(bool, int) override {}
    ZubError get_output_targets(bool, std::int32_t, CZUBList<STargetDescription>&,
                                ZPVindleDocumentExportOptions*) override
    {
        return ZubError();
    }
    void release_cached_streams() override {}

    // The run-time class record lets a side be created from its class information, which is all
    // that SideType hands over. The class must therefore keep a default constructor.
    wxDECLARE_DYNAMIC_CLASS(ZPVindleDynamicTestSideDocument);
};
wxIMPLEMENT_DYNAMIC_CLASS(ZPVindleDynamicTestSideDocument, ZPGuiCompositeDocument);

namespace
{
// A dynamic document whose stability the test sets.
class DynamicDocument : public ZPVindleDocumentKindStubs<ZPVindleDynamicFileBasedDocument>
{
public:
    // The base class has no storage of its own for this state and reaches it through the two
    // dynamic_doc_state() accessors below.
    SDynamicDocState state;
    bool stable = false;
    std::vector<std::string> calls;

    ~DynamicDocument() override { kill_before_destruction(); }

    using ZPVindleDynamicFileBasedDocument::swap_roles;
    using ZPVindleDynamicFileBasedDocument::update_stabilization;

    // Overriding one overload hides the base class's others of the same name; the
    // using-declaration after it makes them callable again.
    ZubError compute_differences(NQUserInterface*, bool) override { return 0; }
    using ZPVindleDynamicFileBasedDocument::compute_differences;
    bool involves_new_differentiation(const SZPVindleAllDocumentsOptions&,
                                      const SZPVindleAllDocumentsOptions&) const override
    {
        return false;
    }
    bool is_diff_stable() const override { return stable; }
    SDynamicDocState& dynamic_doc_state() override { return state; }
    const SDynamicDocState& dynamic_doc_state() const override { return state; }
    void on_file_type_changed(std::int32_t role) override
    {
        calls.push_back("file type " + std::to_string(role));
    }
    void on_composite_document_changed(std::int32_t role) override
    {
        calls.push_back("side " + std::to_string(role));
    }
    // Only noted, with success returned, so that change_source() carries on and the order of
    // detaching and changing can be read from the list.
    ZubError detach_from_container(NQUserInterface*) override
    {
        calls.push_back("detach");
        return ZubError();
    }
    void gather_watched_urls(CZUBList<ZPUrlPtr>&) override {}

    // Gives null both for a role without side and for a side of another class, since a
    // dynamic_cast of a null pointer is null. The pointer is borrowed from the document.
    ZPVindleDynamicTestSideDocument* side(std::int32_t role) const
    {
        return dynamic_cast<ZPVindleDynamicTestSideDocument*>(get_sub_document(role));
    }

    ZubError load(NQUserInterface*) override { return ZubError(); }
};

// A binary-like type: sides of the test class; `merging` false lowers merges to diffs.
class SideType : public ZPVindleDocumentType
{
public:
    // Asked through supports_merging() at the time of the call, so a test can change it after
    // construction as long as it does so before initialize().
    bool merging = true;
    explicit SideType(const char* name)
        : ZPVindleDocumentType(
              [name]
              {
                  // The definition has to be complete before the base class is constructed, so a
                  // lambda called on the spot builds it within the initialiser.
                  SDefinition d;
                  d.name = u8(name);
                  d.sub_document_class = wxCLASSINFO(ZPVindleDynamicTestSideDocument);
                  return d;
              }())
    {
    }
    bool supports_merging() const override { return merging; }
};

// Every call makes a new object. Two URLs of the same path are thus equal but not identical, the
// difference on which ChangeSource relies.
ZPUrlPtr url_of(const char* path)
{
    return ZPUrlPtr(new IZPFileSystemDCUrl(u8(path)));
}

std::string joined(const std::vector<std::string>& calls)
{
    std::string out;
    for (const std::string& call : calls)
        out += (out.empty() ? "" : ", ") + call;
    return out;
}

// The order of the members matters: they are destroyed in reverse, so the document's pointer is
// released before the caches, the options and the type that the document was given by address.
struct Dynamic : testing::Test
{
    SideType binaries{"binaries-under-test"};
    ZubSmartPtr<SZPVindleAllDocumentsOptions> options_set{new SZPVindleAllDocumentsOptions()};
    ZPSourcesCache caches;
    ZubSmartPtr<DynamicDocument> document{new DynamicDocument()};

    ZubError initialize(std::int32_t gui, const SMergeDocumentActivity& activity = {0, 9, false})
    {
        ZPVindleDocument::SOptions options(gui);
        options.document_type = &binaries;
        // All four roles get a title and a URL whatever the GUI type, so a test can tell by t0 to
        // t3 which source reached which side, and a role without side is not just one without a
        // source.
        for (std::int32_t role = 0; role < 4; ++role)
        {
            options.get_source_w(role).title = u8(("t" + std::to_string(role)).c_str());
            options.get_source_w(role).url = url_of(("/src/" + std::to_string(role)).c_str());
        }
        // Room for every role has to exist before the document is initialised, because the sides
        // are handed their cached information from here.
        caches.allocate(4);
        return document->initialize_document(nullptr, options, &caches, options_set, activity,
                                             false, false, nullptr);
    }
};

TEST_F(Dynamic, OneSideDocumentPerRoleButTheResult)
{
    ASSERT_EQ(0, initialize(gui_type_merge2, {0, 9, true}).code());
    for (std::int32_t role = 0; role < 3; ++role)
    {
        ZPVindleDynamicTestSideDocument* side = document->side(role);
        ASSERT_NE(nullptr, side) << role;
        // The whole list is compared, so each side was initialised exactly once and with its
        // cached source information.
        EXPECT_EQ("initialize t" + std::to_string(role) + " with cache", joined(side->calls));
        // Addresses are compared, here and for the source cache below: the side works on the set's
        // own shared options, and the document hands out the side's own cache.
        EXPECT_EQ(&options_set->shared_options_cache, side->shared);
        EXPECT_TRUE(side->as_sub_document);
        EXPECT_EQ(&side->get_source_cache(), document->get_side_source_cache(role));
        // Through the base class: the same side document, held.
        const ZPVindleDocument& base = *document;
        EXPECT_EQ(side, base.get_composite_document(role).pointer()) << role;
    }
    EXPECT_EQ(nullptr, document->get_sub_document(3));
    EXPECT_FALSE(document->get_composite_document(3));
    EXPECT_FALSE(document->get_composite_document(-1));
    // Role 3 is valid but has no side; -1, 4 and 7 are no roles at all. Each gives null, so a
    // caller need not check the range first.
    for (std::int32_t role : {3, -1, 4, 7})
        EXPECT_EQ(nullptr, document->get_side_source_cache(role)) << role;
    EXPECT_FALSE(document->get_side_binary_header_stream(3, nullptr));
    // One notification per side in ascending order, and none for the result.
    EXPECT_EQ("side 0, side 1, side 2", joined(document->calls));
    EXPECT_EQ(gui_type_merge2, document->get_gui_type_value());
    EXPECT_EQ(&binaries, document->get_document_options().document_type);
    EXPECT_TRUE(document->uses_dynamic_diff_algorithm());
    ZubDescStr description;
    EXPECT_FALSE(document->get_options_change_losses(*options_set, false, description));
}

TEST_F(Dynamic, TypeThatDoesNotMergeLowersTheGuiType)
{
    // Has to come before the initialisation, where the type is asked. The merge is then not
    // refused but opened as a comparison of two files.
    binaries.merging = false;
    ASSERT_EQ(0, initialize(gui_type_merge2).code());
    EXPECT_EQ(gui_type_diff2, document->get_gui_type_value());
}

TEST_F(Dynamic, NoDocumentWithoutSides)
{
    // Before initialisation, and for a type without side class.
    EXPECT_EQ(nullptr, document->get_side_source_cache(0));
    // With no sides there is nothing to ask, and the refresh counts as a success.
    EXPECT_EQ(0, document->refresh(true, 5, nullptr).code());
    ZPVindleDocumentType plain(
        []
        {
            // sub_document_class is left unset here, unlike in SideType. Without a class to create
            // the sides from, the initialisation is refused with 1003.
            ZPVindleDocumentType::SDefinition d;
            d.name = u8("plain-under-test");
            return d;
        }());
    ZPVindleDocument::SOptions options(gui_type_diff2);
    options.document_type = &plain;
    EXPECT_EQ(1003, document
                        ->initialize_document(nullptr, options, nullptr, nullptr, {0, 9, false},
                                              false, false, nullptr)
                        .code());
}

TEST_F(Dynamic, ChangeSource)
{
    ASSERT_EQ(0, initialize(gui_type_diff2).code());
    EventRecorder events;
    // Linked after the initialisation, so its events stay out of the list that is compared below.
    document->chain_watcher(&events.watcher, document.pointer());

    // The side's own URL object: the link to the container stays.
    SSourceDescription same = document->side(1)->get_source_description();
    same.title = u8("renamed");
    document->calls.clear();
    document->change_source(1, same, nullptr);
    EXPECT_EQ("file type 1", joined(document->calls));
    EXPECT_EQ("renamed", doc_test::str(document->get_document_options().get_source(1).title));
    // No cache is mentioned here: after a change of source the side is initialised without the
    // cached information that it got at the start.
    EXPECT_EQ("initialize renamed", document->side(1)->calls.back());
    // 2007 carries the options before the change.
    EXPECT_EQ((std::vector<std::string>{"2007 t0"}), events.events);

    // An equal URL in another object: detached.
    SSourceDescription equal = same;
    // Same path as before, so the two compare equal as URLs. That detach is called shows that the
    // identity of the object decides and not its value, and it is called before the file type
    // changes.
    equal.url = url_of("/src/1");
    document->calls.clear();
    document->change_source(1, equal, nullptr);
    EXPECT_EQ("detach, file type 1", joined(document->calls));

    // The result role has no side: a URL is refused, no URL accepted.
    SSourceDescription result;
    // Setting no source on a role without side changes nothing and is therefore accepted; only a
    // URL would need a side to hold it.
    EXPECT_EQ(0, document->change_source(3, result, nullptr).code());
    result.url = url_of("/out/r");
    EXPECT_EQ(1003, document->change_source(3, result, nullptr).code());
    EXPECT_EQ("setting unexpected role's source",
              doc_test::str(ZubError::get_thread_description().message));
}

TEST_F(Dynamic, ForwardsToTheSides)
{
    ASSERT_EQ(0, initialize(gui_type_diff3).code());
    // The second argument is a role, and 5 stands for all of them. Role 1 alone is asked here, so
    // the list of side 0 still holds just its initialisation.
    EXPECT_EQ(0, document->refresh(true, 1, nullptr).code());
    EXPECT_EQ("refresh true", document->side(1)->calls.back());
    EXPECT_EQ(1u, document->side(0)->calls.size());

    // Two sides get a code, which shows the order: the 1002 of role 0 ends the loop before role 1
    // or role 2 is reached. Once role 0 succeeds, the loop gets as far as role 2 and returns its
    // 7.
    document->side(0)->refresh_code = ZubError(1002);
    document->side(2)->refresh_code = ZubError(7);
    EXPECT_EQ(1002, document->refresh(false, 5, nullptr).code()); // stops at the failure
    EXPECT_EQ(2u, document->side(1)->calls.size());               // not asked after the failure
    document->side(0)->refresh_code = ZubError();
    EXPECT_EQ(7, document->refresh(false, 5, nullptr).code()); // the last code

    document->clear_source_caches();
    for (std::int32_t role = 0; role < 3; ++role)
        EXPECT_EQ("clear", document->side(role)->calls.back()) << role;

    document->calls.clear();
    // The options and the sides have to change together, so the titles are checked in both. The
    // file type is announced for both roles, lower role first, while no change of a side document
    // is.
    document->swap_roles(0, 1);
    EXPECT_EQ("t1", doc_test::str(document->get_document_options().get_source(0).title));
    EXPECT_EQ("t1", doc_test::str(document->side(0)->get_source_description().title));
    EXPECT_EQ("t0", doc_test::str(document->side(1)->get_source_description().title));
    EXPECT_EQ("file type 0, file type 1", joined(document->calls));
}

TEST_F(Dynamic, StabilisationEvents)
{
    ASSERT_EQ(0, initialize(gui_type_diff2).code());
    EventRecorder events;
    document->chain_watcher(&events.watcher, document.pointer());
    std::vector<bool> first_flags;
    // A second watcher beside the recorder, which lists the events only by number. This one looks
    // into the event for its first_time flag.
    struct FirstFlags : IZubWatcher
    {
        std::vector<bool>* flags;
        void vw_process_event(ZubWatcherBase*, const ZubWatcherEvent& event) override
        {
            if (auto* s = dynamic_cast<const ZPVindleDocumentDiffStabilization*>(&event))
                flags->push_back(s->first_time);
        }
    } recorder;
    recorder.flags = &first_flags;
    ZubWatcherBase link(&recorder);
    // The recorder has its flags pointer by now, which it needs as soon as an event arrives. The
    // link is declared after it and so goes away first.
    link.set_watched_object(document.pointer());

    // Only the step into stability raises an event. The second true changes nothing, false is
    // silent, and the last true raises another event whose flag is false because the document has
    // been stable before.
    for (bool stable : {true, true, false, true})
    {
        document->stable = stable;
        document->update_stabilization();
    }
    EXPECT_EQ((std::vector<std::string>{"2011", "2011"}), events.events);
    EXPECT_EQ((std::vector<bool>{true, false}), first_flags);
    // Copied through the base class pointer; the copy has to keep both the derived type and its
    // flag, not only the number.
    std::unique_ptr<ZubWatcherEvent> copy(ZPVindleDocumentDiffStabilization(true).clone());
    EXPECT_TRUE(dynamic_cast<ZPVindleDocumentDiffStabilization&>(*copy).first_time);
    EXPECT_EQ(2011, copy->get_id());
}

// FindClass() knows only classes whose records are linked into the program. Naming a class through
// wxCLASSINFO refers to its record, so a linker cannot leave it out of a library as unused.
TEST(ZPVindleDocumentClassRecords, RegisteredWithTheirBases)
{
    struct Row
    {
        const char* name;
        const wchar_t* base;
        bool creatable;
        bool required; // built already; the others are checked once they exist
    };
    // Linked in, as the program links them.
    EXPECT_STREQ(L"ZPVDBinaryDiffOptions", wxCLASSINFO(ZPVDBinaryDiffOptions)->GetClassName());
    EXPECT_STREQ(L"ZPVindleImageDocument", wxCLASSINFO(ZPVindleImageDocument)->GetClassName());
    EXPECT_STREQ(L"ZPVDImageDiffOptions", wxCLASSINFO(ZPVDImageDiffOptions)->GetClassName());
    EXPECT_STREQ(L"ZPBinaryDocument", wxCLASSINFO(ZPBinaryDocument)->GetClassName());
    EXPECT_STREQ(L"ZPGuiCompositeBinaryDocument",
                 wxCLASSINFO(ZPGuiCompositeBinaryDocument)->GetClassName());
    const Row rows[] = {
        {"ZPVindleFileBasedDocument", L"ZPVindleDocument", false, true},
        {"ZPVindleDynamicFileBasedDocument", L"ZPVindleDocument", false, true},
        {"ZPVDDocument", L"ZPDocument", false, true},
        {"ZPBaseDocument", L"ZPVDDocument", false, true},
        {"ZPBinaryDocument", L"ZPBaseDocument", true, true},
        {"ZPGuiCompositeDocument", L"ZPVDDocument", false, true},
        {"ZPVDBinaryDiffOptions", L"IZPConfigurationObject", true, true},
        {"ZPVDBinaryFileTypeOptions", L"SZPVindleSpecificFileTypeOptions", true, true},
        {"ZPVDBinaryFileTypeOptions::SField", L"IZPConfigurationObject", true, true},
        {"ZPVDDEFCContinuation", L"ZubContinuation", true, false},
        {"ZPGuiCompositeBinaryDocument", L"ZPGuiCompositeDocument", true, false},
        {"ZPVindleBinaryDocument", L"ZPVindleDynamicFileBasedDocument", true, false},
        {"ZPVindleEqTestDocument", L"ZPVindleFileBasedDocument", true, false},
        {"ZPVDEqTestOptions", L"IZPConfigurationObject", true, false},
        {"ZPVindleImageDocument", L"ZPVindleFileBasedDocument", true, true},
        {"ZPVDImageDiffOptions", L"IZPConfigurationObject", true, true},
    };
    for (const Row& row : rows)
    {
        const wxClassInfo* info = wxClassInfo::FindClass(row.name);
        if (!info)
        {
            // A missing record is an error only for a required row. An optional one is skipped,
            // but as soon as its class is linked in, the checks below apply to it too.
            EXPECT_FALSE(row.required) << row.name;
            continue;
        }
        EXPECT_STREQ(row.base, info->GetBaseClassName1()) << row.name;
        EXPECT_EQ(row.creatable, info->IsDynamic()) << row.name;
        if (!row.creatable)
        {
            // Asking an abstract class for an object must give null. The creatable classes are
            // judged by IsDynamic() alone and not instantiated here.
            EXPECT_EQ(nullptr, info->CreateObject()) << row.name;
        }
    }
}
} // namespace
