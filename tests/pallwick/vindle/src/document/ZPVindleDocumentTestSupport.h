// Test doubles for the comparison document base: a document over in-memory options and
// caches, a recording coordinator, export options with fixed targets and a watcher that
// records event ids.
#pragma once

#include "Zub/zublib/core/ZubWatcher.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPDiffCoordinator.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "tests/pallwick/common/src/services/NQUserInterfaceFakes.h"

#include <string>
#include <vector>

namespace doc_test
{
inline ZubDescStr u8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// Calls c_str() on a local copy, leaving the const argument alone. A null result is mapped to "",
// because building a std::string from a null pointer is undefined.
inline std::string str(const ZubDescStr& text)
{
    ZubDescStr copy(text);
    return std::string(copy.c_str() ? copy.c_str() : "");
}

inline ZPUrlPtr local_url(const char* path, bool writable = true)
{
    ZPUrlPtr url(new IZPFileSystemDCUrl(u8(path)));
    if (!writable)
        url->make_read_only();
    return url;
}

// Export options whose targets are a fixed list of URLs, for either direction.
class FixedTargetsOptions : public ZPVindleDocumentExportOptions
{
public:
    // Handed out in this order on each request; an empty vector gives an empty list together with
    // success.
    std::vector<ZPUrlPtr> targets;

    std::int32_t get_access_mode(std::int32_t) const override { return 0; }
    // Ignores both the direction and the number passed in, so loading and saving see the same
    // targets.
    ZubError get_target_descriptions(bool, std::int32_t,
                                     CZUBList<STargetDescription>& list) const override
    {
        // Clearing first means a list the caller has used before ends up with exactly the
        // configured targets, not old and new ones together.
        list.Empty();
        for (const ZPUrlPtr& url : targets)
        {
            STargetDescription target;
            target.url = url;
            list.AddTail(target);
        }
        return ZubError();
    }
    // Equality is identity: two objects with equal targets still compare unequal. The assignment
    // below copies nothing, so the left side keeps its own targets.
    bool operator==(const IZPConfigurationObject& other) const override { return this == &other; }
    IZPConfigurationObject& operator=(const IZPConfigurationObject&) override { return *this; }
    int save_to_xml(XmlSerializer&, const ZubDescStr&, Element, int) const override { return 0; }
    int load_from_xml(XmlSerializer&, const ZubDescStr&, Element) override { return 0; }
};

class RecordingCoordinator : public ZPDiffCoordinator
{
public:
    // One entry per recorded callback, in call order. save_visual_state and ui_get_frame leave no
    // entry, so a test cannot see from here whether they were called.
    std::vector<std::string> calls;

    void before_load(ZPVDDocument&) override { calls.push_back("before_load"); }
    void after_load() override { calls.push_back("after_load"); }
    // Hands back whatever the test stored in the state member, which may be an empty pointer.
    ZubSmartPtr<ZPVisualState> save_visual_state() override { return state; }
    ZPMainFrame* ui_get_frame() const override { return nullptr; }
    ZubSmartPtr<ZPVisualState> state;
    // Only whether a pointer was passed is kept: "options" or "no-options". The contents are not
    // looked at.
    void set_options_from_app(const SZPVindleAllDocumentsOptions* options) override
    {
        calls.push_back(options ? "options" : "no-options");
    }
    // The parameter hides the member of the same name, so the entry tells about the argument
    // passed in and not about the stored state.
    void restore_visual_state(const ZPVisualState* state) override
    {
        calls.push_back(state ? "state" : "no-state");
    }
    void document_notification(std::int32_t what, bool flag) override
    {
        // For example, what = 5 with a true flag is recorded as "notify 5 true".
        calls.push_back("notify " + std::to_string(what) + (flag ? " true" : " false"));
    }
};

// Records "<id>" per event; for 2006 also its flags, for 2007 the left title it carries.
class EventRecorder : public IZubWatcher
{
public:
    std::vector<std::string> events;
    // Declared after events, so it is constructed after that vector and destroyed before it. It is
    // given this recorder as the receiver of the events.
    ZubWatcherBase watcher{this};

    void vw_process_event(ZubWatcherBase*, const ZubWatcherEvent& event) override
    {
        std::string text = std::to_string(event.get_id());
        // The dynamic type of the event selects the suffix, not its id. Flags true, false, true on
        // an event with id 2006 give "2006 101"; an event of neither type leaves the bare id.
        if (auto* changed = dynamic_cast<const ZPVindleDocumentDocOptionsChangedEvent*>(&event))
            text += std::string(" ") + (changed->flags[0] ? "1" : "0") +
                    (changed->flags[1] ? "1" : "0") + (changed->flags[2] ? "1" : "0");
        if (auto* reopened = dynamic_cast<const ZPVindleDocumentReopenedEvent*>(&event))
            text += " " + str(reopened->previous_options.get_source(0).title);
        events.push_back(text);
    }
};

// A user interface answering every question with `answer`, recording the texts.
class AnsweringUi : public vindle_test::FakeUserInterface
{
public:
    // Stays in force for all questions until the test changes it.
    ZubTriState answer = 1;
    std::vector<std::string> questions;

