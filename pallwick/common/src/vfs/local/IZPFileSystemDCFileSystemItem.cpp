// Local items, files, folders and streams.
#include "pallwick/common/src/vfs/local/IZPFileSystemDCFileSystemItem.h"

#include "Zub/zublin/platform/ZubSystem.h"
#include "Zub/zublin/platform/ZubFileCopy.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

wxIMPLEMENT_ABSTRACT_CLASS(IZPFileSystemDCFileSystemItem, IZPDCFileSystemItem);
wxIMPLEMENT_ABSTRACT_CLASS(IZPFileSystemDCFile, IZPFileSystemDCFileSystemItem);
wxIMPLEMENT_ABSTRACT_CLASS(IZPFileSystemDCFolder, IZPFileSystemDCFileSystemItem);
wxIMPLEMENT_ABSTRACT_CLASS(IZPFileSystemDCFileStream, IZPDCFileStream);

namespace
{
using Record = IZPFileSystemDCFileSystemItem::Record;

ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// Gives the path in the byte form the POSIX calls below take; path_of turns such bytes back into
// text.
std::string bytes_of(const ZubDescStr& path)
{
    std::string bytes;
    (void)ZubFileSystem::get_system_path(path, bytes);
    return bytes;
}

ZubDescStr path_of(const std::string& bytes)
{
    return ZubDescStr(bytes.data(), bytes.size(), ZubEnc::utf8);
}

// Write limit in bytes, negative for none. Each stream copies it when it is built, so a change
// reaches only streams opened later.
std::atomic<long long> failure_after_bytes{-1};

constexpr std::uint32_t kDateFlags = Record::present_modification_date |
                                     Record::present_access_date | Record::present_creation_date;
// What only the disk can tell: dates, rights, folder, size, deleted.
constexpr std::uint32_t kDiskFlags = 0x198E;
// CZUBFile's open bits: access, dispositions, scratch name, sharing, discard, read-ahead.
constexpr std::uint32_t kFileOpenBits = 0x1FFF;
} // namespace

// ---- Records ---------------------------------------------------------------------------

Record IZPFileSystemDCFileSystemItem::record_from(const ZubError& code, const ALFindFileData& data,
                                                  const ZubDescStr& name)
{
    Record record;
    // Three outcomes share one record: the item was read, the item is gone, or the read failed for
    // another reason. Callers tell them apart by the flags, `deleted` and `in_error`.
    if (!code.is_failure())
    {
        record.size = double(data.size);
        record.access_rights = data.attributes;
        record.modification_date = data.modification_date;
        record.creation_date = data.creation_date;
        record.access_date = data.access_date;
        record.is_folder = (data.attributes & kFileAttrDirectory) != 0;
        record.flags = Record::present_access_rights | Record::present_folder |
                       Record::present_size | Record::present_deleted;
        // A null date gets no flag, so it counts as unknown and not as a real date.
        if (!data.modification_date.is_null())
            record.flags |= Record::present_modification_date;
        if (!data.creation_date.is_null())
            record.flags |= Record::present_creation_date;
        if (!data.access_date.is_null())
            record.flags |= Record::present_access_date;
    }
    else if (code.code() == 1064 || code.code() == 1036 || code.code() == 1068)
    {
        // These codes are taken as a plain state, "not there", and leave `in_error` unset.
        record.flags = Record::present_deleted;
        record.deleted = true;
    }
    else
    {
        record.in_error = ZubDescriptiveError(code);
        record.flags = Record::present_deleted;
    }
    record.path = name;
    record.flags |= Record::present_path;
    return record;
}

// A failed read does not throw here; it comes back inside the record, which still carries the
// item's name.
Record IZPFileSystemDCFileSystemItem::read_from_disk(const CZUBFileName& path)
{
    ALFindFileData data;
    const ZubError code = ZubFileSystem::get_item_metadata(path, data, true);
    return record_from(code, data, IZPFileSystemDCUrl::name_of(path));
}

// ---- Items -----------------------------------------------------------------------------

IZPFileSystemDCFileSystemItem::IZPFileSystemDCFileSystemItem(const ZPUrlPtr& url, bool folder,
                                                             const Record* record)
    : m_url(url)
{
    // The other methods use m_url without testing it, so a null URL has to be refused here.
    if (!url)
        throw ZubError(1003, "Wrong initialization: url empty in IZPFileSystemDCFileSystemItem");
    if (record)
        m_metadata = *record;
    // The URL and the `folder` argument win over whatever the given record says about name, kind
    // and deletion. The remaining fields, such as size and dates, stay as the record had them.
    m_metadata.is_folder = folder;
    m_metadata.path = IZPFileSystemDCUrl::name_of(url->get_path());
    m_metadata.deleted = false;
    m_metadata.flags |= Record::present_path | Record::present_folder | Record::present_deleted;
}

