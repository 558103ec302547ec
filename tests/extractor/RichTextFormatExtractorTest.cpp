// The RTF parser (events with each text's encoding tag, on tables of small inputs, also fed
// in blocks of 2 bytes) and the RTF text extractor (exact bytes, names and formats, failures),
// with iconv, LibreOffice's text export and pandoc as peers.
#include "extractor/RichTextFormatExtractor.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "tests/extractor/ExtractorTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

using namespace Zub::RTF::SAR;

namespace
{
using extractor_test::read_file;
using extractor_test::ScratchFolder;

// The byte-order mark comes with the first text written, not with the file: in the Bytes test a
// document with only a font table and formatting words gives an empty output, without the mark.
const std::string bom = "\xEF\xBB\xBF";

// Makes bytes of any encoding readable in a log: 0xE9 has the halves 14 and 9 and becomes "<E9>",
// while "@" stays as it is. It goes by the byte length, so a NUL shows as "<00>" and doesn't end
// the text.
std::string hex_bytes(const ZubDescStr& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    const auto* data = static_cast<const unsigned char*>(text.get_data());
    for (std::uint64_t i = 0; i < text.get_byte_length(); ++i)
    {
        if (data[i] >= 0x20 && data[i] < 0x7F)
            out += static_cast<char>(data[i]);
        else
            out += std::string("<") + digits[data[i] >> 4] + digits[data[i] & 15] + ">";
    }
    return out;
}

// Logs events: "{", "}", "first NAME[ P]" with "skip" when the group is left unread, "word
// NAME[ P]", and "text TAG BYTES" (printable bytes as they are, others as <XX>).
class Recorder : public ContentHandler
{
public:
    std::vector<std::string> log;
    // When set, the recorder asks for groups that start with \cs to be read even where the parser
    // would leave them out.
    bool keep_cs = false;

    void startGroup() override { log.push_back("{"); }
    void endGroup() override { log.push_back("}"); }
    // `read_group` works both ways: it comes in with the parser's own choice and goes back with
    // the handler's. The recorder only ever raises it, and logs it after that, so "skip" tells
    // what will really happen to the group.
    void firstControlWord(const ZubDescStr& name, bool no_parameter, std::int32_t parameter,
                          bool& read_group) override
    {
        if (keep_cs && name.compare("cs", ZUB_STR_END, ZubEnc::us_ascii) == 0)
            read_group = true;
        log.push_back("first " + word(name, no_parameter, parameter) + (read_group ? "" : " skip"));
    }
    void controlWord(const ZubDescStr& name, bool no_parameter, std::int32_t parameter) override
    {
        log.push_back("word " + word(name, no_parameter, parameter));
    }
    // The tag is logged as a number, which is the code page: 20127 for plain text, 65001 for
    // UTF-8, 1252 for escaped bytes when nothing else was declared.
    void characters(const ZubDescStr& text) override
    {
        log.push_back("text " + std::to_string(text.get_encoding()) + " " + hex_bytes(text));
    }

private:
    // The number is left out when the word has none, so a missing parameter can be told from a 0.
    static std::string word(const ZubDescStr& name, bool no_parameter, std::int32_t parameter)
    {
        return hex_bytes(name) + (no_parameter ? "" : " " + std::to_string(parameter));
    }
};

// An enumerator handing out blocks of `size` bytes tagged US-ASCII.
class ByteBlocks : public ZubTextEnumerator
{
public:
    ByteBlocks(std::string text, std::uint64_t size) : m_text(std::move(text)), m_size(size) {}
    // Blocks start at multiples of the size: with a size of 2, position 5 lies in the block that
    // starts at 4, at offset 1. The size must not be 0, and parse uses that value to choose a
    // single text instead.
    void get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                       std::uint32_t& offset) override
    {
        const std::uint64_t start = position - position % m_size;
        offset = static_cast<std::uint32_t>(position - start);
        // A position at or past the end gets an empty block and offset 0.
        if (start >= m_text.size())
        {
            block = ZubDescStr(ZubEnc::us_ascii);
            offset = 0;
            return;
        }
        // The last block may be shorter: 5 bytes in blocks of 2 end with a block of 1.
        block = ZubDescStr(m_text.data() + start, std::min<std::uint64_t>(m_size, m_text.size() - start),
                           ZubEnc::us_ascii);
    }
    std::uint64_t get_length() override { return m_text.size(); }
    EEncoding get_encoding() override { return ZubEnc::us_ascii; }

private:
    std::string m_text;
    std::uint64_t m_size;
};

