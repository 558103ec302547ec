// The local stream over get and put: fetching, the copy, putting back and the close task.
#include "pallwick/common/src/vfs/ZPVFSLocalStream.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubDummyRunnable.h"
#include "Zub/zublib/core/ZubErrorDescriptionSaver.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"

#include <chrono>
#include <thread>
#include <wx/log.h>

wxIMPLEMENT_ABSTRACT_CLASS(ZPVFSLocalStream, IZPDCFileStream);

namespace
{
ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

constexpr int writing_modes = kWrite | kAppend;

ZubSmartPtr<ZubRunnable> finished(const ZubError& outcome)
{
    return ZubSmartPtr<ZubRunnable>(new ZubDummyRunnable(ZubDescriptiveError(outcome)));
}
} // namespace

// The put of a closed stream: its owner polls `is_task_finished`, which tells the cache of a
// successful put, or lists the parent folder again after a failed one.
class ZPVFSLocalStream::CloseTask : public ZubWatchableForwarder<ZubCountedRunnable<ZubRunnable>>
{
public:
    CloseTask(ZPVFSLocalStream* stream, const ZubSmartPtr<ZubRunnable>& put, std::uint64_t size)
        : m_stream(stream), m_put(put), m_size(size)
    {
    }

    void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override
    {
        (void)threaded;
        (void)breaker;
        again = false;
    }

    bool is_task_finished() const override
    {
        if (!m_put)
            return true;
        if (!m_put->is_task_finished())
            return false;
        if (m_refresh)
            return m_refresh->is_task_finished();
        if (m_put->get_completion_state().code() < 1000)
        {
            m_stream->notify_written(true, m_size);
            m_put.empty();
            return true;
        }
        // The put failed: let the cache learn what the remote side really holds.
        try
        {
            const ZubSmartPtr<IZPDCFileSystemItem>& item = m_stream->m_item;
            const ZPUrlPtr url = item ? item->get_url() : m_stream->m_url;
            ZPUrlPtr parent;
            if (url && IZPDCVFSUrl::get_parent_url(*url, parent) < 1000 && parent)
                if (ZubSmartPtr<IZPDCFileSystemItem> folder = IZPDCVFSUrl::bind(*parent))
                    if (IZPDCFolder* contents = folder->get_folder_interface())
                        contents->refresh_contents(ZubDate::now(), m_stream->m_ui, m_refresh,
                                                   false);
        }
        catch (const ZubError&)
        {
            // Nothing to refresh: the put's failure stands.
        }
        return !m_refresh || m_refresh->is_task_finished();
    }

    ZubError get_completion_state() const override
    {
        return m_put ? m_put->get_completion_state() : ZubError(0);
    }

private:
    ZubSmartPtr<ZPVFSLocalStream> m_stream;
    mutable ZubSmartPtr<ZubRunnable> m_put;
    mutable ZubSmartPtr<ZubRunnable> m_refresh;
    std::uint64_t m_size;
};

ZPVFSLocalStream::~ZPVFSLocalStream()
{
    // References taken and dropped while closing must not delete the stream again.
    add_ref();
    ZubErrorDescriptionSaver saver;
    const ZubError code = Close();
    if (code.is_failure() && !(m_mode & kAutoAbort)) // a discarded copy is no loss
    {
        const ZubDescStr path = m_url ? m_url->get_identifying_path() : ZubDescStr();
        const ZubDescStr text = ZubDescriptiveError(code).get_full_text();
        const wxString line = wxString::Format(zub_translate("could not write %s back: %s").to_wx(),
                                               path.to_wx(), text.to_wx());
        if (m_ui)
            m_ui->log_with_date(1, line, wxString(), wxDateTime::Now());
        else
            wxLogError("%s", line);
    }
}

