// Translation lookup: context stripping without a locale, and lookups in a German test
// catalogue built with gettext's msgfmt and loaded through wxLocale.
#include "Zub/zublib/core/ZubTranslate.h"

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "tests/support/TestData.h"
#include "tests/support/TestLocale.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"

#include <atomic>
#include <clocale>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/arrstr.h>
#include <wx/intl.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

namespace
{
std::string text_of(const ZubDescStr& s)
{
    // Takes the bytes as they are, without conversion, so comparing with a UTF-8 literal is
    // meaningful only for a string that is UTF-8 already; the tests check the encoding separately
    // where it matters.
    return std::string(reinterpret_cast<const char*>(s.get_data()), s.get_byte_length());
}

// A UTF-16 LE string borrowing the literal.
ZubDescStr utf16(const char16_t* text)
{
    ZubDescStr s;
    // The string keeps pointing at `text`, which works because the callers pass literals that live
    // as long as the program.
    s.set_static(text, ZUB_STR_END, ZubEnc::utf16_le);
    return s;
}
} // namespace

// ---- Without a locale -------------------------------------------------------------------

TEST(ZubTranslate, StripContextCases)
{
    // A context counts only when the id begins with a brace that is closed later, and it ends at
    // the first closing brace. So "{a}b}c" gives "b}c", "a{b}c" and "{abc" stay whole, and "{a}"
    // leaves an empty text.
    struct Case
    {
        const char* id;
        const char* expected;
    } cases[] = {
        {"{Filesystem}Local", "Local"},
        {"{abc", "{abc"},
        {"plain text", "plain text"},
        {"", ""},
        {"{}x", "x"},
        {"{a}", ""},
        {"a{b}c", "a{b}c"},
        {"{a}b}c", "b}c"},
    };
    for (const Case& c : cases)
    {
        const char* stripped = zub_strip_context(c.id);
        EXPECT_STREQ(stripped, c.expected) << c.id;
        // The result points into the id itself.
        EXPECT_GE(stripped, c.id);
        // The end itself is allowed: for "{a}" the result points at the terminating null, three
        // characters in.
        EXPECT_LE(stripped, c.id + std::strlen(c.id));
    }
    EXPECT_EQ(zub_strip_context(nullptr), nullptr);
}

TEST(ZubTranslate, WithoutLocaleStripsTheContextAndBorrowsTheId)
{
    // What a lookup does with the context depends on whether a locale exists, so a locale left
    // over from another test would change every result here.
    ASSERT_EQ(wxGetLocale(), nullptr);
    static const char id[] = "{Filesystem}Local";
    // "{Filesystem}" is 12 characters long, two braces around ten letters. Comparing the pointers
    // themselves shows that the result lies inside the id and nothing was copied.
    EXPECT_EQ(zub_translate_c(id), id + 12);
    EXPECT_EQ(zub_translate_c(id, zub_catalog_domain), id + 12);

    const ZubDescStr local = zub_translate(id);
    EXPECT_EQ(local.get_encoding(), ZubEnc::utf8);
    EXPECT_EQ(text_of(local), "Local");
    // The string object borrows too: its data is the tail of `id`, so without a locale the id has
    // to live as long as the result.
    EXPECT_EQ(reinterpret_cast<const char*>(local.get_data()), id + 12);

    EXPECT_EQ(text_of(zub_translate("{abc")), "{abc");
    EXPECT_EQ(text_of(zub_translate("no braces")), "no braces");
    EXPECT_EQ(zub_translate_c(nullptr), nullptr);
    // A null id gives an empty string that still carries the UTF-8 encoding, whereas the plain C
    // form above passes the null back.
    const ZubDescStr none = zub_translate(nullptr);
    EXPECT_TRUE(none.is_empty());
    EXPECT_EQ(none.get_encoding(), ZubEnc::utf8);
}

