/*
 * Finds the desktop folder by reading the XDG settings text line by line, with a default already
 * in place for when the file or the key is absent.
 */
#include "pallwick/common/src/services/NQUserDirs.h"

#include <wx/arrstr.h>
#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/utils.h>

bool fnParseUserDirsEntry(const wxString& text, const wxString& key, const wxString& home,
                          wxString& value)
{
    const wxString prefix = key + "=";
    bool found = false;
    // The '\0' escape turns off wxSplit's backslash handling, so backslashes stay in the text.
    for (wxString line : wxSplit(text, '\n', '\0'))
    {
        line.Trim(false).Trim(true);
        wxString entry;
        if (!line.StartsWith(prefix, &entry))
            continue;
        // The length test keeps a lone quote from counting as a pair.
        if (entry.length() >= 2 && entry.StartsWith("\"") && entry.EndsWith("\""))
            entry = entry.Mid(1, entry.length() - 2);
        wxString rest;
        // With home "/home/u", "$HOME/Bureau" becomes "/home/u/Bureau".
        if (entry.StartsWith("$HOME", &rest))
            entry = home + rest;
        value = entry;
        found = true;
    }
    return found;
}

wxString fnGetXdgDesktopFolder()
{
    const wxString home = wxGetHomeDir();
    wxString config;
    if (!wxGetEnv("XDG_CONFIG_HOME", &config) || config.empty())
        config = home + "/.config";
    wxString desktop = home + "/Desktop";
    // Must precede the wxFFile, whose constructor logs a failed open.
    wxLogNull quiet; // a missing settings file is no error
    wxFFile file(config + "/user-dirs.dirs", "r");
    wxString text;
    if (file.IsOpened() && file.ReadAll(&text, wxConvUTF8))
        fnParseUserDirsEntry(text, "XDG_DESKTOP_DIR", home, desktop);
    return desktop;
}
