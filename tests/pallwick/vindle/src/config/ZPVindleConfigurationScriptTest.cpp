// The application's configuration types seen from scripts: member tables, paths, enumerations
// by name, configuration-object and configuration members, constructors.
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"

#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPVDBinaryOptions.h"
#include "tests/support/DocumentTypeDefinition.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchExportOptions.h"
#include "tests/pallwick/common/src/config/ConfigScriptHost.h"

#include <gtest/gtest.h>
#include <wx/gdicmn.h>

using vindle_test::u8;

namespace
{
// Both modules installed, and a text and a folder document type.
struct VindleScriptHost : vindle_test::ConfigScriptHost
{
    // The last argument sets the two types apart: UserFileTypeChecksItsArgument expects 'texts'
    // (false) to be accepted and 'folders' (true) to be refused as a collection comparison type.
    ZPVindleDocumentType texts{vindle_test::document_type_definition("texts", "Text comparison", nullptr,
                               wxCLASSINFO(ZPVDBinaryFileTypeOptions), false)};
    ZPVindleDocumentType folders{vindle_test::document_type_definition("folders", "Folder comparison", nullptr, nullptr,
                                 true)};

    VindleScriptHost()
    {
        // Base class and document types are constructed before this body runs, so the script
        // environment exists when the module is installed into it. A constructor can't hold an
        // ASSERT, which returns from its function, hence the EXPECT.
        EXPECT_EQ(0, ZPVindleConfigurationScript::install(env));
    }
};
} // namespace

TEST(VindleConfigurationScript, EveryMemberTableIsSorted)
{
    int tables = 0;
    // Follows the linked list of registrations without building a host, so the walk needs nothing
    // installed by this test.
    for (auto* r = ZubInterpreter::SNativeTypeRegistration::first(); r; r = r->next)
    {
        const ZubInterpreter::SNativeTypeDesc& d = *r->description;
        // Starting at 1 means a table of no members or one member is compared with nothing but
        // still counted. Starting at 0 would wrap the unsigned index in i - 1.
        for (std::uint32_t i = 1; i < d.member_count; ++i)
        {
            ZubDescStr previous;
            previous = d.members[i - 1].name;
            ZubDescStr current;
            current = d.members[i].name;
            // The order must be strict: a name that appears twice in a table compares as 0 and
            // fails just as a misplaced one does.
            EXPECT_LT(previous.compare(current, 0), 0) << r->name << " at " << i;
        }
        ++tables;
    }
    // An empty list would pass the loop without a single comparison; the floor of ten makes such a
    // run fail.
    EXPECT_GE(tables, 10);
}

TEST(VindleConfigurationScript, ConstructorsGiveDefaultsAndFreshOptionsSets)
{
    VindleScriptHost host;
    // OptionsSet works with and without "new". The fourth line is true because a and b, though
    // both freshly made, are not equal. The blank fifth line is the encoding of new
    // EncodingProperties, which reads as an empty text.
    EXPECT_EQ("script\ntrue\ntrue\ntrue\n\ntrue\nfalse\n",
              host.lines("var a = new OptionsSet(); var b = OptionsSet();\n"
                         "out(a.preferred_name); out(a['isolation.file_types']);\n"
                         "out(a['isolation.filters']); out(!a.equal(b));\n"
                         "var e = new EncodingProperties(); out(e.encoding);\n"
                         "out(e.use_signature);\n"
                         "var s = new SourceDescription(); out(s.output);\n"));
}

TEST(VindleConfigurationScript, UserFileTypeChecksItsArgument)
{
    VindleScriptHost host;
    // No argument and two arguments give the same refusal, and a collection type has its own.
    // Assigning document_type is ignored without an error, so the text after 'binaries' is still
    // "texts", whereas label takes the new value.
    EXPECT_EQ("Error: UserFileType constructor accepts one and only one parameter\n"
              "Error: UserFileType constructor accepts one and only one parameter\n"
              "Error: UserFileType cannot be created for a collection comparison type (e.g. "
              "folders)\n"
              "texts\ntrue\ntexts\nrenamed\n",
              host.lines("out(tryit(function(){ new UserFileType(); }));\n"
                         "out(tryit(function(){ new UserFileType('texts', 'texts'); }));\n"
                         "out(tryit(function(){ new UserFileType('folders'); }));\n"
                         "var t = new UserFileType('texts'); out(t.document_type);\n"
                         "out(t.options != null);\n"
                         "t.document_type = 'binaries'; out(t.document_type);\n"
                         "t.label = 'renamed'; out(t.label);\n"));
}

