// The lenient XML reader: its events on a table of small inputs, attribute access, the
// feature table, the output source, block-wise reading, names, references, a second parse,
// and python3's expat as a peer on the well-formed inputs and the corpus's XML members.
#include "extractor/ZubSAXXMLReader.h"

#include "Zub/zublib/core/ZubError.h"
#include "tests/extractor/ExtractorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace Zub::SAX;

namespace
{

// Runs the XML reader over small inputs and corpus files and compares what its handlers receive.
// Recorder turns each event into one line of text and ErrorRecorder adds problems to the same log,
// so the order of events and errors is checked along with their content. parse_with wires both to
// a reader and feeds it either one text or the blocks of a BlockEnumerator; most tests then
// compare the log with the shared event table or with a second parse. For python3's expat the log
// is first reduced to what both parsers report. Strings are compared as UTF-8 throughout.
std::string utf8(const ZubDescStr& text)
{
    if (text.is_empty())
        return std::string();
    const ZubDescStr converted = text.converted(ZubEnc::utf8, false);
    return std::string(static_cast<const char*>(static_cast<const void*>(converted.get_data())),
                       converted.get_length());
}

ZubDescStr str(const std::string& text)
{
    // The length is passed on, so a zero byte inside the text does not cut it short.
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// Escapes line ends and separators so that one event is one line.
std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        // The backslash is escaped as well, so a real line end and a backslash followed by n stay
        // different in the log. The tab stays as it is, although as_peer_line uses it between
        // events.
        if (c == '\\' || c == '|')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Logs every event as one line.
class Recorder : public ContentHandler
{
public:
    std::vector<std::string> log;
    std::string source;
    // Called during the start event, while the attributes can still be asked. What it sets off,
    // such as an attribute error, is logged after the "start" line.
    std::function<void(const std::string& name, Attributes& attributes)> on_start;

    void startDocument() override { log.push_back("startDocument"); }
    void endDocument() override { log.push_back("endDocument"); }
    void startElement(const ZubDescStr& uri, const ZubDescStr& local, const ZubDescStr& name,
                      Attributes& attributes) override
    {
        // The reader passes only the name as written; the namespace URI and the local name stay
        // empty.
        EXPECT_TRUE(uri.is_empty() && local.is_empty());
        log.push_back("start " + utf8(name));
        if (on_start)
            on_start(utf8(name), attributes);
    }
    void endElement(const ZubDescStr&, const ZubDescStr&, const ZubDescStr& name) override
    {
        log.push_back("end " + utf8(name));
    }
    void characters(const ZubDescStr& text, std::uint64_t start, std::uint64_t count) override
    {
        ZubDescStr piece;
        // The text passed in may be longer than the event, so only the range given by start and
        // count belongs to it.
        piece.assign_mid(text, start, count);
        log.push_back("chars " + escape(utf8(piece)));
    }
    void processingInstruction(const ZubDescStr& target, const ZubDescStr& data) override
    {
        log.push_back("pi " + utf8(target) + "|" + escape(utf8(data)));
    }
    // Kept apart from the log, so logs taken with and without the source output feature can be
    // compared directly.
    void zub_sourceText(const ZubDescStr& text) override { source += utf8(text); }

    // The events between the document's start and end as expat's peer script prints them:
    // adjacent and empty character data joined, errors and the character data outside the
    // root element (which expat does not report) left out.
    std::string as_peer_line() const
    {
        std::vector<std::string> joined;
        int depth = 0;
        for (const std::string& line : log)
        {
            if (line == "startDocument" || line == "endDocument" || line.rfind("error ", 0) == 0)
                continue;
            // Counted before character data is looked at, so text after the last end tag already
            // sees depth 0. A text line cannot be mistaken for a tag, because it begins with
            // "chars ".
            depth += line.rfind("start ", 0) == 0 ? 1 : line.rfind("end ", 0) == 0 ? -1 : 0;
            if (line.rfind("chars ", 0) == 0)
            {
                // Six is the length of "chars " alone, which is an event with empty text.
                if (line.size() == 6 || depth == 0)
                    continue;
                // How text is split into events depends on references and CDATA sections, so
                // neighbours are merged: "chars a", "chars b" becomes "chars ab". Errors were
                // skipped before, so they do not keep two pieces apart.
                if (!joined.empty() && joined.back().rfind("chars ", 0) == 0)
                {
                    joined.back() += line.substr(6);
                    continue;
                }
            }
            joined.push_back(line);
        }
        std::string out;
        for (const std::string& line : joined)
            out += (out.empty() ? "" : "\t") + line;
        return out;
    }
};

// Logs each problem into the recorder as "error <description>".
class ErrorRecorder : public ErrorHandler
{
public:
    // The recorder is not owned. It has to live as long as problems can be reported, which
    // parse_with ensures by holding it until the parse is over.
    explicit ErrorRecorder(Recorder* recorder) : m_recorder(recorder) {}
    void fatalError(const SAXParseException& exception) override
    {
        EXPECT_EQ(exception.code(), 1117);
        // The reader gives no place for a problem: line and column are -1 and both ids are empty.
        EXPECT_EQ(exception.getLineNumber(), -1);
        EXPECT_EQ(exception.getColumnNumber(), -1);
        EXPECT_TRUE(exception.getPublicId().is_empty() && exception.getSystemId().is_empty());
        // An error can come without a description; the log line then ends after "error ".
        const auto& description = exception.get_error().description();
        m_recorder->log.push_back("error " +
                                  (description ? utf8(description->message) : std::string()));
    }

private:
    Recorder* m_recorder;
};

// An enumerator over a UTF-8 text handing out blocks of `size` characters.
class BlockEnumerator : public ZubTextEnumerator
{
public:
    BlockEnumerator(const std::string& text, std::size_t size)
    {
        std::size_t at = 0;
        while (at < text.size())
        {
            std::size_t end = at;
            // Steps over one whole character: the first byte, then all continuation bytes, which
            // have the form 10xxxxxx. For "é<" and size 1 the blocks are 2 bytes and 1 byte, so a
            // block never ends inside a character.
            for (std::size_t n = 0; n < size && end < text.size(); ++n)
                do
                    ++end;
                while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80);
            // Byte offset of the block in the whole text. The list rises strictly and begins with
            // 0, which the search in get_block_containing_position needs.
            m_starts.push_back(at);
            m_blocks.push_back(str(text.substr(at, end - at)));
            at = end;
        }
        m_length = text.size();
    }
    bool is_aligning() const override { return true; }
    void get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                       std::uint32_t& offset) override
    {
        // At or past the end the answer is an empty block with offset 0. This also covers an empty
        // text, for which there are no blocks to search.
        if (position >= m_length)
        {
            block = ZubDescStr(ZubEnc::utf8);
            offset = 0;
            return;
        }
        // Finds the last block that starts at or before the position. With starts 0, 7 and 14,
        // position 9 finds 14 first, steps back to 7 and gives block 1 with offset 2.
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), position) - 1;
        block = m_blocks[static_cast<std::size_t>(it - m_starts.begin())];
        offset = static_cast<std::uint32_t>(position - *it);
    }
    std::uint64_t get_length() override { return m_length; }
    EEncoding get_encoding() override { return ZubEnc::utf8; }

