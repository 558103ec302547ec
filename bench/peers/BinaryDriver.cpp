// A binary content document as a whole process: `BinaryDriver FILE` loads the file (from disk
// when it has 1,000,000 bytes or more), reads it sequentially through the facade in blocks of
// 16,384 bytes and prints how many bytes it read.
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/binarydocument/ZPBinaryDocument.h"

#include <cstdio>
#include <string>
#include <wx/init.h>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: BinaryDriver FILE\n");
        return 2;
    }
    wxInitializer initializer;
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                           &fnDestroyLocalFileSystemPlugin);
    std::uint64_t total = 0;
    int status = 0;
    {
        SSourceDescription description;
        description.url = IZPDCFileSystemPlugin::make_url(ZubDescStr(wxString::FromUTF8(argv[1])));
        ZubSmartPtr<ZPBinaryDocument> document(new ZPBinaryDocument());
        document->initialise_base_document(nullptr, description, ZPBaseDocument::SIdentification(),
                                           false, nullptr);
        if (document->load(nullptr).code() >= 1000)
        {
            std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
            status = 1;
        }
        ZubSmartPtr<ZPBinaryDocument::ProxyEditor> facade = document->get_facade();
        std::string buffer(ZPBinaryDocument::disk_block_size, '\0');
        for (std::uint32_t read = 1; read > 0; total += read)
            facade->get_data_at_position(total, buffer.data(), std::uint32_t(buffer.size()), read);
    }
    IZPDCFileSystemPlugin::uninstall_all();
    std::printf("%llu\n", static_cast<unsigned long long>(total));
    return status;
}