TEST(VindleConfigurationScript, OptionsSetPathsEnumerationsAndEnumerations)
{
    VindleScriptHost host;
    // The test keeps its own reference, so it can read in C++ what the script wrote and plant
    // values that a script could not.
    ZubSmartPtr<SZPVindleAllDocumentsOptions> set(new SZPVindleAllDocumentsOptions);
    host.set("o", set.pointer());
    // A nested record is not a member in its own right: o.display is undefined, and the whole path
    // 'display.show_margin' is the member name. Enumeration follows the same rule, listing paths
    // but not 'display', and it leaves out unique_id too.
    EXPECT_EQ("undefined\nboolean\ntrue\ntrue\nfalse\nfalse\n",
              host.lines("out(o.display); out(typeof o['display.show_margin']);\n"
                         "var names = {}; for (var p in o) names[p] = true;\n"
                         "out(names['display.show_margin'] === true);\n"
                         "out(names['display.conflict_marker.shape'] === true);\n"
                         "out(names['display'] === true); out(names['unique_id'] === true);\n"));
    EXPECT_EQ("external\nError: invalid value 'sideways'\n",
              host.lines("o['reports.css'] = 'external'; out(o['reports.css']);\n"
                         "out(tryit(function(){ o['reports.css'] = 'sideways'; }));\n"));
    // 'external' is stored as 2, and the refused 'sideways' that followed has not changed it.
    EXPECT_EQ(2, set->reports_options.css);
    set->reports_options.css = 3;
    EXPECT_EQ("internal-coloured\n", host.lines("out(o['reports.css']);"));
    // 7 has no name of its own and reads as 'internal-coloured', the same text as 3. Reading such
    // a value gives a name rather than an error.
    set->reports_options.css = 7;
    EXPECT_EQ("internal-coloured\n", host.lines("out(o['reports.css']);"));
}