private:
    std::vector<std::uint64_t> m_starts;
    std::vector<ZubDescStr> m_blocks;
    std::uint64_t m_length = 0;
};

struct SParsed
{
    std::vector<std::string> log;
    std::string source;
    std::string peer_line;
};

// Parses `text` (UTF-8) with `reader`, from one block or from blocks of `block_size`
// characters.
SParsed parse_with(XMLReader& reader, const std::string& text, std::size_t block_size = 0,
                   std::function<void(const std::string&, Attributes&)> on_start = nullptr)
{
    // Held here as well as by the reader, so the log can be read once parse has returned.
    ZubSmartPtr<Recorder> recorder(new Recorder);
    recorder->on_start = std::move(on_start);
    // Both handlers are replaced on each call, so a reader used twice does not write into the log
    // of its earlier parse.
    reader.setContentHandler(ZubSmartPtr<ContentHandler>(recorder.pointer()));
    reader.setErrorHandler(ZubSmartPtr<ErrorHandler>(new ErrorRecorder(recorder.pointer())));
    ZubSmartPtr<InputSource> source(new InputSource);
    // A new source for each parse, filled in one of two ways: the whole text as one string, or the
    // enumerator with its small blocks. The events must not depend on which was used.
    if (block_size == 0)
        source->setText(str(text));
    else
        source->setEnumerator(new BlockEnumerator(text, block_size));
    reader.parse(source);
    // Copied out of the recorder, so the result does not depend on how long the reader keeps its
    // handlers.
    return {recorder->log, recorder->source, recorder->as_peer_line()};
}