FileSystemDataCollector& IZPFileSystemDCFileSystemItem::file_system() const
{
    return fnGetLocalFileSystemCollector();
}

Record IZPFileSystemDCFileSystemItem::get_metadata(std::uint32_t wanted, bool read_again,
                                                   NQUserInterface* ui)
{
    (void)ui;
    // Only what is not yet held remains wanted: asking for size and access rights when the size is
    // known leaves just the rights. With `read_again` the held values do not count.
    if (!read_again)
        wanted &= ~m_metadata.flags;
    if (wanted == 0)
        return m_metadata;
    Record result = m_metadata;
    // One missing disk value is enough to replace the whole record by a fresh read, so the values
    // in a record come from the same moment. The result may also say that the item is now deleted.
    if (wanted & kDiskFlags)
        result = read_from_disk(m_url->get_path());
    store(result);
    return m_metadata;
}

void IZPFileSystemDCFileSystemItem::store(const Record& record)
{
    // An unchanged record is not reported, which spares the cache's watchers an empty event.
    if (record == m_metadata)
        return;
    m_metadata = record;
    file_system().report_record(m_url->get_path(), m_metadata, false);
}

// Unlike store, this reports even when nothing differs, and it drops the held record without
// comparing.
void IZPFileSystemDCFileSystemItem::reread_and_report()
{
    m_metadata = read_from_disk(m_url->get_path());
    file_system().report_record(m_url->get_path(), m_metadata, false);
}

int IZPFileSystemDCFileSystemItem::change_access_rights(std::uint32_t mask, std::uint32_t values,
                                                       CZUBIODesc::Breaker* breaker)
{
    (void)breaker;
    const ZubError code = ZubFileSystem::set_file_attributes(m_url->get_path(), mask, values);
    if (code.is_failure())
        return code;
    if (m_metadata.has(Record::present_access_rights))
    {
        // Only bits in the mask change. Held rights 0x0F with mask 0x03 and values 0x01 give 0x01
        // | 0x0C = 0x0D.
        m_metadata.access_rights = (values & mask) | (m_metadata.access_rights & ~mask);
        file_system().report_record(m_url->get_path(), m_metadata, false);
    }
    return 0;
}

int IZPFileSystemDCFileSystemItem::set_dates(NQUserInterface* ui, const ZubDate* access,
                                            const ZubDate* modification, const ZubDate* creation)
{
    (void)ui;
    // Mind the order: this call takes creation, modification, access, while the method itself
    // takes access first.
    const ZubError code = ZubSetFileDates(m_url->get_path(), creation, modification, access);
    if (code.is_failure())
        return code;
    // Only dates already held are updated. One without its flag stays unknown, and get_metadata
    // reads it from the disk when it is asked for.
    if (modification && m_metadata.has(Record::present_modification_date))
        m_metadata.modification_date = *modification;
    if (creation && m_metadata.has(Record::present_creation_date))
        m_metadata.creation_date = *creation;
    if (access && m_metadata.has(Record::present_access_date))
        m_metadata.access_date = *access;
    file_system().report_record(m_url->get_path(), m_metadata, false);
    return 0;
}

int IZPFileSystemDCFileSystemItem::remove(bool recursive, SNQUserSettings& answers, int question,
                                         NQUserInterface* ui)
{
    if (recursive)
        return remove_recursively(*this, answers, question, ui, true);
    // A link goes as a link, whatever its target.
    ALFindFileData data;
    // The attributes are read afresh, because the item's own record may not hold them or may be
    // old.
    const bool link =
        !ZubFileSystem::get_item_metadata(m_url->get_path(), data, true).is_failure() &&
        (data.attributes & kFileAttrSymLink) != 0;
    const ZubError code =
        ZubFileSystem::remove(m_url->get_path(), is_object_folder() == 1 && !link, false);
    if (code.is_failure())
        return code;
    file_system().report_deletion(m_url->get_path());
    return 0;
}

// ---- Files -----------------------------------------------------------------------------

double IZPFileSystemDCFile::size()
{
    const Record record = get_metadata(Record::present_size, false, nullptr);
    // A deleted or unreadable item yields a record without the size flag, hence -1. That keeps it
    // apart from an empty file, whose size is 0.
    return record.has(Record::present_size) ? record.size : -1.0;
}

