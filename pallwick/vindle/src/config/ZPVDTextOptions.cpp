// Text comparison option records and the XML of the text options family. Each record's
// members are listed once, in attribute order, by a generic function that the shared member
// writer and reader run (ZPXmlMembers.h).
#include "pallwick/vindle/src/config/ZPVDTextOptions.h"

#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/config/ZPXmlMembers.h"

namespace
{
using Element = XmlSerializer::Element;

using ZPXmlMembers::EChild;
using ZPXmlMembers::EDefault;

// Default of the text members in side_members. Because it is empty, storage mode leaves out an
// empty text, and an absent attribute is read back as an empty one.
const ZubDescStr no_text;

// ---- Member tables (io: a MemberWriter or a MemberReader; o: the record) -----------------

constexpr auto comparison_members = [](auto& io, auto& o)
{
    // `auto&` follows the constness of `o`: a const reference when the writer runs the table, a
    // writable one when the reader does. One table can thus serve both directions.
    auto& match = o.line_options;
    // A last argument is the default. With join_if_nb_less at 3, storage mode writes nothing and a
    // load gives 3 again; a 5 is written. Changing a default here therefore changes what already
    // stored files mean, since their omitted members would read as the new value. The six match
    // flags have no default and must be present.
    return ZPXmlItem::chain(
        [&] { return io.flag("match_whitespaces_at_start", match.match_whitespaces_at_start); },
        [&] { return io.flag("match_whitespaces_in_middle", match.match_whitespaces_in_middle); },
        [&] { return io.flag("match_whitespaces_at_end", match.match_whitespaces_at_end); },
        [&] { return io.flag("blank_lines_as_empty_lines", match.blank_lines_as_empty_lines); },
        [&] { return io.flag("match_case", match.match_case); },
        [&] { return io.flag("match_line_endings", match.match_line_endings); },
        [&] { return io.flag("ignore_ignorable_lines", o.ignore_ignorable_lines, true); },
        [&]
        { return io.number("equivalent_texts_source_side2", o.equivalent_texts_source_side2, 1); },
        [&]
        { return io.number("equivalent_texts_source_side3", o.equivalent_texts_source_side3, 1); },
        [&] { return io.number("security_space", o.security_space, 0); },
        [&] { return io.flag("line_level", o.line_level, true); },
        [&] { return io.flag("word_level", o.word_level, true); },
        [&] { return io.flag("char_level", o.char_level, false); },
        [&] { return io.number("join_if_nb_less", o.join_if_nb_less, 3); });
};

constexpr auto side_members = [](auto& io, auto& o)
{
    return ZPXmlItem::chain(
        [&] { return io.text("columns_to_ignore", o.columns_to_ignore, no_text); },
        [&] { return io.text("ignore_lines_matching", o.ignore_lines_matching, no_text); },
        [&]
        {
            return io.text("ignore_lines_covered_by_multiline_pattern",
                           o.ignore_lines_covered_by_multiline_pattern, no_text);
        },
        [&] { return io.text("lines_filter", o.lines_filter, no_text); },
        [&]
        {
            // With reading_only the 2 counts only for an absent attribute. A plain default would
            // make storage mode drop the attribute whenever the value is 2.
            return io.number("lines_filter_removes", o.lines_filter_removes, 2,
                             EDefault::reading_only);
        },
        [&]
        {
            return io.flag("lines_filter_use_sub_expression", o.lines_filter_use_sub_expression,
                           false);
        });
};

constexpr auto decoration_members = [](auto& io, auto& o)
{
    // The initialisers in the struct are not XML defaults: a record still at its initial values
    // writes both attributes, the kind as 1, and an element lacking either one fails to load.
    return ZPXmlItem::chain([&] { return io.flag("do_colour_text", o.do_colour_text); },
                            [&] { return io.number("decoration_kind", o.decoration_kind); });
};

constexpr auto display_members = [](auto& io, auto& o)
{
    // Supplies both the saver and the loader; which of them runs depends on whether `io` writes or
    // reads. The captures by reference are sound because the chain runs its steps before this
    // function returns.
    auto decorations = [&](const char* name, auto& record)
    {
        return io.child(name, record, &SaveTextDiffDecorationsOptionsToXML,
                        &LoadTextDiffDecorationsOptionsFromXML, EChild::optional);
    };
    // The decorations come before the language. When "language" is missing the load fails, yet the
    // decoration children found before it have already changed the record. An absent decoration
    // child leaves that record as it was and does not reset it to the initial values.
    return ZPXmlItem::chain(
        [&] { return decorations("inserted_text_decorations", o.inserted_text_decorations); },
        [&] { return decorations("deleted_text_decorations", o.deleted_text_decorations); },
        [&] { return decorations("changed_text_decorations", o.changed_text_decorations); },
        [&]
        {
            return decorations("ignored_change_text_decorations",
                               o.ignored_change_text_decorations);
        },
        [&] { return io.text("language", o.language); });
};

constexpr auto reports_members = [](auto& io, auto& o)
{
    // Most steps have no default, so an element has to be nearly complete. One without "summary"
    // fails at the first step with nothing changed; one lacking only "show_skipped_lines" fails at
    // the last, after the other twelve members have been set.
    return ZPXmlItem::chain(
        [&] { return io.flag("summary", o.summary); },
        [&] { return io.flag("details", o.details); },
        [&] { return io.flag("no_syntax_colouring", o.no_syntax_colouring, false); },
        [&]
        {
            return io.flag("identical_parts_as_single_column", o.identical_parts_as_single_column,
                           true);
        },
        [&] { return io.flag("unchanged_of_interest", o.unchanged_of_interest); },
        [&] { return io.flag("ignored_of_interest", o.ignored_of_interest); },
        [&] { return io.flag("difference_of_interest", o.difference_of_interest); },
        [&] { return io.flag("conflict_of_interest", o.conflict_of_interest); },
        [&] { return io.number("context_outside_of_interest", o.context_outside_of_interest); },
        [&] { return io.number("unchanged_block_max_length", o.unchanged_block_max_length); },
        [&] { return io.number("inserted_block_max_length", o.inserted_block_max_length); },
        [&] { return io.number("changed_block_max_length", o.changed_block_max_length); },
        [&] { return io.flag("show_skipped_lines", o.show_skipped_lines); });
};

constexpr auto edition_members = [](auto& io, auto& o)
{
    // The saving encoding is dereferenced for writing and for reading alike, so
    // `default_saving_encoding` must hold a record before either is called.
    return ZPXmlItem::chain(
        [&] { return io.encoding("default_encoding", o.default_encoding); },
        [&]
        {
            // Into the held record: the smart value is never replaced.
            return io.child("default_saving_encoding", *o.default_saving_encoding,
                            &SaveEncodingPropertiesToXML, &LoadEncodingPropertiesFromXML,
                            EChild::optional);
        },
        [&] { return io.flag("tab_inserts_spaces", o.tab_inserts_spaces, false); },
        [&] { return io.unsigned_number("tabs_into_spaces", o.tabs_into_spaces); });
};

constexpr auto file_type_members = [](auto& io, auto& o)
{
    // The mandatory child comes first: without "edition" the load stops before the filters and the
    // ignorable text are touched.
    return ZPXmlItem::chain(
        [&]
        {
            return io.child("edition", o.edition, &SaveEditionOptionsToXML,
                            &LoadEditionOptionsFromXML, EChild::mandatory);
        },
        [&]
        {
            // Being optional, an absent "filters" child keeps what the object holds; for one just
            // made by the default constructor, that is the built-in filters.
            return io.child("filters", o.filters, &SaveFiltersToXML, &LoadFiltersFromXML,
                            EChild::optional);
        },
        [&]
        {
            return io.child("ignorable_text", o.ignorable_text, &SaveTextDiffSideOptionsToXML,
                            &LoadTextDiffSideOptionsFromXML, EChild::optional);
        });
};
} // namespace