SParsed parse(const std::string& text, std::size_t block_size = 0,
              std::function<void(const std::string&, Attributes&)> on_start = nullptr)
{
    // A new reader has the default features and no state from an earlier parse, which makes this
    // the plain reference for tests that change one thing.
    XMLReader reader;
    return parse_with(reader, text, block_size, std::move(on_start));
}

using Log = std::vector<std::string>;

struct SCase
{
    const char* input;
    // A zero character has to be appended to a std::string, as the row for "&#0;" does, because a
    // plain literal would end at it.
    Log events; // between startDocument and endDocument
};

// The rows fix how lenient the reader is. Elements left open get no end event, and an end tag that
// does not fit gives none either; in "<a></b></a>" even the later </a> gives none. A cut-off tag
// at the end becomes text. Comments, the DOCTYPE with its inner subset and instructions whose
// target starts with xml in either case give no event. An unknown reference stays as written,
// while one to a number that is no valid character, such as &#xD800;, becomes U+FFFD.
const std::vector<SCase>& event_table()
{
    // Built once at the first call and handed out by reference, since several tests walk through
    // it. The input of a row is also used for the source, block, UTF-16 and expat tests, so a new
    // row has to hold there too.
    static const std::vector<SCase> table = {
        {"", {}},
        {"<a x=\"1\" y='2'/>", {"start a", "end a"}},
        {"<a x =\"1\">", {"start a"}},
        {"&lt;&#65;&#x42;", {"chars <AB"}},
        {"a & b", {"error missing trailing ';' in character entity for attribute ", "chars a & b"}},
        {"&#x1G;", {"error bad syntax in entity '&#x1G;' for attribute ", "chars &#x1G;"}},
        {"<r><![CDATA[a<b]]></r>", {"start r", "chars a<b", "end r"}},
        {"<a><b></a>", {"start a", "start b"}},
        {"<!DOCTYPE d [<!ENTITY e \"v\"> text ]>\n<d>x</d>",
         {"chars \\n", "start d", "chars x", "end d"}},
        {"<?xml version=\"1.0\"?>\n<r>\n  <s/>\n</r>",
         {"chars \\n", "start r", "chars \\n  ", "start s", "end s", "chars \\n", "end r"}},
        {"<?xml-stylesheet href=\"s\"?><r/>", {"start r", "end r"}},
        {"<?XML version=\"1.0\"?><r/>", {"start r", "end r"}},
        {"<r><?pi  some data?></r>", {"start r", "pi pi|some data", "end r"}},
        {"<r/><!-- c --><r2>t</r2>", {"start r", "end r", "start r2", "chars t", "end r2"}},
        {"<r>x</r><a", {"start r", "chars x", "end r", "chars <a"}},
        {"<r>&nbsp;&#x110000;&#xD800;</r>", {"start r", "chars &nbsp;\xEF\xBF\xBD\xEF\xBF\xBD", "end r"}},
        {"<r>&#0;</r>", {"start r", std::string("chars ") + '\0', "end r"}},
        {"<é a='1'/><日本/><:a/>", {"start é", "end é", "start 日本", "end 日本", "start :a", "end :a"}},
        {"<a-b/><-a/><.a-b/>", {"start a-b", "end a-b", "start ", "end ", "start .a-b", "end .a-b"}},
        {"<a></b></a>", {"start a"}},
        {"</a><a>x</a >", {"start a", "chars x", "end a"}},
        {"<!DOCTYPE d><d>&amp;&quot;&apos;&gt;</d>", {"start d", "chars &\"'>", "end d"}},
        {"<r><![CDATA[]]]></r>", {"start r", "chars ]", "end r"}},
    };
    return table;
}

