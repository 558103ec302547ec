// Options sets: construction with the per-document-type registrations, copies, equality,
// identity, and the XML form with the in-place conversion of older layouts.
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"

#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

#include <string>

// Holds one complete set of program options and moves it between memory, other sets and XML. The
// constructor registers which class belongs to each key of the nested configurations, so it has to
// run before values are copied or loaded. Copies come in three widths: assign_all takes all
// options, transfer_from leaves the export options alone, and copy_for_document_type can restrict
// the document type options to one type. Loading first rewrites older layouts inside the parsed
// XML tree, and the ordinary readers then work on the result. Codes of 1000 and above mean
// failure; tolerated failures have their thread description cleared.
wxIMPLEMENT_DYNAMIC_CLASS(SZPVindleAllDocumentsOptions, IZPConfigurationObject);

namespace
{
using Element = XmlSerializer::Element;
using ZPXmlItem::chain;
using ZPXmlItem::optional;
using ZPXmlItem::required;
using ZPXmlItem::utf8;

// One provider for the whole program, shared by all sets and null until set_font_provider is
// called; ensure_identity checks for that.
SZPVindleAllDocumentsOptions::FontProvider font_provider = nullptr;

// Drops the member objects as a load does first: keys and registered classes stay, so the
// next request creates default objects.
void drop_objects(ZPConfig& configuration)
{
    // The keys are copied out first, so the walk runs over its own list while set_member changes
    // the configuration. Each key gets a null object but is given its present guid again.
    CZUBList<ZubDescStr> keys;
    configuration.get_keys(keys);
    for (auto it = keys.Begin(); it != keys.End(); ++it)
        configuration.set_member(*it, nullptr, configuration.get_guid(*it));
}

ZubDescStr text(const std::string& s)
{
    return ZubDescStr(s.data(), s.size(), ZubEnc::utf8);
}

std::string bytes(const ZubDescStr& s)
{
    // The converted string is kept in a local because its data has to outlive the copy made from
    // it. The byte length, not a terminator, sets the size.
    const ZubDescStr u = s.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(u.get_data()), u.get_byte_length());
}

// The export options key of a document format, as saved by older versions (9, no single
// format, is taken as the result location).
std::string export_key_of_format(std::int32_t format)
{
    // Formats 1, 2, 7 and 9 share the status key. Numbers without a case, such as 6, still get a
    // key, unknown_export, so the caller has no failure to handle.
    switch (format)
    {
    case 1:
    case 2:
    case 7:
    case 9:
        return "status";
    case 3:
        return "unixpatch_export";
    case 4:
        return "xml_export";
    case 5:
        return "html_export";
    default:
        return "unknown_export";
    }
}

// Gives keyless export items the key of their "unique_format" and renames the class of an
// HTML export item saved under the XML class; an item with neither fails.
int convert_export_items(XmlSerializer& s, Element set)
{
    Element exports = nullptr;
    if (s.GetElement(set, utf8("export_options"), exports) >= 1000)
    {
        // A set without export options is acceptable: the failed lookup is forgotten and the
        // conversion counts as done.
        ZubError::clear_thread_description();
        return 0;
    }
    CZUBList<Element> items;
    if (s.QueryElements(exports, utf8("item"), items) >= 1000)
    {
        ZubError::clear_thread_description();
        return 0;
    }
    for (auto it = items.Begin(); it != items.End(); ++it)
    {
        ZubDescStr key;
        const int key_code = s.GetAttribute(*it, utf8("key"), key);
        // An item that already has a key skips the number handling but still goes through the
        // class check below.
        if (key_code >= 1000 || key.is_empty())
        {
            ZubDescStr format;
            // Without key and format nothing says what the item is, so this code goes back through
            // convert_legacy_layout and ends the load.
            const int code = s.GetAttribute(*it, utf8("unique_format"), format);
            if (code >= 1000)
                return code;
            ZubError::clear_thread_description();
            const std::string digits = bytes(format);
            // At most nine digits, so the largest accepted value, 999999999, fits a 32-bit int and
            // std::stoi cannot overflow. Empty text, signs and blanks are rejected too; such an
            // item stays without a key and the walk continues.
            bool number = !digits.empty() && digits.size() < 10;
            for (char c : digits)
                number = number && c >= '0' && c <= '9';
            if (number)
            {
                const int set_code =
                    s.SetAttribute(*it, utf8("key"), text(export_key_of_format(std::stoi(digits))));
                if (set_code >= 1000)
                    return set_code;
                // The local key follows the attribute so that the class check sees the new value.
                // An item with unique_format 5 and class ZPVindleDocumentXmlExportOptions gets the
                // key html_export here and then the class ZPVindleDocumentHtmlExportOptions.
                key = text(export_key_of_format(std::stoi(digits)));
            }
        }
        ZubDescStr cls;
        if (bytes(key) == "html_export" && s.GetAttribute(*it, utf8("class"), cls) < 1000 &&
            bytes(cls) == "ZPVindleDocumentXmlExportOptions")
            s.SetAttribute(*it, utf8("class"), utf8("ZPVindleDocumentHtmlExportOptions"));
        ZubError::clear_thread_description();
    }
    return 0;
}

