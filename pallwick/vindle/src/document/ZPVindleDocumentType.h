// ZPVindleDocumentType: one kind of comparison document (texts, binaries, images, equality
// test, folders): its key and labels, the MIME pattern it claims, the recogniser that decides
// whether a source belongs to it, the classes it creates, its command table and statistics
// layout; and the process-wide registry of the handled types with the ordered recogniser
// list, the MIME recogniser chain, the common command table shared by every type, the
// set-of-types mask and the choice of a type for a set of sources.
//
// Lifetime: every type is one object created at start-up that registers itself on
// construction and lives until the program ends (its destructor only takes it out of the
// registry's lists, so a type that dies early leaves no dangling entry). Nothing here
// deletes a type.
//
// Threads: main thread only; the registry and its lazily built lists are not locked.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDataSetProfile.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubGuid.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/text/ZubMimeRecognition.h"
#include "pallwick/common/src/services/NQMacroCommandDictionary.h"
#include "pallwick/common/src/vfs/IZPPanelProvider.h"

#include <cstdint>
#include <memory>
#include <wx/object.h>
#include <wx/string.h>

class NQUserInterface;
class ZubByteStream;
class SSourceDescription;
class SZPVindleAllDocumentsOptions;
class ZPApp;
class wxDataObject;
struct SMergeDocumentActivity;
namespace ZubInterpreter
{
struct SModuleDesc;
struct SNativeTypeDesc;
} // namespace ZubInterpreter

class ZPVindleDocumentType
{
public:
    // Makes a new recogniser (count 0); may return null.
    using RecognizerFactory = ZubMime::Recognizer* (*)();

    // One entry of a static command table (the common table and each type's own table).
    // Texts are UTF-8 literals; null reads as empty.
    struct SCommandEntry
    {
        // The resource name whose identifier the command takes (ZPVindleCommandIds); null
        // when the command has the standard identifier `standard_id` (wxID_UNDO ...).
        const char* resource;
        std::int32_t standard_id;
        std::int32_t group;
        const char* name;
        // Default shortcuts separated by ";".
        const char* shortcuts;
        // Toolbar image name.
        const char* image;

        // The resolved command identifier.
        std::int32_t get_id() const;
    };

    // A member table of a statistics profile (entries in increasing id order); may be empty.
    using MemberTable = ZubDataSetProfile::SMemberTable;

    // Everything a type is constructed with, in the order of its fields.
    struct SDefinition
    {
        // Key used in configurations and scripts ("texts"); US-ASCII.
        ZubDescStr name;
        // False for the equality test only.
        bool shown = true;
        // True for folders only: an options set creates no default file-type options.
        bool no_file_types = false;
        ZubDescStr document_label;
        ZubDescStr editor_label;
        // "text/*", "image/*", "folder", "application/octet-stream".
        ZubDescStr mime_pattern;
        // Class name documents of this type are created under.
        wxString document_class_name;
        const wxClassInfo* plain_document_class = nullptr;
        // Class of the per-role sub-document of a dynamic file-based document.
        const wxClassInfo* sub_document_class = nullptr;
        const wxClassInfo* comparison_options_class = nullptr;
        // Null for a type without per-file-type options.
        const wxClassInfo* file_type_options_class = nullptr;
        // Extra members of the per-pair and of the whole-document statistics.
        MemberTable extra_base_statistics = {nullptr, 0};
        MemberTable extra_document_statistics = {nullptr, 0};
        // Script classes installed by register_scripting; may be null.
        const ZubInterpreter::SModuleDesc* script_module = nullptr;
        const SCommandEntry* commands = nullptr;
        std::int32_t command_count = 0;
        // Null: the type takes no part in detection.
        RecognizerFactory recognizer_factory = nullptr;
        // Lower first; of two types with one order only the first registered takes part.
        std::uint32_t recognizer_order = 0;
        // Not read by the registry.
        std::int32_t recognizer_parameter = 0;
    };

    // One entry of the ordered recogniser list.
    struct SDocumentRecognizer
    {
        ZubSmartPtr<ZubMime::Recognizer> recognizer;
        // Not owned.
        ZPVindleDocumentType* type = nullptr;
    };
    using Recognizers = CZUBList<SDocumentRecognizer>;
    using HandledTypes = CZUBList<ZPVindleDocumentType*>;

