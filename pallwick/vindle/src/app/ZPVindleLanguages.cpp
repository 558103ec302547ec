// The user-interface language: the installed languages ("<resources>/<folder>/lg.xml"), the
// locale with the program's three message catalogues, and the language code in use.
#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubTextFile.h"
#include "Zub/zublib/xml/XmlSerializer.h"
#include "pallwick/vindle/src/app/ZPVindleUtilities.h"

#include <exception>
#include <string>
#include <sys/stat.h>

#include <wx/dir.h>
#include <wx/intl.h>
#include <wx/translation.h>

namespace
{
// Process-wide, filled on first use; main thread.
CZUBList<ZPVindleApp::SUiLanguageItem>& ui_languages()
{
    static CZUBList<ZPVindleApp::SUiLanguageItem> list;
    return list;
}

ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, std::char_traits<char>::length(text), ZubEnc::utf8);
}

bool is_file(const wxString& path)
{
    struct stat status;
    // stat follows symbolic links, so a link to a regular file counts as a file, while a folder
    // named lg.xml does not.
    return stat(path.utf8_str(), &status) == 0 && S_ISREG(status.st_mode);
}

void scan_ui_languages()
{
    const wxString resources = fnGetResourcesDir();
    // Silences the toolkit's log until the function returns, so a resources folder that cannot be
    // opened just leaves the list empty.
    wxLogNull quiet;
    wxDir dir(resources);
    if (!dir.IsOpened())
        return;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxString(), wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name)) {
        const wxString file = resources + "/" + name + "/lg.xml";
        if (!is_file(file))
            continue;
        ZPVindleApp::SUiLanguageItem item;
        // A folder whose lg.xml cannot be read or lacks a code is left out, and the scan goes on
        // with the next one.
        if (ZPVindleApp::read_ui_language_file(ZubDescStr(file), item.code, item.label) == 0)
            ui_languages().AddTail(item);
    }
    // The files left out above may have left an error description on this thread. It is dropped
    // because the scan reports no failure.
    ZubError::clear_thread_description();
}
} // namespace

// Expects a `language` element with the children `code` and `label`. Both must be present, but
// only the code must have text. Results of 1000 and above are failures. The outputs are written at
// the very end, so a failure leaves the caller's strings as they were.
ZubError fnParseUiLanguageText(const ZubDescStr& text, ZubDescStr& code, ZubDescStr& label)
{
    try {
        const ZubDescStr u = text.converted(ZubEnc::utf8, false);
        std::string bytes(reinterpret_cast<const char*>(u.get_data()), u.get_byte_length());
        // A leading UTF-8 byte order mark is cut off before the parser sees the text.
        if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
            bytes.erase(0, 3);
        XmlSerializer xml;
        int result = xml.Parse(ZubDescStr(bytes.data(), bytes.size(), ZubEnc::utf8));
        if (result >= 1000)
            return result;
        XmlSerializer::Element root = nullptr;
        XmlSerializer::Element element = nullptr;
        if ((result = xml.GetElement(nullptr, utf8("language"), root)) >= 1000)
            return result;
        ZubDescStr found_code;
        ZubDescStr found_label;
        if ((result = xml.GetElement(root, utf8("code"), element)) >= 1000)
            return result;
        xml.GetElementText(element, found_code);
        if ((result = xml.GetElement(root, utf8("label"), element)) >= 1000)
            return result;
        xml.GetElementText(element, found_label);
        if (found_code.is_empty())
            return ZubError(1039);
        code = found_code;
        label = found_label;
        return 0;
    } catch (const ZubError& error) {
        // A thrown error with a code below 1000 would look like success to the callers, so it
        // becomes 1003.
        return error.code() >= 1000 ? error : ZubError(1003);
    } catch (const std::exception&) {
        return ZubError(1003);
    }
}

ZubError ZPVindleApp::read_ui_language_file(const ZubDescStr& path, ZubDescStr& code,
                                            ZubDescStr& label)
{
    ZubDescStr text;
    const ZubError read = fnReadTextFile(path, text, ZubEnc::utf8, false);
    if (read.code() >= 1000)
        return read;
    return fnParseUiLanguageText(text, code, label);
}

void ZPVindleApp::clear_ui_languages()
{
    // An empty list counts as not yet scanned, so the next lookup reads the folders again.
    ui_languages() = CZUBList<SUiLanguageItem>();
}

