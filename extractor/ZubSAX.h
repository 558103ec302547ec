// Zub::SAX: the event-driven reader interfaces the extractor's XML and RTF readers share:
// the locator, the attribute list, the content and error handlers, the input source and
// the exceptions.
//
// Units: positions, start indexes and counts of character data are unsigned 64-bit code
// units of the source text's encoding (bytes for UTF-8), 0-based; attribute indexes and
// counts are signed 32-bit.
//
// Ownership: handlers and input sources are reference counted (ZubRefCounted: a new one
// starts at 0, the first ZubSmartPtr takes it to 1) and held through ZubSmartPtr; the
// readers keep their own references while they use them.
//
// Threads: one reader, its handlers and its source are used by one thread at a time.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <cstdint>

class ZubTextStreamReader;

namespace Zub::SAX
{

// Where the reader stands; the base answers "nothing known".
class Locator
{
public:
    virtual ~Locator() = default;
    virtual ZubDescStr getPublicId() { return ZubDescStr(); }
    virtual ZubDescStr getSystemId() { return ZubDescStr(); }
    virtual std::int64_t getLineNumber() { return -1; }
    virtual std::int64_t getColumnNumber() { return -1; }
    // Code units from the start of the input; all bits set when not known.
    virtual std::uint64_t getStreamPosition() { return ~std::uint64_t(0); }
};

// The attributes of the start tag being reported; valid only during that `startElement`.
// Names are qualified names as written; there are no namespace URIs or local names.
class Attributes
{
public:
    virtual ~Attributes() = default;
    virtual std::int32_t getLength() = 0;
    virtual ZubDescStr getURI(std::int32_t index);
    virtual ZubDescStr getLocalName(std::int32_t index);
    virtual ZubDescStr getQName(std::int32_t index) = 0;
    virtual ZubDescStr getValue(std::int32_t index) = 0;
    virtual std::int32_t getIndex(const ZubDescStr& uri, const ZubDescStr& local_name);
    virtual std::int32_t getIndex(const ZubDescStr& qualified_name) = 0;
    virtual ZubDescStr getType(const ZubDescStr& uri, const ZubDescStr& local_name);
    virtual ZubDescStr getType(const ZubDescStr& qualified_name);
    virtual ZubDescStr getValue(const ZubDescStr& uri, const ZubDescStr& local_name);
    virtual ZubDescStr getValue(const ZubDescStr& qualified_name) = 0;
};

// Receives the document's events in document order; every operation of the base does
// nothing. The strings are valid during the call only (copy what is kept).
class ContentHandler : public ZubRefCounted
{
public:
    virtual void setDocumentLocator(Locator& locator) { (void)locator; }
    virtual void startDocument() {}
    virtual void endDocument() {}
    virtual void startPrefixMapping(const ZubDescStr& prefix, const ZubDescStr& uri)
    {
        (void)prefix;
        (void)uri;
    }
    virtual void endPrefixMapping(const ZubDescStr& prefix) { (void)prefix; }
    virtual void startElement(const ZubDescStr& uri, const ZubDescStr& local_name,
                              const ZubDescStr& qualified_name, Attributes& attributes)
    {
        (void)uri;
        (void)local_name;
        (void)qualified_name;
        (void)attributes;
    }
    virtual void endElement(const ZubDescStr& uri, const ZubDescStr& local_name,
                            const ZubDescStr& qualified_name)
    {
        (void)uri;
        (void)local_name;
        (void)qualified_name;
    }
    // The `count` code units of `text` from `start`.
    virtual void characters(const ZubDescStr& text, std::uint64_t start, std::uint64_t count)
    {
        (void)text;
        (void)start;
        (void)count;
    }
    virtual void ignorableWhitespace(const ZubDescStr& text, std::uint64_t start,
                                     std::uint64_t count)
    {
        (void)text;
        (void)start;
        (void)count;
    }
    virtual void processingInstruction(const ZubDescStr& target, const ZubDescStr& data)
    {
        (void)target;
        (void)data;
    }
    virtual void skippedEntity(const ZubDescStr& name) { (void)name; }
    // The exact source text of one item, after the item's own events (output-source
    // feature of the XML reader).
    virtual void zub_sourceText(const ZubDescStr& text) { (void)text; }
};

// A SAX failure: an outcome code with its description (when one was given).
class SAXException
{
public:
    explicit SAXException(ZubDescriptiveError error) : m_error(std::move(error)) {}
    const ZubDescriptiveError& get_error() const { return m_error; }
    std::int32_t code() const { return m_error.code(); }

private:
    ZubDescriptiveError m_error;
};

// An identifier the reader does not know (1090).
class SAXNotRecognizedException : public SAXException
{
public:
    using SAXException::SAXException;
};

// A known identifier with a value the reader cannot take (1091).
class SAXNotSupportedException : public SAXException
{
public:
    using SAXException::SAXException;
};

// A problem found in the document, handed to the error handler (never thrown by the
// readers).
class SAXParseException : public SAXException
{
public:
    SAXParseException(ZubDescriptiveError error, const ZubDescStr& public_id,
                      const ZubDescStr& system_id, std::int64_t line, std::int64_t column)
        : SAXException(std::move(error)), m_public_id(public_id), m_system_id(system_id),
          m_line(line), m_column(column)
    {
    }
    virtual ~SAXParseException() = default;
    virtual ZubDescStr getPublicId() const { return m_public_id; }
    virtual ZubDescStr getSystemId() const { return m_system_id; }
    virtual std::int64_t getLineNumber() const { return m_line; }
    virtual std::int64_t getColumnNumber() const { return m_column; }

private:
    ZubDescStr m_public_id;
    ZubDescStr m_system_id;
    std::int64_t m_line;
    std::int64_t m_column;
};

// Receives the problems a reader finds; the base ignores them all. Reading goes on after
// a report returns: a handler that wants to stop throws, and the exception leaves `parse`.
class ErrorHandler : public ZubRefCounted
{
public:
    virtual void warning(const SAXParseException& exception) { (void)exception; }
    virtual void error(const SAXParseException& exception) { (void)exception; }
    virtual void fatalError(const SAXParseException& exception) { (void)exception; }
};

// The text a reader reads, as a text enumerator.
class InputSource : public ZubRefCounted
{
public:
    void setEnumerator(const ZubSmartPtr<ZubTextEnumerator>& enumerator)
    {
        m_enumerator = enumerator;
    }
    // The whole string as one block in its own encoding (shared, not copied).
    void setText(const ZubDescStr& text);
    // The reader's stream through a copy of the reader, its encoding detected from the start
    // of the stream (ZubError 1090 from the first read when it cannot be), blocks of 16384
    // units.
    void setTextReader(const ZubTextStreamReader& reader);
    // Null until one of the set operations ran.
    const ZubSmartPtr<ZubTextEnumerator>& getEnumerator() const { return m_enumerator; }

private:
    ZubSmartPtr<ZubTextEnumerator> m_enumerator;
};

} // namespace Zub::SAX