// The enumerations whose names are their own types' (role, couple, document format), through
// their descriptions as a member of another record reaches them: a name stores its value, a
// refused name raises 224 "invalid value '$0'" and leaves the field; reading gives the name.
TEST(VindleConfigurationScript, RoleCoupleAndFormatEnumerations)
{
    VindleScriptHost host;
    // The setters and getters are called directly with this stack, without running a script, so a
    // refusal shows up as a return code plus a pending exception on the stack.
    ZubInterpretStack& stack = host.env.stack;
    using ZPVindleConfigurationScript::native_type_couple;
    using ZPVindleConfigurationScript::native_type_role;
    using ZPVindleConfigurationScript::native_type_sub_report_format;
    struct SCase
    {
        const ZubInterpreter::SNativeTypeDesc* type;
        const char* name;
        std::int32_t stored; // -1: refused
    };
    // Matching is exact and case-sensitive: "Left" and "HTML" are refused. "-unused-" is refused
    // as well although role value 4 reads as that text, and "unknown" although unnamed formats
    // read as that, so these texts can be read but not written back.
    const SCase cases[] = {
        {&native_type_role, "left", 0},
        {&native_type_role, "right", 1},
        {&native_type_role, "ancestor", 2},
        {&native_type_role, "result", 3},
        {&native_type_role, "undefined", 5},
        {&native_type_role, "-unused-", -1},
        {&native_type_role, "Left", -1},
        {&native_type_role, "", -1},
        {&native_type_couple, "ancestor-left", 0},
        {&native_type_couple, "ancestor-right", 1},
        {&native_type_couple, "left-right", 2},
        {&native_type_couple, "left-ancestor", -1},
        {&native_type_sub_report_format, "result", 0},
        {&native_type_sub_report_format, "status", 1},
        {&native_type_sub_report_format, "template", 2},
        {&native_type_sub_report_format, "unixpatch", 3},
        {&native_type_sub_report_format, "xml", 4},
        {&native_type_sub_report_format, "html", 5},
        {&native_type_sub_report_format, "unknown", -1},
        {&native_type_sub_report_format, "HTML", -1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // 42 is not a value stored by a case of the table, so finding it afterwards proves that a
        // refused name did not touch the field.
        std::int32_t field = 42;
        ZubVariant text;
        text.set_string(u8(c.name));
        const RuntimeError error = c.type->setter(stack, &field, text, nullptr, ZubDescStr());
        if (c.stored < 0)
        {
            EXPECT_NE(0, error);
            EXPECT_EQ(42, field);
            // The pending exception is an Error object named "Error" (class 224).
            const ZubVariant pending = stack.get_pending_exception();
            // This must be an ASSERT, because the lines below take the object out of the variant
            // and read its members.
            ASSERT_EQ(zvt_object, pending.get_type());
            SZubSOI name_id, message_id;
            name_id.assign(u8("name"));
            message_id.assign(u8("message"));
            ZubDescStr name, message;
            EXPECT_EQ(0, ZubScriptableObject::get_member_as_string(pending.get_object(), name_id,
                                                                   stack, name, false));
            EXPECT_EQ(0, ZubScriptableObject::get_member_as_string(pending.get_object(), message_id,
                                                                   stack, message, false));
            EXPECT_EQ("Error", vindle_test::str(name));
            // The refused text is quoted as given, so the empty name yields "invalid value ''".
            EXPECT_EQ("invalid value '" + std::string(c.name) + "'", vindle_test::str(message));
            // The cases share one stack. Left in place, this exception would still be pending when
            // the next case runs.
            stack.clear_pending_exception();
            continue;
        }
        ASSERT_EQ(0, error);
        EXPECT_EQ(c.stored, field);
        // The way back: reading the stored number must give the name it was written with, so
        // "ancestor" goes in as 2 and comes out as "ancestor".
        ZubVariant back;
        ASSERT_EQ(0, c.type->getter(stack, &field, back, zvt_undefined, nullptr, ZubDescStr()));
        ASSERT_EQ(zvt_string, back.get_type());
        EXPECT_EQ(c.name, vindle_test::str(back.get_string()));
    }
    // Values outside the tables read as the types name them.
    const std::pair<const ZubInterpreter::SNativeTypeDesc*, std::pair<std::int32_t, const char*>>
        outside[] = {{&native_type_role, {4, "-unused-"}},
                     {&native_type_role, {6, ""}},
                     {&native_type_role, {-1, ""}},
                     {&native_type_couple, {4, ""}},
                     {&native_type_sub_report_format, {9, "unknown"}},
                     {&native_type_sub_report_format, {7, "unknown"}},
                     {&native_type_sub_report_format, {-3, "unknown"}}};
    // Reading does not fail for these numbers: the getter returns 0 and supplies a text. Role 6
    // gives an empty text, while document formats 7, 9 and -3 give "unknown".
    for (const auto& [type, entry] : outside)
    {
        ZubVariant back;
        ASSERT_EQ(0, type->getter(stack, &entry.first, back, zvt_undefined, nullptr, ZubDescStr()));
        EXPECT_EQ(entry.second, vindle_test::str(back.get_string())) << entry.first;
    }
}

TEST(VindleConfigurationScript, ConfigurationObjectMembersAreLiveAndAssignedInPlace)
{
    VindleScriptHost host;
    ZubSmartPtr<SSourceDescription> source(new SSourceDescription);
    // Remembers the address of the encoding object before scripts assign to the member, to compare
    // with at the end. The pointer holds no reference; the source keeps the object alive.
    SEncodingProperties* loading = source->loading_encoding.pointer();
    host.set("s", source.pointer());
    // The first write goes through to the live object. Assigning e then copies its values into
    // that object, which also turns use_signature back to true because e has it by default. The
    // number 1 is refused with a TypeError that has no message.
    EXPECT_EQ("false\nfalse\nTypeError: \n",
              host.lines("s.loading_encoding.use_signature = false;\n"
                         "out(s.loading_encoding.use_signature);\n"
                         "var e = new EncodingProperties(); e.allow_approximations = false;\n"
                         "e.keep_coherent_signatures = false; s.loading_encoding = e;\n"
                         "out(s.loading_encoding.keep_coherent_signatures);\n"
                         "out(tryit(function(){ s.loading_encoding = 1; }));\n"));
    // A configuration object of another class is refused by the member's own class check.
    EXPECT_EQ("TypeError\n", host.lines("out(tryname(function(){ s.loading_encoding = new "
                                        "SourceDescription(); }));\n"));
    EXPECT_EQ(loading, source->loading_encoding.pointer()); // same identity
    EXPECT_FALSE(loading->keep_coherent_signatures);
    EXPECT_TRUE(loading->use_signature); // copied from the new object's default

    // With true as the second argument the state reaches the two encoding objects as well, which
    // is why the script's write one level down is refused. Lifting it passes the same argument, so
    // both are released again.
    source->set_read_only(true, true);
    EXPECT_TRUE(source->loading_encoding->is_read_only());
    EXPECT_TRUE(source->saving_encoding->is_read_only());
    EXPECT_EQ("Error: trying to modify read-only object\n",
              host.lines("out(tryit(function(){ s.loading_encoding.use_signature = false; }));\n"));
    source->set_read_only(false, true);
    EXPECT_FALSE(source->loading_encoding->is_read_only());
    EXPECT_FALSE(source->saving_encoding->is_read_only());
}

TEST(VindleConfigurationScript, ConfigurationMembersTakeOnlyConfigurations)
{
    VindleScriptHost host;
    ZubSmartPtr<SZPVindleAllDocumentsOptions> set(new SZPVindleAllDocumentsOptions);
    ZubSmartPtr<SZPVindleAllDocumentsOptions> other(new SZPVindleAllDocumentsOptions);
    // Gives the other set one file types entry, so that a length of 1 after the assignment can
    // have come from nowhere else.
    other->shared_options_cache.file_types_options.set_member(u8("0"),
                                                              new SZPVindleFileTypesOptions);
    host.set("o", set.pointer());
    host.set("p", other.pointer());
    EXPECT_EQ("TypeError: \nTypeError: \n1\n",
              host.lines("out(tryit(function(){ o.typed = 3; }));\n"
                         "out(tryit(function(){ o.file_types = 'x'; }));\n"
                         "o.file_types = p.file_types; out(o.file_types.length);\n"));
    // The entry arrived in the set's own C++ member, so the assignment filled the embedded
    // configuration and did not just change what the script sees.
    EXPECT_EQ(1, set->shared_options_cache.file_types_options.count());

    // False as the second argument is enough here, since preferred_name is a member of the set
    // itself.
    set->set_read_only(true, false);
    EXPECT_EQ("Error: trying to modify read-only object\n",
              host.lines("out(tryit(function(){ o.preferred_name = 'x'; }));\n"));
}

TEST(VindleConfigurationScript, EmbeddedMembersKeepTheirOwnerAlive)
{
    ZubSmartPtr<SZPVindleAllDocumentsOptions> set(new SZPVindleAllDocumentsOptions);
    {
        VindleScriptHost host;
        host.set("o", set.pointer());
        // f and t are parts of the set, not objects of their own, so holding one of them has to
        // hold the set.
        EXPECT_EQ("0\n", host.lines("var f = o.file_types; var t = o.typed; out(f.length);"));
        // The embedded members count on the set: the script's references are the set's.
        EXPECT_GT(set->get_ref_count(), 1);
        // From here the script's o, f and t are what keeps the set. The collection that follows
        // must leave it alone, and f.length is read again to prove it.
        set = nullptr;
        host.env.heap->collect_garbage();
        EXPECT_EQ("0\n", host.lines("out(f.length); f = null; t = null; o = null;"));
        // With the three variables cleared, this collection can give up the set while the host
        // still exists, rather than at the end of the block.
        host.env.heap->collect_garbage();
    }
}

// "url" of a source description: the live URL object (null without one); a text goes through
// the "URL" constructor, a URL object is shared, null clears it, a refused value leaves it.
TEST(VindleConfigurationScript, SourceDescriptionUrlIsAScriptUrl)
{
    // Done before the host runs scripts that turn texts such as '/x/a.txt' into URL objects of the
    // local file system.
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                           &fnDestroyLocalFileSystemPlugin);
    VindleScriptHost host;
    ZubSmartPtr<SSourceDescription> source(new SSourceDescription);
    ZubSmartPtr<SSourceDescription> other(new SSourceDescription);
    other->url = ZPUrlPtr(new IZPFileSystemDCUrl(u8("/x/b.txt")));
    host.set("s", source.pointer());
    host.set("t", other.pointer());
    // The names are collected while url is still null, so enumeration lists the member whether or
    // not it has a value.
    EXPECT_EQ("null\ntrue\n/x/a.txt\n",
              host.lines("out(s.url); var names = {}; for (var p in s) names[p] = true;\n"
                         "out(names.url === true);\n"
                         "s.url = '/x/a.txt'; out(s.url.path);\n"));
    ASSERT_TRUE(source->url);
    EXPECT_EQ("/x/a.txt", vindle_test::str(source->url->get_path()));

    EXPECT_EQ("true\n", host.lines("s.url = t.url; out(s.url === t.url);\n"));
    // Both descriptions now hold the same URL object, not equal copies, which is also why the
    // script's === comparison gives true.
    EXPECT_EQ(other->url.pointer(), source->url.pointer());

    // A value the constructor refuses leaves the member.
    EXPECT_EQ("Error: empty url string\n", host.lines("out(tryit(function(){ s.url = ''; }));\n"));
    EXPECT_EQ(other->url.pointer(), source->url.pointer());

    EXPECT_EQ("null\n", host.lines("s.url = null; out(s.url);\n"));
    EXPECT_FALSE(source->url);
    // The URL is set again first, so that undefined has something to clear; after the previous
    // step the member was already null.
    EXPECT_EQ("null\n", host.lines("s.url = t.url; s.url = undefined; out(s.url);\n"));
    EXPECT_FALSE(source->url);

    source->set_read_only(true, false);
    EXPECT_EQ("Error: trying to modify read-only object\n",
              host.lines("out(tryit(function(){ s.url = '/x/c.txt'; }));\n"));
    // The member was null before the read-only state was set, so it would hold a URL now if the
    // refused write had stored one.
    EXPECT_FALSE(source->url);
}

