// The element layout of "mergeworkspacesnsessions.xml": every scalar an attribute written
// in every mode, every attribute but "class" mandatory when reading.
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/config/ZPVindleWorkspacesSessions.h"

using ZPXmlItem::chain;
using ZPXmlItem::required;
using ZPXmlItem::utf8;
using Element = XmlSerializer::Element;

namespace
{
// Shared by the savers and loaders of all three lists (entries, workspaces, sessions), so both
// directions use the same element name. Changing it makes the loaders look for another name than
// existing files contain. The static lives until the program ends, so the returned reference stays
// valid.
const ZubDescStr& item_name()
{
    static const ZubDescStr name = utf8("item");
    return name;
}
} // namespace

// Stores only the history entry, not the template it refers to. file_key is the link:
// get_session_file_path turns it into the template's file name, so it has to come back from the
// file unchanged.
int SaveToXMLObject(XmlSerializer& s, Element parent, const ZubDescStr& name,
                    const SZPVindleSessionMetadata& value, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            // The steps capture e and value by reference. That holds because chain returns the
            // final code itself, so the steps have run before either goes out of scope.
            return chain(
                [&] {
                    return s.WriteString(e, utf8("document_type_id"), value.document_type_id, mode);
                },
                [&] { return s.WriteDateTime(e, utf8("last_use"), value.last_use, mode); },
                [&] { return s.WriteGuid(e, utf8("file_key"), value.file_key, mode); },
                [&] { return s.WriteString(e, utf8("title"), value.title, mode); },
                [&] { return s.WriteGuid(e, utf8("session_key"), value.session_key, mode); });
        });
}

// Mirrors the saver above: names and value kinds must match it pair by pair. Because each
// attribute is mandatory, adding one here makes files written before that change fail with 1090.
int LoadFromXMLObject(XmlSerializer& s, Element parent, const ZubDescStr& name,
                      SZPVindleSessionMetadata& value)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&] {
                    return required(
                        s.ReadString(e, utf8("document_type_id"), value.document_type_id));
                },
                [&] { return required(s.ReadDateTime(e, utf8("last_use"), value.last_use)); },
                [&] { return required(s.ReadGuid(e, utf8("file_key"), value.file_key)); },
                [&] { return required(s.ReadString(e, utf8("title"), value.title)); },
                [&] { return required(s.ReadGuid(e, utf8("session_key"), value.session_key)); });
        });
}

// Writes the three forms an entry can take one after another, without testing which one is in use
// and without storing a kind. After loading, the kind follows from the content alone: a
// session_key other than none means a recorded session, a set crv a saved comparison, a set source
// a single item.
int SaveToXMLObject(XmlSerializer& s, Element parent, const ZubDescStr& name,
                    const SZPVindleWorkspaceEntry& value, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain([&]
                         { return s.WriteGuid(e, utf8("session_key"), value.session_key, mode); },
                         [&] { return value.crv.save_to_xml(s, utf8("crv"), e, mode); },
                         [&]
                         {
                             // The fields inherited from SZPVindleWorkspaceEntrySingle get a
                             // nested element of their own, which keeps this document_type_id
                             // apart from the attributes of the entry itself.
                             return ZPXmlItem::save_record(
                                 s, e, utf8("single_item_session"),
                                 [&](Element single)
                                 {
                                     return chain(
                                         [&] {
                                             return s.WriteString(single, utf8("document_type_id"),
                                                                  value.document_type_id, mode);
                                         },
                                         [&] {
                                             return s.WriteString(single, utf8("options_set"),
                                                                  value.options_set, mode);
                                         },
                                         [&] {
                                             // Called for every entry, so one that holds a
                                             // recorded session passes its empty source through
                                             // here too. The value classes take the name before
                                             // the parent, the reverse of the free functions.
                                             return value.source->save_to_xml(s, utf8("source"),
                                                                              single, mode);
                                         });
                                 });
                         });
        });
}

