// ZPVDFolderResolutionCommand: the undoable resolution of folder items. It records each
// resolved item's own rules, resolution action and ignored flag before changing them, so
// that Undo gives them back exactly; Redo resolves the recorded items again (their current
// sub-items recorded afresh), never a new selection.
//
// Owned by the document's command processor once submitted; keeps a raw pointer to the
// document, whose command processor dies with it. Main thread only.
#pragma once

#include "pallwick/common/src/zpcommandprocessor/ZPCommandProcessor.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include <cstdint>
#include <vector>

class ZPVDFolderResolutionCommand : public ZPCommand
{
public:
    using SSavedState = ZPVindleFoldersDocument::SResolutionSavedState;

    ZPVDFolderResolutionCommand(ZPVindleFoldersDocument& document, const wxString& name);

    // Records one selected item (its node under the root of the saved states).
    void add_item(SFolderItemDiffStatus& item, bool recursive);
    // The offer: rules, ignored value and the document serial it is made at.
    void set_rules(const SZPVindleRulesSet& rules, bool ignored, std::uint64_t serial);

    // Merges the rules into every recorded item (recursively where recorded so), recording
    // the states anew. Fails when nothing changed and nothing ever did, or when an item was
    // inconsistent (`error` tells).
    bool Do() override;
    // Replaces each recorded item's rules, action and ignored flag by the saved ones. True.
    bool Undo() override;

    ZPVindleFoldersDocument& document;
    std::uint64_t serial = 0;
    std::vector<SSavedState> saved;
    SZPVindleRulesSet rules;
    ZPVindleFoldersDocument::SResolutionSwitches switches;
    bool ignored_value = false;
    bool changed = false;
    // The failure of the last Do, 0 when none.
    ZubDescriptiveError error;

private:
    void undo_state(const SSavedState& state);
};