// Adds the two document events that every complete parse logs, even one of an empty input.
Log framed(const Log& events)
{
    Log out{"startDocument"};
    out.insert(out.end(), events.begin(), events.end());
    out.push_back("endDocument");
    return out;
}

TEST(SAXXMLReader, EventsOfTheTable)
{
    for (const SCase& row : event_table())
        EXPECT_EQ(parse(row.input).log, framed(row.events)) << row.input;
}

TEST(SAXXMLReader, ReferencesAsWrittenWhenResolvingIsOff)
{
    XMLReader reader;
    // The setting covers attribute values as well as text, which the check inside the callback
    // shows with "&amp;".
    reader.setFeature(str(kFeatureResolveEntities), false);
    EXPECT_EQ(parse_with(reader, "&lt;&#65;&#x42;<a x='&amp;'/>", 0,
                         [](const std::string&, Attributes& a) {
                             EXPECT_EQ(utf8(a.getValue(str("x"))), "&amp;");
                         })
                  .log,
              framed({"chars &lt;&#65;&#x42;", "start a", "end a"}));
}

TEST(SAXXMLReader, AttributesOfAStartTag)
{
    XMLReader reader;
    // Lookups that find nothing return this very value. The tests compare data addresses, because
    // an attribute with an empty value could not be told from a missing one by its text.
    const ZubDescStr& null_value = reader.get_null_value();
    // Counts the callback's runs. Without it the test would also pass if no start event came and
    // none of the inner checks ran.
    int checked = 0;
    const Log log = parse_with(reader, "<a x=\"1\" y='2'/>", 0,
                               [&](const std::string&, Attributes& a) {
                                   EXPECT_EQ(a.getLength(), 2);
                                   EXPECT_EQ(utf8(a.getValue(str("x"))), "1");
                                   EXPECT_EQ(utf8(a.getValue(str("y"))), "2");
                                   EXPECT_EQ(a.getValue(str("z")).get_data(), null_value.get_data());
                                   EXPECT_EQ(a.getQName(5).get_data(), null_value.get_data());
                                   EXPECT_EQ(a.getQName(-1).get_data(), null_value.get_data());
                                   EXPECT_EQ(a.getIndex(str("y")), 1);
                                   // Names are compared with case, so "Y" is not found although
                                   // "y" is at index 1.
                                   EXPECT_EQ(a.getIndex(str("Y")), -1);
                                   EXPECT_EQ(utf8(a.getQName(0)), "x");
                                   EXPECT_EQ(utf8(a.getType(str("x"))), "CDATA");
                                   EXPECT_TRUE(a.getURI(0).is_empty());
                                   ++checked;
                               })
                        .log;
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(log, framed({"start a", "end a"}));
}

