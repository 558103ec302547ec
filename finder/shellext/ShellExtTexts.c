/* The built-in menu texts of five languages and the choice of one from LANG. */
#include "finder/shellext/VindleShellExt.h"

#include <stdlib.h>
#include <string.h>

/* Turns LANG into a language entry and looks up texts by number. fnGetLocale has the locale name
   split into a main and a sub code, then searches kgTranslations for the exact pair, for the main
   code alone and at last for the neutral entry. The caller passes that entry to fnFindString,
   which falls back to English for each text separately, so one menu can mix both languages.
   Everything returned points into constant tables and must not be freed. */
#define COUNT_OF(table) ((int)(sizeof(table) / sizeof((table)[0])))

/* Last resort for every language, so a code missing both here and in the chosen language ends as
   "(invalid string code)". $0 marks where a parameter goes, and translations of 111 and 112 must
   keep it. */
static const SLocalizedString kLANG_NEUTRAL_SUBLANG_NEUTRAL_Strings[] = {
    {100, "Corvalen Shell Extension"},
    {101, "Select as First Item to Compare"},
    {102, "Select as Ancestor"},
    {103, "Compare"},
    {104, "Compare with Corvalen"},
    {105, "Nordtafel"},
    {106, "Compare with Corvalen"},
    {107, "Select file or directory as first item to compare using Corvalen"},
    {108, "Select file or directory as ancestor to compare using Corvalen"},
    {109, "Compare selected file or directory with previously selected elements using Corvalen"},
    {110, "Compare selected files or directories using Corvalen"},
    {111, "Compare to \"$0\""},
    {112, "Compare using \"$0\" as ancestor"},
    {113, "Can't create an instance of Corvalen. Please use\nAdd/Remove Programs in Control Panel to "
          "repair the\ninstallation."},
    {114, "Open as Conflict"},
    {115, "Detects files located aside or textual conflict markers in this file to open a merge in "
          "Corvalen"},
};

/* The other languages hold the menu titles only; help texts fall back to English. */
static const SLocalizedString kLANG_GERMAN_SUBLANG_GERMAN_Strings[] = {
    {101, "Als erstes Element wählen"},
    {102, "Als Vorgänger wählen"},
    {104, "Mit Corvalen vergleichen"},
    {106, "Mit Corvalen vergleichen"},
    {111, "Mit \"$0\" vergleichen"},
    {112, "Mit \"$0\" als Vorgänger vergleichen"},
    {114, "Als Konflikt öffnen"},
};

static const SLocalizedString kLANG_FRENCH_SUBLANG_FRENCH_Strings[] = {
    {101, "Sélectionner pour Comparer"},
    {102, "Sélectionner comme Ancêtre"},
    {104, "Comparer avec Corvalen"},
    {106, "Comparer avec Corvalen"},
    {111, "Comparer à \"$0\""},
    {112, "Comparer avec \"$0\" comme ancêtre"},
    {114, "Ouvrir comme un Conflit"},
};

static const SLocalizedString kLANG_ITALIAN_SUBLANG_ITALIAN_Strings[] = {
    {101, "Selezionare per Comparare"},
    {102, "Selezionare come Antenato"},
    {104, "Comparare con Corvalen"},
    {106, "Comparare con Corvalen"},
    {111, "Comparare a \"$0\""},
    {112, "Comparare a \"$0\" come Antenato"},
    {114, "Aprire come un Conflitto"},
};

static const SLocalizedString kLANG_SPANISH_SUBLANG_SPANISH_MODERN_Strings[] = {
    {101, "Seleccionar como Primer Elemento para Comparar"},
    {102, "Seleccionar como Antecesor"},
    {104, "Comparar con Corvalen"},
    {106, "Comparar con Corvalen"},
    {111, "Comparar con \"$0\""},
    {112, "Comparar con \"$0\" como antecesor"},
    {114, "Abrir como un Conflicto"},
};

