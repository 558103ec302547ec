// The clipboard, the text data object and the save dialog of documents, on the toolkit.
#include "pallwick/vindle/gui/document/ZPVDDocumentDesktopGui.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/vindle/src/document/ZPVDDocument.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>

// Each successful Open is paired with a Close before returning. SetData replaces what the
// clipboard held, and the flush has to come after it to cover the new text.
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

ZubError fnGetDocumentClipboardText(wxString& text, bool& has_text)
{
    // Cleared before anything can fail, so the flag is valid on the error path too. `text` is
    // written only when the flag becomes true; otherwise it keeps the caller's value.
    has_text = false;
    if (!wxTheClipboard->Open())
        return ZubError(1001, zub_translate("could not gain access to the clipboard"));
    wxTextDataObject data;
    // The format is checked first, so data is requested only when the clipboard offers it. An
    // empty clipboard or one holding only a picture is no error: the result is success with
    // `has_text` false.
    if (wxTheClipboard->IsSupported(data.GetFormat()) && wxTheClipboard->GetData(data))
    {
        text = data.GetText();
        has_text = true;
    }
    wxTheClipboard->Close();
    return ZubError();
}

wxDataObject* fnMakeTextDataObject()
{
    return new wxTextDataObject();
}

// The cast goes through a pointer, so an object of another kind gives null instead of an
// exception, and `text` is then left unchanged.
bool fnGetDataObjectText(const wxDataObject& object, wxString& text)
{
    const auto* data = dynamic_cast<const wxTextDataObject*>(&object);
    if (!data)
        return false;
    text = data->GetText();
    return true;
}

wxString fnChooseDocumentSaveFile(const wxString& message, const wxString& default_extension,
                                  const wxString& filter, wxWindow* parent)
{
    // The two empty strings are the starting folder and the suggested file name, so the dialog
    // proposes neither.
    return wxFileSelector(message, wxString(), wxString(), default_extension, filter,
                          wxFD_SAVE | wxFD_OVERWRITE_PROMPT, parent);
}

// The hooks are shared by all documents and point to free functions, so no object has to be kept
// alive for them.
void fnInstallDocumentDesktopHooks()
{
    ZPVDDocument::SDesktopHooks& hooks = ZPVDDocument::desktop_hooks();
    hooks.set_clipboard_text = &fnSetDocumentClipboardText;
    hooks.get_clipboard_text = &fnGetDocumentClipboardText;
    hooks.make_text_data_object = &fnMakeTextDataObject;
    hooks.get_data_object_text = &fnGetDataObjectText;
    hooks.choose_save_file = &fnChooseDocumentSaveFile;
}