// ---- Records ------------------------------------------------------------------------------

bool SZPVindleTextDocumentDisplayOptions::operator==(
    const SZPVindleTextDocumentDisplayOptions& other) const
{
    // treat_changed_as_inserted_deleted takes part here although display_members has no step for
    // it. A record saved with it true and loaded into a new one therefore compares unequal,
    // because the new one has false.
    return language.compare(other.language) == 0 &&
           inserted_text_decorations == other.inserted_text_decorations &&
           deleted_text_decorations == other.deleted_text_decorations &&
           changed_text_decorations == other.changed_text_decorations &&
           ignored_change_text_decorations == other.ignored_change_text_decorations &&
           treat_changed_as_inserted_deleted == other.treat_changed_as_inserted_deleted;
}

bool SZPVindleTextComparisonOptions::operator==(const SZPVindleTextComparisonOptions& other) const
{
    // Written out by hand, so a field added to the struct has to be added here too. The
    // text_escapement has a term of its own, which makes it count whatever the comparison of the
    // enclosing record looks at.
    return line_options == other.line_options &&
           equivalent_texts_source_side2 == other.equivalent_texts_source_side2 &&
           equivalent_texts_source_side3 == other.equivalent_texts_source_side3 &&
           security_space == other.security_space && line_level == other.line_level &&
           word_level == other.word_level && char_level == other.char_level &&
           inclusive_text_look_and_feel == other.inclusive_text_look_and_feel &&
           inclusive_text_look_and_feel.text_escapement ==
               other.inclusive_text_look_and_feel.text_escapement &&
           join_if_nb_less == other.join_if_nb_less &&
           ignore_ignorable_lines == other.ignore_ignorable_lines;
}