// Reads the same three parts in the order they were saved and fills value in place, so a failure
// in a later part leaves the earlier ones already set.
int LoadFromXMLObject(XmlSerializer& s, Element parent, const ZubDescStr& name,
                      SZPVindleWorkspaceEntry& value)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&] { return required(s.ReadGuid(e, utf8("session_key"), value.session_key)); },
                [&] { return value.crv.load_from_xml(s, utf8("crv"), e); },
                [&]
                {
                    // The nested element is mandatory for every kind of entry. One with only a
                    // session_key still needs single_item_session with its attributes, which is
                    // why the saver writes it unconditionally.
                    return required(ZPXmlItem::load_record(
                        s, e, utf8("single_item_session"),
                        [&](Element single)
                        {
                            return chain(
                                [&] {
                                    return required(s.ReadString(single, utf8("document_type_id"),
                                                                 value.document_type_id));
                                },
                                [&] {
                                    return required(s.ReadString(single, utf8("options_set"),
                                                                 value.options_set));
                                },
                                [&] {
                                    return required(
                                        value.source->load_from_xml(s, utf8("source"), single));
                                });
                        }));
                });
        });
}

// A workspace is its name plus a nested list. The list overload reaches the entry functions above
// through ZPXmlValueForm, so a new element type needs a specialization in the header before it can
// be listed this way.
int SaveToXMLObject(XmlSerializer& s, Element parent, const ZubDescStr& name,
                    const SZPVindleWorkspace& value, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain([&] { return s.WriteString(e, utf8("name"), value.name, mode); },
                         [&] {
                             return SaveToXMLObject(s, e, utf8("entries"), value.entries, mode,
                                                    item_name());
                         });
        });
}

// Handles one workspace at a time and therefore cannot compare its name with those of the others
// in the store.
int LoadFromXMLObject(XmlSerializer& s, Element parent, const ZubDescStr& name,
                      SZPVindleWorkspace& value)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&] { return required(s.ReadString(e, utf8("name"), value.name)); }, [&]
                { return LoadFromXMLObject(s, e, utf8("entries"), value.entries, item_name()); });
        });
}

// Four members go to the file. current_workspace is left out, so a reloaded store knows the
// workspace last saved into but not the one that was in use.
int ZPVindleWorkspacesSessions::save_to_xml(XmlSerializer& s, Element parent, int mode) const
{
    return ZPXmlItem::save_record(
        s, parent, utf8("workspaces-and-sessions"),
        [&](Element e)
        {
            return chain(
                [&] { return s.WriteInt(e, utf8("version"), version, mode); },
                [&] {
                    return s.WriteString(e, utf8("last_saved_workspace"), last_saved_workspace,
                                         mode);
                },
                [&] {
                    return SaveToXMLObject(s, e, utf8("workspaces"), workspaces, mode, item_name());
                },
                [&]
                { return SaveToXMLObject(s, e, utf8("sessions"), sessions, mode, item_name()); });
        });
}

// Reads straight into the live members, with no temporary copy and no rollback. For example, if
// version reads as 2 and last_saved_workspace is missing, the result is 1090 and version remains
// 2.
int ZPVindleWorkspacesSessions::load_from_xml(XmlSerializer& s, Element parent)
{
    // The record's code is returned without required, unlike the nested single_item_session. A
    // missing root thus stays distinguishable (1116) from a missing value inside it (1090), and
    // load passes that difference on to its caller.
    return ZPXmlItem::load_record(
        s, parent, utf8("workspaces-and-sessions"),
        [&](Element e)
        {
            return chain(
                [&] { return required(s.ReadInt(e, utf8("version"), version)); },
                [&] {
                    return required(
                        s.ReadString(e, utf8("last_saved_workspace"), last_saved_workspace));
                },
                [&]
                { return LoadFromXMLObject(s, e, utf8("workspaces"), workspaces, item_name()); },
                [&] { return LoadFromXMLObject(s, e, utf8("sessions"), sessions, item_name()); });
        });
}
