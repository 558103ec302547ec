// ZubFileSystem: local file and folder operations over POSIX calls.
#include "Zub/zublin/platform/ZubFileSystem.h"

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublin/platform/ALFindFileData.h"
#include "Zub/zublin/platform/ZubSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <new>
#include <pwd.h>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <wx/filename.h>
#include <wx/log.h>

namespace
{
// The path's bytes for system calls: the bytes themselves for UTF-8 (or untagged) text,
// so that any name read from the system reaches its item unchanged; else a strictly
// converted copy. A zero byte would silently shorten the path: 1023. Returns 0 or a code
// of 1000 and above (pending description cleared).
int system_path(const ZubDescStr& path, std::string& bytes)
{
    const EEncoding encoding = path.get_encoding();
    if (encoding == ZubEnc::utf8 || encoding == ZubEnc::unknown || path.is_empty())
        bytes.assign(reinterpret_cast<const char*>(path.get_data()), path.get_byte_length());
    else
    {
        ZubDescStr copy(path);
        const int code = copy.convert_to(ZubEnc::utf8, true);
        if (code >= 1000)
        {
            ZubError::clear_thread_description();
            return code;
        }
        bytes.assign(reinterpret_cast<const char*>(copy.get_data()), copy.get_byte_length());
    }
    if (bytes.find('\0') != std::string::npos)
    {
        ZubError::clear_thread_description();
        return 1023;
    }
    return 0;
}

// Bytes tagged 65001, kept as they are.
ZubDescStr system_text(std::string_view bytes)
{
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                      ZubEnc::utf8);
}

// Without trailing separators, "/" itself excepted.
void strip_trailing_separators(std::string& path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
}