    // Copies the definition, builds the base and document statistics profiles (the built-in
    // members merged with the extra ones; a malformed extra table throws its ZubError) and
    // appends the type to the handled types.
    explicit ZPVindleDocumentType(const SDefinition& definition);
    ZPVindleDocumentType(const ZPVindleDocumentType&) = delete;
    ZPVindleDocumentType& operator=(const ZPVindleDocumentType&) = delete;
    // Takes the type out of the handled types and the recogniser list.
    ~ZPVindleDocumentType();

    // ---- Virtual operations (base behaviour) ---------------------------------------------
    // Whether a document of this type can serve `activity` (from_detection: proposed by
    // detection rather than named in the options). Base: clears `refuse_for_good` and
    // accepts every activity kind but 3 (import).
    virtual bool accepts_activity(bool from_detection, const SMergeDocumentActivity& activity,
                                  const SZPVindleAllDocumentsOptions* options,
                                  bool& refuse_for_good) const;
    virtual bool supports_joining() const { return false; }
    virtual bool supports_merging() const { return true; }
    // In the type's own commands or in the common ones.
    virtual bool has_command(int id) const;
    // The group of `id` in the type's own commands only; -1 when not there.
    virtual int get_command_group(int id) const;
    // The identifier named `name` (any encoding), own commands first, then the common ones;
    // -1 when absent or when the name does not convert to UTF-8.
    virtual int find_command_id(const ZubDescStr& name) const;
    virtual ZubSmartPtr<IZPPanelProvider> get_options_panel_provider() const { return {}; }
    virtual ZubSmartPtr<IZPPanelProvider> get_file_type_panel_provider() const { return {}; }
    // Base 600 (texts 601, folders 602, images 352).
    virtual std::int32_t get_type_code() const { return 600; }
    // Data object accepted for paste and drop (owned by the caller); base null.
    virtual wxDataObject* get_pasting_dropping_data_object() const { return nullptr; }
    // Fills `source` from pasted or dropped data; base 1091.
    virtual ZubError fill_paste_drop_source(const wxDataObject* data_object, NQUserInterface* ui,
                                            SSourceDescription& source) const;
    // Makes sure the class of the type's documents exists (a type whose documents live in a
    // program module loads it); base 0.
    virtual ZubError prepare_document_class() const { return ZubError(); }
    // Insertion propositions for the search fields of `role`; base fills nothing, 0.
    virtual ZubError get_search_propositions(int role, CZUBList<ZubDescStr>& propositions,
                                             int& help_section, CZUBList<ZubDescStr>& propositions2,
                                             int& help_section2) const;

    // ---- Fields ----------------------------------------------------------------------------
    const ZubDescStr& get_name() const { return m_definition.name; }
    // The document label when `document`, else the editor label.
    const ZubDescStr& get_label(bool document) const
    {
        return document ? m_definition.document_label : m_definition.editor_label;
    }
    const ZubDescStr& get_mime_pattern() const { return m_definition.mime_pattern; }
    const wxString& get_document_class_name() const { return m_definition.document_class_name; }
    const wxClassInfo* get_plain_document_class() const
    {
        return m_definition.plain_document_class;
    }
    const wxClassInfo* get_sub_document_class() const { return m_definition.sub_document_class; }
    const wxClassInfo* get_options_class() const { return m_definition.comparison_options_class; }
    // Null for a type without file-type options.
    const wxClassInfo* get_default_file_type_options_class() const
    {
        return m_definition.file_type_options_class;
    }
    bool is_shown() const { return m_definition.shown; }
    bool has_no_file_types() const { return m_definition.no_file_types; }
    // Whether documents of the type compare collections of documents: the folder type, the one
    // type without file types, so the same flag answers.
    bool is_collection() const { return m_definition.no_file_types; }
    const ZubInterpreter::SModuleDesc* get_script_module() const
    {
        return m_definition.script_module;
    }
    RecognizerFactory get_recognizer_factory() const { return m_definition.recognizer_factory; }
    std::uint32_t get_recognizer_order() const { return m_definition.recognizer_order; }
    const ZubSmartPtr<ZubDataSetProfile>& get_base_statistics_profile() const
    {
        return m_base_profile;
    }
    const ZubSmartPtr<ZubDataSetProfile>& get_document_statistics_profile() const
    {
        return m_document_profile;
    }
    // The full statistics profile: the per-pair members under "all/pair[@roles='a,b']/" (id
    // bases 0, 10000, 20000), the document members under "all/" (100000), then the per-pair
    // members of conflicts under "conflicts/pair[@roles='0,1']/" (100000: its members whose
    // ids the "all/" group holds already are left out) and "conflicts/pair[@roles='0,2']/"
    // (110000). Built on first call and kept.
    const ZubSmartPtr<ZubDataSetProfile>& get_statistics_profile() const;
    // The type's own command dictionary, filled from its table on first use.
    const NQMacroCommandDictionary& get_own_commands() const;

