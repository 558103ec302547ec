/*
 * Writes a destination either in place or through a temporary sibling that is renamed over an
 * existing regular file. open picks the way, and from then on a non-empty m_sibling marks the
 * second one, while m_open marks a stream that still has to be closed. A run opens the file,
 * writes through the stream and ends with commit, abandon or discard, each of which leaves both
 * members reset.
 */
#include "extractor/ExtractorOutputFile.h"

#include "Zub/zublib/core/ZubErrorDescriptionSaver.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "Zub/zublin/platform/ZubSystem.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Open flags of the Parts: write, create or truncate; write, create exclusively.
constexpr std::uint32_t k_open_replace = 10;
constexpr std::uint32_t k_open_new = 18;

// A pattern for mkostemp beside `destination`: ".<name>.XXXXXX" in its folder.
std::string sibling_pattern(const std::string& destination)
{
    // "/a/b.txt" gives folder "/a/", name "b.txt" and the pattern "/a/.b.txt.XXXXXX"; a bare
    // "b.txt" gives ".b.txt.XXXXXX" in the current folder. Staying in the destination's folder
    // lets commit finish with a rename inside one file system.
    const std::size_t slash = destination.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : destination.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? destination : destination.substr(slash + 1);
    return folder + "." + name + ".XXXXXX";
}
} // namespace

ExtractorOutputFile::~ExtractorOutputFile()
{
    if (m_open)
        abandon();
}

ZubError ExtractorOutputFile::open(const CZUBFileName& destination, bool force)
{
    CZUBFileName path(destination);
    if (path.ConvertToSystem() >= 1000)
        return ZubError(1003, "destination path is not valid");
    m_destination.assign(reinterpret_cast<const char*>(path.get_data()), path.get_byte_length());

    struct stat status;
    // The order matters: status is read only after stat has succeeded, since it is not filled
    // otherwise.
    if (!force || m_destination.empty() || ::stat(m_destination.c_str(), &status) != 0 ||
        !S_ISREG(status.st_mode))
    {
        // A new file, or whatever the plain open makes of the name (1049 for an existing
        // one without `force`, the system's refusal for a folder).
        const ZubError error = m_stream.open_file(path, force ? k_open_replace : k_open_new);
        m_open = !error.is_failure();
        return error;
    }

    // Kept for commit, because mkostemp creates the sibling with mode 0600 whatever the old file
    // allowed.
    m_mode = status.st_mode & 07777;
    std::string sibling = sibling_pattern(m_destination);
    // mkostemp writes the chosen name over the X's in this buffer, so sibling holds the real path
    // afterwards.
    const int fd = ::mkostemp(sibling.data(), O_CLOEXEC);
    if (fd < 0)
        return ZubSystem::from_errno(ZubDescStr(sibling.c_str(), ZUB_STR_END, ZubEnc::utf8));
    // Set only once the sibling exists, as is_replacing and the later unlink calls go by it.
    m_sibling = sibling;
    auto file = std::make_unique<CZUBFile>(ZubDescStr(sibling.c_str(), ZUB_STR_END, ZubEnc::utf8));
    // The next line closes fd on success and failure alike, so the CZUBFile has to hold a
    // descriptor of its own after this call.
    const ZubError error = file->attach_descriptor(fd);
    ::close(fd);
    if (error.is_failure())
    {
        ::unlink(m_sibling.c_str());
        m_sibling.clear();
        return error;
    }
    m_stream.attach_io(file.release(), true);
    m_open = true;
    return 0;
}

ZubError ExtractorOutputFile::commit()
{
    // Nothing to do after a failed open or an earlier commit or abandon.
    if (!m_open)
        return 0;
    if (is_replacing())
        m_stream.flush_io();
    ZubError error = m_stream.close_io();
    m_open = false;
    if (!is_replacing())
        return error;

    const ZubDescStr sibling(m_sibling.c_str(), ZUB_STR_END, ZubEnc::utf8);
    // The permission bits are set before the move, so the destination name never shows a file with
    // the sibling's 0600. Each step runs only if those before it succeeded.
    if (!error.is_failure() && ::chmod(m_sibling.c_str(), m_mode) != 0)
        error = ZubSystem::from_errno(sibling);
    if (!error.is_failure())
        error = ZubFileSystem::move(sibling,
                                    ZubDescStr(m_destination.c_str(), ZUB_STR_END, ZubEnc::utf8),
                                    true);
    if (error.is_failure())
    {
        // Keeps the description of the first failure pending across the clean-up.
        ZubErrorDescriptionSaver saved;
        ::unlink(m_sibling.c_str());
    }
    // Cleared after success too: the sibling's name is gone by then, and a later abandon or
    // discard must find nothing to remove.
    m_sibling.clear();
    return error;
}

void ExtractorOutputFile::abandon()
{
    ZubErrorDescriptionSaver saved;
    if (m_open)
        m_stream.close_io();
    m_open = false;
    if (is_replacing())
        ::unlink(m_sibling.c_str());
    m_sibling.clear();
}

void ExtractorOutputFile::discard()
{
    ZubErrorDescriptionSaver saved;
    // Read before abandon, which resets both m_open and m_sibling. After a commit m_open is false,
    // so a finished destination is not deleted.
    const bool written_in_place = m_open && !is_replacing();
    abandon();
    if (written_in_place)
        ::unlink(m_destination.c_str());
}
