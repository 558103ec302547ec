// CZUBFile: opening with dispositions and exclusive creation, scratch files, transfers
// with breaker, progress and read-ahead, and closing with the discard rule.
#include "Zub/zublin/platform/CZUBFile.h"

#include "Zub/zublin/platform/ALFindFileData.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "Zub/zublin/platform/ZubSystem.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <wx/filename.h>
#include <wx/log.h>

namespace
{
constexpr std::uint64_t unknown_length = ~std::uint64_t(0);
// The permission word of ZubFileSystem for S_IWUSR (0200 << 18).
constexpr std::uint32_t owner_write_attribute = 0x2000000;
// The open dispositions; Open needs at least one.
constexpr std::uint32_t disposition_mask = 0xF8;
// Dispositions that may create the file (and so need the write bit).
constexpr std::uint32_t creating_mask = CZUBFile::flag_create_always | CZUBFile::flag_create_new |
                                        CZUBFile::flag_open_always |
                                        CZUBFile::flag_truncate_existing;

// The name's bytes for the system, NUL-terminated. False when the text holds a NUL byte,
// which would make the system reach another item.
bool system_path(const ZubDescStr& name, std::string& path)
{
    path.assign(reinterpret_cast<const char*>(name.get_data()), name.get_byte_length());
    return path.find('\0') == std::string::npos;
}

// Open flags of an existing file in the access mode (1 read; 2 write, truncating; 3 read
// and write; 4 and 6 append), creating a missing one for write and append when `create`.
int existing_file_mode(std::uint32_t access, bool create)
{
    switch (access)
    {
    case CZUBFile::access_read:
        return O_RDONLY;
    case CZUBFile::access_write:
        return O_WRONLY | O_TRUNC | (create ? O_CREAT : 0);
    case CZUBFile::access_read_write:
        return O_RDWR;
    default:
        return O_WRONLY | O_APPEND | (create ? O_CREAT : 0);
    }
}

// `open` with O_CLOEXEC; -1 and `error` set on failure.
int open_path(const std::string& path, int mode, int& error, unsigned permissions = 0666)
{
    const int fd = ::open(path.c_str(), mode | O_CLOEXEC, permissions);
    if (fd < 0)
        error = errno;
    return fd;
}
} // namespace

CZUBFile::CZUBFile() = default;

CZUBFile::CZUBFile(const ZubDescStr& name) : m_name(name)
{
    m_name.ConvertToSystem();
}

CZUBFile::~CZUBFile()
{
    Close();
}

ZubError CZUBFile::set_name(const ZubDescStr& name)
{
    m_name = name;
    return ZubError(m_name.ConvertToSystem());
}

ZubError CZUBFile::system_error(int error_number) const
{
    return ZubSystem::from_errno(error_number, m_name);
}

int CZUBFile::close_descriptor()
{
    if (!m_file.IsOpened())
        return 0;
    // Linux releases the descriptor even when close is interrupted: never close twice.
    if (::close(m_file.Detach()) != 0 && errno != EINTR)
        return errno;
    return 0;
}

std::int64_t CZUBFile::current_position() const
{
    return ::lseek(m_file.fd(), 0, SEEK_CUR);
}

// ---- Opening ---------------------------------------------------------------------------

