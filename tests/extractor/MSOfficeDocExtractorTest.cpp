// The Word extractor through the built program: the bytes it writes for the Word writer's
// documents (breaks, fields, symbols, encodings), flags, formats and destinations, and its
// text against LibreOffice's seeds and antiword on LibreOffice's .doc files.
#include "extractor/MSOfficeDocExtractor.h"

#include "tests/extractor/ExtractorTestSupport.h"
#include "tests/extractor/WordTestSupport.h"
#include "tests/support/ZubTestText.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace extractor_test;
using vindle_test::shell_quoted;

namespace
{
const std::string k_program = CLISORBANE_PATH;
const std::string k_tests = std::string(VINDLE_SOURCE_DIR) + "/tests/extractor";
const std::string k_corpus = EXTRACTOR_CORPUS_DIR;
const std::string k_bom = "\xEF\xBB\xBF";

// Runs the Word writer with `arguments` (after the output path) into `folder`/`name`.
std::string write_doc(const ScratchFolder& folder, const std::string& name,
                      const std::vector<std::string>& arguments)
{
    const std::string path = folder / name;
    std::string command = "/usr/bin/python3 " + shell_quoted(k_tests + "/word_writer.py") + " " +
                          shell_quoted(arguments.front()) + " " + shell_quoted(path);
    for (std::size_t i = 1; i < arguments.size(); ++i)
        command += " " + shell_quoted(arguments[i]);
    vindle_test::run(command);
    return path;
}

SRun extract(const ScratchFolder& folder, const std::string& input, const std::string& output,
             const std::string& options = "")
{
    return run_program(shell_quoted(k_program) + " " + options + " -o " + shell_quoted(output) +
                           " " + shell_quoted(input),
                       folder.path.string());
}
} // namespace

TEST(MSOfficeDocExtractor, Names)
{
    MSOfficeDocExtractor extractor;
    EXPECT_TRUE(extractor.accepts(CZUBFileName(vindle_test::utf8("report.DOC"))));
    EXPECT_TRUE(extractor.accepts(CZUBFileName(vindle_test::utf8("report.doc"))));
    for (const char* name : {"report.docx", "report", "report.doc.bak"})
        EXPECT_FALSE(extractor.accepts(CZUBFileName(vindle_test::utf8(name)))) << name;
    // The program strips a version-control decoration before asking.
    ScratchFolder folder;
    const std::string input = write_doc(folder, "report.doc.mine", {"text", "Mine\\r"});
    const SRun run = extract(folder, input, folder / "out.txt");
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(k_bom + "Mine\n", read_file(folder / "out.txt"));
}

// The bytes written for the control characters, fields and symbols of one small document
// each.
TEST(MSOfficeDocExtractor, Bytes)
{
    const struct
    {
        std::vector<std::string> writer;
        std::string expected;
    } cases[] = {
        {{"text", "One\\rTwo\\r"}, "One\nTwo\n"},
        {{"text", "a\\x07b\\x07\\x07"}, "a\nb\n\n"},
        {{"text", "One\\r\\x0cTwo\\r"}, "One\n\n\n\nTwo\n"},
        {{"text", "a\\x0bb\\r"}, "a\nb\n"},
        {{"text", "a\\x0eb\\r"}, "a\n\nb\n"},
        {{"text", "a\\tb\\r"}, "a\tb\n"},
        {{"text", "a\\x1fb\\x01\\x02\\x03\\x04\\x05\\x06\\x08c\\r"}, "abc\n"},
        // Fields: the code disappears, the result stays; one flag for nested fields.
        {{"text", "Page \\x13 PAGE \\x143\\x15\\r"}, "Page 3\n"},
        {{"text", "\\x13 HYPERLINK \"http://example.org/\" \\x14shown text\\x15\\r"}, "shown text\n"},
        {{"text", "\\x13 A \\x13 B \\x14x\\x15 y\\x14z\\x15\\r"}, "x yz\n"},
        // Symbol characters (font 1 is "Symbol", font 2 "Wingdings").
        {{"sym", "1", "F061"}, "a\xCE\xB1" "b\n"},
        {{"sym", "2", "F0FC"}, "a\xE2\x9C\x93" "b\n"},
        {{"sym", "1", "F080"}, "ab\n"},
        {{"sym", "1", "F0A5"}, "a\xE2\x88\x9E" "b\n"},
        {{"sym", "1", "F0D2"}, "a\xC2\xAE" "b\n"},
        {{"sym", "1", "0141"}, "a\xC5\x81" "b\n"},
        {{"sym", "0", "F061"}, "aab\n"},
        // Symbol-font text held in UTF-16 private-use characters, as LibreOffice writes it.
        {{"fontrun", "1", "\\uf061\\uf062 \\u00e9\\r"}, "\xCE\xB1\xCE\xB2 \xC3\xA9\n"},
        // Encodings of 8-bit text: chs 0 is 1252, chs 256 Mac Roman.
        {{"text", "caf\\xe9\\r", "1", "0"}, "caf\xC3\xA9\n"},
        {{"text", "caf\\xe9\\r", "1", "256"}, "caf\xC3\xA9\n"},
        {{"pieces"}, "Eight bit sixteen \xCE\xB1\xCE\xB2\n"},
    };
    ScratchFolder folder;
    int n = 0;
    for (const auto& c : cases)
    {
        const std::string name = std::to_string(n++);
        const std::string input = write_doc(folder, name + ".doc", c.writer);
        const SRun run = extract(folder, input, folder / (name + ".txt"));
        EXPECT_EQ(0, run.status) << c.writer[1] << run.err;
        EXPECT_EQ(k_bom + c.expected, read_file(folder / (name + ".txt"))) << c.writer.back();
    }
}