    // The offered answers and the suggested default are ignored, and the bool pointer is never
    // written, so a caller must have set that variable itself.
    ZubError ask_question(const ZubDescStr& text, const STriStateQuestionAnswers&, ZubTriState,
                          bool*, ZubTriState& out, std::int32_t) override
    {
        questions.push_back(str(text));
        out = answer;
        return ZubError();
    }
};

// A document over its own full options and four caches.
class TestDocument : public ZPVindleDocument
{
public:
    // Created before the constructor body runs, which stores pointers into it in the caches. Edit
    // this object in place: replacing it would leave the cache descriptions pointing at the old
    // one.
    ZubSmartPtr<SFullDocOptions> full{new SFullDocOptions()};
    ZPSourcesCache caches;
    // Set to false to make get_sources_cache() return null, for code paths that must cope without
    // caches.
    bool with_caches = true;
    bool loaded = false;
    std::vector<std::string> calls;
    // Per role: loaded, and the load error.
    bool role_loaded[4] = {true, true, true, true};
    int role_error[4] = {0, 0, 0, 0};
    std::vector<ZPVindleDocument*> detached;
    // When false, detach_from_container() runs the base implementation instead of just noting the
    // call.
    bool record_detach = true;
    ZPCommandProcessor* processor = nullptr;
    bool collection = false;
    // Optional counter owned by the test; it must outlive the document, since the destructor
    // increments it.
    int* destroyed = nullptr;

    explicit TestDocument(std::int32_t gui = gui_type_diff2)
    {
        full->options.gui_type = gui;
        full->alldocs_options = new SZPVindleAllDocumentsOptions();
        caches.allocate(4);
        // Each cache points at the document's own description of the same role, so a change made
        // through source(role) is visible through the cache too. The caches must be allocated
        // before they are indexed.
        for (std::int32_t role = 0; role < 4; ++role)
            caches[role].description = &full->options.get_source_w(role);
    }
    ~TestDocument() override
    {
        // Has to run here, while the object is still a TestDocument: once the base destructor is
        // reached, virtual calls no longer arrive at these overrides.
        kill_before_destruction();
        if (destroyed)
            ++*destroyed;
    }

    const ZubSmartPtr<SFullDocOptions>& get_full_document_options() const override
    {
        return full;
    }
    ZPSourcesCache* get_sources_cache() const override
    {
        return with_caches ? const_cast<ZPSourcesCache*>(&caches) : nullptr;
    }
    ZPCommandProcessor* get_command_processor() override { return processor; }
    bool is_loaded() const override { return loaded; }
    bool is_folder() const override { return collection; }
    ZubError load(NQUserInterface*) override
    {
        calls.push_back("load");
        return ZubError();
    }
    // The using declaration below keeps the base class's refresh overloads callable, which this
    // override would otherwise hide.
    ZubError refresh(bool, std::int32_t role, NQUserInterface*) override
    {
        calls.push_back("refresh " + std::to_string(role));
        return ZubError();
    }
    using ZPVindleDocument::refresh;
    void change_output_options(const SOutputOptions& options, NQUserInterface*, bool,
                               bool) override
    {
        calls.push_back("output " + str(options.result.title));
        for (std::int32_t role = 0; role < 4; ++role)
            full->options.get_source_w(role).output = options.output[role];
        // Stored last, as the whole description of role 3, over the output the loop has just set
        // there.
        full->options.get_source_w(3) = options.result;
    }
    void gather_watched_urls(CZUBList<ZPUrlPtr>&) override { calls.push_back("gather"); }
    ZubError detach_from_container(NQUserInterface* ui) override
    {
        if (!record_detach)
            return ZPVindleDocument::detach_from_container(ui);
        calls.push_back("detach");
        return ZubError();
    }
    bool get_side_load_error(std::int32_t role, ZubDescriptiveError& error) const override
    {
        // The error is filled in whatever the return value, so a test can combine "loaded" with an
        // error code or "not loaded" with 0.
        error = ZubDescriptiveError(role_error[role], nullptr);
        return role_loaded[role];
    }
    int detach_sub_document(ZPVindleDocument* document) override
    {
        detached.push_back(document);
        return 0;
    }
    void last_coordinator_unregistered() override { calls.push_back("last"); }
    ZubError set_read_only_mode(bool read_only, NQUserInterface*) override
    {
        calls.push_back(read_only ? "read-only" : "editable");
        return ZubError();
    }
    ZubError change_source(std::int32_t role, const SSourceDescription& description,
                           NQUserInterface*) override
    {
        // Dereferences loading_encoding, so the description must carry one. The request is only
        // logged; the stored source stays unchanged.
        calls.push_back("source " + std::to_string(role) + " " +
                        std::to_string(description.loading_encoding->encoding));
        return ZubError();
    }
    void change_gui_type(std::int32_t gui, bool) override
    {
        // Logs the request without touching full->options.gui_type, so the type given to the
        // constructor remains.
        calls.push_back("gui " + std::to_string(gui));
    }

    // What a kind supplies; not used by these tests.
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
        return ZubError(1091);
    }
    ZubError prepare_load_or_save(bool, int, std::int32_t, SNQUserSettings*, NQUserInterface*,
                                  std::int32_t&, ZPVindleDocumentExportOptions*,
                                  bool&) override
    {
        return ZubError();
    }
    ZubError find_document_for_format(bool, std::int32_t, SNQUserSettings*, NQUserInterface*,
                                      ZPVindleDocumentExportOptions*,
                                      ZubSmartPtr<ZPVDDocument>& document) override
    {
        // Reports success with no document, and clears whatever the caller's pointer held before.
        document.empty();
        return ZubError();
    }
    ZubDescStr get_output_display_name(bool, std::int32_t) const override { return ZubDescStr(); }

    // A live reference into the options, not a copy: writing to it changes what the document and
    // its caches report.
    SSourceDescription& source(std::int32_t role) { return full->options.get_source_w(role); }
    // Export options of format 7 with the given targets.
    void set_output_targets(std::vector<ZPUrlPtr> urls)
    {
        auto* options = new FixedTargetsOptions();
        // The list is taken by value and moved on, so a caller that passes a named vector keeps
        // its own.
        options->targets = std::move(urls);
        full->alldocs_options->export_options.set_member(u8("status"), options);
    }
};
} // namespace doc_test