ZubError CZUBFile::Open(std::uint32_t flags)
{
    Close();
    m_flags = 0;

    if ((flags & disposition_mask) == 0)
        return ZubError(1023, "no open mode specified at all");
    const std::uint32_t access = flags & access_mask;
    if (access == 0 || access == 5 || access == 7)
    {
        ZubError::clear_thread_description();
        return ZubError(1038);
    }
    const bool scratch = m_name.is_empty() && (flags & flag_temporary_name);
    if (m_name.is_empty() && !scratch)
    {
        ZubError::clear_thread_description();
        return ZubError(1003);
    }

    // The toolkit's own complaints (temporary folder lookup) are not for the user.
    wxLogNull no_log;

    std::string path;
    if (!scratch)
    {
        if (!system_path(m_name, path))
            return system_error(EINVAL);
        struct stat status;
        if ((flags & flag_truncate_existing) && ::stat(path.c_str(), &status) != 0 &&
            errno == ENOENT)
            return system_error(ENOENT);
    }
    if ((flags & creating_mask) && !(access & access_write))
    {
        ZubError::clear_thread_description();
        return ZubError(1038);
    }

    const int append = (access & access_append) ? O_APPEND : 0;
    int fd = -1;
    int error = 0;
    bool created = false;
    if (scratch)
    {
        // A new name made and taken in one step, readable by the owner only.
        try
        {
            path = ZubFileSystem::get_private_temporary_folder_bytes() + "/zubXXXXXX";
        }
        catch (const ZubError& error)
        {
            return error;
        }
        fd = ::mkostemp(path.data(), O_CLOEXEC | append);
        if (fd < 0)
            return ZubSystem::from_errno(errno, ZubDescStr(path.data(), path.size(), ZubEnc::utf8));
        m_name = ZubDescStr(reinterpret_cast<const std::uint8_t*>(path.data()), path.size(),
                            ZubEnc::utf8);
        created = true;
        if (access == access_read)
        {
            // mkostemp opens for reading and writing: reopen the same file for reading.
            const std::string self = "/proc/self/fd/" + std::to_string(fd);
            const int reader = open_path(self, O_RDONLY, error);
            if (reader < 0)
            {
                ::close(fd);
                ::unlink(path.c_str());
                return system_error(error);
            }
            ::close(fd);
            fd = reader;
        }
    }
    else if (flags & flag_truncate_existing)
    {
        // Without O_CREAT the file must exist, even if it vanished since the check above.
        const int rw = (access & access_read) ? O_RDWR : O_WRONLY;
        fd = open_path(path, rw | append | O_TRUNC, error);
    }
    else if (flags & (flag_create_always | flag_create_new | flag_open_always))
    {
        // Created only when the exclusive creation succeeds; an existing file (or one that
        // another process makes meanwhile) is opened as existing and never counts as ours.
        const int rw = (access & access_read) ? O_RDWR : O_WRONLY;
        fd = open_path(path, rw | append | O_CREAT | O_EXCL, error, m_creation_mode);
        if (fd >= 0)
            created = true;
        else if (error == EEXIST)
        {
            if (flags & flag_create_always)
                fd = open_path(path, rw | append | O_CREAT | O_TRUNC, error, m_creation_mode);
            else if (flags & (flag_open_existing | flag_open_always))
                fd = open_path(path, existing_file_mode(access, true), error, m_creation_mode);
        }
    }
    else
    {
        // Open an existing file only: a missing one gives 1064.
        fd = open_path(path, existing_file_mode(access, false), error);
    }
    if (fd < 0)
        return system_error(error);

    m_file.Attach(fd);
    m_flags = flags;
    m_created = created;
    return ZubError(0);
}

ZubError CZUBFile::attach_descriptor(int descriptor)
{
    Close();
    m_flags = 0;
    const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return system_error(errno);
    m_file.Attach(fd);
    m_flags =
        descriptor == 0 ? (flag_sequential | access_read) : (flag_sequential | access_append_write);
    return ZubError(0);
}

// ---- Names and the file as an item -----------------------------------------------------

ZubError CZUBFile::delete_file()
{
    Close();
    return ZubFileSystem::remove(m_name, false, false);
}

ZubError CZUBFile::rename_to(const ZubDescStr& new_name, bool overwrite)
{
    Close();
    return ZubFileSystem::move(m_name, new_name, overwrite);
}

ZubError CZUBFile::get_modification_date(ZubDate& date) const
{
    ALFindFileData data;
    const ZubError result = ZubFileSystem::get_item_metadata(m_name, data);
    if (result.is_failure())
        return result;
    date = data.modification_date;
    return result;
}

void CZUBFile::take_over(CZUBFile& other)
{
    if (&other == this)
        return;
    close_descriptor();
    m_file.Attach(other.m_file.Detach());
    m_name = std::move(other.m_name);
    other.m_name.Clear();
    m_flags = other.m_flags;
    other.m_flags = 0;
    // The created mark belongs to the descriptor's open: it travels with it, so that the
    // discard rule still removes exactly the file that open made.
    m_created = other.m_created;
    other.m_created = false;
}

// ---- CZUBIODesc --------------------------------------------------------------------------

ZubError CZUBFile::set_breaker(Breaker* breaker)
{
    m_breaker = breaker;
    return ZubError(0);
}

CZUBIODesc::Breaker* CZUBFile::get_breaker() const
{
    return m_breaker;
}

bool CZUBFile::IsSeekable() const
{
    return (m_flags & flag_sequential) == 0;
}

