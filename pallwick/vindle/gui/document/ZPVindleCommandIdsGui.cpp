// The documents' command identifiers given to the toolkit's resource table.
#include "pallwick/vindle/gui/document/ZPVindleCommandIdsGui.h"

#include "pallwick/vindle/src/document/ZPVindleCommandIds.h"

#include <wx/xrc/xmlres.h>

int fnRegisterDocumentCommandIds()
{
    int disagreeing = 0;
    for (int i = 0; i < ZPVindleCommandIds::count(); ++i)
    {
        const int id = ZPVindleCommandIds::first_id + i;
        // An unknown name takes the given value as its identifier.
        if (wxXmlResource::GetXRCID(ZPVindleCommandIds::name_at(i), id) != id)
            ++disagreeing;
    }
    return disagreeing;
}
