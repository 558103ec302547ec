// ZubTranslate: lookups in wxWidgets' translations and the cache that keeps their UTF-8
// results alive.
#include "Zub/zublib/core/ZubTranslate.h"

#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubLocker.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <dirent.h>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>
#include <wx/intl.h>
#include <wx/strconv.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/uilocale.h>
#include <wx/utils.h>

namespace
{
// Set while translations run without a wxLocale (zub_init_catalogue_free_locale).
std::atomic<bool> catalogue_free{false};
// Makes the full locale when one is asked for while translations run without it.
wxLocale* (*locale_maker)() = nullptr;

// One text handed out for a key: a catalogue's text converted to UTF-8, or a copy of the
// id that stood in for a missing entry.
struct CachedText
{
    bool translated = false;
    // The catalogue's text, to recognise it at the next lookup.
    std::wstring source;
    // Zero-terminated UTF-8; never moves, changes or goes before exit.
    std::unique_ptr<char[]> utf8;
};

struct KeyHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept
    {
        return std::hash<std::string_view>()(key);
    }
};

// Key: domain, NUL, id (and for plural lookups NUL, plural id). Ids and domains hold no
// NUL, so singular and plural keys never meet. A key keeps every distinct text it ever
// gave, so a pointer handed out stays valid when catalogues change or when the count of a
// plural lookup picks another form.
class TranslationCache
{
public:
    // The text of `key` matching the lookup's outcome: the catalogue's text `found`, or
    // when that is null the id `untranslated`. Made on first need. Throws std::bad_alloc.
    const char* get(std::string_view key, const wxString* found, const char* untranslated)
    {
        ZubLocker locker(&m_lock);
        locker.lock(-1, 0);
        if (!locker.is_held())
            return untranslated;
        auto entry = m_texts.find(key);
        if (entry == m_texts.end())
            entry = m_texts.emplace(std::string(key), std::vector<CachedText>()).first;
        const std::wstring_view found_text =
            found ? std::wstring_view(found->wx_str(), found->length()) : std::wstring_view();
        for (const CachedText& text : entry->second)
        {
            if (found ? text.translated && text.source == found_text
                      : !text.translated && std::strcmp(text.utf8.get(), untranslated) == 0)
                return text.utf8.get();
        }

        CachedText text;
        if (found)
        {
            // Converted here from the wide text: the catalogue's string is shared by every
            // thread, and its own UTF-8 accessor writes a conversion buffer inside it.
            wxMBConvUTF8 utf8;
            const std::size_t size =
                utf8.FromWChar(nullptr, 0, found_text.data(), found_text.size());
            if (size == wxCONV_FAILED)
                return untranslated;
            text.translated = true;
            text.source = found_text;
            text.utf8.reset(new char[size + 1]);
            utf8.FromWChar(text.utf8.get(), size, found_text.data(), found_text.size());
            text.utf8[size] = '\0';
        }
        else
        {
            const std::size_t size = std::strlen(untranslated);
            text.utf8.reset(new char[size + 1]);
            std::memcpy(text.utf8.get(), untranslated, size + 1);
        }
        const char* result = text.utf8.get();
        entry->second.push_back(std::move(text));
        return result;
    }

private:
    ZubCriticalSection m_lock;
    std::unordered_map<std::string, std::vector<CachedText>, KeyHash, std::equal_to<>> m_texts;
};

// Made on first use and never destroyed: handed-out texts stay valid through exit.
TranslationCache& cache()
{
    static TranslationCache* const instance = new TranslationCache;
    return *instance;
}

// wxWidgets takes the count as unsigned and reserves its largest value for "no count".
unsigned plural_count(std::uint64_t n)
{
    if (n < UINT_MAX)
        return static_cast<unsigned>(n);
    return static_cast<unsigned>(1000000000u + n % 1000000000u);
}

