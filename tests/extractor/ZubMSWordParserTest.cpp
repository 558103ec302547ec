// The Word binary document parser on documents of the test's Word writer (word_writer.py)
// and on LibreOffice's .doc files of the corpus, with a handler that records every event.
#include "extractor/ZubMSWordParser.h"

#include "tests/extractor/ExtractorTestSupport.h"
#include "tests/extractor/WordTestSupport.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

using namespace extractor_test;
using Zub::MSWord::CHP;
using Zub::MSWord::FFN;
using Zub::MSWord::PAP;
using Zub::MSWord::Parser;
using vindle_test::shell_quoted;
using vindle_test::utf8;
using vindle_test::utf8_of;

namespace
{
// The folder with the Python tools word_writer.py and word_dump.py, which make, alter and dump the
// documents used here.
const std::string k_tests = std::string(VINDLE_SOURCE_DIR) + "/tests/extractor";
const std::string k_corpus = EXTRACTOR_CORPUS_DIR;

// Logs every event as one line; keeps the last CHP of each run.
struct RecordingHandler : Zub::MSWord::ContentHandler
{
    std::vector<std::string> events;
    // Runs parallel to `texts` and `text_encodings`: index i in all three belongs to the same
    // characters event.
    std::vector<CHP> run_chps;
    std::vector<std::string> texts;
    std::vector<EEncoding> text_encodings;
    // The properties last reported. The parser sends them before the text they apply to, so they
    // are held here until that text arrives.
    CHP current;

    void characters(const ZubDescStr& text) override
    {
        // Text is logged as UTF-8 whatever its encoding, and the original encoding is kept
        // separately.
        events.push_back("characters " + utf8_of(text));
        texts.push_back(utf8_of(text));
        text_encodings.push_back(text.get_encoding());
        run_chps.push_back(current);
    }
    void characters_properties(const CHP& chp) override
    {
        // The event line carries no values, so that EventOrder can compare the plain sequence; the
        // values are checked through run_chps.
        current = chp;
        events.push_back("chp");
    }
    void paragraph_properties(const PAP& pap) override
    {
        events.push_back("pap " + std::to_string(pap.istd));
    }
    void subdocument(Zub::MSWord::ESubDocumentId id) override
    {
        events.push_back("subdocument " + std::to_string(id));
    }
    void font(std::uint32_t index, const FFN& ffn) override
    {
        events.push_back("font " + std::to_string(index) + " " + utf8_of(ffn.name));
    }
    // Joins all runs. This works across pieces of different encodings because each run was
    // converted to UTF-8 when it was recorded.
    std::string text() const
    {
        std::string all;
        for (const std::string& t : texts)
            all += t;
        return all;
    }
};

// Opens and loads one document. `input` is declared before `parser` and is therefore destroyed
// after it. The outcome of load() is kept, not asserted, because many cases expect it to fail;
// check `result` before calling parse().
struct Loaded
{
    ZubByteStream input;
    Parser parser;
    ZubError result;
    explicit Loaded(const std::string& path)
    {
        // ASSERT macros cannot be used in a constructor, so a failed open is recorded and load()
        // still runs.
        EXPECT_EQ(0, input.open_file(utf8(path), 545).code()) << path;
        result = parser.load(input);
    }
};

// Has word_writer.py write the document called `name` and returns its path. The file is named
// after the case, so one folder can hold several cases.
std::string make_case(const ScratchFolder& folder, const std::string& name)
{
    const std::string path = folder / (name + ".doc");
    vindle_test::run("/usr/bin/python3 " + shell_quoted(k_tests + "/word_writer.py") + " " + name +
                     " " + shell_quoted(path));
    return path;
}
} // namespace

