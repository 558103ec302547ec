// ZPVindleUserFilterOptions: a converter, an external program the user configures to turn a
// source file into a file or folder the program can compare. It decides by pattern whether
// it applies to a source, names the output it expects, and travels in ".crvcv" definition
// files. Running it over the sources is ZPProcessedFilters' work.
#pragma once

#include "Zub/zublib/core/CZUBFileMasks.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "pallwick/vindle/src/document/ZPVindleFilterOptions.h"

#include <cstdint>

class ZPVindleUserFilterOptions : public ZPCounted<ZPVindleFilterOptions>
{
public:
    // The definition files' version, file-selector filter and extension.
    static constexpr std::int32_t file_version = 1;
    static constexpr const char* file_filter = "Converter (*.crvcv)|*.crvcv";
    static constexpr const char* file_extension = "crvcv";

    // A new converter: `active` 2, empty name, application and arguments, no exit-code check
    // (success code 0), file output, not for sub-documents, by pattern "*.*", no document
    // type, fixed output extension (empty).
    ZPVindleUserFilterOptions();
    // Copies every stored field; the compiled pattern starts empty.
    ZPVindleUserFilterOptions(const ZPVindleUserFilterOptions& other);

    // ---- Stored fields, in their XML order --------------------------------------------
    ZubDescStr name;
    // The program (a path or a name looked up in PATH).
    ZubDescStr application;
    // Split once into arguments; "$(input)", "$(output)", "$(nake-input)" and
    // "$(nake-output)" inside an argument stand for the paths.
    ZubDescStr arguments;
    // When set, an exit status other than default_success_code is a failure.
    bool check_exit_code = false;
    std::int32_t default_success_code = 0;
    // The program writes a folder rather than a file.
    bool output_is_folder = false;
    // The converter may apply to an item of a folder comparison.
    bool may_apply_if_as_sub_doc = false;
    // True: activation by pattern (and output_document_type); false: by script.
    bool include_pattern = true;
    // File masks separated by ";" or line breaks, matched case-sensitively.
    ZubDescStr pattern;
    // When set, the converter applies only to comparisons expecting this type (or none).
    const ZPVindleDocumentType* output_document_type = nullptr;
    ZubDescStr script_for_activation;
    // True: the output is a temporary item whose name ends with output_extension; false: a
    // script names it.
    bool fixed_output_extension = true;
    ZubDescStr output_extension;
    ZubDescStr script_for_output_filename;

    // ---- Setters of the converter editing page (each drops the compiled pattern) --------
    void set_program(const ZubDescStr& application, const ZubDescStr& arguments);
    // By pattern: stores the pattern and the document type; by script: the script only.
    // The two flags are stored in both cases.
    void set_activation(bool by_pattern, const ZubDescStr& pattern,
                        const ZPVindleDocumentType* document_type,
                        const ZubDescStr& activation_script, bool output_is_folder,
                        bool may_apply_as_sub_document);
    // Fixed: stores the extension; else the output-name script.
    void set_output_naming(bool fixed_extension, const ZubDescStr& extension,
                           const ZubDescStr& output_script);

    // Every stored field, `active` included; texts exactly; ZubError 1029 for another class.
    bool operator==(const IZPConfigurationObject& other) const override;
    // Copies every stored field and drops the compiled pattern.
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;

