// A concrete document for tests of the document base and of its users: every operation the
// base leaves to derived documents answers from public fields and records its calls; the
// content written by serialize_output is `content`.
#pragma once

#include "Zub/zublib/core/ZubByteStream.h"
#include "pallwick/vindle/src/document/ZPVDDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

#include <string>
#include <utility>
#include <vector>

namespace vindle_test
{
// Answers the code under test from fields that a test sets beforehand, and notes selected calls in
// other fields that the test reads back afterwards. Many overrides ignore their arguments and hand
// out one stored value, so the same answer serves different formats, flags and settings. Nothing
// here resets the records: counts and lists grow over the life of the object, in call order. The
// options class further down can be placed in inout_options, from where the two option lookups
// pass it on.
class ZPVDTestDocument : public ZPCountedDocument<ZPVDDocument>
{
public:
    ZPVDTestDocument() : ZPCountedDocument<ZPVDDocument>(nullptr) {}
    // Called here because the fields and overrides of this class still exist at this point. Once
    // the base destructor runs, members such as delegate and targets are already destroyed and
    // virtual calls no longer reach this class.
    ~ZPVDTestDocument() override { kill_before_destruction(); }

    // ---- Answers -------------------------------------------------------------------------
    const ZPVindleDocumentType* type = nullptr;
    bool all_loaded = true;
    // Independent of all_loaded: a test can report a complete document that still carries an
    // error, or an incomplete one without any.
    ZubDescriptiveError load_error;
    bool fully_solved = true;
    bool read_only = false;
    bool mono_file = false;
    bool must_save = false;
    bool content_must_save = false;
    std::int32_t save_on_close_format = 0;
    ZubDescStr display_name = ZubDescStr("result.txt");
    // prepare_load_or_save: its code, whether it handles the request, the format it gives.
    ZubError prepare_code;
    bool prepare_handles = false;
    std::int32_t prepare_format = -1; // -1: keep the format
    ZubSmartPtr<ZPVDDocument> delegate;
    CZUBList<STargetDescription> targets;
    std::string content = "content\n";
    ZubDescriptiveError serialize_code; // re-raised with its description when serialising
    // A plain pointer that this class does not release, so the test must keep the container alive
    // for as long as get_container_document may be used.
    ZPVDDocument* container = nullptr;
    ZubSmartPtr<ZPVindleDocumentExportOptions> inout_options;
    ZubError import_code;
    CZUBList<ZPUrlPtr> watched;

    // ---- Records ---------------------------------------------------------------------------
    std::vector<int> prepare_flags;
    std::vector<std::int32_t> serialized_formats;
    int saved_marks = 0;
    std::vector<std::pair<bool, int>> modified_states;
    int imports = 0;
    int released_streams = 0;
    std::vector<std::string> sub_outputs; // "begin" / "end:1" / "end:0" heard as container

