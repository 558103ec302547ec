// The clipboard and the save dialog of documents, on the toolkit.
#include "pallwick/vindle/gui/document/ZPVDDocumentDesktopGui.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/vindle/src/document/ZPVDDocument.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>

ZubError fnSetDocumentClipboardText(const wxString& text)
{
    if (!wxTheClipboard->Open())
        return ZubError(1001, zub_translate("could not gain access to the clipboard"));
    // The clipboard owns the data object from here on.
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Flush();
    wxTheClipboard->Close();
    return ZubError();
}

wxString fnChooseDocumentSaveFile(const wxString& message, const wxString& default_extension,
                                  const wxString& filter, wxWindow* parent)
{
    return wxFileSelector(message, wxString(), wxString(), default_extension, filter,
                          wxFD_SAVE | wxFD_OVERWRITE_PROMPT, parent);
}

void fnInstallDocumentDesktopHooks()
{
    ZPVDDocument::SDesktopHooks& hooks = ZPVDDocument::desktop_hooks();
    hooks.set_clipboard_text = &fnSetDocumentClipboardText;
    hooks.choose_save_file = &fnChooseDocumentSaveFile;
}
