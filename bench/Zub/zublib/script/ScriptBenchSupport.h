// A scripting environment for the built-ins' benchmarks: the built-ins installed and a user
// interface that lets long native loops run.
#pragma once

#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpreter.h"

#include <memory>
#include <wx/init.h>

namespace script_bench
{
struct Scripts
{
    wxInitializer initializer;
    std::unique_ptr<SZubThreadScripting> pair = std::make_unique<SZubThreadScripting>();
    SZubJavaScriptEnvironment& env = pair->environment;
    IZubScriptUserInterface base;

    Scripts()
    {
        env.install_builtins();
        env.ui_provider = &SZubJavaScriptEnvironment::get_ui_from_data;
        env.ui_data = &base;
    }
    ~Scripts() { env.ui_provider = nullptr; }

    // Runs `source` at top level; true when it ends with status 0.
    bool run(const char* source)
    {
        const ZubDescStr text(source, ZUB_STR_END, ZubEnc::utf8);
        return env.evaluate_text(nullptr, text, env.scope_chain, env.global_object, nullptr, false,
                                 nullptr)
                   .status == 0;
    }
};
} // namespace script_bench
