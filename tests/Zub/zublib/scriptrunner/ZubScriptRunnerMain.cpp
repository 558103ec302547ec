// The headless script runner of the tests: runs a script file (UTF-8) with `out(text)`
// writing to standard output. An uncaught exception prints its text to standard output
// and ends with 1; any other failed status prints the run's error text and ends with 2.
#include "Zub/zublib/core/ZubLeakCheckHooks.h"
#include "Zub/zublib/core/ZubThreadData.h"
#include "tests/Zub/zublib/script/ScriptHost.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <wx/init.h>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s SCRIPT\n", argv[0]);
        return 64;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file)
    {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 66;
    }
    std::stringstream source;
    source << file.rdbuf();
    int code = 0;
    {
        wxInitializer initializer;
        if (!initializer.IsOk())
            return 70;
        {
            script_test::ScriptHost host;
            script_test::t_out_sink = nullptr;
            const ZubDescStr text(source.str().data(), source.str().size(), ZubEnc::utf8);
            const SZubInterpretResult result =
                host.env.evaluate_text(nullptr, text, host.env.scope_chain,
                                       host.env.global_object, nullptr, false, nullptr);
            std::fflush(stdout);
            if (result.status == 2017)
            {
                std::cout << script_test::utf8(result.exception_text) << std::endl;
                code = 1;
            }
            else if (result.status != 0)
            {
                std::cout << "status " << result.status << std::endl;
                code = 2;
            }
        }
        zub_release_thread_data();
    }
    return code;
}
