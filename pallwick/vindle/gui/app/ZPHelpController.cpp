// The program's help controller.
#include "pallwick/vindle/gui/app/ZPHelpController.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/EEncoding.h"
#include "pallwick/common/gui/services/NQMessageDialog.h"

#include <wx/fileconf.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/sstream.h>

namespace
{
wxString translated(const char* text)
{
    return zub_translate(text, "nordtafel-pallwick-vindle").to_wx();
}

// A store with no file behind it: the toolkit's default files (~/.<application>,
// /etc/<application>.conf) are neither read nor written.
std::unique_ptr<wxFileConfig> settings_from(const wxString& text)
{
    // The store parses the whole stream while it is being constructed, so the local stream may go
    // away on return. Empty text gives a store with no entries.
    wxStringInputStream in(text);
    return std::make_unique<wxFileConfig>(in, wxConvAuto());
}
} // namespace

ZPHelpController::ZPHelpController() : wxHtmlHelpController(wxHF_DEFAULT_STYLE, nullptr) {}

ZPHelpController::~ZPHelpController()
{
    // Closed as the user closes it, the window writes its settings and lets go of this
    // controller and of the store; the toolkit's destructor then writes into no store.
    if (wxHtmlHelpFrame* frame = GetFrame())
        frame->Close(true);
    m_Config = nullptr;
}

// The order is: load the book, attach a settings store, then set m_loaded. The flag comes last, so
// a failed Initialize leaves it false. Once it is true the name is not looked at again, so a
// set_book_name made after that loads nothing.
bool ZPHelpController::ensure_loaded()
{
    if (m_loaded)
        return true;
    if (!Initialize(m_book_name))
    {
        // The text is translated with "$0" still in it, because the message catalogue is keyed by
        // the fixed text; the book's name goes in afterwards.
        wxString message = translated("Cannot find help file $0.");
        message.Replace("$0", m_book_name);
        fnMessageBox(message, translated("Error"), wxICON_ERROR | wxOK);
        return false;
    }
    // Without an earlier restore_settings an empty store is made, so that save_settings has
    // something to write into. A store restored before the book was loaded is handed to the
    // toolkit again here.
    if (!m_settings)
        use_settings(settings_from(wxString()));
    else
        UseConfig(m_settings.get());
    m_loaded = true;
    return true;
}

void ZPHelpController::use_settings(std::unique_ptr<wxFileConfig> settings)
{
    // The toolkit gets the new pointer before the assignment below destroys the old store; the
    // other way round it would hold a dangling pointer in between. Moving the unique_ptr leaves
    // the store at the same address.
    UseConfig(settings.get());
    m_settings = std::move(settings);
}

void ZPHelpController::restore_settings(const ZubDescStr& text)
{
    use_settings(settings_from(text.to_wx()));
}

ZubDescStr ZPHelpController::save_settings()
{
    if (!m_settings)
        return ZubDescStr("", 0, ZubEnc::utf8);
    // An open help window has not written its size and place yet: it does so when it closes.
    if (wxHtmlHelpFrame* frame = GetFrame(); frame != nullptr && m_helpWindow != nullptr)
    {
        wxHtmlHelpFrameCfg& cfg = m_helpWindow->GetCfgData();
        // A minimised window keeps the size and place recorded earlier, which are the ones worth
        // restoring.
        if (!frame->IsIconized())
        {
            frame->GetSize(&cfg.w, &cfg.h);
            frame->GetPosition(&cfg.x, &cfg.y);
        }
    }
    // With no help window there is nothing newer to record, and the store is written out with the
    // entries it already has.
    if (m_helpWindow != nullptr)
        WriteCustomization(m_settings.get());
    wxString text;
    wxStringOutputStream out(&text);
    m_settings->Save(out, wxConvAuto());
    return ZubDescStr(text).converted(ZubEnc::utf8, false);
}

bool ZPHelpController::DisplayContents()
{
    // The && keeps the toolkit from running without a book. The call must name the base class: an
    // unqualified one would come back to this override without end. The other display overrides
    // follow the same pattern.
    return ensure_loaded() && wxHtmlHelpController::DisplayContents();
}

bool ZPHelpController::DisplaySection(int section)
{
    return ensure_loaded() && wxHtmlHelpController::DisplaySection(section);
}

// The answer is false even when the book loads, yet a missing book still raises the error box.
bool ZPHelpController::DisplayContextPopup(int)
{
    (void)ensure_loaded();
    return false;
}

bool ZPHelpController::DisplayTextPopup(const wxString& text, const wxPoint& position)
{
    return ensure_loaded() && wxHtmlHelpController::DisplayTextPopup(text, position);
}

bool ZPHelpController::DisplaySection(const wxString& section)
{
    return ensure_loaded() && wxHtmlHelpController::DisplaySection(section);
}

bool ZPHelpController::DisplayBlock(long block)
{
    // The cast picks the int overload, which checks the book again; by then that is just a test of
    // m_loaded. After a failure the && stops before it, so the user sees one error box and not
    // two.
    return ensure_loaded() && DisplaySection(int(block));
}

bool ZPHelpController::KeywordSearch(const wxString& keyword, wxHelpSearchMode mode)
{
    return ensure_loaded() && wxHtmlHelpController::KeywordSearch(keyword, mode);
}

void ZPHelpController::SetFrameParameters(const wxString& title_format, const wxSize& size,
                                          const wxPoint& position, bool new_frame_each_time)
{
    // If the book cannot be loaded the parameters are dropped, not kept for a later attempt.
    if (ensure_loaded())
        wxHtmlHelpController::SetFrameParameters(title_format, size, position, new_frame_each_time);
}

// When the book cannot be loaded, the output arguments stay as the caller left them.
wxFrame* ZPHelpController::GetFrameParameters(wxSize* size, wxPoint* position,
                                              bool* new_frame_each_time)
{
    return ensure_loaded()
               ? wxHtmlHelpController::GetFrameParameters(size, position, new_frame_each_time)
               : nullptr;
}
