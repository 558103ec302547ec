// The simple-text recogniser's content classes cross-checked with libmagic
// (`file --mime-type -b`) over a small generated corpus. Text against binary must agree
// unless the case names a known difference; finer types differ by design and are
// written down per case.
#include "Zub/zublib/text/ZubMimeRecognition.h"
#include "Zub/zublib/text/ZubMimeSimpleTextRecognizer.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace vindle_test;
using namespace std::string_literals;

namespace
{

// The content is a std::string, not a C string, because several samples contain zero bytes.
struct SSample
{
    const char* name;
    std::string bytes;
    // Our answer ("" for 1111: not simple text).
    const char* mime;
    // Why libmagic may disagree on text against binary; empty when it must agree.
    const char* known_difference;
    // What libmagic answers instead of our finer type, for the record.
    const char* file_says;
};

// The rfind call with position 0 is a prefix test. Any type containing "xml" counts as text, and
// so does application/x-empty, libmagic's answer for an empty file.
bool is_textual(const std::string& file_mime)
{
    return file_mime.rfind("text/", 0) == 0 || file_mime.find("xml") != std::string::npos ||
           file_mime == "application/json" || file_mime == "application/x-empty";
}

} // namespace

TEST(ZubMimeFilePeer, ContentClassesAgreeWithLibmagic)
{
    // The shell prints a path if the command exists and nothing if it does not, so empty output
    // means skip.
    if (run_command("command -v file").empty())
        GTEST_SKIP() << "file (libmagic) is not installed";

    // mkdtemp replaces the X characters in place, so the name must be a writable array.
    char name[] = "/tmp/vindle-mime-peer-XXXXXX";
    const std::filesystem::path dir = mkdtemp(name);
    // The zero byte at 18000 lies beyond our sample of 16384 bytes but inside the file of 20000.
    std::string late_nul(20000, 'a');
    late_nul[18000] = '\0';
    // Samples with zero bytes need the s suffix, which keeps the full length. Some literals are
    // split because an escape would swallow what follows: \xE9 before "e" would read as one longer
    // hex number, and \0 before "1" as octal 1.
    const std::vector<SSample> corpus = {
        {"text", "Hello world.\nSecond line of plain text.\n", "text/plain", "", "text/plain"},
        {"latin1",
         "Caf\xE9 cr\xE8me br\xFBl\xE9"
         "e.\n",
         "text/plain", "", "text/plain"},
        {"xml", "<?xml version=\"1.0\"?>\n<root><a>1</a></root>\n", "text/xml", "", "text/xml"},
        {"xml-utf16",
         "\xFF\xFE<\0?\0x\0m\0l\0 \0v\0=\0'\0"
         "1\0'\0?\0>\0<\0r\0/\0>\0"s,
         "text/xml", "", "text/xml"},
        {"html", "<!-- page -->\n<html><body><p>x</p></body></html>\n", "text/plain", "",
         "text/html (we look only at the first characters)"},
        {"html-plain", "  <HTML>\n<body>hi</body></HTML>\n", "text/html", "", "text/html"},
        {"script", "#!/bin/sh\necho hello\n", "text/plain", "", "text/x-shellscript"},
        {"python", "#!/usr/bin/env python3\nprint('x')\n", "text/plain", "",
         "text/x-script.python"},
        {"binary",
         "\x7F"
         "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0"s,
         "", "", "application/x-*"},
        {"png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "", "", "image/png"},
        {"late-nul", late_nul, "text/plain",
         "our sample ends at 16384 bytes, libmagic reads further and sees the NUL",
         "application/octet-stream"},
    };

    // The chain holds only the simple-text recogniser, so neither file names nor the machine's
    // MIME database affect our answers.
    ZubMime::Chain chain;
    chain.AddTail(ZubSmartPtr<ZubMime::Recognizer>(new ZubMime::SimpleTextRecognizer()));
    for (const SSample& sample : corpus)
    {
        SCOPED_TRACE(sample.name);
        const std::filesystem::path path = dir / sample.name;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before either side reads the file.
        std::ofstream(path, std::ios::binary) << sample.bytes;

        ZubDescStr mime;
        const int code = ZubMime::recognize(chain, utf8(path.string()), {}, mime);
        EXPECT_EQ(code, *sample.mime ? 0 : 1111);
        if (code == 0)
        {
            EXPECT_EQ(bytes_of(mime), sample.mime);
        }

        std::string file_mime = run_command("file --mime-type -b " + shell_quoted(path.string()));
        // The command's output ends in a line break, which would spoil the comparisons with exact
        // type names.
        while (!file_mime.empty() && (file_mime.back() == '\n' || file_mime.back() == '\r'))
            file_mime.pop_back();
        const bool ours_textual = code == 0;
        // A known difference is only printed, and only when it occurs; the agreement check below
        // is skipped for it.
        if (*sample.known_difference)
        {
            if (ours_textual != is_textual(file_mime))
                std::printf("  %s: file says %s; known difference: %s\n", sample.name,
                            file_mime.c_str(), sample.known_difference);
            continue;
        }
        EXPECT_EQ(ours_textual, is_textual(file_mime)) << "file says " << file_mime;
        if (code == 0 && file_mime != sample.mime)
            std::printf("  %s: we say %s, file says %s (recorded: %s)\n", sample.name, sample.mime,
                        file_mime.c_str(), sample.file_says);
    }
    // The overload with an error code does not throw, so a failed clean-up does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