    // ---- Registry (static) -----------------------------------------------------------------
    // The handled types in registration order; a type's index is its mask bit.
    static const HandledTypes& get_handled_document_types();
    // First handled type named exactly `name` (case-sensitive); null when none.
    static ZPVindleDocumentType* find_by_name(const ZubDescStr& name);
    // First handled type whose MIME pattern matches `mime` (ZubMime::matches); null when none.
    static ZPVindleDocumentType* find_by_mime_type(const ZubDescStr& mime);
    // The handled type at 0-based `index`; null out of range.
    static ZPVindleDocumentType* get_by_index(int index);
    static bool any_has_command(int id);
    // Merges every handled type's own dictionary, in registry order, into `dictionary`.
    static void gather_all_commands(NQMacroCommandDictionary& dictionary);
    // The common dictionary, built from the 50 entries of the common table on first call.
    static const NQMacroCommandDictionary& get_common_commands();
    // The common table itself (50 entries).
    static const SCommandEntry* get_common_command_table(int& count);
    // The recogniser list, built on first call from the types handled then (ordered by
    // recogniser order, one type per order value) and kept.
    static const Recognizers& get_document_recognizers();
    // The recognisers of that list in order, then one system recogniser; built once.
    static const ZubMime::Chain& get_mime_recognizers();
    // Installs into the application's scripting environment (none: nothing) the document
    // module (when one is set) and then every handled type's script module, in registry
    // order, under the global object. Builds the recogniser list first. The first failing
    // installation's code is returned; later ones still run.
    static ZubError register_scripting(ZPApp& application);
    // The module of the document script classes that register_scripting installs first.
    static void set_document_script_module(const ZubInterpreter::SModuleDesc* module);
    static const ZubInterpreter::SModuleDesc* get_document_script_module();
    // Frees the handled-types list (not the types), the recogniser list, the MIME chain and
    // the common dictionary; a later request rebuilds them.
    static void release_registry();
    // False at once when `type` is in `refused`; else accepts_activity, appending the type to
    // `refused` when it refused for good.
    static bool try_accept(const ZPVindleDocumentType& type, bool from_detection,
                           const SMergeDocumentActivity& activity,
                           const SZPVindleAllDocumentsOptions* options,
                           CZUBList<const ZPVindleDocumentType*>& refused);
    // Whether the file types of two options sets type sources differently: another count, a
    // position filled in one set only, or another "patterns" text or document type at one
    // position.
    static bool file_types_differ(const SZPVindleAllDocumentsOptions& a,
                                  const SZPVindleAllDocumentsOptions& b);

