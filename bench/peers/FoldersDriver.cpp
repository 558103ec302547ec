// One folder comparison as a whole process: `FoldersDriver L R` sets up, loads and fully
// lists a diff2 of the two folders and prints the number of compared paths.
// `FoldersDriver --mirror-settings FILE` writes a settings file whose options set "mirror"
// mimics the left in every two-way situation (the program's folder-writing runs use it).
// `FoldersDriver --mirror [--content] L R` makes R the left's mirror with a generic copy
// (sizes and dates decide, or contents) and prints the files it created or overwrote.
#include "bench/pallwick/vindle/src/folderdocument/FoldersBenchSupport.h"
#include "pallwick/vindle/src/config/ZPClientConfiguration.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"

#include <cstring>

#include <cstdio>
#include <cstdlib>
#include <wx/init.h>

namespace
{
int write_mirror_settings(const char* file)
{
    using Set = SZPVindleRulesSet;
    ZPClientConfiguration configuration;
    SZPVindleAllDocumentsOptions set;
    set.reset();
    fnGetFoldersDiffOptions(set)->comparison.two_way_rules->set_rule(
        Set::situation_always, Set::SRule(Set::action_mimic, 0));
    configuration.store_options_set(ZubDescStr("mirror", ZUB_STR_END, ZubEnc::utf8), &set);
    return configuration.save(ZubDescStr(file, ZUB_STR_END, ZubEnc::utf8)).code() < 1000 ? 0 : 1;
}

int mirror(const char* left, const char* right, bool by_content)
{
    int code = 0;
    std::int64_t files = 0, bytes = 0;
    {
        const folders_bench::SApplicationScope application;
        NQNoUserInterface quiet;
        code = folders_bench::mirror_trees(application.app.get(), left, right, by_content, quiet,
                                           files, bytes);
    }
    if (code >= 1000)
    {
        std::fprintf(stderr, "the mirror failed with %d\n", code);
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(files));
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--mirror-settings") == 0)
    {
        wxInitializer initializer;
        return write_mirror_settings(argv[2]);
    }
    if (argc >= 4 && std::strcmp(argv[1], "--mirror") == 0)
    {
        wxInitializer initializer;
        const bool by_content = argc == 5 && std::strcmp(argv[2], "--content") == 0;
        if (argc != (by_content ? 5 : 4))
            return 2;
        return mirror(argv[argc - 2], argv[argc - 1], by_content);
    }
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: FoldersDriver LEFT RIGHT\n");
        return 2;
    }
    wxInitializer initializer;
    // The peer script's trees (VINDLE_FOLDER_TREES), made when missing.
    if (std::getenv("VINDLE_FOLDER_TREES"))
        (void)folders_bench::trees_folder();
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                           &fnDestroyLocalFileSystemPlugin);
    const int items = folders_bench::compare_and_list(argv[1], argv[2]);
    IZPDCFileSystemPlugin::uninstall_all();
    std::printf("%d\n", items);
    return 0;
}
