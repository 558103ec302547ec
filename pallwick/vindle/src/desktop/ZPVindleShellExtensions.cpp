/*
 * Installs, checks and removes the file-manager integration in the user's data folders, and keeps
 * shellext.ini pointing at the running program. One coded list describes the items;
 * fnParseFileInstallations() expands its variables and splits it for both the check and the
 * installer. The installer then rewrites the ini file with the current executable path, which the
 * check compares later. The application reaches both through the hooks set by
 * fnInstallShellExtensionHooks(). Codes from 1000 up are failures, returned by some functions and
 * thrown as ZubError by others.
 */
#include "pallwick/vindle/src/desktop/ZPVindleShellExtensions.h"

#include "Zub/zublib/core/CZUBFileTree.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublin/platform/ALFindFileData.h"
#include "Zub/zublin/platform/ZubFileCopy.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/services/NQProgramLocation.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/config/ZPSafeFileSave.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <wx/datetime.h>
#include <wx/utils.h>

namespace
{
const char* const vindle_domain = "nordtafel-pallwick-vindle";

wxString translated(const char* text)
{
    return zub_translate(text, vindle_domain).to_wx();
}

ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// Paths and lists are cut as UTF-8 bytes. The separators searched for are ASCII, so a match never
// falls inside a multi-byte character.
std::string bytes(const ZubDescStr& text)
{
    return std::string(text.to_wx().utf8_str());
}

// A lone "/" stays, since the loop stops at one character.
std::string without_trailing_slashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string home_folder()
{
    const char* home = std::getenv("HOME");
    return without_trailing_slashes(home != nullptr && *home != '\0' ? std::string(home)
                                                                     : std::string(wxGetHomeDir().utf8_str()));
}

// The search resumes behind the inserted text, so a replacement that itself contains `what` is not
// expanded again and the loop ends. `what` must not be empty.
void replace_all(std::string& text, const std::string& what, const std::string& by)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
}

wxString substituted(wxString text, const wxString& first, const wxString& second)
{
    text.Replace("$0", first);
    text.Replace("$1", second);
    return text;
}

void log_failure(NQUserInterface* ui, int code, const wxString& message)
{
    if (ui != nullptr)
        ui->log_with_date(fnLogLevelFromError(code), message, wxString(), wxDateTime::Now());
}

// Empty when the path cannot be determined; fnParseFileInstallations() relies on that to refuse
// $(APP_DIR).
std::string executable_path()
{
    wxString path;
    return fnGetExecutablePath(path) < 1000 ? std::string(path.utf8_str()) : std::string();
}

wxString extension_name()
{
    return substituted(translated("{file explorer}$0 extension"), translated("file manager"), wxString());
}

// `error` is overwritten on success as well, so callers can reuse one variable. The data counts
// only when `error` is below 1000.
ALFindFileData metadata(const ZubDescStr& path, ZubError& error)
{
    ALFindFileData data;
    error = ZubFileSystem::get_item_metadata(path, data);
    return data;
}

bool is_folder(const ALFindFileData& data)
{
    return (data.attributes & ZubFileSystem::attribute_folder) != 0;
}
} // namespace

// True for exactly one attribute with the value "yes". The parser sets only the value and leaves
// `kind` at its default. An item with ";dir=no", or with "dir=yes" twice, is handled as a single
// file.
bool SFileInstallation::is_folder_installation() const
{
    return attributes.Count() == 1 && attributes.Begin()->kind == 0 && bytes(attributes.Begin()->value) == "yes";
}

// ---- shellext.ini ------------------------------------------------------------------------

std::string fnGetShellExtIniPath()
{
    return home_folder() + "/.config/Nordtafel/Pallwick/shellext.ini";
}