// Runs the parser over `rtf` and returns the events. A block size of 0 gives the input as one
// text; any other size goes through ByteBlocks, so that words, numbers and escapes are cut at
// block ends.
std::vector<std::string> parse(const std::string& rtf, std::uint64_t block_size = 0,
                               bool keep_cs = false)
{
    ZubSmartPtr<Recorder> recorder(new Recorder);
    recorder->keep_cs = keep_cs;
    RTFParser parser;
    // The parser gets a smart pointer of its own to the same recorder, so the log can still be
    // read through `recorder` after the parse.
    parser.setContentHandler(ZubSmartPtr<ContentHandler>(recorder.pointer()));
    ZubSmartPtr<Zub::SAX::InputSource> source(new Zub::SAX::InputSource);
    if (block_size == 0)
        source->setText(ZubDescStr(rtf.data(), rtf.size(), ZubEnc::us_ascii));
    else
        source->setEnumerator(new ByteBlocks(rtf, block_size));
    parser.parse(source);
    return recorder->log;
}

using Log = std::vector<std::string>;

// The log with empty texts left out and consecutive runs of plain text (tag 20127) joined:
// what does not depend on where blocks end.
Log joined(const Log& log)
{
    // The trailing space makes this both the prefix of a plain text and the whole line of an empty
    // one, which is what the first check in the loop drops. "text 20127 Ca" followed by "text
    // 20127 f" becomes "text 20127 Caf"; texts with other tags are never joined.
    const std::string run = "text 20127 ";
    Log out;
    for (const std::string& line : log)
    {
        if (line == run)
            continue;
        if (line.rfind(run, 0) == 0 && !out.empty() && out.back().rfind(run, 0) == 0)
            out.back() += line.substr(run.size());
        else
            out.push_back(line);
    }
    return out;
}

// Only the texts of a log.
Log texts(const Log& log)
{
    Log out;
    for (const std::string& line : log)
        if (line.rfind("text ", 0) == 0)
            out.push_back(line);
    return out;
}

TEST(RTFParser, TextAndCodePages)
{
    // Escaped bytes are tagged with the code page in force. A font's charset or \cpg sets it when
    // \f selects the font, and the change ends with the group; a charset with no known page, such
    // as 300, leaves 1252. The two bytes of a Japanese character arrive as one text.
    const struct
    {
        std::string rtf;
        Log expected;
    } rows[] = {
        {"{\\ansi Caf\\'e9}", {"{", "text 20127 Caf", "text 1252 <E9>", "}"}},
        {"{\\fonttbl{\\f1\\fcharset128 MS;}}{\\f1 \\'82\\'a0}",
         {"{", "first fonttbl skip", "}", "{", "first f 1", "text 932 <82><A0>", "}"}},
        {"\\ansicpg1251 \\'c0", {"text 1251 <C0>"}},
        // Numbers that name no byte-wise encoding leave the code page as it was.
        {"\\ansicpg1251 \\ansicpg700000 \\ansicpg-3 \\ansicpg65563 \\ansicpg1200 \\ansicpg \\'c0",
         {"text 1251 <C0>"}},
        {"{\\mac \\'80}{\\pc \\'80}{\\pca \\'80}",
         {"{", "text 10000 <80>", "}", "{", "text 437 <80>", "}", "{", "text 850 <80>", "}"}},
        {"{\\fonttbl{\\f2\\cpg1253 G;}{\\f3\\fcharset300 X;}}{\\f2 \\'e1}{\\f3 \\'e1}",
         {"{", "first fonttbl skip", "}", "{", "first f 2", "text 1253 <E1>", "}", "{", "first f 3",
          "text 1252 <E1>", "}"}},
        {"\\u8364?x", {"text 65001 <E2><82><AC>", "text 20127 x"}},
        {"\\u-4064?", {"text 65001  "}},
        {"\\u61607?", {"text 65001 <E2><99><A3>"}},
        {"\\uc2\\u8364 ab", {"first uc 2", "text 65001 <E2><82><AC>", "text 20127 b"}},
        {"\\u8364\\'80\\'81", {"text 65001 <E2><82><AC>", "text 1252 <81>"}},
        {"\\u1114112?\\u55296?", {"text 65001 <EF><BF><BD>", "text 65001 <EF><BF><BD>"}},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(joined(parse(row.rtf)), row.expected) << row.rtf;
        // Blocks of 2 bytes cut nearly every token in half, and the events must not change. Only
        // the splitting of plain text may, which is why both logs go through joined.
        EXPECT_EQ(joined(parse(row.rtf, 2)), row.expected) << row.rtf;
    }
}

