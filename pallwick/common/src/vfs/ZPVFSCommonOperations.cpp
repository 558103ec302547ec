// Operations written once for every file system: waiting for runnables, the synchronous
// source-control action, the stream copy, recursive removal and numbered names.
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/NQProgressBreakerProxies.h"

#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"

#include <algorithm>
#include <memory>
#include <new>

using SFileMetaData = IZPDCFileSystemItem::SFileMetaData;

namespace
{
int fail(int code)
{
    ZubError::clear_thread_description();
    return code;
}

// Leaves the progress scale entered by the stream copy, whatever the outcome.
class ProgressScale
{
public:
    explicit ProgressScale(NQUserInterface* ui) : m_ui(ui)
    {
        if (m_ui)
            m_scale = m_ui->enter_progress_scale(0, 1, 1, 0);
    }
    ~ProgressScale()
    {
        if (m_ui)
            m_ui->leave_progress_scale(m_scale);
    }

private:
    NQUserInterface* m_ui;
    int m_scale = -1;
};

// A buffer that stays in the caches and costs few page faults, however large the file.
constexpr std::uint64_t copy_buffer_limit = 0x100000; // 1 MiB

int copy_bytes(CZUBIODesc& source, CZUBIODesc& destination, double source_size)
{
    // One buffer per copy, no larger than the file.
    const std::uint64_t size =
        source_size >= 0 ? std::max<std::uint64_t>(1, std::min<std::uint64_t>(
                                                          std::uint64_t(source_size), copy_buffer_limit))
                         : copy_buffer_limit;
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[size]);
    if (!buffer)
        return ZubError(1024, "in IZPDCFileSystem::copy_file");
    for (;;)
    {
        std::uint64_t read = 0;
        const ZubError got = source.Read(buffer.get(), size, &read);
        if (got.is_failure())
            return got;
        if (read == 0)
            break;
        std::uint64_t written = 0;
        const ZubError put = destination.Write(buffer.get(), read, &written);
        if (put.is_failure())
            return put;
        if (written != read)
            return ZubError(1039, "in IZPDCFileSystem::copy_file");
    }
    const ZubError flushed = destination.Flush();
    return flushed.is_failure() ? flushed.code() : 0;
}

// Splits a name into its part before the extension and the extension without the dot.
void split_name(const CZUBFileName& name, ZubDescStr& base, ZubDescStr& extension)
{
    base = name.GetName(false);
    extension = name.GetExtension(false);
}
} // namespace

// ---- Waiting ----------------------------------------------------------------------------

int IZPDCFileSystem::wait_for_runnable(const ZubSmartPtr<ZubRunnable>& runnable,
                                       NQUserInterface* ui, int limit)
{
    if (!runnable)
        return 0;
    ZubRunnableBreaker* breaker = ui;
    (void)zub_wait_for_runnable(runnable, breaker, limit);
    if (runnable->is_task_finished())
        return runnable->get_completion_state().code();
    if (!ui)
        return fail(1033);
    return fail(ui->vrb_yield() ? 1030 : 1004);
}

int IZPDCFileSystem::scc_do_sync(IZPDCFileSystem& fs, EVFSSCCAction action, const IZPDCVFSUrl& url,
                                 const ZubDescStr& argument, NQUserInterface* ui,
                                 SNQUserSettings* answers)
{
    ZubSmartPtr<ZubRunnable> runnable;
    const int code = fs.scc_do(action, url, argument, ui, answers, runnable);
    if (code >= 1000)
        return code;
    return wait_for_runnable(runnable, ui, -1);
}

// ---- Stream copy ------------------------------------------------------------------------