TEST(ZubTranslate, WithoutLocalePluralChoosesByCount)
{
    ASSERT_EQ(wxGetLocale(), nullptr);
    struct Case
    {
        std::uint64_t n;
        const char* expected;
    } cases[] = {
        {0, "$0 files"}, {1, "one file"}, {2, "$0 files"}, {~std::uint64_t(0), "$0 files"}};
    // Only a count of 1 takes the singular; 0 takes the plural, and so does the largest 64-bit
    // value. The "$0" stays in the text, since the lookup chooses a form and does not fill in the
    // number.
    for (const Case& c : cases)
    {
        EXPECT_EQ(text_of(zub_translate_plural("{Files}one file", "{Files}$0 files", c.n)),
                  c.expected)
            << c.n;
        // The same choice must come out for UTF-16 ids, whose result is compared as UTF-8 bytes.
        EXPECT_EQ(text_of(zub_translate_plural_str(utf16(u"{Files}one file"),
                                                   utf16(u"{Files}$0 files"), c.n)),
                  c.expected)
            << c.n;
    }
}

TEST(ZubTranslate, WithoutLocaleStringIdsGiveUtf8WithoutContext)
{
    ASSERT_EQ(wxGetLocale(), nullptr);
    struct Case
    {
        ZubDescStr id;
        const char* expected;
    } cases[] = {
        {utf16(u"{Filesystem}Local"), "Local"},
        {utf16(u"{Menu}Größe"), "Größe"},
        {utf16(u"{abc"), "{abc"},
        {utf16(u"{a}"), ""},
        {utf16(u""), ""},
    };
    // The ids are UTF-16 and the expected texts UTF-8, so each row checks the conversion together
    // with the stripping; "Größe" covers letters outside ASCII, the last two rows an empty result.
    for (const Case& c : cases)
    {
        const ZubDescStr result = zub_translate_str(c.id);
        EXPECT_EQ(result.get_encoding(), ZubEnc::utf8) << c.expected;
        EXPECT_EQ(text_of(result), c.expected);
    }
    // The stripped result shares the converted copy's bytes and outlives it.
    ZubDescStr result;
    {
        // Unlike the strings from utf16(), which borrow a literal, this id holds a text of its own
        // that goes when the block ends.
        ZubDescStr id(ZubEnc::utf16_le);
        id.concatc_raw(u"{Filesystem}Local", ZUB_STR_END, ZubEnc::utf16_le);
        result = zub_translate_str(id);
    }
    EXPECT_EQ(text_of(result), "Local");
}

// ---- With a locale and the test catalogue ----------------------------------------------

namespace
{
// Makes a wxLocale of the default language (C.UTF-8 here: the machine may have no other
// locale) and points its translations at the test catalogue's language; deleting it
// restores the previous locale, translations and setlocale.
class ScopedLocale
{
public:
    explicit ScopedLocale(bool add_catalog)
    {
        m_locale = std::make_unique<wxLocale>();
        // Flags of 0 leave out wxLOCALE_LOAD_DEFAULT, so wxWidgets' own message catalogue is not
        // loaded and can't answer a lookup.
        m_initialised = m_locale->Init(wxLANGUAGE_DEFAULT, 0);
        // The language has to be set before the catalogue is added, because wxTranslations decides
        // which language's file to load at the moment of adding.
        if (wxTranslations* translations = wxTranslations::Get())
            translations->SetLanguage("de");
        if (add_catalog)
            m_catalog_added = zub_add_catalog(*m_locale);
    }
    // Tells whether the set-up worked, since a constructor can't report it; tests assert this
    // first, as failed lookups would otherwise look like missing translations.
    bool ok(bool with_catalog) const
    {
        // The order of the conditions matters: wxTranslations::Get() is used only after the locale
        // was initialised and the catalogue reported as added, so the pointer is there.
        return m_initialised && wxGetLocale() == m_locale.get() &&
               (!with_catalog || (m_catalog_added && wxTranslations::Get()->IsLoaded(
                                                         wxString::FromUTF8(zub_catalog_domain))));
    }

private:
    std::unique_ptr<wxLocale> m_locale;
    bool m_initialised = false;
    bool m_catalog_added = false;
};

// Catalogues are added on the main thread, lookups may come from any thread. Every test
// of this suite makes its own locale and leaves the process without one.
class ZubTranslateCatalogue : public testing::Test
{
protected:
    // Building the catalogue runs msgfmt, so it is done once for the suite and shared by its
    // tests.
    static void SetUpTestSuite()
    {
        s_catalogue = vindle_test::build_test_catalogue(
            "zub-translate", "de", vindle_test::data_path("translations/nordtafel-zub-de.po"));
    }
    static void TearDownTestSuite() { s_catalogue.remove(); }
    void SetUp() override
    {
        // An empty prefix is the sign of a failed build. A fatal failure in SetUp makes gtest skip
        // the test body, so no test runs without its catalogue.
        ASSERT_FALSE(s_catalogue.prefix.empty()) << "msgfmt failed: " << s_catalogue.output;
        ASSERT_EQ(wxGetLocale(), nullptr);
    }
    // Runs after the locals of the test body are destroyed, so a ScopedLocale declared there must
    // already have taken both the locale and the translations with it.
    void TearDown() override
    {
        EXPECT_EQ(wxGetLocale(), nullptr);
        EXPECT_EQ(wxTranslations::Get(), nullptr);
    }

