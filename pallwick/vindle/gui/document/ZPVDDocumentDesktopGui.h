// The windowed side of the documents' desktop hooks: the clipboard and the save dialog.
#pragma once

#include "Zub/zublib/core/ZubError.h"

#include <wx/string.h>

class wxWindow;

// Puts `text` on the clipboard as Unicode text and flushes it, so it outlives the program
// where a clipboard manager runs. 1001 "could not gain access to the clipboard" when the
// clipboard cannot be opened. Main thread.
ZubError fnSetDocumentClipboardText(const wxString& text);
// The toolkit's save dialog (confirming overwrites); the chosen path, empty when cancelled.
wxString fnChooseDocumentSaveFile(const wxString& message, const wxString& default_extension,
                                  const wxString& filter, wxWindow* parent);
// Makes the documents use the two above (a run with windows, at start).
void fnInstallDocumentDesktopHooks();
