// The system's file and folder selectors for the local file system's open-URL requests.
#pragma once

#include <wx/string.h>

class wxWindow;

// Shows the folder selector ("Please select a directory") or the file selector (save
// dialog confirming overwrites when `for_writing`, else an open dialog whose file must
// exist) with the given start folder, proposed name, wildcard and filter index. The chosen
// path, empty when cancelled. Main thread.
wxString ZPLocalFileSelector(wxWindow* parent, bool folder, bool for_writing,
                             const wxString& start_folder, const wxString& name,
                             const wxString& wildcard, int* filter_index);

// Gives the local file system these selectors (at start-up, once the toolkit runs).
void ZPInstallLocalFileSelector();
