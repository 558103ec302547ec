// The binary file type's signature test over real files opened through the source cache:
// the worked signatures, malformed texts, the compiled form following assignment, the
// header length, and the sub-part equalities of file types and fields.
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPVDBinaryOptions.h"
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "tests/support/DocumentTypeDefinition.h"
#include "tests/support/ErrorCodeOf.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>
#include <memory>
#include <string>
#include <tuple>

namespace
{
ZubDescStr u8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// A source over a file holding `bytes`, its stream open as the file-type choice opens it.
struct SSourceOverFile
{
    explicit SSourceOverFile(const std::string& bytes, const std::string& name = "f.bin")
    {
        path = dir.path + "/" + name;
        vindle_test::write_file(path, bytes);
        description.url = ZPUrlPtr(new IZPFileSystemDCUrl(u8(path.c_str())));
        cache.description = &description;
        ZubSmartPtr<IZPDCFileStream> stream;
        opened = cache.open_url_stream(cache.get_effective_url(), stream, nullptr, nullptr,
                                       nullptr, 545)
                     .code() == 0;
    }
    vindle_test::TempDir dir;
    std::string path;
    SSourceDescription description;
    SSourceCachedInformation cache;
    bool opened = false;
};

ZubSmartPtr<ZPVDBinaryFileTypeOptions> file_type(const char* pattern, const char* mask,
                                                 std::uint32_t start = 0, std::uint32_t end = 1)
{
    ZubSmartPtr<ZPVDBinaryFileTypeOptions> type(new ZPVDBinaryFileTypeOptions());
    type->signature.signature = u8(pattern);
    type->signature.mask = u8(mask);
    type->signature.start = start;
    type->signature.end = end;
    return type;
}

TEST(ZPVDBinaryFileTypeSignatureTest, WorkedSignatures)
{
    const struct
    {
        const char* name;
        const char* pattern;
        const char* mask;
        std::uint32_t start, end;
        std::string file;
        bool matches;
    } cases[] = {
        {"no signature", "", "", 0, 1, "anything", true},
        {"MZ at 0", "4D5A", "FFFF", 0, 1, "MZ\x90\x00", true},
        {"MZ at 1, end 1", "4D5A", "FFFF", 0, 1, "xMZ", false},
        {"MZ at 1, end 2", "4D5A", "FFFF", 0, 2, "xMZ", true},
        {"lower case digits", "4d5a", "ffff", 0, 1, "MZ", true},
        {"empty mask, empty file", "00", "", 0, 1, std::string(), true},
        {"empty mask", "00", "", 0, 1, "\x7f", true},
        {"mask of one byte", "0102", "FF", 0, 1, "\x01\x09", true},
        {"low half A5", "05", "0F", 0, 1, "\xA5", true},
        {"low half 35", "05", "0F", 0, 1, "\x35", true},
        {"low half 06", "05", "0F", 0, 1, "\x06", false},
        {"file shorter than start + mask", "4D5A", "FFFF", 0, 1, "M", false},
        {"start beyond the file", "4D5A", "FFFF", 10, 20, "MZMZMZ", false},
        {"mask longer than pattern", "4D", "FFFF", 0, 1, "MZ", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SSourceOverFile source(c.file);
        ASSERT_TRUE(source.opened);
        EXPECT_EQ(file_type(c.pattern, c.mask, c.start, c.end)->matches_constraints(source.cache),
                  c.matches);
    }

    // A signature found far from the start, past several read blocks.
    std::string far(300000, 'x');
    far.replace(200001, 4, "\x7f" "ELF");
    SSourceOverFile source(far);
    EXPECT_TRUE(file_type("7F454C46", "FFFFFFFF", 100000, 200002)->matches_constraints(source.cache));
    EXPECT_FALSE(file_type("7F454C46", "FFFFFFFF", 100000, 200001)->matches_constraints(source.cache));

    // A 70-byte signature, past one 64-bit word of the matcher's state, at offset 3 of a file
    // whose bytes before it nearly match (each byte of the pattern is the one before plus 1).
    std::string long_pattern, hex, mask;
    for (int i = 0; i < 70; ++i)
    {
        long_pattern += char(0x20 + i);
        hex += "0123456789ABCDEF"[(0x20 + i) >> 4];
        hex += "0123456789ABCDEF"[(0x20 + i) & 15];
        mask += "FF";
    }
    const std::string before_it = long_pattern.substr(0, 3);
    for (const auto& [file, end, matches] :
         {std::tuple{before_it + long_pattern, 4u, true}, std::tuple{before_it + long_pattern, 3u, false},
          std::tuple{before_it + long_pattern.substr(0, 69) + "x", 4u, false},
          std::tuple{before_it + long_pattern.substr(0, 69), 4u, false}})
    {
        SSourceOverFile source(file);
        EXPECT_EQ(file_type(hex.c_str(), mask.c_str(), 0, end)->matches_constraints(source.cache),
                  matches)
            << file.size() << " bytes, end " << end;
    }

    // Without a stream, a file type with a signature never matches; one without does.
    SSourceCachedInformation closed;
    EXPECT_FALSE(file_type("00", "")->matches_constraints(closed));
    EXPECT_TRUE(file_type("", "")->matches_constraints(closed));
}

TEST(ZPVDBinaryFileTypeSignatureTest, MalformedTextsAndTheCompiledForm)
{
    SSourceOverFile source("MZ");
    for (const auto& [pattern, mask] : {std::pair{"4D5", "FFFF"}, std::pair{"4G", "FF"},
                                        std::pair{"4D5A", "FFF"}, std::pair{"4D5A", "FFGF"}})
    {
        SCOPED_TRACE(std::string(pattern) + " " + mask);
        const auto type = file_type(pattern, mask);
        ZubError::clear_thread_description();
        EXPECT_EQ(vindle_test::error_code_of([&] { type->matches_constraints(source.cache); }), 1003);
        std::uint64_t at = 0;
        EXPECT_TRUE(ZubError::get_thread_description().message.find(u8("compile_signature"), at));
        // Nothing compiled: mended texts are compiled at the next test.
        type->signature.signature = u8("4D5A");
        type->signature.mask = u8("FFFF");
        EXPECT_TRUE(type->matches_constraints(source.cache));
    }

    // Assignment and transfer drop the compiled signature.
    const auto type = file_type("4D5A", "FFFF");
    EXPECT_TRUE(type->matches_constraints(source.cache));
    static_cast<IZPConfigurationObject&>(*type) = *file_type("7F45", "FFFF");
    EXPECT_FALSE(type->matches_constraints(source.cache));
    type->doc_to_doc_transfer(*file_type("4D", "FF"));
    EXPECT_TRUE(type->matches_constraints(source.cache));
}

TEST(ZPVDBinaryFileTypeSignatureTest, HeaderLengthAndSubPartEquality)
{
    EXPECT_EQ(file_type("", "")->get_binary_header_maximal_length(), 0u);
    EXPECT_EQ(file_type("7F454C46", "FFFFFFFF", 0, 1)->get_binary_header_maximal_length(), 5u);
    EXPECT_EQ(file_type("4D5A", "FFFF", 10, 11)->get_binary_header_maximal_length(), 13u);
    // 64 bits: the last offsets below 2^32 do not wrap.
    EXPECT_EQ(file_type("4D5A", "FFFF", 0, 0xFFFFFFFFu)->get_binary_header_maximal_length(),
              0x100000001ull);

    const auto a = file_type("4D5A", "FFFF"), b = file_type("4D5A", "FFFF"),
               c = file_type("4D5B", "FFFF");
    for (int part : {0, 1, 7})
    {
        EXPECT_TRUE(a->is_subpart_equal(*b, part));
        EXPECT_FALSE(a->is_subpart_equal(*c, part));
    }
    ZubSmartPtr<ZPVDBinaryFileTypeOptions::SField> field(new ZPVDBinaryFileTypeOptions::SField());
    EXPECT_EQ(vindle_test::error_code_of([&] { a->is_subpart_equal(*field, 0); }), 1029);
    EXPECT_EQ(vindle_test::error_code_of([&] { a->doc_to_doc_transfer(*field); }), 1029);
    ZubSmartPtr<ZPVDBinaryFileTypeOptions::SField> other(new ZPVDBinaryFileTypeOptions::SField());
    EXPECT_TRUE(field->is_subpart_equal(*other, 3));
    other->role = u8("header");
    EXPECT_FALSE(field->is_subpart_equal(*other, 0));
    EXPECT_FALSE(field->is_subpart_equal(*a, 0));
}

// Two enabled binary file types: "0" for "*.bin" with the ELF signature, "1" for "*" without
// signature. Answers the position of the type the source cache chooses for `path` (-1 for
// none), and whether its stream stayed open.
int chosen_file_type(const std::string& path, bool& stream_open)
{
    ZPVindleDocumentType binaries(vindle_test::document_type_definition(
        "binaries", "Binary comparison", nullptr, wxCLASSINFO(ZPVDBinaryFileTypeOptions), false));
    SZPVindleSharedDocumentsOptions shared;
    ZubGuid ids[2];
    const char* patterns[] = {"*.bin", "*"};
    for (int i = 0; i < 2; ++i)
    {
        auto* type = new SZPVindleFileTypesOptions();
        type->set_document_type(binaries);
        type->patterns = u8(patterns[i]);
        type->active = true;
        if (i == 0)
        {
            auto* options = dynamic_cast<ZPVDBinaryFileTypeOptions*>(type->options.pointer());
            if (!options)
                return -2;
            options->signature.signature = u8("7F454C46");
            options->signature.mask = u8("FFFFFFFF");
        }
        ids[i].generate();
        shared.file_types_options.set_member(ZubDescStr::from_integer(i, 10), type, ids[i]);
    }
    SSourceDescription description;
    description.url = ZPUrlPtr(new IZPFileSystemDCUrl(u8(path.c_str())));
    SSourceCachedInformation cache;
    cache.description = &description;
    ZubGuid found;
    if (cache.detect_file_type(nullptr, nullptr, shared, nullptr, found).code() != 0)
        return -3;
    stream_open = bool(cache.stream);
    for (int i = 0; i < 2; ++i)
        if (found == ids[i])
            return i;
    return -1;
}

// A real ELF program as x.bin, and a text as y.bin.
struct SChoiceFiles
{
    SChoiceFiles()
    {
        vindle_test::write_file(elf, vindle_test::read_file("/usr/bin/true"));
        vindle_test::write_file(text, "just text\n");
    }
    vindle_test::TempDir dir;
    const std::string elf = dir.path + "/x.bin", text = dir.path + "/y.bin";
};

TEST(ZPVDBinaryFileTypeSignatureTest, FileTypeChoiceThroughTheSourceCache)
{
    SChoiceFiles files;
    ASSERT_NE(vindle_test::run_command("file -b " + files.elf).find("ELF"), std::string::npos);
    for (const auto& [path, expected] : {std::pair{files.elf, 0}, std::pair{files.text, 1}})
    {
        SCOPED_TRACE(path);
        bool open = false;
        EXPECT_EQ(chosen_file_type(path, open), expected);
        EXPECT_TRUE(open); // opened for the type with a signature
    }
}

// Run by FileTypeChoiceUnderStrace only: chooses the type of the file the environment names.
TEST(ZPVDBinaryFileTypeSignatureTest, StraceSubject)
{
    const char* path = std::getenv("BINARY_SIGNATURE_STRACE_PATH");
    if (path == nullptr)
        GTEST_SKIP() << "run by FileTypeChoiceUnderStrace";
    bool open = false;
    EXPECT_GE(chosen_file_type(path, open), 0);
}

// The source's stream is opened once and the signature test reads no more than the type's
// header length (5 bytes: end 1 plus 4 pattern bytes).
TEST(ZPVDBinaryFileTypeSignatureTest, FileTypeChoiceUnderStrace)
{
    SChoiceFiles files;
    for (const std::string& path : {files.elf, files.text})
    {
        SCOPED_TRACE(path);
        const std::string trace = files.dir.path + "/trace";
        int status = -1;
        vindle_test::run_command(
            // LeakSanitizer cannot run under ptrace (sanitizer builds).
            "ASAN_OPTIONS=detect_leaks=0 BINARY_SIGNATURE_STRACE_PATH=" +
                vindle_test::shell_quoted(path) +
                " strace -f -qq -y -e trace=openat,read,pread64 -o " +
                vindle_test::shell_quoted(trace) + " /proc/" + std::to_string(::getpid()) +
                "/exe --gtest_filter=ZPVDBinaryFileTypeSignatureTest.StraceSubject >/dev/null 2>&1",
            &status);
        ASSERT_EQ(status, 0);
        int opens = 0, reads = 0;
        std::istringstream lines(vindle_test::read_file(trace));
        for (std::string line; std::getline(lines, line);)
        {
            if (line.find("openat(") != std::string::npos &&
                line.find("\"" + path + "\"") != std::string::npos)
                ++opens;
            // read(fd<path>, "...", count) = n
            if ((line.find("read(") != std::string::npos) &&
                line.find("<" + path + ">") != std::string::npos)
            {
                ++reads;
                const std::size_t equals = line.rfind("= ");
                ASSERT_NE(equals, std::string::npos) << line;
                EXPECT_LE(std::stoll(line.substr(equals + 2)), 5) << line;
            }
        }
        EXPECT_EQ(opens, 1);
        EXPECT_GE(reads, 1);
    }
}

} // namespace
