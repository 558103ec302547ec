// ZubError: message lookup of a built-in code with a catalogue loaded, the registry in
// place, and the bare-code raise that the common failure path takes.
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubTranslate.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <wx/init.h>
#include <wx/intl.h>
#include <wx/translation.h>

namespace
{
// The tests' fixture folder: $VINDLE_TEST_DATA, else found from this file's place.
std::filesystem::path data_folder()
{
    if (const char* folder = std::getenv("VINDLE_TEST_DATA"))
        return folder;
    return std::filesystem::path(__FILE__).parent_path() / "../../../../tests/data";
}

// wxWidgets base (so that the error module's registry lock exists) and a wxLocale whose
// translations hold the French test catalogue of the library's domain, built with msgfmt.
class TranslatedMessages
{
public:
    TranslatedMessages()
    {
        std::error_code error;
        m_prefix = std::filesystem::temp_directory_path(error) /
                   ("zub-error-bench-" + std::to_string(::getpid()));
        const std::filesystem::path folder = m_prefix / "fr" / "LC_MESSAGES";
        std::filesystem::create_directories(folder, error);
        const std::string source = (data_folder() / "translations/nordtafel-zub-fr.po").string();
        const std::string command =
            "msgfmt -o '" + (folder / "nordtafel-zub.mo").string() + "' '" + source + "'";
        if (std::system(command.c_str()) != 0)
            return;
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(m_prefix.c_str()));
        m_locale = std::make_unique<wxLocale>();
        if (!m_locale->Init(wxLANGUAGE_DEFAULT, 0) || !wxTranslations::Get())
            return;
        wxTranslations::Get()->SetLanguage("fr");
        m_ok = zub_add_catalog(*m_locale);
    }
    ~TranslatedMessages()
    {
        m_locale.reset();
        std::error_code error;
        std::filesystem::remove_all(m_prefix, error);
    }
    bool ok() const { return m_ok; }

private:
    wxInitializer m_wx;
    std::filesystem::path m_prefix;
    std::unique_ptr<wxLocale> m_locale;
    bool m_ok = false;
};

// 10^5 lookups of "Conflict detected", which the catalogue translates.
void BM_GetMessageBuiltInTranslated(benchmark::State& state)
{
    TranslatedMessages messages;
    if (!messages.ok())
    {
        state.SkipWithError("the test catalogue could not be loaded");
        return;
    }
    for (auto _ : state)
    {
        for (int i = 0; i < 100000; ++i)
            benchmark::DoNotOptimize(ZubError::get_message(1088));
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_GetMessageBuiltInTranslated)->Unit(benchmark::kMillisecond);

// A bare code raised and caught after clearing the pending description: no allocation.
void BM_RaiseBareCode(benchmark::State& state)
{
    ZubError(1064, "the thread's first error");
    for (auto _ : state)
    {
        ZubError::clear_thread_description();
        try
        {
            throw ZubError(1030);
        }
        catch (const ZubError& e)
        {
            benchmark::DoNotOptimize(e.code());
        }
    }
}
BENCHMARK(BM_RaiseBareCode);

// Capturing a described error for later: one description and one string copy.
void BM_CaptureDescriptiveError(benchmark::State& state)
{
    for (auto _ : state)
    {
        ZubDescriptiveError e(ZubError(1064, "no such file"));
        benchmark::DoNotOptimize(e.description().pointer());
    }
}
BENCHMARK(BM_CaptureDescriptiveError);
} // namespace