TEST(MSWordParser, VersionClasses)
{
    // 100 and 101, and 104 and 105, are the neighbours on each side of a class boundary; 193 and
    // 257 check that class 2 goes on above it.
    const struct
    {
        std::uint16_t nfib;
        int expected;
    } cases[] = {{100, 0}, {101, 1}, {104, 1}, {105, 2}, {193, 2}, {257, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Parser::version_class_of(c.nfib)) << c.nfib;
    ScratchFolder folder;
    // The same classes seen through load(), on one document of class 1 and one of class 2.
    Loaded one(make_case(folder, "class1"));
    ASSERT_EQ(0, one.result.code());
    EXPECT_EQ(1, one.parser.get_version_class());
    Loaded two(make_case(folder, "class2"));
    ASSERT_EQ(0, two.result.code());
    EXPECT_EQ(2, two.parser.get_version_class());
}

TEST(MSWordParser, Loading)
{
    ScratchFolder folder;
    write_file(folder / "plain.doc", "This is plain text, no compound document at all.\n");
    // A LibreOffice document marked encrypted, its CLX moved past the table stream's end:
    // no table is read after the FIB.
    const std::string encrypted = folder / "encrypted.doc";
    // word_dump.py --encrypt changes the file in place, so it gets a copy and the corpus stays as
    // it is.
    std::filesystem::copy_file(k_corpus + "/doc/plain-odf.doc", encrypted);
    vindle_test::run("/usr/bin/python3 " + shell_quoted(k_tests + "/word_dump.py") + " --encrypt " +
                     shell_quoted(encrypted));
    // The causes must stay distinguishable by code: 1039 for the plain text file and the short-fib
    // case, 1002 for both encrypted documents, 1064 for no-table. The encrypted ones must give
    // 1002 although their tables are damaged as well.
    const struct
    {
        std::string path;
        int expected;
    } cases[] = {
        {folder / "plain.doc", 1039},
        {make_case(folder, "short-fib"), 1039},
        {encrypted, 1002},
        {make_case(folder, "encrypted-past"), 1002},
        {make_case(folder, "only-0table"), 0},
        {make_case(folder, "no-table"), 1064},
    };
    for (const auto& c : cases)
    {
        Loaded loaded(c.path);
        EXPECT_EQ(c.expected, loaded.result.code()) << c.path;
    }
}

TEST(MSWordParser, PiecesAndText)
{
    ScratchFolder folder;
    {
        Loaded loaded(make_case(folder, "pieces"));
        ASSERT_EQ(0, loaded.result.code());
        const auto& pieces = loaded.parser.get_pieces();
        // Two pieces take three entries: the last one just carries the CP where the text ends.
        ASSERT_EQ(3u, pieces.size());
        // In Word's piece table, bit 30 marks 8-bit text and the rest is twice the byte offset:
        // 0x800 / 2 = 0x400. The second piece has the bit clear, so it is UTF-16 at offset 0x800
        // itself.
        EXPECT_EQ(0x40000800u, pieces[0].fc);
        EXPECT_EQ(0x800u, pieces[1].fc);
        // "Eight bit " fills CPs 0 to 9, so CP 6 is the "b" of "bit". The end is exclusive: CP 15
        // is the second "e" of "sixteen". A range over pieces of both kinds comes back as UTF-16.
        const ZubDescStr across = loaded.parser.get_text(6, 16, 0xFFFF);
        EXPECT_EQ(ZubEnc::utf16_le, across.get_encoding());
        EXPECT_EQ("bit sixtee", utf8_of(across));
        // Unlike get_text(), parse() does not merge the pieces: each run keeps the encoding of its
        // own piece.
        RecordingHandler handler;
        ASSERT_EQ(0, loaded.parser.parse(handler, Zub::MSWord::ESubDocumentAll).code());
        // No run spans the two pieces.
        ASSERT_EQ(2u, handler.texts.size());
        EXPECT_EQ("Eight bit ", handler.texts[0]);
        EXPECT_EQ("sixteen \u03b1\u03b2\r", handler.texts[1]);
        EXPECT_EQ(1252u, handler.text_encodings[0]);
        EXPECT_EQ(ZubEnc::utf16_le, handler.text_encodings[1]);
    }
    // The same word in two code pages: the accented letter is byte 0xE9 in 1252 and 0x8E in 10000
    // (Mac Roman). Both must decode to the same text, with the right code page reported.
    const struct
    {
        const char* name;
        std::uint32_t code_page;
    } eight_bit[] = {{"class1-e9", 1252}, {"class1-mac", 10000}};
    for (const auto& c : eight_bit)
    {
        Loaded loaded(make_case(folder, c.name));
        ASSERT_EQ(0, loaded.result.code()) << c.name;
        EXPECT_EQ(2u, loaded.parser.get_pieces().size());
        RecordingHandler handler;
        // Main text is reported even when no subdocument is selected.
        ASSERT_EQ(0, loaded.parser.parse(handler, 0).code());
        EXPECT_EQ("caf\u00e9\r", handler.text()) << c.name;
        EXPECT_EQ(c.code_page, handler.text_encodings.at(0));
    }
}

TEST(MSWordParser, EventOrder)
{
    ScratchFolder folder;
    Loaded loaded(make_case(folder, "class2"));
    ASSERT_EQ(0, loaded.result.code());
    RecordingHandler handler;
    ASSERT_EQ(0, loaded.parser.parse(handler, Zub::MSWord::ESubDocumentAll).code());
    // Fonts come first. Then each subdocument is announced, and the main one is followed by its
    // paragraph, its character properties and the text, in that order. Subdocuments 1 to 6 are
    // announced without any text.
    const std::vector<std::string> expected = {
        "font 0 Times New Roman", "font 1 Symbol", "font 2 Wingdings", "subdocument 0",
        "pap 4095", "chp", "characters Hello world\r", "subdocument 1", "subdocument 2",
        "subdocument 3", "subdocument 4", "subdocument 5", "subdocument 6"};
    EXPECT_EQ(expected, handler.events);
}

// Only the main document's CPs are walked: text after ccpText (footnotes, headers, comments)
// is not reported.
TEST(MSWordParser, OnlyMainText)
{
    ScratchFolder folder;
    Loaded loaded(make_case(folder, "footnote"));
    ASSERT_EQ(0, loaded.result.code());
    RecordingHandler handler;
    // All subdocuments are asked for, so the missing text below is not a matter of selection.
    ASSERT_EQ(0, loaded.parser.parse(handler, Zub::MSWord::ESubDocumentAll).code());
    EXPECT_EQ("Main text\r", handler.text());
}

TEST(MSWordParser, Fonts)
{
    ScratchFolder folder;
    // Three documents that store their font tables differently must yield the same names at the
    // same indexes.
    for (const char* name : {"class2", "class1-fonts", "extended-fonts"})
    {
        Loaded loaded(make_case(folder, name));
        ASSERT_EQ(0, loaded.result.code()) << name;
        const auto& fonts = loaded.parser.get_fonts();
        ASSERT_EQ(3u, fonts.size()) << name;
        EXPECT_EQ("Symbol", utf8_of(fonts[1].name)) << name;
        EXPECT_EQ("Wingdings", utf8_of(fonts[2].name)) << name;
        EXPECT_EQ(0x16, fonts[1].header[0]);
    }
}

// Properties from prms, Prc grpprls and CHPX/PAPX grpprls; outcomes of damaged grpprls and
// style sheets.
TEST(MSWordParser, Properties)
{
    ScratchFolder folder;
    {
        Loaded loaded(make_case(folder, "prm-special"));
        ASSERT_EQ(0, loaded.result.code());
        RecordingHandler handler;
        ASSERT_EQ(0, loaded.parser.parse(handler, 0).code());
        // The property belongs to the second piece, so the text splits into two runs and the first
        // stays unmarked.
        ASSERT_EQ(2u, handler.run_chps.size());
        EXPECT_FALSE(handler.run_chps[0].is_special());
        EXPECT_TRUE(handler.run_chps[1].is_special());
    }
    // The fourth Prc grpprl of the second piece, and a CHPX, set symbol font and character.
    for (const auto& [name, runs] : {std::pair{"prm-prc", 2u}, std::pair{"symbol", 3u}})
    {
        // prm-prc changes the second piece up to the end of the text, hence two runs. In symbol,
        // the CHPX covers a stretch in the middle, so a third run follows it.
        Loaded loaded(make_case(folder, name));
        ASSERT_EQ(0, loaded.result.code()) << name;
        RecordingHandler handler;
        ASSERT_EQ(0, loaded.parser.parse(handler, 0).code()) << name;
        ASSERT_EQ(runs, handler.run_chps.size()) << name;
        EXPECT_FALSE(handler.run_chps[0].is_special()) << name;
        const CHP& chp = handler.run_chps[1];
        EXPECT_TRUE(chp.is_special()) << name;
        EXPECT_EQ(0xF061, chp.symbol_char) << name;
        // The run count tells the two documents apart: prm-prc sets font 3, symbol sets font 1.
        EXPECT_EQ(runs == 2 ? 3 : 1, chp.symbol_font) << name;
        if (runs == 3)
        {
            // The properties of the middle run must not carry over to the text behind it.
            EXPECT_FALSE(handler.run_chps[2].is_special()) << name;
        }
    }
    // Style sheet damage shows up at load, because styles are built there. A damaged grpprl or a
    // text length beyond the pieces shows up when parse() walks the text. The first two rows are
    // unusual but valid.
    const struct
    {
        const char* name;
        int load;
        int parse;
    } cases[] = {
        {"papx-6645", 0, 0},
        {"two-byte-grpprl", 0, 0},
        {"grpprl-overrun", 0, 1003},
        {"permutation-short", 0, 1003},
        {"style-loop", 1007, 0},
        {"style-base-range", 1023, 0},
        {"papx-no-style", 0, 1003},
        {"ccp-beyond", 0, 1023},
    };
    for (const auto& c : cases)
    {
        Loaded loaded(make_case(folder, c.name));
        EXPECT_EQ(c.load, loaded.result.code()) << c.name;
        // A document that failed to load is not parsed, so the parse code of such a row is not
        // compared.
        if (loaded.result.code() != 0)
            continue;
        RecordingHandler handler;
        EXPECT_EQ(c.parse, loaded.parser.parse(handler, 0).code()) << c.name;
    }
}

// LibreOffice's Word 97 files: their text equals the seeds' (white space aside), and the
// FIB and piece table equal what python3-olefile and a struct dump read.
TEST(MSWordParser, LibreOfficeCorpus)
{
    // Needs no list of names: whatever lies in the folder is tested, and the file name leads to
    // the expected text.
    const std::filesystem::path folder = std::filesystem::path(k_corpus) / "doc";
    int seen = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder))
    {
        const std::string path = item.path().string();
        SCOPED_TRACE(path);
        Loaded loaded(path);
        ASSERT_EQ(0, loaded.result.code());
        EXPECT_EQ(257, loaded.parser.get_nfib());
        // Flag 0x0200 says that the document's tables are in the stream 1Table, not 0Table.
        EXPECT_NE(0, loaded.parser.get_fib_flags() & 0x0200);
        RecordingHandler handler;
        ASSERT_EQ(0, loaded.parser.parse(handler, Zub::MSWord::ESubDocumentAll).code());
        const std::string stem = item.path().stem().string();
        // Drops the last "-" and what follows: "plain-odf" gives the seed "plain", and thus
        // expected/plain.txt.
        const std::string seed = stem.substr(0, stem.rfind('-'));
        // The seed's text file holds neither the heading nor the table cells of the document, so
        // they are added here in document order.
        std::string expected = "Heading" + read_file(k_corpus + "/expected/" + seed + ".txt");
        if (seed == "plain")
            expected += "cell 0.0cell 0.1cell 1.0cell 1.1";
        // Paragraph ends and Word's cell marks are control characters, which without_space also
        // removes; that is why the cells can be expected without separators.
        EXPECT_EQ(without_space(expected), without_space(handler.text()));

        // The peer's view of the FIB and the CLX.
        std::istringstream dump(vindle_test::run(
            "/usr/bin/python3 " + shell_quoted(k_tests + "/word_dump.py") + " " + shell_quoted(path)));
        // The dump is a row of numbers: four header values, then a CP and an fc for each entry.
        // They must be read in that order.
        std::uint32_t nfib = 0, flags = 0, ccp = 0, count = 0;
        dump >> nfib >> flags >> ccp >> count;
        EXPECT_EQ(loaded.parser.get_nfib(), nfib);
        EXPECT_EQ(loaded.parser.get_fib_flags(), flags);
        EXPECT_EQ(loaded.parser.get_text_length(), ccp);
        const auto& pieces = loaded.parser.get_pieces();
        // One entry more than there are pieces. This has to hold before the loop below indexes up
        // to `count`.
        ASSERT_EQ(pieces.size(), count + 1);
        for (std::uint32_t i = 0; i <= count; ++i)
        {
            std::uint32_t cp = 0, fc = 0;
            dump >> cp >> fc;
            EXPECT_EQ(pieces[i].cp, cp);
            // The last entry marks the end of the text. Its CP is compared, but it has no text
            // position of its own.
            if (i < count)
            {
                EXPECT_EQ(pieces[i].fc, fc);
            }
        }
        ++seen;
    }
    // Without this, an empty folder would pass the test.
    EXPECT_GE(seen, 8);
}

