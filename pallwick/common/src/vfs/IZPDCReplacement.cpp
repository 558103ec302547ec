// Safe replacement of files: backups set aside before a write, committed or put back.
#include "pallwick/common/src/vfs/IZPDCReplacement.h"

#include "Zub/zublib/core/ZubGuid.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"

#include <atomic>

// Protects the old content of files during a save by setting a backup aside and later deleting it
// or putting it back. The constructor arms a replacement by filling both `backup` and `target`;
// `commit` and `rollback` disarm it by emptying `backup`, so whichever runs first wins and later
// calls return 0. The destructor rolls back, which makes undoing the default on every path that
// forgets to commit. The list applies the same calls to several replacements and reports the first
// code that is not zero. Codes of 1000 and more count as failures.
wxIMPLEMENT_ABSTRACT_CLASS(IZPDCReplacement, IZPDCUnknown);

namespace
{
// Names drawn after the first when the drawn backup name is taken.
constexpr int extra_draws = 8;

std::uint32_t guid_random()
{
    ZubGuid guid;
    guid.generate();
    return guid.hash();
}

std::atomic<IZPDCReplacement::RandomSource> random_source{nullptr};

std::uint32_t draw()
{
    // Loaded once into a local, so a source removed by another thread between the test and the
    // call cannot lead to a call through null.
    const IZPDCReplacement::RandomSource source = random_source.load();
    return source ? source() : guid_random();
}

// Keeps the calling thread's pending error description across a clean-up.
class KeepDescription
{
public:
    KeepDescription() : m_pending(ZubError::get_thread_description()) {}
    ~KeepDescription() { ZubError::set_thread_description(m_pending); }

private:
    ZubError::Description m_pending;
};
} // namespace

IZPDCReplacement::RandomSource IZPDCReplacement::set_random_source(RandomSource source)
{
    return random_source.exchange(source);
}

IZPDCReplacement::IZPDCReplacement(NQUserInterface* user_interface, const ZPUrlPtr& target_url,
                                   bool tolerate_missing, int backup_strategy,
                                   const ZubDescStr& suffix)
{
    if (!user_interface || !target_url)
    {
        last_error = ZubDescriptiveError(ZubError(1023, "in IZPDCReplacement::IZPDCReplacement"));
        return;
    }
    strategy = backup_strategy;
    const ZubSmartPtr<IZPDCFileSystem> fs = target_url->get_file_system();
    // Stays 1003 when there is no file system, as the loop below then does not run at all.
    int status = 1003;
    if (!fs)
        ZubError::clear_thread_description();
    const ZubDescStr name = target_url->get_path().GetName(true);
    // Attempts 0 to 8 give nine names in all; if all nine are taken, the status is still 1049 when
    // the loop ends.
    for (int attempt = 0; fs && attempt <= extra_draws; ++attempt)
    {
        // The path starts at the target itself, so "../" steps up to its folder. For "report.txt",
        // a draw of 36 ("10" in base 36) and suffix ".nqbak", the steps are
        // "../report.txt.10.nqbak".
        ZubDescStr steps("../", ZUB_STR_END, ZubEnc::utf8);
        steps += name;
        steps += ZubDescStr(".", ZUB_STR_END, ZubEnc::utf8);
        steps += ZubDescStr::from_integer(draw(), 36);
        steps += suffix;
        backup.empty();
        status = fs->append_path(*target_url, steps, backup);
        if (status >= 1000)
            break;
        // Neither form ever overwrites: a name already taken (a backup left by a crash may
        // hold the only copy of some data) makes another name be drawn.
        if (strategy == move_aside)
            status = fs->move_sync(*target_url, *backup, false, user_interface);
        else if (strategy == copy_aside)
            status = IZPDCFileSystem::copy_file(*target_url, *backup,
                                                IZPDCFileSystem::create_only, true,
                                                user_interface, 0);
        // Only "name taken" is worth another draw; success and every other failure end the loop.
        if (status != 1049)
            break;
    }
    if (tolerate_missing && status == 1064)
    {
        // The name was built before the target was found missing, so it is dropped: with `backup`
        // empty, both `commit` and `rollback` do nothing.
        backup.empty();
        last_error = ZubDescriptiveError();
        ZubError::clear_thread_description();
        return;
    }
    if (status >= 1000)
    {
        // `target` is still unset here, and emptying `backup` as well leaves a failed replacement
        // with nothing to restore or remove.
        backup.empty();
        last_error = ZubDescriptiveError(ZubError(status));
        return;
    }
    // A code below 1000 is kept rather than turned into 0. The interface and target are set last,
    // so they are present only in an armed replacement.
    last_error = ZubDescriptiveError(status, nullptr);
    ui = user_interface;
    target = target_url;
}

