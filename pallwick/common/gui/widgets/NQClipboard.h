// Clipboard helpers of the application's controls.
#pragma once

#include "Zub/zublib/core/ZubError.h"

class wxString;

// Puts `text` on the clipboard as Unicode text, its line ends (CR LF, CR, LF) converted to the
// system's. 0 on success, 1001 when the clipboard cannot be opened or refuses the data.
// Main thread.
ZubError fnCopyTextToClipboard(const wxString& text);