// antiword reads the writer's class-1 and class-2 files: they are Word files, not only
// files this parser accepts.
TEST(MSWordParser, WriterFilesReadByAntiword)
{
    ScratchFolder folder;
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {{"class2", "Hello world"}, {"class1", "Word six text"}, {"pieces", "Eight bit sixteen"}};
    for (const auto& c : cases)
    {
        const std::string path = make_case(folder, c.name);
        // -w 0 turns line wrapping off, so an expected phrase cannot be broken over two lines. For
        // "pieces" the phrase runs across the border between the 8-bit and the UTF-16 piece.
        const SRun run = run_program("/usr/bin/antiword -m UTF-8.txt -w 0 " + shell_quoted(path),
                                     folder.path.string());
        EXPECT_EQ(0, run.status) << c.name << run.err;
        EXPECT_NE(std::string::npos, run.out.find(c.text)) << c.name << ": " << run.out;
    }
}

// Grpprls of the CLX applied one by one to a chosen starting record (class 2, then the
// one-byte sprm codes of class 1).
TEST(MSWordParser, Sprms)
{
    ScratchFolder folder;
    Loaded loaded(make_case(folder, "grpprls"));
    ASSERT_EQ(0, loaded.result.code());
    const auto& prcs = loaded.parser.get_grpprls();
    ASSERT_EQ(7u, prcs.size());
    // Starts from a fresh record each time, so no result depends on the call before.
    // apply_table_grpprl throws on damage, unlike load() and parse(), which return the error; the
    // code is caught here to compare it like the others.
    const auto apply = [&](std::size_t i, std::uint16_t pap_istd, Parser::SProperties& record)
    {
        record = Parser::SProperties();
        record.pap.istd = pap_istd;
        try
        {
            loaded.parser.apply_table_grpprl(record, prcs[i].position, prcs[i].size);
            return 0;
        }
        catch (const ZubError& error)
        {
            return error.code();
        }
    };
    Parser::SProperties record;
    // 0xD608 with cb 300 takes 301 bytes, 0xC615 with s = 255 its two lists: the 0x0855
    // that follows each is read.
    EXPECT_EQ(0, apply(0, 4095, record));
    EXPECT_TRUE(record.chp.is_special());
    EXPECT_EQ(0, apply(1, 4095, record));
    EXPECT_TRUE(record.chp.is_special());
    EXPECT_EQ(1003, apply(2, 4095, record));
    // The starting istd matters: the same grpprl turns style 3 into 2 and leaves style 12, which
    // it does not remap.
    EXPECT_EQ(0, apply(3, 3, record));
    EXPECT_EQ(2, record.pap.istd);
    EXPECT_EQ(0, apply(3, 12, record));
    EXPECT_EQ(12, record.pap.istd);
    // One grpprl sets the symbol's font and character and marks the run special.
    EXPECT_EQ(0, apply(4, 4095, record));
    EXPECT_EQ(3, record.chp.symbol_font);
    EXPECT_EQ(0xF061, record.chp.symbol_char);
    EXPECT_TRUE(record.chp.is_special());
    EXPECT_EQ(0, apply(5, 4095, record));
    EXPECT_FALSE(record.chp.is_special());
    // Another result that depends on the start: from istd 2 the record ends at 8.
    EXPECT_EQ(0, apply(6, 2, record));
    EXPECT_EQ(8, record.pap.istd);

    Loaded word6(make_case(folder, "grpprls1"));
    ASSERT_EQ(0, word6.result.code());
    ASSERT_EQ(1, word6.parser.get_version_class());
    const auto& prcs1 = word6.parser.get_grpprls();
    ASSERT_EQ(2u, prcs1.size());
    Parser::SProperties r;
    // Called without the helper, so an error thrown here fails the test as an uncaught exception.
    word6.parser.apply_table_grpprl(r, prcs1[0].position, prcs1[0].size);
    EXPECT_EQ(3, r.chp.symbol_font);
    EXPECT_EQ(0xF061, r.chp.symbol_char);
    // Reset, so that the checks below see the second grpprl's effect alone.
    r = Parser::SProperties();
    word6.parser.apply_table_grpprl(r, prcs1[1].position, prcs1[1].size);
    EXPECT_TRUE(r.chp.is_special());
    EXPECT_EQ(1251, r.chp.chs);
    // The character set counts together with this flag, so both are checked.
    EXPECT_NE(0, r.chp.flags & CHP::FLAG_CHS_DIFF);
    RecordingHandler handler;
    // The document still parses normally after its grpprls were applied directly to outside
    // records.
    ASSERT_EQ(0, word6.parser.parse(handler, 0).code());
    EXPECT_EQ("Word six\r", handler.text());
}

