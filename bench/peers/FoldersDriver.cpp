// One folder comparison as a whole process: `FoldersDriver L R` sets up, loads and fully
// lists a diff2 of the two folders and prints the number of compared paths.
#include "bench/pallwick/vindle/src/folderdocument/FoldersBenchSupport.h"

#include <cstdio>
#include <cstdlib>
#include <wx/init.h>

int main(int argc, char** argv)
{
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
