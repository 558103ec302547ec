// The application configuration: its defaults and effective values, its options sets and
// shared documents options.
#include "pallwick/vindle/src/config/SZPVindleConfig.h"

#include "Zub/zublib/core/ZubGuid.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubStringTools.h"
#include "Zub/zublin/platform/ZubSystem.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/config/ZPConfigurationObjectFile.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"

#include <cstdint>
#include <string>

namespace
{
using ZPXmlItem::utf8;

// The length is passed explicitly, so a zero byte inside the text does not cut the result. `u`
// holds the converted text until the string has copied it.
std::string bytes(const ZubDescStr& s)
{
    const ZubDescStr u = s.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(u.get_data()), u.get_byte_length());
}

ZubDescStr text(const std::string& s)
{
    return ZubDescStr(s.data(), s.size(), ZubEnc::utf8);
}

// Plain ASCII tests, independent of the locale. No byte of a multi-byte UTF-8 character matches,
// so trimming a name byte by byte cannot split such a character.
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The smallest free name `head` N `tail` among `keys`, for the "#" of `pattern` put after
// `head`.
ZubDescStr numbered(const CZUBList<ZubDescStr>& keys, const std::string& head,
                    const std::string& pattern)
{
    // The pattern is split at its last "#": head "Work" with pattern " #" gives the text before
    // the number as "Work " and nothing after it. `head` is not searched.
    const std::string::size_type hash = pattern.rfind('#');
    return make_numbered_name(keys, text(head + pattern.substr(0, hash)),
                              text(pattern.substr(hash + 1)), false, 0);
}
} // namespace

// The system's count, read in one place; this seam stays the configuration's own.
SZPVindleConfig::ProcessorCount SZPVindleConfig::processor_count = &ZubSystem::query_online_processors;

SZPVindleConfig::SZPVindleConfig() : default_session_name(utf8("-"))
{
    // These calls set the XML shape of the two keyed configurations, so they belong before any
    // load or save. The copy constructor gets them by delegating here.
    sessions.set_key_attribute(utf8("name"));
    sessions.set_value_element(utf8("options"));
    sites.set_numbered(true);
    sites.set_key_attribute(utf8("order"));
    sites.set_value_element(utf8("site"));
    // The patterns go in last to first: the most recent entry leads a recently-used list, so
    // "^rem" ends up at the front.
    for (const char* pattern : {"^//", "^'", "^#", "^rem"})
        SZPVindleMRU::update_mru(ignore_line_changes_matching_mru, utf8(pattern));
    ZubGuid id;
    id.generate();
    // Exactly the 32 digits with no room for a terminating zero, which is why the text is built
    // with an explicit length.
    char digits[32];
    id.to_hex(digits);
    guid = ZubDescStr(digits, sizeof digits, ZubEnc::utf8);
}

// Runs the default constructor first, then assigns over the result. The identifier generated on
// the way is replaced by that of `other`, so a copy keeps the same `guid`.
SZPVindleConfig::SZPVindleConfig(const SZPVindleConfig& other) : SZPVindleConfig()
{
    *this = other;
}

// Members are listed by hand: a member added to the class must be added here too, or copies
// silently keep their default for it.
SZPVindleConfig& SZPVindleConfig::operator=(const SZPVindleConfig& other)
{
    if (this == &other)
        return *this;
    SZPVindleConfigMRUs::operator=(other);
    version = other.version;
    sessions = other.sessions;
    default_session_name = other.default_session_name;
    shared_documents_options.copy_from(other.shared_documents_options);
    options_handling = other.options_handling;
    environment_options = other.environment_options;
    languages_options = other.languages_options;
    app_options = other.app_options;
    plugins = other.plugins;
    sites = other.sites;
    guid = other.guid;
    scripts_settings = other.scripts_settings;
    // Only the pointer is copied, so both configurations then refer to the same options object,
    // which neither owns.
    syntax_colouring_options = other.syntax_colouring_options;
    return *this;
}

