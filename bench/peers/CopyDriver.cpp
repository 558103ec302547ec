// Whole-process driver for bench/peers/copy.sh: the extended file copy between local files,
// as the folder comparison and the document writer run it.
//
//   CopyDriver binary SOURCE DEST [no-read-ahead]  binary copy (DEST replaced whole)
//   CopyDriver text SOURCE DEST                    UTF-8 to UTF-16LE without signature, as
//                                                  iconv -f UTF-8 -t UTF-16LE
//   CopyDriver evict FILE...                       drops the files' pages from the page
//                                                  cache (posix_fadvise), for cold runs
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/document/ZPVDDocumentOutputs.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <wx/init.h>

namespace
{
ZPUrlPtr url_of(const char* path)
{
    return IZPDCFileSystemPlugin::make_url(ZubDescStr(path, ZUB_STR_END, ZubEnc::utf8));
}

int evict(int count, char** paths)
{
    for (int i = 0; i < count; ++i)
    {
        const int fd = ::open(paths[i], O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 1;
        (void)::fdatasync(fd);
        (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
    return 0;
}

int copy(bool text, const char* source, const char* target)
{
    SSourceDescription from;
    from.url = url_of(source);
    SSourceDescription to;
    to.url = url_of(target);
    if (text)
    {
        from.loading_encoding->encoding = ZubEnc::utf8;
        to.saving_encoding->encoding = ZubEnc::utf16_le;
        to.saving_encoding->use_signature = false;
    }
    IZPDCFileSystemItem::SFileMetaData source_meta, target_meta;
    NQNoUserInterface ui;
    const int code = ZPVDDocumentOutputs::copy_file_synchronously(
        from, to, source_meta, target_meta, &ui, false, nullptr, SDateComparisonSettings());
    if (code >= 1000)
        std::fprintf(stderr, "copy failed: %d\n", code);
    return code >= 1000 ? 1 : 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "evict") == 0)
        return evict(argc - 2, argv + 2);
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: CopyDriver binary|text SOURCE DEST [no-read-ahead]\n");
        return 2;
    }
    wxInitializer initializer;
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                           &fnDestroyLocalFileSystemPlugin);
    if (argc > 4 && std::strcmp(argv[4], "no-read-ahead") == 0)
        (void)ZPVDDocumentOutputs::set_copy_read_ahead(false);
    const int status = copy(std::strcmp(argv[1], "text") == 0, argv[2], argv[3]);
    IZPDCFileSystemPlugin::uninstall_all();
    return status;
}