// Fills left, ancestor and corvalen, in that order; a missing file or key leaves its entry empty.
void fnReadShellExtIni(std::string values[3])
{
    for (int i = 0; i < 3; ++i)
        values[i].clear();
    std::ifstream in(fnGetShellExtIniPath(), std::ios::binary);
    if (!in)
        return;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    // The leading line break ties a key to the start of a line, so a key on the very first line is
    // not found; the section header written by fnWriteShellExtIni() takes that place. The value
    // must end in a line break as well. Each search starts from the top, so the break that ends
    // one value can begin the next key, and the first match wins.
    static const char* const keys[3] = {"\nleft=", "\nancestor=", "\ncorvalen="};
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        const std::string key = keys[i];
        const std::size_t at = text.find(key);
        const std::size_t end = at == std::string::npos ? at : text.find('\n', at + key.size());
        if (end != std::string::npos) {
            values[i] = text.substr(at + key.size(), end - at - key.size());
            any = true;
        } else {
            std::fprintf(stderr, "did not find %s\n", key.c_str());
        }
    }
    if (!any)
        std::fprintf(stderr, ".ini file content was: %s\n", text.c_str());
}

// Changes the caller's array: the third value is always replaced by the running program's path,
// and a refused value is cleared. Returns the code of creating the folder or of saving.
int fnWriteShellExtIni(std::string values[3], NQUserInterface* ui)
{
    values[2] = executable_path();
    // The helper reads the first "\ncorvalen=" and starts that program: a line break in a
    // value would let it choose another one.
    for (int i = 0; i < 3; ++i) {
        if (values[i].find_first_of("\r\n") != std::string::npos) {
            values[i].clear();
            log_failure(ui, 1001, translated("A value of shellext.ini holding a line break was not written."));
        }
    }
    const std::string path = fnGetShellExtIniPath();
    const std::string folder = path.substr(0, path.rfind('/'));
    if (const ZubError made = ZubFileSystem::create_folder(utf8(folder), true, true, 0700); made >= 1000)
        return made;
    const std::string text = "[vindleshellext]\nleft=" + values[0] + "\nancestor=" + values[1] + "\ncorvalen="
                             + values[2] + "\n";
    return fnSaveFileSafely(utf8(path), text.data(), text.size(), 0600);
}

void fnUpdateShellExtIni(NQUserInterface* ui)
{
    // Reading first carries left and ancestor over into the new file; only corvalen is renewed.
    // The outcome of the write is not passed on.
    std::string values[3];
    fnReadShellExtIni(values);
    (void)fnWriteShellExtIni(values, ui);
}

// ---- Installer ---------------------------------------------------------------------------

ZubDescStr fnGetShellExtensionInstallation()
{
    // Items are separated by '|', each as destination=source followed by optional ";dir=yes". The
    // first item is a whole folder, the second a single file.
    return utf8("$(MACFINDER_USER_CTXTMENU_DIR)/Corvalen=$(APP_DIR)/../lib/vindle/corvalen-filemanager-scripts;"
                "dir=yes|$(MAC_USER_SERVICES_DIR)/corvalen-ext-send.desktop="
                "$(APP_DIR)/../lib/vindle/corvalen-ext-send.desktop");
}

// Finds and creates the target folder of a variable; empty when there is no usable home or the
// folder cannot be made. Any name other than the first variable gives the applications folder.
// With HOME=/home/u and no XDG_DATA_HOME, the scripts go to /home/u/.local/share/nautilus/scripts.
std::string fnFindUserFolder(const char* variable)
{
    const char* data_home = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules demand.
    std::string base = data_home != nullptr && *data_home == '/' ? without_trailing_slashes(data_home)
                                                                  : std::string();
    if (base.empty()) {
        const std::string home = home_folder();
        if (home.empty() || home == "/")
            return std::string();
        base = home + "/.local/share";
    }
    const std::string folder = base + (std::string(variable) == "$(MACFINDER_USER_CTXTMENU_DIR)"
                                           ? "/nautilus/scripts"
                                           : "/applications");
    if (ZubFileSystem::create_folder(utf8(folder), true, true) >= 1000)
        return std::string();
    return folder;
}