    // Static because the suite-wide set-up has no fixture object; each test gets a new fixture but
    // the same catalogue.
    static inline vindle_test::TestCatalogue s_catalogue;
};
} // namespace

TEST_F(ZubTranslateCatalogue, WithoutEntryTheIdComesBackWithItsContext)
{
    {
        // A locale exists but holds no entry. The id then comes back whole, context included,
        // where without any locale the context is stripped.
        ScopedLocale locale(false);
        ASSERT_TRUE(locale.ok(false));
        EXPECT_EQ(text_of(zub_translate("{Filesystem}Local")), "{Filesystem}Local");
        EXPECT_EQ(text_of(zub_translate_str(utf16(u"{Filesystem}Local"))), "{Filesystem}Local");
        for (std::uint64_t n : {0, 1, 2})
            EXPECT_EQ(text_of(zub_translate_plural("{Files}one file", "{Files}$0 files", n)),
                      n == 1 ? "{Files}one file" : "{Files}$0 files");
    }
    // The untranslated result is a copy: it stays valid when the caller's id goes.
    std::string id = "{Transient}id built at run time";
    const char* result;
    {
        ScopedLocale locale(false);
        ASSERT_TRUE(locale.ok(false));
        // The pointer has to stay valid beyond both the locale and the caller's string, so it must
        // lead to a copy kept elsewhere.
        result = zub_translate_c(id.c_str());
    }
    EXPECT_NE(result, id.c_str());
    // Overwrites the old bytes in place with the same length, so a result that still pointed into
    // `id` would now read as a row of x.
    id.assign(id.size(), 'x');
    EXPECT_STREQ(result, "{Transient}id built at run time");
}

TEST_F(ZubTranslateCatalogue, CatalogueEntriesComeBackAsUtf8)
{
    // A null domain finds the test catalogue's entries as well, while a domain that is not loaded
    // gives the id back. The invalid UTF-8 literal is split before its last letter because a hex
    // escape takes in every hex digit that follows, and "e" is one.
    struct Case
    {
        const char* id;
        const char* domain;
        const char* expected;
    } cases[] = {
        {"{Filesystem}Local", nullptr, "Lokal"},
        {"{Filesystem}Local", "nordtafel-zub", "Lokal"},
        {"Size", nullptr, "Größe"},
        {"Café", "nordtafel-zub", "Kaffeehaus"},
        {"Size", "another-domain", "Size"},
        {"{Filesystem}Remote", nullptr, "{Filesystem}Remote"},
        // The empty id must not reach the catalogue's header entry.
        {"", nullptr, ""},
        {"", "nordtafel-zub", ""},
        // Invalid UTF-8 matches nothing and comes back byte for byte.
        {"Gr\xF6\xDF"
         "e",
         nullptr,
         "Gr\xF6\xDF"
         "e"},
    };
    // Declared outside the locale's block so that the pointers can be read again after the locale
    // has gone.
    std::vector<const char*> results;
    {
        ScopedLocale locale(true);
        ASSERT_TRUE(locale.ok(true));
        for (const Case& c : cases)
        {
            const ZubDescStr result = zub_translate(c.id, c.domain);
            EXPECT_EQ(result.get_encoding(), ZubEnc::utf8) << c.id;
            EXPECT_EQ(text_of(result), c.expected) << c.id;
            // One cached copy per (domain, id): a second lookup gives the same text.
            EXPECT_EQ(zub_translate_c(c.id, c.domain),
                      reinterpret_cast<const char*>(result.get_data()))
                << c.id;
            // The third lookup of the same id; its pointer is kept for the comparison after the
            // block.
            results.push_back(zub_translate_c(c.id, c.domain));
        }
        // String ids of any encoding.
        const ZubDescStr from_utf16 = zub_translate_str(utf16(u"Café"), zub_catalog_domain);
        EXPECT_EQ(from_utf16.get_encoding(), ZubEnc::utf8);
        EXPECT_EQ(text_of(from_utf16), "Kaffeehaus");
    }
    // Results outlive the locale and its catalogues.
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_STREQ(results[i], cases[i].expected);
}