// Converts the file-type extensions older versions kept in the document type's options into
// a shared file type numbered `number` (true when one was made); the texts type without
// extensions moves its edition options, line filter and XML filters into its default file
// type instead.
bool convert_legacy_extensions(XmlSerializer& s, Element set, const std::string& key,
                               const std::string& attribute_path, std::uint32_t number)
{
    const std::string value_path = "document_types/item[@key='" + key + "']/value";
    // Ends up as the element that holds the extensions attribute, or would hold it; the moves for
    // texts start from there.
    Element e = nullptr;
    ZubDescStr attribute;
    ZubDescStr extensions;
    if (s.ResolvePath(set, text(value_path + "/" + attribute_path), true, e, attribute) >= 1000)
    {
        // The attribute was not found, so the path is cut back to its element. For
        // comparison/@text_file_extensions the slash is at index 10 and the path ends in
        // value/comparison; @image_file_extensions has no slash and gives value_path itself.
        // Without even that element there is nothing to convert.
        const std::string::size_type slash = attribute_path.rfind('/');
        const std::string element_path =
            slash == std::string::npos ? value_path
                                       : value_path + "/" + attribute_path.substr(0, slash);
        if (s.ResolvePath(set, text(element_path), true, e, attribute) >= 1000)
        {
            ZubError::clear_thread_description();
            return false;
        }
        ZubError::clear_thread_description();
    }
    else if (s.GetAttribute(e, attribute, extensions) >= 1000)
    {
        return false;
    }

    Element target = nullptr;
    bool created = false;
    if (!extensions.is_empty())
    {
        Element value = nullptr;
        // The item key is the running number, not the type name: number 0 with key texts gives
        // item 0, whose label and document_type_id are both texts.
        const std::string path = "shared_options_cache/file_types_options/item[@key='" +
                                 std::to_string(number) + "']/value";
        // The last step makes the options element that target then stands for, which the moves for
        // texts fill.
        const int code = chain(
            [&] { return s.ResolvePath(set, text(path), false, value, attribute); },
            [&] { return s.SetAttribute(value, utf8("class"), utf8("SZPVindleFileTypesOptions")); },
            [&] { return s.SetAttribute(value, utf8("patterns"), extensions); },
            [&] { return s.SetAttribute(value, utf8("active"), utf8("yes")); },
            [&] { return s.SetAttribute(value, utf8("label"), text(key)); },
            [&] { return s.SetAttribute(value, utf8("document_type_id"), text(key)); },
            [&] { return s.AddElement(value, utf8("options"), target); });
        if (code >= 1000)
            return false;
        created = true;
    }
    else if (key == "texts")
    {
        // created stays false on this path, so the caller does not use up a number for it.
        if (s.ResolvePath(set, utf8("default_file_types_options/item[@key='texts']/value"), false,
                          target, attribute) >= 1000)
            return false;
    }
    else
    {
        // Images and binaries have no further settings to move, so without extensions they are
        // finished.
        return false;
    }

    if (key == "texts")
    {
        s.SetAttribute(target, utf8("class"), utf8("ZPVDTextFileTypeOptions"));
        // The path is relative to e, the comparison element, which makes edition its sibling. The
        // results of these moves are not checked, since a set may lack some of the sources; the
        // description is cleared afterwards.
        s.MoveContent(e, utf8("../edition"), utf8("edition"), target);
        s.MoveAttribute(e, utf8("@ignore_line_changes_matching"), utf8("@ignore_lines_matching"),
                        target);
        // Only items of the XML filter class are selected from the shared filters; the others stay
        // where they are.
        s.MoveContent(set,
                      utf8("shared_options_cache/filters/loading/item[@class='ZPVindleXmlFilterOptions']"),
                      utf8("filters/loading/item"), target);
        s.MoveContent(set,
                      utf8("shared_options_cache/filters/saving/item[@class='ZPVindleXmlFilterOptions']"),
                      utf8("filters/saving/item"), target);
        ZubError::clear_thread_description();
    }
    return created;
}

