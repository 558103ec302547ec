// SZPVindleConfig: the application configuration: the recently-used records (its first
// part), the stored options sets with their default key, the shared documents options every
// set follows, the remote sites, the file-system plug-ins' settings, the environment
// commands, the favourite languages, the application options, the options-handling flags,
// the installation's identifier and the scripts' settings; with the operations that store,
// name, rename, find and add options sets, replace the shared documents options and the user
// file types, complete a loaded configuration and derive effective values. Main thread only.
#pragma once

#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleAppOptions.h"
#include "pallwick/vindle/src/config/SZPVindleConfigMRUs.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/config/SZPVindleSite.h"
#include "pallwick/vindle/src/config/ZPVindleAppRecords.h"

class SZPSyntaxColouringOptions;

class SZPVindleConfig : public SZPVindleConfigMRUs
{
public:
    // 3 for a new configuration; the configuration file sets the version it wrote.
    std::int32_t version = 3;
    // Named keys: key attribute "name", each set in the element "options".
    ZPConstrainedConfig<SZPVindleAllDocumentsOptions> sessions;
    // The key of the default options set.
    ZubDescStr default_session_name;
    // The master copy of the filters and file types shared by every options set.
    SZPVindleSharedDocumentsOptions shared_documents_options;
    SZPVindleOptionsHandling options_handling;
    SZPEnvironmentOptions environment_options;
    SZPVindleLanguagesOptions languages_options;
    SZPVindleAppOptions app_options;
    // Named keys: each file-system plug-in's settings object.
    ZPConfig plugins;
    // Numbered keys: key attribute "order", each site in the element "site".
    ZPConstrainedConfig<SZPVindleSite> sites;
    // The installation's identifier: 32 upper-case hexadecimal digits.
    ZubDescStr guid;
    // A script object literal; "{}" once completed.
    ZubDescStr scripts_settings;
    // The syntax-colouring options once loaded (not owned; null before).
    SZPSyntaxColouringOptions* syntax_colouring_options = nullptr;

    // The online processor count, 0 or less when unknown; sysconf by default (tests replace
    // it).
    using ProcessorCount = long (*)();
    static ProcessorCount processor_count;

    // Defaults, the patterns "^rem", "^#", "^'", "^//" in ignore_line_changes_matching_mru
    // and a new random identifier.
    SZPVindleConfig();
    // Member-wise deep copies (the configurations by ZPConfig's assignment).
    SZPVindleConfig(const SZPVindleConfig& other);
    SZPVindleConfig& operator=(const SZPVindleConfig& other);

    // After loading: a default_view_id naming no handled document type becomes "texts", an
    // empty scripts_settings "{}", the favourite languages are completed, the options sets
    // completed, and the factory file types in `factory_file_types_folder` imported when no
    // shared file type exists.
    void complete_with_defaults(const ZubDescStr& factory_file_types_folder);
    // Reads the element `name` under parent into the favourite languages (an empty list then
    // gets the default labels); the reader's code, 1116 when absent (list untouched).
    int load_languages_options(XmlSerializer& serializer, const ZubDescStr& name,
                               XmlSerializer::Element parent);
    // app_options.comparison_threads when positive; else the online processor count plus
    // one, or 2 when the count is unknown.
    std::int32_t get_effective_comparison_threads() const;

    // The set under `key`, created with defaults when `create` is set; null when absent.
    SZPVindleAllDocumentsOptions* get_options_set(const ZubDescStr& key, bool create) const;
    // Created when absent.
    SZPVindleAllDocumentsOptions* get_default_options_set() const;
    // The key of the first stored set with that identifier; empty when none.
    ZubDescStr get_options_set_key(const ZubGuid& id) const;
    SZPVindleAllDocumentsOptions* find_options_set(const ZubGuid& id) const;
    void get_options_set_keys(CZUBList<ZubDescStr>& keys) const;
    // Throws ZubError 1003 for an absent key.
    bool is_options_set_temporary(const ZubDescStr& key) const;
    void remove_options_set(const ZubDescStr& key);
    // 1023 when `new_key` is used, 1003 when `old_key` is absent; both change nothing. The
    // default key follows the set; its preferred name stays.
    ZubError rename_options_set(const ZubDescStr& old_key, const ZubDescStr& new_key);
    // The key the set is stored under, or would be: its preferred name when free, else a
    // numbered name ("unnamed 1", "Work 2").
    ZubDescStr make_options_set_name(const SZPVindleAllDocumentsOptions& set) const;
    // Stores a copy of `source` (a reset set when null) under `key`, with the shared
    // options refreshed from the master copy; its preferred name becomes the key.
    void store_options_set(const ZubDescStr& key, const SZPVindleAllDocumentsOptions* source);
    ZubDescStr store_options_set_under_new_name(const SZPVindleAllDocumentsOptions& set);
    // Gives `set` a new identity and stores it under a new name, marked temporary (not
    // written with the configuration); returns the key.
    ZubDescStr add_options_set(SZPVindleAllDocumentsOptions& set);
    // The key of a stored set equal to the document's (copied with `copy`, else following
    // the shared options), or of one added under `wanted_name`.
    ZubDescStr find_or_add_options_set(const SZPVindleAllDocumentsOptions& set, bool copy,
                                       const ZubDescStr& wanted_name);
    static void assign_with_shared_options(const SZPVindleAllDocumentsOptions& source,
                                           const SZPVindleSharedDocumentsOptions& shared,
                                           SZPVindleAllDocumentsOptions& destination);
    // After loading: the default set present, every set with an identity and a name.
    void complete_options_sets();

    // Installs a copy as the master copy and refreshes every stored set's cache.
    void set_shared_documents_options(const SZPVindleSharedDocumentsOptions& options);
    // The master copy becomes the merge of every stored set's cache.
    void gather_shared_documents_options();

    // A shared file type by GUID, or (default identifier) the default file type of the
    // document type in the options set the identifier names; null when absent.
    ZPConfig::ObjectPtr get_file_type_options(const SZPVindleFileTypeId& id) const;
    // Assigns `options` to that file type (a shared one through a new master copy); nothing
    // changes when the identifier names no file type or options set.
    void set_file_type_options(const SZPVindleFileTypeId& id,
                               const IZPConfigurationObject& options);
};

// The members of the configuration as attributes and children of the element `name` under
// parent (an empty name: parent itself), in this order: "version" (omitted in storage mode
// when 1), "default_session_name", "environment_options", "languages_options",
// "app_options", "options_handling", "shared_documents_options", "patch_import_mru",
// "open_merge_dlg_lu", "crv_mru", "file_types_last_dir", "converters_last_dir", "guid",
// the four text lists, "layout" (the dictionary "per_doc_type_perspectives" with keys
// "doc-type" and values "perspective", then the window record) and "scripts_settings"
// (omitted in storage mode when "{}"). Lists write nothing when empty. 0 or the first
// writer's failure (the element then stays open).
int SaveVindleConfigToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                          const ZubDescStr& name, const SZPVindleConfig& config, int mode);
// Reads the same members in the same order: 1116 for an absent element; an absent
// "version" becomes 1 and "scripts_settings" "{}"; other absent scalars and child records
// are left unchanged; lists are emptied and refilled; a present "layout" empties the
// perspectives first (a repeated "doc-type" is 1003). A "version" that is no number is 1090;
// a warning of the application options counts as 0. The first failure ends the load;
// members read before keep their new values.
int LoadVindleConfigFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                            const ZubDescStr& name, SZPVindleConfig& config);