    // ---- Choice of a type for a set of sources -----------------------------------------------
    // The sources as the choice sees them, by 0-based index in role order. The document
    // framework implements it over its source caches; every operation runs on the main thread.
    class IDetectionSources
    {
    public:
        virtual ~IDetectionSources() = default;
        virtual std::uint32_t count() const = 0;
        // Runs the converters on every source (the activity's as-sub-document flag given to
        // them); a code of 1000 or more fails the choice.
        virtual ZubError apply_converters(const SMergeDocumentActivity& activity) = 0;
        // Whether the source has a cache, a description and a current URL (the converted
        // URL, else the local copy's, else the description's).
        virtual bool has_current_url(std::uint32_t i) const = 0;
        // The current URL has a path / points to a well (stands for no particular item).
        virtual bool current_url_has_path(std::uint32_t i) const = 0;
        virtual bool current_url_points_to_well(std::uint32_t i) const = 0;
        // Asks (and records in the cache) whether the item is a folder; 1064 when it binds to
        // nothing.
        virtual ZubError check_is_folder(std::uint32_t i, bool& folder) = 0;
        // The file type recorded for the source (the null identifier, all zeros, for none;
        // all ones reads as none too).
        virtual ZubGuid get_file_type(std::uint32_t i) const = 0;
        virtual void set_file_type(std::uint32_t i, const ZubGuid& file_type) = 0;
        // Opens the source's content stream in its cache (kept there, read from offset 0).
        virtual ZubError open_stream(std::uint32_t i) = 0;
        // Whether `recognizer` recognises the source through its path and, for a file, its
        // open stream: false when it answers level 3 (not recognised), fails or throws.
        virtual bool recognize(std::uint32_t i, const ZubMime::Recognizer& recognizer,
                               bool folder) = 0;
    };

    // The recogniser test of one source: asked by content when `stream` is given (read from
    // its current position) and `hints` is neither a folder (kind 1) nor name-only; by name
    // (`hints.name`) otherwise or when it does not read content (1091). True unless it answers
    // level 3 (not recognised), fails (1000 and above) or throws.
    static bool source_recognized(const ZubMime::Recognizer& recognizer,
                                  const ZubMime::SHints& hints, ZubByteStream* stream);

    // The document type for `sources`: converters first; then, when a source has a file type,
    // the document type of the file type with the smallest position key in `options` (keys of
    // 1073741824 or more never win; the other sources' file types of other document types are
    // reset to the null identifier; no acceptance check); otherwise the first type of the
    // recogniser list that passes try_accept and recognises every source that is not neutral (no
    // current URL, pointing to a well, or missing) and at least one. Null when none. Failures of
    // the converters, of a folder test (any code but 1064) and of opening a stream are thrown as
    // ZubError; a recogniser's failure only means "not recognised".
    static ZPVindleDocumentType*
    detect_document_type(IDetectionSources& sources, const SZPVindleAllDocumentsOptions* options,
                         const SMergeDocumentActivity& activity,
                         CZUBList<const ZPVindleDocumentType*>& refused);

    // The script conversion of a `const ZPVindleDocumentType*` field: from a value, its text; empty
    // gives null, an unknown name raises runtime error 224 "unknown document type '$0'" and
    // leaves the field; to a value, the name (empty for null).
    static const ZubInterpreter::SNativeTypeDesc& native_type_description();

private:
    void fill_own_commands() const;

    SDefinition m_definition;
    ZubSmartPtr<ZubDataSetProfile> m_base_profile;
    ZubSmartPtr<ZubDataSetProfile> m_document_profile;
    mutable ZubSmartPtr<ZubDataSetProfile> m_statistics_profile;
    mutable std::unique_ptr<NQMacroCommandDictionary> m_commands;
};

// A set of handled types: bit i for the type of index i; a type that is not handled maps to
// bit 31. Plain value.
class ZPVindleDocumentTypesMask
{
public:
    ZPVindleDocumentTypesMask() = default;
    explicit ZPVindleDocumentTypesMask(std::uint32_t bits) : m_bits(bits) {}

    // Index in the handled types; 31 when absent.
    static int index_of(const ZPVindleDocumentType* type);
    bool contains(const ZPVindleDocumentType* type) const { return (m_bits & bit(type)) != 0; }
    void add(const ZPVindleDocumentType* type) { m_bits |= bit(type); }
    void remove(const ZPVindleDocumentType* type) { m_bits &= ~bit(type); }
    std::uint32_t get_bits() const { return m_bits; }

private:
    static std::uint32_t bit(const ZPVindleDocumentType* type)
    {
        return std::uint32_t(1) << (std::uint32_t(index_of(type)) % 32);
    }

    std::uint32_t m_bits = 0;
};