ZubSmartPtr<IZPDCFileStream> IZPFileSystemDCFile::open(int mode, NQUserInterface* ui,
                                                       const IZPDCVFSUrl* attribute_template)
{
    // Checked before the stream is built, since building it already opens the file and may create
    // or empty it.
    if (attribute_template && !fnAsLocalUrl(*attribute_template))
        throw ZubError(1023, "in IZPFileSystemDCFile::open, bad attr template name");
    // The constructor does the opening and throws on failure. The stream holds a reference to this
    // item, so the item outlives it.
    ZubSmartPtr<IZPDCFileStream> stream(
        new IZPFileSystemDCFileStream(ZubSmartPtr<IZPFileSystemDCFile>(this), mode));
    stream->set_breaker(ui ? static_cast<CZUBIODesc::Breaker*>(ui) : nullptr);
    return stream;
}

// ---- Streams ---------------------------------------------------------------------------

namespace
{
// Whether an open in `mode` empties an existing file.
bool overwrites(int mode)
{
    // Appending keeps the old content, so it counts as no overwrite even together with
    // kCreateAlways.
    if (!(mode & kWrite) || (mode & kAppend))
        return false;
    // kOpenAlways empties the file only when opened for writing alone; with reading as well, the
    // content stays and the file is edited in place.
    return (mode & (kCreateAlways | kTruncateExisting)) ||
           ((mode & kOpenAlways) && (mode & kReadWrite) == kWrite);
}

// The hidden sibling's name: "." + the target's name + "." + random characters.
std::string sibling_name(const std::string& target)
{
    // 62 characters; the `- 1` below leaves out the terminating zero.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random(std::random_device{}());
    const std::string::size_type slash = target.rfind('/');
    // "/tmp/a.txt" becomes "/tmp/.a.txt." plus eight characters. Without a slash, npos + 1 wraps
    // to 0, so the folder part is empty and the whole text is the name.
    std::string name = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".";
    for (int i = 0; i < 8; ++i)
        name += letters[random() % (sizeof(letters) - 1)];
    return name;
}

bool refuses_new_files(int code)
{
    return code == ZubSystem::map_system_error(EACCES) ||
           code == ZubSystem::map_system_error(EROFS) ||
           code == ZubSystem::map_system_error(EPERM);
}
} // namespace

// Opens in one of two ways. An existing regular file about to be emptied is written as a hidden
// sibling that commit() later renames over it; everything else is opened directly. A non-empty
// m_target marks the first way.
IZPFileSystemDCFileStream::IZPFileSystemDCFileStream(const ZubSmartPtr<IZPFileSystemDCFile>& item,
                                                     int mode)
    : m_open_mode(mode), m_item(item), m_fail_after(failure_after_bytes.load())
{
    const CZUBFileName path = item->get_url()->get_path();
    const std::uint32_t flags = std::uint32_t(mode) & kFileOpenBits;
    struct stat status;
    const std::string target = bytes_of(path);
    // A POSIX rename needs write access to the folder, not to the file it replaces, so the target
    // itself is checked here, before anything is created.
    if (overwrites(mode))
        if (const ZubError refused = ZubFileSystem::check_replaceable(path); refused.is_failure())
            throw refused;
    if (overwrites(mode) && ::stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode))
    {
        // A link is replaced where it resolves.
        char* resolved = ::realpath(target.c_str(), nullptr);
        const std::string real = resolved ? resolved : target;
        std::free(resolved);
        // The caller's disposition is swapped for "create new", so a sibling name already in use
        // fails with 1049 and the loop tries another.
        const std::uint32_t sibling_flags =
            (flags & (CZUBFile::access_mask | CZUBFile::flag_share_read |
                      CZUBFile::flag_share_write | CZUBFile::flag_discard_on_close)) |
            CZUBFile::flag_create_new;
        for (int attempt = 0; attempt < 16; ++attempt)
        {
            m_file.set_name(path_of(sibling_name(real)));
            // Only the owner can read the unfinished copy; commit() gives it the target's own
            // mode.
            m_file.set_creation_mode(0600);
            const ZubError code = m_file.Open(sibling_flags);
            if (!code.is_failure())
            {
                // Set only once the sibling is open, because finish() takes a non-empty m_target
                // as the order to commit.
                m_target = path_of(real);
                return;
            }
            if (refuses_new_files(code))
            {
                ZubDescStr warning = utf8("warning: the folder of ");
                warning += path;
                warning += utf8(" refuses new files: writing it in place");
                FileSystemDataCollector::log_message(warning);
                break;
            }
            if (code.code() != 1049)
                throw code;
        }
    }
    // Reached for new files, for targets that are not regular files, when the folder refuses new
    // files, and after 16 taken names. The loop may have left a sibling's name in m_file, so the
    // name is set again.
    m_file.set_name(path);
    const ZubError code = m_file.Open(flags);
    if (code.is_failure())
        throw code;
}

