// The Office Open XML and OpenDocument text extractors: names, the exact bytes of small
// hand-made packages, the "xml" format against unzip, failures (damaged packages, a member
// that inflates too far, under an address-space limit), awkward paths, bounds, and the
// corpus's text next to LibreOffice's text export, docx2txt and odt2txt.
#include "extractor/MSOfficeXmlExtractor.h"
#include "extractor/OpenOfficeExtractor.h"

#include "Zub/zublib/core/ZubError.h"
#include "tests/extractor/ExtractorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <tuple>
#include <vector>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

namespace
{
using extractor_test::read_file;
using extractor_test::ScratchFolder;

// The tests put this UTF-8 byte-order mark in front of every expected text, since the extractors
// write it before the first character. without_space takes it off again before a text is compared
// with another tool's, which may not start with one.
const std::string bom = "\xEF\xBB\xBF";

// The size is passed instead of relying on a terminator, and the UTF-8 tag matters for the
// accented file name in AwkwardPathsOpen.
ZubDescStr str(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// A zip package at `path` holding `members` (name, bytes), deflated.
void write_package(const std::string& path,
                   const std::vector<std::pair<std::string, std::string>>& members)
{
    // `zip` writes through `file`, so `file` is declared first and must stay open until the zip
    // stream has been closed.
    wxFFileOutputStream file(wxString::FromUTF8(path), "wb");
    wxZipOutputStream zip(file);
    for (const auto& [name, bytes] : members)
    {
        zip.PutNextEntry(wxString::FromUTF8(name));
        zip.Write(bytes.data(), bytes.size());
    }
    // Closing the zip stream writes the central directory at the end of the package, so it has to
    // happen before the file is closed. Without that directory a reader could not find the
    // members.
    zip.Close();
    file.Close();
}

struct SResult
{
    int code = 0;
    std::string description;
    std::string output;
};

// Runs one extraction and gathers its code, the thread's error description and the bytes of the
// output file. With `force` left false an output file that already exists makes the run fail with
// 1049, so callers either use a new name or pass true.
SResult run(Extractor& extractor, const std::string& input, const std::string& output,
            EExtractorFormat format = EExtractorFormatText, bool force = false)
{
    // The description is kept per thread and is still there after extract returns, so one left by
    // an earlier failure is cleared first; otherwise it could be taken for this run's.
    ZubError::clear_thread_description();
    SResult result;
    result.code = extractor.extract(str(input), str(output), force, format).code();
    const ZubError::Description description = ZubError::get_thread_description();
    const ZubDescStr message = description.message.converted(ZubEnc::utf8, false);
    // The bytes are copied out while `message` is still alive, as the pointer refers to its data.
    result.description.assign(static_cast<const char*>(static_cast<const void*>(message.get_data())),
                              message.get_length());
    result.output = read_file(output);
    return result;
}

// There is no line end between the declaration and the root element, because it would come out as
// text before the body; the last check of OfficeXmlText passes its own head to show just that.
const char* const w_head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                           "<w:document xmlns:w=\"w\"><w:body>";
const char* const w_tail = "</w:body></w:document>";

// The text of a .docx whose body is `body`.
std::string docx_text(const std::string& body, const std::string& head = w_head)
{
    // Each call gets a folder of its own, so the unforced run below never meets the d.txt of an
    // earlier call, and rows of a table can't influence each other.
    ScratchFolder folder;
    write_package(folder / "d.docx", {{"word/document.xml", head + body + w_tail}});
    MSOfficeXmlExtractor extractor;
    const SResult result = run(extractor, folder / "d.docx", folder / "d.txt");
    EXPECT_EQ(result.code, 0) << result.description;
    return result.output;
}

// Only the `text` prefix is bound here. The `office` prefix, and the `table` and `w` prefixes in
// the rows, are used undeclared, and the extractor is still expected to read them.
const char* const o_head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
                           "xmlns:text=\"t\"><office:body><office:text>";
const char* const o_tail = "</office:text></office:body></office:document-content>";

// `name` lets the same body be read under another file name; odt_text is called with "d.SXW" as
// well, to show that the text doesn't depend on the extension or its case.
std::string odt_text(const std::string& body, const char* name = "d.odt")
{
    ScratchFolder folder;
    write_package(folder / name, {{"content.xml", o_head + body + o_tail}});
    OpenOfficeExtractor extractor;
    const SResult result = run(extractor, folder / name, folder / "d.txt");
    EXPECT_EQ(result.code, 0) << result.description;
    return result.output;
}

// The extension is matched without regard to case and must be the last one: "a.odt.bak" is
// refused, and so is "docx", which has no dot. The macro, template and drawing variants are
// refused by both extractors.
TEST(PackageXmlExtractor, AcceptedNames)
{
    MSOfficeXmlExtractor office;
    OpenOfficeExtractor open_document;
    EXPECT_TRUE(office.accepts(str("a.DOCX")));
    EXPECT_TRUE(open_document.accepts(str("a.ODT")));
    EXPECT_TRUE(open_document.accepts(str("a.SXW")));
    for (const char* name : {"a.docm", "a.dotx", "a.ott", "a.odg", "a.odt.bak", "docx"})
    {
        EXPECT_FALSE(office.accepts(str(name))) << name;
        EXPECT_FALSE(open_document.accepts(str(name))) << name;
    }
}

TEST(PackageXmlExtractor, OfficeXmlText)
{
    // Indentation stops at 100 tabs: the row with level 150 expects 100 of them, not 150.
    const std::string tabs100(100, '\t');
    // List markers fit the level modulo 4, with 0 giving "o", 1 "*", 2 "-" and 3 "+". Level 5 is 1
    // modulo 4, so it has five tabs and "*"; level 150 is 2 modulo 4, so it has "-". A level that
    // isn't a number, or has no value, gives neither tabs nor marker.
    const struct
    {
        // Tab stops defined in a paragraph's properties come out as tabs, just like a tab in a
        // run, so two of them give "\t\tx". A paragraph border becomes a line of 40 dashes.
        // Deleted text and field instructions are kept.
        std::string body;
        // Each paragraph ends in "\r\n" and so does a break, hence the two line ends after "two".
        // The last row shows that this extractor also numbers OpenDocument headings, while an
        // empty ordered list adds nothing.
        std::string expected; // after the byte-order mark
    } rows[] = {
        {"<w:p><w:r><w:t>one</w:t></w:r><w:r><w:tab/><w:t>two</w:t><w:br/></w:r></w:p>",
         "one\ttwo\r\n\r\n"},
        {"<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc>"
         "<w:tc><w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc></w:tr></w:tbl>",
         "a\r\nb\r\n"},
        {"<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"1\"/><w:tab w:val=\"left\" "
         "w:pos=\"2\"/></w:tabs></w:pPr><w:r><w:t>x</w:t></w:r></w:p>",
         "\t\tx\r\n"},
        {"<w:p><w:pPr><w:numPr><w:ilvl w:val=\"2\"/></w:numPr></w:pPr><w:r><w:t>l2</w:t></w:r></w:p>"
         "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"5\"/></w:numPr></w:pPr><w:r><w:t>l5</w:t></w:r></w:p>"
         "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/></w:numPr></w:pPr><w:r><w:t>l0</w:t></w:r></w:p>"
         "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"3\"/></w:numPr></w:pPr><w:r><w:t>l3</w:t></w:r></w:p>"
         "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"x\"/><w:ilvl/></w:numPr></w:pPr></w:p>",
         "\t\t- l2\r\n\t\t\t\t\t* l5\r\no l0\r\n\t\t\t+ l3\r\n\r\n"},
        {"<w:p><w:pPr><w:ilvl w:val=\"150\"/></w:pPr></w:p>", tabs100 + "- \r\n"},
        {"<w:p><w:pPr><w:pBdr><w:top w:val=\"single\"/></w:pBdr></w:pPr><w:r><w:t>boxed</w:t></w:r></w:p>",
         std::string(40, '-') + "\r\nboxed\r\n"},
        {"<w:p><w:r><w:delText>gone</w:delText></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
         "<w:r><w:t>&lt;kept&gt;</w:t></w:r></w:p>",
         "gone PAGE <kept>\r\n"},
        {"<text:h text:outline-level=\"1\">H</text:h><text:ordered-list></text:ordered-list>",
         "\r\n1 H\r\n\r\n"},
    };
    // The body is printed with a mismatch, since the rows have no names to tell them apart.
    for (const auto& row : rows)
        EXPECT_EQ(docx_text(row.body), bom + row.expected) << row.body;
    // A line end after the declaration is character data, written after the mark.
    EXPECT_EQ(docx_text("<w:p><w:r><w:t>x</w:t></w:r></w:p>",
                        std::string("<?xml version=\"1.0\"?>\n<w:document><w:body>")),
              bom + "\nx\r\n");
}

TEST(PackageXmlExtractor, OpenDocumentText)
{
    // Builds a heading of the given outline level. The level is a string so that rows can use any
    // attribute value.
    const auto h = [](const char* level) {
        return std::string("<text:h text:outline-level=\"") + level + "\">t</text:h>";
    };
    const std::string tabs100(100, '\t');
    // 150 nested ordered lists around one item. Each ordered list adds a tab, as the row with two
    // of them shows, but the count stops at 100, so the item "d" is expected after 100 tabs.
    std::string deep;
    for (int i = 0; i < 150; ++i)
        deep += "<text:ordered-list>";
    deep += "<text:list-item><text:p>d</text:p></text:list-item>";
    for (int i = 0; i < 150; ++i)
        deep += "</text:ordered-list>";
    // Heading numbers come from one counter per level. Levels 1, 1, 2, 3, 2, 1, 3 give 1, 2, 2.1,
    // 2.1.1, 2.2, 3 and 3.1.1: a heading restarts the counters below it, and a level that was
    // jumped over counts as 1.
    const struct
    {
        // When a heading has both level attributes, as in the row with text:level 2 and outline
        // level 1, it is numbered as level 2, giving 1.1. Level 0 leaves an empty number but keeps
        // the space after it; a missing, non-numeric or too large level (101 is already too large)
        // leaves out both.
        std::string body;
        // Repeated spaces and line breaks inside a paragraph add nothing, so "a" and "b" end up
        // joined. A note's own paragraph ends its line in the middle of the outer one, which gives
        // "n1body" and then "e". A w:p element has no line end here, unlike in the Office
        // extractor.
        std::string expected;
    } rows[] = {
        {"<text:p>a<text:s text:c=\"3\"/>b</text:p>", "ab\r\n"},
        {"<text:p>a<text:tab/>b</text:p><text:p>a<text:tab-stop/>b</text:p>", "a\tb\r\na\tb\r\n"},
        {"<text:p>a<text:line-break/>b</text:p>", "ab\r\n"},
        {h("1") + h("2") + h("2") + h("1"),
         "\r\n1 t\r\n\r\n\r\n1.1 t\r\n\r\n\r\n1.2 t\r\n\r\n\r\n2 t\r\n\r\n"},
        {h("1") + h("1") + h("2") + h("3") + h("2") + h("1") + h("3"),
         "\r\n1 t\r\n\r\n\r\n2 t\r\n\r\n\r\n2.1 t\r\n\r\n\r\n2.1.1 t\r\n\r\n\r\n2.2 t\r\n\r\n"
         "\r\n3 t\r\n\r\n\r\n3.1.1 t\r\n\r\n"},
        {"<text:h text:level=\"2\" text:outline-level=\"1\">t</text:h>", "\r\n1.1 t\r\n\r\n"},
        {"<text:h text:outline-level=\"x\">t</text:h><text:h>u</text:h>", "\r\nt\r\n\r\n\r\nu\r\n\r\n"},
        {"<text:h text:outline-level=\"0\">t</text:h>", "\r\n t\r\n\r\n"},
        {"<text:h text:outline-level=\"4000000000\">t</text:h><text:h text:outline-level=\"101\">u</text:h>",
         "\r\nt\r\n\r\n\r\nu\r\n\r\n"},
        {"<text:list><text:list-item><text:p>i</text:p></text:list-item></text:list>"
         "<text:unordered-list><text:list-item><text:p>j</text:p></text:list-item></text:unordered-list>",
         "o i\r\no j\r\n"},
        {"<text:ordered-list><text:ordered-list><text:list-item><text:p>k</text:p></text:list-item>"
         "</text:ordered-list></text:ordered-list>",
         "\t\to k\r\n"},
        {deep, tabs100 + "o d\r\n"},
        {"<table:table><table:table-row><table:table-cell><text:p>c1</text:p></table:table-cell>"
         "<table:table-cell><text:p>c2</text:p></table:table-cell></table:table-row></table:table>",
         "c1\r\nc2\r\n"},
        {"<text:p>n<text:note><text:note-citation>1</text:note-citation><text:note-body>"
         "<text:p>body</text:p></text:note-body></text:note>e</text:p>",
         "n1body\r\ne\r\n"},
        {"<w:p>w</w:p>", "w"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(odt_text(row.body), bom + row.expected) << row.body;
        EXPECT_EQ(odt_text(row.body, "d.SXW"), bom + row.expected) << row.body;
    }
}

// Every format through both extractors: "xml" is unzip's copy of the member less NUL
// bytes, the formats that no extractor of packages writes leave an empty file.
TEST(PackageXmlExtractor, FormatsOtherThanText)
{
    ScratchFolder folder;
    // The length is given because the literal holds a NUL, at which the usual constructor would
    // stop. It counts 5 bytes for the opening tag, 3 for "a", NUL and "b", and 6 for the closing
    // tag, 14 in all.
    const std::string with_nul = std::string(w_head) + std::string("<w:p>a\0b</w:p>", 14) + w_tail;
    write_package(folder / "d.docx", {{"word/document.xml", with_nul}});
    // The OpenDocument package holds the same WordprocessingML bytes as the other one, since the
    // "xml" format copies the member whatever its elements are. The extra member must not get into
    // the output.
    write_package(folder / "d.odt", {{"content.xml", with_nul}, {"mimetype", "x"}});
    MSOfficeXmlExtractor office;
    OpenOfficeExtractor open_document;
    const std::vector<std::tuple<Extractor*, std::string, std::string>> cases = {
        {&office, "d.docx", "word/document.xml"}, {&open_document, "d.odt", "content.xml"}};
    for (const auto& [extractor, input, member] : cases)
    {
        std::string unzipped = vindle_test::run_command(
            "unzip -p " + vindle_test::shell_quoted(folder / input) + " " + member);
        // Checked before the NUL is taken out, so the test also proves that the package and the
        // captured output really contain it.
        ASSERT_EQ(unzipped, with_nul);
        unzipped.erase(std::remove(unzipped.begin(), unzipped.end(), '\0'), unzipped.end());
        const SResult result = run(*extractor, folder / input, folder / "x.xml",
                                   EExtractorFormatXml, true);
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.output, bom + unzipped);
        for (EExtractorFormat format :
             {EExtractorFormatHtml, EExtractorFormatBinary, EExtractorFormatFolder})
        {
            // The format's number goes into the name, so each format has an output of its own and
            // the emptiness seen below can't come from another one's file.
            const std::string out = folder / ("f" + std::to_string(format));
            const SResult other = run(*extractor, folder / input, out, format, true);
            EXPECT_EQ(other.code, 0);
            // This holds for the folder format too: the output is an empty regular file, not a
            // directory.
            EXPECT_TRUE(std::filesystem::is_regular_file(out));
            EXPECT_EQ(other.output, "");
        }
    }
}

TEST(PackageXmlExtractor, Failures)
{
    ScratchFolder folder;
    extractor_test::write_file(folder / "not-zip.docx", "plain text, no zip");
    write_package(folder / "no-member.docx", {{"word/other.xml", "<a/>"}});
    write_package(folder / "good.docx", {{"word/document.xml", "<w:p>x</w:p>"}});
    // A corrupted deflate stream: the member's data overwritten after the local header.
    {
        std::string big;
        // The changing numbers keep the text from deflating to almost nothing, so the stream
        // reaches well beyond the bytes overwritten below. They run 0, 7919, 5831 and so on, and
        // the largest product, about 158 million, fits an int.
        for (int i = 0; i < 20000; ++i)
            big += "<w:p>paragraph " + std::to_string(i * 7919 % 10007) + "</w:p>";
        write_package(folder / "corrupt.docx", {{"word/document.xml", big}});
        std::string bytes = read_file(folder / "corrupt.docx");
        // The local header takes 30 bytes plus the 17 of the member's name, so starting at 200
        // leaves it whole. The member can then be opened and the failure comes while reading, with
        // a description different from that of a package that doesn't open.
        for (std::size_t i = 200; i < 2000; ++i)
            bytes[i] = static_cast<char>(i * 131);
        extractor_test::write_file(folder / "corrupt.docx", bytes);
    }
    extractor_test::write_file(folder / "exists.txt", "old");
    const struct
    {
        std::string input;
        std::string output;
        int code;
        // An empty description means that it isn't compared, not that it must be empty.
        std::string description;
    } rows[] = {
        {"missing.docx", "a.txt", 1001, "could not open file"},
        {"not-zip.docx", "a.txt", 1001, "could not open file"},
        {"no-member.docx", "a.txt", 1001, "could not open file"},
        {"corrupt.docx", "a.txt", 1001, "error while reading"},
        {"good.docx", "exists.txt", 1049, ""},
    };
    for (const auto& row : rows)
    {
        MSOfficeXmlExtractor extractor;
        const SResult result = run(extractor, folder / row.input, folder / row.output);
        EXPECT_EQ(result.code, row.code) << row.input;
        if (!row.description.empty())
        {
            EXPECT_EQ(result.description, row.description) << row.input;
        }
    }
    EXPECT_EQ(read_file(folder / "exists.txt"), "old");
    // The first four rows share a.txt and don't force, so a file left by one of them would also
    // turn the next row's code into 1049.
    EXPECT_FALSE(std::filesystem::exists(folder / "a.txt"));
    OpenOfficeExtractor open_document;
    // extract doesn't refuse the .docx name by itself: it fails because the package has no
    // content.xml.
    EXPECT_EQ(run(open_document, folder / "good.docx", folder / "b.txt").code, 1001);
}

// A member that inflates to 300 MiB fails without the program holding that much: the run
// is limited to 450 MB of address space, less than the program and the member would take.
TEST(PackageXmlExtractor, MemberInflatingTooFarFails)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    ScratchFolder folder;
    // Each write is 174763 elements of 6 bytes, 1048578 in all, just over 1 MiB and always whole
    // elements; 300 of them make the 300 MiB. The small content.xml in the same package is for the
    // second run.
    vindle_test::run_command(
        "/usr/bin/python3 -c \"import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    with z.open('word/document.xml', 'w', force_zip64=True) as out:\n"
        "        for i in range(300):\n"
        "            out.write(b'<w:p/>' * ((1 << 20) // 6 + 1))\n"
        "    z.writestr('content.xml', b'<text:p>x</text:p>')\n"
        "\" " + vindle_test::shell_quoted(folder / "bomb.docx"));
    // Proves that the member is stored deflated: the package has to stay below 2 MiB.
    ASSERT_LT(std::filesystem::file_size(folder / "bomb.docx"), 2u << 20);
    // The limit applies to a separate process, so the test program itself isn't bound by it. The
    // run starts in the scratch folder, which is why the arguments can be bare file names.
    const auto run_limited = [&](const std::string& args) {
        return extractor_test::run_program("prlimit --as=450000000 " CLISORBANE_PATH " " + args,
                                           folder.path.string());
    };
    const extractor_test::SRun bomb = run_limited("-o out.txt bomb.docx");
    EXPECT_EQ(bomb.status, 1);
    // The message is checked as well as the status, because running out of memory could also end
    // the program with a failure.
    EXPECT_NE(bomb.err.find("document part too large"), std::string::npos) << bomb.err;
    // The limit leaves room for an ordinary run.
    const extractor_test::SRun fine = run_limited("-o out.txt -A .odt bomb.docx");
    // Both runs name out.txt and neither passes -F, so this one can succeed only if the failed run
    // left no such file behind.
    EXPECT_EQ(fine.status, 0) << fine.err;
}

TEST(PackageXmlExtractor, AwkwardPathsOpen)
{
    ScratchFolder folder;
    std::filesystem::create_directories(folder.path / "sub dir#1");
    // These names would be misread if a path were handled as a URL: "#" starts a fragment, "%20"
    // decodes to a space and ":" ends a scheme. The last one has such characters in its folder as
    // well.
    const std::vector<std::string> names = {"a b.docx", "a#b.docx", "a%20b.docx", "\xC3\xA9t\xC3\xA9.docx",
                                            "a:b.docx", "sub dir#1/x%y:z.docx"};
    for (const std::string& name : names)
    {
        write_package(folder / name, {{"word/document.xml", "<w:p>ok</w:p>"}});
        MSOfficeXmlExtractor extractor;
        // Forced, because every name writes to the same out.txt; -F does the same for rel.txt
        // below.
        const SResult absolute = run(extractor, folder / name, folder / "out.txt", EExtractorFormatText, true);
        EXPECT_EQ(absolute.code, 0) << name << ": " << absolute.description;
        EXPECT_EQ(absolute.output, bom + "ok\r\n") << name;
        const extractor_test::SRun relative = extractor_test::run_program(
            CLISORBANE_PATH " -F -o rel.txt " + vindle_test::shell_quoted(name), folder.path.string());
        EXPECT_EQ(relative.status, 0) << name << ": " << relative.err;
        EXPECT_EQ(read_file(folder / "rel.txt"), bom + "ok\r\n") << name;
    }
}

// Tools differ in how they wrap lines and separate cells, so only the other characters are
// compared. The cast is needed because isspace is undefined for negative values, which bytes of
// UTF-8 letters have where char is signed.
std::string without_space(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += c;
    // Only a mark at the very start is removed; one in the middle of a text would still show up as
    // a difference.
    if (out.rfind(bom, 0) == 0)
        out.erase(0, bom.size());
    return out;
}

// The text after the seeds' heading "Heading" (and the "=" that underline it).
std::string after_heading(const std::string& text)
{
    // Expects text that has gone through without_space. "1Headingabc" and "Heading=======abc" both
    // give "abc": our number stands before the word and goes with it, the underline is skipped by
    // the loop. A text without the word is returned whole.
    std::size_t at = text.find("Heading");
    if (at == std::string::npos)
        return text;
    at += 7;
    while (at < text.size() && text[at] == '=')
        ++at;
    return text.substr(at);
}

// The corpus seeds without lists, headings or fields: LibreOffice's text export, docx2txt
// and odt2txt give the same text as ours once white space is removed.
TEST(PackageXmlExtractorPeerTest, CorpusTextAgreesWithPeers)
{
    ScratchFolder folder;
    const std::string corpus = EXTRACTOR_CORPUS_DIR;
    int compared = 0;
    for (const char* seed : {"accents", "scripts", "long"})
        for (const char* origin : {"odf", "ooxml"})
            for (const char* kind : {"docx", "odt"})
            {
                const std::string input = corpus + "/" + kind + "/" + seed + "-" + origin + "." + kind;
                ASSERT_TRUE(std::filesystem::exists(input)) << input;
                MSOfficeXmlExtractor office;
                OpenOfficeExtractor open_document;
                // The casts bring both branches to the common base, as the conditional operator
                // can't find it by itself.
                Extractor& extractor = std::string(kind) == "docx"
                                           ? static_cast<Extractor&>(office)
                                           : static_cast<Extractor&>(open_document);
                const SResult ours = run(extractor, input, folder / "ours.txt", EExtractorFormatText, true);
                // This is checked before the seed of symbols is left out, so that seed still has
                // to extract without an error as .docx.
                ASSERT_EQ(ours.code, 0) << input;
                // The seeds start with a heading, which odt2txt underlines with "=" and we
                // number: the texts are compared after it. docx2txt writes symbols such as
                // the euro sign and typographic quotes as ASCII, so the seed of symbols is
                // left out for it.
                if (std::string(kind) == "docx" && std::string(seed) == "scripts")
                    continue;
                const std::string quoted = vindle_test::shell_quoted(input);
                const std::string tool = std::string(kind) == "docx"
                                             ? "docx2txt " + quoted + " -"
                                             : "odt2txt --encoding=UTF-8 " + quoted;
                const std::string text = after_heading(without_space(ours.output));
                const std::string peer = after_heading(without_space(vindle_test::run_command(tool)));
                EXPECT_EQ(text, peer) << tool;
                ++compared;
            }
    // Three seeds, two origins and two kinds make 12 files, less the two "scripts" .docx files.
    // The count has to change along with the lists above.
    EXPECT_EQ(compared, 10);
    // LibreOffice's own text export of one seed of each kind.
    for (const char* kind : {"docx", "odt"})
    {
        const std::string input = corpus + "/" + kind + "/accents-odf." + kind;
        // soffice writes the export to the current folder under the input's base name, hence the
        // cd and the accents-odf.txt read below. Pointing HOME at the scratch folder keeps its
        // profile apart from the user's.
        vindle_test::run_command("cd " + vindle_test::shell_quoted(folder.path.string()) +
                                 " && HOME=" + vindle_test::shell_quoted(folder.path.string()) +
                                 " soffice --headless --convert-to 'txt:Text (encoded):UTF8' " +
                                 vindle_test::shell_quoted(input) + " >/dev/null 2>&1");
        const std::string exported = without_space(read_file(folder / "accents-odf.txt"));
        // An empty export means that the conversion didn't work, which is reported here instead of
        // as a difference in the text.
        ASSERT_FALSE(exported.empty());
        MSOfficeXmlExtractor office;
        OpenOfficeExtractor open_document;
        Extractor& extractor = std::string(kind) == "docx" ? static_cast<Extractor&>(office)
                                                           : static_cast<Extractor&>(open_document);
        const std::string ours = without_space(
            run(extractor, input, folder / "ours.txt", EExtractorFormatText, true).output);
        EXPECT_EQ(after_heading(ours), after_heading(exported)) << kind;
    }
}

// An OpenOffice 1.x writer file made by python's zipfile: odt2txt and we agree on its text.
TEST(PackageXmlExtractorPeerTest, Odt2txtAgreesOnAWriterFile)
{
    ScratchFolder folder;
    vindle_test::run_command(
        "/usr/bin/python3 -c \"import sys, zipfile\n"
        "content = ('<?xml version=\\\"1.0\\\" encoding=\\\"UTF-8\\\"?>'\n"
        "  '<office:document-content xmlns:office=\\\"http://openoffice.org/2000/office\\\" '\n"
        "  'xmlns:text=\\\"http://openoffice.org/2000/text\\\" xmlns:table=\\\"http://openoffice.org/2000/table\\\">'\n"
        "  '<office:body><text:p>First paragraph of the writer file.</text:p>'\n"
        "  '<text:p>Caf\\u00e9 <text:span>cr\\u00e8me</text:span> &amp; more</text:p>'\n"
        "  '<table:table><table:table-row><table:table-cell><text:p>cell one</text:p></table:table-cell>'\n"
        "  '<table:table-cell><text:p>cell two</text:p></table:table-cell></table:table-row></table:table>'\n"
        "  '</office:body></office:document-content>')\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.sun.xml.writer')\n"
        "    z.writestr('content.xml', content.encode())\n"
        "\" " + vindle_test::shell_quoted(folder / "w.sxw"));
    OpenOfficeExtractor extractor;
    const SResult ours = run(extractor, folder / "w.sxw", folder / "w.txt");
    ASSERT_EQ(ours.code, 0) << ours.description;
    // The span adds no space or line end of its own, the entity is decoded, and each table cell
    // ends its own line like any paragraph.
    EXPECT_EQ(ours.output, bom + "First paragraph of the writer file.\r\nCaf\xC3\xA9 cr\xC3\xA8me & more\r\n"
                                 "cell one\r\ncell two\r\n");
    const std::string peer = vindle_test::run_command(
        "odt2txt --encoding=UTF-8 " + vindle_test::shell_quoted(folder / "w.sxw"));
    EXPECT_EQ(without_space(ours.output), without_space(peer));
}

} // namespace