int IZPDCFileSystem::copy_file(const IZPDCVFSUrl& source, const IZPDCVFSUrl& destination,
                               EOverWriteStrategy strategy, bool copy_dates, NQUserInterface* ui,
                               int date_shift)
{
    try
    {
        if (copy_dates && (strategy == open_existing || strategy == open_always))
            return ZubError(1023, "in IZPDCFileSystem::copy_file");
        ZubSmartPtr<IZPDCFileSystemItem> source_item = IZPDCVFSUrl::bind(source);
        if (!source_item || !IZPDCFileSystemItem::exists(*source_item, false))
            return fail(1064);
        IZPDCFile* source_file = source_item->get_file_interface();
        if (!source_file)
            return fail(1023);
        const ProgressScale scale(ui);
        ZubSmartPtr<IZPDCFileStream> in =
            source_file->open(kRead | kOpenExisting | kShareRead, ui, nullptr);

        ZubSmartPtr<IZPDCFileSystemItem> destination_item = IZPDCVFSUrl::bind(destination);
        if (destination_item)
        {
            const SFileMetaData meta = destination_item->get_metadata(
                SFileMetaData::present_folder | SFileMetaData::present_deleted, true, ui);
            if (meta.is_a_folder() && !meta.is_deleted())
                return ZubError(1040,
                                zub_translate("trying to overwrite a folder ($0) with file copy"),
                                destination.get_editable_path());
            if (strategy == delete_n_recreate && !meta.is_deleted())
            {
                SNQUserSettings answers;
                const int removed = destination_item->remove(false, answers, -1, ui);
                if (removed >= 1000)
                    return removed;
            }
        }
        int mode = kWrite | kAutoAbort;
        switch (strategy)
        {
        case create_only:
        case delete_n_recreate: mode |= kCreateNew; break;
        case open_existing: mode |= kTruncateExisting; break;
        case open_always: mode |= kOpenAlways; break;
        }
        const ZubSmartPtr<IZPDCFileSystem> destination_fs = destination.get_file_system();
        if (!destination_fs)
            return ZubError(1003, "URL with no file system associated in bind");
        ZubSmartPtr<IZPDCFileStream> out;
        destination_item = destination_fs->create_file(destination, mode, false, ui, out,
                                                       copy_dates ? &source : nullptr);
        if (!out)
            return ZubError(1003, "in IZPDCFileSystem::copy_file");

        // Reading reports progress; writing only yields.
        NQNoProgressBreakerProxy quiet(ui);
        in->set_breaker(ui);
        out->set_breaker(ui ? &quiet : nullptr);
        const int copied = copy_bytes(*in, *out, source_file->size());
        in->set_breaker(nullptr);
        if (copied >= 1000)
        {
            out->set_breaker(nullptr);
            return copied;
        }
        const ZubError validated = out->Validate();
        out->set_breaker(nullptr);
        if (validated.is_failure())
            return validated.code();
        in.empty();
        out.empty();

        if (copy_dates && destination_item)
        {
            const SFileMetaData meta =
                source_item->get_metadata(SFileMetaData::present_modification_date, false, ui);
            const std::uint32_t dates = SFileMetaData::present_modification_date |
                                        SFileMetaData::present_access_date |
                                        SFileMetaData::present_creation_date;
            if (meta.flags & dates)
            {
                const ZubDate modification(meta.modification_date.to_double() +
                                           double(date_shift) / 86400.0);
                (void)destination_item->set_dates(
                    ui, meta.has(SFileMetaData::present_access_date) ? &meta.access_date : nullptr,
                    meta.has(SFileMetaData::present_modification_date) ? &modification : nullptr,
                    meta.has(SFileMetaData::present_creation_date) ? &meta.creation_date : nullptr);
            }
        }
        return 0;
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
}

// ---- Recursive removal ------------------------------------------------------------------

int IZPDCFileSystemItem::remove_recursively(IZPDCFileSystemItem& item, SNQUserSettings& answers,
                                            int question, NQUserInterface* ui, bool top)
{
    if (ui && !ui->yield())
        return fail(1004);
    if (IZPDCFolder* folder = item.get_folder_interface())
    {
        const SFileMetaData meta =
            item.get_metadata(SFileMetaData::present_access_rights, false, ui);
        // A link to a folder is removed as a link: its target's content is never listed.
        if (!(meta.has(SFileMetaData::present_access_rights) &&
              (meta.access_rights & kFileAttrSymLink)))
        {
            ZubSmartPtr<ZubRunnable> runnable;
            const ZubSmartPtr<IZPDCFolderContents> contents =
                folder->get_contents(ZubDate::now(), ui, runnable, true);
            const int waited = IZPDCFileSystem::wait_for_runnable(runnable, ui, -1);
            if (waited >= 1000)
                return waited;
            const ZPUrlPtr url = item.get_url();
            const long count = contents && url ? contents->count() : 0;
            for (long i = 0; i < count; ++i)
            {
                const ZPUrlPtr child_url = IZPDCFileSystem::get_item_url(*url, contents->item(i));
                if (!child_url)
                    continue;
                ZubSmartPtr<IZPDCFileSystemItem> child;
                try
                {
                    child = IZPDCVFSUrl::bind(*child_url);
                }
                catch (const ZubError& error)
                {
                    return error.code();
                }
                if (!child)
                    continue;
                const int removed = remove_recursively(*child, answers, question, ui, false);
                if (removed >= 1000)
                    return removed;
            }
        }
    }
    if (!top)
    {
        std::uint32_t changeable = 0;
        if (item.get_changeable_access_rights(changeable) < 1000 &&
            (changeable & kFileAttrReadWrite))
        {
            int answer = 0;
            bool was_read_only = false;
            const int asked =
                confirm_read_only_removal(item, answers, question, answer, was_read_only, ui);
            if (asked >= 1000)
                return asked;
            if (answer != 1)
                return fail(1004);
            if (was_read_only)
            {
                const int changed =
                    item.change_access_rights(kFileAttrReadWrite, kFileAttrReadWrite, ui);
                if (changed >= 1000)
                    return changed;
            }
        }
    }
    return item.remove(false, answers, question, ui);
}

int IZPDCFileSystemItem::confirm_read_only_removal(IZPDCFileSystemItem& item,
                                                   SNQUserSettings& answers, int question,
                                                   int& answer, bool& was_read_only,
                                                   NQUserInterface* ui)
{
    const SFileMetaData meta = item.get_metadata(SFileMetaData::present_access_rights, true, ui);
    if (meta.has(SFileMetaData::present_access_rights) &&
        !(meta.access_rights & kFileAttrReadWrite))
    {
        was_read_only = true;
        const ZPUrlPtr url = item.get_url();
        const ZubDescStr argument = url ? url->get_editable_path() : ZubDescStr();
        ZubTriState value = 2;
        const ZubError asked =
            answers.validate_yesno_question(ui, question, value, &argument, 1, 2);
        answer = int(value);
        return asked.code();
    }
    was_read_only = false;
    answer = 1;
    return 0;
}

// ---- Numbered names ---------------------------------------------------------------------

ZPUrlPtr IZPDCFileSystem::make_numbered_url(const IZPDCVFSUrl& folder, const CZUBFileName& name,
                                            int number)
{
    ZubDescStr base;
    ZubDescStr extension;
    split_name(name, base, extension);
    ZubDescStr text = base;
    if (number != -1)
        text.concat_signed(number, 10);
    if (!name.GetExtension(true).is_empty())
        text = text + name.GetExtension(true);
    const ZubSmartPtr<IZPDCFileSystem> fs = folder.get_file_system();
    if (!fs)
        throw ZubError(1003, "URL with no file system associated in bind");
    ZPUrlPtr out;
    const int code = fs->append_path(folder, text, out);
    if (code >= 1000)
        throw ZubError(code);
    return out;
}

int IZPDCFileSystem::find_next_free_number(const IZPDCVFSUrl& folder, const CZUBFileName& name,
                                           NQUserInterface* ui, int& number, bool use_maximum)
{
    ZubSmartPtr<IZPDCFileSystemItem> item;
    try
    {
        item = IZPDCVFSUrl::bind(folder);
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
    IZPDCFolder* folder_facet = item ? item->get_folder_interface() : nullptr;
    if (!folder_facet)
        return fail(1040);
    ZubSmartPtr<ZubRunnable> runnable;
    const ZubSmartPtr<IZPDCFolderContents> contents =
        folder_facet->get_contents(ZubDate::get_infinite_past(), ui, runnable, false);
    const int waited = wait_for_runnable(runnable, ui, -1);
    if (waited >= 1000)
        return waited;
    const long count = contents ? contents->count() : 0;
    std::unique_ptr<bool[]> used;
    if (!use_maximum)
    {
        used.reset(new (std::nothrow) bool[std::size_t(count) + 1]());
        if (!used)
            return fail(1024);
    }
    ZubDescStr base;
    ZubDescStr extension;
    split_name(name, base, extension);
    long maximum = -1;
    for (long i = 0; i < count; ++i)
    {
        const SFileMetaData record = contents->item(i);
        ZubDescStr listed_base;
        ZubDescStr listed_extension;
        split_name(record.path, listed_base, listed_extension);
        if (listed_extension.compare(extension, 0) != 0)
            continue;
        std::uint64_t matched = 0;
        if (listed_base.compare(base, 1, true, &matched) != 0)
            continue;
        if (matched == listed_base.get_length())
        {
            maximum = std::max(maximum, 0L);
            if (!use_maximum)
                used[0] = true;
            continue;
        }
        ZubDescStr rest;
        rest.assign_from(listed_base, matched);
        std::int32_t value = 0;
        if (!rest.to_int32(10, value))
            continue;
        if (use_maximum)
            maximum = std::max(maximum, long(value));
        else if (value >= 0 && value < count)
            used[value] = true;
    }
    if (use_maximum)
        number = maximum == -1 ? -1 : int(maximum + 1);
    else if (!used[0])
        number = -1;
    else
    {
        long free = 1;
        while (free < count && used[free])
            ++free;
        number = int(free);
    }
    return 0;
}

int IZPDCFileSystem::create_numbered_item(bool file, const IZPDCVFSUrl& folder,
                                          const CZUBFileName& name,
                                          ZubSmartPtr<IZPDCFileSystemItem>& item,
                                          ZubSmartPtr<IZPDCFileStream>& stream, NQUserInterface* ui,
                                          int* number, bool use_maximum)
{
    try
    {
        int found = -1;
        const int code = find_next_free_number(folder, name, ui, found, use_maximum);
        if (code >= 1000)
            return code;
        if (number)
            *number = found;
        const ZPUrlPtr url = make_numbered_url(folder, name, found);
        const ZubSmartPtr<IZPDCFileSystem> fs = url->get_file_system();
        if (!fs)
            return ZubError(1003, "URL with no file system associated in bind");
        if (file)
            item = fs->create_file(*url, kWrite | kCreateNew, false, ui, stream, nullptr);
        else
            item = fs->create_folder(*url, kCreateNew, false, ui);
        return 0;
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
}
