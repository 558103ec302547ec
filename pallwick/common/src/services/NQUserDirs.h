// NQUserDirs: the user's well-known folders as the XDG user-dirs settings name them
// ("user-dirs.dirs", read the way `xdg-user-dir` reads it).
#pragma once

#include <wx/string.h>

// The value assigned to `key` (such as "XDG_DESKTOP_DIR") in `text`, the content of a
// "user-dirs.dirs" file: lines "KEY=value" after optional blanks, the last assignment
// winning as when the shell sources the file; surrounding double quotes are removed and a
// leading "$HOME" becomes `home`. False (value unchanged) when no line assigns the key.
bool fnParseUserDirsEntry(const wxString& text, const wxString& key, const wxString& home,
                          wxString& value);

// The user's desktop folder as `xdg-user-dir DESKTOP` names it: XDG_DESKTOP_DIR of
// "user-dirs.dirs" in XDG_CONFIG_HOME (else "<home>/.config"), else "<home>/Desktop". The
// folder may not exist. Logs nothing. Any thread.
wxString fnGetXdgDesktopFolder();
