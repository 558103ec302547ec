// XmlSerializer: streamed output. Each element goes to the byte stream as soon as it and
// everything before it can be written, and is then deleted, so the document holds only
// the open elements, the ones that cannot be written yet, and their contents.
//
// Node flags record each element's progress: started (announced or being written), start
// written ("<", name and attributes out; the attributes are then deleted), content opened
// (the ">" ending the start tag out), closed. The open stack holds child-list places of the
// elements still open, the innermost last.
#include "Zub/zublib/text/ZubTextStreamIter.h"
#include "Zub/zublib/xml/XMLiteSink.h"
#include "Zub/zublib/xml/XmlSerializer.h"

#include <string>
#include <vector>

using XMLite::XNode;

namespace
{
bool has(const XNode* n, std::uint32_t flag)
{
    return (n->flags & flag) != 0;
}

// Accepts null, because write_streamed asks about the parent and the document node has none.
bool preserves_space(const XNode* n)
{
    return n && has(n, XMLite::flag_preserve_space);
}

void put(std::string& out, const ZubDescStr& text)
{
    out.append(reinterpret_cast<const char*>(text.get_data()), text.get_byte_length());
}
} // namespace

// A serializer takes one output; a second call gives 1002. The iterator is kept by pointer and
// moves on with the output, so it must live as long as elements are streamed.
int XmlSerializer::StreamOutputTo(ZubByteStreamIter& position, bool write_declaration)
{
    if (m_output)
        return ZubError(1002).code();
    m_position = &position;
    m_output = position.get_stream();
    m_writer = std::make_unique<ZubTextStreamIter>(m_position, ZubEnc::utf8, write_declaration);
    if (write_declaration)
        emit("<?xml version=\"1.0\" ?>");
    return 0;
}

int XmlSerializer::StreamOutputTo(ZubByteStream& stream, bool alternative, bool write_declaration,
                                  std::uint64_t offset)
{
    if (alternative || m_output)
        return ZubError(1002).code();
    // The iterator is a member because the other overload keeps its address.
    m_own_position = ZubByteStreamIter(&stream, offset);
    return StreamOutputTo(m_own_position, write_declaration);
}

std::uint64_t XmlSerializer::GetOutputPosition() const
{
    return m_position ? m_position->get_position() : 0;
}

void XmlSerializer::emit(const std::string& bytes)
{
    if (!bytes.empty())
        m_writer->write(XMLite::utf8_bytes(bytes.data(), bytes.size()));
}

XNode* XmlSerializer::innermost()
{
    const std::uint32_t n = m_open.nb_elem();
    return n ? m_open[n - 1]->value : this;
}

// Leaves the start tag without its end: whether ">" or "/>" follows is known only once there is
// content or the element closes. A second call does nothing, so attributes set after the first are
// not output.
void XmlSerializer::write_start(XNode* n, std::string& out)
{
    if (has(n, XMLite::flag_start_written))
        return;
    // The document node has no name and no tag. Marking it as written and opened lets its children
    // go out directly.
    if (n->name.is_empty())
    {
        n->flags |= XMLite::flag_start_written | XMLite::flag_content_opened;
        return;
    }
    XMLite::Sink sink(nullptr);
    XMLite::write_start_tag(*n, sink, XMLite::default_print_settings());
    out += sink.buffer();
    for (auto it = n->attributes.Begin(); it != n->attributes.End(); ++it)
        delete *it;
    n->attributes.Empty();
    n->flags |= XMLite::flag_start_written;
}

void XmlSerializer::delete_written(XNode* n)
{
    XNode* parent = n->parent;
    if (!parent)
        return;
    XMLite::Cursor link = parent->child_position(n);
    // An open-stack entry on the node would dangle: it moves on to the next sibling.
    for (std::uint32_t i = 0; i < m_open.nb_elem(); ++i)
    {
        if (m_open[i] != link)
            continue;
        if (link->next)
            m_open[i] = link->next;
        else
        {
            m_open.remove(i, 1);
            // The entry after the removed one now has index i. At i = 0 the unsigned decrement
            // wraps, and the loop's increment brings it back to 0.
            --i;
        }
    }
    parent->remove_child(n, false);
}

// Ends the start tag and then writes the leading children that are already closed, since they only
// waited for this. It halts at the first child still open, as later siblings may not overtake it.
bool XmlSerializer::open_content(XNode* n, XNode* stop)
{
    if (has(n, XMLite::flag_content_opened))
        return true;
    std::string out;
    write_start(n, out);
    if (!n->name.is_empty())
    {
        out += '>';
        n->flags |= XMLite::flag_content_opened;
    }
    emit(out);
    while (!n->children.is_empty())
    {
        XNode* child = *n->children.Begin();
        // `stop` is the child the caller is about to write itself; writing it here would output
        // and delete it under the caller.
        if (child == stop || !has(child, XMLite::flag_closed))
            break;
        if (!write_streamed(child))
            return false;
        delete_written(child);
    }
    return true;
}