TEST_F(ZubTranslateCatalogue, NonAsciiTextsUnderTheCLocale)
{
    ScopedLocale locale(true);
    ASSERT_TRUE(locale.ok(true));
    // Copied into a string because the buffer that setlocale returns may be overwritten by the
    // next call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // In the C locale, conversions that follow the C library's locale can't represent these
    // letters, so the lookups must convert between fixed encodings instead.
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    const std::string size = text_of(zub_translate("{C locale}Size"));
    const std::string cafe = text_of(zub_translate_str(utf16(u"{C locale}Café")));
    // Put back before the checks, so both results are taken under the C locale and everything
    // after runs under the former one.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(size, "Größe (C)");
    EXPECT_EQ(cafe, "Grüße aus dem Café");
}

TEST_F(ZubTranslateCatalogue, PluralFormsFollowTheCatalogueRule)
{
    ScopedLocale locale(true);
    ASSERT_TRUE(locale.ok(true));
    struct Case
    {
        std::uint64_t n;
        const char* expected;
    } cases[] = {
        {0, "$0 Dateien"},
        {1, "eine Datei"},
        {2, "$0 Dateien"},
        {5, "$0 Dateien"},
        {std::uint64_t(1) << 40, "$0 Dateien"},
        {~std::uint64_t(0), "$0 Dateien"},
    };
    // As in the case without a locale, only 1 gives the singular, but here the catalogue's rule
    // decides. The last two counts don't fit into 32 bits and must still come out as plural.
    for (const Case& c : cases)
    {
        EXPECT_EQ(text_of(zub_translate_plural("{Files}one file", "{Files}$0 files", c.n,
                                               zub_catalog_domain)),
                  c.expected)
            << c.n;
        const ZubDescStr from_strings = zub_translate_plural_str(
            utf16(u"{Files}one file"), utf16(u"{Files}$0 files"), c.n, zub_catalog_domain);
        EXPECT_EQ(from_strings.get_encoding(), ZubEnc::utf8);
        EXPECT_EQ(text_of(from_strings), c.expected) << c.n;
    }
    // Alternating counts reuse the cached forms instead of piling up copies.
    const auto form = [](std::uint64_t n)
    { return zub_translate_plural("{Files}one file", "{Files}$0 files", n).get_data(); };
    // The tests below compare data pointers and not texts: equal pointers mean that the same
    // stored copy was given out.
    const auto* one = form(1);
    const auto* many = form(2);
    EXPECT_NE(one, many);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(form(1), one);
        // 7 was not asked for before, yet it gives the pointer obtained for 2: the copies are kept
        // by plural form and not by count.
        EXPECT_EQ(form(7), many);
    }
}

TEST_F(ZubTranslateCatalogue, BinaryCharacterMessageIsTranslated)
{
    ScopedLocale locale(true);
    ASSERT_TRUE(locale.ok(true));
    ZubDescStr text;
    // The length is given explicitly because the null in the middle would end a search for the
    // terminator after one character.
    text.set_static("a\0b", 3, ZubEnc::utf8);
    ZubDescStr::DescriptiveError error;
    EXPECT_FALSE(text.check_no_nul_char(&error));
    EXPECT_EQ(error.code(), 1023);
    // Fatal, because the next line reads the message through this pointer.
    ASSERT_TRUE(error.description());
    EXPECT_EQ(utf8_text(error.description()->message), "Der Text enthält binäre Zeichen");
}