// Pairs with wxDECLARE_DYNAMIC_CLASS in the header and lets wxWidgets create the object by class
// name, for which the class needs its default constructor. The base given is the options class
// itself, not the ZPCounted wrapper around it.
wxIMPLEMENT_DYNAMIC_CLASS(ZPVDTextFileTypeOptions, SZPVindleSpecificFileTypeOptions);

// The filter configurations live inside the object: a script holding one keeps the whole
// object alive.
ZPVDTextFileTypeOptions::ZPVDTextFileTypeOptions()
{
    filters.loading.set_embedding_owner(this);
    filters.saving.set_embedding_owner(this);
    // Only the default constructor asks for the built-in filters; a copy takes over the filters of
    // its source.
    filters.ensure_xml_filters();
}

// Copies the three option members and passes the source on to the base.
ZPVDTextFileTypeOptions::ZPVDTextFileTypeOptions(const ZPVDTextFileTypeOptions& other)
    : ZPCounted<SZPVindleSpecificFileTypeOptions>(other), filters(other.filters),
      edition(other.edition), ignorable_text(other.ignorable_text)
{
    // The copied configurations are members of this new object, so it has to be their owner;
    // naming `other` would keep the wrong object alive.
    filters.loading.set_embedding_owner(this);
    filters.saving.set_embedding_owner(this);
}

ZPVDTextFileTypeOptions& ZPVDTextFileTypeOptions::operator=(const ZPVDTextFileTypeOptions& other)
{
    // Assigning an object to itself does nothing. The owners are not set again, since the
    // constructors did so and the filter configurations stay inside the same object.
    if (&other != this)
    {
        filters = other.filters;
        edition = other.edition;
        ignorable_text = other.ignorable_text;
    }
    return *this;
}

bool ZPVDTextFileTypeOptions::operator==(const ZPVDTextFileTypeOptions& other) const
{
    // Equality rests on the three option members alone; nothing of the base class is compared.
    return edition == other.edition && filters == other.filters &&
           ignorable_text == other.ignorable_text;
}

ZubDescStr ZPVDTextFileTypeOptions::get_document_type_name() const
{
    return ZPXmlItem::utf8("texts");
}

bool ZPVDTextFileTypeOptions::operator==(const IZPConfigurationObject& object) const
{
    // An object of another class raises an error instead of comparing unequal. The cast also gives
    // the argument its exact type, which selects the typed operator== above; with the plain
    // interface type this function would call itself.
    return *this == of_class<ZPVDTextFileTypeOptions>(object);
}

IZPConfigurationObject& ZPVDTextFileTypeOptions::operator=(const IZPConfigurationObject& object)
{
    *this = of_class<ZPVDTextFileTypeOptions>(object);
    // The typed assignment has already copied the option members. Its class check comes before any
    // copying, so an object of another class leaves this one unchanged. The base assignment then
    // follows and provides the returned reference.
    return IZPConfigurationObject::operator=(object);
}

bool ZPVDTextFileTypeOptions::is_subpart_equal(const IZPConfigurationObject& object,
                                               int part) const
{
    // The class is checked before the part number, so an object of another class throws even for a
    // part that would only answer false.
    const ZPVDTextFileTypeOptions& other = of_class<ZPVDTextFileTypeOptions>(object);
    return part == 1 && filters == other.filters;
}

bool ZPVDTextFileTypeOptions::involves_new_differentiation(
    const ZPVDTextFileTypeOptions& other) const
{
    // Only what affects loading and ignoring counts: new saving filters or edition settings alone
    // give false, while a different `lines_filter` in the ignorable text gives true.
    return filters.loading_filters_differ(other.filters) || !(ignorable_text == other.ignorable_text);
}

