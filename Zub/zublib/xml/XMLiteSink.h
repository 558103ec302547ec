// XMLite::Sink: the printer's output, a byte buffer that is either kept (get_xml) or
// passed on to a byte stream whenever it fills (write_xml, streamed output); and the tag
// writers that the streamed output shares with the printer.
#pragma once

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/xml/XMLite.h"

#include <cstring>
#include <string>

namespace XMLite
{
class Sink
{
public:
    // `output` (borrowed) receives the bytes; null keeps them in the buffer.
    explicit Sink(ZubByteStreamIter* output) : m_output(output) {}
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    ~Sink() { flush(); }

    void put(const void* bytes, std::size_t length)
    {
        m_buffer.append(static_cast<const char*>(bytes), length);
        if (m_output && m_buffer.size() >= FLUSH_SIZE)
            flush();
    }
    void put(const char* text) { put(text, std::strlen(text)); }
    void put(const ZubDescStr& text);
    // The text as entity_to_ref gives it.
    void put_with_refs(const XEntities* table, const ZubDescStr& text)
    {
        append_entity_refs(table, text, m_buffer);
        if (m_output && m_buffer.size() >= FLUSH_SIZE)
            flush();
    }
    // Passes the buffered bytes on to the stream (nothing without one).
    void flush();
    const std::string& buffer() const { return m_buffer; }

private:
    static constexpr std::size_t FLUSH_SIZE = 65536;
    ZubByteStreamIter* m_output;
    std::string m_buffer;
};

// "<", the name, and, when there are attributes, one space and each attribute's text.
void write_start_tag(const XNode& node, Sink& sink, const SPrintSettings& settings);
// "?>" for a "?" node, "->" for a comment, "/>" otherwise.
void write_empty_tag_end(const XNode& node, Sink& sink);
// "</", the name, ">".
void write_end_tag(const XNode& node, Sink& sink);
// The printer: the node (or only its children) with the settings' line breaks and depth.
void write_printed(const XNode& node, Sink& sink, SPrintSettings& settings, bool children_only);
} // namespace XMLite