// Rewrites the layouts of older versions in the parsed set element; only the export items
// can fail.
int convert_legacy_layout(XmlSerializer& s, Element set)
{
    // The rows run in order, and some depend on it. The first row takes the filters out of
    // file_comparison_options before the third moves that element as a whole, and wrap_lines is
    // fetched from the edition place that the fourth row fills. The first column tells elements
    // (e) from attributes (a).
    static const char* const moves[][3] = {
        {"e", "file_comparison_options/filters", "shared_options_cache/filters"},
        {"e", "filters", "shared_options_cache/filters"},
        {"e", "file_comparison_options", "document_types/item[@key='texts']/value/comparison"},
        {"e", "edition_options", "document_types/item[@key='texts']/value/edition"},
        {"e", "text_display_options", "document_types/item[@key='texts']/value/display"},
        {"e", "reports_options/text_files_options", "document_types/item[@key='texts']/value/reports"},
        {"a", "document_types/item[@key='texts']/value/edition/@wrap_lines", "display_options/@wrap_lines"},
        {"e", "folder_comparison_options", "document_types/item[@key='folders']/value/comparison"},
        {"e", "folder_display_options", "document_types/item[@key='folders']/value/display"},
        {"e", "reports_options/folders_options", "document_types/item[@key='folders']/value/reports"},
    };
    for (const auto& move : moves)
    {
        // The codes are ignored: a set in the present layout may have none of these sources, and a
        // missing one is no error.
        if (move[0][0] == 'e')
            s.MoveContent(set, utf8(move[1]), utf8(move[2]), XmlSerializer::element_end());
        else
            s.MoveAttribute(set, utf8(move[1]), utf8(move[2]), XmlSerializer::element_end());
    }
    ZubError::clear_thread_description();
    return convert_export_items(s, set);
}
} // namespace

SZPVindleAllDocumentsOptions::SZPVindleAllDocumentsOptions()
{
    // The nested configurations are told which set they sit in. The copy constructor delegates to
    // this one, so a copy sets up links to itself before it takes over any values.
    export_options.set_embedding_owner(this);
    document_types.set_embedding_owner(this);
    shared_options_cache.set_embedding_owner(this);
    export_options.set_key_attribute(utf8("key"));
    export_options.set_value_element(ZubDescStr(ZubEnc::utf8));
    fnDeclareExportOptionsClasses(export_options);
    const auto& types = ZPVindleDocumentType::get_handled_document_types();
    for (auto it = types.Begin(); it != types.End(); ++it)
    {
        const ZPVindleDocumentType* type = *it;
        document_types.set_member_class(type->get_name(), type->get_options_class());
        // Types without file types, or without a default class for them, get no entry in
        // default_file_types_options.
        if (!type->has_no_file_types() && type->get_default_file_type_options_class())
            default_file_types_options->set_member_class(type->get_name(),
                                                         type->get_default_file_type_options_class());
    }
}

SZPVindleAllDocumentsOptions::SZPVindleAllDocumentsOptions(const SZPVindleAllDocumentsOptions& other)
    : SZPVindleAllDocumentsOptions()
{
    // assign_all does not take over the read-only state, so it is set separately, after the values
    // are in place.
    assign_all(other);
    set_read_only(other.is_read_only(), false);
}

// The result is a raw pointer, so the caller gets no ownership; the object belongs to
// document_types. Callers have to allow for null, as copy_for_document_type does.
IZPConfigurationObject* SZPVindleAllDocumentsOptions::get_document_type_options(const ZubDescStr& key,
                                                                               bool create) const
{
    return document_types.get_member(key, create).pointer();
}

