/*
 * Converts the text's line ends first, then hands the clipboard a new text object while a scoped
 * lock holds it open.
 */
#include "pallwick/common/gui/widgets/NQClipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/string.h>
#include <wx/textbuf.h>

ZubError fnCopyTextToClipboard(const wxString& text)
{
    wxClipboardLocker locker;
    if (!locker)
        return ZubError(1001, "the clipboard cannot be opened");
    const wxString native = wxTextBuffer::Translate(text, wxTextBuffer::typeDefault);
    // The clipboard takes ownership of the new object.
    if (!wxTheClipboard->SetData(new wxTextDataObject(native)))
        return ZubError(1001, "the clipboard refused the text");
    return ZubError();
}
