// The windowed side of the documents' desktop hooks: the clipboard, the text data object and
// the save dialog.
#pragma once

#include "Zub/zublib/core/ZubError.h"

#include <wx/string.h>

class wxDataObject;
class wxWindow;

// Puts `text` on the clipboard as Unicode text and flushes it, so it outlives the program
// where a clipboard manager runs. 1001 "could not gain access to the clipboard" when the
// clipboard cannot be opened. Main thread.
ZubError fnSetDocumentClipboardText(const wxString& text);
// The clipboard's Unicode text: 0 with `has_text` telling whether it offered text; 1001 when
// the clipboard cannot be opened. Main thread.
ZubError fnGetDocumentClipboardText(wxString& text, bool& has_text);
// A new empty Unicode text data object (the caller owns it), and the text of one (false for
// another kind of object).
wxDataObject* fnMakeTextDataObject();
bool fnGetDataObjectText(const wxDataObject& object, wxString& text);
// The toolkit's save dialog (confirming overwrites); the chosen path, empty when cancelled.
wxString fnChooseDocumentSaveFile(const wxString& message, const wxString& default_extension,
                                  const wxString& filter, wxWindow* parent);
// Makes the documents use the ones above (a run with windows, at start).
void fnInstallDocumentDesktopHooks();
