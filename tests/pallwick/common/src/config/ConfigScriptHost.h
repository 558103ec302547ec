// A scripting host for the configuration script tests: the built-ins, `out`, the
// configuration module, and the environment hook pointing at this host's environment.
#pragma once

#include "pallwick/common/src/config/IZPConfigurationObject.h"
#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "tests/Zub/zublib/script/ScriptHost.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <string>

namespace vindle_test
{
inline thread_local SZubJavaScriptEnvironment* t_config_environment = nullptr;

struct ConfigScriptHost : script_test::ScriptHost
{
    // tryit(f): what f gives as text, or "<error name>: <message>"; tryname(f): the name only.
    static constexpr const char* catcher =
        "function tryit(f) { try { return String(f()); } catch (e) {"
        " return e.name + ': ' + e.message; } }\n"
        "function tryname(f) { try { return String(f()); } catch (e) {"
        " return e.name; } }\n";

    ConfigScriptHost()
    {
        t_config_environment = &env;
        IZPSerializableObject::set_scripting_environment_hook([] { return t_config_environment; });
        EXPECT_EQ(0, ZPConfigurationScript::install(env));
    }
    ~ConfigScriptHost()
    {
        IZPSerializableObject::set_scripting_environment_hook(nullptr);
        t_config_environment = nullptr;
    }

    // The global `name` := the object (added to the heap).
    void set(const char* name, IZPConfigurationObject* object)
    {
        ZubVariant value;
        ZPConfigurationScript::make_value(env.stack, object, value);
        SZubSOI id;
        id.assign(u8(name));
        ASSERT_EQ(0,
                  ZubScriptableObject::put_member(env.get_global_object(), id, env.stack, value));
    }
    // Runs the catcher and the script; its `out` lines, or the failure's text.
    std::string lines(const std::string& source)
    {
        output.clear();
        const SZubInterpretResult result = run(std::string(catcher) + source);
        if (result.status != 0)
            return "failed: " + script_test::utf8(result.exception_text);
        return output;
    }
};
} // namespace vindle_test