void SZPVindleConfig::complete_with_defaults(const ZubDescStr& factory_file_types_folder)
{
    if (!ZPVindleDocumentType::find_by_name(app_options.default_view_id))
        app_options.default_view_id = utf8("texts");
    if (scripts_settings.is_empty())
        scripts_settings = utf8("{}");
    languages_options.complete_with_defaults();
    complete_options_sets();
    import_factory_file_types(shared_documents_options, factory_file_types_folder);
}

int SZPVindleConfig::load_languages_options(XmlSerializer& serializer, const ZubDescStr& name,
                                            XmlSerializer::Element parent)
{
    return LoadLanguagesOptionsFromXML(serializer, parent, name, languages_options);
}

std::int32_t SZPVindleConfig::get_effective_comparison_threads() const
{
    if (app_options.comparison_threads > 0)
        return app_options.comparison_threads;
    // A null function pointer counts as an unknown processor count, like a result of 0 or less.
    const long count = processor_count ? processor_count() : 0;
    if (count <= 0)
        return 2;
    // The limit is tested before 1 is added, so the sum cannot overflow: 8 processors give 9
    // threads, and a count of INT32_MAX or more gives INT32_MAX.
    return count >= INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(count + 1);
}

SZPVindleAllDocumentsOptions* SZPVindleConfig::get_options_set(const ZubDescStr& key,
                                                               bool create) const
{
    // The cast gives null both for a missing member and for an object of another type, so callers
    // need one test only. Although the method is const, `create` may add a member to `sessions`.
    return dynamic_cast<SZPVindleAllDocumentsOptions*>(sessions.get_member(key, create).pointer());
}

SZPVindleAllDocumentsOptions* SZPVindleConfig::get_default_options_set() const
{
    return get_options_set(default_session_name, true);
}

ZubDescStr SZPVindleConfig::get_options_set_key(const ZubGuid& id) const
{
    CZUBList<ZubDescStr> keys;
    // The function passed in filters the keys by the identity of the set behind each one. An
    // object that is no options set never matches.
    sessions.get_keys(keys,
                      [&id](const ZubDescStr&, IZPConfigurationObject* object)
                      {
                          auto* set = dynamic_cast<SZPVindleAllDocumentsOptions*>(object);
                          return set && set->unique_id == id;
                      });
    return keys.is_empty() ? ZubDescStr(ZubEnc::utf8) : *keys.Begin();
}

SZPVindleAllDocumentsOptions* SZPVindleConfig::find_options_set(const ZubGuid& id) const
{
    const ZubDescStr key = get_options_set_key(id);
    // The empty key means "not found" here, so it is never looked up as a key of its own.
    return key.is_empty() ? nullptr : get_options_set(key, false);
}

void SZPVindleConfig::get_options_set_keys(CZUBList<ZubDescStr>& keys) const
{
    sessions.get_keys(keys);
}

bool SZPVindleConfig::is_options_set_temporary(const ZubDescStr& key) const
{
    // Tested first, so that an absent key is an error and not mistaken for a set that is not
    // temporary.
    if (!sessions.has_member(key))
        throw ZubError(1003);
    return sessions.is_temporary(key);
}

void SZPVindleConfig::remove_options_set(const ZubDescStr& key)
{
    sessions.remove_member(key);
}

ZubError SZPVindleConfig::rename_options_set(const ZubDescStr& old_key, const ZubDescStr& new_key)
{
    // The new name is tested first, so renaming a stored set to its own current name also answers
    // 1023.
    if (sessions.has_member(new_key))
        return ZubError(1023, zub_translate("This name is already used for another options set."));
    if (!sessions.has_member(old_key))
        return ZubError(1003);
    sessions.rename_member(old_key, new_key);
    // Without this step the default key would name no set, and the next get_default_options_set
    // would create a fresh one under the old name.
    if (old_key.compare(default_session_name) == 0)
        default_session_name = new_key;
    return ZubError(0);
}

