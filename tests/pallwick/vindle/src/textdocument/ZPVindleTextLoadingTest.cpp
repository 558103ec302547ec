// Reading a side: decoding with detection or a fixed encoding checked against iconv (and
// loosely against file --mime-encoding), conversion failures and their texts, the saving
// encoding with its origin and label, the most used line delimiter and pasted texts written
// as temporary sources.
#include "pallwick/vindle/src/textdocument/ZPVindleTextLoading.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/text/ZubTextArray.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/textdocument/ZPVDTextDiffOptions.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vindle_test;

namespace
{
ZubDescStr u8(const std::string& text)
{
    // The size is passed, so zero bytes inside the text are kept.
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

std::string bytes(const ZubDescStr& text)
{
    // The length counts units, so it is multiplied by their size: two UTF-16 units give 4 bytes.
    // Nothing is converted, which lets the tests compare the exact stored bytes.
    return std::string(reinterpret_cast<const char*>(text.get_data()),
                       std::size_t(text.get_length() * text.get_unit_size()));
}

// Reads the file as a side with those loading properties and converts it to UTF-8.
struct SLoaded
{
    ZubDescriptiveError error;
    ZubDescStr text;
    // Filled by the read alone; the conversion to memory encoding does not touch it.
    SEncodingProperties detected;
};

SLoaded load_file(const std::string& path, EEncoding encoding, bool use_signature,
                  bool approximations = false)
{
    SLoaded out;
    SSourceDescription description;
    description.loading_encoding->encoding = encoding;
    description.loading_encoding->use_signature = use_signature;
    description.loading_encoding->allow_approximations = approximations;
    ZubByteStream stream;
    // Not ASSERT_EQ, which returns without a value and so cannot be used in a function that
    // returns one.
    EXPECT_EQ(0, stream.open_file(u8(path), CZUBFile::access_read | CZUBFile::flag_open_existing |
                                                CZUBFile::flag_share_read)
                     .code());
    // Leaves the text in the encoding it was read in, and reports what was detected; the
    // conversion below brings it to UTF-8.
    out.error = fnReadSideText(stream, *description.loading_encoding, out.text, out.detected);
    // Codes from 1000 up are failures here. Such a read error is kept and the conversion skipped;
    // a lower code is replaced by the result of the conversion.
    if (out.error.code() < 1000)
        out.error = fnConvertToMemoryEncoding(description, out.text, nullptr);
    return out;
}

// iconv's UTF-8 form of the file, its signature removed.
std::string iconv_utf8(const std::string& path, const char* from)
{
    TempFile out("");
    run("iconv -f " + std::string(from) + " -t UTF-8 " + path + " > " + out.path);
    std::string text = read_file(out.path);
    // rfind with position 0 only matches at the very start, so the same three bytes further on
    // stay in the text.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    return text;
}

// All its characters exist in both single-byte encodings used below, but the euro sign has a
// different byte in each (0x80 in CP1252, 0xA4 in ISO-8859-15), so decoding with the wrong one
// would show. The line ends are mixed on purpose of the byte comparison: one CRLF and two LF have
// to come through unchanged.
const std::string corpus = "caf\xC3\xA9 \xE2\x82\xAC na\xC3\xAFve\r\nsecond line \xC3\xBF\n\nend";

struct LocalPlugin
{
    LocalPlugin()
    {
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
    }
    // Removes all registered plugins, not just the local one, so two of these objects must not
    // overlap in time.
    ~LocalPlugin() { IZPDCFileSystemPlugin::uninstall_all(); }
};
} // namespace

// Each encoding made by iconv from one UTF-8 corpus: the side's memory text equals iconv's
// UTF-8 of the file byte for byte, and the detected properties are what the reader decided.
TEST(ZPVindleTextLoading, SidesDecodeAsIconvDoes)
{
    struct SCase
    {
        const char* name;
        const char* iconv_to; // the file is the corpus in this encoding
        const char* signature;
        EEncoding loading;
        bool use_signature;
        EEncoding detected; // 0xffff: the reader decided nothing
        // Says something about the file only when an encoding was decided: the undecided rows
        // expect true although their files have no signature.
        bool detected_signature;
        const char* mime; // file --mime-encoding, loosely: its prefix
    } cases[] = {
        {"utf-8", "UTF-8", "", 0xffff, true, ZubEnc::utf8, false, "utf-8"},
        {"utf-8 with signature", "UTF-8", "\xEF\xBB\xBF", 0xffff, true, ZubEnc::utf8, true, "utf-8"},
        {"utf-16le with signature", "UTF-16LE", "\xFF\xFE", 0xffff, true, ZubEnc::utf16_le, true,
         "utf-16le"},
        {"utf-16be with signature", "UTF-16BE", "\xFE\xFF", 0xffff, true, ZubEnc::utf16_be, true,
         "utf-16be"},
        {"1252 undecided", "CP1252", "", 0xffff, true, 0xffff, true, ""},
        {"1252 fixed", "CP1252", "", 1252, false, 0xffff, true, ""},
        {"iso-8859-15 fixed", "ISO-8859-15", "", 28605, false, 0xffff, true, ""},
        // A fixed encoding without detection is read as is, a signature included.
        {"utf-16le fixed", "UTF-16LE", "", ZubEnc::utf16_le, false, 0xffff, true, ""},
    };
    TempFile source(corpus);
    for (const SCase& c : cases)
    {
        TempFile converted("");
        run("iconv -f UTF-8 -t " + std::string(c.iconv_to) + " " + source.path + " > " +
            converted.path);
        // Added by hand, because iconv writes no signature when the byte order is part of the
        // encoding's name.
        write_file(converted.path, c.signature + read_file(converted.path));
        const SLoaded loaded = load_file(converted.path, c.loading, c.use_signature);
        EXPECT_EQ(0, loaded.error.code()) << c.name;
        EXPECT_EQ(ZubEnc::utf8, loaded.text.get_encoding()) << c.name;
        // For a signed UTF-16 file, the plain name "UTF-16" lets iconv take the byte order from
        // the signature. A UTF-8 signature goes through iconv and is removed by iconv_utf8.
        const char* from = *c.signature && std::string(c.iconv_to) != "UTF-8" ? "UTF-16" : c.iconv_to;
        EXPECT_EQ(iconv_utf8(converted.path, from), bytes(loaded.text)) << c.name;
        // Compared with the corpus as well, so that a mistake shared by the reader and the way
        // back through iconv cannot pass.
        EXPECT_EQ(corpus, bytes(loaded.text)) << c.name;
        EXPECT_EQ(c.detected, loaded.detected.encoding) << c.name;
        EXPECT_EQ(c.detected_signature, loaded.detected.use_signature) << c.name;
        // The corpus has line ends, yet 100 is expected, the value fnMostUsedLineDelimiter gives
        // for a text without any: reading a side does not count its delimiters.
        EXPECT_EQ(100, loaded.detected.line_delimiter) << c.name;
        const std::string mime = run("file -b --mime-encoding " + converted.path);
        // An empty prefix marks the single-byte and unsigned files, where `file` can only guess;
        // there it just must not answer with a UTF encoding.
        if (*c.mime)
            EXPECT_EQ(0u, mime.rfind(c.mime, 0)) << c.name << ": " << mime;
        else
            EXPECT_NE(0u, mime.rfind("utf", 0)) << c.name << ": " << mime;
    }
}

TEST(ZPVindleTextLoading, ConversionFailuresKeepTheirTexts)
{
    // An empty file is an empty text.
    TempFile empty("");
    const SLoaded nothing = load_file(empty.path, 0xffff, true);
    EXPECT_EQ(0, nothing.error.code());
    EXPECT_TRUE(nothing.text.is_empty());

    // Invalid UTF-8 read as UTF-8: refused at the first bad byte.
    TempFile invalid("ab\xFF" "cd");
    // The literal above is split after \xFF because "c" and "d" are hex digits and would be read
    // as part of the escape.
    const SLoaded refused = load_file(invalid.path, ZubEnc::utf8, false);
    EXPECT_EQ(1098, refused.error.code());
    const std::string text = bytes(refused.error.get_full_text());
    EXPECT_NE(std::string::npos, text.find("The text does not conform to UTF encoding")) << text;
    // Positions count from 0: "a" is at 0, "b" at 1 and the bad byte at 2.
    EXPECT_NE(std::string::npos, text.find("near binary position 2")) << text;

    // A lone surrogate cannot be converted strictly: the converter's code with the file's
    // name and the encoding's description; allowed approximations let it through.
    TempFile surrogate(std::string("\xFF\xFE" "a\0\0\xD8" "b\0", 8));
    // The 8 bytes are the UTF-16LE signature, "a", the high surrogate D800 and "b", which is no
    // low surrogate to complete the pair. The signature decides the encoding, as none is fixed.
    const SLoaded lost = load_file(surrogate.path, 0xffff, true);
    EXPECT_GE(lost.error.code(), 1000);
    const std::string message = bytes(lost.error.get_full_text());
    EXPECT_NE(std::string::npos, message.find("could not convert file (no name) from '")) << message;
    EXPECT_NE(std::string::npos, message.find("' encoding to memory encoding")) << message;
    // Approximated, the surrogate still does not make conforming UTF-8: refused after.
    const SLoaded approximated = load_file(surrogate.path, 0xffff, true, true);
    EXPECT_EQ(1098, approximated.error.code());
    EXPECT_NE(std::string::npos, bytes(approximated.error.get_full_text()).find("does not conform"));

    {
        // Registered before make_url is used for a local path. The file need not exist, since the
        // text is given directly and only the name goes into the message.
        LocalPlugin plugin;
        SSourceDescription named;
        named.url = IZPDCFileSystemPlugin::make_url(u8("/some/where/file.txt"));
        // The 4 counts bytes, that is "a" and a lone surrogate. It has to be given because the
        // literal contains zero bytes.
        ZubDescStr bad("a\0\0\xD8", 4, ZubEnc::utf16_le);
        const ZubDescriptiveError error = fnConvertToMemoryEncoding(named, bad, nullptr);
        EXPECT_NE(std::string::npos,
                  bytes(error.get_full_text()).find("could not convert file /some/where/file.txt"))
            << bytes(error.get_full_text());
    }

    // A stopping breaker cancels.
    ZubRunnableNoBreaker stop(false);
    // Plain ASCII that would convert without trouble, so the code 1004 can only come from the
    // breaker.
    ZubDescStr some = u8("abc");
    EXPECT_EQ(1004, fnConvertToMemoryEncoding(SSourceDescription(), some, &stop).code());
}

TEST(ZPVindleTextLoading, SavingEncodingFollowsAgreeingSides)
{
    auto props = [](EEncoding encoding, bool signature)
    {
        SEncodingProperties p;
        p.encoding = encoding;
        p.use_signature = signature;
        return p;
    };
    const SEncodingProperties undecided;
    struct SCase
    {
        const char* name;
        // One entry per role, matched by index with has_url, which tells whose detected values
        // count.
        SEncodingProperties detected[4];
        bool has_url[4];
        EEncoding loading;
        EEncoding saving;
        EEncoding expected;
        bool expected_signature;
        // 2 when the sides agree, 1 when the saving encoding is used, 0 when the loading encoding
        // or the final 1252 is used. Agreement needs the same signature too: two UTF-8 sides of
        // which one is signed end at 1252 with origin 0.
        std::int32_t origin;
    } cases[] = {
        {"both utf-8 with signature",
         {props(65001, true), props(65001, true), undecided, undecided},
         {true, true, false, false}, 0xffff, 0xffff, 65001, true, 2},
        {"a role without URL does not vote",
         {props(65001, true), props(1252, false), undecided, undecided},
         {true, false, false, false}, 0xffff, 0xffff, 65001, true, 2},
        {"utf-8 and 1252 disagree: the loading encoding", 
         {props(65001, true), props(1252, false), undecided, undecided},
         {true, true, false, false}, 28605, 0xffff, 28605, true, 0},
        {"utf-8 and 1252 disagree: the saving encoding",
         {props(65001, true), props(1252, false), undecided, undecided},
         {true, true, false, false}, 0xffff, 65563, 65563, true, 1},
        {"nothing decided, nothing fixed: 1252",
         {undecided, undecided, undecided, undecided},
         {true, true, true, false}, 0xffff, 0xffff, 1252, true, 0},
        {"signatures disagree",
         {props(65001, true), props(65001, false), undecided, undecided},
         {true, true, false, false}, 0xffff, 0xffff, 1252, true, 0},
    };
    for (const SCase& c : cases)
    {
        SSourceDescription description;
        description.loading_encoding->encoding = c.loading;
        description.saving_encoding->encoding = c.saving;
        SEncodingProperties coherent;
        const bool agree = fnCoherentDetectedEncoding(c.detected, c.has_url, coherent);
        // A value that no case expects, so a call that left it unset would be noticed.
        std::int32_t origin = -1;
        const SEncodingProperties saving =
            fnResolveSavingEncoding(description, agree ? &coherent : nullptr, origin);
        EXPECT_EQ(c.expected, saving.encoding) << c.name;
        EXPECT_EQ(c.expected_signature, saving.use_signature) << c.name;
        EXPECT_EQ(c.origin, origin) << c.name;
        const std::string label = bytes(fnSavingEncodingLabel(saving, origin));
        const std::string suffix = " (autodetected)";
        // The size is compared first because the unsigned subtraction would wrap for a shorter
        // label. Being strictly longer also means that some text must precede the suffix.
        const bool auto_label = label.size() > suffix.size() &&
                                label.compare(label.size() - suffix.size(), suffix.size(), suffix) == 0;
        EXPECT_EQ(c.origin == 2, auto_label) << c.name << ": " << label;
    }

    // A saving encoding that must not follow the sides ignores them.
    SSourceDescription fixed;
    fixed.saving_encoding->keep_coherent_signatures = false;
    fixed.saving_encoding->encoding = 1252;
    const SEncodingProperties utf8 = props(65001, true);
    std::int32_t origin = -1;
    // Although the sides agree on UTF-8, the fixed encoding wins and is reported with origin 1.
    EXPECT_EQ(1252, fnResolveSavingEncoding(fixed, &utf8, origin).encoding);
    EXPECT_EQ(1, origin);
    EXPECT_EQ(0u, bytes(fnSavingEncodingLabel(utf8, 1)).find("Unicode"));
}

TEST(ZPVindleTextLoading, MostUsedLineDelimiter)
{
    struct SCase
    {
        const char* text;
        // 1 is CRLF, 2 is CR, 3 is LF and 100 means no line end. The first text has three LF and
        // three CRLF, so a tie between them goes to CRLF; the second has two LF against one CRLF
        // and gives 3.
        int kind;
    } cases[] = {
        {"a\nb\nc\nd\r\ne\r\nf\r\n", 1},
        {"a\nb\r\nc\n", 3},
        {"a\rb\rc\n", 2},
        {"abc", 100},
        {"", 100},
    };
    for (const SCase& c : cases)
    {
        ZubTextArray lines;
        // Fatal, as the count below would be made on lines that were never set; it ends the whole
        // test, not just this case.
        ASSERT_EQ(0, lines.set_text(u8(c.text)).code());
        EXPECT_EQ(c.kind, fnMostUsedLineDelimiter(lines)) << c.text;
    }
}

TEST(ZPVindleTextLoading, PastedTextBecomesAPrivateTemporarySource)
{
    LocalPlugin plugin;
    SSourceDescription description;
    description.title = u8("pasted");
    // Set to something other than the expected result, like the title, so the checks below prove
    // that the call resets both.
    description.loading_encoding->encoding = 1252;
    const std::string pasted = "h\xC3\xA9llo\nw\xC3\xB6rld\n";
    ASSERT_EQ(0, fnWriteTextSource(u8(pasted), description).code());
    // Fatal, because the path is read through this pointer below.
    ASSERT_TRUE(description.url);
    EXPECT_TRUE(description.title.is_empty());
    EXPECT_EQ(0xffff, description.loading_encoding->encoding);
    const std::string path = bytes(description.url->get_editable_path());
    struct stat info = {};
    ASSERT_EQ(0, stat(path.c_str(), &info)) << path;
    // The mask drops the file type bits and leaves the permissions: reading and writing for the
    // owner, nothing for others.
    EXPECT_EQ(0600u, info.st_mode & 0777u);
    // The file starts with a UTF-8 signature that was not in the pasted text. It is what lets the
    // later read recognise the encoding, and that read removes it again.
    EXPECT_EQ("\xEF\xBB\xBF" + pasted, read_file(path));

    // Reread from the file: the same text, detected with its signature.
    const SLoaded again = load_file(path, 0xffff, true);
    EXPECT_EQ(pasted, bytes(again.text));
    EXPECT_EQ(ZubEnc::utf8, again.detected.encoding);
    EXPECT_TRUE(again.detected.use_signature);
    // The written file stays on disk after the call, so the test deletes it itself.
    std::remove(path.c_str());
}

// The built-in XML filters of a new text file type: the loading one reformats the text and
// leaves its side effects first in the role's list; a saving run keeps the list as it was.
TEST(ZPVindleTextLoading, FileTypeFiltersKeepTheirSideEffectsApart)
{
    const ZPVDTextFileTypeOptions file_type;
    SSourceDescription description;
    // Shared by the three runs below, since the test is about what each run does to the list left
    // by the one before.
    SFiltersSideEffectsByRole effects;
    ZPVindleFilterOptions::SApplicationCtxt context;
    const std::string xml = "<?xml version=\"1.0\"?><a><b>x</b><c/></a>";
    ZubDescStr text = u8(xml);
    ASSERT_EQ(0, fnApplyTextFilters(nullptr, file_type.filters, true, description, E3WayLeft,
                                    context, effects, text)
                     .code());
    EXPECT_NE(xml, bytes(text));
    // The source has no line feed at all, so finding one proves that the filter laid the text out
    // anew.
    EXPECT_NE(std::string::npos, bytes(text).find('\n'));
    const int loading = effects.roles[0].list.Count();
    // After a first load the list holds loading entries and nothing else.
    EXPECT_EQ(loading, effects.roles[0].loading_count);

    // Filters change the text they are given, so the saving run gets a copy and `text` stays for
    // the comparisons below.
    ZubDescStr saved = text;
    ASSERT_EQ(0, fnApplyTextFilters(nullptr, file_type.filters, false, description, E3WayLeft,
                                    context, effects, saved)
                     .code());
    EXPECT_EQ(loading, effects.roles[0].list.Count());
    EXPECT_EQ(loading, effects.roles[0].loading_count);
    EXPECT_NE(bytes(text), bytes(saved)) << bytes(saved);
    // The line breaks that loading put after the tags are gone again in the saved form.
    EXPECT_EQ(std::string::npos, bytes(saved).find(">\n")) << bytes(saved);

    // Loading again replaces the loading entries instead of adding to them.
    ZubDescStr again = u8(xml);
    ASSERT_EQ(0, fnApplyTextFilters(nullptr, file_type.filters, true, description, E3WayLeft,
                                    context, effects, again)
                     .code());
    // Starts from the raw XML again with the list still filled: appending would give a larger
    // count as soon as loading leaves any entry.
    EXPECT_EQ(loading, effects.roles[0].list.Count());
    EXPECT_EQ(bytes(text), bytes(again));
}
