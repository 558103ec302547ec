/*
 * Builds the request address for the update service from a process-wide base address, the caller's
 * version data and platform facts read at each call. Settings and platform probe are shared by all
 * threads under one mutex and are copied out, so no lock is held during file checks or calls
 * through the probe. Every value is percent-encoded just before it is joined; the base address and
 * the keys go in as they are.
 */
#include "pallwick/common/src/services/NQUpdateCheck.h"

#include "Zub/zublin/platform/ZubSystem.h"
#include "pallwick/common/src/services/NQProgramLocation.h"
#include "pallwick/common/src/services/ZPLaunch.h"

#include <mutex>
#include <string>
#include <wx/filename.h>

namespace
{
// Guards both the settings and the probe. It is not recursive, so a function holding it must not
// call another one that takes it. Being a local static, it is built on first use, even from static
// initialisers.
std::mutex& settings_lock()
{
    static std::mutex lock;
    return lock;
}

SNQUpdateServiceSettings& settings()
{
    static SNQUpdateServiceSettings value;
    return value;
}

SNQPlatformProbe& probe()
{
    static SNQPlatformProbe value;
    return value;
}

std::string decimal(std::uint32_t value)
{
    return std::to_string(value);
}
} // namespace

SNQUpdateServiceSettings fnGetUpdateServiceSettings()
{
    std::lock_guard<std::mutex> guard(settings_lock());
    // The returned copy is complete before the guard releases the lock, so no caller sees a
    // half-replaced setting.
    return settings();
}

void fnSetUpdateServiceSettings(const SNQUpdateServiceSettings& value)
{
    std::lock_guard<std::mutex> guard(settings_lock());
    settings() = value;
}

void fnSetPlatformProbe(const SNQPlatformProbe& value)
{
    std::lock_guard<std::mutex> guard(settings_lock());
    probe() = value;
}

ZubDescStr fnPercentEncode(const ZubDescStr& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    // Unsigned, so a byte above 127 stays positive and `byte >> 4` gives an index from 0 to 15.
    for (const unsigned char byte : ZPLaunch::utf8_bytes(text))
    {
        // Plain ranges rather than the C library's letter test, whose answer can depend on the
        // locale.
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved)
            encoded += static_cast<char>(byte);
        else
        {
            encoded += '%';
            // A space (0x20) becomes "%20"; "é", bytes C3 A9, becomes "%C3%A9".
            encoded += hex[byte >> 4];
            encoded += hex[byte & 15];
        }
    }
    return ZPLaunch::utf8_text(encoded);
}

void fnGetPlatformAndPackaging(ZubDescStr& platform, std::uint32_t& os_major,
                               std::uint32_t& os_minor, std::uint32_t& toolkit_major,
                               std::uint32_t& toolkit_minor, ZubDescStr& packaging)
{
    SNQPlatformProbe seam;
    {
        std::lock_guard<std::mutex> guard(settings_lock());
        // Copied so that the probe function runs unlocked; it could otherwise deadlock by calling
        // one of the setters here.
        seam = probe();
    }
    // Preset so that a probe which leaves the kind alone ends in the default case.
    std::uint32_t kind = ZubSystem::EOsOther;
    os_major = 0;
    os_minor = 0;
    if (seam.os_version != nullptr)
        seam.os_version(kind, os_major, os_minor);
    else
        ZubSystem::get_os_version(kind, os_major, os_minor);
    toolkit_major = 0;
    toolkit_minor = 0;

    const auto set = [&](const char* id, const char* package)
    {
        platform = ZPLaunch::utf8_text(id);
        packaging = ZPLaunch::utf8_text(package);
    };
    switch (kind)
    {
    case ZubSystem::EOsWindowsNT:
    case ZubSystem::EOsWindows9x:
        set("WIN32", "innosetup");
        break;
    case ZubSystem::EOsLinux:
    {
        const wxString folder = seam.executable_folder.is_empty() ? fnGetExecutableFolder()
                                                                  : seam.executable_folder.to_wx();
        // Only Linux looks at the disk. With both marker files present "deb" wins; with neither
        // the package is "tbz".
        if (wxFileName::FileExists(folder + "/debian.packaging"))
            set("LINGTK2", "deb");
        else if (wxFileName::FileExists(folder + "/rpm.packaging"))
            set("LINGTK2", "rpm");
        else
            set("LINGTK2", "tbz");
        break;
    }
    case ZubSystem::EOsMacOSX:
        set("MACX", "dmgapp");
        break;
    case ZubSystem::EOsSolaris:
        set("SOLGTK2", "pkg.bz2");
        break;
    default:
        break;
    }
}

ZubDescStr fnBuildUpdateCheckUrl(const ZubDescStr& product_code, const ZubDescStr& major_version,
                                 const ZubDescStr& minor_version, const ZubDescStr& build_number,
                                 const ZubDescStr& installation_id, const ZubDate& install_date,
                                 const ZubDescStr& language, bool in_future)
{
    const ZubDescStr base = fnGetUpdateServiceSettings().base_address;
    // Leaving here also spares the platform probe and its file checks.
    if (base.is_empty())
        return ZubDescStr();

    ZubDescStr platform;
    ZubDescStr packaging;
    std::uint32_t os_major = 0, os_minor = 0, toolkit_major = 0, toolkit_minor = 0;
    fnGetPlatformAndPackaging(platform, os_major, os_minor, toolkit_major, toolkit_minor,
                              packaging);
    const std::string os_version = decimal(os_major) + "." + decimal(os_minor);
    // Version 0.0 stands for unknown and gives an empty value; 2.0 would give "2.0".
    const std::string toolkit_version = (toolkit_major != 0 || toolkit_minor != 0)
                                            ? decimal(toolkit_major) + "." + decimal(toolkit_minor)
                                            : std::string();
    const ZubDescStr install =
        install_date.is_null()
            ? ZubDescStr()
            : install_date.format(ZPLaunch::utf8_text("%Y/%m/%d %H:%M:%S"), true, false);

    // The array order is the order in the address. An empty value keeps its key, as in "install="
    // for a null date.
    const std::pair<const char*, ZubDescStr> pairs[] = {
        {"SID", product_code},
        {"vma", major_version},
        {"vmi", minor_version},
        {"b", build_number},
        {"GUID", installation_id},
        {"install", install},
        {"lg", language},
        {"PID", platform},
        {"PVer", ZPLaunch::utf8_text(os_version)},
        {"TKVer", ZPLaunch::utf8_text(toolkit_version)},
        {"in_future", ZPLaunch::utf8_text(in_future ? "yes" : "no")},
        {"packaging", packaging},
    };
    std::string address = ZPLaunch::utf8_bytes(base) + "/Support/soft_updates.asp?";
    bool first = true;
    for (const auto& [key, value] : pairs)
    {
        if (!first)
            address += '&';
        first = false;
        address += key;
        address += '=';
        // Encoding each value by itself keeps a "&" or "=" inside it from splitting the pair:
        // "a&b" is sent as "a%26b".
        address += ZPLaunch::utf8_bytes(fnPercentEncode(value));
    }
    return ZPLaunch::utf8_text(address);
}