// A character run starts from the character properties its paragraph style built.
TEST(MSWordParser, StyleProperties)
{
    ScratchFolder folder;
    Loaded loaded(make_case(folder, "style-font"));
    ASSERT_EQ(0, loaded.result.code());
    RecordingHandler handler;
    ASSERT_EQ(0, loaded.parser.parse(handler, 0).code());
    ASSERT_EQ(1u, handler.run_chps.size());
    // The run's font is the one given by its paragraph's style.
    EXPECT_EQ(2, handler.run_chps[0].font_ascii);
}

// Damaged documents fail with their code in a child process whose address space is limited
// to what it had plus 256 MiB: nothing is allocated by the file's say-so, nothing loops.
TEST(MSWordParser, DamagedInputs)
{
    ScratchFolder folder;
    // The expected code may come from load() or from parse(); the child reports whichever fails
    // first.
    const struct
    {
        const char* name;
        int expected;
    } cases[] = {
        {"damaged-pcdt-lcb", 1039},      {"damaged-bin-cpn", 1039},
        {"damaged-latent", 1039},        {"damaged-crun", 1003},
        {"damaged-chpx-offset", 1003},   {"damaged-cps-backwards", 1023},
        {"ccp-beyond", 1023},            {"damaged-clx-no-pcdt", 1039},
    };
    for (const auto& c : cases)
    {
        const std::string path = make_case(folder, c.name);
        // The memory limit and the alarm hold for the child alone, so a crash or an endless loop
        // fails one row and the test goes on.
        const pid_t child = fork();
        ASSERT_NE(-1, child);
        if (child == 0)
        {
#if !defined(__SANITIZE_ADDRESS__)
            // Left out under AddressSanitizer, which reserves far more address space than such a
            // limit allows.
            long pages = 0;
            std::ifstream("/proc/self/statm") >> pages;
            // The first number in statm is the process's address space in pages. With 10000 pages
            // of 4096 bytes the limit is 40960000 + 268435456 = 309395456 bytes.
            const rlim_t limit = rlim_t(pages) * sysconf(_SC_PAGESIZE) + (rlim_t(256) << 20);
            const rlimit rl{limit, limit};
            setrlimit(RLIMIT_AS, &rl);
#endif
            // After 20 seconds SIGALRM ends a child that hangs, and the parent then sees a signal
            // instead of an exit status.
            alarm(20);
            int code = 0;
            {
                // The inner scope destroys the parser and its input before _exit, which runs no
                // destructors, so a crash during cleanup is noticed too.
                Loaded loaded(path);
                code = loaded.result.code();
                if (code == 0)
                {
                    // The base handler ignores all events; the outcome of parse() is what counts
                    // here.
                    Zub::MSWord::ContentHandler discard;
                    code = loaded.parser.parse(discard, Zub::MSWord::ESubDocumentAll).code();
                }
            }
            // _exit keeps the child from running the test program's own exit code. An exit status
            // has 8 bits, so a wrong code is folded into 1 to 200 and can never look like success:
            // 1039 gives 1 + 39 = 40.
            _exit(code == c.expected ? 0 : 1 + code % 200);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // The exit status means something only if the child exited by itself, so that is checked
        // first.
        EXPECT_TRUE(WIFEXITED(status)) << c.name << " ended by a signal";
        EXPECT_EQ(0, WEXITSTATUS(status)) << c.name;
    }
}
