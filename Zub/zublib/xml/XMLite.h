// XMLite: the small in-memory XML document model through which the program reads and writes
// its own XML texts: nodes and attributes, the lenient parser's settings and faults, the
// printer's settings, and the entity records of reference decoding and encoding.
//
// Not standard XML: the parser keeps every piece of text as a text node, accepts elements
// left open at the end of the text, reads "!" declarations as elements needing an end tag,
// does not know CDATA, and reports only a handful of faults (PCODE).
//
// Units: every position is a byte offset into the parsed UTF-8 text, counted from the
// settings' text start; ranges are {start, length} in bytes (SZubRange<uint32, uint32>).
// Names, values and texts are UTF-8 ZubDescStr.
//
// Ownership: a node owns its children and attributes and deletes them with itself.
//
// Threads: a document, its nodes and one parse's settings belong to one thread at a time.
// The default entity table and the default print settings are built once (thread-safe) and
// only read afterwards.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/SZubRange.h"
#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>
#include <string>

class ZubByteStreamIter;

namespace XMLite
{
struct _tagXMLNode;
struct _tagXMLAttr;
struct _tagXmlEntity;
class ParsingDump;

using XNode = _tagXMLNode;
using XAttr = _tagXMLAttr;
using XNodes = CZUBList<XNode*>;
using XAttrs = CZUBList<XAttr*>;
using XEntities = CZUBList<_tagXmlEntity>;
using XRange = SZubRange<std::uint32_t, std::uint32_t>;

// A place in a child list: a list node, null for "from the first child", or cursor_end ()
// (all ones) for "past the last child".
using Cursor = CZUBListNode<XNode*>*;
inline Cursor cursor_end() noexcept
{
    return reinterpret_cast<Cursor>(~std::uintptr_t(0));
}

// Streamed-output progress and the preserve-space mark (node flags).
enum ENodeFlags : std::uint32_t
{
    flag_started = 1,
    flag_start_written = 2,
    flag_content_opened = 4,
    flag_closed = 8,
    flag_preserve_space = 16
};

// Fault kinds of a parse; only the first fault of a parse is recorded.
enum PCODE : std::int32_t
{
    PIE_PARSE_WELFORMED = 0,
    PIE_ALONE_NOT_CLOSED = 1, // "auto-closing tag misses '>' for $0"
    PIE_NOT_CLOSED = 2,       // "closing tag missing for $0"
    PIE_NOT_NESTED = 3,       // "closing tag encountered does not match open tag $0"
    PIE_ATTR_NO_VALUE = 4,    // "unexpected attribute name $0"
    PIE_NESTING_TOO_DEEP = 5  // "nesting too deep for $0"
};

// Deepest element nesting a parse accepts; a deeper start tag is fault 5. Keeps hostile
// input from exhausting the stack of the code that walks the tree afterwards.
inline constexpr int MAX_NESTING = 4096;

// The message of a fault code, "$0" standing for the element name ("" for code 0 and for
// unknown codes).
ZubDescStr fault_message(PCODE code);

// A named character reference: the character (a code point), its reference text (at most
// 11 bytes, zero-terminated, ";" included) and that text's length in bytes.
struct _tagXmlEntity
{
    std::uint32_t character = 0;
    char reference[12] = {};
    std::uint32_t length = 0;
};

// The five references "&amp;", "&quot;", "&apos;", "&lt;", "&gt;", in that search order.
// Built once on first use (thread-safe), then only read.
const XEntities& default_entities();

// Decodes character references ("&#65;", "&#x42;") and the table's named references in
// UTF-8 text; anything else, including code points that cannot be encoded (0, surrogates,
// above U+10FFFF), keeps its "&" and goes on with the next byte. A text without "&" is
// returned shared.
ZubDescStr ref_to_entity(const XEntities* table, const ZubDescStr& text);
ZubDescStr ref_to_entity(const char* text);
// Replaces every byte that is a table record's character by its reference. A text without
// such bytes is returned shared.
ZubDescStr entity_to_ref(const XEntities* table, const ZubDescStr& text);
ZubDescStr entity_to_ref(const char* text);
// Appends to `out` what entity_to_ref gives (the text's UTF-8 bytes without a table).
void append_entity_refs(const XEntities* table, const ZubDescStr& text, std::string& out);

// Settings and outcome of one parse.
struct SParseSettings
{
    bool trim = false;                      // strip C-locale white space off texts and values
    bool decode_references = true;          // ref_to_entity on texts and values
    const XEntities* entities = nullptr;    // named references known to decoding
    char escape = 0;                        // dropped from values; doubled stands for itself
    const char* text_start = nullptr;       // base of every position given to the observer
    bool error_occurred = false;            // set by the first fault
    const char* error_position = nullptr;   // where the first fault was found
    PCODE error_code = PIE_PARSE_WELFORMED; // kind of the first fault
    ZubDescStr error_text;                  // observer's display text of the first fault
    ParsingDump* observer = nullptr;        // told about tags, attributes and faults (borrowed)
};

// Settings of one printing; `depth` moves while printing.
struct SPrintSettings
{
    bool line_breaks = true;       // CR LF and one tab per depth before each node
    bool encode_references = true; // entity_to_ref on texts and attribute values
    const XEntities* entities = nullptr;
    std::int32_t depth = 0;
};

// Line breaks on, encoding on, the default entities, depth 0. Built once, then only read:
// copy it to print.
const SPrintSettings& default_print_settings();

// An attribute; names are not kept unique by the model.
struct _tagXMLAttr
{
    ZubDescStr name;
    ZubDescStr value;
    XNode* owner = nullptr; // the node holding it, once attached

