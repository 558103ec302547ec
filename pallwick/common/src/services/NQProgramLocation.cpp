/*
 * Locates the running program, decides whether an address belongs in a browser and looks up the
 * command registered for a file type. The lookup asks the toolkit's MIME manager for verbs and
 * commands, then lets fnChooseVerbCommand pick one by the caller's preference.
 */
#include "pallwick/common/src/services/NQProgramLocation.h"

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubMimeSystemRecognizer.h"
#include "Zub/zublin/platform/ZubFileCopy.h"

#include <memory>
#include <string>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mimetype.h>
#include <wx/tokenzr.h>

ZubError fnGetExecutablePath(wxString& path)
{
    ZubDescStr text;
    ZubGetExecutablePath(text);
    path = text.to_wx();
    return 0;
}

wxString fnGetExecutableFolder()
{
    wxString path;
    fnGetExecutablePath(path);
    // The volume flag keeps a drive such as "C:" in the result; no separator is added at the end.
    return wxFileName(path).GetPath(wxPATH_GET_VOLUME);
}

bool fnShouldOpenInBrowser(const ZubDescStr& address, const ZubDescStr* mime_type)
{
    if (mime_type != nullptr)
    {
        const wxString type = mime_type->to_wx();
        if (type == "text/html" || type == "text/xml")
            return true;
    }
    const wxString text = address.to_wx();
    const int separator = text.Find("://");
    // A plain path has no scheme and stays out of the browser, as does "file"; "http" gives true.
    // An HTML or XML type has already decided above, even for a local file.
    if (separator == wxNOT_FOUND)
        return false;
    return text.Left(static_cast<size_t>(separator)) != "file";
}

bool fnChooseVerbCommand(const wxArrayString& wanted, const wxArrayString& verbs,
                         const wxArrayString& commands, wxString& command)
{
    // The wanted order outranks the registered one: "open;edit" against the verbs "Edit", "Open"
    // picks index 1. The arrays run in parallel, so the shorter one bounds the index.
    for (const wxString& verb : wanted)
        for (size_t index = 0; index < verbs.size() && index < commands.size(); ++index)
            if (verb.CmpNoCase(verbs[index]) == 0)
            {
                command = commands[index];
                return true;
            }
    return false;
}

ZubError fnGetDefaultApplicationCommand(const ZubDescStr& path, ZubDescStr& command,
                                        const ZubDescStr& verbs, const ZubDescStr& mime_type)
{
    // Suppresses the toolkit's log messages until this function returns; failures are reported
    // through the result instead.
    wxLogNull quiet;
    const wxArrayString wanted = wxStringTokenize(verbs.to_wx(), ";", wxTOKEN_RET_EMPTY);
    CZUBFileName name(path);
    name.ConvertToSystem();
    const ZubDescStr extension = name.GetExtension(false);

    wxString chosen;
    bool found = false;
    {
        // The manager is shared, so the lock covers the whole query; the chosen command is copied
        // out before it is released.
        ZubLocker locker(&ZubMime::SystemRecognizer::get_mime_types_manager_lock());
        locker.lock(-1, 0);
        // The toolkit asserts on an empty extension; none has no file type.
        if (wxTheMimeTypesManager != nullptr && !(mime_type.is_empty() && extension.is_empty()))
        {
            // The manager hands over ownership of the file type, or null when it knows none. A
            // given MIME type takes precedence over the extension.
            std::unique_ptr<wxFileType> type(
                mime_type.is_empty()
                    ? wxTheMimeTypesManager->GetFileTypeFromExtension(extension.to_wx())
                    : wxTheMimeTypesManager->GetFileTypeFromMimeType(mime_type.to_wx()));
            wxArrayString type_verbs;
            wxArrayString commands;
            if (type &&
                type->GetAllCommands(&type_verbs, &commands,
                                     wxFileType::MessageParameters(name.to_wx(), wxString())))
                found = fnChooseVerbCommand(wanted, type_verbs, commands, chosen);
        }
    }
    if (found)
    {
        command = ZubDescStr(chosen, ZubEnc::utf8);
        return 0;
    }
    // The message names whichever key was used for the lookup; command is left untouched.
    if (!mime_type.is_empty())
        return ZubError(1111, zub_translate("No default application can open $0 file type"),
                        mime_type);
    return ZubError(1111, zub_translate("No default application can open $0 extension"), extension);
}
