// XmlSerializer: the document, elements, attributes and the wording of errors.
#include "Zub/zublib/xml/XmlSerializer.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"

using XMLite::XNode;

namespace
{
ZubDescStr utf8_text(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}
} // namespace

XmlSerializer::XmlSerializer() = default;

XmlSerializer::~XmlSerializer()
{
    // Each entry owns its stream. An entry whose stream was taken out holds null, and deleting
    // null does nothing, so no test is needed.
    for (auto it = m_streams.Begin(); it != m_streams.End(); ++it)
        delete it->stream;
    m_streams.Empty();
    clear();
}

// Only the code is returned; the kind and item travel as the thread's description, where Mandatory
// picks them up to word its message. The values of EItemKind therefore have to match the order of
// the table of kinds there.
int XmlSerializer::absent(EItemKind kind, const ZubDescStr& item)
{
    return ZubError(ZubError::SCodedDetail{1116, kind, item}).code();
}

// ---- Document ------------------------------------------------------------------------

int XmlSerializer::Parse(const ZubDescStr& text, XMLite::ParsingDump* observer)
{
    if (text.is_empty())
        return ZubError(1039).code();
    // `start` and `settings.text_start` point into this copy, so it has to live until load_content
    // has returned.
    ZubDescStr bytes(text);
    const char* start = bytes.c_str();
    if (!start)
        return ZubError(1024).code();
    XMLite::SParseSettings settings;
    settings.entities = &XMLite::default_entities();
    settings.text_start = start;
    settings.observer = observer;
    load_content(start, settings);
    // The outcome of the parse is read from the settings, which load_content fills in; nodes
    // already added are not taken back here.
    if (settings.error_occurred)
        return ZubError(1117, utf8_text("$0"), settings.error_text).code();
    return 0;
}

int XmlSerializer::Clear(bool write_declaration)
{
    for (auto it = m_streams.Begin(); it != m_streams.End(); ++it)
        delete it->stream;
    m_streams.Empty();
    clear();
    // The open stack designates nodes just deleted: it would dangle.
    m_open.set_nb_elem(0);
    if (write_declaration)
        return Parse(utf8_text("<?xml version=\"1.0\" ?>"));
    return 0;
}

ZubDescStr XmlSerializer::GetXML(Element element, bool children_only)
{
    // A copy of the defaults, so switching line breaks off affects this call alone.
    XMLite::SPrintSettings settings = XMLite::default_print_settings();
    settings.line_breaks = false;
    return node(element)->get_xml(settings, children_only);
}

// ---- Elements ------------------------------------------------------------------------

int XmlSerializer::GetElement(Element parent, const ZubDescStr& name, Element& out)
{
    if (name.is_empty())
    {
        // The handle is handed back exactly as passed: a null parent stays null and still
        // designates the document node.
        out = parent;
        return 0;
    }
    return FindElement(parent, name, out);
}

int XmlSerializer::FindElement(Element parent, const ZubDescStr& name, Element& out, Cursor* cursor)
{
    XNode* found = node(parent)->find_child(name, cursor);
    if (!found)
        return absent(item_child_element, name);
    out = found;
    return 0;
}

int XmlSerializer::FindNextChildElement(Element parent, bool accept_text, Element& out,
                                        Cursor& cursor)
{
    XNode* found = node(parent)->next_element_child(accept_text, &cursor);
    if (!found)
    {
        // Running out of children is the normal end of a walk. Clearing the description keeps
        // Mandatory, which looks at it for any 1116, from naming an item left by an earlier
        // failure.
        ZubError::clear_thread_description();
        return 1116;
    }
    out = found;
    return 0;
}

int XmlSerializer::CreateElement(Element parent, const ZubDescStr& name, Element& out)
{
    if (name.is_empty())
    {
        // Returning the parent unchanged is what lets CloseCreatedElement see that no element was
        // created and leave the parent open.
        out = parent;
        return 0;
    }
    return AddElement(parent, name, out);
}

int XmlSerializer::AddElement(Element parent, const ZubDescStr& name, Element& out)
{
    XNode* owner = node(parent);
    XNode* child = owner->append_element(name);
    // Has to follow the append, because it looks for the child in the last link of the owner's
    // list.
    push_if_innermost(owner, child);
    out = child;
    return 0;
}

int XmlSerializer::AddText(Element element, const ZubDescStr& text)
{
    XNode* owner = node(element);
    push_if_innermost(owner, owner->append_text(text));
    return 0;
}

// Extends the open stack while streaming, and only if the parent is its innermost entry and the
// child really is the parent's last one. The stack holds list links rather than nodes, hence the
// lookup through `children.Last()`.
void XmlSerializer::push_if_innermost(XNode* parent, XNode* child)
{
    XMLite::Cursor link = parent->children.Last().node();
    if (m_output && parent == innermost() && link && link->value == child)
        m_open.push(link);
}