// Fast-saved and encrypted copies of a LibreOffice document.
TEST(MSOfficeDocExtractor, Flags)
{
    ScratchFolder folder;
    const std::string original = k_corpus + "/doc/plain-odf.doc";
    ASSERT_EQ(0, extract(folder, original, folder / "original.txt").status);
    for (const std::string& options : {std::string(), std::string("-q")})
    {
        const std::string complex = folder / ("complex" + options + ".doc");
        std::filesystem::copy_file(original, complex);
        vindle_test::run("/usr/bin/python3 " + shell_quoted(k_tests + "/word_dump.py") +
                         " --complex " + shell_quoted(complex));
        const SRun run = extract(folder, complex, complex + ".txt", options);
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_NE(std::string::npos, run.err.find("this is a complex file")) << options;
        EXPECT_EQ(read_file(folder / "original.txt"), read_file(complex + ".txt"));
    }
    const std::string encrypted = folder / "encrypted.doc";
    std::filesystem::copy_file(original, encrypted);
    vindle_test::run("/usr/bin/python3 " + shell_quoted(k_tests + "/word_dump.py") +
                     " --encrypt " + shell_quoted(encrypted));
    const SRun run = extract(folder, encrypted, folder / "encrypted.txt");
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("Function not implemented")) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "encrypted.txt"));
}

TEST(MSOfficeDocExtractor, FormatsAndDestinations)
{
    ScratchFolder folder;
    const std::string input = write_doc(folder, "in.doc", {"text", "Hello\\r"});
    for (const char* format : {"xml", "html", "binary", "folder"})
    {
        const std::string output = folder / (std::string(format) + ".out");
        const SRun run = extract(folder, input, output, std::string("-f ") + format);
        EXPECT_EQ(0, run.status) << format << run.err;
        EXPECT_TRUE(std::filesystem::is_regular_file(output)) << format;
        EXPECT_EQ("", read_file(output)) << format;
    }
    write_file(folder / "existing.txt", "keep me");
    SRun run = extract(folder, input, folder / "existing.txt");
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("File or folder already exists")) << run.err;
    EXPECT_EQ("keep me", read_file(folder / "existing.txt"));
    run = extract(folder, input, folder / "existing.txt", "-F");
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(k_bom + "Hello\n", read_file(folder / "existing.txt"));
    // A walk that fails after the first run keeps what it wrote.
    const std::string beyond = write_doc(folder, "beyond.doc", {"ccp-beyond"});
    run = extract(folder, beyond, folder / "beyond.txt");
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(k_bom + "Hello world\n", read_file(folder / "beyond.txt"));
}

// LibreOffice's .doc files (no lists, fields or symbols): the seeds' text, LibreOffice's own
// text export, antiword's and catdoc's texts equal ours, white space aside.
TEST(MSOfficeDocExtractor, LibreOfficeCorpusAndPeers)
{
    ScratchFolder folder;
    const std::string exported = folder / "exported";
    std::string command = "soffice -env:UserInstallation=file://" + folder / "profile" +
                          " --headless --norestore --convert-to 'txt:Text (encoded):UTF8' --outdir " +
                          shell_quoted(exported);
    for (const auto& item : std::filesystem::directory_iterator(std::filesystem::path(k_corpus) / "doc"))
        command += " " + shell_quoted(item.path().string());
    run_program(command + " >/dev/null", folder.path.string(), "HOME=" + folder / "profile");
    int seen = 0;
    int compared = 0;
    for (const auto& item : std::filesystem::directory_iterator(std::filesystem::path(k_corpus) / "doc"))
    {
        const std::string path = item.path().string();
        SCOPED_TRACE(path);
        const std::string output = folder / (item.path().stem().string() + ".txt");
        const SRun run = extract(folder, path, output);
        ASSERT_EQ(0, run.status) << run.err;
        const std::string text = read_file(output);
        const std::string stem = item.path().stem().string();
        const std::string seed = stem.substr(0, stem.rfind('-'));
        std::string expected = "Heading" + read_file(k_corpus + "/expected/" + seed + ".txt");
        if (seed == "plain")
            expected += "cell 0.0cell 0.1cell 1.0cell 1.1";
        EXPECT_EQ(without_space(k_bom + expected), without_space(text));
        const std::string own_export = read_file(exported + "/" + stem + ".txt");
        EXPECT_FALSE(own_export.empty());
        EXPECT_EQ(without_space(own_export), without_space(text));
        // catdoc leaves out the table of one of the "plain" files (LibreOffice and antiword
        // keep it): it is compared on the seeds without tables.
        if (seed != "plain")
        {
            const SRun catdoc = run_program("/usr/bin/catdoc -w -d utf-8 " + shell_quoted(path),
                                            folder.path.string());
            EXPECT_EQ(0, catdoc.status) << catdoc.err;
            EXPECT_EQ(without_space(k_bom + catdoc.out), without_space(text));
        }
        const SRun peer = run_program("/usr/bin/antiword -m UTF-8.txt -w 0 " + shell_quoted(path),
                                      folder.path.string());
        ++seen;
        // antiword reads no WordDocument stream held in the mini stream (below 4096 bytes).
        if (peer.status != 0 && peer.err.find("too small") != std::string::npos)
            continue;
        ASSERT_EQ(0, peer.status) << peer.err;
        // antiword draws table cells between "|" (the seeds' texts have none).
        std::string peer_text = peer.out;
        std::erase(peer_text, '|');
        EXPECT_EQ(without_space(k_bom + peer_text), without_space(text));
        ++compared;
    }
    EXPECT_GE(seen, 8);
    EXPECT_GE(compared, 2);
}