// The output-location record, as the patch export options' "to" shows it: the access mode by
// name and the live source description.
TEST(VindleConfigurationScript, OutputLocationRecord)
{
    VindleScriptHost host;
    ZubSmartPtr<ZPVindleDocumentUnixPatchExportOptions> options(
        new ZPVindleDocumentUnixPatchExportOptions);
    host.set("p", options.pointer());
    // As with other nested records, p.to is undefined and its fields are reached by path. The
    // refused 'printer' leaves 'clipboard' in place, and the title is written through the live
    // description.
    EXPECT_EQ("url\nclipboard\nError: invalid value 'printer'\nclipboard\nundefined\nr\n",
              host.lines("out(p['to.access_mode']); p['to.access_mode'] = 'clipboard';\n"
                         "out(p['to.access_mode']);\n"
                         "out(tryit(function(){ p['to.access_mode'] = 'printer'; }));\n"
                         "out(p['to.access_mode']); out(p.to);\n"
                         "p['to.location'].title = 'r'; out(p['to.location'].title);\n"));
    // 'clipboard' is stored as 1, and the title below is found on the C++ description, so the
    // script worked on the record's own object and not on a copy.
    EXPECT_EQ(1, options->location.access_mode);
    EXPECT_EQ("r", vindle_test::str(options->location.location->title));
    // 3 is none of the names' values here and reads as 'url', the name a fresh record starts with.
    options->location.access_mode = 3;
    EXPECT_EQ("url\n", host.lines("out(p['to.access_mode']);"));
    EXPECT_EQ("TypeError: \n", host.lines("out(tryit(function(){ p['to.location'] = 2; }));"));
}

