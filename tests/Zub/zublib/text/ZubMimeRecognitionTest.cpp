// MIME recognition by chains of recognisers: the full recognition of files, folders and
// special items, the chain rules (certain answers, ties, failures), the simple-text test,
// byte signatures and the 16384-byte sampling limit.
#include "Zub/zublib/text/ZubMimeRecognition.h"

#include "Zub/zublib/core/CZUBIODesc.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/text/ZubMimeAnyFileRecognizer.h"
#include "Zub/zublib/text/ZubMimeFolderRecognizer.h"
#include "Zub/zublib/text/ZubMimeSignatureExtensionRecognizer.h"
#include "Zub/zublib/text/ZubMimeSimpleTextRecognizer.h"
#include "Zub/zublib/text/ZubMimeSystemRecognizer.h"
#include "Zub/zublib/text/ZubMimeTextSample.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace vindle_test;
using namespace std::string_literals;
using ZubMime::Recognizer;

namespace
{

ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// Converts to UTF-8 first, so an answer compares with a plain literal whatever encoding the
// recogniser used for it.
std::string text_of(const ZubDescStr& text)
{
    return bytes_of(text.converted(ZubEnc::utf8, false));
}

// Answers both operations with a fixed MIME and confidence (or a fixed failure) and
// counts the questions.
class CountingRecognizer : public Recognizer
{
public:
    CountingRecognizer(int code, EConfidence confidence, const char* mime)
        : m_code(code), m_confidence(confidence), m_mime(mime)
    {
    }
    int recognize_name(const CZUBFileName&, const ZubMime::SHints&, EConfidence& confidence,
                       ZubDescStr& mime) const override
    {
        ++name_calls;
        return answer(confidence, mime);
    }
    int recognize_content(ZubByteStream&, const ZubMime::SHints&, EConfidence& confidence,
                          ZubDescStr& mime) const override
    {
        ++content_calls;
        return answer(confidence, mime);
    }
    // The operations are const, so the counters must be mutable; tests read them through the raw
    // pointer they keep after giving the object to a chain.
    mutable std::atomic<int> name_calls{0};
    mutable std::atomic<int> content_calls{0};

private:
    int answer(EConfidence& confidence, ZubDescStr& mime) const
    {
        // A failure leaves both output arguments untouched, so a recogniser built with code 1002
        // and Certain does not pass that confidence on.
        if (m_code != 0)
            return m_code;
        confidence = m_confidence;
        mime = ascii(m_mime);
        return 0;
    }
    int m_code;
    EConfidence m_confidence;
    const char* m_mime;
};

// A seekable descriptor over bytes in memory that records the furthest byte delivered.
class CountingDesc : public CZUBIODesc
{
public:
    explicit CountingDesc(std::string bytes) : m_bytes(std::move(bytes)) {}
    bool IsSeekable() const override { return true; }
    std::uint64_t Length() override { return m_bytes.size(); }
    ZubError Seek(std::int64_t offset, CFileSeekMode mode, std::uint64_t* new_position) override
    {
        // The offset is signed and added to the chosen base: -4 from the end of 10 bytes gives 6.
        // A position past the end is accepted here and shows up as an empty read later.
        const std::int64_t base = mode == CFileSeekFromCurrent ? std::int64_t(m_position)
                                  : mode == CFileSeekFromEnd   ? std::int64_t(m_bytes.size())
                                                               : 0;
        m_position = std::uint64_t(base + offset);
        if (new_position)
            *new_position = m_position;
        return 0;
    }
    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read) override
    {
        // The count stays 0 at or past the end. The comparison must come before the subtraction,
        // which is unsigned and would wrap round to a huge count.
        std::uint64_t n = 0;
        if (m_position < m_bytes.size())
            n = std::min<std::uint64_t>(count, m_bytes.size() - m_position);
        std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        // Keeps the maximum, so seeking back and reading the start again does not hide an earlier
        // read further on.
        furthest = std::max(furthest, m_position);
        if (read)
            *read = n;
        // Code 1 is returned only when nothing was delivered. A short read succeeds with the
        // smaller count: asking for 8 bytes with 3 left gives 3 and code 0.
        return n == 0 ? ZubError(1) : ZubError(0);
    }
    ZubError Close() override { return 0; }
    // One past the last byte ever delivered.
    std::uint64_t furthest = 0;

private:
    std::string m_bytes;
    std::uint64_t m_position = 0;
};

