// Whole-process driver for bench/peers/files.sh: MD5 of a file, base64 of a file, file and
// folder copies, and a folder scan, each through the library as its callers use it.
//
//   FilesDriver md5 FILE             prints the digest in hex, as md5sum's first field
//   FilesDriver base64-encode IN OUT  writes the base64 text of IN (no line breaks)
//   FilesDriver base64-decode IN OUT  writes the bytes of the base64 text IN
//   FilesDriver copy SOURCE DEST      copies a file (DEST must not exist)
//   FilesDriver copy-tree SOURCE DEST copies a folder tree with the files' dates
//   FilesDriver scan ROOT             prints "size seconds path" of ROOT and every item
//                                     below it, as find -printf '%s %T@ %p\n' (whole
//                                     seconds)
#include "Zub/zublib/core/CZUBFileTree.h"
#include "Zub/zublib/core/ZubBase64.h"
#include "Zub/zublib/core/ZubMessageDigest.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "Zub/zublin/platform/ZubFileCopy.h"
#include "Zub/zublin/platform/ZubFileSystem.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

int failed(const char* what, const ZubError& error)
{
    std::fprintf(stderr, "%s failed: %d\n", what, error.code());
    return 1;
}

int md5(const char* path)
{
    CZUBFile file(utf8(path));
    const ZubError opened = file.Open(CZUBFile::access_read | CZUBFile::flag_open_existing);
    if (opened.is_failure())
        return failed("open", opened);
    ZubMessageDigest digest;
    const ZubError result = digest.digest_io(file, ZubMessageDigest::ALL, true);
    if (result.is_failure())
        return failed("digest", result);
    for (int i = 0; i < 16; ++i)
        std::printf("%02x", digest.get_digest()[i]);
    std::printf("\n");
    return 0;
}

// Both base64 jobs stream as the peer does: whole groups at a time through one buffer, so
// that the codec, not the paging of whole-file buffers, is measured.
int base64_encode(const char* in_path, const char* out_path)
{
    FILE* in = std::fopen(in_path, "rb");
    FILE* out = std::fopen(out_path, "wb");
    if (in == nullptr || out == nullptr)
        return 1;
    std::vector<std::uint8_t> bytes(3 << 20);
    ZubDescStr text;
    for (;;)
    {
        const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
        if (got == 0)
            break;
        const ZubError result = ZubBase64().encode({bytes.data(), got}, text);
        if (result.is_failure())
            return failed("encode", result);
        if (std::fwrite(text.get_data(), 1, text.get_byte_length(), out) != text.get_byte_length())
            return 1;
    }
    std::fclose(in);
    return std::fclose(out) == 0 ? 0 : 1;
}

int base64_decode(const char* in_path, const char* out_path)
{
    FILE* in = std::fopen(in_path, "rb");
    FILE* out = std::fopen(out_path, "wb");
    if (in == nullptr || out == nullptr)
        return 1;
    std::vector<std::uint8_t> text_bytes(4 << 20);
    std::vector<std::uint8_t> bytes(3 << 20);
    for (;;)
    {
        std::size_t got = std::fread(text_bytes.data(), 1, text_bytes.size(), in);
        // base64 -d accepts a final line break.
        while (got > 0 && text_bytes[got - 1] == '\n')
            --got;
        if (got == 0)
            break;
        ZubDescStr text;
        text.set_static(text_bytes.data(), got, ZubEnc::us_ascii);
        std::uint64_t count = 0;
        const ZubError result = ZubBase64().decode(text, bytes, count);
        if (result.is_failure())
            return failed("decode", result);
        if (std::fwrite(bytes.data(), 1, count, out) != count)
            return 1;
    }
    std::fclose(in);
    return std::fclose(out) == 0 ? 0 : 1;
}

int copy(const char* source, const char* destination, int kind)
{
    const ZubError result =
        ZubCopyFileSystemItem(utf8(source), utf8(destination), false, false, kind, nullptr);
    return result.is_failure() ? failed("copy", result) : 0;
}

void print_item(std::string& out, const ALFindFileData& record, const std::string& path)
{
    char numbers[64];
    const int length =
        std::snprintf(numbers, sizeof numbers, "%llu %lld ",
                      static_cast<unsigned long long>(record.size),
                      static_cast<long long>(record.modification_date.to_time_t(true)));
    out.append(numbers, static_cast<std::size_t>(length));
    out += path;
    out += '\n';
    if (out.size() > (1 << 16))
    {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
    }
}

void print_children(std::string& out, const CZUBFileTree::Tree& tree,
                    const CZUBFileTree::Tree::Iterator& node, const std::string& path)
{
    for (auto child = tree.FirstSonIterator(node); !child.IsEnd(); ++child)
    {
        std::string child_path = path;
        child_path += '/';
        child_path.append(reinterpret_cast<const char*>(child->name.get_data()),
                          child->name.get_byte_length());
        print_item(out, *child, child_path);
        print_children(out, tree, child, child_path);
    }
}

int scan(const char* root)
{
    ALFindFileData root_record;
    const ZubError found = ZubFileSystem::get_item_metadata(utf8(root), root_record);
    if (found.is_failure())
        return failed("metadata", found);
    CZUBFileTree tree{CZUBFileName(utf8(root))};
    const ZubError result = tree.Scan(0xFFFFFFFFu);
    if (result.is_failure())
        return failed("scan", result);
    std::string out;
    print_item(out, root_record, root);
    print_children(out, tree.GetTree(), tree.GetTree().Root(), root);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string job = argc > 1 ? argv[1] : "";
    if (job == "md5" && argc == 3)
        return md5(argv[2]);
    if (job == "base64-encode" && argc == 4)
        return base64_encode(argv[2], argv[3]);
    if (job == "base64-decode" && argc == 4)
        return base64_decode(argv[2], argv[3]);
    if (job == "copy" && argc == 4)
        return copy(argv[2], argv[3], 0);
    if (job == "copy-tree" && argc == 4)
        return copy(argv[2], argv[3], 1);
    if (job == "scan" && argc == 3)
        return scan(argv[2]);
    std::fprintf(stderr, "usage: FilesDriver md5|base64-encode|base64-decode|copy|copy-tree|scan "
                         "ARGUMENTS\n");
    return 2;
}
