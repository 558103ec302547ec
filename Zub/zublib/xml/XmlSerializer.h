// XmlSerializer: the one class through which records save themselves to XML and load
// themselves back: one XMLite document (the serializer is its document node) with element
// and attribute access by name, cursor and relative path, queries, typed values with fixed
// text forms, data sets, Base64 content, attached streams, and streamed output that writes
// each element as soon as it and everything before it can be written.
//
// Handles: an Element is the identity of a node of the document; null designates the
// document node. Handles stay valid while the node is in the document; streamed output
// deletes written nodes, so their handles go stale. Cursors are places in child lists
// (null: the first child; cursor_end (), all ones: past the last one).
//
// Write mode (every write): 0 storage, values equal to a given default are left out; any
// other value writes everything; 1 report, also dates as readable text and encodings as
// "name (description)".
//
// Results: ZubError codes (0 success, >= 1000 failure). A missing element, attribute or
// path step is 1116 with a detail record (sub-code 0 element with path, 1 attribute, 2
// child element; the item is the path or name). Nothing is thrown except the conversion
// failures of the streamed text writer and the allocation failure of ReadBinary.
//
// Texts: names and values are converted to UTF-8 when stored; Parse takes UTF-8 (or
// ASCII) bytes without a byte-order mark and ignores a declared encoding.
//
// Threads: one serializer is used by one thread at a time.
#pragma once

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubGuid.h"
#include "Zub/zublib/text/ZubColour.h"
#include "Zub/zublib/xml/XMLite.h"

#include <cstdint>
#include <functional>
#include <memory>

class ZubDataSet;
class ZubTextStreamIter;

class XmlSerializer : public XMLite::XNode
{
public:
    using Element = XMLite::XNode*;
    using Cursor = XMLite::Cursor;

    // "End" of a cursor and the "at the end" value of a "before" element: all ones.
    static Element element_end() noexcept { return reinterpret_cast<Element>(~std::uintptr_t(0)); }
    static Cursor cursor_end() noexcept { return XMLite::cursor_end(); }

    // Kinds of absent items (the sub-code of 1116).
    enum EItemKind : std::int32_t
    {
        item_element_path = 0,
        item_attribute = 1,
        item_child_element = 2
    };

    // An attached stream (owned by the serializer) and its attached word.
    struct SXStream
    {
        ZubByteStream* stream = nullptr;
        std::uint32_t attached = 0;
    };

    // One match of a query: the element, and the attribute name for an attribute match.
    struct SQueryMatch
    {
        Element element = nullptr;
        ZubDescStr attribute;
    };

    // The object an error is reported about: turns the caller's argument into a description
    // of the place ("in options set 'x'").
    class IErrorContext
    {
    public:
        virtual ~IErrorContext() = default;
        virtual ZubDescStr describe_error_context(const ZubDescStr& argument) const = 0;
    };

    // Naming and parsing functions of enumerations: the parser returns false to refuse.
    using EnumNamer = std::function<ZubDescStr(int value)>;
    using EnumParser = std::function<bool(const ZubDescStr& text, int& value)>;

    XmlSerializer();
    XmlSerializer(const XmlSerializer&) = delete;
    XmlSerializer& operator=(const XmlSerializer&) = delete;
    // Deletes the attached streams, then the document.
    ~XmlSerializer() override;

    // ---- Document ----------------------------------------------------------------------

    // Reads `text` into the document after the nodes it holds. 1039 for an empty text;
    // 1117 with the parser's error text (empty without an observer) on a fault; the part
    // read before a fault stays.
    int Parse(const ZubDescStr& text, XMLite::ParsingDump* observer = nullptr);
    // Deletes children, attributes and attached streams, and forgets the open stack (its
    // entries designated the deleted nodes); with the flag, the declaration becomes the
    // first child. Streaming goes on into the same output.
    int Clear(bool write_declaration);
    // The element printed compactly (line breaks off, references encoded), UTF-8.
    ZubDescStr GetXML(Element element, bool children_only);
    ZubDescStr GetXML() { return GetXML(nullptr, false); }

    // ---- Elements ----------------------------------------------------------------------

