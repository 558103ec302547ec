// The option records of a text comparison (line matching and levels, display decorations)
// and the members of a text file type (edition, filters, ignorable text), with the XML form
// of the whole text options family: comparison, side filters, decorations, display, text
// reports, edition and file type, and their list forms.
//
// XML rules shared by every record here: a record is the element `name` under parent (an
// empty name: parent itself); scalar members are attributes, nested records child elements,
// written in table order. Storage mode (0) leaves out a member equal to its writing default;
// report mode (1) writes every member and encodings as "$0 ($1)" (not readable back); any
// other mode writes every member with encodings as numbers. Loading: an absent record
// element gives 1116 with the record untouched; an absent member with a reading default
// takes that default (the previous value is not kept); an absent mandatory member or
// mandatory child gives 1090 (pending description cleared); an absent optional child keeps
// its record. Members read before a failure keep their new values. Results are ZubError
// codes.
#pragma once

#include "Zub/zublib/diff/SLCSTextDiffOptions.h"
#include "Zub/zublib/diff/STextDiffSideOptions.h"
#include "Zub/zublib/diff/ZubTextDiffMerge.h"
#include "pallwick/common/src/config/ZPXmlList.h"
#include "pallwick/vindle/src/config/SZPVindleEditionOptions.h"
#include "pallwick/vindle/src/config/SZPVindleFolderOptions.h"
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleSpecificFileTypeOptions.h"

#include <cstdint>

// How a kind of changed text is marked; the views give the values their drawing, the XML
// stores the number unchanged.
enum ETextDiffDecorationKind : std::int32_t
{
    decoration_none = 0,
    decoration_background = 1,
    decoration_underline = 2,
    decoration_strikethrough = 3
};

struct STextDiffDecorationsOptions
{
    bool do_colour_text = false;
    ETextDiffDecorationKind decoration_kind = decoration_background;

    bool operator==(const STextDiffDecorationsOptions& other) const = default;
};

// The display part of a document's text comparison options.
struct SZPVindleTextDocumentDisplayOptions
{
    // Syntax-colouring language forced for the document; empty: chosen from the file names.
    ZubDescStr language;
    STextDiffDecorationsOptions inserted_text_decorations;
    STextDiffDecorationsOptions deleted_text_decorations;
    STextDiffDecorationsOptions changed_text_decorations;
    STextDiffDecorationsOptions ignored_change_text_decorations;
    // Every non-ignored change shown as a deletion and an insertion; not saved.
    bool treat_changed_as_inserted_deleted = false;

    // Every field, the language compared exactly.
    bool operator==(const SZPVindleTextDocumentDisplayOptions& other) const;
};

// The comparison part: the line options the engine copies (the six match flags, the two
// equivalence sources and the security space, in that order), then the levels, the merge
// output options, the change-joining threshold and the ignorable-lines switch.
struct SZPVindleTextComparisonOptions : public SLCSTextDiffOptions
{
    bool line_level = true;
    bool word_level = true;
    bool char_level = false;
    // Conflict markers of merge outputs; not saved, and a load leaves them.
    ZubTextDiffMerge::SInclusiveLookNFeelOutputOptions inclusive_text_look_and_feel;
    std::int32_t join_if_nb_less = 3;
    bool ignore_ignorable_lines = true;

    // Every field, the merge output options included.
    bool operator==(const SZPVindleTextComparisonOptions& other) const;
};

// The text options of a file type (an options set keeps a default one under "texts"): the
// loading and saving filters, the edition settings and the ignorable text. Created by class
// name; a new object holds the built-in filters "pretty-print-xml" (loading) and
// "compact-xml" (saving).
class ZPVDTextFileTypeOptions : public ZPCounted<SZPVindleSpecificFileTypeOptions>
{
public:
    SZPVindleFilters filters;
    SZPVindleEditionOptions edition;
    // Lines and columns the comparison ignores.
    STextDiffSideOptions ignorable_text;

    ZPVDTextFileTypeOptions();
    ZPVDTextFileTypeOptions(const ZPVDTextFileTypeOptions& other);
    ZPVDTextFileTypeOptions& operator=(const ZPVDTextFileTypeOptions& other);

    bool operator==(const ZPVDTextFileTypeOptions& other) const;

    // "texts".
    ZubDescStr get_document_type_name() const override;

    // All throw ZubError 1029 for an object of another class. Assignment and transfer copy
    // everything.
    bool operator==(const IZPConfigurationObject& other) const override;
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    // Part 1: the filter configurations; any other part: false.
    bool is_subpart_equal(const IZPConfigurationObject& other, int part) const override;
    // Whether a comparison made with `other` must be made again with these: the active
    // loading filters or the ignorable text differ.
    bool involves_new_differentiation(const ZPVDTextFileTypeOptions& other) const;

    // The children "edition", "filters" and "ignorable_text" of the element `name`. Loading
    // first converts the older layout: the attributes "ignore_lines_matching" and
    // "ignore_lines_covered_by_multiline_pattern" of `parent` become a new "ignorable_text"
    // child of `parent` (an absent one as an empty text) when either is there.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // Script members "edition", "filters" and "ignorable" (textdocument/ZPVDTextOptionsScript.cpp).
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override
    {
        return const_cast<ZPVDTextFileTypeOptions*>(this);
    }

    wxDECLARE_DYNAMIC_CLASS(ZPVDTextFileTypeOptions);
};

// ---- XML --------------------------------------------------------------------------------