    // In order: `active` 0, an empty application, a sub-document context with a folder
    // output or without may_apply_if_as_sub_doc, a source without URL: no. By pattern: a
    // document type that differs from the context's (when both are set): no; else the file
    // masks on the source path with its version-control decorations removed. By script: the
    // truth of script_for_activation run as a function of "filename, expects, child,
    // undecorated_filename" in the application's scripting environment; a script that does
    // not compile, fails or throws logs one entry through the environment's user interface
    // and gives no.
    bool should_apply(ZPVindleApp* app, const SSourceDescription& source, ZubByteStream* content,
                      const ZubMime::SHints& hints, const SApplicationCtxt& context,
                      E3WayDifferentiationRole role,
                      SFiltersSideEffectsByRole& side_effects) override;
    // A ZPVindleUserFilter referring to this object.
    ZubSmartPtr<ZPVindleFilter> create_filter(E3WayDifferentiationRole role,
                                              SFiltersSideEffectsByRole& side_effects) override;
    // Always 1003: converters are edited on the converter page.
    int show_options_box(ZPVindleApp* app, wxWindow* parent,
                         SFiltersSideEffectsByRole& side_effects) override;
    ZubDescStr get_name() const override { return name; }
    void set_name(const ZubDescStr& new_name) override { name = new_name; }
    // "UserProcessFilter", the script class of converters.
    ZubDescStr get_class() const override;
    // The fifteen script properties, sorted by name.
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override { return const_cast<ZPVindleUserFilterOptions*>(this); }
    // A script write drops the compiled pattern first.
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override;

    // Where the output of converting `input_path` goes. Fixed extension: a new temporary
    // item in the program's private folder whose name ends with output_extension as stored
    // (no dot added); a folder output is created at once (an empty extension becomes
    // ".dir"), a file output is not created. By script: script_for_output_filename run as a
    // function of "filename, undecorated_filename" in the application's scripting
    // environment; its value becomes the URL (a URL object as it is, undefined none, others
    // through the "URL" constructor); a script failure is its code with the script's report.
    // A ZubError code; `output_url` is left unset on failure.
    int compute_output_url(const ZubDescStr& input_path, ZPUrlPtr& output_url) const;

protected:
    // The keys in field order ("output_document_type" only when a type is set). Loading:
    // "name" to "default_success_code" and "pattern" are required (1116, later keys keep
    // their values); "may_apply_if_as_sub_doc" absent gives true, "output_extension" and
    // "script_for_output_filename" absent give empty texts; malformed values 1090.
    int save_specific(XmlSerializer& serializer, Element element, int mode) const override;
    int load_specific(XmlSerializer& serializer, Element element) override;

private:
    void copy_fields(const ZPVindleUserFilterOptions& other);
    // The activation script's answer for the source path (failures logged: no).
    bool script_activates(const ZubDescStr& path, const SApplicationCtxt& context) const;
    // Whether the compiled masks accept the undecorated path.
    bool pattern_accepts(const ZubDescStr& path) const;

    // Cache of `pattern`, built on first use.
    mutable CZUBFileMasks m_compiled_pattern;
    // The pattern text the cache was built from.
    mutable ZubDescStr m_compiled_from;

    friend struct ZPVindleUserFilterOptionsScript;
    wxDECLARE_DYNAMIC_CLASS(ZPVindleUserFilterOptions);
};

// The filter object of a converter: a counted reference to its options; no text filter, no
// side effects.
class ZPVindleUserFilter : public ZPVindleFilterCounted<ZPVindleFilter>
{
public:
    explicit ZPVindleUserFilter(ZPVindleUserFilterOptions* options) : m_options(options) {}
    ZPVindleUserFilterOptions* get_options() const { return m_options.pointer(); }

private:
    ZubSmartPtr<ZPVindleUserFilterOptions> m_options;

    wxDECLARE_ABSTRACT_CLASS(ZPVindleUserFilter);
};

// Lets the user choose a ".crvcv" file (starting in `start_folder`, which is not updated)
// and writes the converter there: root "configuration-object" with "class" =
// "ZPVindleUserFilterOptions", the converter's attributes and "version" = 1, as UTF-8.
// False when cancelled (no message) or on a failure (shown to the user).
bool fnExportConverter(wxWindow* parent, const ZPVindleUserFilterOptions& converter,
                       const ZubDescStr& start_folder);
// Lets the user choose a ".crvcv" file and reads a converter from it into `converter`. No
// "class" gives 1090 "no object to load", another class 1090 "unexpected object type $0";
// failures are shown to the user and give false, as does cancelling (without a message).
bool fnImportConverter(wxWindow* parent, ZubSmartPtr<ZPVindleUserFilterOptions>& converter,
                       const ZubDescStr& start_folder);