bool XmlSerializer::open_up_to(XNode* element, XNode* stop)
{
    std::vector<XNode*> climb{element};
    if (!has(element, XMLite::flag_start_written) && element->parent)
    {
        // An element not yet started may still get attributes, so its start tag cannot go out, and
        // neither can anything inside it.
        if (!has(element, XMLite::flag_started))
            return false;
        XNode* current = element;
        while (current->parent && !has(current->parent, XMLite::flag_start_written) &&
               current->parent->parent)
        {
            current = current->parent;
            if (!has(current, XMLite::flag_started))
                return false;
            climb.push_back(current);
        }
    }
    // Outermost first, as the tags must appear in that order. Each element's `stop` is the next
    // one on the way down: for the climb {c, b}, b is opened up to c, then c up to the `stop`
    // passed in.
    for (std::size_t i = climb.size(); i-- > 0;)
        if (!open_content(climb[i], i ? climb[i - 1] : stop))
            return false;
    return true;
}

bool XmlSerializer::ancestors_writable(XNode* n)
{
    if (has(n, XMLite::flag_start_written) || !n->parent)
        return true;
    if (!has(n, XMLite::flag_started))
        return false;
    return open_up_to(n->parent, n);
}

// Writes the node with everything below it, closed or not; false means that it must wait for an
// ancestor. If WriteElementStart already sent the start tag, only the remainder follows.
bool XmlSerializer::write_streamed(XNode* n)
{
    n->flags |= XMLite::flag_started;
    if (!ancestors_writable(n))
        return false;
    const bool layout = m_layout && !preserves_space(n->parent);
    std::string out;
    if (n->is_text())
    {
        if (layout)
            out += "\r\n";
        // The first character of a text node's name is not part of its text, so it is skipped.
        put(out, XMLite::entity_to_ref(&XMLite::default_entities(), n->name.mid(1)));
        emit(out);
        return true;
    }
    write_start(n, out);
    emit(out);
    while (!n->children.is_empty())
    {
        XNode* child = *n->children.Begin();
        // Writing the first child goes through ancestors_writable, which puts out this element's
        // ">". That is how the flag tested below knows the form: no children gives "<a/>", a text
        // gives "<a>text</a>".
        write_streamed(child);
        delete_written(child);
    }
    if (n->name.is_empty())
        return true;
    out.clear();
    if (has(n, XMLite::flag_content_opened))
    {
        out += "</";
        put(out, n->name);
        out += '>';
    }
    else
        out += "/>";
    emit(out);
    if (layout)
        m_writer->write(ZubDescStr(ZubEnc::utf8), true);
    return true;
}

void XmlSerializer::CloseElement(Element element)
{
    XNode* n = node(element);
    n->flags |= XMLite::flag_closed;
    if (!m_output)
        return;
    const std::uint32_t size = m_open.nb_elem();
    std::uint32_t index = 0; // the element's stack index; size for the document node
    if (n == this)
        index = size;
    else
    {
        bool found = false;
        for (std::uint32_t i = size; i-- > 0;)
        {
            if (m_open[i]->value == n)
            {
                index = i;
                found = true;
                break;
            }
        }
        // An element that is not on the stack just keeps its closed flag; it is written when its
        // parent's content is opened or its parent is closed.
        if (!found)
            return;
    }
    const bool written = write_streamed(n);
    if (n == this)
    {
        // Closing the document node writes whatever is left, so the stack and the tree are emptied
        // together.
        m_open.set_nb_elem(0);
        clear();
        return;
    }
    // Entries above the element went with it; its own entry moves on to its next sibling.
    m_open.set_nb_elem(index + 1);
    // Read before the node is removed below, since removing it takes its link out of the list.
    XMLite::Cursor next = m_open[index]->next;
    if (next)
        m_open[index] = next;
    else
        m_open.set_nb_elem(index);
    // A closed element that could not be written yet stays in the tree until its ancestors can be
    // opened.
    if (written && n->parent)
    {
        XNode* parent = n->parent;
        parent->remove_child(n, false);
    }
}

// Declares the attributes complete. The start tag goes out now only if the element is the
// innermost open one and its ancestors can be written; otherwise the flag lets a later call write
// it.
void XmlSerializer::WriteElementStart(Element element)
{
    XNode* n = node(element);
    n->flags |= XMLite::flag_started;
    const ZubDescStr* space =
        n->attribute_value(ZubDescStr("xml:space", ZUB_STR_END, ZubEnc::utf8));
    if (space && XMLite::same_bytes(*space, ZubDescStr("preserve", ZUB_STR_END, ZubEnc::utf8)))
        n->flags |= XMLite::flag_preserve_space;
    else
        n->flags &= ~std::uint32_t(XMLite::flag_preserve_space);
    if (!m_output || n != innermost() || !ancestors_writable(n))
        return;
    std::string out;
    write_start(n, out);
    emit(out);
}

// Also ends the start tag, so the element gets a separate end tag even if it stays empty.
void XmlSerializer::WriteElementOpening(Element element)
{
    WriteElementStart(element);
    XNode* n = node(element);
    if (m_output && has(n, XMLite::flag_start_written))
        open_content(n, nullptr);
}