ZubDescStr SZPVindleConfig::make_options_set_name(const SZPVindleAllDocumentsOptions& set) const
{
    // A set whose identity is already stored keeps its present key, even when its preferred name
    // differs. Storing it again therefore replaces that entry instead of adding a second one.
    const ZubDescStr stored = get_options_set_key(set.unique_id);
    if (!stored.is_empty())
        return stored;
    CZUBList<ZubDescStr> keys;
    sessions.get_keys(keys);
    // Only the "#" placeholder introduced here is numbered: a "#" the user typed stays.
    if (set.preferred_name.is_empty())
        return numbered(keys, std::string(), bytes(zub_translate("unnamed #")));
    if (!sessions.has_member(set.preferred_name))
        return set.preferred_name;
    // A used name loses its trailing spaces, then its number, then the spaces before that number:
    // "Work 2 " becomes "Work". The next name is then "Work" with another number, not "Work 2"
    // followed by a second one.
    std::string name = bytes(set.preferred_name);
    while (!name.empty() && is_space(name.back()))
        name.pop_back();
    while (!name.empty() && name.back() >= '0' && name.back() <= '9')
        name.pop_back();
    while (!name.empty() && is_space(name.back()))
        name.pop_back();
    return numbered(keys, name, bytes(zub_translate(" #")));
}

void SZPVindleConfig::store_options_set(const ZubDescStr& key,
                                        const SZPVindleAllDocumentsOptions* source)
{
    SZPVindleAllDocumentsOptions* stored = get_options_set(key, true);
    if (!stored)
        return;
    if (source)
    {
        assign_with_shared_options(*source, shared_documents_options, *stored);
    }
    else
    {
        SZPVindleAllDocumentsOptions fresh;
        fresh.reset();
        assign_with_shared_options(fresh, shared_documents_options, *stored);
    }
    // Set last, because the assignment above has just overwritten the stored set's members with
    // those of the source.
    stored->preferred_name = key;
}

ZubDescStr
SZPVindleConfig::store_options_set_under_new_name(const SZPVindleAllDocumentsOptions& set)
{
    const ZubDescStr key = make_options_set_name(set);
    store_options_set(key, &set);
    return key;
}

ZubDescStr SZPVindleConfig::add_options_set(SZPVindleAllDocumentsOptions& set)
{
    // The new identity must come before the naming: with the old one, make_options_set_name could
    // find the set already stored and return that key, and the stored set would be overwritten.
    set.unique_id.generate();
    if (options_handling.disconnect_isolates_conv_filetype)
    {
        // Set before storing, because assign_with_shared_options passes these flags to the refresh
        // of the cache. They stay set in the caller's object too.
        set.shared_options_isolation.file_types_options = true;
        set.shared_options_isolation.filters = true;
    }
    const ZubDescStr key = store_options_set_under_new_name(set);
    set.preferred_name = key;
    sessions.set_temporary(key, true);
    return key;
}

ZubDescStr SZPVindleConfig::find_or_add_options_set(const SZPVindleAllDocumentsOptions& set,
                                                    bool copy, const ZubDescStr& wanted_name)
{
    SZPVindleAllDocumentsOptions candidate;
    if (copy)
    {
        // A copy keeps the document's own filters and file types. Each of the two is marked
        // isolated only where it differs from the master copy; where they agree, the set goes on
        // following it.
        candidate.assign_all(set);
        candidate.shared_options_isolation.filters =
            set.shared_options_cache.filters.loading_filters_differ(
                shared_documents_options.filters);
        candidate.shared_options_isolation.file_types_options =
            !set.shared_options_cache.file_types_options.is_subpart_equal(
                shared_documents_options.file_types_options, 1);
    }
    else
    {
        assign_with_shared_options(set, shared_documents_options, candidate);
    }
    const ZubDescStr key = get_options_set_key(set.unique_id);
    if (!key.is_empty())
    {
        // The stored set is compared with the candidate, not with `set`, since the candidate is
        // what would be stored. If they differ, the stored one stays as it is and another set is
        // added.
        const SZPVindleAllDocumentsOptions* stored = get_options_set(key, false);
        if (stored && stored->equals(candidate))
            return key;
    }
    candidate.preferred_name = wanted_name;
    // The new identity goes to the local candidate; the caller's `set` is not changed. If
    // `wanted_name` is used already, the key returned is a numbered variant.
    return add_options_set(candidate);
}

