// The local file system's selectors through wxWidgets' own dialogs.
#include "pallwick/common/gui/vfs/ZPLocalFileSelector.h"

#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/intl.h>

wxString ZPLocalFileSelector(wxWindow* parent, bool folder, bool for_writing,
                             const wxString& start_folder, const wxString& name,
                             const wxString& wildcard, int* filter_index)
{
    if (folder)
        return wxDirSelector(wxGetTranslation("Please select a directory"), start_folder,
                             wxDD_DEFAULT_STYLE, wxDefaultPosition, parent);
    const long style = for_writing ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT
                                   : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    int index = filter_index ? *filter_index : 0;
    const wxString chosen = wxFileSelectorEx(wxFileSelectorPromptStr, start_folder, name, &index,
                                             wildcard.empty() ? wxString(wxFileSelectorDefaultWildcardStr)
                                                              : wildcard,
                                             int(style), parent);
    if (filter_index)
        *filter_index = index;
    return chosen;
}

void ZPInstallLocalFileSelector()
{
    FileSystemDataCollector::set_selector_hook(&ZPLocalFileSelector);
}
