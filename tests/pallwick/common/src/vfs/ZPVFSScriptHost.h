// The process's first scripting environment with the file system's script module ("URL"
// and "VFS"): the built-ins, `out`, the configuration classes, a silent user interface and
// the configuration objects' environment hook. It lives for the whole run, because only the
// first environment of the process gets the module.
#pragma once

#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/ZPVFSScript.h"
#include "tests/Zub/zublib/script/ScriptHost.h"

namespace vindle_test
{
struct VfsScriptHost : script_test::ScriptHost
{
    NQNoUserInterface ui;
    RuntimeError registration = -1;

    VfsScriptHost()
    {
        environment() = &env;
        IZPSerializableObject::set_scripting_environment_hook([] { return environment(); });
        ui.process_events = false;
        env.ui_provider = &SZubJavaScriptEnvironment::get_ui_from_data;
        env.ui_data = static_cast<IZubScriptUserInterface*>(&ui);
        ZPConfigurationScript::install(env);
        registration = fnRegisterVfsScriptModule(env);
    }
    static SZubJavaScriptEnvironment*& environment()
    {
        thread_local SZubJavaScriptEnvironment* the_environment = nullptr;
        return the_environment;
    }
};

inline VfsScriptHost& vfs_script_host()
{
    static VfsScriptHost* the_host = new VfsScriptHost();
    return *the_host;
}
} // namespace vindle_test