int ZPVFSLocalStream::open(const IZPDCVFSUrl& url, const ZubSmartPtr<IZPDCFileSystemItem>& item,
                           int mode, NQUserInterface* ui, bool exists)
{
    const std::uint32_t caps = url.get_capabilities();
    if (!(caps & IZPDCFileSystem::cap_whole_file_transfer))
        return ZubError(1003, utf8("using ZPVFSLocalStream, on a filesystem without get/put ($0)"),
                        url.get_editable_path())
            .code();
    if (!(caps & IZPDCFileSystem::cap_write) &&
        (mode & (kWrite | kAppend | kCreateAlways | kCreateNew | kOpenAlways | kTruncateExisting)))
        return ZubError(1091,
                        zub_translate("Write operations not supported on this file system ($0)"),
                        url.get_editable_path())
            .code();

    m_item = item;
    m_url = item ? item->get_url() : url.clone();
    if (!m_url)
        m_url = url.clone();
    m_ui = ui;
    m_mode = mode;

    try
    {
        m_local_url = IZPDCFileSystemPlugin::make_temporary_url();
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
    if (!m_local_url)
        return ZubError(1003, "in ZPVFSLocalStream::open, no temporary file").code();
    ZubError code = m_local_file.set_name(m_local_url->get_path());
    if (code.is_failure())
        return code.code();

    m_must_fetch = !(mode & (kTruncateExisting | kCreateNew | kCreateAlways));
    if (mode & kOpenAlways)
        m_must_fetch = m_must_fetch && exists;
    if (m_must_fetch)
    {
        const int started =
            m_url->get_file_system()->get(*m_url, m_local_file.get_name(), ui, m_pending);
        return started >= 1000 ? started : 0;
    }
    notify_written(true, 0);
    m_opened = true;
    m_local_file.set_creation_mode(0600);
    code = m_local_file.Open(kRead | kWrite | kCreateAlways | kShareRead);
    if (code.is_failure())
        return code.code();
    try
    {
        m_item = IZPDCVFSUrl::bind(*m_url);
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
    return 0;
}

int ZPVFSLocalStream::wait(const ZubSmartPtr<ZubRunnable>& runnable)
{
    if (!runnable)
        return 0;
    if (m_ui)
        return IZPDCFileSystem::wait_for_runnable(runnable, m_ui, -1);
    while (!runnable->is_task_finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return runnable->get_completion_state().code();
}

ZubError ZPVFSLocalStream::make_ready()
{
    int code = wait(m_pending);
    if (code < 1000)
        m_pending.empty();
    if ((m_mode & kOpenAlways) && (code == 1064 || code == 1036 || code == 1068))
    {
        // The remote file does not exist: an empty new file.
        ZubError::clear_thread_description();
        m_must_fetch = false;
        notify_written(true, 0);
        try
        {
            m_item = IZPDCVFSUrl::bind(*m_url);
        }
        catch (const ZubError& error)
        {
            return error;
        }
        m_pending.empty();
        code = 0;
    }
    if (m_opened || code >= 1000)
        return ZubError(code);
    int flags = (m_mode & kReadWrite) | kShareRead;
    if (m_mode & kAppend)
        flags |= kReadWrite; // a write-only open would empty the fetched copy
    if (m_must_fetch)
        flags |= kOpenExisting;
    else
        flags |= kCreateAlways | kWrite; // creating needs the write bit
    m_local_file.set_creation_mode(0600);
    const ZubError opened = m_local_file.Open(std::uint32_t(flags));
    if (!opened.is_failure())
        m_opened = true;
    return opened;
}

std::uint64_t ZPVFSLocalStream::Length()
{
    const ZubError code = make_ready();
    if (code.is_failure())
        throw code;
    return m_local_file.Length();
}

ZubError ZPVFSLocalStream::Seek(std::int64_t offset, CFileSeekMode mode, std::uint64_t* position)
{
    const ZubError code = make_ready();
    if (code.is_failure())
        return code;
    return m_local_file.Seek(offset, mode, position);
}

ZubError ZPVFSLocalStream::Read(void* buffer, std::uint64_t count, std::uint64_t* read)
{
    const ZubError code = make_ready();
    if (code.is_failure())
        return code;
    return m_local_file.Read(buffer, count, read);
}

ZubError ZPVFSLocalStream::Write(const void* buffer, std::uint64_t count, std::uint64_t* written)
{
    ZubError code = make_ready();
    if (code.is_failure())
        return code;
    if (m_mode & kAppend)
    {
        code = m_local_file.Seek(0, CFileSeekFromEnd, nullptr);
        if (code.is_failure())
            return code;
    }
    return m_local_file.Write(buffer, count, written);
}

int ZPVFSLocalStream::validate_async(ZubSmartPtr<ZubRunnable>& runnable)
{
    m_mode &= ~kAutoAbort;
    return close_async(runnable);
}

int ZPVFSLocalStream::close_async(ZubSmartPtr<ZubRunnable>& runnable)
{
    runnable.empty();
    if (!m_opened)
        return 0;
    m_opened = false;
    const bool aborting = (m_mode & kAutoAbort) != 0;
    const bool writing = (m_mode & writing_modes) != 0;
    std::uint64_t size = 0;
    ZubError status;
    if (aborting)
    {
        (void)m_local_file.Abort();
        (void)m_local_file.Close();
    }
    else
    {
        if (writing)
            size = m_local_file.Length();
        status = m_local_file.Validate();
        if (status.code() == 1091)
            status = m_local_file.Close();
    }
    if (!status.is_failure() && writing)
    {
        ZubSmartPtr<ZubRunnable> put;
        if (aborting)
        {
            ZubError::clear_thread_description();
            put = finished(ZubError(1004));
        }
        else
        {
            status =
                ZubError(m_url->get_file_system()->put(m_local_file.get_name(), *m_url, m_ui, put));
            if (!status.is_failure() && !put)
                put = finished(ZubError(0)); // done at once: the cache is still told
        }
        if (!status.is_failure())
        {
            runnable = new CloseTask(this, put, size);
            return 0;
        }
    }
    runnable = finished(status);
    return 0;
}

ZubError ZPVFSLocalStream::Close()
{
    ZubSmartPtr<ZubRunnable> runnable;
    (void)close_async(runnable);
    return ZubError(wait(runnable));
}

ZubError ZPVFSLocalStream::Validate()
{
    ZubSmartPtr<ZubRunnable> runnable;
    (void)validate_async(runnable);
    return ZubError(wait(runnable));
}

ZubError ZPVFSLocalStream::Abort()
{
    m_mode |= kAutoAbort;
    return Close();
}

void ZPVFSLocalStream::notify_written(bool exists, std::uint64_t size)
{
    if (!m_url)
        return;
    IZPDCFileSystemItem::SFileMetaData record;
    record.path = CZUBFileName(m_url->get_path()).GetName(true);
    record.modification_date = ZubDate::now();
    record.is_folder = false;
    record.deleted = !exists;
    record.size = double(size);
    record.access_rights = 0;
    record.flags = 0x18B;
    ZPUrlPtr parent;
    if (IZPDCVFSUrl::get_parent_url(*m_url, parent) >= 1000 || !parent)
        return;
    if (ZubSmartPtr<IZPDCFileSystem> fs = m_url->get_file_system())
        fs->signal_system_event(*parent, true, record, true, false);
}
