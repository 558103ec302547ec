// XMLite: the lenient parser (load, load_content).
//
// Every scanner stops at the text's terminating zero byte and returns its position, never
// null, so no reader looks past the text. Nesting is walked with an explicit stack, capped
// at MAX_NESTING, so hostile input cannot exhaust the machine stack.
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/xml/XMLite.h"
#include "Zub/zublib/xml/XMLiteParsingDump.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace XMLite
{
namespace
{
bool is_skip_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The C locale's white space, whatever the process locale.
bool is_c_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* skip_spaces(const char* p)
{
    while (is_skip_space(*p))
        ++p;
    return p;
}

// First occurrence of `c`, or the terminating zero.
const char* find_char(const char* p, char c)
{
    while (*p && *p != c)
        ++p;
    return p;
}

// First byte that is one of `set`, or the terminating zero.
const char* find_any(const char* p, const char* set)
{
    while (*p && !std::strchr(set, *p))
        ++p;
    return p;
}

// First occurrence of `needle`, or the terminating zero.
const char* find_text(const char* p, const char* needle)
{
    const char* found = std::strstr(p, needle);
    return found ? found : p + std::strlen(p);
}

// The bytes [begin, end) as a value: trimmed, escape characters dropped, references
// decoded, as the settings ask. Returns false (destination untouched) for an empty range.
bool extract(const char* begin, const char* end, const SParseSettings& settings, std::string& out)
{
    if (settings.trim)
    {
        while (begin < end && is_c_space(*begin))
            ++begin;
        while (end > begin && is_c_space(end[-1]))
            --end;
    }
    if (begin >= end)
        return false;
    out.clear();
    if (!settings.escape)
        out.assign(begin, static_cast<std::size_t>(end - begin));
    else
    {
        out.reserve(static_cast<std::size_t>(end - begin));
        bool dropped = false;
        for (const char* p = begin; p < end; ++p)
        {
            if (*p == settings.escape && !dropped)
            {
                dropped = true;
                continue;
            }
            dropped = false;
            out += *p;
        }
    }
    return true;
}

ZubDescStr make_value(const std::string& bytes, const SParseSettings& settings)
{
    ZubDescStr value = utf8_bytes(bytes.data(), bytes.size());
    if (settings.decode_references && bytes.find('&') != std::string::npos)
        return ref_to_entity(settings.entities, value);
    return value;
}

std::uint32_t offset_of(const SParseSettings& settings, const char* p)
{
    return settings.text_start ? static_cast<std::uint32_t>(p - settings.text_start) : 0;
}

XRange range_of(const SParseSettings& settings, const char* begin, const char* end)
{
    return XRange{offset_of(settings, begin), static_cast<std::uint32_t>(end - begin)};
}

// Records the first fault of the parse; returns null so that readers unwind.
const char* fault(SParseSettings& settings, const char* at, PCODE code, const ZubDescStr& element)
{
    if (settings.error_occurred)
        return nullptr;
    settings.error_occurred = true;
    settings.error_position = at;
    settings.error_code = code;
    if (settings.observer && settings.text_start)
    {
        const ZubError error =
            settings.observer->non_well_formed(offset_of(settings, at), element, code);
        settings.error_text = ZubDescriptiveError(error).get_full_text();
    }
    return nullptr;
}

// Appends the text [begin, end) to `node` as a text node when it is not empty; a text
// right after another (a nameless element between them was dropped) joins it, as the
// printed document reads back.
void add_text(XNode* node, const char* begin, const char* end, const SParseSettings& settings)
{
    std::string bytes;
    if (!extract(begin, end, settings, bytes))
        return;
    const ZubDescStr text = make_value(bytes, settings);
    if (!node->children.is_empty() && (*node->children.Last())->is_text())
    {
        XNode* last = *node->children.Last();
        if (!last->name.concatc_raw(text.get_data(), text.get_byte_length(), ZubEnc::utf8))
            throw ZubError(1024);
        return;
    }
    ZubDescStr name(ZubEnc::utf8);
    name.reserve(text.get_byte_length() + 1, ZubEnc::utf8);
    name.concatc_raw("#", 1, ZubEnc::utf8);
    name.concatc_raw(text.get_data(), text.get_byte_length(), ZubEnc::utf8);
    node->children.AddTail(new XNode(name, node));
}

// Reads a text run up to the next "<" (or the end) into `node`; returns where it stopped.
const char* read_text(XNode* node, const char* p, const SParseSettings& settings)
{
    const char* lt = find_char(p, '<');
    add_text(node, p, lt, settings);
    return lt;
}

// Reads the attributes after an element name. Returns the position of the ">", "/", "?"
// or "-" that ends them, or null (fault, or the text ended inside the tag).
const char* read_attributes(XNode* node, const char* p, SParseSettings& settings)
{
    std::string bytes;
    for (;;)
    {
        if (!*p)
            return nullptr;
        p = skip_spaces(p);
        if (!*p)
            return nullptr;
        if (*p == '>' || *p == '/' || *p == '-')
            return p;
        if (*p == '?' && (!node->attributes.is_empty() || p[1] == '>'))
            return p;
        const char* name_end = find_any(p, " =");
        if (!*name_end)
            return fault(settings, p, PIE_ATTR_NO_VALUE, node->name);
        auto* attribute = new XAttr;
        attribute->name = utf8_bytes(p, static_cast<std::size_t>(name_end - p));
        node->attach_attribute(attribute);
        const char* name_start = p;
        p = skip_spaces(name_end);
        if (*p != '=')
            continue;
        p = skip_spaces(p + 1);
        const char* value_start = p;
        const char* value_end = nullptr;
        if (*p == '"' || *p == '\'')
        {
            ++value_start;
            value_end = find_char(value_start, *p);
            p = *value_end ? value_end + 1 : value_end;
        }
        else
        {
            value_end = find_any(p, " >\r\n");
            p = value_end;
        }
        if (extract(value_start, value_end, settings, bytes))
            attribute->value = make_value(bytes, settings);
        else
            attribute->value = ZubDescStr(ZubEnc::utf8);
        if (settings.observer)
            settings.observer->attribute_parsed(node, attribute->name, attribute->value,
                                                range_of(settings, name_start, p));
    }
}

// Reads the start tag at or after `p` into `node` (steps 1 to 5 of reading one node).
// Returns the position after the tag, the position of a "</" (the end tag belongs to the
// caller), or null. `open` tells whether the tag has content to read.
const char* read_start_tag(XNode* node, const char* p, SParseSettings& settings, bool& open)
{
    open = false;
    node->clear();
    const char* lt = find_char(p, '<');
    if (!*lt)
        return nullptr;
    if (lt[1] == '/')
        return lt;
    // A tab does not end a name, but none surrounds it: the end tag is matched without
    // them, and the printer writes the name as it stands.
    const char* name_start = lt + 1;
    while (*name_start == '\t')
        ++name_start;
    const char* name_end;
    bool unterminated_comment = false;
    if (std::strncmp(name_start, "!--", 3) == 0)
    {
        name_end = find_text(name_start + 3, "-->");
        if (*name_end)
            ++name_end;
        else
            unterminated_comment = true;
    }
    else
    {
        name_end = find_any(name_start + (*name_start == '?'), " /?>\r\n");
        while (name_end > name_start && name_end[-1] == '\t')
            --name_end;
    }
    // "#" marks a text node's name: a tag named so is read as a nameless one (which no
    // parent keeps), since it would print as text.
    node->name = utf8_bytes(name_start, *name_start == '#'
                                            ? 0
                                            : static_cast<std::size_t>(name_end - name_start));
    // An unterminated comment keeps its text with the "-" that a closed one keeps before
    // its ">", so that it prints as a closed comment reading back the same.
    if (unterminated_comment && !node->name.concatc_raw("-", 1, ZubEnc::utf8))
        throw ZubError(1024);
    while (*name_end == '\t')
        ++name_end;
    if (!*name_end)
        return nullptr; // unterminated comment or name: the parse ends, the node is kept
    const char* stop = read_attributes(node, name_end, settings);
    if (!stop)
        return nullptr;
    if (*stop != '>')
    {
        if (stop[1] != '>')
            return fault(settings, stop + 1, PIE_ALONE_NOT_CLOSED, node->name);
        if (settings.observer)
            settings.observer->tag_opened(node, node->name, range_of(settings, lt, stop + 1), true);
        return stop + 2;
    }
    if (settings.observer)
        settings.observer->tag_opened(node, node->name, range_of(settings, lt, stop + 1), false);
    open = true;
    return stop + 1;
}

// Reads the end tag at `p` ("</") for `node`. Returns the position after it, or null.
const char* read_end_tag(XNode* node, const char* p, SParseSettings& settings)
{
    const char* name_start = skip_spaces(p + 2);
    const char* terminator = find_any(name_start, " >\r\n");
    if (!*terminator)
        return fault(settings, name_start, PIE_NOT_CLOSED, node->name);
    const char* name_end = terminator;
    while (name_end > name_start && name_end[-1] == '\t')
        --name_end;
    const std::size_t length = static_cast<std::size_t>(name_end - name_start);
    if (length != node->name.get_byte_length() ||
        (length && std::memcmp(name_start, node->name.get_data(), length) != 0))
        return fault(settings, p, PIE_NOT_NESTED, node->name);
    if (settings.observer)
        settings.observer->tag_close(node, range_of(settings, p, terminator + 1));
    const char* after = terminator + 1;
    if (*terminator != '>')
    {
        const char* next = skip_spaces(after);
        if (*next == '>')
            after = next + 1;
    }
    return after;
}

// One open element of the walk: the node, and whether it is a nameless node that no parent
// holds (deleted when the walk leaves it).
struct SOpen
{
    XNode* node;
    bool orphan;
};

// Reads content into `base` up to its end tag or the end of the text, descending into
// child elements with an explicit stack. `depth` is the nesting of `base` itself.
const char* read_content(XNode* base, const char* p, SParseSettings& settings, int depth)
{
    std::vector<SOpen> stack;
    stack.push_back({base, false});
    auto unwind = [&stack](const char* result)
    {
        for (const SOpen& open : stack)
            if (open.orphan)
                delete open.node;
        return result;
    };
    p = read_text(base, p, settings);
    for (;;)
    {
        if (!*p)
            return unwind(p);
        XNode* current = stack.back().node;
        if (p[0] == '<' && p[1] == '/')
        {
            p = read_end_tag(current, p, settings);
            if (!p)
                return unwind(nullptr);
            if (stack.size() == 1)
                return p;
            if (stack.back().orphan)
                delete current;
            stack.pop_back();
            continue;
        }
        else if (*p == '<')
        {
            auto* child = new XNode(ZubDescStr(), current);
            bool open = false;
            const char* next = read_start_tag(child, p, settings, open);
            const bool named = !child->name.is_empty();
            if (named)
                current->children.AddTail(child);
            if (!next)
            {
                if (!named)
                    delete child;
                return unwind(nullptr);
            }
            if (!open)
            {
                if (!named)
                    delete child;
                p = next;
                continue;
            }
            stack.push_back({child, !named});
            if (depth + static_cast<int>(stack.size()) - 1 > MAX_NESTING)
                return unwind(fault(settings, p, PIE_NESTING_TOO_DEEP, child->name));
            p = read_text(child, next, settings);
            continue;
        }
        p = read_text(current, p, settings);
    }
}

int depth_of(const XNode* node)
{
    int depth = 0;
    for (const XNode* n = node; n && !n->name.is_empty(); n = n->parent)
        ++depth;
    return depth;
}
} // namespace

const char* _tagXMLNode::load(const char* text, SParseSettings& settings)
{
    if (settings.error_occurred)
        return nullptr;
    bool open = false;
    const char* p = read_start_tag(this, text, settings, open);
    if (!p || !open)
        return p;
    const int depth = depth_of(this);
    if (depth > MAX_NESTING)
        return fault(settings, text, PIE_NESTING_TOO_DEEP, name);
    return read_content(this, p, settings, depth);
}

const char* _tagXMLNode::load_content(const char* text, SParseSettings& settings)
{
    if (settings.error_occurred)
        return nullptr;
    return read_content(this, text, settings, depth_of(this));
}
} // namespace XMLite
