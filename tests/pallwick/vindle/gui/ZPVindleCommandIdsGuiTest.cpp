// The toolkit's resource identifiers agree with the documents' command identifiers once they
// are registered.
#include "pallwick/vindle/gui/document/ZPVindleCommandIdsGui.h"

#include "pallwick/vindle/src/document/ZPVindleCommandIds.h"

#include <gtest/gtest.h>
#include <wx/xrc/xmlres.h>

TEST(ZPVindleCommandIdsGui, ToolkitResourceIdsAgree)
{
    EXPECT_EQ(0, fnRegisterDocumentCommandIds());
    for (const char* name : {"ID_FILE_SAVE", "ID_GOTO_NEXT_DIFF", "ID_MERGE_RESOLVE_CONFLICT_L",
                             "ID_EDIT_GOTO_LINE", "ID_IMAGE_MODE_SHIFT_IN_DIFF"})
        EXPECT_EQ(ZPVindleCommandIds::get(name), XRCID(name)) << name;
    // Registering again changes nothing.
    EXPECT_EQ(0, fnRegisterDocumentCommandIds());
    // A name the documents do not know still gets a fresh toolkit identifier.
    const int other = XRCID("ID_SOMETHING_ELSE_ENTIRELY");
    EXPECT_NE(wxID_NONE, other);
    EXPECT_NE(ZPVindleCommandIds::unknown_id, other);
}
