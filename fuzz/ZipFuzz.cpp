// Zip unpacking over arbitrary bytes: the archive is unpacked with small limits into a
// fresh folder inside an otherwise empty parent; afterwards nothing may exist in the
// parent but that folder (no entry escapes), and the bytes written stay within the limit.
//
// Input: byte 0 bit 0 sets `force` (the run then unpacks twice, the second time over the
// first); the rest is the archive.
#include "extractor/WxArchiveFormatExtractor.h"

#include "fuzz/FuzzSupport.h"

#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const bool force = input.flag();
    const std::string_view archive = input.rest();

    namespace fs = std::filesystem;
    const fs::path parent = fs::path(vindle_fuzz::scratch_folder()) / "zip-parent";
    const fs::path destination = parent / "out";
    const fs::path archive_path = fs::path(vindle_fuzz::scratch_folder()) / "input.zip";
    std::error_code ignored;
    fs::remove_all(parent, ignored);
    fs::create_directories(parent);
    std::ofstream(archive_path, std::ios::binary).write(archive.data(), archive.size());

    SZipUnpackLimits limits;
    limits.max_entries = 64;
    limits.max_total_bytes = 1 << 20;
    WxArchiveFormatExtractor extractor(limits);
    const ZubDescStr input_name(archive_path.c_str(), ZUB_STR_END, ZubEnc::utf8);
    const ZubDescStr output_name(destination.c_str(), ZUB_STR_END, ZubEnc::utf8);
    for (int run = 0; run < (force ? 2 : 1); ++run)
    {
        extractor.extract(input_name, output_name, force, EExtractorFormatFolder);
        ZubError::clear_thread_description();
    }

    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(parent))
        vindle_fuzz::check(entry.path() == destination, "something appeared beside the destination");
    for (const auto& entry : fs::recursive_directory_iterator(destination))
    {
        vindle_fuzz::check(!entry.is_symlink(), "a link was created");
        if (entry.is_regular_file())
            bytes += entry.file_size();
    }
    vindle_fuzz::check(bytes <= limits.max_total_bytes, "more bytes written than the limit");
    fs::remove_all(parent, ignored);
    return 0;
}