TEST(SAXXMLReader, AttributeProblemsEndTheScan)
{
    struct SRow
    {
        const char* input;
        // The number of attributes kept. A syntax problem ends the scan, but those read before it
        // stay: in "<a x="1" y=2>" x is kept and y is dropped. A bad reference inside a value is
        // only reported, so "<a x="a&b" z='&#65;'>" still has 2.
        int length;
        std::string error;
    };
    // A tab separates attributes but U+00A0 does not, so in the last row the scan finds no name
    // after x. A space before the equals sign, accepted in ordinary XML, is a problem here.
    const SRow rows[] = {
        {"<a x =\"1\">", 0, "error name not followed by '='"},
        {"<a x=\"1\" y=2>", 1, "error value for attribute y not well-formed"},
        {"<a x=\"1<\">", 0, "error value for attribute x not well-formed"},
        {"<a x=\"1\" 'y'>", 1, "error missing attribute name"},
        {"<a x=\"a&b\" z='&#65;'>", 2, "error missing trailing ';' in character entity for attribute x"},
        {"<a\tx='1'\u00a0y='2'>", 1, "error missing attribute name"},
    };
    for (const SRow& row : rows)
    {
        // -1 is no possible count, so a callback that never ran shows up as a mismatch.
        int length = -1;
        const Log log = parse(row.input, 0, [&](const std::string&, Attributes& a) {
            length = a.getLength();
            a.getLength(); // parsed once: no second report
        }).log;
        EXPECT_EQ(length, row.length) << row.input;
        // "start a" comes before the error because attributes are parsed only when first asked
        // for, which happens in the callback after the start line was logged.
        EXPECT_EQ(log, framed({"start a", row.error})) << row.input;
    }
    // The raw value stays when a reference in it is bad.
    parse("<a x=\"a&b\"/>", 0, [](const std::string&, Attributes& a) {
        EXPECT_EQ(utf8(a.getValue(str("x"))), "a&b");
    });
    // Unasked attributes are never parsed, so their problems go unreported.
    EXPECT_EQ(parse("<a x =\"1\"/>").log, framed({"start a", "end a"}));
}

TEST(SAXXMLReader, FeatureTable)
{
    XMLReader reader;
    // Puts the exception's type and its code into one number: 11091 is "not supported" with code
    // 1091, 21090 is "not recognized" with code 1090, and 0 means nothing was thrown. An exception
    // of another type is not caught and fails the test.
    const auto code_of = [](const std::function<void()>& call) {
        try
        {
            call();
        }
        catch (const SAXNotSupportedException& e)
        {
            return 10000 + e.code();
        }
        catch (const SAXNotRecognizedException& e)
        {
            return 20000 + e.code();
        }
        return 0;
    };
    // Namespaces can only be on and namespace prefixes only off. Asking for the value they already
    // have is accepted; asking for the other one is "not supported".
    EXPECT_EQ(code_of([&] { reader.setFeature(str(kFeatureNamespaces), false); }), 11091);
    EXPECT_EQ(code_of([&] { reader.setFeature(str(kFeatureNamespacePrefixes), true); }), 11091);
    EXPECT_EQ(code_of([&] { reader.setFeature(str(kFeatureNamespaces), true); }), 0);
    EXPECT_EQ(code_of([&] { reader.setFeature(str(kFeatureNamespacePrefixes), false); }), 0);
    EXPECT_EQ(code_of([&] { reader.setFeature(str("http://xml.org/sax/features/validation"), true); }),
              21090);
    // Feature names are compared with case, so a scheme in capitals makes the name unknown.
    EXPECT_EQ(code_of([&] { reader.getFeature(str("HTTP://xml.org/sax/features/namespaces")); }),
              21090);
    EXPECT_FALSE(reader.getFeature(str(kFeatureNamespacePrefixes)));
    // From here to the output source check these are the defaults, as the only successful calls
    // above set values that were already in force.
    EXPECT_TRUE(reader.getFeature(str(kFeatureNamespaces)));
    EXPECT_TRUE(reader.getFeature(str(kFeatureNormalize)));
    EXPECT_TRUE(reader.getFeature(str(kFeatureResolveEntities)));
    EXPECT_FALSE(reader.getFeature(str(kFeatureOutputSource)));
    reader.setFeature(str(kFeatureNormalize), false);
    reader.setFeature(str(kFeatureOutputSource), true);
    EXPECT_FALSE(reader.getFeature(str(kFeatureNormalize)));
    EXPECT_TRUE(reader.getFeature(str(kFeatureOutputSource)));
}

