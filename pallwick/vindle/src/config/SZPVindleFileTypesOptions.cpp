// User file types: matching, copy, comparison, XML and lookups.
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"

#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"

// Keeps user-defined file types: name patterns tied to a document type, plus an options object
// whose class that type decides. A source is matched first by the patterns, compiled into m_masks
// on first use, and then by the constraints of the options. Code that replaces the patterns
// therefore has to clear the masks. The document type is stored by name and looked up again after
// loading. The lookups at the end turn a file type id into the options to use, falling back to the
// document type's defaults when the chosen file type is gone or no longer fits.
wxIMPLEMENT_DYNAMIC_CLASS(SZPVindleFileTypesOptions, IZPConfigurationObject);

namespace
{
using Element = XmlSerializer::Element;
using ZPXmlItem::chain;
using ZPXmlItem::required;
using ZPXmlItem::utf8;

// Thrown by find_file_type_options for a guid without a shared member and recognised by
// fnResolveFileTypeOptions as its cue to fall back.
constexpr int inconsistency_code = 1003;

// A new object of the options' class assigned from them; null for none.
SZPVindleSpecificFileTypeOptions* clone_options(const SZPVindleSpecificFileTypeOptions* options)
{
    if (!options)
        return nullptr;
    IZPConfigurationObject* copy = ZPConfig::clone_object(*options);
    auto* specific = dynamic_cast<SZPVindleSpecificFileTypeOptions*>(copy);
    // A copy of another class cannot be returned and has no owner, so taking and dropping one
    // reference disposes of it.
    if (!specific && copy)
    {
        copy->add_ref();
        copy->release();
    }
    return specific;
}

// Everything but the active flag, which lets is_subpart_equal ask whether two file types differ
// only in being switched on.
bool same_definition(const SZPVindleFileTypesOptions& a, const SZPVindleFileTypesOptions& b)
{
    if (a.label.compare(b.label) != 0 || a.patterns.compare(b.patterns) != 0 ||
        a.document_type_id.compare(b.document_type_id) != 0 || a.document_type != b.document_type)
        return false;
    const SZPVindleSpecificFileTypeOptions* x = a.options.pointer();
    const SZPVindleSpecificFileTypeOptions* y = b.options.pointer();
    // Two file types without options are equal in this respect; one with and one without are not.
    if (!x || !y)
        return !x && !y;
    // The classes are compared first because the comparison operator of an options class expects
    // an object of its own class.
    return x->GetClassInfo() == y->GetClassInfo() && *x == *y;
}
} // namespace

SZPVindleFileTypesOptions::SZPVindleFileTypesOptions(const SZPVindleFileTypesOptions& other)
    : ZPCounted<IZPConfigurationObject>(other)
{
    copy_from(other);
}

SZPVindleFileTypesOptions& SZPVindleFileTypesOptions::operator=(const SZPVindleFileTypesOptions& other)
{
    // Assigning to itself would needlessly replace the options by a clone and drop the compiled
    // masks.
    if (&other != this)
        copy_from(other);
    return *this;
}

void SZPVindleFileTypesOptions::copy_from(const SZPVindleFileTypesOptions& other)
{
    active = other.active;
    label = other.label;
    patterns = other.patterns;
    document_type_id = other.document_type_id;
    document_type = other.document_type;
    // The options are cloned, so editing them in one file type does not change the other.
    options.set(clone_options(other.options.pointer()));
    // The masks belong to the former patterns; emptied, they are compiled anew by the next
    // matches_source.
    m_masks.Clear();
}

// Replaces the options by new ones of the type's default class, so settings made for the former
// type are lost. Keeps a pointer to type, which must outlive this object.
void SZPVindleFileTypesOptions::set_document_type(const ZPVindleDocumentType& type)
{
    document_type_id = type.get_name();
    document_type = &type;
    SZPVindleSpecificFileTypeOptions* created = nullptr;
    if (const wxClassInfo* info = type.get_default_file_type_options_class())
    {
        IZPConfigurationObject* object = ZPConfig::create_object(info);
        created = dynamic_cast<SZPVindleSpecificFileTypeOptions*>(object);
        if (!created && object)
        {
            object->add_ref();
            object->release();
        }
    }
    // Also done with null, so that a type without an options class does not keep the options of
    // the previous one.
    options.set(created);
}

// Does not look at active; a caller that wants only switched-on file types has to test it.
bool SZPVindleFileTypesOptions::matches_source(SSourceCachedInformation& source) const
{
    // The URL the source is read from.
    const ZPUrlPtr url = source.get_effective_url();
    if (!url)
        return false;
    try
    {
        // Empty masks mean not compiled yet. Patterns that yield no mask are therefore tried again
        // on each call.
        if (m_masks.IsEmpty(CZUBFileMasks::EFiles) && m_masks.IsEmpty(CZUBFileMasks::EFolders))
            m_masks.AddMasks(patterns, true);
        if (!m_masks.Accepts(CZUBFileMasks::EFiles, url->get_path()))
            return false;
    }
    catch (const ZubError&)
    {
        // Patterns that do not compile match nothing.
        ZubError::clear_thread_description();
        return false;
    }
    // Asked only after the path was accepted. Without options the patterns alone decide.
    const SZPVindleSpecificFileTypeOptions* specific = options.pointer();
    return !specific || specific->matches_constraints(source);
}

std::uint64_t SZPVindleFileTypesOptions::get_binary_header_maximal_length() const
{
    return options ? options->get_binary_header_maximal_length() : 0;
}

