// IZPDCReplacement and ZPReplacementList: the old content of a file set aside before the
// file is overwritten, so that it can be put back when the writing fails or is cancelled,
// and the replacements of one save committed or rolled back together.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/vfs/IZPDCUnknown.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

#include <cstdint>

class NQUserInterface;

// One target and its backup, named "<target name>.<base-36 number>.<suffix>" in the target's
// folder. Construction makes the backup and records the outcome in `last_error`: a failure
// (1000 or more) means nothing was set aside. An armed replacement ends committed (backup
// removed) or rolled back (old content put back); one destroyed while still armed rolls
// back. Held through ZubSmartPtr; used by the saving thread only.
class IZPDCReplacement : public IZPDCUnknown
{
public:
    // How the old content is set aside.
    enum EStrategy : int
    {
        move_aside = 0, // the target is moved to the backup: nothing is left at the target
        copy_aside = 1  // the target is copied to the backup and stays in place
    };

    // Draws the random part of a backup name (a seam for tests; null: a new GUID's hash).
    using RandomSource = std::uint32_t (*)();

    // Makes the backup. `tolerate_missing`: a missing target is no failure (nothing is set
    // aside, `last_error` 0). `suffix` is appended as given (".nqbak"). A drawn name that is
    // already taken is never touched: another is drawn, at most eight more times, then
    // `last_error` is 1049. No `ui` or no target: 1023.
    IZPDCReplacement(NQUserInterface* ui, const ZPUrlPtr& target, bool tolerate_missing,
                     int strategy, const ZubDescStr& suffix);
    // Rolls back (failures dropped), keeping the thread's pending error description.
    ~IZPDCReplacement() override;

    // Removes the backup; 0 when it is gone or nothing was set aside, else the removal's code.
    int commit();
    // Puts the old content back over the target; 0 when there is nothing to restore (also
    // for a second call), else the restoring operation's code. A strategy other than 0 and 1
    // throws ZubError 1003.
    int rollback();

    // The backup file (empty when none is armed).
    const ZPUrlPtr& get_backup() const { return backup; }
    const ZPUrlPtr& get_target() const { return target; }

    // Installs the random source; returns the previous one (null: the default).
    static RandomSource set_random_source(RandomSource source);

    NQUserInterface* ui = nullptr; // not owned; set when armed
    int strategy = -1;
    ZubDescriptiveError last_error;
    ZPUrlPtr target;
    ZPUrlPtr backup;

private:
    // Binds and removes the backup file; `backup` is emptied.
    int remove_backup();

    wxDECLARE_ABSTRACT_CLASS(IZPDCReplacement);
};

// The replacements of one save, in the order they were added. Destroying the list without
// `commit_all` rolls every replacement back (failures dropped, the pending error description
// kept), so an error path restores every target written so far.
class ZPReplacementList : public CZUBList<ZubSmartPtr<IZPDCReplacement>>
{
public:
    ZPReplacementList() = default;
    ZPReplacementList(const ZPReplacementList&) = delete;
    ZPReplacementList& operator=(const ZPReplacementList&) = delete;
    ~ZPReplacementList();

    // Appends `replacement`; the new node.
    Node* add(const ZubSmartPtr<IZPDCReplacement>& replacement);
    // Commit / roll back every element in order, then empty the list; the first non-zero
    // code met (every element is treated even after a failure).
    int commit_all();
    int rollback_all();
};