int ZPVDTextFileTypeOptions::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                         Element parent, int mode) const
{
    // The arguments change places here: the method takes the name before the parent, the function
    // the parent before the name.
    return SaveTextFileTypeOptionsToXML(serializer, parent, name, *this, mode);
}

int ZPVDTextFileTypeOptions::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                           Element parent)
{
    // Older files kept the two ignorable-line patterns as attributes of the options element
    // itself; read them from the element the options are then loaded from, so that a named
    // element converts too.
    Element e = nullptr;
    // When the element cannot be found the conversion is skipped, and the load at the end reports
    // the failure in the usual way.
    if (serializer.GetElement(parent, name, e) < 1000)
    {
        ZubDescStr matching(ZubEnc::us_ascii);
        ZubDescStr covered(ZubEnc::us_ascii);
        // Both attributes are looked up into separate flags before either flag is tested. A joined
        // condition would stop at the first one found and lose the text of the second.
        const bool has_matching =
            serializer.GetAttribute(e, ZPXmlItem::utf8("ignore_lines_matching"), matching) < 1000;
        const bool has_covered =
            serializer.GetAttribute(e, ZPXmlItem::utf8("ignore_lines_covered_by_multiline_pattern"),
                                    covered) < 1000;
        // The conversion changes the XML tree, not this object, so the normal loader then reads
        // the new child. With only ignore_lines_matching="^#" present, the child gets that pattern
        // and an empty second one. Members it does not carry take their reading defaults, such as
        // empty columns and 2 for lines_filter_removes.
        if (has_matching || has_covered)
        {
            Element converted = nullptr;
            // The order matters: the first step sets `converted`, and the two after it write their
            // attributes there.
            const int code = ZPXmlItem::chain(
                [&] { return serializer.AddElement(e, ZPXmlItem::utf8("ignorable_text"), converted); },
                [&]
                {
                    return serializer.SetAttribute(converted, ZPXmlItem::utf8("ignore_lines_matching"),
                                                   matching);
                },
                [&]
                {
                    return serializer.SetAttribute(
                        converted, ZPXmlItem::utf8("ignore_lines_covered_by_multiline_pattern"),
                        covered);
                });
            // A failed conversion returns before the options are loaded, so this object is still
            // unchanged.
            if (code >= 1000)
                return code;
        }
    }
    // A missing element or attribute is a normal outcome of the lookups above. The description
    // they may have left pending is dropped so that it cannot be taken for a result of the load
    // that follows.
    ZubError::clear_thread_description();
    return LoadTextFileTypeOptionsFromXML(serializer, parent, name, *this);
}

// ---- XML ----------------------------------------------------------------------------------

int SaveTextComparisonOptionsToXML(XmlSerializer& serializer, Element parent,
                                   const ZubDescStr& name,
                                   const SZPVindleTextComparisonOptions& options, int mode)
{
    // Saving and loading run the same table, so a member added to comparison_members is written
    // and read without a change here.
    return ZPXmlMembers::save(serializer, parent, name, options, mode, comparison_members);
}

int LoadTextComparisonOptionsFromXML(XmlSerializer& serializer, Element parent,
                                     const ZubDescStr& name,
                                     SZPVindleTextComparisonOptions& options)
{
    // Loading over a record already in use resets the members with a default: a line_level of
    // false becomes true when its attribute is absent.
    return ZPXmlMembers::load(serializer, parent, name, options, comparison_members);
}

int SaveTextDiffSideOptionsToXML(XmlSerializer& serializer, Element parent,
                                 const ZubDescStr& name, const STextDiffSideOptions& options,
                                 int mode)
{
    return ZPXmlMembers::save(serializer, parent, name, options, mode, side_members);
}

int LoadTextDiffSideOptionsFromXML(XmlSerializer& serializer, Element parent,
                                   const ZubDescStr& name, STextDiffSideOptions& options)
{
    // An element without any attributes loads successfully and clears the record: empty texts, 2
    // for lines_filter_removes and no sub-expression.
    return ZPXmlMembers::load(serializer, parent, name, options, side_members);
}

// display_members passes this function and its loader by address to io.child, so their parameter
// lists have to keep the form shared by the savers and loaders here.
int SaveTextDiffDecorationsOptionsToXML(XmlSerializer& serializer, Element parent,
                                        const ZubDescStr& name,
                                        const STextDiffDecorationsOptions& options, int mode)
{
    return ZPXmlMembers::save(serializer, parent, name, options, mode, decoration_members);
}

