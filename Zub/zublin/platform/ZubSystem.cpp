// ZubSystem: errno mapping, the last-error slot, system information, Unicode
// normalisation through ICU (loaded on first use), and the small free helpers.
#include "Zub/zublin/platform/ZubSystem.h"

#include "Zub/zublib/text/ZubStringTools.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <string>
#include <strings.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>
#include <type_traits>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>
#include <unistd.h>
#include <vector>
#include <wx/app.h>
#include <wx/thread.h>
#include <wx/utils.h>

namespace
{
// Only single-threaded callers can rely on its value; the atomic keeps it well-defined.
std::atomic<int> g_last_error{0};

// The text's bytes when it is (or is taken as) UTF-8, else a converted copy's. Returns the
// conversion code (0 or a warning on success).
int utf8_bytes(const ZubDescStr& text, std::string& bytes)
{
    const EEncoding encoding = text.get_encoding();
    if (encoding == ZubEnc::utf8 || encoding == ZubEnc::unknown || text.is_empty())
    {
        bytes.assign(reinterpret_cast<const char*>(text.get_data()), text.get_byte_length());
        return 0;
    }
    ZubDescStr copy(text);
    const int code = copy.convert_to(ZubEnc::utf8, true);
    if (code >= 1000)
        return code;
    bytes.assign(reinterpret_cast<const char*>(copy.get_data()), copy.get_byte_length());
    return code;
}

ZubDescStr utf8_text(const char* bytes, std::size_t length)
{
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(bytes), length, ZubEnc::utf8);
}

// ICU's exported names carry its version unless renaming is disabled.
#if U_DISABLE_RENAMING
#define ZUB_ICU_SYMBOL(name) #name
#else
#define ZUB_ICU_SYMBOL(name) #name "_" U_ICU_VERSION_SHORT
#endif

// The ICU functions normalisation uses, from ICU's common library, loaded at the first
// normalisation: most runs normalise nothing, and loading ICU with its data library is a
// sizeable part of a console run's start-up. All null when the library or one of them
// cannot be found. The library stays loaded.
struct SIcuFunctions
{
    decltype(&u_strFromUTF8) from_utf8 = nullptr;
    decltype(&u_strToUTF8) to_utf8 = nullptr;
    decltype(&unorm2_normalize) normalize = nullptr;
    decltype(&unorm2_getNFDInstance) nfd = nullptr;
    decltype(&unorm2_getNFKDInstance) nfkd = nullptr;
    decltype(&unorm2_getNFCInstance) nfc = nullptr;
    decltype(&unorm2_getNFKCInstance) nfkc = nullptr;
};

const SIcuFunctions* icu_functions()
{
    static const SIcuFunctions* const loaded = []() -> const SIcuFunctions* {
        void* library = dlopen("libicuuc.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return nullptr;
        static SIcuFunctions functions;
        bool found = true;
        const auto resolve = [library, &found](auto& pointer, const char* name) {
            pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(library, name));
            found = found && pointer != nullptr;
        };
        resolve(functions.from_utf8, ZUB_ICU_SYMBOL(u_strFromUTF8));
        resolve(functions.to_utf8, ZUB_ICU_SYMBOL(u_strToUTF8));
        resolve(functions.normalize, ZUB_ICU_SYMBOL(unorm2_normalize));
        resolve(functions.nfd, ZUB_ICU_SYMBOL(unorm2_getNFDInstance));
        resolve(functions.nfkd, ZUB_ICU_SYMBOL(unorm2_getNFKDInstance));
        resolve(functions.nfc, ZUB_ICU_SYMBOL(unorm2_getNFCInstance));
        resolve(functions.nfkc, ZUB_ICU_SYMBOL(unorm2_getNFKCInstance));
        return found ? &functions : nullptr;
    }();
    return loaded;
}

const UNormalizer2* normalizer_of(const SIcuFunctions& icu, int form, UErrorCode& status)
{
    switch (form)
    {
    case ZubSystem::ENormalizationNFD:
        return icu.nfd(&status);
    case ZubSystem::ENormalizationNFKD:
        return icu.nfkd(&status);
    case ZubSystem::ENormalizationNFC:
        return icu.nfc(&status);
    case ZubSystem::ENormalizationNFKC:
        return icu.nfkc(&status);
    default:
        return nullptr;
    }
}
} // namespace

// ---- System errors ------------------------------------------------------------------