// Looks `id` up (with `plural` and `n` when `is_plural`); see the header for the result.
// `id` and `plural` are not null here.
const char* lookup(const char* id, const char* plural, std::uint64_t n, bool is_plural,
                   const char* domain) noexcept
{
    const char* untranslated = is_plural && n != 1 ? plural : id;
    if (!wxGetLocale() && !catalogue_free.load(std::memory_order_acquire))
        return zub_strip_context(untranslated);
    try
    {
        const wxString* found = nullptr;
        // An empty id would reach the catalogue's header entry: it translates to itself.
        wxTranslations* translations = wxTranslations::Get();
        if (translations && *id)
        {
            // Explicit UTF-8: the C library's converter follows setlocale and loses
            // non-ASCII text under the C locale. Invalid UTF-8 gives an empty string,
            // which no entry matches.
            const wxString source = wxString::FromUTF8(id);
            if (!source.empty())
            {
                const wxString wx_domain = domain ? wxString::FromUTF8(domain) : wxString();
                found = is_plural
                            ? translations->GetTranslatedString(source, plural_count(n), wx_domain)
                            : translations->GetTranslatedString(source, wx_domain);
            }
        }
        thread_local std::string key;
        key.assign(domain ? domain : "");
        key.push_back('\0');
        key.append(id);
        if (is_plural)
        {
            key.push_back('\0');
            key.append(plural);
        }
        return cache().get(key, found, untranslated);
    }
    catch (const std::bad_alloc&)
    {
        return untranslated;
    }
}

// A string tagged 65001 borrowing zero-terminated text (empty for null).
ZubDescStr borrowed(const char* text) noexcept
{
    ZubDescStr result(ZubEnc::utf8);
    if (text)
        result =
            ZubStaticStrS{text, static_cast<std::uint32_t>(std::strlen(text)), 1, ZubEnc::utf8};
    return result;
}

// True (with `result` set to the substring from there) when `text` points inside `copy`.
bool substring_at(const ZubDescStr& copy, const char* text, ZubDescStr& result)
{
    const std::uint8_t* data = copy.get_data();
    if (!text || !data)
        return false;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const auto at = reinterpret_cast<std::uintptr_t>(text);
    if (at < start || at > start + copy.get_byte_length())
        return false;
    result.assign_from(copy, at - start);
    return true;
}
} // namespace

const char* zub_strip_context(const char* id) noexcept
{
    if (!id || *id != '{')
        return id;
    const char* close = std::strchr(id, '}');
    return close ? close + 1 : id;
}

const char* zub_translate_c(const char* id, const char* domain) noexcept
{
    if (!id)
        return nullptr;
    return lookup(id, nullptr, 1, false, domain);
}

ZubDescStr zub_translate(const char* id, const char* domain) noexcept
{
    return borrowed(zub_translate_c(id, domain));
}

ZubDescStr zub_translate_str(const ZubDescStr& id, const char* domain)
{
    ZubDescStr copy = id.converted(ZubEnc::utf8, false);
    const char* text = copy.c_str();
    if (!text)
        return copy; // no memory for the terminator: untranslated
    const char* translated = zub_translate_c(text, domain);
    ZubDescStr result;
    if (substring_at(copy, translated, result))
        return result;
    return borrowed(translated);
}

ZubDescStr zub_translate_plural(const char* singular, const char* plural, std::uint64_t n,
                                const char* domain) noexcept
{
    return borrowed(lookup(singular ? singular : "", plural ? plural : "", n, true, domain));
}

ZubDescStr zub_translate_plural_str(const ZubDescStr& singular, const ZubDescStr& plural,
                                    std::uint64_t n, const char* domain)
{
    ZubDescStr singular_copy = singular.converted(ZubEnc::utf8, false);
    ZubDescStr plural_copy = plural.converted(ZubEnc::utf8, false);
    const char* singular_text = singular_copy.c_str();
    const char* plural_text = plural_copy.c_str();
    if (!singular_text || !plural_text)
        return n == 1 ? singular_copy : plural_copy; // no memory: untranslated
    const char* translated = lookup(singular_text, plural_text, n, true, domain);
    ZubDescStr result;
    if (substring_at(singular_copy, translated, result) ||
        substring_at(plural_copy, translated, result))
        return result;
    return borrowed(translated);
}

