// ZubSystem: the mapping of system error numbers to ZubError codes, the last-error slot,
// and system information (kind and version, host, addresses, environment, encodings,
// Unicode normalisation), with a few small free helpers.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubSystemEncoding.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>

// Static functions; the encodings (`get_filesystem_encoding`, `get_ansi_encoding`,
// `get_locale_encoding`) come from ZubSystemEncoding.
//
// Threads: every function may run on any thread. The last-error slot is one atomic
// integer shared by the process: its value only means something to single-threaded callers.
//
// Failure: functions returning ZubError give 0 or a code of 1000 and above; none throws
// unless stated.
class ZubSystem : public ZubSystemEncoding
{
public:
    // Operating-system kinds of `get_os_version`.
    enum EOsKind : std::uint32_t
    {
        EOsWindowsNT = 0,
        EOsWindows9x = 1,
        EOsLinux = 2,
        EOsMacOSX = 3,
        EOsBSD = 4, // reserved: never produced
        EOsOther = 6,
        EOsSolaris = 7
    };

    // Unicode normalisation forms of `normalize_unicode`.
    enum ENormalizationForm
    {
        ENormalizationNFD = 0,
        ENormalizationNFKD = 1,
        ENormalizationNFC = 2,
        ENormalizationNFKC = 3
    };

    // ---- System errors ------------------------------------------------------------

    // The ZubError code of the current errno (see the table in ZubSystem.cpp): ENOENT 1064,
    // EEXIST 1049, EACCES 1025, ...; every unlisted value, 0 included, gives 1001.
    // Reads errno only; call it right after the failing call.
    static int map_system_error() noexcept { return map_system_error(errno); }
    // The same for a given error number (captured earlier by the caller).
    static int map_system_error(int error_number) noexcept;
    // `ZubError::from_system_error (map_system_error (error_number), item)`: a failure is
    // described "System error ($0) for item $1" with the code's message and the item.
    static ZubError from_errno(int error_number, const ZubDescStr& item);
    // The same for the current errno.
    static ZubError from_errno(const ZubDescStr& item) { return from_errno(errno, item); }

    // Maps errno, stores the code in the last-error slot and returns it.
    static int set_last_error_from_errno() noexcept;
    // Stores `code` in the slot and returns it.
    static int set_last_error(int code) noexcept;
    // Stores 0 in the slot; returns 0.
    static int clear_last_error() noexcept;
    // The value last stored in the slot (0 initially).
    static int get_last_error() noexcept;

    // ---- System information ---------------------------------------------------------

    // The processors online (`sysconf(_SC_NPROCESSORS_ONLN)`, or the test source when one is
    // set), at least 1 when the answer is 0 or an error.
    using ProcessorCountSource = long (*)();
    static std::int32_t get_online_processor_count();
    // The raw answer the count starts from (the system's unless a test source is set).
    static long query_online_processors();
    // Replaces the system's answer (null: the system again); for tests, before threads use it.
    static ProcessorCountSource online_processor_source;

    // Kind (EOsKind, as wxWidgets identifies the system: 2 on Linux) and the major and minor
    // version of the kernel's release as wxWidgets reads them (all ones when unreadable);
    // from uname(2), starting no program; always 0.
    static ZubError get_os_version(std::uint32_t& kind, std::uint32_t& major, std::uint32_t& minor);
    // True for the Windows kinds 0 and 1.
    static bool is_windows(std::uint32_t kind) noexcept { return kind == 0 || kind == 1; }
    // The operating system as wxWidgets describes it: "<name> <release> <machine>" as
    // `uname -s -r -m` prints them (UTF-8), from uname(2), starting no program; 0.
    static ZubError get_os_description(ZubDescStr& description);
    // The host name as wxWidgets gives it, cut at its first "." (UTF-8); 0.
    static ZubError get_host_name(ZubDescStr& name);
    // Empties `addresses` and adds the dotted IPv4 address of each interface that is up,
    // loopback excluded, in the system's order. `ipv6` gives 1002 at once (unsupported);
    // no address gives 1064; the interfaces cannot be read: the mapped errno.
    static ZubError get_local_addresses(CZUBList<ZubDescStr>& addresses, bool ipv6);
    // The value of the environment variable (bytes as they are, tagged 65001) and 0; an
    // unset name gives 1064 (value unchanged); a name that cannot be converted to UTF-8
    // gives its conversion code.
    static ZubError get_environment_variable(const ZubDescStr& name, ZubDescStr& value);

    // The comparison mode of file names: 0 (exact) here.
    static int get_file_name_comparison_mode() noexcept { return 0; }

    // Replaces `text` by its normalisation in `form` (ENormalizationForm, ICU's
    // normalizers); the result is in the text's encoding (UTF-8 when the text was untagged).
    // 1023 for another form; a conversion code for text that cannot be converted; 1024
    // when memory runs out; else 0. The text is unchanged on failure.
    static ZubError normalize_unicode(ZubDescStr& text, int form);

    // `shell_escape_minimal`: a backslash before each space, backslash, apostrophe, double
    // quote, TAB and LF, so that a shell-like command-line splitter reads it as one word.
    // Throws as `shell_escape_minimal` does.
    static ZubDescStr escape_for_shell(const ZubDescStr& text);
};

// Sleeps `milliseconds` (a microsecond sleep of milliseconds x 1000, resumed after signals).
void fnSleepMilliseconds(std::uint32_t milliseconds);
// Writes the `count` bytes at `data` to the descriptor, unbuffered, writing again after
// partial writes and interrupting signals. 0, or the errno of the write that failed (ENOSPC
// for one that took nothing); the bytes before it were written.
int fnWriteAll(int descriptor, const void* data, std::size_t count);
// Lets the GUI event loop process the pending events once; harmless without one (false).
// Main thread only.
bool fnYieldEvents();
// `memset` of `length` bytes of `buffer` with `value`.
void fnFillMemory(void* buffer, int value, std::size_t length);
