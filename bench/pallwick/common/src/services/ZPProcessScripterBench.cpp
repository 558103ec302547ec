// A script capturing the 100 MB output of `cat` of a generated file, into a string and into a
// file redirection, beside the same work done by processes alone: `sh -c 'cat f > /dev/null'`
// and `sh -c 'cat f > g'` (through system(3)). Each iteration runs both sides in turn (paired, alternating), and the
// counter "ratio" is the script's time over the processes' time.
// VINDLE_BENCH_PROCESS_MB changes the size (in MiB).
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "pallwick/common/src/services/ZPProcessScripter.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/ZPVFSScript.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <wx/init.h>

namespace
{
// The generated input and the scripting environment, made once; the folder goes at exit.
struct SFixture
{
    std::string folder;
    std::string input;
    std::string copy;
    std::unique_ptr<wxInitializer> toolkit;
    std::unique_ptr<SZubThreadScripting> pair;

    SFixture()
    {
        toolkit = std::make_unique<wxInitializer>();
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp ? tmp : "/tmp") + "/vindle-process-bench-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        input = folder + "/f";
        copy = folder + "/g";
        const char* size = std::getenv("VINDLE_BENCH_PROCESS_MB");
        const long megabytes = size ? std::atol(size) : 100;
        std::string line;
        for (int i = 0; line.size() < 1 << 20; ++i)
            line += "line " + std::to_string(i) + " of the captured output\n";
        line.resize(1 << 20);
        std::ofstream out(input, std::ios::binary);
        for (long i = 0; i < megabytes; ++i)
            out << line;
        out.close();

        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        pair = std::make_unique<SZubThreadScripting>();
        SZubJavaScriptEnvironment& env = pair->environment;
        env.install_builtins();
        env.install_system_module();
        fnRegisterVfsScriptModule(env);
        fnInstallProcessScripting(env);
    }
    ~SFixture()
    {
        pair.reset();
        IZPDCFileSystemPlugin::uninstall_all();
        std::filesystem::remove_all(folder);
    }

    // Runs a script; aborts the benchmark when it fails.
    void run(const std::string& source, benchmark::State& state)
    {
        SZubJavaScriptEnvironment& env = pair->environment;
        const ZubDescStr text(source.data(), source.size(), ZubEnc::utf8);
        const SZubInterpretResult result = env.evaluate_text(
            nullptr, text, env.scope_chain, env.global_object, nullptr, false, nullptr);
        if (result.status != 0)
            state.SkipWithError("the script failed");
        env.heap->collect_garbage();
    }
};

SFixture& fixture()
{
    static SFixture the_fixture;
    return the_fixture;
}

double seconds_of(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void paired(benchmark::State& state, const std::string& script, const std::string& peer)
{
    SFixture& f = fixture();
    double ours = 0;
    double theirs = 0;
    for (auto _ : state)
    {
        ours += seconds_of([&] { f.run(script, state); });
        theirs += seconds_of([&] { (void)!std::system(peer.c_str()); });
        state.SetIterationTime(ours + theirs);
    }
    state.counters["script_s"] = ours / double(state.iterations());
    state.counters["processes_s"] = theirs / double(state.iterations());
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    std::filesystem::remove(f.copy);
}

void BM_ProcessCaptureIntoString(benchmark::State& state)
{
    SFixture& f = fixture();
    paired(state,
           "var r = {output: ''}; System.Process.launch('cat " + f.input +
               "', {redirections: r}); if (r.output.length == 0) throw new Error('empty');",
           "cat " + f.input + " > /dev/null");
}
BENCHMARK(BM_ProcessCaptureIntoString)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_ProcessCaptureIntoFile(benchmark::State& state)
{
    SFixture& f = fixture();
    paired(state,
           "System.Process.launch('cat " + f.input + "', {redirections: {output: URL('" + f.copy +
               "')}});",
           "cat " + f.input + " > " + f.copy);
}
BENCHMARK(BM_ProcessCaptureIntoFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
} // namespace
