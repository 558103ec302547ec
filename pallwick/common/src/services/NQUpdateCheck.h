// NQUpdateCheck: the address with which the program asks the maker's update service whether
// a newer version exists, and the platform and package type it reports.
#pragma once

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

// The update service's settings. An empty base address means no update check at all: no
// address is built and no request is made. Both are plain texts (UTF-8).
struct SNQUpdateServiceSettings
{
    // Scheme and host of the service, without a trailing "/"; empty by default.
    ZubDescStr base_address;
    // The short upper-case word naming the product line to the service.
    ZubDescStr product_code = ZubDescStr("VND", 3, ZubEnc::utf8);
};

// The process-wide settings (a copy) and their replacement. Any thread (one lock).
SNQUpdateServiceSettings fnGetUpdateServiceSettings();
void fnSetUpdateServiceSettings(const SNQUpdateServiceSettings& settings);

// The request address (UTF-8): the base address of the settings, "/Support/soft_updates.asp",
// "?" and twelve "key=value" pairs joined by "&" in the order SID, vma, vmi, b, GUID,
// install, lg, PID, PVer, TKVer, in_future, packaging. Each value is percent-encoded (its
// UTF-8 bytes, the unreserved characters A-Z a-z 0-9 "-" "." "_" "~" kept, others "%XX" in
// upper case). `install_date`: written "%Y/%m/%d %H:%M:%S" in UTC, empty when null.
// `in_future` gives "yes" or "no". An empty text while the base address setting is empty.
// Cannot fail. Any thread.
ZubDescStr fnBuildUpdateCheckUrl(const ZubDescStr& product_code, const ZubDescStr& major_version,
                                 const ZubDescStr& minor_version, const ZubDescStr& build_number,
                                 const ZubDescStr& installation_id, const ZubDate& install_date,
                                 const ZubDescStr& language, bool in_future);

// The platform identifier, the operating-system version, the toolkit version (always 0.0)
// and the package type, by the system kind: Windows "WIN32"/"innosetup", Linux "LINGTK2" and
// "deb", "rpm" or "tbz" by the marker file "debian.packaging" or "rpm.packaging" in the
// executable's folder (the first found decides), Mac OS X "MACX"/"dmgapp", Solaris
// "SOLGTK2"/"pkg.bz2"; any other kind leaves `platform` and `packaging` unchanged (callers
// pass them empty).
void fnGetPlatformAndPackaging(ZubDescStr& platform, std::uint32_t& os_major,
                               std::uint32_t& os_minor, std::uint32_t& toolkit_major,
                               std::uint32_t& toolkit_minor, ZubDescStr& packaging);

// Test seam: the system information fnGetPlatformAndPackaging reads. Null `os_version`
// restores ZubSystem::get_os_version; an empty `executable_folder` restores
// fnGetExecutableFolder.
struct SNQPlatformProbe
{
    using OsVersion = void (*)(std::uint32_t& kind, std::uint32_t& major, std::uint32_t& minor);
    OsVersion os_version = nullptr;
    ZubDescStr executable_folder;
};
void fnSetPlatformProbe(const SNQPlatformProbe& probe);

// `text`'s UTF-8 bytes percent-encoded as fnBuildUpdateCheckUrl encodes values.
ZubDescStr fnPercentEncode(const ZubDescStr& text);