/* Windows language and sub-language identifiers; the neutral entry comes first. */
static const SLanguageEntry kgTranslations[] = {
    {0, 0, kLANG_NEUTRAL_SUBLANG_NEUTRAL_Strings, COUNT_OF(kLANG_NEUTRAL_SUBLANG_NEUTRAL_Strings)},
    {7, 1, kLANG_GERMAN_SUBLANG_GERMAN_Strings, COUNT_OF(kLANG_GERMAN_SUBLANG_GERMAN_Strings)},
    {12, 1, kLANG_FRENCH_SUBLANG_FRENCH_Strings, COUNT_OF(kLANG_FRENCH_SUBLANG_FRENCH_Strings)},
    {16, 1, kLANG_ITALIAN_SUBLANG_ITALIAN_Strings, COUNT_OF(kLANG_ITALIAN_SUBLANG_ITALIAN_Strings)},
    {10, 3, kLANG_SPANISH_SUBLANG_SPANISH_MODERN_Strings,
     COUNT_OF(kLANG_SPANISH_SUBLANG_SPANISH_MODERN_Strings)},
};

/* A code need not have an entry in kgTranslations: "en" gives 9 and "pl" gives 21, and both end at
   the neutral texts. */
static const SIsoCode kIsoToMainLanguageCode[] = {
    {"de", 7}, {"fr", 12}, {"en", 9}, {"es", 10}, {"it", 16}, {"pl", 21}, {"pt", 22},
};

static const SIsoCode kIsoToSubLanguageCode[] = {
    {"BR", 1}, {"DE", 1}, {"ES", 1}, {"FR", 1}, {"IT", 1}, {"PL", 1}, {"UK", 2}, {"US", 1},
};

/* The comparison is case-sensitive, and -1 can mean "not found" because the codes in both tables
   are positive. */
int fnGetCodeFromTable(char first, char second, const SIsoCode* table, int count)
{
    for (int i = 0; i < count; ++i)
        if (table[i].letters[0] == first && table[i].letters[1] == second)
            return table[i].code;
    return -1;
}

bool map_locale_to_language_codes(const char* locale, int* main, int* sub)
{
    if (!locale)
        return false;
    const char* dot = strchr(locale, '.');
    const size_t length = dot ? (size_t)(dot - locale) : strlen(locale);
    /* Only the length is tested, which also makes the reads at index 3 and 4 valid. "de_DE.UTF-8"
       counts 5 and gives 7 and 1; "C" counts 1 and is refused with both outputs untouched. An
       unknown language still returns true, with *main at -1, so callers must test that too. */
    if (length != 2 && length != 5)
        return false;
    *main = fnGetCodeFromTable(locale[0], locale[1], kIsoToMainLanguageCode,
                               COUNT_OF(kIsoToMainLanguageCode));
    *sub = -1;
    if (length == 5) {
        *sub = fnGetCodeFromTable(locale[3], locale[4], kIsoToSubLanguageCode,
                                  COUNT_OF(kIsoToSubLanguageCode));
        /* An unlisted region counts as 1, so "de_AT" finds the German entry at the first search. */
        if (*sub < 0)
            *sub = 1;
    }
    return true;
}

const SLanguageEntry* find_language(const SLanguageEntry* table, int count, int main, int sub)
{
    for (int i = 0; i < count; ++i)
        if (table[i].main_code == main && (sub == -1 || table[i].sub_code == sub))
            return &table[i];
    return NULL;
}

const SLanguageEntry* fnGetLocale(void)
{
    int main = -1;
    int sub = -1;
    const SLanguageEntry* found = NULL;
    const int count = COUNT_OF(kgTranslations);
    if (map_locale_to_language_codes(getenv("LANG"), &main, &sub) && main >= 0) {
        if (sub >= 0)
            found = find_language(kgTranslations, count, main, sub);
        /* "es_ES" gives 10 and 1, but the Spanish entry has sub code 3, so only this second search
           by main code finds it. */
        if (!found)
            found = find_language(kgTranslations, count, main, -1);
    }
    /* Relies on the 0, 0 entry staying in the table; without it callers could get null. */
    if (!found)
        found = find_language(kgTranslations, count, 0, 0);
    return found;
}

const char* find_string(const SLanguageEntry* language, int code)
{
    if (!language || !language->strings)
        return NULL;
    for (int i = 0; i < language->count; ++i)
        if (language->strings[i].code == code)
            return language->strings[i].text;
    return NULL;
}

const char* fnFindString(const SLanguageEntry* language, int code)
{
    const char* text = find_string(language, code);
    /* Takes index 0 directly, so the neutral entry must stay first. German has no 107 and gets the
       English help text here; a null language gets English throughout. */
    if (!text)
        text = find_string(&kgTranslations[0], code);
    return text ? text : "(invalid string code)";
}
