// ZPHelpController: the program's help book in the toolkit's HTML help window, loaded on the
// first request, its window settings kept as text in the configuration.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <memory>
#include <wx/html/helpctrl.h>

class wxFileConfig;

// Every display operation loads the book first and answers false (a null frame) when it
// cannot; context popups show nothing. The settings store is in memory only: it is read from
// and written to the configuration's text, never to a file. Main thread.
class ZPHelpController : public wxHtmlHelpController
{
public:
    // The toolkit's default help-window style, no parent window.
    ZPHelpController();
    ~ZPHelpController() override;
    ZPHelpController(const ZPHelpController&) = delete;
    ZPHelpController& operator=(const ZPHelpController&) = delete;

    // The book's name without extension; the toolkit tries it with ".zip", ".htb", ".hhp".
    void set_book_name(const wxString& name) { m_book_name = name; }
    const wxString& get_book_name() const { return m_book_name; }

    // True once the book is loaded, loading it now if needed. A failure shows the error box
    // "Cannot find help file <book>." and the next request tries again.
    bool ensure_loaded();
    bool is_loaded() const { return m_loaded; }

    // Replaces the settings store by one read from `text` (the toolkit's file-configuration
    // form) and applies it to the help window.
    void restore_settings(const ZubDescStr& text);
    // The store written out as text (UTF-8), with the open help window's current size and
    // place; empty without a store.
    ZubDescStr save_settings();
    bool has_settings() const { return m_settings != nullptr; }

    bool DisplayContents() override;
    bool DisplaySection(int section) override;
    bool DisplayContextPopup(int context) override;
    bool DisplayTextPopup(const wxString& text, const wxPoint& position) override;
    bool DisplaySection(const wxString& section) override;
    bool DisplayBlock(long block) override;
    bool KeywordSearch(const wxString& keyword, wxHelpSearchMode mode = wxHELP_SEARCH_ALL) override;
    void SetFrameParameters(const wxString& title_format, const wxSize& size,
                            const wxPoint& position = wxDefaultPosition,
                            bool new_frame_each_time = false) override;
    wxFrame* GetFrameParameters(wxSize* size = nullptr, wxPoint* position = nullptr,
                                bool* new_frame_each_time = nullptr) override;

private:
    // Makes `settings` the store the toolkit reads and writes (null: none).
    void use_settings(std::unique_ptr<wxFileConfig> settings);

    bool m_loaded = false;
    wxString m_book_name;
    std::unique_ptr<wxFileConfig> m_settings;
};