    // ---- Operations ----------------------------------------------------------------------
    ZPCommandProcessor* get_command_processor() override { return nullptr; }
    void mark_as_saved() override { ++saved_marks; }
    const ZPVindleDocumentType* get_document_type() const override { return type; }
    // Gives the same answer as get_document_type; the configuration object is ignored and the list
    // of cached source information is left untouched.
    const ZPVindleDocumentType* resolve_document_type(const IZPConfigurationObject*,
                                                      NQUserInterface*,
                                                      CZUBList<SSourceCachedInformation*>&) override
    {
        return type;
    }
    std::int32_t get_format_to_save_on_close() const override { return save_on_close_format; }
    ZubError serialize_output(ZubByteStreamIter& writer, std::int32_t format,
                              const STargetDescription&, std::int32_t, NQUserInterface*,
                              ZPVindleDocumentExportOptions*, SNQUserSettings*, int) override
    {
        // Recorded before the error check, so an attempt that fails below still leaves an entry.
        serialized_formats.push_back(format);
        // Only codes from 1000 up stop the output. With 1091 nothing is written and the error is
        // returned; with 5 the content is written and the result is a default ZubError.
        if (serialize_code.code() >= 1000)
            return serialize_code.as_error();
        // The length comes from the string, so content may hold zero bytes.
        writer.write(content.data(), content.size());
        return ZubError();
    }
    bool get_completeness_error(ZubDescriptiveError& error, CompletenessFilter filter) override
    {
        // The caller's filter decides whether load_error is shown. A rejected error is replaced by
        // an empty one, so a value left over in the argument does not survive, and the return
        // value stays all_loaded either way.
        error = filter(load_error.code()) ? load_error : ZubDescriptiveError();
        return all_loaded;
    }
    ZubError load(NQUserInterface*) override { return ZubError(); }
    bool is_read_only() const override { return read_only; }
    bool is_mono_file() const override { return mono_file; }
    bool must_be_saved() const override { return must_save; }
    bool content_must_be_saved() const override { return content_must_save; }
    void set_modified_state(bool modified, int kind) override
    {
        modified_states.emplace_back(modified, kind);
    }
    bool is_in_fully_solved_state(SNQUserSettings*, NQUserInterface*) override
    {
        return fully_solved;
    }
    ZPVDDocument* get_container_document() const override { return container; }
    void notify_sub_document_output(ZPVDDocument*) override { sub_outputs.push_back("begin"); }
    // The document argument is not recorded: two sub-documents that both succeed in turn give
    // "begin", "end:1", "begin", "end:1", with nothing to tell them apart.
    void notify_sub_document_output_end(ZPVDDocument*, bool success) override
    {
        sub_outputs.push_back(success ? "end:1" : "end:0");
    }
    // Creates nothing. When inout_options is unset, the caller's pointer is replaced by null and
    // the call still returns a default ZubError.
    ZubError find_or_create_inout_options(bool, std::int32_t,
                                          ZubSmartPtr<ZPVindleDocumentExportOptions>& options,
                                          bool) override
    {
        options = inout_options;
        return ZubError();
    }
    ZubError find_inout_options(bool, std::int32_t,
                                ZubSmartPtr<ZPVindleDocumentExportOptions>& options) override
    {
        options = inout_options;
        return ZubError();
    }
    ZubError get_output_targets(bool, std::int32_t, CZUBList<STargetDescription>& out,
                                ZPVindleDocumentExportOptions*) override
    {
        // Appends without clearing, so entries the caller already had in the list stay in front.
        for (auto it = targets.Begin(); it != targets.End(); ++it)
            out.AddTail(*it);
        return ZubError();
    }
    ZubError prepare_load_or_save(bool, int flags, std::int32_t, SNQUserSettings*,
                                  NQUserInterface*, std::int32_t& effective_format,
                                  ZPVindleDocumentExportOptions*, bool& handled) override
    {
        prepare_flags.push_back(flags);
        // Zero counts as a format here. If the caller passes in 1, a prepare_format of 4 or 0
        // replaces it, while -1 leaves the 1 in place.
        if (prepare_format >= 0)
            effective_format = prepare_format;
        // Set even when prepare_code is a failure, so a test can combine an error with either
        // answer.
        handled = prepare_handles;
        return prepare_code;
    }
    ZubError find_document_for_format(bool, std::int32_t, SNQUserSettings*, NQUserInterface*,
                                      ZPVindleDocumentExportOptions*,
                                      ZubSmartPtr<ZPVDDocument>& document) override
    {
        document = delegate;
        return ZubError();
    }
    ZubError import_data(std::int32_t, ZPDocumentImportExportData*, ZPVindleDocumentExportOptions*,
                         SNQUserSettings*, NQUserInterface*, ZPDocumentImportExportState*) override
    {
        // Counted before the result is chosen, so imports that return an error are included.
        ++imports;
        return import_code;
    }
    void release_cached_streams() override { ++released_streams; }
    ZubDescStr get_output_display_name(bool, std::int32_t) const override { return display_name; }
    void gather_watched_urls(CZUBList<ZPUrlPtr>& urls) override
    {
        // Appends in list order and keeps duplicates; what the caller had already gathered is not
        // removed.
        for (auto it = watched.Begin(); it != watched.End(); ++it)
            urls.AddTail(*it);
    }
};

// Export options with a settable access mode and import answers.
class ZPVDTestExportOptions : public ZPVindleDocumentExportOptions
{
public:
    std::int32_t access_mode = 0;
    std::int32_t import_usage = 15;
    ZubError read_code;
    std::vector<std::int32_t> import_successes;

    std::int32_t get_access_mode(std::int32_t) const override { return access_mode; }
    std::int32_t get_import_usage(std::int32_t) const override { return import_usage; }
    ZubError read_import_data(bool saving, std::int32_t format, ZPVDDocument& document,
                              SNQUserSettings* settings, NQUserInterface* ui,
                              ZubSmartPtr<ZPDocumentImportExportData>& data,
                              ZubSmartPtr<ZPDocumentImportExportState>& state) override
    {
        // The base runs even when read_code is set, so its effects on data and state happen in
        // both cases.
        const ZubError code = ZPVindleDocumentExportOptions::read_import_data(
            saving, format, document, settings, ui, data, state);
        // A nonzero read_code wins over the base result; left at zero, it lets the base code
        // through, whether that is success or failure.
        return read_code.code() ? read_code : code;
    }
    ZubError on_import_success(std::int32_t usage, std::int32_t, ZPVDDocument&, SNQUserSettings*,
                               NQUserInterface*, ZPDocumentImportExportState*) override
    {
        import_successes.push_back(usage);
        return ZubError();
    }
    // Equality is identity: two objects with the same field values still compare as different.
    bool operator==(const IZPConfigurationObject& other) const override { return &other == this; }
    // Copies nothing, so the target keeps its own access mode, answers and records.
    IZPConfigurationObject& operator=(const IZPConfigurationObject&) override { return *this; }
    int save_to_xml(XmlSerializer&, const ZubDescStr&, Element, int) const override { return 0; }
    // Reports success without reading the element, so the fields keep the values the test gave
    // them.
    int load_from_xml(XmlSerializer&, const ZubDescStr&, Element) override { return 0; }
};
} // namespace vindle_test