    // The child named `name` (an empty name: the element itself); 1116 (2, name) when none.
    int GetElement(Element parent, const ZubDescStr& name, Element& out);
    // The first child at or after the cursor named `name`; the cursor out is the place
    // after it. 1116 (2, name) when none.
    int FindElement(Element parent, const ZubDescStr& name, Element& out, Cursor* cursor = nullptr);
    // The next element child at or after the cursor (text nodes when accepted); "?" and "!"
    // nodes are passed over. 1116 without detail when none.
    int FindNextChildElement(Element parent, bool accept_text, Element& out, Cursor& cursor);
    // An empty name gives the parent itself; otherwise AddElement.
    int CreateElement(Element parent, const ZubDescStr& name, Element& out);
    // Appends a new element child (also when one of that name exists).
    int AddElement(Element parent, const ZubDescStr& name, Element& out);
    // Appends a text node.
    int AddText(Element element, const ZubDescStr& text);
    // The text of the text nodes below the element, references not encoded. Always 0.
    int GetElementText(Element element, ZubDescStr& out);
    // Turns the element itself into a text node holding `text`. Always 0.
    int SetNodeText(Element element, const ZubDescStr& text);
    // The name; empty for a text node.
    ZubDescStr GetNodeName(Element element);
    // Deletes the element from its parent (with keep_children its children take its place).
    // 1003 for a null element.
    int RemoveElement(Element element, bool keep_children);
    // Moves the element into `parent` before its child `before` (element_end (): at the
    // end). 1003 for a null element or a `before` that is not a child of `parent`.
    int MoveElement(Element parent, Element element, Element before);
    // Inserts a copy of `source` into `parent` as MoveElement places it. 1003 as there, the
    // out element then all ones.
    int CopyElement(Element source, Element parent, Element before, bool deep, Element& out);
    // Declares the element complete; while streaming, writes and deletes it when it can.
    void CloseElement(Element element);
    // Closes what CreateElement (parent, name, element) gave: nothing when an empty name
    // let a record write into `parent`, which its creator closes (closing it here too would
    // write and delete it under the creator while streaming).
    void CloseCreatedElement(Element parent, Element element)
    {
        if (element != parent)
            CloseElement(element);
    }
    // Announces the element as begun and records its "xml:space" flag; while streaming,
    // writes its start tag when it can. Attributes set afterwards are not written.
    void WriteElementStart(Element element);
    // WriteElementStart, then the ">" ending the start tag when the start tag went out.
    void WriteElementOpening(Element element);

    // ---- Attributes --------------------------------------------------------------------

    int SetAttribute(Element element, const ZubDescStr& name, const ZubDescStr& value);
    // 1116 (1, name) when there is none.
    int GetAttribute(Element element, const ZubDescStr& name, ZubDescStr& out);
    // 1116 (1, name) when there is none.
    int RemoveAttribute(Element element, const ZubDescStr& name);

    // ---- Paths and queries (XmlSerializerPaths.cpp) -------------------------------------

    // Follows the "/"-separated steps from `start`; in create mode missing elements are
    // created. `attribute` is non-empty when the last step names one.
    int ResolvePath(Element start, const ZubDescStr& path, bool must_exist, Element& out,
                    ZubDescStr& attribute);
    // One step: "@name", ".", "..", "name", "*", "name[@a]", "name[@a='v']".
    int ResolvePathStep(Element element, const ZubDescStr& step, bool must_exist, Cursor* cursor,
                        Element& out, ZubDescStr& attribute);
    // Sets the destination attribute to the source attribute's value and deletes the
    // source attribute; both paths must end in attributes (else 1003). A destination
    // start of element_end () means `start`.
    int MoveAttribute(Element start, const ZubDescStr& source_path,
                      const ZubDescStr& destination_path, Element destination_start);
    // The destination element's children and attributes are replaced by the source's, and
    // the source element is deleted. 1003, the document unchanged, when either element
    // contains the other.
    int MoveContent(Element start, const ZubDescStr& source_path,
                    const ZubDescStr& destination_path, Element destination_start);
    // Every match of a query path ("//" descends, "*" any element child, "@*" every
    // attribute), in document order of the walk. The list is emptied first.
    int Query(Element start, const ZubDescStr& path, CZUBList<SQueryMatch>& out);
    // The first match; 1023 for an attribute match without `attribute`; 1116 (0, path)
    // when nothing matches.
    int QueryFirst(Element start, const ZubDescStr& path, Element& out,
                   ZubDescStr* attribute = nullptr);
    // The matched elements; 1023 when a match is an attribute.
    int QueryElements(Element start, const ZubDescStr& path, CZUBList<Element>& out);

    // ---- Typed values (XmlSerializerValues.cpp) ----------------------------------------
    // A non-empty name is an attribute of the element; an empty one is the element's text.
    // Reads of an absent attribute give the default (0) when one is given, else 1116
    // (1, name); a text of the wrong form gives 1090.

