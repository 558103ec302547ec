// The item task's run: the side checks, the byte comparison and the end announcement.
#include "pallwick/vindle/src/folderdocument/ZPVDItemComparisonTask.h"

#include "Zub/zublib/core/ZubDataSet.h"
#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"
#include "Zub/zublin/platform/ZubSystem.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Owns one file descriptor and closes it on destruction, so every early return below releases what
// was opened. Copying is deleted because two owners would close the same number twice; 0 is a
// valid descriptor, hence -1 for none.
struct SDescriptor
{
    int fd = -1;
    SDescriptor() = default;
    SDescriptor(const SDescriptor&) = delete;
    SDescriptor& operator=(const SDescriptor&) = delete;
    ~SDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

ZubDescStr role_label(std::int32_t folder_role)
{
    return fnE3WayDifferentiationRole_to_label(folder_role);
}

// Opens a local side without blocking; 1040 naming the role when it is no regular file.
ZubDescriptiveError open_regular(const std::string& path, std::int32_t folder_role,
                                 SDescriptor& file, struct stat& status)
{
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait here, before its type can
    // be tested. O_NOCTTY keeps a terminal device from becoming the controlling terminal.
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0)
        return ZubDescriptiveError(ZubSystem::from_errno(errno, ZubDescStr(wxString::FromUTF8(path))));
    // The type comes from fstat on the open descriptor, so it describes the object actually
    // opened, even if the path is renamed meanwhile.
    if (!S_ISREG(status.st_mode))
        return ZubDescriptiveError(
            1040, ZubDescStr(ZubError::get_message(1040)) +
                      ZubDescStr(wxString::FromUTF8(": " + path + " (")) +
                      role_label(folder_role) + ZubDescStr(wxT(")")));
    // Regular: reads may block again as usual.
    ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
    return ZubDescriptiveError();
}

// Reads up to `size` bytes; false on a read error (errno kept).
bool read_block(int fd, unsigned char* buffer, std::size_t size, std::size_t& got)
{
    got = 0;
    // A read may deliver less than asked before the end of the file. Filling the block keeps the
    // sides aligned, so a count below `size` means the end: 600000 bytes come as 262144, 262144
    // and 75712.
    while (got < size)
    {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n < 0)
        {
            // An interrupted call delivered nothing, so the same position is read again.
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    return true;
}
} // namespace

ZubDescriptiveError ZPVDItemComparisonTask::check_sides() const
{
    for (int side = 0; side < 4; ++side)
    {
        if (local_paths[side].empty())
            continue;
        SDescriptor file;
        struct stat status;
        ZubDescriptiveError error = open_regular(local_paths[side], folder_roles[side], file, status);
        if (error.code() >= 1000)
            return error;
    }
    return ZubDescriptiveError();
}