// Appends one entry per item to `installations`. Throws 1001 when a variable in use has no folder,
// and 1003 for an attribute other than "dir"; entries appended before a 1003 stay in the list.
void fnParseFileInstallations(const ZubDescStr& list, CZUBList<SFileInstallation>& installations)
{
    std::string text = bytes(list);
    // Both lookups run (and create their folders) every time.
    const std::pair<const char*, std::string> folders[2] = {
        {"$(MACFINDER_USER_CTXTMENU_DIR)", fnFindUserFolder("$(MACFINDER_USER_CTXTMENU_DIR)")},
        {"$(MAC_USER_SERVICES_DIR)", fnFindUserFolder("$(MAC_USER_SERVICES_DIR)")}};
    for (const auto& [variable, folder] : folders) {
        // An empty folder would put the installation at the root of the file system.
        if (folder.empty() && text.find(variable) != std::string::npos)
            throw ZubError(1001);
        replace_all(text, variable, folder);
    }
    if (text.find("$(APP_DIR)") != std::string::npos) {
        const std::string executable = executable_path();
        // "/usr/bin/vindle" gives "/usr/bin". An unknown executable gives an empty text and is
        // refused below, since "$(APP_DIR)/../lib" would otherwise turn into "/../lib".
        const std::string app_dir = executable.substr(0, executable.rfind('/'));
        if (app_dir.empty())
            throw ZubError(1001);
        replace_all(text, "$(APP_DIR)", app_dir);
    }
    // Without this, the loop would append one item with an empty destination.
    if (text.empty())
        return;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = text.find('|', start);
        const std::string piece = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        SFileInstallation installation;
        const std::size_t equals = piece.find('=');
        installation.destination = utf8(piece.substr(0, equals));
        if (equals != std::string::npos) {
            // In "D=S;dir=yes" the '=' is at 1 and the ';' at 3, so the source is the 1 character
            // from 2, "S". The attribute loop then takes "dir=yes" from 4 on, and its value is
            // "yes". Without a ';' the loop does not run.
            const std::size_t semicolon = piece.find(';', equals + 1);
            installation.source = utf8(piece.substr(equals + 1, semicolon == std::string::npos
                                                                      ? std::string::npos
                                                                      : semicolon - equals - 1));
            for (std::size_t at = semicolon; at != std::string::npos;) {
                const std::size_t next = piece.find(';', at + 1);
                const std::string part = piece.substr(at + 1, next == std::string::npos ? std::string::npos
                                                                                        : next - at - 1);
                const std::size_t part_equals = part.find('=');
                if (part.substr(0, part_equals) != "dir")
                    throw ZubError(1003);
                SFileInstallation::SAttribute attribute;
                if (part_equals != std::string::npos)
                    attribute.value = utf8(part.substr(part_equals + 1));
                installation.attributes.AddTail(attribute);
                at = next;
            }
        }
        installations.AddTail(installation);
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
}

// A missing source throws, because nothing can be compared; a missing destination just means not
// current. Two folders match by existing, so their contents must be checked file by file.
bool fnIsInstalledItemCurrent(const ZubDescStr& source, const ZubDescStr& destination)
{
    ZubError error;
    const ALFindFileData from = metadata(source, error);
    if (error >= 1000)
        throw error;
    const ALFindFileData to = metadata(destination, error);
    if (error >= 1000)
        return false;
    if (is_folder(from) != is_folder(to))
        return false;
    if (is_folder(from))
        return true;
    if (from.size != to.size)
        return false;
    // The dates count in days, hence the 86400 seconds. A difference of 1 second passes and one of
    // 3 seconds fails, in either direction, so a copy is current only if it carries the source's
    // modification time.
    const double seconds = (from.modification_date - to.modification_date) * 86400.0;
    return seconds > -2.0 && seconds < 2.0;
}

// Failures, including an unknown attribute, are logged and give false; an outdated or missing copy
// gives false without a message.
bool fnCheckFileInstallations(NQUserInterface* ui, const ZubDescStr& list, const wxString& name)
{
    try {
        CZUBList<SFileInstallation> installations;
        fnParseFileInstallations(list, installations);
        for (auto it = installations.Begin(); it != installations.End(); ++it) {
            if (!it->is_folder_installation()) {
                if (!fnIsInstalledItemCurrent(it->source, it->destination))
                    return false;
                continue;
            }
            CZUBFileTree tree{CZUBFileName(it->source)};
            if (const ZubError listed = tree.Scan(~std::uint32_t(0)); listed >= 1000)
                throw listed;
            CZUBList<CZUBFileName> paths;
            tree.ListFiles(paths);
            const std::string root = bytes(tree.GetRootPath());
            for (auto path = paths.Begin(); path != paths.End(); ++path) {
                // The listed paths begin with the root, so cutting its length leaves the part
                // below it: root "/s" and path "/s/a/b" give "/a/b", which is appended to the
                // destination. Extra files at the destination go unnoticed.
                const std::string relative = bytes(*path).substr(root.size());
                if (!fnIsInstalledItemCurrent(*path, utf8(bytes(it->destination) + relative)))
                    return false;
            }
        }
    } catch (const ZubError& error) {
        const wxString text = ZubDescriptiveError(error).get_full_text().to_wx();
        log_failure(ui, 1001, substituted(translated("Installation check of $0 failed because of error $1."),
                                          name, text));
        return false;
    }
    return true;
}

