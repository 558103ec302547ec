// CZUBSearchFile: folder listing through opendir/readdir with fnmatch matching.
#include "Zub/zublin/platform/CZUBSearchFile.h"

#include "Zub/zublin/platform/ZubFileSystem.h"
#include "Zub/zublin/platform/ZubSystem.h"

#include <cerrno>
#include <cstring>
#include <fnmatch.h>
#include <utility>
#include <wx/log.h>

namespace
{
constexpr int kNoFurtherEntry = 1123;
constexpr int kNoFolderOpen = 1038;
constexpr int kNotSupported = 1091;
constexpr int kNotFound = 1064;
constexpr int kOutOfMemory = 1024;

bool is_special_entry(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}
} // namespace

CZUBSearchFile::~CZUBSearchFile()
{
    close();
}

CZUBSearchFile::CZUBSearchFile(CZUBSearchFile&& other) noexcept
    : m_folder(std::exchange(other.m_folder, nullptr)), m_prefix(std::move(other.m_prefix)),
      m_mask(std::move(other.m_mask)), m_match_all(other.m_match_all), m_pattern(std::move(other.m_pattern))
{
}

CZUBSearchFile& CZUBSearchFile::operator=(CZUBSearchFile&& other) noexcept
{
    if (this != &other)
    {
        close();
        m_folder = std::exchange(other.m_folder, nullptr);
        m_prefix = std::move(other.m_prefix);
        m_mask = std::move(other.m_mask);
        m_match_all = other.m_match_all;
        m_pattern = std::move(other.m_pattern);
    }
    return *this;
}

void CZUBSearchFile::close() noexcept
{
    if (m_folder != nullptr)
    {
        ::closedir(m_folder);
        m_folder = nullptr;
    }
}

ZubError CZUBSearchFile::FindFirst(const CZUBFileName& pattern, ALFindFileData& record)
{
    wxLogNull no_log;
    close();

    // The pattern in the file-system encoding; one already tagged 65001 keeps its bytes.
    ZubDescStr system_pattern(pattern);
    const int converted = system_pattern.convert_to_system(true);
    if (converted >= 1000)
        return ZubError::from_system_error(converted, pattern);
    std::string bytes;
    try
    {
        bytes.assign(reinterpret_cast<const char*>(system_pattern.get_data()),
                     system_pattern.get_byte_length());
    }
    catch (const std::bad_alloc&)
    {
        ZubError::clear_thread_description();
        return ZubError(kOutOfMemory);
    }
    // A NUL byte would cut the path short and list another folder.
    if (bytes.find('\0') != std::string::npos)
        return ZubSystem::from_errno(EINVAL, pattern);

    // Split at the last "/" only: "\" is an ordinary name character here.
    const std::size_t separator = bytes.rfind('/');
    std::string prefix;
    std::string mask;
    try
    {
        if (separator != std::string::npos)
        {
            prefix = bytes.substr(0, separator + 1);
            mask = bytes.substr(separator + 1);
        }
        else
            mask = std::move(bytes);
    }
    catch (const std::bad_alloc&)
    {
        ZubError::clear_thread_description();
        return ZubError(kOutOfMemory);
    }

    // An empty folder part names the working directory; entry paths then stay relative.
    DIR* folder = ::opendir(prefix.empty() ? "." : prefix.c_str());
    if (folder == nullptr)
        return ZubSystem::from_errno(errno, pattern);
    m_folder = folder;
    m_prefix = std::move(prefix);
    m_mask = std::move(mask);
    // "*" matches every name (no special rule for a leading ".").
    m_match_all = m_mask.empty() || m_mask == "*";
    m_pattern = pattern;
    return read_next(record);
}

ZubError CZUBSearchFile::FindNext(ALFindFileData& record)
{
    wxLogNull no_log;
    if (m_folder == nullptr)
    {
        ZubError::clear_thread_description();
        return ZubError(kNoFolderOpen);
    }
    return read_next(record);
}

void CZUBSearchFile::FindClose()
{
    throw ZubError(kNotSupported, "CZUBSearchFile::FindClose");
}

ZubError CZUBSearchFile::read_next(ALFindFileData& record)
{
    for (;;)
    {
        errno = 0;
        const dirent* entry = ::readdir(m_folder);
        if (entry == nullptr)
        {
            // A read failure is not the end of the listing.
            if (errno != 0)
                return ZubSystem::from_errno(errno, m_pattern);
            ZubError::clear_thread_description();
            return ZubError(kNoFurtherEntry);
        }
        const char* name = entry->d_name;
        if (is_special_entry(name))
            continue;
        if (!m_match_all && ::fnmatch(m_mask.c_str(), name, FNM_NOESCAPE) != 0)
            continue;

        const int code =
            ZubFileSystem::get_metadata_at(::dirfd(m_folder), name, entry->d_type, record,
                                           m_mark_links);
        // The entry vanished between listing and inspection: it still counts, with the
        // default metadata filled in.
        if (code == 0)
            return ZubError(0);
        if (code == kNotFound)
        {
            ZubError::clear_thread_description();
            return ZubError(0);
        }
        // The entry's path, folder prefix and name byte for byte, describes the failure.
        ZubDescStr path;
        if (!path.set_raw(m_prefix.data(), m_prefix.size(), ZubEnc::utf8) ||
            !path.concatc_raw(name, std::strlen(name), ZubEnc::utf8))
        {
            ZubError::clear_thread_description();
            return ZubError(kOutOfMemory);
        }
        path.set_encoding(ZubEnc::utf8);
        return ZubError::from_system_error(code, path);
    }
}