int LoadTextDiffDecorationsOptionsFromXML(XmlSerializer& serializer, Element parent,
                                          const ZubDescStr& name,
                                          STextDiffDecorationsOptions& options)
{
    return ZPXmlMembers::load(serializer, parent, name, options, decoration_members);
}

int SaveTextDocumentDisplayOptionsToXML(XmlSerializer& serializer, Element parent,
                                        const ZubDescStr& name,
                                        const SZPVindleTextDocumentDisplayOptions& options,
                                        int mode)
{
    return ZPXmlMembers::save(serializer, parent, name, options, mode, display_members);
}

int LoadTextDocumentDisplayOptionsFromXML(XmlSerializer& serializer, Element parent,
                                          const ZubDescStr& name,
                                          SZPVindleTextDocumentDisplayOptions& options)
{
    // Each decoration child is read by LoadTextDiffDecorationsOptionsFromXML. A child that is
    // present needs both its attributes, even though the child as a whole may be absent.
    return ZPXmlMembers::load(serializer, parent, name, options, display_members);
}

int SaveTextFilesReportsOptionsToXML(XmlSerializer& serializer, Element parent,
                                     const ZubDescStr& name,
                                     const SZPVindleTextFilesReportsOptions& options, int mode)
{
    return ZPXmlMembers::save(serializer, parent, name, options, mode, reports_members);
}

int LoadTextFilesReportsOptionsFromXML(XmlSerializer& serializer, Element parent,
                                       const ZubDescStr& name,
                                       SZPVindleTextFilesReportsOptions& options)
{
    return ZPXmlMembers::load(serializer, parent, name, options, reports_members);
}

int SaveEditionOptionsToXML(XmlSerializer& serializer, Element parent, const ZubDescStr& name,
                            const SZPVindleEditionOptions& options, int mode)
{
    return ZPXmlMembers::save(serializer, parent, name, options, mode, edition_members);
}

int LoadEditionOptionsFromXML(XmlSerializer& serializer, Element parent, const ZubDescStr& name,
                              SZPVindleEditionOptions& options)
{
    // Also reached as the "edition" child of a file type, where a missing "default_encoding" makes
    // the load of the whole file type fail.
    return ZPXmlMembers::load(serializer, parent, name, options, edition_members);
}

int SaveTextFileTypeOptionsToXML(XmlSerializer& serializer, Element parent,
                                 const ZubDescStr& name, const ZPVDTextFileTypeOptions& options,
                                 int mode)
{
    // The three children are written by the savers named in file_type_members, and `mode` applies
    // to the whole tree below the element.
    return ZPXmlMembers::save(serializer, parent, name, options, mode, file_type_members);
}

int LoadTextFileTypeOptionsFromXML(XmlSerializer& serializer, Element parent,
                                   const ZubDescStr& name, ZPVDTextFileTypeOptions& options)
{
    // Works on the current layout only; load_from_xml calls it after its conversion, so the order
    // of those two steps has to stay.
    return ZPXmlMembers::load(serializer, parent, name, options, file_type_members);
}

// The header declares this specialisation so that callers use it; C++ requires that declaration
// before the first use that would otherwise instantiate the general template.
template <>
int LoadFromXMLObject<ETextDiffDecorationKind>(XmlSerializer& serializer, Element parent,
                                               const ZubDescStr& name,
                                               CZUBList<ETextDiffDecorationKind>& list,
                                               const ZubDescStr& item_name)
{
    // Emptied before anything is looked up, so old values never remain, whichever way the function
    // returns.
    list.Empty();
    Element element = nullptr;
    const int code = serializer.GetElement(parent, name, element);
    // A list that was never written counts as an empty one: the pending description is cleared and
    // the result is success. Other failures of the lookup are returned as they are.
    if (code == ZPXmlItem::absent_code)
    {
        ZubError::clear_thread_description();
        return 0;
    }
    if (code >= 1000)
        return code;
    return ZPXmlItem::for_each_child(serializer, element, item_name,
                                     [&](Element child)
                                     {
                                         // A start value only; it is never appended unless the
                                         // load below succeeds.
                                         ETextDiffDecorationKind value = decoration_none;
                                         const int result = ZPXmlItem::load(serializer, child,
                                                                            value);
                                         // The value is appended before the result is handed back,
                                         // which keeps the entries ahead of a bad one. Items with
                                         // the texts 1, 3, x, 2 leave 1 and 3 in the list and give
                                         // 1090; the last item is not read.
                                         if (result < 1000)
                                             list.AddTail(value);
                                         return ZPXmlItem::required(result);
                                     });
}
