// ZPVDTDScintillaAction: one undoable group of modifications of the text editor, as the
// document's history holds it. The change itself lives in the editor's own undo buffer: the
// action only takes back or replays that buffer's step, so typing and document commands
// share one history. The text coordinator makes one per undoable group the editor reports.
//
// Ownership: owned by the command processor; the document is borrowed (the history is
// cleared before the document goes). Main thread only.
#pragma once

#include "pallwick/common/src/zpcommandprocessor/ZPCommandProcessor.h"

class ZPVindleTextDocument;

class ZPVDTDScintillaAction : public ZPCommand
{
public:
    explicit ZPVDTDScintillaAction(ZPVindleTextDocument* document = nullptr)
        : ZPCommand(true), document(document)
    {
    }

    // The first call only marks the action done (the editor made the change already);
    // later calls redo the editor's step. True, also when the step changes nothing.
    bool Do() override;
    // Undoes the editor's last step. True, also when it changes nothing.
    bool Undo() override;

    ZPVindleTextDocument* document;

private:
    wxDECLARE_DYNAMIC_CLASS(ZPVDTDScintillaAction);
};
