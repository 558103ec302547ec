// The invalid-character error and its one-per-process debug report.
#include "Zub/zublib/text/ZubInvalidCharacterReport.h"

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubTranslate.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <vector>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

namespace
{
// Bytes of context the report keeps before the failing position.
constexpr std::uint32_t k_report_context = 4096;
// Bytes the message shows.
constexpr std::uint32_t k_message_context = 512;

// Shared by every call of raise, whatever its kind or buffer, so one report at most is completed
// per process.
std::once_flag g_report_once;
// Set once, never freed: errors raised during static destruction still name it.
std::atomic<const std::string*> g_folder{nullptr};

std::string temporary_folder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    // The size test keeps the root folder: "/tmp//" becomes "/tmp", but "/" stays "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string report_text(const char* kind, const std::uint8_t* buffer, std::uint32_t position)
{
    std::string text = "Invalid character report\n";
    char line[128];
    std::snprintf(line, sizeof line, "kind: %s\nprocess: %ld\ntime: %ld\nposition: %u\n", kind,
                  static_cast<long>(getpid()), static_cast<long>(std::time(nullptr)), position);
    text += line;

    // Testing before subtracting prevents unsigned wrap-around near the start. Position 5000
    // starts at 904, position 100 at 0.
    const std::uint32_t first = position > k_report_context ? position - k_report_context : 0;
    text += "\nbytes before the position:\n";
    for (std::uint32_t row = first; row < position; row += 16)
    {
        std::snprintf(line, sizeof line, "%08X:", row);
        text += line;
        // The second bound cuts the last row short, so the byte at the position itself is never
        // read: position 20 prints rows of 16 and 4 bytes.
        for (std::uint32_t i = row; i < row + 16 && i < position; ++i)
        {
            std::snprintf(line, sizeof line, " %02X", buffer[i]);
            text += line;
        }
        text += '\n';
    }

    text += "\nstack:\n";
    void* frames[64];
    const int count = backtrace(frames, 64);
    // The symbols come as one allocated block, so a single free releases the array and its
    // strings. When that allocation fails, the stack section just stays empty.
    if (char** symbols = backtrace_symbols(frames, count))
    {
        for (int i = 0; i < count; ++i)
            (text += symbols[i]) += '\n';
        std::free(symbols);
    }
    return text;
}

// Makes a private folder and writes the compressed report into it (mode 0600). Returns
// the folder, or the temporary folder itself when no private folder could be made.
std::string write_report(const char* kind, const std::uint8_t* buffer, std::uint32_t position)
{
    const std::string parent = temporary_folder();
    std::string pattern = parent + "/vindle-report-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated array.
    path.push_back('\0');
    if (!mkdtemp(path.data())) // mkdtemp creates the folder with mode 0700
        return parent;
    const std::string folder = path.data();

    const std::string archive = folder + "/invalid-character.zip";
    const int fd = open(archive.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // The folder is still returned when the archive cannot be created, so a folder named in the
    // message may be empty.
    if (fd < 0)
        return folder;
    wxFileOutputStream file(fd); // owns and closes fd
    // Declared after the file stream it writes to, so it is destroyed first.
    wxZipOutputStream zip(file);
    const std::string text = report_text(kind, buffer, position);
    if (zip.PutNextEntry("report.txt"))
        zip.Write(text.data(), text.size());
    // Closing writes the archive's central directory, without which readers could not open the
    // file.
    zip.Close();
    return folder;
}
} // namespace

std::string ZubInvalidCharacterReport::dump_bytes(const std::uint8_t* buffer,
                                                  std::uint32_t position)
{
    const std::uint32_t first = position > k_message_context ? position - k_message_context : 0;
    std::string dump;
    // An upper bound of two digits and a space per byte; bytes below 16 print one digit, so 0x0A
    // becomes "A ".
    dump.reserve(3 * (position - first));
    char hex[4];
    for (std::uint32_t i = first; i < position; ++i)
    {
        std::snprintf(hex, sizeof hex, "%X ", buffer[i]);
        dump += hex;
    }
    return dump;
}

void ZubInvalidCharacterReport::raise(const char* kind, const std::uint8_t* buffer,
                                      std::uint32_t position)
{
    // Threads arriving during the first report wait here until the folder is known. Later calls
    // skip the block and name that same folder, although the report there describes the first
    // failure. Should the block throw, the flag stays unset and the next call tries again.
    std::call_once(g_report_once,
                   [&]
                   {
                       // The release store pairs with the acquire load in get_folder, so a reader
                       // that sees the pointer also sees the finished string.
                       g_folder.store(new std::string(write_report(kind, buffer, position)),
                                      std::memory_order_release);
                   });
    // Built on each call, so the message shows this failure's own bytes even when the report
    // belongs to an earlier one.
    const std::string dump = dump_bytes(buffer, position);
    const std::string folder = get_folder();
    // The placeholders are numbered by argument, not by their place in the sentence: $0 is the
    // dump, $1 the folder and $2 the kind.
    const ZubDescStr message =
        zub_translate("invalid $2 character found, at end of '$0', a dump was generated in "
                      "folder $1",
                      zub_catalog_domain)
            .parameterize(3, ZubDescStr(dump.data(), dump.size(), ZubEnc::us_ascii),
                          ZubDescStr(folder.data(), folder.size(), ZubEnc::utf8),
                          ZubDescStr(kind, ZUB_STR_END, ZubEnc::us_ascii));
    throw ZubError(1023, message);
}

std::string ZubInvalidCharacterReport::get_folder()
{
    const std::string* folder = g_folder.load(std::memory_order_acquire);
    return folder ? *folder : std::string();
}