// A memory stream over its own copy of `bytes`.
struct Source
{
    // The order of the members matters: the stream is declared after the bytes it reads, so it is
    // destroyed first.
    std::string bytes;
    ZubByteStream stream;
    explicit Source(std::string data) : bytes(std::move(data))
    {
        // Attaches to the member, not to the parameter, which has been moved from. The stream
        // refers to this object's storage, so the object should stay where it was built.
        stream.attach_memory(bytes.data(), bytes.size());
    }
};

// A folder removed with the object.
struct TempDir
{
    std::filesystem::path path;
    TempDir()
    {
        char name[] = "/tmp/vindle-mime-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempDir()
    {
        // A destructor must not throw, so errors while removing the folder are swallowed.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    CZUBFileName write(const std::string& name, const std::string& bytes) const
    {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete when its name is returned.
        std::ofstream(path / name, std::ios::binary) << bytes;
        return item(name);
    }
    CZUBFileName item(const std::string& name) const { return utf8((path / name).string()); }
};

ZubSmartPtr<Recognizer> xml_and_html_by_extension()
{
    auto* recognizer = new ZubMime::SignatureExtensionRecognizer();
    // The holder takes ownership before the associations are added, so the recogniser is freed if
    // one of those calls throws. The raw pointer is kept beside it because add_association is not
    // reached through the base type.
    ZubSmartPtr<Recognizer> holder(recognizer);
    recognizer->add_association({ascii("html"), ascii("text/html")});
    recognizer->add_association({ascii("htm"), ascii("text/html")});
    recognizer->add_association({ascii("xml"), ascii("text/xml")});
    return holder;
}

// The default chain without the machine's MIME database.
ZubMime::Chain chain_without_system()
{
    // The order decides ties: at equal confidence the text recogniser's answer beats the one by
    // extension within a pass. Leaving out the system recogniser keeps the expected results the
    // same on every machine.
    ZubMime::Chain chain;
    chain.AddTail(ZubSmartPtr<Recognizer>(new ZubMime::SimpleTextRecognizer()));
    chain.AddTail(xml_and_html_by_extension());
    return chain;
}

struct SAnswer
{
    // -1 is none of the codes the tests expect, so an answer that was not filled in cannot pass
    // for success.
    int code = -1;
    std::string mime;
    Recognizer::EConfidence confidence = Recognizer::NotRecognized;
};

SAnswer recognize_file(const ZubMime::Chain& chain, const CZUBFileName& path,
                       const ZubMime::SHints& hints = {})
{
    SAnswer answer;
    ZubDescStr mime;
    answer.code = ZubMime::recognize(chain, path, hints, mime, &answer.confidence);
    // The MIME is taken over only on success; after a failure it stays empty, which the tables of
    // cases rely on when they expect "".
    if (answer.code == 0)
        answer.mime = text_of(mime);
    return answer;
}

SAnswer recognize_bytes(const Recognizer& recognizer, const std::string& bytes,
                        const ZubMime::SHints& hints = {})
{
    // Asks a single recogniser directly, so no chain rule, file name or folder check takes part.
    // Each call gets a fresh stream at the start of the bytes.
    Source source(bytes);
    SAnswer answer;
    ZubDescStr mime;
    answer.code = recognizer.recognize_content(source.stream, hints, answer.confidence, mime);
    if (answer.code == 0)
        answer.mime = text_of(mime);
    return answer;
}

std::string utf16le(const std::string& ascii_text)
{
    // Starts with the little-endian signature FF FE; each character then becomes its own byte and
    // a zero, so "<" is 3C 00. This holds for ASCII input only.
    std::string out = "\xFF\xFE"s;
    // The braces build a string of two characters; with parentheses the arguments would mean a
    // repeat count and a character.
    for (char c : ascii_text)
        out += std::string{c, '\0'};
    return out;
}

} // namespace

TEST(ZubMimeRecognition, ExistingFolderIsFolderWithoutAskingRecognizers)
{
    TempDir dir;
    // The folder's name ends in .xml on purpose: it must be reported as a folder although the name
    // looks like a file type.
    std::filesystem::create_directory(dir.path / "sub.xml");
    // The chain takes ownership through the smart pointer; the raw pointer stays usable for
    // reading the counters while the chain lives.
    auto* counting = new CountingRecognizer(0, Recognizer::Probable, "text/plain");
    ZubMime::Chain chain;
    chain.AddTail(ZubSmartPtr<Recognizer>(counting));

    const SAnswer answer = recognize_file(chain, dir.item("sub.xml"));
    EXPECT_EQ(answer.code, 0);
    EXPECT_EQ(answer.mime, "folder");
    EXPECT_EQ(answer.confidence, Recognizer::Certain);
    EXPECT_EQ(counting->name_calls, 0);
    EXPECT_EQ(counting->content_calls, 0);
}

TEST(ZubMimeRecognition, NameOnlyHintsNeverOpenTheItem)
{
    TempDir dir;
    auto* counting = new CountingRecognizer(1111, Recognizer::NotRecognized, "");
    ZubMime::Chain chain = chain_without_system();
    // Added last, so it is asked whenever no recogniser before it gives a certain answer, and its
    // counter shows whether a content pass took place.
    chain.AddTail(ZubSmartPtr<Recognizer>(counting));
    ZubMime::SHints name_only;
    name_only.name_only = true;

    // A missing item with an unknown extension: no answer, not the open error.
    EXPECT_EQ(recognize_file(chain, dir.item("missing.zzq"), name_only).code, 1111);
    EXPECT_EQ(counting->content_calls, 0);
    // An existing text file is not read either: the name decides.
    const CZUBFileName text = dir.write("a.xml", "plain words");
    // The content alone would give text/plain, so text/xml proves that the file was not consulted.
    const SAnswer answer = recognize_file(chain, text, name_only);
    EXPECT_EQ(answer.mime, "text/xml");
    EXPECT_EQ(answer.confidence, Recognizer::Probable);
    EXPECT_EQ(counting->content_calls, 0);

    // With content allowed, the missing item's open error is returned.
    EXPECT_EQ(recognize_file(chain, dir.item("missing.zzq")).code, 1064);
}

TEST(ZubMimeRecognition, ChainRules)
{
    auto* first = new CountingRecognizer(0, Recognizer::Possible, "a/one");
    auto* second = new CountingRecognizer(0, Recognizer::Possible, "a/two");
    // It carries Certain together with a failure code, to show that the confidence of a failed
    // answer is not looked at: otherwise it would end the pass before the others are asked.
    auto* failing = new CountingRecognizer(1002, Recognizer::Certain, "");
    ZubMime::Chain chain;
    chain.AddTail(ZubSmartPtr<Recognizer>(failing));
    chain.AddTail(ZubSmartPtr<Recognizer>(first));
    chain.AddTail(ZubSmartPtr<Recognizer>(second));
    ZubDescStr mime;
    Recognizer::EConfidence confidence = Recognizer::NotRecognized;

    // A tie: the earlier wins; a failing recogniser does not stop the others.
    EXPECT_EQ(ZubMime::recognize_by_name(chain, utf8("f.bin"), {}, mime, &confidence), 0);
    EXPECT_EQ(text_of(mime), "a/one");
    EXPECT_EQ(confidence, Recognizer::Possible);
    // The second recogniser is asked although the first has already answered, because only a
    // certain answer ends a pass.
    EXPECT_EQ(second->name_calls, 1);

    // A strictly better later answer replaces; a certain one ends the pass.
    auto* better = new CountingRecognizer(0, Recognizer::Probable, "a/better");
    // The certain recogniser and the one after it are created here but join the chain only after
    // the first content pass, so that pass can be won by "a/better" with Probable over Possible.
    auto* certain = new CountingRecognizer(0, Recognizer::Certain, "a/certain");
    auto* after = new CountingRecognizer(0, Recognizer::Certain, "a/after");
    chain.AddTail(ZubSmartPtr<Recognizer>(better));
    Source source("abc");
    EXPECT_EQ(ZubMime::recognize_by_content(chain, source.stream, {}, mime, &confidence), 0);
    EXPECT_EQ(text_of(mime), "a/better");
    chain.AddTail(ZubSmartPtr<Recognizer>(certain));
    chain.AddTail(ZubSmartPtr<Recognizer>(after));
    EXPECT_EQ(ZubMime::recognize_by_content(chain, source.stream, {}, mime, &confidence), 0);
    EXPECT_EQ(text_of(mime), "a/certain");
    EXPECT_EQ(confidence, Recognizer::Certain);
    // It was added behind the certain answer and would have been just as certain, so a count of 0
    // shows that the pass really stopped there.
    EXPECT_EQ(after->content_calls, 0);

    // Nothing at all: 1111 with confidence 3.
    ZubMime::Chain empty;
    EXPECT_EQ(ZubMime::recognize_by_name(empty, utf8("f"), {}, mime, &confidence), 1111);
    // The variable still held Certain from the pass before, so this also checks that a pass
    // without an answer resets the confidence.
    EXPECT_EQ(confidence, Recognizer::NotRecognized);
}

TEST(ZubMimeRecognition, ContentAnswerReplacesALessCertainNameAnswer)
{
    TempDir dir;
    const ZubMime::Chain chain = chain_without_system();

    // The name alone: text/xml, probable.
    ZubDescStr mime;
    Recognizer::EConfidence confidence = Recognizer::NotRecognized;
    // The file does not exist at this point; the name pass needs only the path.
    EXPECT_EQ(ZubMime::recognize_by_name(chain, dir.item("x.xml"), {}, mime, &confidence), 0);
    EXPECT_EQ(text_of(mime), "text/xml");
    EXPECT_EQ(confidence, Recognizer::Probable);

    struct SCase
    {
        const char* name;
        std::string bytes;
        int code;
        const char* mime;
        Recognizer::EConfidence confidence;
    };
    // Each file goes through both the name and the content pass. In page.txt the extension has no
    // association and the content alone decides. In blob.bin neither pass has an answer, which
    // gives 1111. An empty file counts as text with Probable.
    const std::vector<SCase> cases = {
        {"x.xml", "<?xml version=\"1.0\"?><r/>", 0, "text/xml", Recognizer::Certain},
        // Equal confidence: the content answer replaces the name answer.
        {"y.xml", "just words", 0, "text/plain", Recognizer::Probable},
        // Binary content: the simple-text recogniser has no answer, the name holds.
        {"z.xml", "some text\0more text"s, 0, "text/xml", Recognizer::Probable},
        {"page.txt", "  <HTML><body/>", 0, "text/html", Recognizer::Certain},
        {"blob.bin", "\x01\x02\0\0\0\0\x03\x04"s, 1111, "", Recognizer::NotRecognized},
        {"empty", "", 0, "text/plain", Recognizer::Probable},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SAnswer answer = recognize_file(chain, dir.write(c.name, c.bytes));
        EXPECT_EQ(answer.code, c.code);
        EXPECT_EQ(answer.mime, c.mime);
        EXPECT_EQ(answer.confidence, c.confidence);
    }
}

// Names that are not valid UTF-8 (an ordinary Latin-1 name on disk) never throw: the name
// pass has no answer and the content decides. A UTF-7 signature is text, not a fault.
TEST(ZubMimeRecognition, InvalidNamesAndUtf7FallBackToContent)
{
    TempDir dir;
    ZubMime::Chain with_system;
    ZubMime::add_default_recognizers(with_system);
    const ZubMime::Chain chain = chain_without_system();
    // The two addresses differ in constness, and the elements of a braced list in a range loop
    // must have one type, hence the cast.
    for (const ZubMime::Chain* each : {static_cast<const ZubMime::Chain*>(&with_system), &chain})
    {
        ZubDescStr mime;
        int code = -1;
        // C5 opens a two-byte UTF-8 sequence, but a full stop follows, so the name is invalid. A
        // code of 0 from thrown_by means that nothing was thrown.
        EXPECT_EQ(thrown_by([&] { code = ZubMime::recognize_by_name(*each, raw("a\xC5."), {}, mime); })
                      .code,
                  0);
        // Both results are accepted because the chain with the system recogniser depends on the
        // MIME database of the machine. The initial -1 would show that the call did not finish.
        EXPECT_TRUE(code == 0 || code == 1111) << code;
    }

    struct SCase
    {
        const char* name;
        std::string bytes;
        const char* mime;
    };
    // E9 opens a three-byte sequence that the names do not complete, so these names are not valid
    // UTF-8 either. The last content starts with the UTF-7 signature "+/v8-".
    const SCase cases[] = {
        {"caf\xE9.txt", "<?xml version=\"1.0\"?><r/>", "text/xml"},
        {"caf\xE9", "plain words", "text/plain"},
        {"utf7", "+/v8-hello", "text/plain"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SAnswer answer;
        const CZUBFileName path = dir.write(c.name, c.bytes);
        EXPECT_EQ(thrown_by([&] { answer = recognize_file(chain, path); }).code, 0);
        EXPECT_EQ(answer.code, 0);
        EXPECT_EQ(answer.mime, c.mime);
        // With the system recogniser only the absence of exceptions and the success code are
        // checked; the MIME itself may differ from one machine to another.
        EXPECT_EQ(thrown_by([&] { answer = recognize_file(with_system, path); }).code, 0);
        EXPECT_EQ(answer.code, 0);
    }
}

TEST(ZubMimeRecognition, SpecialItemsAreNotRead)
{
    TempDir dir;
    const std::string fifo = (dir.path / "pipe.xml").string();
    // No process writes to this pipe, so opening it for reading in the usual blocking way would
    // hang the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto* counting = new CountingRecognizer(1111, Recognizer::NotRecognized, "");
    ZubMime::Chain chain = chain_without_system();
    chain.AddTail(ZubSmartPtr<Recognizer>(counting));
    // Reading would block for ever: the name pass decides.
    const SAnswer answer = recognize_file(chain, utf8(fifo));
    EXPECT_EQ(answer.mime, "text/xml");
    EXPECT_EQ(answer.confidence, Recognizer::Probable);
    EXPECT_EQ(counting->content_calls, 0);

    const std::string unnamed = (dir.path / "pipe.zzq").string();
    ASSERT_EQ(mkfifo(unnamed.c_str(), 0600), 0);
    // Neither the extension nor the content gives an answer here. The result is the plain 1111,
    // not an open error, because the pipe is skipped and not tried.
    EXPECT_EQ(recognize_file(chain_without_system(), utf8(unnamed)).code, 1111);
}

TEST(ZubMimeSimpleTextRecognizer, ClassifiesTheSample)
{
    const ZubMime::SimpleTextRecognizer recognizer;
    struct SCase
    {
        const char* label;
        std::string bytes;
        int code;
        const char* mime;
        Recognizer::EConfidence confidence;
    };
    // One byte short of the sample size. A zero byte appended to it has index 16383, the last one
    // sampled; with one more "a" between them it has index 16384, the first one left out.
    const std::string filler(16383, 'a');
    // A marker counts only at the start, after optional white space, and only when complete:
    // "hello <?xml" and "<?xm" are plain text with Probable. The start of a script is Certain but
    // still text/plain. A zero byte rejects the text only if it decodes to a zero character, so
    // the encoding has to be settled before the search for one.
    const std::vector<SCase> cases = {
        {"xml", "<?xml version='1.0'?>", 0, "text/xml", Recognizer::Certain},
        {"xml, any case, after white space", "\r\n\t <?XmL?>", 0, "text/xml", Recognizer::Certain},
        {"html after spaces", "   <HTML>", 0, "text/html", Recognizer::Certain},
        {"script", "#!/bin/sh\necho", 0, "text/plain", Recognizer::Certain},
        {"other text", "hello <?xml", 0, "text/plain", Recognizer::Probable},
        {"short prefix", "<?xm", 0, "text/plain", Recognizer::Probable},
        {"UTF-16LE with BOM", utf16le("<?xml version='1.0'?><r/>"), 0, "text/xml",
         Recognizer::Certain},
        {"UTF-8 with BOM", "\xEF\xBB\xBF<html>", 0, "text/html", Recognizer::Certain},
        {"NUL in text", "some text\0more text"s, 1111, "", Recognizer::NotRecognized},
        {"NUL run", "ab\0\0\0\0cd"s, 1111, "", Recognizer::NotRecognized},
        // Zero bytes that the reader's guess reads as UTF-16 without a signature are
        // parts of characters, not NULs.
        {"UTF-16LE without BOM", "h\0e\0l\0l\0o\0"s, 0, "text/plain", Recognizer::Probable},
        {"NUL at byte 16383", filler + "\0"s, 1111, "", Recognizer::NotRecognized},
        {"NUL at byte 16384 is not read", filler + "a\0"s, 0, "text/plain", Recognizer::Probable},
        // UTF-16: a zero byte inside a character is no NUL; a zero unit is.
        {"UTF-16LE text", utf16le("plain"), 0, "text/plain", Recognizer::Probable},
        {"UTF-16LE NUL", utf16le("pl") + "\0\0"s, 1111, "", Recognizer::NotRecognized},
        // A cut character at the end of the sample is no failure.
        {"cut UTF-16 unit", utf16le("#!x") + "y", 0, "text/plain", Recognizer::Certain},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        const SAnswer answer = recognize_bytes(recognizer, c.bytes);
        EXPECT_EQ(answer.code, c.code);
        EXPECT_EQ(answer.mime, c.mime);
        // The confidence is compared only for successful answers; after 1111 only the code and the
        // empty MIME are checked.
        if (c.code == 0)
        {
            EXPECT_EQ(answer.confidence, c.confidence);
        }
    }

    // The hints' encoding is used when there is no signature.
    ZubMime::SHints hints;
    // The bytes are 00 3C, 00 3F and so on without a signature, so the encoding from the hints
    // decides how they are read.
    hints.encoding = ZubEnc::utf16_be;
    EXPECT_EQ(recognize_bytes(recognizer, "\0<\0?\0x\0m\0l"s, hints).mime, "text/xml");
    // By name: not implemented.
    ZubDescStr mime;
    Recognizer::EConfidence confidence;
    // This recogniser answers 1091 for names, a failure code like any other to a chain, which goes
    // on to the next recogniser.
    EXPECT_EQ(recognizer.recognize_name(utf8("a.txt"), {}, confidence, mime), 1091);
}

TEST(ZubMimeTextSample, KeepsTheDecodedSample)
{
    Source source(utf16le("<r/>"));
    ZubDescStr text;
    EXPECT_EQ(ZubMime::read_text_sample(source.stream, {}, text, 16384), 0);
    // The sample keeps the encoding it was read in and is not converted to UTF-8. The signature
    // sets that encoding but is not part of the text, as the next check shows.
    EXPECT_EQ(text.get_encoding(), ZubEnc::utf16_le);
    EXPECT_EQ(text_of(text), "<r/>");
    // A smaller limit cuts the sample.
    Source longer("abcdef");
    // The same string object is used again, so the new sample must replace the old text and not be
    // appended to it.
    EXPECT_EQ(ZubMime::read_text_sample(longer.stream, {}, text, 3), 0);
    EXPECT_EQ(text_of(text), "abc");
}

TEST(ZubMimeSignatureExtensionRecognizer, SignatureOffsetsAndMasks)
{
    using Recognizer = ZubMime::SignatureExtensionRecognizer;
    Recognizer recognizer;
    Recognizer::SSignature magic;
    magic.mime = ascii("x/magic");
    magic.pattern = {'M', 'A', 'G', 'I'};
    magic.mask = {0xFF, 0xFF, 0xFF, 0xFF};
    // Both offsets are inclusive, so 0 to 3 means four places where the pattern may start.
    magic.first_offset = 0;
    magic.last_offset = 3;
    Recognizer::SSignature nibble;
    nibble.mime = ascii("x/nibble");
    nibble.pattern = {0x40};
    // Only the bits set in the mask take part: 4F & F0 is 40 and matches, 5F & F0 is 50 and does
    // not. Pattern and mask have one entry per byte and need the same length.
    nibble.mask = {0xF0};
    nibble.first_offset = 8;
    nibble.last_offset = 8;
    recognizer.add_signature(magic);
    recognizer.add_signature(nibble);

    struct SCase
    {
        const char* label;
        std::string bytes;
        const char* mime;
    };
    // In the row for offset 4 the last byte, 10, sits at offset 8 and keeps the nibble signature
    // from matching as well. "..MAG" has only three bytes left at offset 2, and in the last row
    // offset 8 is one past the end; neither may be compared.
    const std::vector<SCase> cases = {
        {"offset 0", "MAGI........", "x/magic"},
        {"offset 1", ".MAGI.......", "x/magic"},
        {"offset 2", "..MAGI......", "x/magic"},
        {"offset 3", "...MAGI.....", "x/magic"},
        {"offset 4 is not tried", "....MAGI\x10", ""},
        {"masked byte 0x4F", "........\x4F", "x/nibble"},
        {"masked byte 0x5F", "........\x5F", ""},
        {"pattern past the end", "..MAG", ""},
        {"nibble past the end", "........", ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        const SAnswer answer = recognize_bytes(recognizer, c.bytes);
        EXPECT_EQ(answer.code, *c.mime ? 0 : 1111);
        EXPECT_EQ(answer.mime, c.mime);
        if (*c.mime)
        {
            EXPECT_EQ(answer.confidence, ZubMime::Recognizer::Probable);
        }
    }

    // A cleared signature carries nothing and matches nothing.
    Recognizer cleared;
    Recognizer::SSignature empty = magic;
    empty.clear();
    EXPECT_TRUE(empty.pattern.empty() && empty.mask.empty());
    EXPECT_EQ(empty.first_offset + empty.last_offset, 0u);
    // An empty pattern would trivially match at any place, so it has to be passed over and not
    // compared.
    cleared.add_signature(empty);
    EXPECT_EQ(recognize_bytes(cleared, "anything").code, 1111);

    // Without a match the hints' name decides.
    recognizer.add_association({ascii("mg"), ascii("x/by-name")});
    ZubMime::SHints hints;
    hints.name = utf8("/some/file.mg");
    const SAnswer by_name = recognize_bytes(recognizer, "nothing here", hints);
    EXPECT_EQ(by_name.mime, "x/by-name");
}

TEST(ZubMimeSignatureExtensionRecognizer, Extensions)
{
    using Recognizer = ZubMime::SignatureExtensionRecognizer;
    Recognizer recognizer;
    recognizer.add_association({ascii("xml"), ascii("text/xml")});
    recognizer.add_association({ascii("svg"), ascii("image/svg+xml")});
    // The same extension is associated twice with different types. The first one added is the
    // answer, but the confidence drops from Probable to Possible because the extension is
    // ambiguous.
    recognizer.add_association({ascii("svg"), ascii("text/xml")});
    struct SCase
    {
        const char* name;
        bool try_without_decorations;
        const char* mime;
        ZubMime::Recognizer::EConfidence confidence;
    };
    // A decorated name such as a.xml.r12 is tried again without its last part only if the hints
    // ask for it; otherwise "r12" is simply an unknown extension. The name without any extension
    // gives 1111 even when that is allowed.
    const std::vector<SCase> cases = {
        {"/d/a.xml", false, "text/xml", ZubMime::Recognizer::Probable},
        {"/d/a.svg", false, "image/svg+xml", ZubMime::Recognizer::Possible},
        // Extensions compare exactly here.
        {"/d/a.XML", false, "", ZubMime::Recognizer::NotRecognized},
        {"/d/a.xml.r12", false, "", ZubMime::Recognizer::NotRecognized},
        {"/d/a.xml.r12", true, "text/xml", ZubMime::Recognizer::Probable},
        {"/d/a.xml.mine", true, "text/xml", ZubMime::Recognizer::Probable},
        {"/d/noextension", true, "", ZubMime::Recognizer::NotRecognized},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZubMime::SHints hints;
        hints.try_without_decorations = c.try_without_decorations;
        ZubDescStr mime;
        ZubMime::Recognizer::EConfidence confidence = ZubMime::Recognizer::NotRecognized;
        const int code = recognizer.recognize_name(utf8(c.name), hints, confidence, mime);
        EXPECT_EQ(code, *c.mime ? 0 : 1111);
        if (code == 0)
        {
            EXPECT_EQ(text_of(mime), c.mime);
            EXPECT_EQ(confidence, c.confidence);
        }
    }
    // The key compares in any encoding of the name.
    ZubDescStr mime;
    ZubMime::Recognizer::EConfidence confidence;
    // The association was added in ASCII and the name is in UTF-16, so the comparison must go by
    // characters, not by bytes.
    EXPECT_EQ(recognizer.recognize_name(in(ZubEnc::utf16_le, "b.xml"), {}, confidence, mime), 0);
}

TEST(ZubMimeRecognition, NoContentReadBeyondTheSample)
{
    // 40 KiB of text whose only NUL and signature lie beyond the sample.
    std::string bytes(40960, 'a');
    // Index 16384 is the first byte outside the sample. If it were read, the text recogniser would
    // refuse the content.
    bytes[16384] = '\0';
    bytes.replace(16390, 4, "MAGI");
    auto* by_signature = new ZubMime::SignatureExtensionRecognizer();
    ZubMime::Chain chain;
    chain.AddTail(ZubSmartPtr<Recognizer>(by_signature));
    // The signature recogniser stands first, so if it saw "MAGI" its Probable answer would win the
    // tie against text/plain. Either recogniser reading too far would therefore change the result.
    chain.AddTail(ZubSmartPtr<Recognizer>(new ZubMime::SimpleTextRecognizer()));
    ZubMime::SignatureExtensionRecognizer::SSignature magic;
    magic.mime = ascii("x/magic");
    magic.pattern = {'M', 'A', 'G', 'I'};
    magic.mask = {0xFF, 0xFF, 0xFF, 0xFF};
    // The search window reaches far past the sample and includes 16390, where the pattern lies, so
    // only the sampling limit keeps it from being found.
    magic.first_offset = 16000;
    magic.last_offset = 20000;
    // Adding the signature after the recogniser has joined the chain still takes effect, because
    // the chain holds a pointer to this same object.
    by_signature->add_signature(magic);

    auto* desc = new CountingDesc(bytes);
    ZubByteStream stream(desc, true);
    ZubDescStr mime;
    Recognizer::EConfidence confidence = Recognizer::NotRecognized;
    EXPECT_EQ(ZubMime::recognize_by_content(chain, stream, {}, mime, &confidence), 0);
    EXPECT_EQ(text_of(mime), "text/plain");
    EXPECT_EQ(confidence, Recognizer::Probable);
    // The value is one past the last byte delivered, so 16384 means that bytes 0 to 16383 were
    // read. Reading ahead into a buffer would count too, since the descriptor sees each request.
    EXPECT_LE(desc->furthest, 16384u);
}

TEST(ZubMimeRecognition, FolderAndAnyFileRecognizers)
{
    const ZubMime::FolderRecognizer folder;
    const ZubMime::AnyFileRecognizer any;
    ZubMime::SHints folder_hints;
    // A kind of 1 marks the item as a folder; the default hints below stand for an ordinary file.
    folder_hints.kind = 1;
    ZubMime::SHints file_hints;
    ZubDescStr mime;
    Recognizer::EConfidence confidence = Recognizer::NotRecognized;

    EXPECT_EQ(folder.recognize_name(utf8("d"), folder_hints, confidence, mime), 0);
    EXPECT_EQ(text_of(mime), "folder");
    EXPECT_EQ(confidence, Recognizer::Certain);
    EXPECT_EQ(folder.recognize_name(utf8("f"), file_hints, confidence, mime), 1111);
    // With folder hints the content still has a say: an item that delivers bytes is not accepted
    // as a folder, while an empty one is.
    EXPECT_EQ(recognize_bytes(folder, "data", folder_hints).code, 1111);
    EXPECT_EQ(recognize_bytes(folder, "", folder_hints).mime, "folder");

    EXPECT_EQ(any.recognize_name(utf8("d"), folder_hints, confidence, mime), 1111);
    EXPECT_EQ(any.recognize_name(utf8("f"), file_hints, confidence, mime), 0);
    EXPECT_EQ(text_of(mime), "application/octet-stream");
    // Possible loses to Probable and Certain, so in a chain this catch-all answer gives way to
    // more specific ones, wherever it stands.
    EXPECT_EQ(confidence, Recognizer::Possible);
    EXPECT_EQ(recognize_bytes(any, "data", file_hints).mime, "application/octet-stream");
}

TEST(ZubMimeRecognition, DefaultRecognizersInOrder)
{
    ZubMime::Chain chain;
    ZubMime::add_default_recognizers(chain);
    // Fatal on a mismatch, because the iterator steps below assume exactly three entries. Their
    // order is part of the behaviour: at equal confidence the earlier recogniser wins.
    ASSERT_EQ(chain.Count(), 3);
    auto it = chain.Begin();
    EXPECT_NE(dynamic_cast<ZubMime::SystemRecognizer*>(it->pointer()), nullptr);
    ++it;
    EXPECT_NE(dynamic_cast<ZubMime::SimpleTextRecognizer*>(it->pointer()), nullptr);
    ++it;
    auto* by_extension = dynamic_cast<ZubMime::SignatureExtensionRecognizer*>(it->pointer());
    // The pointer is used in the loop below, so a wrong type has to end the test here and not
    // merely be recorded.
    ASSERT_NE(by_extension, nullptr);
    // These extensions must be registered by add_default_recognizers itself, as the test adds no
    // associations of its own.
    for (const char* name : {"a.html", "a.htm", "a.xml"})
    {
        ZubDescStr mime;
        Recognizer::EConfidence confidence;
        EXPECT_EQ(by_extension->recognize_name(utf8(name), {}, confidence, mime), 0) << name;
    }
}
