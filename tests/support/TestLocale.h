// Time zones and message catalogues for tests that depend on them.
#pragma once

#include "Zub/zublib/core/ZubTranslate.h"
#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <wx/intl.h>
#include <wx/translation.h>

namespace vindle_test
{
// Sets TZ (and LC_ALL=C.UTF-8) for the scope and restores the previous values.
class ScopedZone
{
public:
    explicit ScopedZone(const char* zone)
    {
        if (const char* tz = std::getenv("TZ"))
            m_tz = tz;
        if (const char* all = std::getenv("LC_ALL"))
            m_lc_all = all;
        m_locale = std::setlocale(LC_ALL, nullptr);
        setenv("TZ", zone, 1);
        tzset();
        setenv("LC_ALL", "C.UTF-8", 1);
        std::setlocale(LC_ALL, "C.UTF-8");
    }
    ~ScopedZone()
    {
        restore("TZ", m_tz);
        tzset();
        restore("LC_ALL", m_lc_all);
        std::setlocale(LC_ALL, m_locale.c_str());
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    static void restore(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    std::optional<std::string> m_tz;
    std::optional<std::string> m_lc_all;
    std::string m_locale;
};

// A catalogue of `domain` ("nordtafel-zub" by default) compiled with gettext's msgfmt from a
// .po file into <temp>/<tag>-<pid>/<language>/LC_MESSAGES, whose prefix is added to
// wxWidgets' lookup path. `prefix` is empty when msgfmt failed; `output` then says why.
struct TestCatalogue
{
    std::filesystem::path prefix;
    std::string output;

    // Removes the compiled catalogue's folder.
    void remove() const
    {
        std::error_code error;
        if (!prefix.empty())
            std::filesystem::remove_all(prefix, error);
    }
};

inline TestCatalogue build_test_catalogue(const std::string& tag, const std::string& language,
                                          const std::filesystem::path& po_file,
                                          const std::string& domain = "nordtafel-zub")
{
    TestCatalogue catalogue;
    std::error_code error;
    const std::filesystem::path base =
        std::filesystem::temp_directory_path(error) / (tag + "-" + std::to_string(::getpid()));
    const std::filesystem::path folder = base / language / "LC_MESSAGES";
    std::filesystem::create_directories(folder, error);
    int status = -1;
    catalogue.output = run_command("msgfmt -o '" + (folder / (domain + ".mo")).string() + "' '" +
                                       po_file.string() + "' 2>&1",
                                   &status);
    if (status == 0)
    {
        catalogue.prefix = base;
        zub_add_catalog_lookup_prefix(wxString::FromUTF8(base.c_str()));
    }
    return catalogue;
}

// Makes `locale` a wxLocale of the default language (the machine may have only the C
// locales) translating into `language` through the added test catalogue; no locale may be
// set before. Fails the test fatally (call it under ASSERT_NO_FATAL_FAILURE) when a step
// fails. Deleting the locale restores the process's state without a locale.
inline void open_catalogue_locale(const std::string& language, std::unique_ptr<wxLocale>& locale)
{
    ASSERT_EQ(wxGetLocale(), nullptr);
    locale = std::make_unique<wxLocale>();
    ASSERT_TRUE(locale->Init(wxLANGUAGE_DEFAULT, 0));
    ASSERT_NE(wxTranslations::Get(), nullptr);
    wxTranslations::Get()->SetLanguage(language);
    ASSERT_TRUE(zub_add_catalog(*locale));
}

// A suite whose tests run under a wxLocale of the default language (the machine may have
// only the C locales) that translates through a test catalogue. The suite's own
// SetUpTestSuite calls `build_suite_catalogue`; each test gets `m_locale`, and deleting it
// at the end restores the process's state without a locale.
class CatalogueLocaleTest : public testing::Test
{
protected:
    // Compiles `tests/data/<po>` for `language` once for the suite.
    static void build_suite_catalogue(const std::string& tag, const std::string& language,
                                      const std::string& po)
    {
        s_language = language;
        s_catalogue = build_test_catalogue(tag, language, data_path(po));
    }
    static void TearDownTestSuite()
    {
        s_catalogue.remove();
        s_catalogue = TestCatalogue();
    }
    void SetUp() override
    {
        ASSERT_FALSE(s_catalogue.prefix.empty()) << "msgfmt failed: " << s_catalogue.output;
        ASSERT_NO_FATAL_FAILURE(open_catalogue_locale(s_language, m_locale));
    }
    void TearDown() override
    {
        m_locale.reset();
        EXPECT_EQ(wxGetLocale(), nullptr);
    }

    static inline TestCatalogue s_catalogue;
    static inline std::string s_language;
    std::unique_ptr<wxLocale> m_locale;
};
} // namespace vindle_test