// The last component (after trailing separators are set aside).
std::string_view last_component(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The text before the last separator; empty when there is none.
std::string parent_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::uint32_t attributes_of(mode_t mode, std::string_view name)
{
    std::uint32_t attributes = (static_cast<std::uint32_t>(mode) & 0xFFF)
                               << ZubFileSystem::attribute_permission_shift;
    if (S_ISDIR(mode))
        attributes |= ZubFileSystem::attribute_folder;
    if (S_ISLNK(mode))
        attributes |= ZubFileSystem::attribute_dangling_link;
    if (!name.empty() && name.front() == '.')
        attributes |= ZubFileSystem::attribute_hidden;
    return attributes;
}

ZubDate date_of(const timespec& time)
{
    return ZubDate::from_time_t(static_cast<std::int64_t>(time.tv_sec), true);
}

void fill_record(ALFindFileData& data, const struct stat& status, std::string_view name,
                 bool dangling_link)
{
    data.attributes = attributes_of(status.st_mode, name);
    data.modification_date = date_of(status.st_mtim);
    data.creation_date = date_of(status.st_ctim);
    data.access_date = date_of(status.st_atim);
    data.size = dangling_link ? 0 : static_cast<std::uint64_t>(status.st_size);
    data.name = system_text(name);
}

bool is_existing_folder(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// mkdir of one folder; an existing folder is a success with `accept_existing`.
ZubError create_one_folder(const std::string& path, const ZubDescStr* item, bool accept_existing,
                           unsigned mode = 0777)
{
    if (accept_existing && is_existing_folder(path))
        return 0;
    if (mkdir(path.c_str(), mode) == 0)
        return 0;
    const int error_number = errno;
    // Made by someone else in between.
    if (error_number == EEXIST && accept_existing && is_existing_folder(path))
        return 0;
    return ZubSystem::from_errno(error_number, item ? *item : system_text(path));
}

ZubError move_failure(int code, const ZubDescStr& source, const ZubDescStr& destination)
{
    return ZubError(
        code,
        zub_translate("Move of $0 to $1 failed because of system error ($2).", zub_catalog_domain),
        source, destination, ZubError::get_message(code));
}

// rename, refusing to replace an existing destination without `overwrite` (atomically
// where the file system offers it). 0 or the errno.
int rename_item(const char* source, const char* destination, bool overwrite)
{
    if (!overwrite)
    {
        if (renameat2(AT_FDCWD, source, AT_FDCWD, destination, RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // The file system has no such rename; the caller checked the destination already.
    }
    return rename(source, destination) == 0 ? 0 : errno;
}

// Why the kernel refuses to copy between two descriptors, so that a slower way is taken.
bool unsupported_pair(int error_number)
{
    return error_number == EXDEV || error_number == EINVAL || error_number == ENOSYS ||
           error_number == EOPNOTSUPP || error_number == ENOTSUP || error_number == EBADF;
}

// Copies with `step` (a kernel copy between `in` and `out`, answering like
// copy_file_range) until the end of `in`: 0 when done, -1 when the kernel cannot copy
// between these two files and nothing was copied, else the errno.
template <typename Step> int kernel_copy(Step step)
{
    bool copied_any = false;
    for (;;)
    {
        const ssize_t copied = step();
        if (copied > 0)
            copied_any = true;
        else if (copied == 0)
            // A first step that copies nothing may mean the kernel cannot read the file
            // this way: the slower way finds out.
            return copied_any ? 0 : -1;
        else if (errno != EINTR)
            return !copied_any && unsupported_pair(errno) ? -1 : errno;
    }
}

// The rest of `in` appended to `out`, both from their current offsets: in the kernel
// (copy_file_range, then sendfile) for a regular file with content, else through a 1 MiB
// buffer. 0 or the errno; `reading` tells that reading the source failed.
int copy_content(int in, int out, const struct stat& status, bool& reading)
{
    reading = false;
    constexpr std::size_t piece = std::size_t(1) << 30;
    // Files that claim no size (those of /proc) have content only for read.
    if (S_ISREG(status.st_mode) && status.st_size > 0)
    {
        int result = kernel_copy([&] { return copy_file_range(in, nullptr, out, nullptr, piece, 0); });
        if (result < 0)
            result = kernel_copy([&] { return sendfile(out, in, nullptr, piece); });
        if (result >= 0)
            return result;
    }
    constexpr std::size_t buffer_size = std::size_t(1) << 20;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[buffer_size]);
    if (!buffer)
        return ENOMEM;
    for (;;)
    {
        const ssize_t got = read(in, buffer.get(), buffer_size);
        if (got == 0)
            return 0;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            reading = true;
            return errno;
        }
        const int error_number = fnWriteAll(out, buffer.get(), static_cast<std::size_t>(got));
        if (error_number != 0)
            return error_number;
    }
}

// The outcome of a copy: 0 or the errno, and whether it concerns the source.
struct SCopyOutcome
{
    int error_number = 0;
    bool source = false;
};

// Copies the open file `in` (whose status is `status`) to `destination` with the source's
// permission bits and, with `keep_date`, its modification date, written with mode 0600
// until complete. A destination that does not exist is created exclusively and written in
// place. An existing one (with `overwrite`; else EEXIST before anything is written) is
// replaced by a new file beside it, flushed to disk and renamed over it only once
// complete, so that neither a failure nor a kill loses it. A failure removes the new file.
SCopyOutcome copy_into(int in, const struct stat& status, const std::string& destination,
                       bool overwrite, bool keep_date)
{
    // A destination that does not exist yet is written in place: created exclusively, it
    // replaces nothing, and a failure removes it.
    int out = open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool replacing = out < 0 && errno == EEXIST;
    if (out < 0 && !replacing)
        return {errno, false};
    if (replacing && !overwrite)
        return {EEXIST, false};
    std::string scratch;
    if (replacing)
    {
        scratch = parent_of(destination);
        if (scratch.empty() && !destination.empty() && destination.front() != '/')
            scratch = ".";
        scratch += "/.zubXXXXXX";
        out = mkostemp(scratch.data(), O_CLOEXEC);
        if (out < 0)
            return {errno, false};
    }
    SCopyOutcome outcome;
    outcome.error_number = copy_content(in, out, status, outcome.source);
    if (outcome.error_number == 0 && fchmod(out, status.st_mode & 07777) != 0)
        outcome.error_number = errno;
    if (outcome.error_number == 0 && keep_date)
    {
        const timespec dates[2] = {{0, UTIME_OMIT}, status.st_mtim};
        if (futimens(out, dates) != 0)
            outcome.error_number = errno;
    }
    if (outcome.error_number == 0 && replacing && fsync(out) != 0)
        outcome.error_number = errno;
    if (close(out) != 0 && outcome.error_number == 0)
        outcome.error_number = errno;
    if (outcome.error_number == 0 && replacing)
        outcome.error_number = rename_item(scratch.c_str(), destination.c_str(), true);
    if (outcome.error_number != 0)
        unlink(replacing ? scratch.c_str() : destination.c_str());
    return outcome;
}

// Moves a regular file to another file system: copies it into place as `copy_into` does
// and removes the source. 0 or the errno.
int copy_and_remove(const char* source, const std::string& destination, bool overwrite)
{
    const int in = open(source, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return errno == ELOOP ? EXDEV : errno;
    struct stat status;
    if (fstat(in, &status) != 0 || !S_ISREG(status.st_mode))
    {
        const int error_number = S_ISREG(status.st_mode) ? errno : EXDEV;
        close(in);
        return error_number;
    }
    const int error_number = copy_into(in, status, destination, overwrite, false).error_number;
    close(in);
    if (error_number != 0)
        return error_number;
    return unlink(source) == 0 ? 0 : errno;
}

// One entry collected before removal: its name and whether it is a folder itself (not
// through a link).
struct SRemovalEntry
{
    std::string name;
    bool folder;
};

// Removes `name` relative to the open folder `parent` (AT_FDCWD: the working folder),
// described as `item` (the caller's text when given, else `item_bytes`). Folders are
// opened with O_NOFOLLOW | O_DIRECTORY and emptied through their descriptor, so a link is
// never descended into, even one swapped in during the walk.
ZubError remove_at(int parent, const char* name, const std::string& item_bytes,
                   const ZubDescStr* item, bool folder, bool recursive, ZubRunnableBreaker* breaker)
{
    if (folder && recursive)
    {
        const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        DIR* folder_stream = fd >= 0 ? fdopendir(fd) : nullptr;
        if (fd >= 0 && !folder_stream)
            close(fd);
        // A folder that cannot be listed is still removed below, if it can be.
        if (folder_stream)
        {
            std::vector<SRemovalEntry> entries;
            const int folder_fd = dirfd(folder_stream);
            for (;;)
            {
                errno = 0;
                const dirent* entry = readdir(folder_stream);
                if (!entry)
                {
                    const int error_number = errno;
                    if (error_number == 0)
                        break;
                    closedir(folder_stream);
                    return ZubSystem::from_errno(error_number,
                                                 item ? *item : system_text(item_bytes));
                }
                if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                    continue;
                if (breaker && !breaker->vrb_yield())
                {
                    closedir(folder_stream);
                    ZubError::clear_thread_description();
                    return 1004;
                }
                bool is_folder = entry->d_type == DT_DIR;
                if (entry->d_type == DT_UNKNOWN)
                {
                    struct stat status;
                    is_folder =
                        fstatat(folder_fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISDIR(status.st_mode);
                }
                entries.push_back({entry->d_name, is_folder});
            }
            for (const SRemovalEntry& entry : entries)
            {
                std::string entry_bytes = item_bytes;
                if (entry_bytes.empty() || entry_bytes.back() != '/')
                    entry_bytes += '/';
                entry_bytes += entry.name;
                const ZubError result = remove_at(folder_fd, entry.name.c_str(), entry_bytes,
                                                  nullptr, entry.folder, true, breaker);
                if (result.is_failure())
                {
                    closedir(folder_stream);
                    return result;
                }
            }
            closedir(folder_stream);
        }
    }
    if (folder && unlinkat(parent, name, AT_REMOVEDIR) == 0)
        return 0;
    // Not a folder, or one that would not go: removed as a file (a link goes as the link).
    if (unlinkat(parent, name, 0) == 0)
        return 0;
    return ZubSystem::from_errno(errno, item ? *item : system_text(item_bytes));
}

// The user's home folder: $HOME when it is absolute, else the password database's entry.
bool home_folder(std::string& home)
{
    const char* variable = std::getenv("HOME");
    if (variable && variable[0] == '/')
    {
        home = variable;
        return true;
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] != '/')
        return false;
    home = found->pw_dir;
    return true;
}

// The working folder; false with errno set when it cannot be read.
bool working_folder(std::string& folder)
{
    std::vector<char> buffer(4096);
    for (;;)
    {
        if (getcwd(buffer.data(), buffer.size()))
        {
            folder = buffer.data();
            return true;
        }
        if (errno != ERANGE)
            return false;
        buffer.resize(buffer.size() * 2);
    }
}

// Applies the "/"-separated components of `relative` to `components`: empty ones and "."
// are dropped, ".." removes the previous one. False when ".." would climb above the root.
bool apply_components(std::vector<std::string_view>& components, std::string_view relative)
{
    while (!relative.empty())
    {
        const std::size_t slash = relative.find('/');
        const std::string_view component = relative.substr(0, slash);
        relative =
            slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
        if (component.empty() || component == ".")
            continue;
        if (component == "..")
        {
            if (components.empty())
                return false;
            components.pop_back();
            continue;
        }
        components.push_back(component);
    }
    return true;
}
} // namespace

bool ZubFileSystem::apply_path_steps(std::vector<std::string_view>& components,
                                     std::string_view relative)
{
    return apply_components(components, relative);
}

int ZubFileSystem::get_system_path(const ZubDescStr& path, std::string& bytes)
{
    return system_path(path, bytes);
}

ZubDescStr ZubFileSystem::get_path_separator_string()
{
    return ZubDescStr("/", 1, ZubEnc::utf8);
}

std::uint32_t ZubFileSystem::attributes_from_mode(std::uint32_t mode, const ZubDescStr& name)
{
    std::uint32_t attributes = attributes_of(static_cast<mode_t>(mode), std::string_view());
    if (!name.is_empty() && name.get_char_at(0) == '.')
        attributes |= attribute_hidden;
    return attributes;
}

ZubError ZubFileSystem::get_attributes(const ZubDescStr& path, std::uint32_t& attributes)
{
    wxLogNull no_log;
    std::string bytes;
    const int code = system_path(path, bytes);
    if (code >= 1000)
        return ZubError::from_system_error(code, path);
    struct stat status;
    if (stat(bytes.c_str(), &status) != 0)
        return ZubSystem::from_errno(errno, path);
    attributes = attributes_of(status.st_mode, last_component(bytes));
    return 0;
}

ZubError ZubFileSystem::set_file_attributes(const ZubDescStr& path, std::uint32_t mask,
                                            std::uint32_t values)
{
    wxLogNull no_log;
    std::uint32_t current = 0;
    const ZubError read = get_attributes(path, current);
    if (read.is_failure())
        return read;
    const std::uint32_t word = (values & mask) | (current & ~mask);
    std::string bytes;
    const int code = system_path(path, bytes);
    if (code >= 1000)
        return ZubError(
            code, ZubDescStr("ZubFileSystem::set_file_attributes($0)", ZUB_STR_END, ZubEnc::utf8),
            path);
    const mode_t mode =
        static_cast<mode_t>((word & attribute_permissions) >> attribute_permission_shift);
    if (chmod(bytes.c_str(), mode) != 0)
        return ZubSystem::from_errno(errno, path);
    return 0;
}

ZubError ZubFileSystem::get_changeable_attributes(std::uint32_t& mask)
{
    mask = attribute_permissions;
    return 0;
}

int ZubFileSystem::get_metadata_at(int folder, const char* name, unsigned char type,
                                   ALFindFileData& data, bool mark_links)
{
    const std::string_view component = last_component(name);
    struct stat status;
    int error_number = 0;
    if (type != DT_LNK && type != DT_UNKNOWN)
    {
        // Listed as no link: one call, following a link that may have been put there since.
        if (fstatat(folder, name, &status, 0) == 0)
        {
            fill_record(data, status, component, false);
            return 0;
        }
        error_number = errno;
        // Gone, or replaced by a link whose target is missing.
        struct stat link_status;
        if (fstatat(folder, name, &link_status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(link_status.st_mode))
        {
            fill_record(data, link_status, component, true);
            return 0;
        }
    }
    else if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        error_number = errno;
    else if (!S_ISLNK(status.st_mode))
    {
        fill_record(data, status, component, false);
        return 0;
    }
    else
    {
        // A link is described by its target, or by itself when the target is missing.
        struct stat target_status;
        if (fstatat(folder, name, &target_status, 0) == 0)
        {
            fill_record(data, target_status, component, false);
            if (mark_links)
                data.attributes |= attribute_dangling_link;
        }
        else
            fill_record(data, status, component, true);
        return 0;
    }
    const int code = ZubSystem::map_system_error(error_number);
    if (code == 1064)
    {
        const ZubDate epoch = ZubDate::from_time_t(0, true);
        data.attributes = 0;
        data.size = 0;
        data.modification_date = epoch;
        data.creation_date = epoch;
        data.access_date = epoch;
        data.name = system_text(component);
    }
    return code;
}

ZubError ZubFileSystem::get_item_metadata(const ZubDescStr& path, ALFindFileData& data,
                                          bool mark_links)
{
    wxLogNull no_log;
    std::string bytes;
    const int conversion = system_path(path, bytes);
    if (conversion >= 1000)
        return ZubError::from_system_error(conversion, path);
    const int code = get_metadata_at(AT_FDCWD, bytes.c_str(), DT_UNKNOWN, data, mark_links);
    if (code == 0)
        return 0;
    return ZubError::from_system_error(code, path);
}

ZubError ZubFileSystem::get_size(const ZubDescStr& path, std::uint64_t& size)
{
    ALFindFileData data;
    const ZubError result = get_item_metadata(path, data);
    if (!result.is_failure())
        size = data.size;
    return result;
}

ZubError ZubFileSystem::is_folder(const ZubDescStr& path, bool* folder)
{
    ALFindFileData data;
    const ZubError result = get_item_metadata(path, data);
    if (!result.is_failure() && folder)
        *folder = (data.attributes & attribute_folder) != 0;
    return result;
}

bool ZubFileSystem::is_link_to_enclosing_folder(const ZubDescStr& path)
{
    std::string bytes;
    struct stat status;
    if (system_path(path, bytes) >= 1000 || ::lstat(bytes.c_str(), &status) != 0 ||
        !S_ISLNK(status.st_mode) || ::stat(bytes.c_str(), &status) != 0 ||
        !S_ISDIR(status.st_mode))
        return false;
    // The enclosing folders, innermost first, as the path names them.
    while (bytes.size() > 1 && bytes.back() == '/')
        bytes.pop_back();
    for (std::size_t slash = bytes.rfind('/'); slash != std::string::npos && slash > 0;
         slash = bytes.rfind('/'))
    {
        bytes.resize(slash);
        struct stat folder;
        if (::stat(bytes.c_str(), &folder) == 0 && folder.st_dev == status.st_dev &&
            folder.st_ino == status.st_ino)
            return true;
    }
    struct stat top;
    return bytes.size() >= 1 && bytes[0] == '/' && ::stat("/", &top) == 0 &&
           top.st_dev == status.st_dev && top.st_ino == status.st_ino;
}

ZubError ZubFileSystem::check_replaceable(const ZubDescStr& path)
{
    std::string bytes;
    struct stat status;
    if (system_path(path, bytes) >= 1000 || ::stat(bytes.c_str(), &status) != 0 ||
        S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))
        return ZubError();
    return ZubError(1040,
                    zub_translate("$0 is not a regular file: it is left untouched", zub_catalog_domain),
                    path);
}

ZubError ZubFileSystem::create_folder(const ZubDescStr& path, bool create_parents,
                                      bool accept_existing, unsigned mode)
{
    wxLogNull no_log;
    std::string bytes;
    const int conversion = system_path(path, bytes);
    if (conversion >= 1000)
        return ZubError::from_system_error(conversion, path);
    if (!create_parents)
        return create_one_folder(bytes, &path, accept_existing, mode);

    strip_trailing_separators(bytes);
    // The nearest existing ancestor; it must be a folder.
    std::string ancestor = parent_of(bytes);
    bool found = false;
    while (!ancestor.empty())
    {
        struct stat status;
        if (stat(ancestor.c_str(), &status) == 0)
        {
            if (!S_ISDIR(status.st_mode))
                return ZubError::from_system_error(1036, system_text(ancestor));
            found = true;
            break;
        }
        ancestor = parent_of(ancestor);
    }
    // Each folder below it in turn; those made stay when a later one fails.
    std::size_t position = found ? ancestor.size() + 1 : 1;
    std::size_t slash;
    while (position < bytes.size() && (slash = bytes.find('/', position)) != std::string::npos)
    {
        const ZubError result = create_one_folder(bytes.substr(0, slash), nullptr, true);
        if (result.is_failure())
            return result;
        position = slash + 1;
    }
    return create_one_folder(bytes, &path, accept_existing, mode);
}

ZubError ZubFileSystem::move(const ZubDescStr& source, const ZubDescStr& destination,
                             bool overwrite)
{
    wxLogNull no_log;
    std::string from;
    std::string to;
    int code = system_path(source, from);
    if (code < 1000)
        code = system_path(destination, to);
    if (code >= 1000)
        return move_failure(code, source, destination);
    struct stat status;
    if (!overwrite && lstat(to.c_str(), &status) == 0)
        return move_failure(1049, source, destination);
    int error_number = rename_item(from.c_str(), to.c_str(), overwrite);
    if (error_number == EXDEV)
        error_number = copy_and_remove(from.c_str(), to, overwrite);
    if (error_number == 0)
        return 0;
    return move_failure(ZubSystem::map_system_error(error_number), source, destination);
}

ZubError ZubFileSystem::copy_file(const ZubDescStr& source, const ZubDescStr& destination,
                                  bool overwrite, bool keep_date)
{
    wxLogNull no_log;
    std::string from;
    std::string to;
    int conversion = system_path(source, from);
    if (conversion >= 1000)
        return ZubError::from_system_error(conversion, source);
    conversion = system_path(destination, to);
    if (conversion >= 1000)
        return ZubError::from_system_error(conversion, destination);
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return ZubSystem::from_errno(errno, source);
    struct stat status;
    if (fstat(in, &status) != 0 || S_ISDIR(status.st_mode))
    {
        const int error_number = S_ISDIR(status.st_mode) ? EISDIR : errno;
        close(in);
        return ZubSystem::from_errno(error_number, source);
    }
    const SCopyOutcome outcome = copy_into(in, status, to, overwrite, keep_date);
    close(in);
    if (outcome.error_number == 0)
        return 0;
    return ZubSystem::from_errno(outcome.error_number, outcome.source ? source : destination);
}

ZubError ZubFileSystem::remove(const ZubDescStr& path, bool is_folder, bool recursive,
                               ZubRunnableBreaker* breaker)
{
    wxLogNull no_log;
    std::string bytes;
    const int conversion = system_path(path, bytes);
    if (conversion >= 1000)
        return ZubError::from_system_error(conversion, path);
    // "link/" would make the system follow the link: the link itself is meant.
    strip_trailing_separators(bytes);
    return remove_at(AT_FDCWD, bytes.c_str(), bytes, &path, is_folder, recursive, breaker);
}

namespace
{
// The process's private temporary folder (mkdtemp, 0700), made once; empty until then.
std::mutex private_folder_lock;
std::string private_folder;
} // namespace

std::string ZubFileSystem::get_private_temporary_folder_bytes()
{
    std::lock_guard<std::mutex> guard(private_folder_lock);
    if (private_folder.empty())
    {
        const char* base = getenv("TMPDIR");
        std::string name = base && *base == '/' ? base : "/tmp";
        if (name.back() != '/')
            name += '/';
        name += "vindle-XXXXXX";
        if (!mkdtemp(name.data()))
        {
            const int error_number = errno;
            ZubError::clear_thread_description();
            throw ZubError(ZubSystem::map_system_error(error_number));
        }
        private_folder = name;
    }
    return private_folder;
}

ZubDescStr ZubFileSystem::get_private_temporary_folder()
{
    return system_text(get_private_temporary_folder_bytes());
}

void ZubFileSystem::remove_private_temporary_folder()
{
    std::string folder;
    {
        std::lock_guard<std::mutex> guard(private_folder_lock);
        folder.swap(private_folder);
    }
    if (!folder.empty())
        (void)remove(system_text(folder), true, true);
}

ZubDescStr ZubFileSystem::get_temporary_file_name()
{
    std::string name = get_private_temporary_folder_bytes() + "/zubXXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
    {
        const int error_number = errno;
        ZubError::clear_thread_description();
        throw ZubError(ZubSystem::map_system_error(error_number));
    }
    close(fd);
    return system_text(name);
}

ZubError ZubFileSystem::make_absolute(CZUBFileName& path)
{
    std::string bytes;
    const int conversion = system_path(path, bytes);
    if (conversion >= 1000)
        return ZubError::from_system_error(conversion, path);
    if (!bytes.empty() && bytes.front() == '/')
        return 0;

    std::string base;
    std::string_view relative = bytes;
    if (bytes == "~" || bytes.starts_with("~/"))
    {
        if (!home_folder(base))
            return ZubError(ZubError::SCodedDetail{1042, 0, path});
        relative.remove_prefix(bytes.size() == 1 ? 1 : 2);
    }
    else if (!working_folder(base))
        return ZubSystem::from_errno(errno, path);

    std::vector<std::string_view> components;
    if (!apply_components(components, base) || !apply_components(components, relative))
        return ZubError(ZubError::SCodedDetail{1042, 0, path});
    std::string result;
    for (const std::string_view component : components)
    {
        result += '/';
        result += component;
    }
    if (result.empty())
        result = "/";
    path = system_text(result);
    return 0;
}

ZubError ZubFileSystem::resolve_link(CZUBFileName& path)
{
    std::string bytes;
    if (system_path(path, bytes) < 1000)
    {
        std::vector<char> target(1024);
        for (;;)
        {
            const ssize_t length = readlink(bytes.c_str(), target.data(), target.size());
            if (length < 0)
                break;
            // A target that fills the buffer may have been cut: read it again, larger.
            if (static_cast<std::size_t>(length) < target.size())
            {
                path =
                    system_text(std::string_view(target.data(), static_cast<std::size_t>(length)));
                return 0;
            }
            target.resize(target.size() * 2);
        }
    }
    return make_absolute(path);
}

ZubError ZubFileSystem::get_roots(CZUBList<ZubDescStr>& roots)
{
    roots.Empty();
    try
    {
        roots.AddTail(get_path_separator_string());
    }
    catch (...)
    {
        ZubError::clear_thread_description();
        return 1024;
    }
    return 0;
}