IZPConfigurationObject*
SZPVindleAllDocumentsOptions::get_options_for_document_type(const ZPVindleDocumentType& type,
                                                            bool create) const
{
    return get_document_type_options(type.get_name(), create);
}

// unique_id and preferred_name go along, so the target takes on the identity of the source as well
// as its options. A member added to the class has to be considered here and in transfer_from,
// copy_for_document_type and equals.
void SZPVindleAllDocumentsOptions::assign_all(const SZPVindleAllDocumentsOptions& other)
{
    if (this == &other)
        return;
    unique_id = other.unique_id;
    preferred_name = other.preferred_name;
    display_options = other.display_options;
    shared_options_cache.copy_from(other.shared_options_cache);
    shared_options_isolation = other.shared_options_isolation;
    reports_options = other.reports_options;
    export_options = other.export_options;
    document_types = other.document_types;
    *default_file_types_options = *other.default_file_types_options;
}

// Unlike in assign_all, export_options keep their present value, and the document type and default
// file type options go through their own doc_to_doc_transfer instead of plain assignment. The
// identity is still taken over.
void SZPVindleAllDocumentsOptions::transfer_from(const SZPVindleAllDocumentsOptions& other)
{
    if (this == &other)
        return;
    unique_id = other.unique_id;
    preferred_name = other.preferred_name;
    display_options = other.display_options;
    shared_options_cache.copy_from(other.shared_options_cache);
    shared_options_isolation = other.shared_options_isolation;
    reports_options = other.reports_options;
    document_types.doc_to_doc_transfer(other.document_types);
    default_file_types_options->doc_to_doc_transfer(*other.default_file_types_options);
}

// The destination keeps its own default_file_types_options, while the shared options, their
// isolation and the identity come from this set.
void SZPVindleAllDocumentsOptions::copy_for_document_type(SZPVindleAllDocumentsOptions& destination,
                                                          const ZubDescStr& type) const
{
    if (this == &destination)
        return;
    destination.display_options = display_options;
    destination.reports_options = reports_options;
    destination.export_options = export_options;
    const ZPVindleDocumentType* handled = ZPVindleDocumentType::find_by_name(type);
    // A type that has no file types brings the options of all document types along. Any other
    // name, an unknown one included, reaches the else branch, which copies at most one entry.
    if (handled && handled->has_no_file_types())
    {
        destination.document_types = document_types;
    }
    else
    {
        // Both sides are asked to create, so options not used before are copied as defaults. This
        // can add an object to the source although the method is const. If either side still has
        // none, nothing is copied for the type.
        IZPConfigurationObject* mine = get_document_type_options(type, true);
        IZPConfigurationObject* theirs = destination.get_document_type_options(type, true);
        if (mine && theirs)
            *theirs = *mine;
    }
    destination.shared_options_isolation = shared_options_isolation;
    destination.shared_options_cache.copy_from(shared_options_cache);
    destination.unique_id = unique_id;
    destination.preferred_name = preferred_name;
}

// Identity counts: two sets with the same options but a different unique_id or preferred_name are
// not equal. The read-only state takes no part.
bool SZPVindleAllDocumentsOptions::equals(const SZPVindleAllDocumentsOptions& other) const
{
    return display_options == other.display_options && reports_options == other.reports_options &&
           export_options.equals(other.export_options) &&
           document_types.equals(other.document_types) &&
           default_file_types_options->equals(*other.default_file_types_options) &&
           shared_options_isolation == other.shared_options_isolation &&
           shared_options_cache.equals(other.shared_options_cache) &&
           unique_id == other.unique_id && preferred_name.compare(other.preferred_name) == 0;
}

// Resets only part of the set: reports_options, the shared options, their isolation and
// default_file_types_options keep their values. The set also gets a new unique_id, so it no longer
// equals a copy made before.
void SZPVindleAllDocumentsOptions::reset()
{
    display_options = SZPVindleDisplayOptions();
    drop_objects(export_options);
    drop_objects(document_types);
    unique_id.generate();
    preferred_name = ZubDescStr(ZubEnc::utf8);
    // The id has just been generated, so this call is about default_font, which the new display
    // options may leave empty.
    ensure_identity();
}