IZPFileSystemDCFileStream::~IZPFileSystemDCFileStream()
{
    // Destroying an unfinished write stream closes it, which keeps the content unless kAutoAbort
    // was given. The result is lost here, so call Close or Validate to learn of a failure. The
    // thread's error description is put back, so an error already on its way keeps its text.
    const ZubError::Description pending = ZubError::get_thread_description();
    (void)Close();
    ZubError::set_thread_description(pending);
}

ZubSmartPtr<IZPDCFileSystemItem> IZPFileSystemDCFileStream::get_file() const
{
    return ZubSmartPtr<IZPDCFileSystemItem>(static_cast<IZPFileSystemDCFileSystemItem*>(m_item.pointer()));
}

void IZPFileSystemDCFileStream::set_failure_after_bytes(long long bytes)
{
    failure_after_bytes.store(bytes);
}

ZubError IZPFileSystemDCFileStream::Write(const void* buffer, std::uint64_t count,
                                          std::uint64_t* written)
{
    // With a limit of 10 and 8 bytes written, a write of 5 stores 2, reports 2 and returns the EIO
    // error. A further write then stores nothing.
    if (m_fail_after >= 0 && m_written + count > std::uint64_t(m_fail_after))
    {
        const std::uint64_t allowed = std::uint64_t(m_fail_after) - m_written;
        std::uint64_t done = 0;
        (void)m_file.Write(buffer, allowed, &done);
        m_written += done;
        if (written)
            *written = done;
        return ZubError::from_system_error(ZubSystem::map_system_error(EIO), m_file.get_name());
    }
    std::uint64_t done = 0;
    const ZubError code = m_file.Write(buffer, count, &done);
    // Counts the bytes really stored, also when the write failed partway.
    m_written += done;
    if (written)
        *written = done;
    return code;
}

// The order is flush, copy the mode, validate, rename. Until the rename the target keeps its old
// content, and a failure on the way discards the sibling.
ZubError IZPFileSystemDCFileStream::commit()
{
    // The new content reaches the disk before it takes the target's name.
    ZubError code = m_file.Flush();
    struct stat status;
    // Takes over the permission, set-id and sticky bits. It works on the descriptor, so it must
    // come before Validate ends the writing.
    if (!code.is_failure() && ::stat(bytes_of(m_target).c_str(), &status) == 0)
        (void)::fchmod(m_file.get_descriptor(), status.st_mode & 07777);
    const CZUBFileName sibling = m_file.get_name();
    if (code.is_failure())
    {
        (void)m_file.Abort();
        return code;
    }
    code = m_file.Validate();
    if (code.is_failure())
    {
        (void)ZubFileSystem::remove(sibling, false, false);
        return code;
    }
    // The sibling lies in the target's folder, so the move stays within one file system and needs
    // no copying.
    code = ZubFileSystem::move(sibling, m_target, true);
    if (code.is_failure())
        (void)ZubFileSystem::remove(sibling, false, false);
    return code;
}

ZubError IZPFileSystemDCFileStream::finish(bool keep)
{
    if (m_finished)
        return 0;
    // Set before the work, so a failed commit is not tried again: later calls of Close, Abort or
    // Validate return 0 and do nothing.
    m_finished = true;
    ZubError code;
    if (!m_target.is_empty())
        code = keep ? commit() : m_file.Abort();
    else
        code = keep ? m_file.Validate() : m_file.Abort();
    // Done after failures and aborts too, since a file written in place may have changed anyway.
    if (m_open_mode & kWrite)
    {
        // A throw while refreshing the record must not hide the result of the write itself.
        try
        {
            m_item->reread_and_report();
        }
        catch (const ZubError&)
        {
        }
    }
    return code;
}

ZubError IZPFileSystemDCFileStream::Close()
{
    if (m_finished)
        return 0;
    // A read-only stream has nothing to commit or report, so the file is just closed.
    if (!(m_open_mode & kWrite))
    {
        m_finished = true;
        return m_file.Close();
    }
    // Close keeps what was written unless the open asked for discarding.
    return finish(!(m_open_mode & kAutoAbort));
}

ZubError IZPFileSystemDCFileStream::Abort()
{
    // A Close that follows, the destructor's included, finds the stream finished and cannot commit
    // the dropped content.
    return finish(false);
}

ZubError IZPFileSystemDCFileStream::Validate()
{
    // Keeps the content even if the mode has kAutoAbort, which Close would obey: such a stream
    // must be validated before it is closed.
    return finish(true);
}