TEST(RTFParser, Groups)
{
    const struct
    {
        std::string rtf;
        Log expected_texts;
        // The two rows with \cs2 differ only in this: the handler's answer decides whether the
        // text is read.
        bool keep_cs;
    } rows[] = {
        {"{\\*\\unknown text}", {}, false},
        {"{\\unknown text}", {"text 20127 text"}, false},
        {"{\\*\\cs2 text}", {}, false},
        {"{\\*\\cs2 text}", {"text 20127 text"}, true},
        {"{\\upr{plain}{\\*\\ud{more}}}", {}, false},
        {"{\\fonttbl a}{\\colortbl b}{\\info c}{\\header d}{\\footnote e}{\\pict f}x", {"text 20127 x"}, false},
        {"}a{b", {"text 20127 a", "text 20127 b"}, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(texts(parse(row.rtf, 0, row.keep_cs)), row.expected_texts) << row.rtf;
    // A closing brace with no open group gives no event, and groups still open at the end of the
    // input get no closing event, so a handler can't count on the two being balanced.
    EXPECT_EQ(parse("}a{b{c"), (Log{"text 20127 a", "{", "text 20127 b", "{", "text 20127 c"}));
    // A skipped group reports no events of its sub-groups.
    EXPECT_EQ(parse("{\\upr{a}{\\*\\ud{b}}}"), (Log{"{", "first upr skip", "}"}));
}

TEST(RTFParser, Tokens)
{
    // A control word's name is cut at 65 letters. The other five letters are swallowed, not passed
    // on as text.
    const std::string word70(70, 'a');
    const std::string word65(65, 'a');
    // Line ends in the source are dropped, but a backslash before one means the same as \par.
    // Words with a character of their own, such as \bullet, \tab or \~, arrive as UTF-8 text and
    // not as control words.
    const struct
    {
        // Parameters have limits too: the long row of zeros loses its last digit, so 123 is read
        // as 12, and 99999999999, which doesn't fit 32 bits, is read as 0. \bin with a negative
        // number or none skips nothing, and one that reaches past the end takes what there is.
        std::string rtf;
        // A digit that isn't hexadecimal counts as 0: \'4g is 0x40, which is "@", and \'zz is 0.
        // The space after \par belongs to the word, but the one after \B stays in the text. A word
        // cut off by the end of the input, like the last \par, gives no event.
        Log expected;
    } rows[] = {
        {"a\\par b\\\nc", {"text 20127 a", "text 65001 <0A>", "text 20127 b", "text 65001 <0A>",
                           "text 20127 c"}},
        {"a\r\nb\rc\n", {"text 20127 abc"}},
        {"\\" + word70 + " x", {"first " + word65, "text 20127 x"}},
        {"\\f1x", {"first f 1", "text 20127 x"}},
        {"\\fs0000000000123 x", {"first fs 12", "text 20127 x"}},
        {"\\fs99999999999 x", {"first fs 0", "text 20127 x"}},
        {"\\bin3 abcdef", {"text 20127 def"}},
        {"\\bin3 ab", {}},
        {"\\bin-2 ab\\bin cd", {"text 20127 abcd"}},
        {"\\'4g\\'zz", {"text 1252 @<00>"}},
        {"\\{\\}\\\\\\~\\_", {"text 65001 {", "text 65001 }", "text 65001 \\", "text 65001 <C2><A0>",
                             "text 65001 <E2><80><91>"}},
        {"\\bullet\\tab\\emdash ", {"text 65001 <E2><80><A2>", "text 65001 <09>",
                                    "text 65001 <E2><80><94>"}},
        {"\\i\\B x\\\n", {"first i", "word B", "text 20127  x", "text 65001 <0A>"}},
        {"\\'e9\\par x\\par", {"text 1252 <E9>", "text 65001 <0A>", "text 20127 x"}},
        {"\\u8212-x\\u8220\"q", {"text 65001 <E2><80><94>", "text 20127 x", "text 65001 <E2><80><9C>",
                                   "text 20127 q"}},
        {"\\ab", {}},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(joined(parse(row.rtf)), row.expected) << row.rtf;
        EXPECT_EQ(joined(parse(row.rtf, 2)), row.expected) << row.rtf;
    }
    EXPECT_EQ(parse("\\bin3 xyzW", 2), (Log{"text 20127 W"}));
    // The blocks are "\bi", "n5 ", "xyz" and "WVU": the 5 skipped bytes take up all of the third
    // block and two bytes of the fourth, so the count has to carry over from block to block.
    EXPECT_EQ(parse("\\bin5 xyzWVU", 3), (Log{"text 20127 U"}));
}

TEST(RTFParser, KeywordTableIsSortedAndComplete)
{
    EXPECT_NE(RTFParser::find_keyword("bin", 3), nullptr);
    EXPECT_NE(RTFParser::find_keyword("bullet", 6), nullptr);
    // \f has no entry in the table although other entries begin with the letter, and it reaches
    // the handler as an ordinary control word, as the Tokens test shows.
    EXPECT_EQ(RTFParser::find_keyword("f", 1), nullptr);
    EXPECT_NE(RTFParser::find_keyword("fonttbl", 7), nullptr);
    // The length counts: the start of a keyword must not match the whole of it.
    EXPECT_EQ(RTFParser::find_keyword("fonttb", 6), nullptr);
    int found = 0;
    for (const char* keyword :
         {"\n", "\r", "\\", "_", "bullet", "emdash", "emspace", "endash", "enspace", "{", "}", "~",
          "ldblquote", "lquote", "ltrmark", "par", "qmspace", "rdblquote", "rquote", "rtlmark",
          "tab", "zwj", "zwnj", "u", "author", "buptim", "colortbl", "comment", "creatim",
          "doccomm", "fonttbl", "footer", "footerf", "footerl", "footerr", "footnote", "ftncn",
          "ftnsep", "ftnsepc", "header", "headerf", "headerl", "headerr", "info", "keywords",
          "operator", "pict", "printim", "private1", "revtim", "rxe", "stylesheet", "subject",
          "tc", "title", "txe", "upr", "xe", "ud", "i", "bin", "'", "*", "ansi", "ansicpg", "mac",
          "pc", "pca"})
        found += RTFParser::find_keyword(keyword, static_cast<std::uint32_t>(std::strlen(keyword))) != nullptr;
    // One for each keyword in the list above, so the number has to change when the list does. An
    // entry out of order could make a lookup miss it, and then the count falls short.
    EXPECT_EQ(found, 68);
}

struct SResult
{
    int code = 0;
    std::string output;
};

// Works in a scratch folder of its own, so the unforced run never finds an existing output.
SResult extract(const std::string& rtf, EExtractorFormat format = EExtractorFormatText)
{
    ScratchFolder folder;
    extractor_test::write_file(folder / "in.rtf", rtf);
    RichTextFormatExtractor extractor;
    SResult result;
    result.code = extractor
                      .extract(ZubDescStr((folder / "in.rtf").c_str()),
                               ZubDescStr((folder / "out.txt").c_str()), false, format)
                      .code();
    // Some other test on the same thread could otherwise read the description this run left.
    ZubError::clear_thread_description();
    result.output = read_file(folder / "out.txt");
    return result;
}

TEST(RichTextFormatExtractor, Bytes)
{
    // \line and \cell end a line with "\r\n" but \par with "\n" alone, so "a\cell b\line c\par d"
    // shows both kinds in one output.
    const struct
    {
        // In the row with \listtext the character 61589 writes nothing and \'3f is dropped as its
        // fallback, so only the tab is left before "x". The extractor asks for \cs groups to be
        // read, but other unknown groups marked with \* are left out.
        std::string rtf;
        std::string expected;
    } rows[] = {
        {"{\\rtf1\\line a}", bom + "\r\na"},
        {"{\\rtf1{\\fonttbl{\\f0 Times;}}\\pard\\plain}", ""},
        {"a\\tab b", bom + "a\tb"},
        {"a\\cell b\\line c\\par d", bom + "a\r\nb\r\nc\nd"},
        {"{\\listtext\\pard\\plain \\u61589\\'3f\\tab}x", bom + "\tx"},
        {"{\\fonttbl{\\f1\\fcharset128 MS;}}{\\f1 \\'82\\'a0}", bom + "\xE3\x81\x82"},
        {"{\\*\\cs2 kept}{\\*\\bkmkstart gone}", bom + "kept"},
        {"\\u8364?\\u233?", bom + "\xE2\x82\xAC\xC3\xA9"},
    };
    for (const auto& row : rows)
    {
        const SResult result = extract(row.rtf);
        EXPECT_EQ(result.code, 0) << row.rtf;
        EXPECT_EQ(result.output, row.expected) << row.rtf;
    }
}

TEST(RichTextFormatExtractor, NamesFormatsAndFailures)
{
    RichTextFormatExtractor extractor;
    EXPECT_TRUE(extractor.accepts(ZubDescStr("A.RTF")));
    EXPECT_FALSE(extractor.accepts(ZubDescStr("a.rtf.bak")));
    EXPECT_FALSE(extractor.accepts(ZubDescStr("rtf")));
    // Formats other than text are not refused: the run succeeds and the output is empty.
    for (EExtractorFormat format : {EExtractorFormatXml, EExtractorFormatHtml,
                                    EExtractorFormatBinary, EExtractorFormatFolder})
    {
        const SResult result = extract("{\\rtf1 text}", format);
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.output, "");
    }
    ScratchFolder folder;
    extractor_test::write_file(folder / "in.rtf", "{\\rtf1 new}");
    extractor_test::write_file(folder / "out.txt", "old");
    // Without -F an existing output makes the program fail, and the old content must survive.
    const extractor_test::SRun existing =
        extractor_test::run_program(CLISORBANE_PATH " -o out.txt in.rtf", folder.path.string());
    EXPECT_EQ(existing.status, 1);
    EXPECT_EQ(read_file(folder / "out.txt"), "old");
    const extractor_test::SRun missing =
        extractor_test::run_program(CLISORBANE_PATH " -o new.txt missing.rtf", folder.path.string());
    EXPECT_EQ(missing.status, 1);
    // A code page without a conversion: the writer's failure is the run's, after the text
    // written so far.
    extractor_test::write_file(folder / "bad.rtf", "{\\rtf1 before \\ansicpg65432 \\'80}");
    // The parser lets this number through as a code page, unlike 700000 in the parser's tests, so
    // nothing goes wrong until the escaped byte has to be converted. By then "before " is in the
    // file.
    const extractor_test::SRun bad =
        extractor_test::run_program(CLISORBANE_PATH " -o bad.txt bad.rtf", folder.path.string());
    EXPECT_EQ(bad.status, 1) << bad.err;
    EXPECT_NE(bad.err.find("no known mapping"), std::string::npos) << bad.err;
    EXPECT_EQ(read_file(folder / "bad.txt"), bom + "before ");
}

// iconv decodes the escaped bytes of hand-written fixtures into the characters we write.
TEST(RichTextFormatExtractorPeerTest, IconvAgreesOnCodePages)
{
    const struct
    {
        // Each head ends with a space that closes its last control word; it isn't text and must
        // not show up in the output. None starts with a letter or digit, so the head can follow
        // \rtf1 directly.
        const char* rtf_head;
        const char* iconv_name;
    } rows[] = {
        {"{\\fonttbl{\\f1\\fcharset128 M;}}\\f1 ", "CP932"},
        {"\\ansicpg1251 ", "CP1251"},
        {"{\\fonttbl{\\f1\\cpg1253 G;}}\\f1 ", "CP1253"},
        {"\\mac ", "MACINTOSH"},
    };
    // Two bytes to a character, so three characters; the other pages take one byte each and share
    // bytes_high, which iconv turns into different letters depending on the page.
    const std::string bytes_cp932 = "\x82\xa0\x93\xfa\x96\x7b";
    const std::string bytes_high = "\xc0\xe1\xe9\xf2";
    for (const auto& row : rows)
    {
        const std::string bytes = std::string(row.iconv_name) == "CP932" ? bytes_cp932 : bytes_high;
        std::string escaped;
        // The bytes are read as unsigned because they index `digits`: 0x82 gives 8 and 2 and
        // becomes \'82, while a negative char would index outside the array.
        for (unsigned char b : bytes)
        {
            static const char digits[] = "0123456789abcdef";
            escaped += std::string("\\'") + digits[b >> 4] + digits[b & 15];
        }
        ScratchFolder folder;
        extractor_test::write_file(folder / "bytes", bytes);
        const std::string expected = vindle_test::run_command(
            std::string("iconv -f ") + row.iconv_name + " -t UTF-8 " +
            vindle_test::shell_quoted(folder / "bytes"));
        // Stops the row if iconv is missing or doesn't know the name, before an empty text is
        // taken for the expected one.
        ASSERT_FALSE(expected.empty()) << row.iconv_name;
        EXPECT_EQ(extract(std::string("{\\rtf1") + row.rtf_head + escaped + "}").output,
                  bom + expected)
            << row.iconv_name;
    }
}

std::string without_space(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += c;
    if (out.rfind(bom, 0) == 0)
        out.erase(0, bom.size());
    return out;
}

// LibreOffice's RTF of the corpus and pandoc's RTF of the seeds: our text equals
// LibreOffice's text export of the same file once white space is removed; pandoc's plain
// text agrees on the seeds without tables and lists.
TEST(RichTextFormatExtractorPeerTest, TextAgreesWithLibreOfficeAndPandoc)
{
    ScratchFolder folder;
    const std::string corpus = EXTRACTOR_CORPUS_DIR;
    std::vector<std::string> inputs;
    for (const char* seed : {"accents", "scripts", "long"})
    {
        const std::string libreoffice = corpus + "/rtf/" + seed + "-odf.rtf";
        ASSERT_TRUE(std::filesystem::exists(libreoffice)) << libreoffice;
        // The suffixes keep the two RTF files of a seed apart, as they share one folder and the
        // exports are named after them.
        std::filesystem::copy_file(libreoffice, folder / (std::string(seed) + "-lo.rtf"));
        inputs.push_back(std::string(seed) + "-lo");
        vindle_test::run_command("pandoc -s -t rtf -o " +
                                 vindle_test::shell_quoted(folder / (std::string(seed) + "-pd.rtf")) +
                                 " " + vindle_test::shell_quoted(corpus + "/docx/" + seed + "-ooxml.docx"));
        inputs.push_back(std::string(seed) + "-pd");
    }
    // One soffice run converts all the files. The exports go to a folder of their own because our
    // outputs have the same names, such as accents-lo.txt, and are written without force.
    std::string command = "cd " + vindle_test::shell_quoted(folder.path.string()) + " && HOME=" +
                          vindle_test::shell_quoted(folder.path.string()) +
                          " soffice --headless --convert-to 'txt:Text (encoded):UTF8' --outdir exported";
    for (const std::string& input : inputs)
        command += " " + input + ".rtf";
    vindle_test::run_command(command + " >/dev/null 2>&1");
    for (const std::string& input : inputs)
    {
        RichTextFormatExtractor extractor;
        const std::string out = folder / (input + ".txt");
        ASSERT_EQ(extractor.extract(ZubDescStr((folder / (input + ".rtf")).c_str()),
                                    ZubDescStr(out.c_str()), false, EExtractorFormatText)
                      .code(),
                  0);
        const std::string ours = without_space(read_file(out));
        const std::string exported = without_space(read_file(folder / ("exported/" + input + ".txt")));
        // If the conversion failed there is nothing to compare with, and this says so for the file
        // concerned.
        ASSERT_FALSE(exported.empty()) << input;
        EXPECT_EQ(ours, exported) << input;
        // pandoc's reader drops letters after "u" fallbacks and writes LibreOffice's heading
        // as a list item: it is compared on its own ASCII seed only.
        if (input != "long-pd")
            continue;
        const std::string plain = without_space(vindle_test::run_command(
            "pandoc -f rtf -t plain --wrap=none " + vindle_test::shell_quoted(folder / (input + ".rtf"))));
        EXPECT_EQ(ours, plain) << input;
    }
}

// unrtf on the ASCII seeds (it writes other letters in Latin-1), its header lines ("###")
// rule and information lines ("AUTHOR:", from the info group we skip) left out.
TEST(RichTextFormatExtractorPeerTest, UnrtfAgreesOnAsciiSeeds)
{
    ScratchFolder folder;
    for (const char* seed : {"plain-odf", "long-odf", "plain-ooxml"})
    {
        const std::string input = std::string(EXTRACTOR_CORPUS_DIR) + "/rtf/" + seed + ".rtf";
        // Errors are discarded and the three grep filters drop whole lines, before white space is
        // removed and lines can no longer be told apart.
        const std::string text = vindle_test::run_command(
            "unrtf --text " + vindle_test::shell_quoted(input) + " 2>/dev/null | grep -v '^###' | "
            "grep -v '^-----------------$' | grep -v '^AUTHOR:'");
        RichTextFormatExtractor extractor;
        // The output goes to the scratch folder under the seed's name, so the corpus stays
        // untouched and the unforced runs don't collide.
        const std::string out = folder / (std::string(seed) + ".txt");
        ASSERT_EQ(extractor.extract(ZubDescStr(input.c_str()), ZubDescStr(out.c_str()), false,
                                    EExtractorFormatText)
                      .code(),
                  0);
        EXPECT_EQ(without_space(read_file(out)), without_space(text)) << seed;
    }
}

} // namespace