// Fills gaps only, so repeated calls change nothing once id and font are set. Without a provider
// an empty font stays empty, and a later call can still fill it.
void SZPVindleAllDocumentsOptions::ensure_identity()
{
    if (unique_id == ZubGuid())
        unique_id.generate();
    if (display_options.default_font.is_empty() && font_provider)
        display_options.default_font = font_provider();
}

bool SZPVindleAllDocumentsOptions::shared_comparison_options_differ(
    const SZPVindleAllDocumentsOptions& a, const SZPVindleAllDocumentsOptions& b)
{
    // Saving filters, isolation and the per-type options do not enter the answer; a difference
    // there alone leaves it false.
    return a.shared_options_cache.filters.loading_filters_differ(b.shared_options_cache.filters) ||
           !a.shared_options_cache.file_types_options.equals(b.shared_options_cache.file_types_options);
}

void SZPVindleAllDocumentsOptions::set_font_provider(FontProvider provider)
{
    // Sets that already have a default_font keep it; the new provider matters from the next
    // ensure_identity on.
    font_provider = provider;
}

bool SZPVindleAllDocumentsOptions::operator==(const IZPConfigurationObject& other) const
{
    return equals(of_class<SZPVindleAllDocumentsOptions>(other));
}

IZPConfigurationObject& SZPVindleAllDocumentsOptions::operator=(const IZPConfigurationObject& other)
{
    // The class check runs before assign_all, so an object of another class is turned away while
    // this set is still unchanged.
    assign_all(of_class<SZPVindleAllDocumentsOptions>(other));
    return *this;
}

void SZPVindleAllDocumentsOptions::doc_to_doc_transfer(const IZPConfigurationObject& other)
{
    transfer_from(of_class<SZPVindleAllDocumentsOptions>(other));
}

bool SZPVindleAllDocumentsOptions::is_subpart_equal(const IZPConfigurationObject& object,
                                                    int part) const
{
    const SZPVindleAllDocumentsOptions& other = of_class<SZPVindleAllDocumentsOptions>(object);
    // Part 1 looks at the shared options, the document types and the default file types, each by
    // its own part 1 rule; display, reports and export options and the identity are ignored.
    if (part == 1)
        return shared_options_cache.is_subpart_equal(other.shared_options_cache, 1) &&
               document_types.is_subpart_equal(other.document_types, 1) &&
               default_file_types_options->is_subpart_equal(*other.default_file_types_options, 1);
    if (part == 2)
    {
        // Part 2 compares what a transfer would carry. Both sides are transferred into fresh sets,
        // whose export options stay as the constructor made them, so a difference in export
        // options alone is not seen. unique_id and preferred_name are carried over and do count.
        SZPVindleAllDocumentsOptions mine;
        SZPVindleAllDocumentsOptions theirs;
        mine.transfer_from(*this);
        theirs.transfer_from(other);
        return mine.equals(theirs);
    }
    // Any other part number means the full comparison, identity and export options included.
    return equals(other);
}

int SZPVindleAllDocumentsOptions::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                              Element parent, int mode) const
{
    return save_to_xml_for_document_type(serializer, name, parent, mode, ZubDescStr(ZubEnc::utf8));
}

int SZPVindleAllDocumentsOptions::save_to_xml_for_document_type(XmlSerializer& s,
                                                                const ZubDescStr& name,
                                                                Element parent, int mode,
                                                                const ZubDescStr& type) const
{
    // The steps capture this variable by reference, so the later ones see the element that the
    // first one creates.
    Element e = nullptr;
    const int code =
        chain([&] { return s.CreateElement(parent, name, e); },
              [&] { return document_types.save_to_xml(s, utf8("document_types"), e, mode, type); },
              [&] { return export_options.save_to_xml(s, utf8("export_options"), e, mode); },
              [&] { return SaveAllDocumentsOptionsToXML(s, e, ZubDescStr(ZubEnc::utf8), *this, mode); });
    if (code >= 1000)
        return code;
    s.CloseCreatedElement(parent, e);
    return 0;
}

