#include "Zub/zublib/text/ZubMimeSystemRecognizer.h"

#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/text/ZubMimeVersionControl.h"

#include <memory>
#include <wx/arrstr.h>
#include <wx/log.h>
#include <wx/mimetype.h>

namespace ZubMime
{

ZubCriticalSection& SystemRecognizer::get_mime_types_manager_lock()
{
    static ZubCriticalSection lock;
    return lock;
}

int SystemRecognizer::lookup(const ZubDescStr& extension, EConfidence& confidence, ZubDescStr& mime)
{
    if (extension.is_empty())
        return 1111;
    const wxString key = extension.to_wx();
    wxArrayString types;
    {
        ZubLocker locker(&get_mime_types_manager_lock());
        locker.lock(-1, 0);
        // The manager loads the database on its first use, here under the lock; its
        // complaints about unreadable files are not for the user.
        wxLogNull quiet;
        if (wxTheMimeTypesManager == nullptr)
            return 1111;
        std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension(key));
        if (!type || !type->GetMimeTypes(types))
            return 1111;
    }
    if (types.IsEmpty())
        return 1111;
    confidence = types.GetCount() == 1 ? Certain : Possible;
    mime = ZubDescStr(types[0], ZubEnc::utf8);
    return 0;
}

int SystemRecognizer::recognize_name(const CZUBFileName& name, const SHints& hints,
                                     EConfidence& confidence, ZubDescStr& mime) const
{
    return recognize_by_extension(name, hints, confidence, mime, &SystemRecognizer::lookup);
}

} // namespace ZubMime