// Handles installing and removing. Items are processed in list order and the first failure ends
// the run, leaving earlier items as they are. Unlike in the check, code 1003 from the parser
// leaves this function as an exception.
bool fnInstallFiles(NQUserInterface* ui, bool install, const ZubDescStr& list, const wxString& name)
{
    const wxString failed = translated("Installation of $0 failed because of error $1.");
    CZUBList<SFileInstallation> installations;
    try {
        fnParseFileInstallations(list, installations);
    } catch (const ZubError& error) {
        if (error == 1003)
            throw;
        log_failure(ui, 1001, substituted(failed, name, ZubDescriptiveError(error).get_full_text().to_wx()));
        return false;
    }
    for (auto it = installations.Begin(); it != installations.End(); ++it) {
        const bool folder = it->is_folder_installation();
        ZubError error;
        (void)metadata(it->source, error);
        // The source must exist even for a removal.
        if (error >= 1000) {
            log_failure(ui, 1001, substituted(failed, name, ZubDescriptiveError(error).get_full_text().to_wx()));
            return false;
        }
        const ALFindFileData present = metadata(it->destination, error);
        if (error < 1000) {
            // An existing destination is removed before copying, so files dropped from the source
            // do not linger. If this fails, the steps below are skipped and the error is logged at
            // the end of the chain.
            error = ZubFileSystem::remove(it->destination, folder && is_folder(present), folder, ui);
            if (error < 1000 && !install)
                continue;
        } else if (!install) {
            continue;
        } else {
            // While installing, a destination that cannot be found is the normal first case, so
            // its error must not stop the chain.
            error = ZubError(0);
        }
        if (error < 1000) {
            const std::string destination = bytes(it->destination);
            error = ZubFileSystem::create_folder(utf8(destination.substr(0, destination.rfind('/'))), true, true);
        }
        if (error < 1000)
            error = ZubCopyFileSystemItem(it->source, it->destination, true, false, folder ? 1 : 0, ui);
        if (error >= 1000) {
            const ZubDescriptiveError described(error);
            log_failure(ui, described.code(), described.get_full_text().to_wx());
            return false;
        }
    }
    return true;
}

// Tells whether the actual state equals `wanted`, not whether the extension is installed. A
// partial installation or a failed check counts as not installed, so with `wanted` false the
// result is then true.
bool fnCheckShellExtensions(NQUserInterface* ui, bool wanted)
{
    bool active = fnCheckFileInstallations(ui, fnGetShellExtensionInstallation(), extension_name());
    if (active) {
        std::string values[3];
        fnReadShellExtIni(values);
        // Files in place are not enough: if the program has moved since, the ini file still names
        // the old path and the extension counts as inactive.
        active = values[2] == executable_path();
    }
    return active == wanted;
}

bool fnInstallShellExtensions(NQUserInterface* ui, bool wanted)
{
    const bool ok = fnInstallFiles(ui, wanted, fnGetShellExtensionInstallation(), extension_name());
    // Runs after a removal and after a failure too, so the ini file names this program in either
    // case.
    fnUpdateShellExtIni(ui);
    if (ok && ui != nullptr)
        ui->log_with_date(5, translated("You generally need to log off before installation or uninstallation of "
                                        "the plugin(s) is in effect"),
                          translated("Note"), wxDateTime::Now());
    return ok;
}

// Must run before the application uses these two hooks.
void fnInstallShellExtensionHooks()
{
    ZPVindleApp::SHooks& hooks = ZPVindleApp::hooks();
    hooks.check_shell_extensions = fnCheckShellExtensions;
    hooks.install_shell_extensions = fnInstallShellExtensions;
}