    int WriteBool(Element e, const ZubDescStr& name, bool value, int mode,
                  const bool* def = nullptr);
    int ReadBool(Element e, const ZubDescStr& name, bool& out, const bool* def = nullptr);
    int WriteInt(Element e, const ZubDescStr& name, std::int32_t value, int mode,
                 const std::int32_t* def = nullptr);
    int ReadInt(Element e, const ZubDescStr& name, std::int32_t& out,
                const std::int32_t* def = nullptr);
    int WriteUInt(Element e, const ZubDescStr& name, std::uint32_t value, int mode,
                  const std::uint32_t* def = nullptr);
    int ReadUInt(Element e, const ZubDescStr& name, std::uint32_t& out,
                 const std::uint32_t* def = nullptr);
    int WriteInt64(Element e, const ZubDescStr& name, std::int64_t value, int mode,
                   const std::int64_t* def = nullptr);
    int ReadInt64(Element e, const ZubDescStr& name, std::int64_t& out,
                  const std::int64_t* def = nullptr);
    int WriteUInt64(Element e, const ZubDescStr& name, std::uint64_t value, int mode,
                    const std::uint64_t* def = nullptr);
    int ReadUInt64(Element e, const ZubDescStr& name, std::uint64_t& out,
                   const std::uint64_t* def = nullptr);
    // 16 upper-case hexadecimal digits: the 8 bytes least significant first.
    int WriteDouble(Element e, const ZubDescStr& name, double value, int mode,
                    const double* def = nullptr);
    int ReadDouble(Element e, const ZubDescStr& name, double& out, const double* def = nullptr);
    // Mode 0: the date's double as WriteDouble; other modes: "%Y-%m-%d %H:%M:%S.%l +HHMM" in
    // local time (not read back).
    int WriteDateTime(Element e, const ZubDescStr& name, const ZubDate& value, int mode,
                      const ZubDate* def = nullptr);
    int ReadDateTime(Element e, const ZubDescStr& name, ZubDate& out, const ZubDate* def = nullptr);
    int WriteString(Element e, const ZubDescStr& name, const ZubDescStr& value, int mode,
                    const ZubDescStr* def = nullptr);
    int ReadString(Element e, const ZubDescStr& name, ZubDescStr& out,
                   const ZubDescStr* def = nullptr);
    int ReadFileName(Element e, const ZubDescStr& name, CZUBFileName& out,
                     const ZubDescStr* def = nullptr);
    int WriteGuid(Element e, const ZubDescStr& name, const ZubGuid& value, int mode,
                  const ZubGuid* def = nullptr);
    int ReadGuid(Element e, const ZubDescStr& name, ZubGuid& out, const ZubGuid* def = nullptr);
    // Never written when alpha is 0. A malformed text reads as the unset colour (all four
    // bytes 0) with result 0; absent without default: all four bytes 0 and 1116.
    int WriteColour(Element e, const ZubDescStr& name, const ZubColour& value, int mode,
                    const ZubColour* def = nullptr);
    int ReadColour(Element e, const ZubDescStr& name, ZubColour& out,
                   const ZubColour* def = nullptr);
    // Mode 1: "name (description)"; other modes the number as a signed 32-bit decimal. Never
    // skipped; read back with ReadInt.
    int WriteEncoding(Element e, const ZubDescStr& name, EEncoding value, int mode);
    // Skipped in every mode when a default is given and equal.
    int WriteEnum(Element e, const ZubDescStr& name, int value, int mode, const int* def,
                  const EnumNamer& namer);
    int ReadEnum(Element e, const ZubDescStr& name, int& out, const int* def,
                 const EnumParser& parser);
    // Reads into a list node's value, as ReadInt without default.
    int ReadIntItem(Element e, const ZubDescStr& name, CZUBListNode<std::int32_t>* item);

    // ---- Data sets, binary content, attached streams -----------------------------------

