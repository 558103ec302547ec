// Memory files: the stream and the registry operations of the special file system.
#include "pallwick/common/src/vfs/ZPMemoryFileStream.h"

#include "Zub/zublib/core/ZubLocker.h"
#include "pallwick/common/src/vfs/ZPSpecialFsPlugin.h"

// Registers the run-time class information without a default creator, as a stream can't be built
// without its owner and item.
wxIMPLEMENT_ABSTRACT_CLASS(ZPMemoryFileStream, IZPDCFileStream);

namespace
{
ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// The plug-in lock for the scope, waited for without limit.
class RegistryLock
{
public:
    explicit RegistryLock(ZubCriticalSection& lock) : m_locker(&lock) { m_locker.lock(-1, 0); }

private:
    ZubLocker m_locker;
};

// A bare failure code, the pending description cleared.
ZubError bare(int code)
{
    ZubError::clear_thread_description();
    return ZubError(code);
}
} // namespace

// ---- Stream --------------------------------------------------------------------------------

ZPMemoryFileStream::ZPMemoryFileStream(ZPSpecialFsPlugin* owner,
                                       const ZubSmartPtr<ZPSpecialFsFileSystemItem>& item)
    : m_owner(owner), m_item(item)
{
}

// An ordinary stream is released without the plug-in lock. A transient one goes through the
// plug-in, because the registry's own reference would otherwise keep it alive after the last user
// has gone.
bool ZPMemoryFileStream::release(int n)
{
    if (!m_transient.load() || !m_owner)
        return IZPDCFileStream::release(n);
    return m_owner->release_transient(*this, n);
}

void ZPMemoryFileStream::set_access(int mode)
{
    // A creating mode grants both reading and writing whatever else it holds; other modes keep
    // just their read and write bits.
    m_access = (mode & (kCreateAlways | kCreateNew | kOpenAlways)) ? kReadWrite : mode & kReadWrite;
}

ZubSmartPtr<IZPDCFileSystemItem> ZPMemoryFileStream::get_file() const
{
    return ZubSmartPtr<IZPDCFileSystemItem>(m_item.pointer());
}

ZubError ZPMemoryFileStream::Seek(std::int64_t offset, CFileSeekMode mode, std::uint64_t* position)
{
    return m_content.Seek(offset, mode, position);
}

ZubError ZPMemoryFileStream::Read(void* buffer, std::uint64_t count, std::uint64_t* read)
{
    if (!(m_access & kRead))
        return bare(1025);
    return m_content.Read(buffer, count, read);
}

ZubError ZPMemoryFileStream::Write(const void* buffer, std::uint64_t count, std::uint64_t* written)
{
    if (!(m_access & kWrite))
        return bare(1025);
    return m_content.Write(buffer, count, written);
}

ZubError ZPMemoryFileStream::Flush()
{
    return m_content.Flush();
}

ZubError ZPMemoryFileStream::Abort()
{
    // The result is saved before closing, so the caller gets the outcome of the abort and not that
    // of the close.
    const ZubError code = m_content.Abort();
    (void)Close();
    return code;
}

ZubError ZPMemoryFileStream::Validate()
{
    const ZubError code = m_content.Validate();
    (void)Close();
    return code;
}

// ---- Registry ------------------------------------------------------------------------------

void ZPSpecialFsPlugin::open_memory_file(const ZPSpecialFsUrl& url,
                                         const ZubSmartPtr<ZPSpecialFsFileSystemItem>& item,
                                         int mode, ZubSmartPtr<IZPDCFileStream>& stream)
{
    // The lock spans the lookup, the in-use test and the handing out, so two openers can't both
    // find the stream free.
    RegistryLock lock(m_lock);
    const ZubDescStrE<ZubEnc::wide> key(url.get_path());
    Registry::Iterator entry;
    if (mode & (kCreateAlways | kCreateNew | kOpenAlways))
        entry = m_memory_files.FindAlways(key);
    else
    {
        entry = m_memory_files.Find(key);
        if (entry == m_memory_files.End())
            throw bare(1064);
    }
    // The item is used only when the stream is first made; later openings of the same name keep
    // the stream with its first item.
    if (!*entry)
        *entry = new ZPMemoryFileStream(this, item);
    // A count of 1 is the registry's own reference, so anything above it means a user outside. The
    // access mode is set after this test, so a refused opening leaves the current user's rights as
    // they were.
    if ((*entry)->get_ref_count() > 1)
        throw ZubError(1025, utf8("memory file $0 already in use"), url.get_path());
    (*entry)->set_access(mode);
    stream = entry->pointer();
}