// The corpus's XML members, unpacked by the peer script into `folder`.
std::vector<std::string> corpus_members(const extractor_test::ScratchFolder& folder)
{
    vindle_test::run_command("/usr/bin/python3 " VINDLE_SOURCE_DIR "/tests/extractor/sax_peer.py members " +
                             vindle_test::shell_quoted(EXTRACTOR_CORPUS_DIR) + " " +
                             vindle_test::shell_quoted(folder.path.string()));
    std::vector<std::string> members;
    // Takes every entry of the folder, so the folder has to be empty before the script unpacks
    // into it.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        members.push_back(entry.path().string());
    // A directory is walked in no fixed order; sorting keeps the order of inputs, and so the file
    // numbers in failure messages, the same between runs.
    std::sort(members.begin(), members.end());
    return members;
}

std::vector<std::string> all_inputs(const extractor_test::ScratchFolder& folder)
{
    std::vector<std::string> inputs;
    for (const SCase& row : event_table())
        inputs.push_back(row.input);
    for (const std::string& member : corpus_members(folder))
        inputs.push_back(extractor_test::read_file(member));
    return inputs;
}

TEST(SAXXMLReader, OutputSourceGivesTheInputBack)
{
    extractor_test::ScratchFolder folder;
    const std::vector<std::string> inputs = all_inputs(folder);
    // If unpacking failed, only the table rows would be left and the test would look complete
    // without having read a corpus file.
    ASSERT_GT(inputs.size(), event_table().size() + 10) << "corpus members missing";
    for (const std::string& input : inputs)
    {
        XMLReader reader;
        reader.setFeature(str(kFeatureOutputSource), true);
        const SParsed parsed = parse_with(reader, input);
        // Must be equal byte for byte, including what gives no event of its own, such as comments,
        // declarations and end tags that do not fit.
        EXPECT_EQ(parsed.source, input);
        // The item's own events come first.
        const SParsed plain = parse(input);
        // Turning the source output on must not change, add or move any other event.
        EXPECT_EQ(parsed.log, plain.log);
    }
    XMLReader reader;
    reader.setFeature(str(kFeatureOutputSource), true);
    // With blocks of 7 characters the comment and the declaration lie across block borders, so the
    // pieces of source have to join without a gap or a repeat.
    EXPECT_EQ(parse_with(reader, "<a>x<!-- c --><?xml v?></a>", 7).source, "<a>x<!-- c --><?xml v?></a>");
}

TEST(SAXXMLReader, BlocksGiveTheEventsOfOneBlock)
{
    extractor_test::ScratchFolder folder;
    for (const std::string& input : all_inputs(folder))
    {
        const SParsed whole = parse(input);
        // Size 1 puts a border inside every tag, reference and CDATA mark; 7 places borders
        // irregularly; 4096 holds a small input in one block but splits larger corpus files.
        for (std::size_t size : {1, 7, 4096})
        {
            XMLReader reader;
            reader.setFeature(str(kFeatureOutputSource), true);
            const SParsed blocks = parse_with(reader, input, size);
            // The log is compared line by line without joining text, so a block border must not
            // split one character event into two.
            EXPECT_EQ(blocks.log, whole.log) << size << ": " << input.substr(0, 80);
            EXPECT_EQ(blocks.source, input) << size;
        }
    }
}