    // The present members of the set at their names (paths) below the element `name`, in
    // profile order; 0 for a null set; 1002 for a member type other than 0 to 4.
    int SaveToXML(Element e, const ZubDescStr& name, const ZubDataSet* set, int mode);
    // Not implemented: 1002.
    int LoadFromXML(Element e, const ZubDescStr& name, ZubDataSet* set);
    // Appends the bytes from `position` to the stream's end as Base64 text nodes of at most
    // 600 bytes each. The stream's error state.
    int WriteBinary(Element e, ZubByteStreamConstIter& position);
    // Decodes the element's text and writes the bytes at `position`. The stream's error
    // state; throws ZubError 1024 ("FixedStorage") when the room cannot be allocated.
    int ReadBinary(Element e, ZubByteStreamIter& position);
    // Takes over `stream`; `index` is the number of entries before it.
    int AttachStream(ZubByteStream* stream, std::uint32_t attached, std::uint32_t& index);
    // Attaches a copy of the stream and writes its index with WriteUInt.
    int WriteStream(Element e, const ZubDescStr& name, ZubByteStream& stream, int mode);
    // Reads an index, takes that attached stream out (the entry stays, empty) and copies it
    // into `out`. 1039 for an index without a stream.
    int ReadStream(Element e, const ZubDescStr& name, ZubByteStream& out);
    // Sum of the attached streams' lengths, stopping at the first unknown length.
    int GetAttachedStreamsLength(std::uint64_t& length);

    // ---- Error wording -----------------------------------------------------------------

    // 1116 naming an item becomes "mandatory <kind> '<item>' not found"; then WithContext.
    static int Mandatory(int code, const IErrorContext& context, const ZubDescStr& argument);
    // A failure gets the description "<context>, <display text>"; codes below 1000 pass.
    static int WithContext(int code, const IErrorContext& context, const ZubDescStr& argument);

    // ---- Streamed output (XmlSerializerStream.cpp) -------------------------------------

    // Streams into the caller's position (borrowed, advanced); with the flag, writes the
    // byte-order mark and the declaration at once. 1002 when already streaming.
    int StreamOutputTo(ZubByteStreamIter& position, bool write_declaration);
    // Streams into `stream` (borrowed) from `offset`. The alternative mode is refused with
    // 1002 and nothing is set up.
    int StreamOutputTo(ZubByteStream& stream, bool alternative, bool write_declaration,
                       std::uint64_t offset);
    void SetLayoutFlag(bool layout) { m_layout = layout; }
    // Set by writers that store a password in the document (site and source-control
    // definitions): whoever writes the serializer's file makes it readable by its owner only.
    void MarkHoldsSecret() { m_holds_secret = true; }
    bool HoldsSecret() const { return m_holds_secret; }
    // The writing position's offset (0 when not streaming).
    std::uint64_t GetOutputPosition() const;
    bool is_streaming() const { return m_output != nullptr; }
    // Entries of the open stack (for checking bounded memory).
    std::uint32_t open_element_count() const { return m_open.nb_elem(); }

    // Absent-item error: 1116 with the sub-code and the item as the pending detail.
    static int absent(EItemKind kind, const ZubDescStr& item);

private:
    XMLite::XNode* node(Element element) { return element ? element : this; }
    // Reading a typed value's text: 0, 1116 (1, name) or the default (*use_default set).
    int read_text(Element e, const ZubDescStr& name, ZubDescStr& text, bool has_default,
                  bool& use_default);
    int write_text(Element e, const ZubDescStr& name, const ZubDescStr& text);
    template <class T, class Converter>
    int read_value(Element e, const ZubDescStr& name, T& out, const T* def, Converter&& parse);
    // Both ends of MoveAttribute: the source (must exist) and the
    // destination (created); with `attributes` both must end in an attribute step (1003).
    struct SMoveEnds
    {
        Element source = nullptr;
        ZubDescStr source_attribute;
        Element destination = nullptr;
        ZubDescStr destination_attribute;
    };
    int resolve_move(Element start, const ZubDescStr& source_path,
                     const ZubDescStr& destination_path, Element destination_start, bool attributes,
                     SMoveEnds& ends);
    // Query walk of `path` from `element`.
    int query_from(XMLite::XNode* element, const ZubDescStr& path, CZUBList<SQueryMatch>& out);
    void push_if_innermost(XMLite::XNode* parent, XMLite::XNode* child);

    // Streaming (XmlSerializerStream.cpp).
    void emit(const std::string& bytes);
    bool ancestors_writable(XMLite::XNode* n);
    bool open_up_to(XMLite::XNode* element, XMLite::XNode* stop);
    void write_start(XMLite::XNode* n, std::string& out);
    bool open_content(XMLite::XNode* n, XMLite::XNode* stop);
    bool write_streamed(XMLite::XNode* n);
    void delete_written(XMLite::XNode* n);
    XMLite::XNode* innermost();

    CZUBList<SXStream> m_streams;
    ZubByteStream* m_output = nullptr;
    std::unique_ptr<ZubTextStreamIter> m_writer;
    ZubByteStreamIter m_own_position;
    ZubByteStreamIter* m_position = nullptr;
    CombStorage<Cursor> m_open;
    bool m_layout = false;
    bool m_holds_secret = false;
};