TEST_F(ZubTranslateCatalogue, LookupsFromWorkerThreads)
{
    ScopedLocale locale(true);
    ASSERT_TRUE(locale.ok(true));
    // Looked up before the workers start, so its copy exists already and every thread must receive
    // this very pointer.
    const char* expected_size = zub_translate_c("Size");
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
    {
        // `t` is captured by value because the loop goes on changing it while the threads run; the
        // rest is shared by reference and stays alive until the joins below.
        workers.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 500; ++i)
                {
                    // Each thread also makes entries of its own, so the cache grows while
                    // the others read it.
                    const std::string own =
                        "{Thread " + std::to_string(t) + "}" + std::to_string(i);
                    // The pointer for "Size" must not move while the four threads add up to 2000
                    // ids of their own. Those have no entry, so each comes back with its context,
                    // compared as text because the result is a copy. Of the plural counts, only i
                    // == 1 gives the singular.
                    if (zub_translate_c("Size") != expected_size ||
                        std::strcmp(zub_translate_c(own.c_str()), own.c_str()) != 0 ||
                        text_of(zub_translate_plural("{Files}one file", "{Files}$0 files",
                                                     static_cast<std::uint64_t>(i))) !=
                            (i == 1 ? "eine Datei" : "$0 Dateien"))
                        ++failures;
                }
            });
    }
    // All threads are joined before the counter is read and before the locale goes out of scope.
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(failures.load(), 0);
}

// ---- The catalogue loader of zub_init_locale ------------------------------------------------