void ZPVindleApp::get_ui_languages(CZUBList<SUiLanguageItem>& languages)
{
    // When no language is installed the list stays empty, and each call scans the folders again.
    if (ui_languages().is_empty())
        scan_ui_languages();
    languages = ui_languages();
}

ZubError ZPVindleApp::find_ui_language(const ZubDescStr& code)
{
    if (ui_languages().is_empty())
        scan_ui_languages();
    const CZUBList<SUiLanguageItem>& list = ui_languages();
    for (auto it = list.Begin(); it != list.End(); ++it) {
        if (it->code.compare(code, 1) == 0)
            return 0;
    }
    ZubError::clear_thread_description();
    return ZubError(1064);
}

wxString ZPVindleApp::get_ui_resources_location() const
{
    // The ending is the toolkit's archive syntax: a member name appended to it addresses a file
    // inside ui.zip.
    return fnGetResourcesDir() + "/ui.zip#zip:";
}

wxString ZPVindleApp::get_resources_dir() const
{
    return fnGetResourcesDir();
}

void ZPVindleApp::set_ui_language(const ZubDescStr& code)
{
    // Catalogues are looked up as "<resources>/<lang>/<domain>.mo" (or with LC_MESSAGES).
    static wxString prefix_added;
    const wxString resources = fnGetResourcesDir();
    // The prefix is added again only when the resources folder has changed, so switching languages
    // does not pile up equal prefixes.
    if (prefix_added != resources) {
        zub_add_catalog_lookup_prefix(resources);
        prefix_added = resources;
    }
    m_locale.reset();
    // A console run of the system's language that can find no catalogue translates without
    // a locale object: the toolkit's language table would cost a fifth of its start-up. A
    // script that loads a catalogue gets the full locale then.
    if (headless && code.is_empty()) {
        // The maker captures nothing and looks the application up when it is called, which can be
        // much later. It builds the full locale for the empty code, the system's language, and
        // m_locale keeps the ownership.
        zub_set_locale_maker([]() -> wxLocale* {
            ZPVindleApp* app = ZPVindleApp::get();
            if (app == nullptr)
                return nullptr;
            app->make_full_locale(ZubDescStr());
            return app->m_locale.get();
        });
        // On success m_locale stays null and the name alone records that a language is set, which
        // is why get_ui_language_code checks both.
        if (zub_init_catalogue_free_locale(
                {zub_catalog_domain, "nordtafel-pallwick-common", "nordtafel-pallwick-vindle"},
                m_locale_name)) {
            if (NQUserInterface* ui = get_user_interface())
                ui->invalidate_translations();
            return;
        }
    }
    make_full_locale(code);
}

void ZPVindleApp::make_full_locale(const ZubDescStr& code)
{
    // A wxLocale restores the previous locale when it is destroyed, so the old one has to go
    // before the new one is initialised.
    m_locale.reset();
    m_locale = std::make_unique<wxLocale>();
    // A code the toolkit does not know stands for the system's language.
    const wxLanguageInfo* info = code.is_empty() ? nullptr : wxLocale::FindLanguageInfo(code.to_wx());
    zub_init_locale(*m_locale, info != nullptr ? info->Language : int(wxLANGUAGE_DEFAULT));
    zub_add_catalog(*m_locale);
    m_locale->AddCatalog("nordtafel-pallwick-common");
    m_locale->AddCatalog("nordtafel-pallwick-vindle");
    m_locale_name = m_locale->GetCanonicalName();
    if (NQUserInterface* ui = get_user_interface())
        ui->invalidate_translations();
}

void ZPVindleApp::set_ui_language_from_configuration()
{
    set_ui_language(config->app_options.ui_language);
}

ZubDescStr ZPVindleApp::get_ui_language_code()
{
    // Neither a locale object nor a name means that no language was set so far, so the configured
    // one is set first.
    if (!m_locale && m_locale_name.empty())
        set_ui_language_from_configuration();
    const wxString name = m_locale_name;
    const ZubDescStr whole(name);
    // The full name is tried first, then its first two letters. With only "de" installed, "de_AT"
    // is not found as a whole and gives "de"; with neither installed the result is "en".
    if (find_ui_language(whole) == 0)
        return whole;
    // A name of one or two characters has no country part to cut off, and the whole of it was
    // tried above.
    if (name.length() < 3)
        return utf8("en");
    const ZubDescStr language(name.Left(2));
    if (find_ui_language(language) == 0)
        return language;
    return utf8("en");
}