bool zub_add_catalog(wxLocale& locale)
{
    return locale.AddCatalog(wxString::FromUTF8(zub_catalog_domain));
}

namespace
{
// The prefixes the program added, in order; wxWidgets keeps its own copy.
std::vector<wxString>& added_prefixes()
{
    static std::vector<wxString> prefixes;
    return prefixes;
}

// The language part of a locale name or tag ("pt" of "pt_BR.UTF-8", "sr" of "sr@latin",
// "zh" of "zh-Hans"), in lower case.
std::string language_of(const wxString& name)
{
    std::string language;
    for (const wxUniChar c : name) {
        if (c == '_' || c == '-' || c == '.' || c == '@')
            break;
        language += char(std::tolower(static_cast<unsigned char>(c.IsAscii() ? char(c) : '?')));
    }
    return language;
}

bool is_folder(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool is_file(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The search paths of wxWidgets' file loader: the added prefixes, the program's resources
// folder, "<install prefix>/share/locale", $LC_PATH and wxWidgets' own
// "<prefix>/share/locale".
std::vector<std::string> search_prefixes()
{
    std::vector<wxString> prefixes = added_prefixes();
    const auto add = [&prefixes](const wxString& prefix) {
        if (!prefix.empty() && std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end())
            prefixes.push_back(prefix);
    };
    add(wxStandardPaths::Get().GetResourcesDir());
    add(wxStandardPaths::Get().GetInstallPrefix() + "/share/locale");
    if (const char* lc_path = std::getenv("LC_PATH"))
        add(wxString(lc_path));
    const wxString toolkit_prefix = wxGetInstallPrefix();
    if (!toolkit_prefix.empty())
        add(toolkit_prefix + "/share/locale");
    std::vector<std::string> paths;
    for (const wxString& prefix : prefixes)
        paths.emplace_back(prefix.fn_str());
    return paths;
}

// wxWidgets' file loader, listing only the folders of the preferred languages, over the
// loader's search paths.
class PreferredLanguagesLoader : public wxFileTranslationsLoader
{
public:
    wxArrayString GetAvailableTranslations(const wxString& domain) const override
    {
        std::set<std::string> wanted;
        for (const wxString& preferred : wxUILocale::GetPreferredUILanguages())
            wanted.insert(language_of(preferred));
        wxArrayString languages;
        if (wanted.empty())
            return languages;
        const std::string file = std::string(domain.utf8_str()) + ".mo";
        for (const std::string& prefix : search_prefixes()) {
            DIR* folder = opendir(prefix.c_str());
            if (folder == nullptr)
                continue;
            while (const dirent* entry = readdir(folder)) {
                const std::string name = entry->d_name;
                // Hidden folders are not listed, as wxDir without wxDIR_HIDDEN.
                if (name.empty() || name[0] == '.' || wanted.count(language_of(wxString::FromUTF8(name))) == 0)
                    continue;
                const std::string folder_path = prefix + "/" + name;
                if (is_folder(folder_path)
                    && (is_file(folder_path + "/" + file) || is_file(folder_path + "/LC_MESSAGES/" + file)))
                    languages.push_back(wxString::FromUTF8(name));
            }
            closedir(folder);
        }
        return languages;
    }

};

// A locale variable's value (unset or empty counting) of C, POSIX or US English, for which
// wxWidgets' locale of the default language is "en_US" and its preferred language "en_US"
// alone (checked against the toolkit by the tests).
bool is_us_english_setting(const char* value)
{
    static const char* const names[] = {"C",     "POSIX",       "C.UTF-8",   "C.utf8",
                                        "en_US", "en_US.UTF-8", "en_US.utf8"};
    if (value == nullptr || *value == '\0')
        return true;
    return std::any_of(std::begin(names), std::end(names),
                       [value](const char* name) { return std::strcmp(name, value) == 0; });
}

// True when a catalogue file named in `files` lies where wxWidgets' file loader may look
// for an English one: "<prefix>/<en folder>[/LC_MESSAGES]/<file>" of every search prefix,
// any folder whose language is "en" counting, and "/<file>" (the empty element that ends
// each of the loader's search paths).
bool english_catalogue_may_exist(const std::vector<std::string>& files)
{
    for (const std::string& file : files)
        if (is_file("/" + file))
            return true;
    for (const std::string& prefix : search_prefixes()) {
        DIR* folder = opendir(prefix.c_str());
        if (folder == nullptr)
            continue;
        bool found = false;
        while (!found) {
            const dirent* entry = readdir(folder);
            if (entry == nullptr)
                break;
            const std::string name = entry->d_name;
            // Language "en" starts with those two ASCII bytes, in either case: most names
            // are passed over without being decoded.
            if (name.size() < 2 || (name[0] | 0x20) != 'e' || (name[1] | 0x20) != 'n' ||
                language_of(wxString::FromUTF8(name)) != "en")
                continue;
            const std::string folder_path = prefix + "/" + name;
            for (const std::string& file : files)
                found = found || is_file(folder_path + "/" + file)
                        || is_file(folder_path + "/LC_MESSAGES/" + file);
        }
        closedir(folder);
        if (found)
            return true;
    }
    return false;
}
} // namespace

bool zub_init_locale(wxLocale& locale, int language)
{
    catalogue_free.store(false, std::memory_order_release);
    // The standard catalogue is added once the loader is in place, as Init would add it last.
    wxTranslations* const before = wxTranslations::Get();
    const bool result = locale.Init(language, wxLOCALE_DONT_LOAD_DEFAULT);
    wxTranslations* const translations = wxTranslations::Get();
    if (translations == nullptr)
        return result;
    // Only the locale's own translations get the loader, not ones a caller installed.
    if (translations != before)
        translations->SetLoader(zub_new_catalog_loader());
    translations->AddStdCatalog();
    return result;
}

wxTranslationsLoader* zub_new_catalog_loader()
{
    return new PreferredLanguagesLoader;
}

void zub_add_catalog_lookup_prefix(const wxString& prefix)
{
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(prefix);
    if (std::find(added_prefixes().begin(), added_prefixes().end(), prefix) == added_prefixes().end())
        added_prefixes().push_back(prefix);
}

bool zub_init_catalogue_free_locale(const std::vector<std::string>& domains, wxString& name)
{
    if (wxGetLocale() != nullptr || wxTranslations::Get() != nullptr)
        return false;
    const char* language = std::getenv("LANGUAGE");
    if (language != nullptr && *language != '\0')
        return false;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG"})
        if (!is_us_english_setting(std::getenv(variable)))
            return false;
    std::vector<std::string> files;
    for (const std::string& domain : domains)
        files.push_back(domain + ".mo");
    // The toolkit's standard catalogue, by the names AddStdCatalog tries.
    files.push_back("wxstd-" wxSTRINGIZE(wxMAJOR_VERSION) "." wxSTRINGIZE(wxMINOR_VERSION) ".mo");
    files.push_back("wxstd.mo");
    if (english_catalogue_may_exist(files))
        return false;
    // As wxLocale::Init(wxLANGUAGE_DEFAULT) sets it; a setting the C library refuses is left
    // to the full locale, which reports it.
    if (wxSetlocale(LC_ALL, "") == nullptr)
        return false;
    catalogue_free.store(true, std::memory_order_release);
    name = "en_US";
    return true;
}

void zub_end_catalogue_free_locale()
{
    catalogue_free.store(false, std::memory_order_release);
}

void zub_set_locale_maker(wxLocale* (*maker)())
{
    locale_maker = maker;
}

wxLocale* zub_active_locale()
{
    if (wxLocale* locale = wxGetLocale())
        return locale;
    if (catalogue_free.load(std::memory_order_acquire) && locale_maker != nullptr)
        return locale_maker();
    return nullptr;
}