int SZPVindleAllDocumentsOptions::load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                                Element parent)
{
    Element e = nullptr;
    int code = s.GetElement(parent, name, e);
    if (code >= 1000)
        return code;
    // Conversion has to come before the first reader: it supplies the keys and the corrected class
    // names of older export items. An error in either step ends the load before the other members
    // are read.
    code = chain([&] { return convert_legacy_layout(s, e); },
                 [&] { return export_options.load_from_xml(s, utf8("export_options"), e); });
    if (code >= 1000)
        return code;
    Element ignored = nullptr;
    ZubDescStr attribute;
    // A missing file_types_options element marks an older set, and only then are the extensions
    // converted. This comes after convert_legacy_layout, because the paths used here, such as the
    // comparison entry of texts, are ones it fills.
    if (s.ResolvePath(e, utf8("shared_options_cache/file_types_options"), true, ignored,
                      attribute) >= 1000)
    {
        ZubError::clear_thread_description();
        // The number advances only when a shared type was made, which leaves no gaps in the keys.
        // With extensions for texts and binaries but not for images, texts gets 0 and binaries
        // gets 1.
        std::uint32_t number = 0;
        if (convert_legacy_extensions(s, e, "texts", "comparison/@text_file_extensions", number))
            ++number;
        if (convert_legacy_extensions(s, e, "images", "@image_file_extensions", number))
            ++number;
        convert_legacy_extensions(s, e, "binaries", "@binary_file_extensions", number);
        // A failed extension conversion does not fail the load; reading goes on with what the tree
        // holds.
        ZubError::clear_thread_description();
    }
    // These readers have to follow the conversion, which moves settings out of the document types
    // into the shared and default file types. A failure leaves the members read so far in place;
    // nothing is rolled back.
    return chain([&] { return LoadAllDocumentsOptionsFromXML(s, e, ZubDescStr(ZubEnc::utf8), *this); },
                 [&] { return document_types.load_from_xml(s, utf8("document_types"), e); });
}

int SaveAllDocumentsOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                 const SZPVindleAllDocumentsOptions& o, int mode)
{
    // document_types and export_options are not part of this record; save_to_xml_for_document_type
    // writes them itself before calling here.
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&] { return s.WriteGuid(e, utf8("unique_id"), o.unique_id, mode); },
                [&] { return s.WriteString(e, utf8("preferred_name"), o.preferred_name, mode); },
                [&] { return SaveDisplayOptionsToXML(s, e, utf8("display_options"), o.display_options, mode); },
                [&] { return SaveReportsOptionsToXML(s, e, utf8("reports_options"), o.reports_options, mode); },
                [&]
                {
                    return SaveSharedDocumentsOptionsToXML(s, e, utf8("shared_options_cache"),
                                                           o.shared_options_cache, mode);
                },
                [&]
                {
                    return SaveIsolationToXML(s, e, utf8("shared_options_isolation"),
                                              o.shared_options_isolation, mode);
                },
                [&]
                {
                    return o.default_file_types_options->save_to_xml(
                        s, utf8("default_file_types_options"), e, mode);
                });
        });
}

int LoadAllDocumentsOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                   SZPVindleAllDocumentsOptions& o)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            // Serves only as the target of the existence test for default_file_types_options; the
            // reader there looks the element up again by name.
            Element present = nullptr;
            return chain(
                [&] { return optional(s.ReadGuid(e, utf8("unique_id"), o.unique_id)); },
                [&] { return optional(s.ReadString(e, utf8("preferred_name"), o.preferred_name)); },
                [&]
                {
                    // Wrapped in required, like shared_options_cache below: a set lacking either
                    // element is refused, while the identity, the reports options and the
                    // isolation may be absent.
                    return required(
                        LoadDisplayOptionsFromXML(s, e, utf8("display_options"), o.display_options));
                },
                [&]
                {
                    return optional(
                        LoadReportsOptionsFromXML(s, e, utf8("reports_options"), o.reports_options));
                },
                [&]
                {
                    return required(LoadSharedDocumentsOptionsFromXML(
                        s, e, utf8("shared_options_cache"), o.shared_options_cache));
                },
                [&]
                {
                    return optional(LoadIsolationFromXML(s, e, utf8("shared_options_isolation"),
                                                         o.shared_options_isolation));
                },
                [&]
                {
                    // An absent element keeps the objects.
                    if (s.GetElement(e, utf8("default_file_types_options"), present) >= 1000)
                        return optional(1116);
                    // The code is returned as it is, through neither required nor optional, so an
                    // element that is present but fails to load reports its own code.
                    return o.default_file_types_options->load_from_xml(
                        s, utf8("default_file_types_options"), e);
                });
        });
}