// Unlike opening, which throws, this reports failures as codes: 1091 for a URL that isn't a memory
// file, 1025 for a name that is missing or in use.
int ZPSpecialFsPlugin::remove_memory_file(const ZPSpecialFsFileSystemItem& item)
{
    const ZPSpecialFsUrl& url = item.special_url();
    if (url.get_object() != kSpecialMemory)
    {
        ZubError::clear_thread_description();
        return 1091;
    }
    RegistryLock lock(m_lock);
    const ZubDescStrE<ZubEnc::wide> key(url.get_path());
    Registry::Iterator entry = m_memory_files.Find(key);
    if (entry == m_memory_files.End())
        return ZubError(1025, utf8("memory file $0 not found"), url.get_path()).code();
    if (!*entry || (*entry)->get_ref_count() > 1)
        return ZubError(1025, utf8("memory file $0 already in use"), url.get_path()).code();
    m_memory_files.Remove(entry);
    return 0;
}

bool ZPSpecialFsPlugin::get_memory_file_length(const ZubDescStr& name, std::uint64_t& length)
{
    RegistryLock lock(m_lock);
    Registry::Iterator entry = m_memory_files.Find(ZubDescStrE<ZubEnc::wide>(name));
    // On false, `length` is left untouched.
    if (entry == m_memory_files.End() || !*entry)
        return false;
    length = (*entry)->Length();
    return true;
}

// Only sets a flag; the entry goes when the last outside reference is released. If nobody holds
// the stream at this moment, it stays registered until a later user opens and releases it.
bool ZPSpecialFsPlugin::mark_transient(const IZPDCVFSUrl& url)
{
    const auto* special = dynamic_cast<const ZPSpecialFsUrl*>(&url);
    if (!special || special->get_object() != kSpecialMemory || !special->is_drawn_name())
        return false;
    RegistryLock lock(m_lock);
    Registry::Iterator entry = m_memory_files.Find(ZubDescStrE<ZubEnc::wide>(special->get_path()));
    if (entry == m_memory_files.End() || !*entry)
        return false;
    (*entry)->set_transient(true);
    return true;
}

std::size_t ZPSpecialFsPlugin::memory_file_count()
{
    RegistryLock lock(m_lock);
    std::size_t count = 0;
    for (Registry::Iterator it = m_memory_files.Begin(); it != m_memory_files.End(); ++it)
        ++count;
    return count;
}

bool ZPSpecialFsPlugin::release_transient(ZPMemoryFileStream& stream, int n)
{
    RegistryLock lock(m_lock);
    // The flag is tested again because the test in the stream's `release` ran without the lock.
    // With a count of 2, removing the entry leaves 1 and the final release below brings it to 0.
    // With 3, another user remains and the entry stays.
    if (stream.is_transient() && stream.get_ref_count() == 2)
    {
        // The registry holds the other reference: the caller's is the last outside one.
        stream.set_transient(false);
        // The raw pointer outlives the temporary smart pointer because the stream itself holds the
        // item until its own end.
        const ZPSpecialFsFileSystemItem* item =
            static_cast<const ZPSpecialFsFileSystemItem*>(stream.get_file().pointer());
        Registry::Iterator entry =
            m_memory_files.Find(ZubDescStrE<ZubEnc::wide>(item->special_url().get_path()));
        // The identity test keeps a different stream registered under the same name from being
        // removed.
        if (entry != m_memory_files.End() && entry->pointer() == &stream)
            m_memory_files.Remove(entry); // the registry's reference goes: 1 left
    }
    // The qualified call bypasses the override, which could lead back here. It may destroy the
    // stream, so nothing may use the stream after it.
    return stream.IZPDCFileStream::release(n);
}

void ZPSpecialFsPlugin::forget_memory_files()
{
    RegistryLock lock(m_lock);
    // The flags are cleared before emptying, so that releases made by the emptying don't come back
    // to remove entries from the registry being emptied. Streams still held outside live on, and
    // their later releases no longer go through the plug-in.
    for (Registry::Iterator it = m_memory_files.Begin(); it != m_memory_files.End(); ++it)
        if (*it)
            (*it)->set_transient(false);
    m_memory_files.Empty();
}