int ZubSystem::map_system_error(int error_number) noexcept
{
    // By symbolic name, so that the table holds on any POSIX system. Where two names share
    // a value (EOPNOTSUPP and ENOTSUP on Linux) the listed one answers.
    switch (error_number)
    {
    case EPERM:
        return 1006;
    case ENOENT:
        return 1064;
    case EINTR:
        return 1022;
    case EBADF:
        return 1019;
    case ENOMEM:
    case ENOBUFS:
        return 1024;
    case EACCES:
        return 1025;
    case EBUSY:
        return 1027;
    case EEXIST:
        return 1049;
    case ENOTDIR:
    case EISDIR:
        return 1040;
    case EINVAL:
        return 1023;
    case ENFILE:
    case EMFILE:
        return 1110;
    case ERANGE:
    case EOVERFLOW:
        return 1005;
    case EAGAIN:
        return 1032;
    case EILSEQ:
        return 1098;
    case EINPROGRESS:
        return 1033;
    case EALREADY:
        return 1048;
    case EMSGSIZE:
        return 1057;
    case ENOTSUP:
        return 1091;
    case EADDRINUSE:
        return 1056;
    case ENETUNREACH:
        return 1055;
    case EISCONN:
        return 1046;
    case ENOTCONN:
        return 1047;
    case ETIMEDOUT:
    case ETIME:
        return 1030;
    case ECONNREFUSED:
        return 1054;
    case ENAMETOOLONG:
        return 1035;
    case ENOSYS:
        return 1002;
    case ECANCELED:
        return 1004;
    case ENODATA:
        return 1039;
    default:
        return 1001;
    }
}

ZubError ZubSystem::from_errno(int error_number, const ZubDescStr& item)
{
    return ZubError::from_system_error(map_system_error(error_number), item);
}

int ZubSystem::set_last_error_from_errno() noexcept
{
    return set_last_error(map_system_error(errno));
}

int ZubSystem::set_last_error(int code) noexcept
{
    g_last_error.store(code, std::memory_order_relaxed);
    return code;
}

int ZubSystem::clear_last_error() noexcept
{
    return set_last_error(0);
}

int ZubSystem::get_last_error() noexcept
{
    return g_last_error.load(std::memory_order_relaxed);
}

// ---- System information -------------------------------------------------------------

// The kernel's own answer, as `uname -s`, `uname -r` and `uname -m` print it, read without
// starting those programs (wxWidgets runs them through a shell on every call).
ZubError ZubSystem::get_os_version(std::uint32_t& kind, std::uint32_t& major, std::uint32_t& minor)
{
    // wxWidgets' values when the release cannot be read: -1, and an unknown kind.
    int major_version = -1;
    int minor_version = -1;
    kind = EOsOther;
    struct utsname names;
    if (uname(&names) == 0)
    {
        if (std::sscanf(names.release, "%d.%d", &major_version, &minor_version) != 2)
            major_version = minor_version = -1;
        if (strcasecmp(names.sysname, "Linux") == 0)
            kind = EOsLinux;
        else if (strcasecmp(names.sysname, "Darwin") == 0)
            kind = EOsMacOSX;
        else if (strcasecmp(names.sysname, "SunOS") == 0)
            kind = EOsSolaris;
    }
    major = static_cast<std::uint32_t>(major_version);
    minor = static_cast<std::uint32_t>(minor_version);
    return 0;
}

ZubSystem::ProcessorCountSource ZubSystem::online_processor_source = nullptr;

long ZubSystem::query_online_processors()
{
    return online_processor_source ? online_processor_source() : sysconf(_SC_NPROCESSORS_ONLN);
}

std::int32_t ZubSystem::get_online_processor_count()
{
    const long count = query_online_processors();
    if (count < 1)
        return 1;
    return count > INT32_MAX ? INT32_MAX : std::int32_t(count);
}

ZubError ZubSystem::get_os_description(ZubDescStr& description)
{
    struct utsname names;
    if (uname(&names) != 0)
    {
        description = ZubDescStr();
        return 0;
    }
    const std::string text = std::string(names.sysname) + " " + names.release + " " + names.machine;
    description = ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
    return 0;
}

ZubError ZubSystem::get_host_name(ZubDescStr& name)
{
    const wxString host = wxGetHostName().BeforeFirst('.');
    name = ZubDescStr(host, ZubEnc::utf8);
    return 0;
}

ZubError ZubSystem::get_local_addresses(CZUBList<ZubDescStr>& addresses, bool ipv6)
{
    if (ipv6)
    {
        ZubError::clear_thread_description();
        return 1002;
    }
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
    {
        const int error_number = errno;
        ZubError::clear_thread_description();
        return map_system_error(error_number);
    }
    addresses.Empty();
    int code = 0;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next)
    {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        in_addr address;
        std::memcpy(&address, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr,
                    sizeof address);
        char text[INET_ADDRSTRLEN];
        if (!inet_ntop(AF_INET, &address, text, sizeof text))
            continue;
        try
        {
            addresses.AddTail(utf8_text(text, std::strlen(text)));
        }
        catch (...)
        {
            code = 1024;
            break;
        }
    }
    freeifaddrs(interfaces);
    if (code == 0 && addresses.is_empty())
        code = 1064;
    if (code != 0)
        ZubError::clear_thread_description();
    return code;
}