bool SZPVindleFileTypesOptions::operator==(const IZPConfigurationObject& object) const
{
    const SZPVindleFileTypesOptions& other = of_class<SZPVindleFileTypesOptions>(object);
    return active == other.active && same_definition(*this, other);
}

IZPConfigurationObject& SZPVindleFileTypesOptions::operator=(const IZPConfigurationObject& object)
{
    *this = of_class<SZPVindleFileTypesOptions>(object);
    return IZPConfigurationObject::operator=(object);
}

bool SZPVindleFileTypesOptions::is_subpart_equal(const IZPConfigurationObject& object,
                                                 int part) const
{
    // Part 1 is the definition without the active flag: two file types that differ only in active
    // are equal for part 1 and different for any other part.
    if (part != 1)
        return *this == object;
    return same_definition(*this, of_class<SZPVindleFileTypesOptions>(object));
}

int SZPVindleFileTypesOptions::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                           Element parent, int mode) const
{
    Element e = nullptr;
    int code = serializer.CreateElement(parent, name, e);
    if (code >= 1000)
        return code;
    // The empty name puts the plain members into e itself; the options follow as a child of e.
    code = chain([&] { return SaveFileTypeToXML(serializer, e, ZubDescStr(), *this, mode); },
                 [&] { return options.save_to_xml(serializer, utf8("options"), e, mode); });
    if (code >= 1000)
        return code;
    serializer.CloseCreatedElement(parent, e);
    return 0;
}

int SZPVindleFileTypesOptions::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                             Element parent)
{
    return ZPXmlItem::load_record(
        serializer, parent, name,
        [&](Element e)
        {
            const int code =
                chain([&] { return LoadFileTypeFromXML(serializer, e, ZubDescStr(), *this); },
                      [&] { return options.load_from_xml(serializer, utf8("options"), e); });
            // Cleared before the code is checked, because a failing load may already have replaced
            // the patterns.
            m_masks.Clear();
            if (code >= 1000)
                return code;
            // Only the name is stored. For a name that no document type has, the pointer becomes
            // null and the load still succeeds.
            document_type = ZPVindleDocumentType::find_by_name(document_type_id);
            // A known document type without loaded options gets its default ones, as if it had
            // just been chosen.
            if (!options && document_type)
                set_document_type(*document_type);
            return 0;
        });
}

// The plain members without the options, which save_to_xml adds. None has an XML default, so the
// loading side can require all four.
int SaveFileTypeToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                      const SZPVindleFileTypesOptions& f, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain([&] { return s.WriteBool(e, utf8("active"), f.active, mode); },
                         [&] { return s.WriteString(e, utf8("label"), f.label, mode); },
                         [&] { return s.WriteString(e, utf8("patterns"), f.patterns, mode); },
                         [&]
                         { return s.WriteString(e, utf8("document_type_id"), f.document_type_id, mode); });
        });
}

int LoadFileTypeFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                        SZPVindleFileTypesOptions& f)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&] { return required(s.ReadBool(e, utf8("active"), f.active)); },
                [&] { return required(s.ReadString(e, utf8("label"), f.label)); },
                [&] { return required(s.ReadString(e, utf8("patterns"), f.patterns)); },
                [&] { return required(s.ReadString(e, utf8("document_type_id"), f.document_type_id)); });
        });
}

// A default id asks defaults for the document type's member and passes create on. Any other id is
// looked up in shared by guid, where nothing is created and an unknown guid throws.
ZPConfig::ObjectPtr find_file_type_options(const ZPConfig& shared, const ZPConfig& defaults,
                                           const SZPVindleFileTypeId& id, bool create)
{
    if (id.is_default())
        return defaults.get_member(id.document_type, create);
    ZPConfig::ObjectPtr found = shared.get_member_by_guid(id.file_type);
    if (!found)
        throw ZubError(inconsistency_code);
    return found;
}

ZPConfig::ObjectPtr fnResolveFileTypeOptions(const ZPConfig& shared, const ZPConfig& defaults,
                                             const SZPVindleFileTypeId& id, bool create)
{
    SZPVindleFileTypeId default_id = id;
    // The same document type without a chosen file type, used by both fallbacks below.
    default_id.file_type = ZubGuid(ZubGuid::ENone);
    ZPConfig::ObjectPtr found;
    try
    {
        found = find_file_type_options(shared, defaults, id, create);
    }
    catch (const ZubError& error)
    {
        // A file type deleted since it was chosen: the document type's default.
        if (error.code() != inconsistency_code)
            throw;
        // The error is dealt with here, so its description must not linger for the thread.
        ZubError::clear_thread_description();
        return find_file_type_options(shared, defaults, default_id, create);
    }
    // A shared member is a whole file type, while the caller wants the specific options inside it,
    // as defaults would supply them.
    if (auto* file_type = dynamic_cast<SZPVindleFileTypesOptions*>(found.pointer()))
        found = ZPConfig::ObjectPtr(file_type->options.pointer());
    const ZPVindleDocumentType* type = ZPVindleDocumentType::find_by_name(id.document_type);
    const wxClassInfo* expected = type ? type->get_default_file_type_options_class() : nullptr;
    // Options of another class, for instance after the file type was moved to another document
    // type, would not suit the caller, so the defaults are used. An unknown document type expects
    // no class and ends here too. Default ids skip the test, as the fallback would only repeat
    // their lookup.
    if (!id.is_default() && (!found || found->GetClassInfo() != expected))
        return find_file_type_options(shared, defaults, default_id, create);
    return found;
}
