// Folder items seen by scripts: a loop reading every index of one folder's children in order
// (10,000 and 100,000 children; items per second stay flat when each read starts from the
// previous one), and a recursive walk of the whole generated pair of trees
// (FoldersBenchSupport.h, 100,000 files a side) through "children", and a selection of every
// item walked by "for_each" with a trivial function (100,000 children). The folders are made
// once under $TMPDIR/vindle-peers; each comparison is opened and listed before its timing.
#include "bench/pallwick/vindle/src/folderdocument/FoldersBenchSupport.h"

#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpreter.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <string>

namespace
{
ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

std::string flat_pair(int children)
{
    const std::string name = "script-flat-" + std::to_string(children);
    return folders_bench::generated_folder(
        folders_bench::scratch_folder(name), "R/f" + std::to_string(children - 1),
        "import os, sys\n"
        "for side in [\"L\", \"R\"]:\n"
        "    folder = os.path.join(sys.argv[1], side)\n"
        "    os.makedirs(folder, exist_ok=True)\n"
        "    for f in range(" + std::to_string(children) + "):\n"
        "        open(os.path.join(folder, \"f%d\" % f), \"wb\").close()\n");
}

// The application's scripting with `d` a listed diff2 of base/L and base/R; runs `loop`
// per iteration, whose completion value is the number of items it read.
void run_script(benchmark::State& state, const std::string& base, const std::string& loop)
{
    static wxInitializer initialised;
    setenv("HOME", (base + "/home").c_str(), 1);
    vindle_test::AppTestShell shell;
    auto app = std::make_unique<ZPVindleApp>(shell, true, std::make_unique<ZPVindleInertProgressView>());
    IZPDCFileSystemPlugin::uninstall_all();
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin, &fnDestroyLocalFileSystemPlugin);
    ZPVindleTextDocumentType::instance();
    ZPVindleFoldersDocumentType::instance();
    app->setup_scripting();
    SZubJavaScriptEnvironment* env = app->get_scripting_environment();
    auto evaluate = [&](const std::string& source, double& number) {
        ZubVariant completion;
        const SZubInterpretResult result = env->evaluate_text(
            nullptr, utf8(source), env->scope_chain, env->global_object, &completion, true, nullptr);
        return result.status == 0 && env->heap->dereference(env->stack, completion) == 0 &&
               env->heap->to_number(env->stack, completion, number) == 0;
    };
    double items = 0;
    if (!env || !evaluate("var p = Document.Parameters(); p.gui_type = 'diff2'; p.left.url = '" +
                              base + "/L'; p.right.url = '" + base + "/R'; var d = Document(p);"
                              "d.root.children.fill(true); 0",
                          items))
    {
        state.SkipWithError("set-up failed");
        return;
    }
    std::int64_t read = 0;
    for (auto _ : state)
    {
        if (!evaluate(loop, items))
        {
            state.SkipWithError("script failed");
            break;
        }
        read += std::int64_t(items);
    }
    state.SetItemsProcessed(read);
    evaluate("d = undefined; gc(); 0", items);
    app.reset();
    IZPDCFileSystemPlugin::uninstall_all();
}

void BM_ReadEveryChildIndex(benchmark::State& state)
{
    run_script(state, flat_pair(int(state.range(0))),
               "var c = d.root.children, n = c.length;"
               "for (var i = 0; i < n; i++) c[i].name; n");
}
BENCHMARK(BM_ReadEveryChildIndex)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_WalkWholeDocument(benchmark::State& state)
{
    run_script(state, folders_bench::trees_folder(),
               "var seen = 0; function walk(item) { var c = item.children, n = c.length;"
               " for (var i = 0; i < n; i++) { seen++; walk(c[i]); } }"
               "walk(d.root); seen");
}
BENCHMARK(BM_WalkWholeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ForEachOverFullSelection(benchmark::State& state)
{
    run_script(state, flat_pair(int(state.range(0))),
               "var seen = 0; FolderDocument.Selection(d, true).for_each(function (item) {"
               " seen++; return true; }); seen");
}
BENCHMARK(BM_ForEachOverFullSelection)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