std::uint64_t CZUBFile::Length()
{
    if (!m_file.IsOpened())
        return unknown_length;
    // The size the system records; not the allocated blocks, which are 0 for a sparse file.
    struct stat status;
    if (::fstat(m_file.fd(), &status) == 0 && S_ISREG(status.st_mode))
        return static_cast<std::uint64_t>(status.st_size);
    // Devices: the end as seen through the descriptor; pipes and the like have none.
    const off_t here = ::lseek(m_file.fd(), 0, SEEK_CUR);
    if (here < 0)
        return unknown_length;
    const off_t end = ::lseek(m_file.fd(), 0, SEEK_END);
    ::lseek(m_file.fd(), here, SEEK_SET);
    return end < 0 ? unknown_length : static_cast<std::uint64_t>(end);
}

ZubError CZUBFile::Seek(std::int64_t offset, CFileSeekMode mode, std::uint64_t* new_position)
{
    int whence = SEEK_SET;
    switch (mode)
    {
    case CFileSeekFromStart:
        whence = SEEK_SET;
        break;
    case CFileSeekFromCurrent:
        whence = SEEK_CUR;
        break;
    case CFileSeekFromEnd:
        whence = SEEK_END;
        break;
    default:
        ZubError::clear_thread_description();
        return ZubError(1023);
    }
    const off_t position = ::lseek(m_file.fd(), offset, whence);
    if (position < 0)
        return system_error(errno);
    if (new_position)
        *new_position = static_cast<std::uint64_t>(position);
    return ZubError(0);
}

ZubError CZUBFile::Read(void* buffer, std::uint64_t count, std::uint64_t* read)
{
    if (read)
        *read = 0;
    if (m_breaker && !m_breaker->viod_yield())
    {
        ZubError::clear_thread_description();
        return ZubError(1004);
    }
    if (count == 0)
        return ZubError(0);

    ssize_t delivered;
    do
        delivered = ::read(m_file.fd(), buffer, static_cast<std::size_t>(count));
    while (delivered < 0 && errno == EINTR);
    if (delivered < 0)
        return system_error(errno);

    const bool seekable = IsSeekable();
    if (m_flags & flag_read_ahead)
    {
        const off_t next = seekable ? current_position() : -1;
        if (next < 0 ||
            ::posix_fadvise(m_file.fd(), next, static_cast<off_t>(count), POSIX_FADV_WILLNEED) != 0)
            wxLogDebug("failed to advise about next block read");
    }
    if (m_breaker && seekable)
    {
        const std::int64_t position = current_position();
        if (position >= 0)
            m_breaker->viod_report_progress(position);
    }
    if (read)
        *read = static_cast<std::uint64_t>(delivered);
    return ZubError(delivered == 0 ? 1 : 0);
}

ZubError CZUBFile::Write(const void* buffer, std::uint64_t count, std::uint64_t* written)
{
    if (written)
        *written = 0;
    if (m_breaker && !m_breaker->viod_yield())
    {
        ZubError::clear_thread_description();
        return ZubError(1004);
    }

    // A pipe, a socket or a signal may take fewer bytes than offered: go on with the rest.
    const auto* cursor = static_cast<const std::uint8_t*>(buffer);
    std::uint64_t done = 0;
    while (done < count)
    {
        const ssize_t taken =
            ::write(m_file.fd(), cursor + done, static_cast<std::size_t>(count - done));
        if (taken < 0)
        {
            if (errno == EINTR)
                continue;
            const int error = errno;
            if (written)
                *written = done;
            return system_error(error);
        }
        if (taken == 0)
        {
            // No progress and no error: the device takes nothing more.
            if (written)
                *written = done;
            return system_error(ENOSPC);
        }
        done += static_cast<std::uint64_t>(taken);
    }

    if (m_breaker && IsSeekable())
    {
        const std::int64_t position = current_position();
        if (position >= 0)
            m_breaker->viod_report_progress(position);
    }
    if (written)
        *written = done;
    return ZubError(0);
}

ZubError CZUBFile::Close()
{
    const bool created = m_created;
    m_created = false;
    if (const int error = close_descriptor())
        return system_error(error);
    if (created && (m_flags & flag_discard_on_close))
    {
        ZubFileSystem::set_file_attributes(m_name, owner_write_attribute, owner_write_attribute);
        return ZubFileSystem::remove(m_name, false, false);
    }
    return ZubError(0);
}

ZubError CZUBFile::Flush()
{
    struct stat status;
    if (::fstat(m_file.fd(), &status) != 0)
        return system_error(errno);
    if (S_ISREG(status.st_mode) && ::fsync(m_file.fd()) != 0)
        return system_error(errno);
    return ZubError(0);
}

ZubError CZUBFile::Abort()
{
    m_flags |= flag_discard_on_close;
    return Close();
}

ZubError CZUBFile::Validate()
{
    m_flags &= ~flag_discard_on_close;
    return Close();
}