    // The text of the attribute in a start tag: name="value" and one space; the value is
    // encoded when the settings ask for it and carry a table.
    ZubDescStr get_xml(const SPrintSettings& settings) const;
};

// A node: its kind follows from the first character of its name: empty (the document
// node), "#" text (the text follows the "#"), "!--" comment, "?" processing instruction,
// other "!" declarations and everything else elements.
struct _tagXMLNode
{
    ZubDescStr name;
    std::uint32_t flags = 0;
    XNode* parent = nullptr;
    XNodes children;
    XAttrs attributes;

    _tagXMLNode() = default;
    explicit _tagXMLNode(const ZubDescStr& node_name, XNode* parent_node = nullptr)
        : name(node_name), parent(parent_node)
    {
    }
    _tagXMLNode(const _tagXMLNode&) = delete;
    _tagXMLNode& operator=(const _tagXMLNode&) = delete;
    // Deletes the attributes and, recursively, the children.
    virtual ~_tagXMLNode();

    bool is_text() const;
    bool is_element() const; // an element or a nameless node: not "#", "?" or "!"

    // ---- Finding -----------------------------------------------------------------------
    // Cursors: in: null starts at the first child, cursor_end () finds nothing; out: the
    // place after the match, cursor_end () when the match was the last child.

    // The first child at or after the cursor whose name is exactly `name` (text nodes
    // included: their names begin with "#"), or null.
    XNode* find_child(const ZubDescStr& name, Cursor* cursor = nullptr) const;
    // The next element (or nameless) child at or after the cursor; text, "?" and "!" nodes
    // are passed over unless accepted.
    XNode* next_element_child(bool accept_text, Cursor* cursor = nullptr,
                              bool accept_processing = false,
                              bool accept_declarations = false) const;
    XAttr* find_attribute(const ZubDescStr& name) const;
    // The value of find_attribute, or null.
    const ZubDescStr* attribute_value(const ZubDescStr& name) const;
    // Zero-based; null for a negative or too large index. They walk the list: not for loops.
    XNode* child_at(int index) const;
    XAttr* attribute_at(int index) const;
    // New lists (the caller deletes them; the nodes stay owned by this node).
    XNodes* children_named(const ZubDescStr& name) const;
    XAttrs* attributes_named(const ZubDescStr& name) const;
    XNodes* children_list() const;
    int child_count() const { return children.Count(); }
    XAttr* child_attribute(const ZubDescStr& child_name, const ZubDescStr& attribute_name) const;
    const ZubDescStr* child_attribute_value(const ZubDescStr& child_name,
                                            const ZubDescStr& attribute_name) const;

    // ---- Changing ----------------------------------------------------------------------

    // New element child at the end, named `node_name` converted to UTF-8.
    XNode* append_element(const ZubDescStr& node_name);
    // New text node at the end holding `text` converted to UTF-8.
    XNode* append_text(const ZubDescStr& text);
    // Changes the first attribute of that name or appends one (both converted to UTF-8).
    XAttr* set_attribute(const ZubDescStr& attribute_name, const ZubDescStr& value);
    // Attaches a node that no parent holds before `position` (null or cursor_end (): at the
    // end); the node's parent becomes this node.
    void insert_child_before(XNode* node, Cursor position = nullptr);
    // Unlinks a child without deleting it; false when it is not a child of this node.
    bool detach_child(XNode* node);
    // Deletes a child; with keep_children its children first take its place, in order.
    bool remove_child(XNode* node, bool keep_children = false);
    bool remove_attribute(XAttr* attribute);
    bool detach_attribute(XAttr* attribute);
    // Appends an attribute that no node holds; its owner becomes this node.
    void attach_attribute(XAttr* attribute);
    // Turns this node into a text node holding `text`: attributes and children deleted.
    void make_text_node(const ZubDescStr& text);
    // Deletes all children and attributes; the name stays.
    void clear();
    // A parentless copy: name, preserve-space flag and attributes; with deep, descendants.
    XNode* copy(bool deep) const;

    // The list node holding `child`, or null.
    Cursor child_position(const XNode* child) const;

    // ---- Parsing (XMLiteParser.cpp) ----------------------------------------------------
    // `text` is zero-terminated UTF-8; the readers never look past the zero byte. The
    // caller learns of a fault from settings.error_occurred, not from the result.

    // Parses one node from `text` into this node (its children and attributes are deleted
    // first). Returns the position after it, or null (fault, or the text ended in a tag).
    const char* load(const char* text, SParseSettings& settings);
    // Parses text and child nodes into this node up to its end tag or the end of the text.
    // Returns the position after the end tag, the end of the text, or null.
    const char* load_content(const char* text, SParseSettings& settings);

    // ---- Printing (XMLitePrinter.cpp) --------------------------------------------------

    // The node as XML text (UTF-8); with children_only without its own tags.
    ZubDescStr get_xml(SPrintSettings& settings, bool children_only = false) const;
    // The same written to a byte stream.
    void write_xml(ZubByteStreamIter& output, SPrintSettings& settings,
                   bool children_only = false) const;
    // The concatenated text of the text nodes among the descendants, in document order.
    ZubDescStr get_text(const SPrintSettings& settings) const;
};

// The bytes of two UTF-8 texts are equal.
bool same_bytes(const ZubDescStr& a, const ZubDescStr& b);
// The text in UTF-8 (shared when already UTF-8 or ASCII; converted otherwise, strict flag
// clear; a conversion failure of 1000 or more is thrown as ZubError).
ZubDescStr to_utf8(const ZubDescStr& text);
// The text's UTF-8 bytes (converted as to_utf8).
std::string utf8_string(const ZubDescStr& text);
// A UTF-8 string holding `length` bytes.
ZubDescStr utf8_bytes(const char* bytes, std::size_t length);
} // namespace XMLite