int XmlSerializer::GetElementText(Element element, ZubDescStr& out)
{
    XMLite::SPrintSettings settings = XMLite::default_print_settings();
    settings.encode_references = false;
    out = node(element)->get_text(settings);
    return 0;
}

int XmlSerializer::SetNodeText(Element element, const ZubDescStr& text)
{
    node(element)->make_text_node(text);
    return 0;
}

ZubDescStr XmlSerializer::GetNodeName(Element element)
{
    const XNode* n = node(element);
    return n->is_text() ? ZubDescStr(ZubEnc::utf8) : n->name;
}

int XmlSerializer::RemoveElement(Element element, bool keep_children)
{
    // Null does not stand for the document node here. The serializer itself, like any node without
    // a parent, is refused too.
    if (!element || !element->parent)
        return ZubError(1003).code();
    element->parent->remove_child(element, keep_children);
    return 0;
}

int XmlSerializer::MoveElement(Element parent, Element element, Element before)
{
    XNode* destination = node(parent);
    if (!element || element == this)
        return ZubError(1003).code();
    // From here on a null place means "at the end". It stays null for element_end (), whereas a
    // null `before`, or one that is not a child of the destination, is an error.
    Cursor place = nullptr;
    if (before != element_end())
    {
        place = before ? destination->child_position(before) : nullptr;
        if (!place)
            return ZubError(1003).code();
    }
    if (element->parent == destination)
    {
        // Nothing to do when the element already stands there. With children A, B, C, moving B
        // before C finds `own->next == place`; moving C to the end finds null on both sides;
        // moving B before B finds `own == place`. Returning now also avoids detaching the very
        // link that `place` designates.
        Cursor own = destination->child_position(element);
        if (own->next == place || own == place)
            return 0;
    }
    // Detached rather than removed, since the same node is inserted again below. An element
    // without a parent is simply inserted.
    if (element->parent)
        element->parent->detach_child(element);
    destination->insert_child_before(element, place);
    return 0;
}

int XmlSerializer::CopyElement(Element source, Element parent, Element before, bool deep,
                               Element& out)
{
    XNode* destination = node(parent);
    Cursor place = nullptr;
    // Everything is checked before the copy is made, so a refusal leaves no unowned copy behind.
    if (!source || (before != element_end() &&
                    !(place = before ? destination->child_position(before) : nullptr)))
    {
        out = element_end();
        return ZubError(1003).code();
    }
    // The copy is complete before it is inserted, so copying an element into itself does not pick
    // up the new child.
    XNode* copy = source->copy(deep);
    destination->insert_child_before(copy, place);
    out = copy;
    return 0;
}

// ---- Attributes ----------------------------------------------------------------------

int XmlSerializer::SetAttribute(Element element, const ZubDescStr& name, const ZubDescStr& value)
{
    node(element)->set_attribute(name, value);
    return 0;
}

int XmlSerializer::GetAttribute(Element element, const ZubDescStr& name, ZubDescStr& out)
{
    const ZubDescStr* value = node(element)->attribute_value(name);
    if (!value)
        return absent(item_attribute, name);
    out = *value;
    return 0;
}

int XmlSerializer::RemoveAttribute(Element element, const ZubDescStr& name)
{
    XNode* owner = node(element);
    XMLite::XAttr* attribute = owner->find_attribute(name);
    if (!attribute)
        return absent(item_attribute, name);
    owner->remove_attribute(attribute);
    return 0;
}

// ---- Error wording -------------------------------------------------------------------

int XmlSerializer::Mandatory(int code, const IErrorContext& context, const ZubDescStr& argument)
{
    // Any other code goes straight to WithContext.
    if (code == 1116)
    {
        // Held by value, because the error built below brings a description of its own.
        const ZubError::Description detail = ZubError::get_thread_description();
        // An 1116 without an item, as FindNextChildElement gives, keeps its general wording.
        if (!detail.item.is_empty())
        {
            // Indexed by the sub-code: a failed GetAttribute for "id" leaves sub-code 1 and item
            // "id", which gives "mandatory attribute 'id' not found" before translation. A
            // sub-code past the table gives an empty kind.
            static const char* const kinds[] = {"element with path", "attribute", "child element"};
            const ZubDescStr kind = detail.sub_code < 3
                                        ? zub_translate(kinds[detail.sub_code], zub_catalog_domain)
                                        : ZubDescStr(ZubEnc::utf8);
            code = ZubError(1116, zub_translate("mandatory $0 '$1' not found", zub_catalog_domain),
                            kind, detail.item)
                       .code();
        }
    }
    return WithContext(code, context, argument);
}

int XmlSerializer::WithContext(int code, const IErrorContext& context, const ZubDescStr& argument)
{
    if (code < 1000)
        return code;
    // The display text is taken before the new error is built around it. The code itself stays the
    // same, so callers can still branch on it after the context was added.
    const ZubDescStr shown = ZubDescriptiveError(ZubError(code)).get_full_text();
    return ZubError(code, utf8_text("$0, $1"), context.describe_error_context(argument), shown)
        .code();
}