TEST(SAXXMLReader, FewBlocksRetainedOnALargeInput)
{
    std::string text = "<doc>";
    // 50u << 20 is 52428800 bytes. Each added line has 34, which makes about 1.54 million
    // elements, well above the million checked at the end, and about 12800 blocks of 4096
    // characters.
    while (text.size() < 50u << 20)
        text += "<p a='1'>some text &amp; more</p>\n";
    text += "</doc>";
    XMLReader reader;
    std::uint32_t most = 0;
    std::uint64_t elements = 0;
    struct SCounter : ContentHandler
    {
        XMLReader* reader;
        std::uint32_t* most;
        std::uint64_t* elements;
        void startElement(const ZubDescStr&, const ZubDescStr&, const ZubDescStr&,
                          Attributes& attributes) override
        {
            ++*elements;
            // Makes the reader parse the attributes, so the count of blocks is taken while the
            // whole start tag is in use.
            attributes.getLength();
            *most = std::max(*most, reader->get_retained_block_count());
        }
    };
    auto* counter = new SCounter;
    counter->reader = &reader;
    counter->most = &most;
    counter->elements = &elements;
    reader.setContentHandler(ZubSmartPtr<ContentHandler>(counter));
    ZubSmartPtr<InputSource> source(new InputSource);
    source->setEnumerator(new BlockEnumerator(text, 4096));
    reader.parse(source);
    EXPECT_GT(elements, 1000000u);
    // A tag can lie across one block border, which needs two blocks at once. More would mean that
    // blocks already read are kept, and memory would grow with the input.
    EXPECT_LE(most, 2u);
}

TEST(SAXXMLReader, Utf16SourceGivesTheSameEvents)
{
    for (const SCase& row : event_table())
    {
        // The table is turned into UTF-16 while the expected events stay the same, as the recorder
        // converts each string back to UTF-8.
        const ZubDescStr wide = str(row.input).converted(ZubEnc::utf16_le, false);
        XMLReader reader;
        ZubSmartPtr<Recorder> recorder(new Recorder);
        reader.setContentHandler(ZubSmartPtr<ContentHandler>(recorder.pointer()));
        reader.setErrorHandler(ZubSmartPtr<ErrorHandler>(new ErrorRecorder(recorder.pointer())));
        ZubSmartPtr<InputSource> source(new InputSource);
        source->setText(wide);
        reader.parse(source);
        EXPECT_EQ(recorder->log, framed(row.events)) << row.input;
    }
}

TEST(SAXXMLReader, SecondParseStartsAfresh)
{
    XMLReader reader;
    // Leaves a and b open on purpose, so the reader ends its first parse with unfinished elements
    // before it is used again.
    EXPECT_EQ(parse_with(reader, "<a><b>").log, framed({"start a", "start b"}));
    EXPECT_EQ(parse_with(reader, "<c>x</c>").log, framed({"start c", "chars x", "end c"}));
}

TEST(SAXXMLReader, DeepNestingIsBounded)
{
    // Five levels more than the reader keeps track of, so the limit is really crossed.
    const std::size_t depth = XMLReader::max_tracked_depth + 5;
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += "<a>";
    text += "<b/>";
    for (std::size_t i = 0; i < depth; ++i)
        text += "</a>";
    const Log log = parse(text).log;
    EXPECT_EQ(std::count(log.begin(), log.end(), "start a"), static_cast<long>(depth));
    // Start events are not limited, but an element beyond the limit is not remembered, so its end
    // tag gives no event. Five end events are missing in all.
    EXPECT_EQ(std::count(log.begin(), log.end(), "end a"),
              static_cast<long>(XMLReader::max_tracked_depth));
}