// Equality is reported through m_identical alone: sides that differ return no error, and a code of
// 1000 or more means that the comparison could not be finished.
ZubDescriptiveError ZPVDItemComparisonTask::compare_bytes()
{
    m_identical = false;
    SDescriptor files[4];
    // Compacts the mapped sides: with only roles 0 and 2 local, `order` starts 0, 2 and `count` is
    // 2.
    int order[4];
    int count = 0;
    off_t size = -1;
    bool sizes_differ = false;
    for (int side = 0; side < 4; ++side)
    {
        if (local_paths[side].empty())
            continue;
        struct stat status;
        ZubDescriptiveError error = open_regular(local_paths[side], folder_roles[side], files[side], status);
        if (error.code() >= 1000)
            return error;
        // Read once from start to end: the kernel may read ahead further (a file of one
        // block is left without the extra call).
        if (std::uint64_t(status.st_size) > block_size)
            ::posix_fadvise(files[side].fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        // The flag is kept instead of returning at once, so the remaining sides are still opened
        // and a later one that is no regular file gives its error.
        if (size >= 0 && status.st_size != size)
            sizes_differ = true;
        size = status.st_size;
        order[count++] = side;
    }
    // Different sizes settle the answer without reading, and a single side has nothing to be
    // compared with; m_identical stays false in both cases.
    if (count < 2 || sizes_differ)
        return ZubDescriptiveError();
    // One pair of blocks per worker thread, reused by every task it runs.
    thread_local std::unique_ptr<unsigned char[]> buffers;
    if (!buffers)
        buffers.reset(new unsigned char[2 * block_size]);
    unsigned char* first = buffers.get();
    unsigned char* other = first + block_size;
    for (;;)
    {
        // Cancelling is noticed once per round, that is, after at most one block of each side.
        if (!m_ui.continue_work)
            return ZubDescriptiveError(ZubError(1004));
        std::size_t got_first = 0;
        if (!read_block(files[order[0]].fd, first, block_size, got_first))
            return ZubDescriptiveError(ZubSystem::from_errno(errno, ZubDescStr(wxString::FromUTF8(local_paths[order[0]]))));
        // Comparing each further side with the first is enough, since sides equal to the first
        // equal one another.
        for (int i = 1; i < count; ++i)
        {
            std::size_t got = 0;
            if (!read_block(files[order[i]].fd, other, block_size, got))
                return ZubDescriptiveError(ZubSystem::from_errno(errno, ZubDescStr(wxString::FromUTF8(local_paths[order[i]]))));
            // The counts are tested first: a file whose length changed since fstat gives unequal
            // counts, and memcmp never looks at bytes left from an earlier round.
            if (got != got_first || std::memcmp(first, other, got) != 0)
                return ZubDescriptiveError();
        }
        // The counts are equal here, so a short block ends all sides together. A file of exactly
        // 262144 bytes needs a second round that reads 0; empty files end in the first round as
        // identical.
        if (got_first < block_size)
            break;
    }
    m_identical = true;
    return ZubDescriptiveError();
}

void ZPVDItemComparisonTask::fill_identical_summary(ZubDataSet& summary) const
{
    fill_summary(summary, true);
}

void ZPVDItemComparisonTask::fill_different_summary(ZubDataSet& summary) const
{
    fill_summary(summary, false);
}

// An identical couple 2 sets 20003 to 1, 20001 to 0 and 29900 to 0; a different one sets 20003 to
// 0 and 20001 to 1 and leaves 29900 alone. Couples with an unmapped side are not touched.
void ZPVDItemComparisonTask::fill_summary(ZubDataSet& summary, bool identical) const
{
    summary.set_profile(ZPVindleFoldersDocument::get_all_types_statistics_profile());
    static constexpr int pairs[3][2] = {{2, 0}, {2, 1}, {0, 1}};
    for (const auto& pair : pairs)
    {
        if (local_paths[pair[0]].empty() || local_paths[pair[1]].empty())
            continue;
        // Changed and unchanged read the same in both directions, so the answer in `reversed` is
        // not used.
        bool reversed = false;
        const std::uint32_t couple =
            std::uint32_t(fnE3WayDifferentiationCouple_from_roles(pair[0], pair[1], reversed));
        summary.set_value(couple * fstat_couple_stride + fstat_couple_unchanged, identical ? 1 : 0);
        summary.set_value(couple * fstat_couple_stride + fstat_couple_changed, identical ? 0 : 1);
        if (identical)
            summary.set_value(couple * fstat_couple_stride + 9900, 0);
    }
}

void ZPVDItemComparisonTask::run(bool threaded, bool& again, ZubRunnableBreaker* breaker)
{
    again = false;
    if (bytes_only)
    {
        // Each side opened once, checked, and read to its end at most once.
        m_outcome = compare_bytes();
        announce_end();
        return;
    }
    m_outcome = check_sides();
    if (m_outcome.code() >= 1000)
    {
        // The base run is not reached on this path, so the end has to be announced here or the
        // watchers would never hear of it.
        announce_end();
        return;
    }
    // The base announces the end itself.
    ZPVindleComparisonTask::run(threaded, again, breaker);
}

void ZPVDItemComparisonTask::announce_end()
{
    // Marked finished before anyone is told, so a watcher called directly already sees the
    // finished state.
    set_task_finished();
    if (m_app)
        notify_watchers_async(m_app, ZubRunnableEvent());
    else
        notify_watchers(ZubRunnableEvent());
}