ZubError ZubSystem::get_environment_variable(const ZubDescStr& name, ZubDescStr& value)
{
    std::string system_name;
    const int code = utf8_bytes(name, system_name);
    if (code >= 1000)
    {
        ZubError::clear_thread_description();
        return code;
    }
    // A name holding "=" or a zero byte names no variable.
    const char* found = system_name.find_first_of(std::string_view("=\0", 2)) == std::string::npos
                            ? std::getenv(system_name.c_str())
                            : nullptr;
    if (!found)
    {
        ZubError::clear_thread_description();
        return 1064;
    }
    value = utf8_text(found, std::strlen(found));
    return 0;
}

ZubError ZubSystem::normalize_unicode(ZubDescStr& text, int form)
{
    const SIcuFunctions* icu = icu_functions();
    if (icu == nullptr)
    {
        ZubError::clear_thread_description();
        return 1001;
    }
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = normalizer_of(*icu, form, status);
    if (!normalizer)
    {
        ZubError::clear_thread_description();
        return U_FAILURE(status) ? 1001 : 1023;
    }
    std::string utf8;
    int code = utf8_bytes(text, utf8);
    if (code >= 1000)
    {
        ZubError::clear_thread_description();
        return code;
    }
    if (utf8.empty())
        return 0;
    if (utf8.size() > static_cast<std::size_t>(INT32_MAX / 4))
    {
        ZubError::clear_thread_description();
        return 1024;
    }

    // UTF-8 -> UTF-16 -> normalised UTF-16 -> UTF-8; a UTF-16 text has at most as many
    // units as the UTF-8 text has bytes.
    std::vector<UChar> source(utf8.size());
    int32_t source_length = 0;
    icu->from_utf8(source.data(), static_cast<int32_t>(source.size()), &source_length, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status))
    {
        // Bytes that are no UTF-8 cannot be normalised; they are left alone.
        ZubError::clear_thread_description();
        return status == U_INVALID_CHAR_FOUND ? 1098 : 1001;
    }
    std::vector<UChar> result(static_cast<std::size_t>(source_length) + 16);
    int32_t result_length =
        icu->normalize(normalizer, source.data(), source_length, result.data(),
                       static_cast<int32_t>(result.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR)
    {
        status = U_ZERO_ERROR;
        result.resize(static_cast<std::size_t>(result_length));
        result_length = icu->normalize(normalizer, source.data(), source_length, result.data(),
                                         result_length, &status);
    }
    if (U_FAILURE(status))
    {
        ZubError::clear_thread_description();
        return status == U_MEMORY_ALLOCATION_ERROR ? 1024 : 1001;
    }
    int32_t out_length = 0;
    icu->to_utf8(nullptr, 0, &out_length, result.data(), result_length, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING)
        status = U_ZERO_ERROR;
    std::string out(static_cast<std::size_t>(out_length), '\0');
    icu->to_utf8(out.data(), out_length, &out_length, result.data(), result_length, &status);
    if (U_FAILURE(status))
    {
        ZubError::clear_thread_description();
        return 1001;
    }

    ZubDescStr normalised;
    try
    {
        normalised = utf8_text(out.data(), out.size());
    }
    catch (...)
    {
        ZubError::clear_thread_description();
        return 1024;
    }
    // Back to the text's encoding when it can hold the result; UTF-8 otherwise (an NFD
    // text in a single-byte code page, for instance).
    const EEncoding encoding = text.get_encoding();
    if (encoding != ZubEnc::utf8 && encoding != ZubEnc::unknown)
    {
        ZubDescStr back(normalised);
        code = back.convert_to(encoding, true);
        if (code < 1000)
            normalised = back;
        ZubError::clear_thread_description();
    }
    text = normalised;
    return 0;
}

ZubDescStr ZubSystem::escape_for_shell(const ZubDescStr& text)
{
    return shell_escape_minimal(text);
}

// ---- Free helpers ---------------------------------------------------------------------

void fnSleepMilliseconds(std::uint32_t milliseconds)
{
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}

int fnWriteAll(int descriptor, const void* data, std::size_t count)
{
    const auto* cursor = static_cast<const char*>(data);
    while (count > 0)
    {
        const ssize_t written = ::write(descriptor, cursor, count);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return ENOSPC;
        cursor += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

bool fnYieldEvents()
{
    // Only the main thread of a program with an application object runs an event loop.
    if (!wxTheApp || !wxThread::IsMain())
        return false;
    return wxTheApp->Yield(true);
}

void fnFillMemory(void* buffer, int value, std::size_t length)
{
    if (length)
        std::memset(buffer, value, length);
}