// For every preferred-language setting, the faster loader makes wxWidgets choose the same
// catalogue language as its own file loader, over folders of many languages, spellings and
// cases (the loader lists only the folders of the preferred languages).
TEST(ZubTranslateTest, CatalogueLoaderChoosesAsTheToolkitsLoader)
{
    const std::string domain = "zub-loader-test";
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    const std::filesystem::path base = std::filesystem::temp_directory_path()
                                       / ("zub-loader-" + std::to_string(::getpid()));
    const char* folders[] = {"de", "de_DE", "de_AT", "fr_CA", "pt_BR", "pt", "zh_CN", "zh_TW",
                             "sr@latin", "sr", "en_GB", "nb", "no", "es", "ES_mx", "it",
                             ".hidden", "C", "ja_JP.UTF-8"};
    for (const char* folder : folders) {
        // These two hold the file directly in the language folder, the others in its LC_MESSAGES
        // folder, so both layouts are searched.
        const bool flat = std::string(folder) == "it" || std::string(folder) == "pt";
        const std::filesystem::path where = flat ? base / folder : base / folder / "LC_MESSAGES";
        std::filesystem::create_directories(where);
        // The content is no valid catalogue, and that is enough here: the loaders are only asked
        // which languages exist, which they tell from names.
        std::ofstream(where / (domain + ".mo")) << "not read";
    }
    // A folder that holds another domain only, and a file named like a language.
    std::filesystem::create_directories(base / "fr" / "LC_MESSAGES");
    // With only a foreign domain in it, the "fr" folder must not count, so the setting "fr:it"
    // falls through to "it". Likewise "es_AR" is a file and not a folder, and that setting ends at
    // "es".
    std::ofstream(base / "fr" / "LC_MESSAGES" / "other.mo") << "x";
    std::ofstream(base / "es_AR") << "x";
    zub_add_catalog_lookup_prefix(wxString::FromUTF8(base.c_str()));

    struct Row
    {
        const char* language; // LANGUAGE, or null
        const char* lang;     // LANG
        const char* expected; // wxWidgets' choice, as a check that the row means something
    };
    // Some rows rest on falling back: de_CH has no folder and gives "de", pt_PT gives "pt". The
    // folder "ES_mx" still serves the setting es_MX, in that setting's spelling. C and POSIX give
    // "en", the language of the ids.
    const Row rows[] = {
        {nullptr, "C.UTF-8", "en"},           {nullptr, "de_DE.UTF-8", "de_DE"},
        {nullptr, "de_CH.UTF-8", "de"},     {"fr_CA:de", "de_DE.UTF-8", "de_DE"},
        {"fr:it", "C.UTF-8", "it"},         {nullptr, "pt_PT.UTF-8", "pt"},
        {"zh_TW", "C.UTF-8", "zh_TW"},      {nullptr, "sr_RS@latin", "sr"},
        {nullptr, "nb_NO.UTF-8", "nb"},  {"es_MX:en", "C.UTF-8", "es_MX"},
        {nullptr, "ja_JP.UTF-8", "ja_JP.UTF-8"},  {"es_AR", "C.UTF-8", "es"},
        {"en_GB:de", "C.UTF-8", "en_GB"},   {nullptr, "POSIX", "en"},
    };
    // Copied at once, because the pointer from getenv may not survive the setenv calls of the
    // loop.
    const std::string saved_lang = std::getenv("LANG") != nullptr ? std::getenv("LANG") : "";
    const char* saved_all = std::getenv("LC_ALL");
    const std::string saved_all_text = saved_all != nullptr ? saved_all : "";
    // LC_ALL and LC_MESSAGES take precedence over LANG, so they must be out of the way for the
    // rows' LANG values to have an effect.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    for (const Row& row : rows) {
        if (row.language != nullptr)
            setenv("LANGUAGE", row.language, 1);
        else
            unsetenv("LANGUAGE");
        setenv("LANG", row.lang, 1);
        // New objects for every row, so nothing chosen or loaded under the previous environment is
        // carried over. This one keeps wxWidgets' default file loader as the reference.
        wxTranslations toolkit;
        wxTranslations ours;
        // SetLoader takes ownership of the new loader, so nothing here deletes it.
        ours.SetLoader(zub_new_catalog_loader());
        // "en" names the language of the ids themselves; it is the answer when no catalogue suits
        // the preferred languages better.
        const wxString chosen = toolkit.GetBestTranslation(wxString::FromUTF8(domain), "en");
        EXPECT_EQ(chosen, ours.GetBestTranslation(wxString::FromUTF8(domain), "en"))
            << (row.language ? row.language : "-") << " " << row.lang;
        if (row.expected != nullptr) {
            EXPECT_EQ(wxString::FromUTF8(row.expected), chosen) << row.lang;

        }
        // Whatever the faster loader lists, the toolkit's loader lists too.
        const wxArrayString all = toolkit.GetAvailableTranslations(wxString::FromUTF8(domain));
        // Checked in this direction only: the faster loader may list fewer languages, since it
        // skips folders that aren't preferred, but it must not invent any.
        for (const wxString& listed : ours.GetAvailableTranslations(wxString::FromUTF8(domain)))
            EXPECT_NE(wxNOT_FOUND, all.Index(listed)) << listed;
    }
    unsetenv("LANGUAGE");
    setenv("LANG", saved_lang.c_str(), 1);
    if (saved_all != nullptr)
        setenv("LC_ALL", saved_all_text.c_str(), 1);
    std::filesystem::remove_all(base);
}

// ---- Translations without a locale object ---------------------------------------------------