// A Word file LibreOffice makes from a text with tabs: the tabs are in our text as in
// LibreOffice's own text export of that file, so words on either side stay apart.
TEST(MSOfficeDocExtractor, TabsOfALibreOfficeDocument)
{
    ScratchFolder folder;
    write_file(folder / "tabs.txt", "tab\there\n\tleading\tand\ttrailing\t\nname\tvalue\tmore\n");
    const std::string soffice = "soffice -env:UserInstallation=file://" + folder / "profile" +
                                " --headless --norestore ";
    run_program(soffice + "--convert-to doc --outdir " + shell_quoted(folder / "doc") + " " +
                    shell_quoted(folder / "tabs.txt") + " >/dev/null",
                folder.path.string(), "HOME=" + folder / "profile");
    run_program(soffice + "--convert-to 'txt:Text (encoded):UTF8' --outdir " +
                    shell_quoted(folder / "exported") + " " + shell_quoted(folder / "doc/tabs.doc") +
                    " >/dev/null",
                folder.path.string(), "HOME=" + folder / "profile");
    const std::string own_export = read_file(folder / "exported/tabs.txt");
    ASSERT_NE(std::string::npos, own_export.find("tab\there")) << own_export;
    const SRun run = extract(folder, folder / "doc/tabs.doc", folder / "out.txt");
    ASSERT_EQ(0, run.status) << run.err;
    const std::string text = read_file(folder / "out.txt");
    for (const char* line : {"tab\there\n", "\tleading\tand\ttrailing\t\n", "name\tvalue\tmore\n"})
        EXPECT_NE(std::string::npos, text.find(line)) << line << text;
    // Line ends and the byte-order mark aside, our text is LibreOffice's.
    const auto lines = [](std::string t)
    {
        if (t.rfind("\xEF\xBB\xBF", 0) == 0)
            t.erase(0, 3);
        std::erase(t, '\r');
        while (!t.empty() && t.back() == '\n')
            t.pop_back();
        return t;
    };
    EXPECT_EQ(lines(own_export), lines(text));
}

// antiword reads the writer's class-1 documents and prints the same text.
TEST(MSOfficeDocExtractor, Word6AgainstAntiword)
{
    ScratchFolder folder;
    const std::string input = write_doc(folder, "six.doc", {"text", "Word six caf\\xe9 text\\r", "1"});
    const SRun run = extract(folder, input, folder / "six.txt");
    ASSERT_EQ(0, run.status) << run.err;
    const SRun peer = run_program("/usr/bin/antiword -m UTF-8.txt -w 0 " + shell_quoted(input),
                                  folder.path.string());
    ASSERT_EQ(0, peer.status) << peer.err;
    EXPECT_EQ(without_space(k_bom + peer.out), without_space(read_file(folder / "six.txt")));
}

// antiword drops field codes and maps Symbol-font text as we do. (It prints a 0x6A09
// symbol character as the "(" that stands for it, where we write the symbol.)
TEST(MSOfficeDocExtractor, FieldsAndSymbolFontAgainstAntiword)
{
    ScratchFolder folder;
    const std::vector<std::string> cases[] = {
        {"text", "Page \\x13 PAGE \\x143\\x15\\r"},
        {"text", "\\x13 HYPERLINK \"http://example.org/\" \\x14shown text\\x15 after\\r"},
        {"fontrun", "1", "\\uf061\\uf062 and \\uf067\\r"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        const std::string name = "peer" + std::to_string(n++);
        const std::string input = write_doc(folder, name + ".doc", c);
        const SRun run = extract(folder, input, folder / (name + ".txt"));
        ASSERT_EQ(0, run.status) << run.err;
        const SRun peer = run_program("/usr/bin/antiword -m UTF-8.txt -w 0 " + shell_quoted(input),
                                      folder.path.string());
        ASSERT_EQ(0, peer.status) << peer.err;
        EXPECT_EQ(without_space(k_bom + peer.out), without_space(read_file(folder / (name + ".txt"))))
            << c.back();
    }
}