void SZPVindleConfig::assign_with_shared_options(const SZPVindleAllDocumentsOptions& source,
                                                 const SZPVindleSharedDocumentsOptions& shared,
                                                 SZPVindleAllDocumentsOptions& destination)
{
    // The order matters: the refresh reads the isolation flags of `destination`, which this
    // assignment has just taken from `source`.
    destination.assign_all(source);
    destination.shared_options_cache.refresh_from(shared, destination.shared_options_isolation);
}

void SZPVindleConfig::complete_options_sets()
{
    // Creates the default set before the keys are collected, so that the loop gives it an identity
    // and a name as well.
    get_default_options_set();
    CZUBList<ZubDescStr> keys;
    sessions.get_keys(keys);
    for (auto it = keys.Begin(); it != keys.End(); ++it)
    {
        SZPVindleAllDocumentsOptions* set = get_options_set(*it, true);
        if (!set)
            continue;
        set->ensure_identity();
        if (set->preferred_name.is_empty())
            set->preferred_name = *it;
    }
}

void SZPVindleConfig::set_shared_documents_options(const SZPVindleSharedDocumentsOptions& options)
{
    // A caller may pass the master copy itself after changing it in place; then only the caches
    // are refreshed.
    if (&options != &shared_documents_options)
        shared_documents_options.copy_from(options);
    CZUBList<ZubDescStr> keys;
    sessions.get_keys(keys);
    for (auto it = keys.Begin(); it != keys.End(); ++it)
        if (SZPVindleAllDocumentsOptions* set = get_options_set(*it, false))
            set->shared_options_cache.refresh_from(shared_documents_options,
                                                   set->shared_options_isolation);
}

void SZPVindleConfig::gather_shared_documents_options()
{
    // The merge is built in a separate object, in the order of the keys, and installed once at the
    // end. Installing it also refreshes the caches it was gathered from.
    SZPVindleSharedDocumentsOptions gathered;
    CZUBList<ZubDescStr> keys;
    sessions.get_keys(keys);
    for (auto it = keys.Begin(); it != keys.End(); ++it)
        if (SZPVindleAllDocumentsOptions* set = get_options_set(*it, false))
            gathered.enrich_from(set->shared_options_cache, false);
    set_shared_documents_options(gathered);
}

ZPConfig::ObjectPtr SZPVindleConfig::get_file_type_options(const SZPVindleFileTypeId& id) const
{
    if (!id.is_default())
        return shared_documents_options.file_types_options.get_member_by_guid(id.file_type);
    const SZPVindleAllDocumentsOptions* set = find_options_set(id.options_set);
    if (!set)
        return ZPConfig::ObjectPtr();
    // A missing default file type is created on request, so asking for one can add it to the
    // options set.
    return set->default_file_types_options->get_member(id.document_type, true);
}

void SZPVindleConfig::set_file_type_options(const SZPVindleFileTypeId& id,
                                            const IZPConfigurationObject& options)
{
    if (!id.is_default())
    {
        // The change is made on a copy and then installed, because installing is what refreshes
        // the cache of each stored set. An unknown GUID returns before that, with the master copy
        // as it was.
        SZPVindleSharedDocumentsOptions changed(shared_documents_options);
        ZPConfig::ObjectPtr member = changed.file_types_options.get_member_by_guid(id.file_type);
        if (!member.pointer())
            return;
        *member.pointer() = options;
        set_shared_documents_options(changed);
        return;
    }
    SZPVindleAllDocumentsOptions* set = find_options_set(id.options_set);
    if (!set)
        return;
    // A default file type belongs to this one options set, so it is changed in place and no other
    // set needs a refresh.
    ZPConfig::ObjectPtr member =
        set->default_file_types_options->get_member(id.document_type, true);
    if (member.pointer())
        *member.pointer() = options;
}