namespace
{
// A holder of one point, standing for the image options' limits.
class ZPPointHolder : public ZPCounted<IZPConfigurationObject>
{
public:
    // Width and height differ so that swapped coordinates would show: 640 must come back as 'p.x'
    // and 480 as 'p.y'.
    wxSize p{640, 480};

    // Saving and loading report success without doing anything, since the point test works through
    // scripts and copies, not through XML.
    int save_to_xml(XmlSerializer&, const ZubDescStr&, Element, int) const override { return 0; }
    int load_from_xml(XmlSerializer&, const ZubDescStr&, Element) override { return 0; }
    bool operator==(const IZPConfigurationObject& other) const override
    {
        return p == of_class<ZPPointHolder>(other).p;
    }
    // Copies the point first, then leaves the base class to assign its own state and return the
    // result. A member added to this class must be copied here and compared in operator==.
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override
    {
        p = of_class<ZPPointHolder>(other).p;
        return IZPConfigurationObject::operator=(other);
    }
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    // The address must be that of the ZPPointHolder itself, because the member table stores the
    // offset of p from there. The const is cast away since scripts also write through this
    // pointer.
    void* get_native_type_ptr() const override { return const_cast<ZPPointHolder*>(this); }

    // The wxWidgets class macros need a default constructor to create the object by its class; the
    // initializer of p keeps the implicit one available.
    wxDECLARE_DYNAMIC_CLASS(ZPPointHolder);
};
wxIMPLEMENT_DYNAMIC_CLASS(ZPPointHolder, IZPConfigurationObject);

// One entry is enough for both coordinates: p is described by the point type, whose own x and y
// make the paths 'p.x' and 'p.y'.
const ZubInterpreter::SNativeMemberDesc point_holder_members[] = {
    {zub_static_str("p"), ZubInterpreter::native_offset(&ZPPointHolder::p),
     &ZPVindleConfigurationScript::native_type_point, false, false},
};
// Takes setter and getter from the common configuration object type, so the holder is handled like
// other configuration objects and adds just its member table. The 1 is the length of that table
// and must grow with it.
const ZubInterpreter::SNativeTypeDesc point_holder_description = {
    ZPConfigurationScript::native_type_configuration_object.setter,
    ZPConfigurationScript::native_type_configuration_object.getter,
    nullptr,
    point_holder_members,
    1,
    false};

// Defined after the tables because they need the complete class for the offset of p, while the
// class can do with the declaration.
const ZubInterpreter::SNativeTypeDesc* ZPPointHolder::get_native_type_description() const
{
    return &point_holder_description;
}
} // namespace