namespace
{
// The locale variables, unset for the scope (and setlocale restored after it).
class ScopedLocaleVariables
{
public:
    // With a null argument setlocale only reports the current locale; the text is copied because
    // the tests change the locale later.
    ScopedLocaleVariables() : m_locale(std::setlocale(LC_ALL, nullptr))
    {
        for (const char* name : names)
        {
            const char* value = std::getenv(name);
            // The flag tells a variable that was not set from one that was set to an empty text,
            // so the destructor can restore either state exactly.
            m_saved.emplace_back(value != nullptr, value != nullptr ? value : "");
            unsetenv(name);
        }
    }
    ~ScopedLocaleVariables()
    {
        // The entries of `m_saved` follow the order of `names`, so one index serves both.
        for (std::size_t i = 0; i < std::size(names); ++i)
            if (m_saved[i].first)
                setenv(names[i], m_saved[i].second.c_str(), 1);
            else
                unsetenv(names[i]);
        std::setlocale(LC_ALL, m_locale.c_str());
    }
    // Takes assignments of the form NAME=value separated by single spaces; each item needs its
    // equals sign. The variables of the list are all unset first, so nothing remains from an
    // earlier row, and an empty text leaves them all unset.
    static void set(const char* assignments)
    {
        for (const char* name : names)
            unsetenv(name);
        std::string all = assignments;
        std::size_t start = 0;
        while (start < all.size())
        {
            // For "LC_ALL=C.UTF-8 LANG=en_US" the first item ends at 14 and the next starts at 15.
            // The last item has no space after it, so its end is the length of the text, and the
            // following start lies beyond it and ends the loop.
            std::size_t end = all.find(' ', start);
            if (end == std::string::npos)
                end = all.size();
            const std::string item = all.substr(start, end - start);
            const std::size_t equal = item.find('=');
            // An item such as "LANGUAGE=" sets the variable to an empty value, which is not the
            // same as leaving it unset.
            setenv(item.substr(0, equal).c_str(), item.substr(equal + 1).c_str(), 1);
            start = end + 1;
        }
    }

private:
    // Only the variables listed here are saved and restored, so a test that sets another one
    // through `set` would leave it behind.
    static constexpr const char* names[] = {"LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES",
                                            "LANG"};
    std::string m_locale;
    std::vector<std::pair<bool, std::string>> m_saved;
};

const std::vector<std::string> program_domains = {"nordtafel-zub", "zub-free-test"};
} // namespace

// Where the environment is C, POSIX or US English and no catalogue can be found, the
// locale-free start sets what wxLocale::Init(wxLANGUAGE_DEFAULT) sets: the C library's
// locale, the canonical name, and lookups that give the ids with their contexts. Any other
// environment is left to the full locale.
TEST(ZubTranslateTest, CatalogueFreeLocaleAnswersAsTheToolkitsLocale)
{
    ASSERT_EQ(wxGetLocale(), nullptr);
    ScopedLocaleVariables scope;
    struct Row
    {
        const char* environment;
        bool catalogue_free;
    };
    // One unsuitable value among the variables is enough for a refusal, even when another outranks
    // it: LC_ALL=C.UTF-8 does not excuse LANG=de_DE.UTF-8. An empty LANGUAGE counts as none. US
    // English is accepted with UTF-8 or no charset named, but not with ISO-8859-1, and British
    // English is refused.
    const Row rows[] = {
        {"", true},
        {"LANG=C.UTF-8", true},
        {"LANG=C", true},
        {"LANG=POSIX", true},
        {"LANG=C.utf8", true},
        {"LANG=en_US.UTF-8", true},
        {"LC_ALL=en_US.utf8", true},
        {"LC_ALL=C.UTF-8 LANG=en_US", true},
        {"LANG=C.UTF-8 LC_MESSAGES=C LC_CTYPE=POSIX", true},
        {"LANG=C.UTF-8 LANGUAGE=", true},
        {"LANG=de_DE.UTF-8", false},
        {"LANG=C.UTF-8 LC_MESSAGES=de_DE.UTF-8", false},
        {"LANG=C.UTF-8 LC_CTYPE=de_DE.UTF-8", false},
        {"LC_ALL=C.UTF-8 LANG=de_DE.UTF-8", false},
        {"LANG=C.UTF-8 LANGUAGE=fr", false},
        {"LANG=en_GB.UTF-8", false},
        {"LANG=en_US.ISO-8859-1", false},
    };
    for (const Row& row : rows)
    {
        ScopedLocaleVariables::set(row.environment);
        // A known starting point for every row, so that a refusal can be seen to have left the C
        // library's locale alone.
        std::setlocale(LC_ALL, "C");
        wxString name;
        const bool free = zub_init_catalogue_free_locale(program_domains, name);
        EXPECT_EQ(free, row.catalogue_free) << row.environment;
        // After a refusal the caller goes on to the full locale, so the attempt must leave no
        // trace: no wxLocale and no changed setlocale.
        if (!free)
        {
            EXPECT_EQ(wxGetLocale(), nullptr);
            EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C") << row.environment;
            continue;
        }
        // Kept as a copy, because the comparison with the toolkit's locale below comes after
        // further setlocale calls.
        const std::string set = std::setlocale(LC_ALL, nullptr);
        // Neither a locale nor a translations object exists in this state, and still the lookups
        // below behave as if a locale without entries were set.
        EXPECT_EQ(wxGetLocale(), nullptr);
        EXPECT_EQ(wxTranslations::Get(), nullptr);
        // As a locale without entries: the id itself, context included.
        EXPECT_STREQ(zub_translate_c("{Filesystem}Local"), "{Filesystem}Local");
        EXPECT_EQ(text_of(zub_translate_plural("{Files}one file", "{Files}$0 files", 2)),
                  "{Files}$0 files");
        // Ends the special state. The next lookup strips the context again, which shows that the
        // earlier answer came from that state and not from a stored result.
        zub_end_catalogue_free_locale();
        EXPECT_STREQ(zub_translate_c("{Filesystem}Local"), "Local");

        std::setlocale(LC_ALL, "C");
        {
            // The reference: a real wxLocale started in the same environment and from the same "C"
            // locale. Its block ends with the row, so the next row again begins without a locale.
            wxLocale toolkit;
            EXPECT_TRUE(toolkit.Init(wxLANGUAGE_DEFAULT, wxLOCALE_DONT_LOAD_DEFAULT));
            EXPECT_EQ(name, toolkit.GetCanonicalName()) << row.environment;
            EXPECT_EQ(set, std::setlocale(LC_ALL, nullptr)) << row.environment;
            ASSERT_NE(wxTranslations::Get(), nullptr);
            EXPECT_STREQ(zub_translate_c("{Filesystem}Local"), "{Filesystem}Local");
            // A single preferred language, en_US, is what makes it enough to look for English
            // catalogues before doing without the locale.
            const wxVector<wxString> preferred = wxUILocale::GetPreferredUILanguages();
            ASSERT_EQ(preferred.size(), 1u) << row.environment;
            EXPECT_EQ(preferred[0], "en_US") << row.environment;
        }
    }
}

