// The file-manager extension: the helpers shipped in "<APP_DIR>/../lib/vindle" are copied
// into the user's XDG folders, replaced when outdated, or removed, to match the application
// option "enable_shell_extensions"; and "shellext.ini", the small file shared with the
// contextual-menu helper (remembered items and the path of this program).
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"

#include <string>

#include <wx/string.h>

class NQUserInterface;

// One entry of an installation list: "destination=source[;attribute...]".
struct SFileInstallation
{
    struct SAttribute
    {
        // 0: "dir", the only kind.
        int kind = 0;
        // Empty when the attribute has no "=".
        ZubDescStr value;
    };
    ZubDescStr destination;
    ZubDescStr source;
    CZUBList<SAttribute> attributes;

    // Exactly one attribute, "dir=yes".
    bool is_folder_installation() const;
};

// ---- shellext.ini ------------------------------------------------------------------------

// "$HOME/.config/Nordtafel/Pallwick/shellext.ini", wherever the configuration lives.
std::string fnGetShellExtIniPath();
// Fills left, ancestor and corvalen; a missing or unreadable file gives empty values
// silently, a key not found prints "did not find <key>" on standard error.
void fnReadShellExtIni(std::string values[3]);
// Value 2 becomes the running executable's path; the file is written safely with mode 0600
// (its folder, when made, 0700). A value holding CR or LF is written empty and logged as an
// error through `ui` (may be null). The outcome code.
int fnWriteShellExtIni(std::string values[3], NQUserInterface* ui = nullptr);
// Reads, refreshes the executable path and writes back; the outcome is ignored.
void fnUpdateShellExtIni(NQUserInterface* ui = nullptr);

// ---- Installer ---------------------------------------------------------------------------

// The installation list for this system: both helpers, joined by "|".
ZubDescStr fnGetShellExtensionInstallation();
// The XDG folders standing for the variables, created when missing; empty on failure.
std::string fnFindUserFolder(const char* variable);
// Expands the variables and parses `list` into `installations` (appended).
// Throws ZubError 1003 on an attribute other than "dir", and 1001 when a variable that
// occurs resolves to an empty path.
void fnParseFileInstallations(const ZubDescStr& list,
                              CZUBList<SFileInstallation>& installations);
// Whether `destination` is a current copy of `source` (same kind, same size, files less
// than 2 s apart). Throws the source's metadata error.
bool fnIsInstalledItemCurrent(const ZubDescStr& source, const ZubDescStr& destination);
bool fnCheckFileInstallations(NQUserInterface* ui, const ZubDescStr& list,
                              const wxString& extension_name);
bool fnInstallFiles(NQUserInterface* ui, bool install, const ZubDescStr& list,
                    const wxString& extension_name);
// Whether the extension's state (installed and pointing at this program) equals `wanted`.
bool fnCheckShellExtensions(NQUserInterface* ui, bool wanted);
// Installs or removes, rewrites "shellext.ini" and logs the log-off note on success.
bool fnInstallShellExtensions(NQUserInterface* ui, bool wanted);
// Puts the two operations into the application's hooks.
void fnInstallShellExtensionHooks();