IZPDCReplacement::~IZPDCReplacement()
{
    const KeepDescription keep;
    // `rollback` throws on an unknown strategy, and an exception must not leave a destructor.
    try
    {
        (void)rollback();
    }
    catch (const ZubError&)
    {
    }
}

int IZPDCReplacement::remove_backup()
{
    // The member is emptied before the removal, so even a failed removal is not tried again, and a
    // `rollback` after `commit` finds nothing to restore.
    const ZPUrlPtr file = backup;
    backup.empty();
    if (!file)
        return 0;
    try
    {
        const ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*file);
        // No item to bind to counts as already removed.
        if (!item)
            return 0;
        SNQUserSettings answers;
        return item->remove(false, answers, -1, ui);
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
}

int IZPDCReplacement::commit()
{
    return remove_backup();
}

int IZPDCReplacement::rollback()
{
    if (!backup || !target)
        return 0;
    ZPUrlPtr from = backup;
    ZPUrlPtr to = target;
    // Disarmed before the work starts, so the destructor does not repeat a restore that failed or
    // threw.
    backup.empty();
    target.empty();
    switch (strategy)
    {
    case move_aside:
    {
        const ZubSmartPtr<IZPDCFileSystem> fs = to->get_file_system();
        if (!fs)
            return ZubError(1003, "URL with no file system associated in bind");
        try
        {
            // Overwriting is allowed here, unlike when the backup was made: a half-written new
            // file may stand at the target.
            return fs->move_sync(*from, *to, true, ui);
        }
        catch (const ZubError& error)
        {
            return error.code();
        }
    }
    case copy_aside:
    {
        const int code = IZPDCFileSystem::copy_file(*from, *to, IZPDCFileSystem::open_existing,
                                                    false, ui, 0);
        // When copying back fails, the backup file is left on disk, since it may be the one
        // complete copy of the old content.
        if (code >= 1000)
            return code;
        // Put back into the member because `remove_backup` works on it. Its code is dropped: the
        // content is restored, and a leftover backup does not make that a failure.
        backup = from;
        const int removed = remove_backup();
        (void)removed;
        return code;
    }
    default:
        throw ZubError(1003, "in IZPDCReplacement::rollback, strategy type unknown");
    }
}

// ---- List ------------------------------------------------------------------------------

ZPReplacementList::~ZPReplacementList()
{
    const KeepDescription keep;
    (void)rollback_all();
}

ZPReplacementList::Node* ZPReplacementList::add(const ZubSmartPtr<IZPDCReplacement>& replacement)
{
    return AddTail(replacement);
}

int ZPReplacementList::commit_all()
{
    int first = 0;
    for (auto it = Begin(); it != End(); ++it)
    {
        // No try is needed here, as `commit` turns a thrown `ZubError` into a code. Null elements
        // count as 0.
        const int code = (*it) ? (*it)->commit() : 0;
        if (code != 0 && first == 0)
            first = code;
    }
    // Releases the replacements; those already committed have an empty `backup`, so their
    // destructors restore nothing.
    Empty();
    return first;
}

int ZPReplacementList::rollback_all()
{
    int first = 0;
    for (auto it = Begin(); it != End(); ++it)
    {
        int code = 0;
        // `rollback` can throw, and one failing element must not keep the later targets from being
        // restored.
        try
        {
            code = (*it) ? (*it)->rollback() : 0;
        }
        catch (const ZubError& error)
        {
            code = error.code();
        }
        if (code != 0 && first == 0)
            first = code;
    }
    Empty();
    return first;
}
