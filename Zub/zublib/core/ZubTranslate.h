// ZubTranslate: message lookup in the catalogues loaded by wxWidgets, with "{context}"
// ids and plural forms.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>
#include <string>
#include <vector>

class wxLocale;

// Message ids are zero-terminated UTF-8 texts (English). An id may start with a context in
// braces, "{Filesystem}Local", so that equal English texts can be translated differently;
// catalogues carry the id with its context. Placeholders ("$0" ...) are filled after the
// lookup (ZubDescStr::parameterize).
//
// A domain is a catalogue name in UTF-8; null (or "") searches every loaded catalogue.
//
// With a wxLocale active (wxGetLocale() not null), or translations started without one
// (zub_init_catalogue_free_locale), the id is looked up in wxWidgets' current
// translations (there are none in the latter case); a missing entry gives the id itself,
// context included. The
// result then lies in a process-wide cache that keeps one UTF-8 copy per (domain, id) and
// per distinct result until exit, so it may be kept and handed to any thread.
// Without an active locale the result is `zub_strip_context` of the id: it points into
// the caller's id and lives as long as it does.
//
// Threads: lookups may run on any thread while no catalogue is being added or removed;
// catalogues are added on the main thread at start-up. The cache has its own lock.
// Failure: a lookup never fails; the untranslated id stands in for anything that cannot
// be found or converted.

// The domain of the library's own catalogue.
inline constexpr char zub_catalog_domain[] = "nordtafel-zub";

// The id without its leading context: the text after the first "}" when the id starts
// with "{"; the id itself when it does not, when no "}" follows, or when it is null.
const char* zub_strip_context(const char* id) noexcept;

// The translation of `id` as zero-terminated UTF-8 text (see above for its lifetime).
// Null for a null id. An empty id translates to itself.
const char* zub_translate_c(const char* id, const char* domain = nullptr) noexcept;

// `zub_translate_c` as a string tagged 65001 that borrows the text (one zero byte assured
// after it). A null id gives an empty string.
ZubDescStr zub_translate(const char* id, const char* domain = nullptr) noexcept;

// The translation of an id held in a string of any encoding: the id is converted to UTF-8
// (strict flag clear) and looked up. A result that lies inside the converted copy (the
// context was stripped) is a substring sharing the copy's bytes; any other is borrowed.
// Throws the conversion's ZubError (1000 or more) as `ZubDescStr::converted` does.
ZubDescStr zub_translate_str(const ZubDescStr& id, const char* domain = nullptr);

// The form of the translation of `singular` for the count `n`, chosen by the catalogue's
// plural rule. Without an entry (or without a locale) it is `singular` for n = 1 and
// `plural` otherwise (context stripped when no locale is active). Counts from 2^32 - 1 up
// reach the catalogue as 10^9 + n mod 10^9, which keeps the remainders plural rules test.
// Null ids count as empty texts.
ZubDescStr zub_translate_plural(const char* singular, const char* plural, std::uint64_t n,
                                const char* domain = nullptr) noexcept;

// `zub_translate_plural` with ids held in strings of any encoding, converted as in
// `zub_translate_str`; a result inside one of the converted copies shares its bytes.
ZubDescStr zub_translate_plural_str(const ZubDescStr& singular, const ZubDescStr& plural,
                                    std::uint64_t n, const char* domain = nullptr);

// Adds the library's catalogue (domain "nordtafel-zub") to the locale's translations and
// returns wxWidgets' AddCatalog result. Main thread, at start-up.
bool zub_add_catalog(wxLocale& locale);

// Initialises `locale` for `language` as wxLocale::Init(language) does, with the toolkit's
// standard catalogue, but gives its translations a catalogue loader that finds the same
// catalogues faster: choosing a catalogue for the system's default language lists the
// languages a domain is available in, which wxWidgets' own loader does by testing every
// folder of every search path for the domain's file (hundreds of folders in
// /usr/share/locale, for every catalogue added); this loader tests only the folders whose
// language is one of the user's preferred languages, the only ones the choice can take.
// Returns the result of Init. Main thread.
bool zub_init_locale(wxLocale& locale, int language);

// A new loader of that kind (wxTranslations::SetLoader takes it over).
class wxTranslationsLoader;
wxTranslationsLoader* zub_new_catalog_loader();

// Adds a catalogue search prefix, as wxFileTranslationsLoader::AddCatalogLookupPathPrefix
// does (every loader uses it).
void zub_add_catalog_lookup_prefix(const wxString& prefix);

// Starts translations without a wxLocale where one of the default language could only
// find the ids themselves, sparing the toolkit's language table (a fifth of a console
// run's start-up): when LANGUAGE is empty and LC_ALL, LC_CTYPE, LC_MESSAGES and LANG are
// each unset, C, POSIX or US English (wxWidgets' language "en_US"), no catalogue of
// `domains` or of the toolkit lies where its loader would look for an English one, and
// the C library accepts the environment's locale. Then it sets the C library's locale from
// the environment as wxLocale::Init does, sets `name` to the locale's canonical name
// ("en_US"), and lookups answer as an active locale without entries (the id, context
// included) until zub_init_locale runs. Otherwise it changes nothing and returns false.
// Main thread, with no wxLocale or wxTranslations in place.
bool zub_init_catalogue_free_locale(const std::vector<std::string>& domains, wxString& name);

// Ends translations without a locale: lookups strip contexts again while no wxLocale is
// active. Main thread.
void zub_end_catalogue_free_locale();

// The function that makes the program's full locale (with zub_init_locale) when one is
// asked for while translations run without it. Main thread, at start-up.
void zub_set_locale_maker(wxLocale* (*maker)());

// The active wxLocale; while translations run without one, the locale the maker makes
// (null without a maker). Main thread.
wxLocale* zub_active_locale();
