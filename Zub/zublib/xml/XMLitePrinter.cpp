// XMLite: the compact printer (get_xml, write_xml), node texts and attribute texts.
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/xml/XMLite.h"
#include "Zub/zublib/xml/XMLiteSink.h"

namespace XMLite
{
namespace
{
bool encodes(const SPrintSettings& settings)
{
    // Asking for references is not enough: without an entity table, texts and values are written
    // as they stand.
    return settings.encode_references && settings.entities;
}

bool name_starts_with(const ZubDescStr& name, const char* prefix)
{
    // The length is checked before memcmp, so a name shorter than the prefix is never read past
    // its end.
    const std::size_t n = std::strlen(prefix);
    return name.get_byte_length() >= n && std::memcmp(name.get_data(), prefix, n) == 0;
}

// The text of a text node: its name without the "#".
ZubDescStr node_text(const XNode& node)
{
    return node.name.mid(1);
}

// A depth of 0 or less gives the line break alone. write_node relies on this when it closes a
// nameless node at depth 0 and passes -1.
void write_line_start(Sink& sink, int depth)
{
    sink.put("\r\n", 2);
    for (int i = 0; i < depth; ++i)
        sink.put("\t", 1);
}

void write_node(const XNode& node, Sink& sink, SPrintSettings& settings, bool children_only);

void write_children(const XNode& node, Sink& sink, SPrintSettings& settings)
{
    for (auto it = node.children.Begin(); it != node.children.End(); ++it)
        write_node(**it, sink, settings, false);
}

// Recurses through write_children, one level per level of the tree. With line breaks on and depth
// 0, an element a holding an empty b prints as a line break, <a>, a line break and a tab, <b/>, a
// line break, </a>. The break comes before each node, so the output begins with one.
void write_node(const XNode& node, Sink& sink, SPrintSettings& settings, bool children_only)
{
    // The node's own line start and tags are left out and the depth is not raised, so its children
    // print at the depth the caller set.
    if (children_only)
    {
        write_children(node, sink, settings);
        return;
    }
    if (settings.line_breaks)
        write_line_start(sink, settings.depth);
    if (node.is_text())
    {
        const ZubDescStr text = node_text(node);
        sink.put(encodes(settings) ? entity_to_ref(settings.entities, text) : text);
        return;
    }
    // A nameless node writes no tags of its own, and its children stay at the current depth.
    const bool named = !node.name.is_empty();
    const bool has_children = !node.children.is_empty();
    bool raised = false;
    if (named)
    {
        write_start_tag(node, sink, settings);
        if (!has_children)
        {
            write_empty_tag_end(node, sink);
            return;
        }
        sink.put(">", 1);
        if (settings.line_breaks)
        {
            ++settings.depth;
            raised = true;
        }
    }
    write_children(node, sink, settings);
    if (settings.line_breaks && has_children)
        write_line_start(sink, settings.depth - 1);
    if (named)
        write_end_tag(node, sink);
    // The settings are shared by the whole walk, so the depth must be put back here or the
    // following siblings would be indented too far.
    if (raised)
        --settings.depth;
}

// Joins the text nodes below in document order with nothing between them: <a>x<b>y</b>z</a> gives
// "xyz". Attribute values are not included.
void append_node_text(const XNode& node, const SPrintSettings& settings, std::string& out)
{
    if (node.is_text())
    {
        ZubDescStr text = node_text(node);
        if (encodes(settings))
            text = entity_to_ref(settings.entities, text);
        out.append(reinterpret_cast<const char*>(text.get_data()), text.get_byte_length());
        return;
    }
    for (auto it = node.children.Begin(); it != node.children.End(); ++it)
        append_node_text(**it, settings, out);
}
} // namespace

void Sink::put(const ZubDescStr& text)
{
    put(text.get_data(), text.get_byte_length());
}

void Sink::flush()
{
    // Without an output, as in get_xml, the bytes stay in the buffer for the caller to read.
    if (m_output && !m_buffer.empty())
    {
        m_output->write(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }
}

// Leaves the tag open, since the caller picks the ending by whether there are children. Every
// attribute brings its own trailing space, so one attribute gives <a x="1" > or <a x="1" />.
void write_start_tag(const XNode& node, Sink& sink, const SPrintSettings& settings)
{
    sink.put("<", 1);
    sink.put(node.name);
    if (node.attributes.is_empty())
        return;
    sink.put(" ", 1);
    // Each attribute as its get_xml gives it, written in place.
    for (auto it = node.attributes.Begin(); it != node.attributes.End(); ++it)
    {
        sink.put((*it)->name);
        sink.put("=\"", 2);
        if (encodes(settings))
            sink.put_with_refs(settings.entities, (*it)->value);
        else
            sink.put((*it)->value);
        sink.put("\" ", 2);
    }
}

void write_empty_tag_end(const XNode& node, Sink& sink)
{
    if (name_starts_with(node.name, "?"))
        sink.put("?>", 2);
    else if (name_starts_with(node.name, "!--"))
        sink.put("->", 2);
    else
        sink.put("/>", 2);
}

void write_end_tag(const XNode& node, Sink& sink)
{
    sink.put("</", 2);
    sink.put(node.name);
    sink.put(">", 1);
}

void write_printed(const XNode& node, Sink& sink, SPrintSettings& settings, bool children_only)
{
    write_node(node, sink, settings, children_only);
}

ZubDescStr _tagXMLAttr::get_xml(const SPrintSettings& settings) const
{
    const ZubDescStr shown = encodes(settings) ? entity_to_ref(settings.entities, value) : value;
    std::string out;
    // The 4 covers the equals sign, the two quotes and the trailing space. This spelling must stay
    // the same as the one in write_start_tag.
    out.reserve(name.get_byte_length() + shown.get_byte_length() + 4);
    out.append(reinterpret_cast<const char*>(name.get_data()), name.get_byte_length());
    out += "=\"";
    out.append(reinterpret_cast<const char*>(shown.get_data()), shown.get_byte_length());
    out += "\" ";
    return utf8_bytes(out.data(), out.size());
}

ZubDescStr _tagXMLNode::get_xml(SPrintSettings& settings, bool children_only) const
{
    Sink sink(nullptr);
    write_node(*this, sink, settings, children_only);
    return utf8_bytes(sink.buffer().data(), sink.buffer().size());
}

void _tagXMLNode::write_xml(ZubByteStreamIter& output, SPrintSettings& settings,
                            bool children_only) const
{
    Sink sink(&output);
    write_node(*this, sink, settings, children_only);
    // Must come after the walk, to hand over what is still in the buffer.
    sink.flush();
}

ZubDescStr _tagXMLNode::get_text(const SPrintSettings& settings) const
{
    std::string out;
    append_node_text(*this, settings, out);
    return utf8_bytes(out.data(), out.size());
}
} // namespace XMLite