// A catalogue wxWidgets' loader would find for English, in any English folder of a search
// prefix and under any of the names it tries, leaves the start to the full locale.
TEST(ZubTranslateTest, CatalogueFreeLocaleNeedsNoEnglishCatalogue)
{
    ASSERT_EQ(wxGetLocale(), nullptr);
    ScopedLocaleVariables scope;
    ScopedLocaleVariables::set("LANG=C.UTF-8");
    const std::filesystem::path base = std::filesystem::temp_directory_path()
                                       / ("zub-free-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base / "de" / "LC_MESSAGES");
    std::ofstream(base / "de" / "LC_MESSAGES" / "zub-free-test.mo") << "x";
    // Added once, before the first attempt, so the folder is searched in every case and only its
    // contents change.
    zub_add_catalog_lookup_prefix(wxString::FromUTF8(base.c_str()));
    wxString name;
    // A German catalogue is never chosen for English.
    EXPECT_TRUE(zub_init_catalogue_free_locale(program_domains, name));
    zub_end_catalogue_free_locale();
    // The four vary one thing or another: with and without LC_MESSAGES, a region other than US, a
    // charset in the folder name, unusual case, and as file name either of the program's domains
    // or wxWidgets' own catalogue.
    const char* placements[] = {"en/LC_MESSAGES/zub-free-test.mo", "en_GB/zub-free-test.mo",
                                "en_US.UTF-8/LC_MESSAGES/wxstd-3.2.mo", "EN_us/nordtafel-zub.mo"};
    for (const char* placement : placements)
    {
        const std::filesystem::path file = base / placement;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "x";
        // Lets the check after the refusal see whether the C library's locale was touched.
        std::setlocale(LC_ALL, "C");
        EXPECT_FALSE(zub_init_catalogue_free_locale(program_domains, name)) << placement;
        EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
        // Taken away before the next pass, so each refusal is caused by its own placement and not
        // by a file from the one before.
        std::filesystem::remove(file);
    }
    std::filesystem::remove_all(base);
}