// "match_whitespaces_at_start", "match_whitespaces_in_middle", "match_whitespaces_at_end",
// "blank_lines_as_empty_lines", "match_case", "match_line_endings" (mandatory, always
// written), then "ignore_ignorable_lines" (yes), "equivalent_texts_source_side2" (1),
// "equivalent_texts_source_side3" (1), "security_space" (0), "line_level" (yes),
// "word_level" (yes), "char_level" (no), "join_if_nb_less" (3), each with that default.
int SaveTextComparisonOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                   const ZubDescStr& name,
                                   const SZPVindleTextComparisonOptions& options, int mode);
int LoadTextComparisonOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                     const ZubDescStr& name,
                                     SZPVindleTextComparisonOptions& options);

// "columns_to_ignore", "ignore_lines_matching", "ignore_lines_covered_by_multiline_pattern",
// "lines_filter" (empty texts by default), "lines_filter_removes" (always written, 2 when
// absent), "lines_filter_use_sub_expression" (no). Nothing is mandatory.
int SaveTextDiffSideOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                 const ZubDescStr& name, const STextDiffSideOptions& options,
                                 int mode);
int LoadTextDiffSideOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                   const ZubDescStr& name, STextDiffSideOptions& options);

// "do_colour_text" and "decoration_kind" (signed decimal), both mandatory.
int SaveTextDiffDecorationsOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                        const ZubDescStr& name,
                                        const STextDiffDecorationsOptions& options, int mode);
int LoadTextDiffDecorationsOptionsFromXML(XmlSerializer& serializer,
                                          XmlSerializer::Element parent, const ZubDescStr& name,
                                          STextDiffDecorationsOptions& options);

// The optional children "inserted_text_decorations", "deleted_text_decorations",
// "changed_text_decorations", "ignored_change_text_decorations", then the mandatory
// attribute "language" (written also when empty).
int SaveTextDocumentDisplayOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                        const ZubDescStr& name,
                                        const SZPVindleTextDocumentDisplayOptions& options,
                                        int mode);
int LoadTextDocumentDisplayOptionsFromXML(XmlSerializer& serializer,
                                          XmlSerializer::Element parent, const ZubDescStr& name,
                                          SZPVindleTextDocumentDisplayOptions& options);

// The thirteen fields in declared order, all mandatory but "no_syntax_colouring" (no) and
// "identical_parts_as_single_column" (yes).
int SaveTextFilesReportsOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                     const ZubDescStr& name,
                                     const SZPVindleTextFilesReportsOptions& options, int mode);
int LoadTextFilesReportsOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                       const ZubDescStr& name,
                                       SZPVindleTextFilesReportsOptions& options);

// "default_encoding" (mandatory, an encoding value), the optional child
// "default_saving_encoding" (the held encoding properties, loaded in place),
// "tab_inserts_spaces" (no), "tabs_into_spaces" (mandatory, unsigned decimal: a malformed
// value fails with XmlSerializer::ReadUInt's code).
int SaveEditionOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                            const ZubDescStr& name, const SZPVindleEditionOptions& options,
                            int mode);
int LoadEditionOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                              const ZubDescStr& name, SZPVindleEditionOptions& options);

// The children "edition" (mandatory), "filters" and "ignorable_text" (optional). The older
// layout with ignorable-line patterns on the element itself is converted by the caller.
int SaveTextFileTypeOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                 const ZubDescStr& name, const ZPVDTextFileTypeOptions& options,
                                 int mode);
int LoadTextFileTypeOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                   const ZubDescStr& name, ZPVDTextFileTypeOptions& options);

// ---- List forms (SaveToXMLObject / LoadFromXMLObject) ------------------------------------

template <>
struct ZPXmlValueForm<SZPVindleTextComparisonOptions>
{
    static constexpr auto save = &SaveTextComparisonOptionsToXML;
    static constexpr auto load = &LoadTextComparisonOptionsFromXML;
};
template <>
struct ZPXmlValueForm<STextDiffSideOptions>
{
    static constexpr auto save = &SaveTextDiffSideOptionsToXML;
    static constexpr auto load = &LoadTextDiffSideOptionsFromXML;
};
template <>
struct ZPXmlValueForm<STextDiffDecorationsOptions>
{
    static constexpr auto save = &SaveTextDiffDecorationsOptionsToXML;
    static constexpr auto load = &LoadTextDiffDecorationsOptionsFromXML;
};
template <>
struct ZPXmlValueForm<SZPVindleTextDocumentDisplayOptions>
{
    static constexpr auto save = &SaveTextDocumentDisplayOptionsToXML;
    static constexpr auto load = &LoadTextDocumentDisplayOptionsFromXML;
};
template <>
struct ZPXmlValueForm<SZPVindleTextFilesReportsOptions>
{
    static constexpr auto save = &SaveTextFilesReportsOptionsToXML;
    static constexpr auto load = &LoadTextFilesReportsOptionsFromXML;
};
template <>
struct ZPXmlValueForm<SZPVindleEditionOptions>
{
    static constexpr auto save = &SaveEditionOptionsToXML;
    static constexpr auto load = &LoadEditionOptionsFromXML;
};
template <>
struct ZPXmlValueForm<ZPVDTextFileTypeOptions>
{
    static constexpr auto save = &SaveTextFileTypeOptionsToXML;
    static constexpr auto load = &LoadTextFileTypeOptionsFromXML;
};

// A list of decoration kinds: each value the signed decimal text of one item child (the
// generic saver). Loading empties the list; an absent list element leaves it empty; an item
// whose text is not a decimal integer stops the load with 1090 and is not appended, the
// values before it staying.
template <>
int LoadFromXMLObject<ETextDiffDecorationKind>(XmlSerializer& serializer,
                                               XmlSerializer::Element parent,
                                               const ZubDescStr& name,
                                               CZUBList<ETextDiffDecorationKind>& list,
                                               const ZubDescStr& item_name);