// The point record: "x" and "y" read and write the size's width and height through paths;
// enumeration lists the two paths, not the record.
TEST(VindleConfigurationScript, PointRecord)
{
    VindleScriptHost host;
    ZubSmartPtr<ZPPointHolder> holder(new ZPPointHolder);
    host.set("h", holder.pointer());
    EXPECT_EQ("640 480 undefined\n",
              host.lines("out([h['p.x'], h['p.y'], String(h.p)].join(' '));"));
    // The names are sorted before joining, so the test does not depend on the order of
    // enumeration.
    EXPECT_EQ("p.x,p.y\n", host.lines("var names = []; for (var k in h) names.push(k);"
                                      " out(names.sort().join());"));
    // A negative number is kept, and a text is converted and cut to a whole number: '12.9' becomes
    // 12, not 13.
    EXPECT_EQ("-5 12\n", host.lines("h['p.x'] = -5; h['p.y'] = '12.9'; out(h['p.x'] + ' ' +"
                                    " h['p.y']);"));
    EXPECT_EQ(wxSize(-5, 12), holder->p);
    // A copy carries the point; the read-only holder refuses the write.
    EXPECT_EQ("-5\n", host.lines("var c = h.clone(); out(c['p.x']);"));
    // Made read-only after the copy was taken. The second -5 shows that the refused write of 1
    // left the width as it was.
    holder->set_read_only(true, false);
    EXPECT_EQ("Error: trying to modify read-only object\n-5\n",
              host.lines("out(tryit(function(){ h['p.x'] = 1; })); out(h['p.x']);"));
}
