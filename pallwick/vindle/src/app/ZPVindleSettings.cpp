// The settings folder, the generations of the configuration file, saving with its hooks, and
// applying an edited configuration.
//
// Folders the program makes for its settings get mode 0700 (the configuration holds site
// logins); folders that exist keep their modes.
#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include "Zub/zublin/platform/ZubFileSystem.h"
#include "Zub/zublin/platform/ZubSystem.h"
#include "pallwick/vindle/src/app/ZPVindleUtilities.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/utils.h>

namespace
{
constexpr unsigned settings_folder_mode = 0700;

std::string utf8_of(const ZubDescStr& text)
{
    const ZubDescStr u = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(u.get_data()), u.get_byte_length());
}

ZubDescStr text_of(const std::string& bytes)
{
    return ZubDescStr(bytes.data(), bytes.size(), ZubEnc::utf8);
}

bool is_folder(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool exists(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// The path up to its last "/", without it; empty without one.
std::string folder_of(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Creates `path` and its missing ancestors one by one with mode 0700. Failures are left to
// the writer that follows.
void create_private_folders(const std::string& path)
{
    if (path.empty() || is_folder(path))
        return;
    std::string::size_type position = path[0] == '/' ? 1 : 0;
    while (position <= path.size()) {
        std::string::size_type slash = path.find('/', position);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string prefix = path.substr(0, slash);
        if (!prefix.empty() && !is_folder(prefix) && mkdir(prefix.c_str(), settings_folder_mode) != 0
            && !is_folder(prefix))
            return;
        position = slash + 1;
    }
}

// The home folder without trailing "/" ("" for the root itself, so that joins give "/x").
std::string home_folder()
{
    std::string home(wxGetHomeDir().utf8_str());
    while (!home.empty() && home.back() == '/')
        home.pop_back();
    return home;
}

// Moves "<from>/sessions" to "<to>/sessions", replacing one there. The one replaced is put
// aside first and only removed once the move succeeded; every failure is silent.
void move_sessions_folder(const std::string& from, const std::string& to)
{
    const std::string source = from + "/sessions";
    const std::string destination = to + "/sessions";
    if (!is_folder(source))
        return;
    std::string aside;
    if (exists(destination)) {
        aside = destination + ".replaced";
        for (int n = 1; exists(aside); ++n)
            aside = destination + ".replaced-" + std::to_string(n);
        if (ZubFileSystem::move(text_of(destination), text_of(aside), false).code() >= 1000) {
            ZubError::clear_thread_description();
            return;
        }
    }
    if (ZubFileSystem::move(text_of(source), text_of(destination), false).code() >= 1000) {
        if (!aside.empty())
            (void)ZubFileSystem::move(text_of(aside), text_of(destination), false);
    } else if (!aside.empty()) {
        (void)ZubFileSystem::remove(text_of(aside), true, true);
    }
    ZubError::clear_thread_description();
}

// The generation suffixes of the configuration file, newest first.
const char* const generation_suffixes[] = {".9", ".8", ".7", ".6", ".5", ".4", ".3", ""};
} // namespace

CZUBFileName ZPVindleApp::get_settings_folder()
{
    const std::string portable = std::string(fnGetResourcesDir().utf8_str()) + "/portable-settings";
    if (is_folder(portable))
        return text_of(portable);
    const std::string home = home_folder();
    ZubDescStr variable;
    std::string base;
    if (ZubSystem::get_environment_variable(text_of("XDG_CONFIG_HOME"), variable).code() == 0)
        base = utf8_of(variable);
    ZubError::clear_thread_description();
    if (base.empty())
        base = home + "/.config";
    create_private_folders(base);
    const std::string legacy = home + "/.settings/Nordtafel";
    if (is_folder(legacy)) {
        // One rename that never replaces the destination; a failure leaves it for next time.
        (void)ZubFileSystem::move(text_of(legacy), text_of(base + "/Nordtafel"), false);
        ZubError::clear_thread_description();
    }
    return text_of(base + "/Nordtafel/Pallwick");
}

CZUBFileName ZPVindleApp::get_user_syntax_colouring_file()
{
    return text_of(utf8_of(get_settings_folder()) + "/syntaxcolouring.xml");
}

CZUBFileName ZPVindleApp::get_factory_syntax_colouring_file()
{
    return ZubDescStr(fnGetResourcesDir() + "/syntaxcolouring.xml");
}

CZUBFileName ZPVindleApp::get_factory_file_types_folder()
{
    return ZubDescStr(fnGetResourcesDir() + "/factory-file-types");
}

CZUBFileName ZPVindleApp::get_configuration_file()
{
    return text_of(utf8_of(get_settings_folder()) + "/vindleconfig.9.xml");
}

ZubError ZPVindleApp::load_configuration(const ZubDescStr& override)
{
    configuration_writable = true;
    std::string file;
    if (!override.is_empty()) {
        settings_file_override = override;
        file = utf8_of(override);
    } else {
        const std::string folder = utf8_of(get_settings_folder());
        for (const char* suffix : generation_suffixes) {
            const std::string candidate = folder + "/vindleconfig" + suffix + ".xml";
            if (exists(candidate) && !is_folder(candidate)) {
                file = candidate;
                break;
            }
        }
    }
    // Nothing to read on a first run: the defaults apply without a logged cause.
    const ZubError read = file.empty() ? ZubError(ZPClientConfiguration::load_failure_code)
                                       : config->load(text_of(file));
    config->complete_with_defaults(get_factory_file_types_folder());
    config->get_workspaces().set_configuration_folder(text_of(folder_of(file)));
    return read;
}

ZubError ZPVindleApp::save_configuration()
{
    if (!configuration_writable)
        return 0;
    const bool with_windows = !headless && !is_command_line_run();
    save_plugins_configuration(); // only once the plug-ins' settings were loaded
    if (with_windows && hooks().store_script_settings)
        hooks().store_script_settings(*this);
    const bool overridden = !settings_file_override.is_empty();
    const std::string target = overridden
                                   ? utf8_of(settings_file_override)
                                   : utf8_of(get_settings_folder()) + "/vindleconfig.9.xml";
    const std::string target_folder = folder_of(target);
    create_private_folders(target_folder);
    const ZubError written = config->save(text_of(target));
    if (written.code() >= 1000)
        return written;
    ZPVindleWorkspacesSessions& workspaces = config->get_workspaces();
    if (!overridden) {
        const std::string recorded = utf8_of(workspaces.get_configuration_folder());
        if (recorded != target_folder) {
            if (!recorded.empty())
                move_sessions_folder(recorded, target_folder);
            workspaces.set_configuration_folder(text_of(target_folder));
        }
        if (with_windows && hooks().check_shell_extensions) {
            NQUserInterface* ui = get_user_interface();
            const bool enabled = config->app_options.enable_shell_extensions;
            if (!hooks().check_shell_extensions(ui, enabled) && hooks().install_shell_extensions)
                (void)hooks().install_shell_extensions(ui, enabled);
        }
    }
    (void)workspaces.save();
    ZubError::clear_thread_description();
    return written;
}

void ZPVindleApp::apply_configuration(const SZPVindleConfig& edited, bool save)
{
    const SZPVindleConfigMRUs running_lists = *config;
    static_cast<SZPVindleConfig&>(*config) = edited;
    static_cast<SZPVindleConfigMRUs&>(*config) = running_lists;
    if (save)
        (void)save_configuration();
}