TEST(SAXXMLReader, StreamPositionIsTheItemEnd)
{
    XMLReader reader;
    EXPECT_EQ(reader.getStreamPosition(), 0u);
    std::vector<std::uint64_t> positions;
    struct SPositions : ContentHandler
    {
        XMLReader* reader;
        std::vector<std::uint64_t>* positions;
        void startElement(const ZubDescStr&, const ZubDescStr&, const ZubDescStr&,
                          Attributes&) override
        {
            positions->push_back(reader->getStreamPosition());
        }
        void characters(const ZubDescStr&, std::uint64_t, std::uint64_t) override
        {
            positions->push_back(reader->getStreamPosition());
        }
    };
    auto* handler = new SPositions;
    handler->reader = &reader;
    handler->positions = &positions;
    reader.setContentHandler(ZubSmartPtr<ContentHandler>(handler));
    ZubSmartPtr<InputSource> source(new InputSource);
    source->setText(str("<a>xy<![CDATA[z]]></a>"));
    reader.parse(source);
    // "<a>" ends at 3 and "xy" at 5. The CDATA text ends at 5 + 9 + 1 = 15, behind the 9
    // characters of "<![CDATA[" and the z but before "]]>".
    EXPECT_EQ(positions, (std::vector<std::uint64_t>{3, 5, 15}));
}

// An error handler that throws stops the reader; the exception leaves parse unchanged.
TEST(SAXXMLReader, ThrowingHandlersPassThrough)
{
    struct SStop : ErrorHandler
    {
        // Throws from inside the reader's call to the handler, which the single & in the text sets
        // off.
        void fatalError(const SAXParseException& e) override { throw e; }
    };
    XMLReader reader;
    reader.setErrorHandler(ZubSmartPtr<ErrorHandler>(new SStop));
    ZubSmartPtr<InputSource> source(new InputSource);
    source->setText(str("<r>a & b</r>"));
    EXPECT_THROW(reader.parse(source), SAXParseException);
    // No handlers at all: base handlers take the events.
    XMLReader quiet;
    // The same source is parsed again after the stopped run, now by a reader without handlers. An
    // exception would leave the test body and fail it, so the problem in the text has to pass
    // silently.
    quiet.parse(source);
}

// python3's expat on every input that xmllint calls well-formed; the xml-stylesheet
// instruction is the one place the rules differ (expat reports it, this reader takes
// it for the declaration), so it is left out.
TEST(SAXXMLReaderPeerTest, ExpatAgreesOnWellFormedInputs)
{
    extractor_test::ScratchFolder folder;
    std::vector<std::string> files;
    std::vector<std::string> inputs;
    int index = 0;
    // The inputs are all collected before the loop body runs, so the files written into the same
    // folder below are not taken for corpus members.
    for (const std::string& input : all_inputs(folder))
    {
        // The second condition drops the table row with <?XML in capitals, which this reader also
        // skips without an event.
        if (input.find("<?xml-") != std::string::npos || input.find("<?XML") != std::string::npos)
            continue;
        const std::string path = folder / ("input-" + std::to_string(index++) + ".xml");
        extractor_test::write_file(path, input);
        int status = -1;
        vindle_test::run_command("xmllint --noout " + vindle_test::shell_quoted(path) +
                                     " 2>/dev/null",
                                 &status);
        // Anything but 0 leaves the input out. If xmllint could not be run at all, nothing would
        // be left, and the count checked after the loop would fail the test.
        if (status != 0)
            continue;
        files.push_back(path);
        inputs.push_back(input);
    }
    ASSERT_GT(files.size(), 20u);
    std::string command = "/usr/bin/python3 " VINDLE_SOURCE_DIR "/tests/extractor/sax_peer.py events";
    for (const std::string& file : files)
        command += " " + vindle_test::shell_quoted(file);
    // One run of the script handles all files and prints one line for each in the order of the
    // arguments. This works because line ends inside text are escaped.
    std::istringstream lines(vindle_test::run_command(command));
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        std::string expected;
        // If the script printed too few lines, `expected` stays empty and the comparison fails for
        // the files without a line.
        std::getline(lines, expected);
        EXPECT_EQ(parse(inputs[i]).peer_line, expected) << files[i];
    }
}

} // namespace
