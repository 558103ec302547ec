// The file system seen from scripts, over a fresh temporary folder on the real disk: URL
// objects, metadata objects, the "VFS" functions checked against GNU coreutils, grep, iconv
// and xxd, the module's one-time registration, and the URI components of script objects.
#include "pallwick/common/src/vfs/ZPVFSScript.h"

#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "pallwick/common/src/remote/NQUri.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItemMetadataScripter.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/common/src/vfs/local/IZPFileSystemDCFileSystemItem.h"
#include "tests/Zub/zublib/script/ScriptHost.h"
#include "tests/pallwick/common/src/vfs/ZPVFSScriptHost.h"
#include "tests/pallwick/common/src/vfs/ZPTestMemoryFileSystem.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vindle_test;
using ::testing::HasSubstr;
using Record = IZPDCFileSystemItem::SFileMetaData;
using Scripter = IZPDCFileSystemItem::MetadataScripter;

namespace
{
// Runs short scripts in one process-wide scripting environment against a fresh folder on the real
// disk, and compares what they print through `out` with expected text. The usual way in is
// lines(), which wraps a script in a function and returns its output or a "failed: " text. Some
// tests first put native values into the global object, so that script and C++ work on the same
// object. Effects on files are checked from outside the module, with std::filesystem or
// command-line tools. Since the environment outlives each test, pending exceptions, global names
// and dropped URLs carry over unless a test clears them.
VfsScriptHost& host()
{
    return vfs_script_host();
}

class VfsScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With a null buffer realpath allocates the result, which free() below returns. Links in
        // the temporary folder's own path are resolved, so `root` can be compared as text with the
        // paths that scripts print.
        char* resolved = ::realpath(dir.path.c_str(), nullptr);
        root = resolved;
        std::free(resolved);
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        // The field starts at -1 and turns 0 once the module is registered. A failure here makes
        // the test body be skipped.
        ASSERT_EQ(0, host().registration);
    }
    void TearDown() override
    {
        // Temporary URLs the scripts dropped delete their items now.
        host().env.heap->collect_garbage();
        // Must follow the collection: the URLs it releases may still need their file system in
        // order to delete their items.
        IZPDCFileSystemPlugin::uninstall_all();
    }

    // Runs the script inside a function (nothing stays global) with `root` defined and
    // tryit(f): f's value as text, or "<error name>: <message>". Its `out` lines.
    std::string lines(const std::string& body)
    {
        // `tryit` stands outside the wrapping function, so each call declares it again as a
        // global. The body's own variables stay local, but an assignment to an undeclared name,
        // such as `uri = {...}`, reaches the global object, and some tests rely on that.
        static const char* prelude = "function tryit(f) { try { return String(f()); } catch (e) {"
                                     " return e.name + ': ' + e.message; } }\n";
        VfsScriptHost& h = host();
        // The host is shared by the whole run, so the output of the previous script would
        // otherwise come first.
        h.output.clear();
        const SZubInterpretResult result =
            h.run(std::string(prelude) + "(function () { var root = " + quoted(root) + ";\n" +
                  body + "\n})();");
        // The exception's text is returned as if it were output, so a comparison with "" fails and
        // shows the reason.
        if (result.status != 0)
            return "failed: " + script_test::utf8(result.exception_text);
        return h.output;
    }
    // Makes a single-quoted script literal by escaping quotes and backslashes: it's becomes
    // 'it\'s'. Line breaks aren't escaped, so the text must not hold one.
    static std::string quoted(const std::string& text)
    {
        std::string out = "'";
        for (char c : text)
            out += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        return out + "'";
    }
    std::string path(const std::string& name) const { return root + "/" + name; }
    std::string stat_of(const std::string& format, const std::string& name) const
    {
        return run("stat -c " + format + " " + shell_quoted(path(name)));
    }

    TempDir dir;
    std::string root;
};
} // namespace

TEST_F(VfsScript, ConstructorChecksItsArguments)
{
    write_file(path("f"), "x");
    // An explicit undefined as second argument counts as absent, while 5 is refused. The message
    // numbers arguments from zero, so "parameter 1" is the second one. URL gives a usable object
    // with or without `new`, and URL.edit under the silent user interface returns undefined and
    // leaves the URL as it was.
    EXPECT_EQ("Error: empty url string\n"
              "true false false\n"
              "TypeError: parameter 1 when present, should be an Object\n"
              "true\n"
              "true true\n"
              "undefined " +
                  root + "/f\n",
              lines("out(tryit(function () { return URL(''); }));\n"
                    "var p = URL(root + '/f', {read_only: true}).properties;\n"
                    "out([p.read_only, p.auto_delete, p.no_mru].join(' '));\n"
                    "out(tryit(function () { return URL(root + '/f', 5); }));\n"
                    "out(URL(root + '/f', undefined).path == root + '/f');\n"
                    "var n = new URL(root + '/f');\n"
                    "out((n instanceof URL) + ' ' + (n.path == URL(root + '/f').path));\n"
                    "var u = URL(root + '/f');\n"
                    "out(URL.edit(u, 'x') + ' ' + u.path);"));
}

TEST_F(VfsScript, UrlMembersAndMethods)
{
    const std::string d = path("x");
    // The folder has to exist, because is_target_folder is expected to be true.
    std::filesystem::create_directories(d);
    // Assigning to `path` is ignored without an error, and `delete` gives false. compose walks
    // step by step: from root/x, "a/../../b" goes to root/x/a, root/x, root and root/b, while ".."
    // from "/" has nowhere to go and throws. `contains` is strict, so a URL doesn't contain
    // itself. The final 0 shows that for-in finds no members on a URL.
    EXPECT_EQ("true\nfile://" + d +
                  "\n"
                  "true\n"
                  "path=" +
                  d +
                  " scheme=file server= port= query= fragment= user= password= "
                  "auto_delete=false no_mru=false read_only=false\n"
                  "unchanged false false\n" +
                  d + "\n" + root +
                  "/b\n"
                  "Error: could not compose steps .. to path /, leading to wrong path.\n"
                  "true false false\n"
                  "true\n"
                  "0\n",
              lines("var u = URL(" + quoted(d) +
                    ");\n"
                    "out(u.title == u.editable_path);\n"
                    "out(u.browser_path);\n"
                    "out(u.properties === u.properties);\n"
                    "var p = u.properties, names = ['path', 'scheme', 'server', 'port', 'query',"
                    " 'fragment', 'user', 'password', 'auto_delete', 'no_mru', 'read_only'];\n"
                    "var shown = []; for (var i = 0; i < names.length; ++i) shown.push(names[i] + "
                    "'=' + p[names[i]]);\n"
                    "out(shown.join(' '));\n"
                    "u.path = 'other';\n"
                    "out((u.path == " +
                    quoted(d) +
                    " ? 'unchanged' : u.path) + ' ' +"
                    " (delete u.path) + ' ' + (delete u.properties));\n"
                    "out(u.toString());\n"
                    "out(u.compose('a/../../b').path);\n"
                    "out(tryit(function () { return URL('/').compose('..'); }).split('\\n')[0]);\n"
                    "out([u.contains(URL(" +
                    quoted(d + "/y") +
                    ")), u.contains(undefined),"
                    " u.contains(u)].join(' '));\n"
                    "out(u.is_target_folder());\n"
                    "var all = []; for (var k in u) all.push(k);\n"
                    "out(all.length);"));
}

TEST_F(VfsScript, PropertiesLiveAsLongAsTheirUrl)
{
    // A URL held natively outlives its script side; the properties object does not: once
    // the heap released the URL, the next script sees a new properties object.
    VfsScriptHost& h = host();
    ZPUrlPtr held = IZPDCFileSystemPlugin::make_url(u8s(root));
    SZubSOI id;
    id.assign(u8s("held"));
    // Puts the same native URL under the global name "held"; it is called again after the
    // collection to give the URL a new script side.
    const auto expose = [&]
    {
        ZubVariant value;
        fnMakeVfsScriptValue(h.env.stack, held.pointer(), value);
        ASSERT_EQ(
            0, ZubScriptableObject::put_member(h.env.get_global_object(), id, h.env.stack, value));
    };
    expose();
    // The loop makes a hundred other URLs with properties objects, so the heap has work to do
    // between setting the mark and reading it; the mark must survive because `held` is still
    // reachable.
    EXPECT_EQ("x\n", lines("held.properties.mark = 'x';"
                           " for (var i = 0; i < 100; ++i) URL(root + '/' + i).properties;"
                           " out(held.properties.mark);"));
    EXPECT_NE(nullptr, held->properties_object);
    // Without this the global object would keep the script side reachable, and the collection
    // below couldn't release it.
    ASSERT_EQ("", lines("held = undefined;"));
    h.env.heap->collect_garbage();
    EXPECT_EQ(nullptr, held->properties_object);
    // Only the native pointer is left, so the heap has given back its own reference.
    EXPECT_EQ(1, held->get_ref_count());
    expose();
    EXPECT_EQ("undefined " + root + "\n", lines("out(held.properties.mark + ' ' + held.path);"));
}

TEST_F(VfsScript, ScriptValuesToUrls)
{
    VfsScriptHost& h = host();
    ZPUrlPtr target = IZPDCFileSystemPlugin::make_url(u8s(root));
    ZubVariant text;
    text.set_string(u8s(root + "/t"));
    // Text is turned into a new URL that replaces the one in `target`.
    EXPECT_EQ(0, IZPDCVFSUrl::assign_from_variant(h.env.stack, target, text));
    EXPECT_EQ(root + "/t", str8(target->get_path()));
    // A failing conversion leaves the target as it was.
    ZubVariant empty;
    empty.set_string(u8s(""));
    EXPECT_EQ(sst_exception_pending, IZPDCVFSUrl::assign_from_variant(h.env.stack, target, empty));
    // The failed conversion leaves its exception on the shared stack, where it would disturb the
    // scripts that run next.
    h.env.stack.clear_pending_exception();
    EXPECT_EQ(root + "/t", str8(target->get_path()));
    ZubVariant undefined;
    undefined.set_undefined();
    // Undefined isn't an error: it gives 0 and empties the target.
    EXPECT_EQ(0, IZPDCVFSUrl::assign_from_variant(h.env.stack, target, undefined));
    EXPECT_FALSE(target);
    // Objects other than URLs go to the constructor as well.
    write_file(path("o"), "");
    // The object isn't a URL, so its toString supplies the text from which the URL is made.
    EXPECT_EQ("o\n", lines("out(VFS.stat({toString: function () { return root + '/o'; }}).name);"));
}

TEST_F(VfsScript, LocalPluginReadsThePathOfAScriptObject)
{
    VfsScriptHost& h = host();
    ZubIGCVariant object(&h.env.stack);
    ASSERT_EQ(0, h.env.heap->create_object(object.value));
    ZubVariant value;
    value.set_string(u8s("/d/a%20b"));
    SZubSOI id;
    id.assign(u8s("path"));
    ASSERT_EQ(0,
              ZubScriptableObject::put_member(object.value.get_object(), id, h.env.stack, value));
    ZPUrlPtr url;
    ZubError error;
    // The text and the object disagree here, and the object's `path` wins. It is also unescaped,
    // so "/d/a%20b" becomes "/d/a b"; "/elsewhere" is not used.
    ASSERT_TRUE(fnGetLocalFileSystemCollector().handles_url(
        u8s("file:///elsewhere"), IZPDCVFSUrl::SFlags(), error, &url, object.value.get_object()));
    ASSERT_TRUE(url);
    EXPECT_EQ("/d/a b", str8(url->get_path()));
}

TEST_F(VfsScript, MetadataMembersFollowPresence)
{
    VfsScriptHost& h = host();
    Record empty_record;
    // Only the path is flagged as present, so `size` and `hidden` must read as undefined and not
    // as the record's default values.
    empty_record.flags = Record::present_path;
    empty_record.path = u8s("/d/name.tar.gz");
    Record deleted;
    // With the deleted flag present and set, the script sees `present` as false but can still read
    // the name.
    deleted.flags = Record::present_deleted | Record::present_path;
    deleted.deleted = true;
    deleted.path = u8s("gone");
    const struct
    {
        const char* name;
        Record record;
    } records[] = {{"bare", empty_record}, {"deleted", deleted}};
    for (const auto& r : records)
    {
        ZubVariant value;
        fnMakeVfsScriptValue(h.env.stack, new Scripter(r.record), value);
        SZubSOI id;
        id.assign(u8s(r.name));
        ASSERT_EQ(
            0, ZubScriptableObject::put_member(h.env.get_global_object(), id, h.env.stack, value));
    }
    write_file(path("f.txt"), "abc");
    ASSERT_EQ("", run("chmod 644 " + shell_quoted(path("f.txt"))));
    // Mode 644 is octal, and 6*64 + 4*8 + 4 = 420 is what the script prints. The member names are
    // sorted because the test doesn't depend on the order of for-in. The assignments to `size` at
    // the end raise no error and change nothing: 3 stays 3 and undefined stays undefined.
    EXPECT_EQ("undefined undefined name.tar.gz\n"
              "false gone\n"
              "420 true f.txt 3 true false\n"
              "compressed,creation,encrypted,error_state,file,folder,hidden,last_access,"
              "last_update,name,present,size,to_archive,unix_modes\n"
              "3 undefined\n",
              lines("out(String(bare.size) + ' ' + String(bare.hidden) + ' ' + bare.name);\n"
                    "out(deleted.present + ' ' + deleted.name);\n"
                    "var s = VFS.stat(root + '/f.txt');\n"
                    "out([s.unix_modes, s.last_update instanceof Date, s.name, s.size, s.present,"
                    " s.folder].join(' '));\n"
                    "var k = []; for (var n in s) k.push(n); out(k.sort().join(','));\n"
                    "s.size = 7; bare.size = 7; out(s.size + ' ' + String(bare.size));"));
    // A read-only object refuses writes and loads.
    ZubSmartPtr<Scripter> read_only(new Scripter(empty_record));
    read_only->set_read_only(true, false);
    ZubVariant value;
    fnMakeVfsScriptValue(h.env.stack, read_only.pointer(), value);
    SZubSOI id;
    id.assign(u8s("fixed"));
    ASSERT_EQ(0,
              ZubScriptableObject::put_member(h.env.get_global_object(), id, h.env.stack, value));
    // Once the object is marked read-only the same kind of assignment throws, where on `s` and
    // `bare` it passed silently.
    EXPECT_EQ("Error: trying to modify read-only object\n",
              lines("out(tryit(function () { fixed.size = 3; return fixed.size; }));"));
    XmlSerializer serializer;
    // Saving a read-only object works. Loading back the very data just saved is then refused with
    // 1007, so the refusal comes from the mark and not from the content.
    ASSERT_EQ(0, read_only->save_to_xml(serializer, u8s("m"), nullptr, 0));
    EXPECT_EQ(1007, read_only->load_from_xml(serializer, u8s("m"), nullptr));
    // Comparison and assignment with another class: 1029.
    ZPConfig other;
    try
    {
        (void)(*read_only == static_cast<const IZPConfigurationObject&>(other));
        // Reached only if the comparison returns; a plain true or false for another class would be
        // as wrong as no error.
        ADD_FAILURE() << "no exception";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1029, error.code());
    }
    // Made by name, as configuration objects are re-created from files.
    wxClassInfo* info = wxClassInfo::FindClass("IZPDCFileSystemItem::MetadataScripter");
    ASSERT_NE(nullptr, info);
    ZubSmartPtr<Scripter> made(dynamic_cast<Scripter*>(info->CreateObject()));
    ASSERT_TRUE(made);
    Scripter copy;
    // Assignment takes over the values but not the read-only mark, and equality doesn't look at
    // the mark either.
    copy = *read_only;
    EXPECT_TRUE(copy == *read_only);
    EXPECT_FALSE(copy.is_read_only());
}

TEST_F(VfsScript, OnlyTheFirstEnvironmentGetsTheModule)
{
    // The shared host has to exist before `second` is made, or `second` would be the process's
    // first environment and would get the module.
    host();
    script_test::ScriptHost second;
    // The call gives 0 although it adds nothing, so the result alone doesn't tell whether the
    // names are there; the script below does.
    EXPECT_EQ(0, fnRegisterVfsScriptModule(second.env));
    ASSERT_EQ(0, second.run("out(typeof URL + ' ' + typeof VFS);").status);
    EXPECT_EQ("undefined undefined\n", second.output);
    EXPECT_EQ("function function\n", lines("out(typeof URL + ' ' + typeof VFS);"));
}

TEST_F(VfsScript, LoadText)
{
    // The octal escapes are the bytes EF BB BF, the UTF-8 byte order mark, followed by "h" and C3
    // A9 for the accented letter.
    run("printf '\\357\\273\\277h\\303\\251' > " + shell_quoted(path("signed.txt")));
    write_file(path("plain.txt"), "h\xc3\xa9");
    // The bytes E9 and 80 aren't valid UTF-8 here; in Windows-1252 they are the accented letter
    // and the euro sign.
    write_file(path("latin.txt"), "caf\xe9 \x80");
    // The mark is reported in `info` and left out of the text. With false as third argument the
    // unmarked UTF-8 file is read byte by byte, so C3 A9 turns into two characters. By default
    // such a file is tried as UTF-8 first, and latin.txt falls back to the single-byte reading. A
    // limit of 0 is accepted and gives an empty text.
    EXPECT_EQ(
        "h\xc3\xa9 true UTF-8\n"
        "h\xc3\x83\xc2\xa9\n"
        "caf\xc3\xa9 \xe2\x82\xac\n"
        "[]\n",
        lines("var info = {};\n"
              "var t = VFS.load_text(root + '/signed.txt', undefined, true, undefined, info);\n"
              "out(t + ' ' + info.bom_present + ' ' + info.encoding);\n"
              "out(VFS.load_text(root + '/plain.txt', undefined, false));\n"
              "out(VFS.load_text(root + '/latin.txt'));\n"
              "out('[' + VFS.load_text(root + '/plain.txt', 'UTF-8', true, 0) + ']');"));
    // Negative, fractional and non-finite limits share this message with 2^64, while 2^53 itself
    // is accepted below.
    const std::string range = "RangeError: at_most can be only positive integer under 2^53\n";
    for (const char* bad : {"-1", "1.5", "NaN", "Infinity", "Math.pow(2, 64)"})
        EXPECT_EQ(range, lines(std::string("out(tryit(function () { return VFS.load_text(root + "
                                           "'/plain.txt', 'UTF-8', true, ") +
                               bad + "); }));"))
            << bad;
    EXPECT_EQ("h\xc3\xa9\n", lines("out(VFS.load_text(root + '/plain.txt', 'UTF-8', true,"
                                   " Math.pow(2, 53)));"));
    std::filesystem::create_directories(path("folder"));
    EXPECT_THAT(lines("out(tryit(function () { return VFS.load_text(root + '/folder'); }));"),
                HasSubstr("File system item has wrong or unexpected type for operation"));
    EXPECT_THAT(lines("out(tryit(function () { return VFS.load_text(root + '/missing'); }));"),
                HasSubstr("File system item not found"));
}

TEST_F(VfsScript, SaveText)
{
    write_file(path("old.txt"), "old");
    EXPECT_THAT(lines("out(tryit(function () { VFS.save_text(root + '/old.txt', 'new'); }));"),
                HasSubstr("File or folder already exists"));
    // The refused save must not have emptied the file on its way to the error.
    EXPECT_EQ("old", read_file(path("old.txt")));
    // The last argument is the open mode; 10 is kWrite + kCreateAlways, which allows replacing the
    // file.
    EXPECT_EQ("undefined\n",
              lines("out(VFS.save_text(root + '/old.txt', 'new', 'UTF-8', false, 10));"));
    EXPECT_EQ("new", read_file(path("old.txt")));
    EXPECT_EQ("", lines("VFS.save_text(root + '/u16.txt', 'h\\u00e9', 'UTF-16LE', true, 10);"));
    // ff fe is the little-endian byte order mark asked for by the fourth argument, then 68 00 and
    // e9 00 are the two characters with the low byte first.
    EXPECT_EQ("fffe6800e900", run("xxd -p " + shell_quoted(path("u16.txt"))));
    // Plain "UTF-16" lets iconv take the byte order from the mark, so the mark is tested by a
    // second reader.
    EXPECT_EQ("h\xc3\xa9", run("iconv -f UTF-16 -t UTF-8 " + shell_quoted(path("u16.txt"))));
}

TEST_F(VfsScript, SaveTextFailureKeepsTheOldFile)
{
    write_file(path("kept.txt"), "old bytes\n");
    const std::string before = run("xxd -p " + shell_quoted(path("kept.txt")));
    // The file's descriptor fails part-way through the text.
    IZPFileSystemDCFileStream::set_failure_after_bytes(100);
    const std::string out =
        lines("var t = ''; for (var i = 0; i < 500; ++i) t += 'line ' + i + '\\n';\n"
              "out(tryit(function () { VFS.save_text(root + '/kept.txt', t, 'UTF-8', true, 10);"
              " return 'saved'; }));");
    // The limit is a static setting that would reach later writes in the process, so it is lifted
    // before the results are checked.
    IZPFileSystemDCFileStream::set_failure_after_bytes(-1);
    EXPECT_THAT(out, ::testing::StartsWith("Error: "));
    EXPECT_EQ(before, run("xxd -p " + shell_quoted(path("kept.txt"))));
    // `ls -A` shows dot files too, so a temporary file left behind by the failed save would appear
    // here.
    EXPECT_EQ("kept.txt", run("ls -A " + shell_quoted(root)));
}

TEST_F(VfsScript, DirKeepsWholeMatchesAsGrepDoes)
{
    // Near misses surround the pattern: text after the ending, text before the "x", a leading dot,
    // capital letters. Six names match in full, counting the folder added below.
    for (const char* name : {"x1.txt", "xa.txt", "x.txt.bak", "y.txt", ".x2.txt", "x 3.txt",
                             "X4.txt", "x.txt", "ax.txt", "x\xc3\xa9.txt", "x.TXT"})
        write_file(path(name), "");
    std::filesystem::create_directories(path("xdir.txt"));
    // `-x` makes grep accept whole lines only, the rule that VFS.dir is expected to follow with
    // its regular expression.
    const std::string expected =
        run("cd " + shell_quoted(root) + " && ls -A | grep -xE 'x.*\\.txt' | LC_ALL=C sort");
    // The substring builds the expected index list: n one-digit indexes with commas take 2n - 1
    // characters, so six matches give "0,1,2,3,4,5". An extra enumerable member on the array would
    // print an "indexes" line and fail the test.
    EXPECT_EQ(expected + "\n",
              lines("var a = VFS.dir(root, /x.*\\.txt/), names = [];\n"
                    "for (var i = 0; i < a.length; ++i) names.push(a[i].name);\n"
                    "var keys = []; for (var k in a) keys.push(k);\n"
                    "if (keys.join(',') != '0,1,2,3,4,5'.substring(0, 2 * a.length - 1))"
                    " out('indexes: ' + keys.join(','));\n"
                    "out(names.sort().join('\\n'));"));
    // Eleven files and one folder: without a pattern hidden names count, but "." and ".." don't.
    EXPECT_EQ("12\n", lines("out(VFS.dir(URL(root)).length);"));
    EXPECT_THAT(lines("out(tryit(function () { return VFS.dir(root + '/y.txt'); }));"),
                HasSubstr("File system item has wrong or unexpected type for operation"));
    EXPECT_THAT(lines("out(tryit(function () { return VFS.dir(root + '/none'); }));"),
                HasSubstr("File system item not found"));
}

TEST_F(VfsScript, DatesRightsRenamesAndFolders)
{
    write_file(path("f"), "abc");
    run("chmod 644 " + shell_quoted(path("f")) + " && touch -d '2001-02-03 04:05:06' " +
        shell_quoted(path("f")));
    // Read after touch, which sets both times, so that the later comparison shows the access time
    // left alone by set_dates.
    const std::string access_before = stat_of("%X", "f");
    // Unlike the URL constructor, set_dates numbers its arguments from one: the 5 is the second
    // and the 'x' the fourth. An undefined date leaves that date as it is.
    EXPECT_EQ("TypeError: parameter 2 should be a Date object\n"
              "TypeError: parameter 4 should be a Date object\n"
              "undefined\n",
              lines("out(tryit(function () { VFS.set_dates(root + '/f', 5); }));\n"
                    "out(tryit(function () { VFS.set_dates(root + '/f', undefined, undefined,"
                    " 'x'); }));\n"
                    "out(VFS.set_dates(root + '/f', undefined, new Date(Date.UTC(2010, 0, 2, 3, 4,"
                    " 5))));"));
    // January 1, 2010 UTC is 1262304000; one day and 3:04:05 add 86400 + 11045 seconds. Date.UTC
    // counts months from zero and makes the result independent of the local time zone.
    EXPECT_EQ("1262401445", stat_of("%Y", "f"));
    EXPECT_EQ(access_before, stat_of("%X", "f"));

    // The second argument selects bits and the third gives their values; 0x2000000 is
    // kFileAttrReadWrite, so this clears it and takes away write permission.
    EXPECT_EQ("", lines("VFS.attrib(root + '/f', 0x2000000, 0);"));
    EXPECT_EQ("444", stat_of("%a", "f"));
    // Setting the bit again gives write permission to the owner only: 444 becomes 644, not 666.
    EXPECT_EQ("",
              lines("VFS.attrib(root + '/f', VFS.kFileAttrReadWrite, VFS.kFileAttrReadWrite);"));
    EXPECT_EQ("644", stat_of("%a", "f"));

    write_file(path("g"), "g");
    EXPECT_THAT(lines("out(tryit(function () { VFS.rename(root + '/f', root + '/g'); }));"),
                HasSubstr("File or folder already exists"));
    // A refused rename must leave the target's content untouched.
    EXPECT_EQ("g", read_file(path("g")));
    EXPECT_EQ("", lines("VFS.rename(root + '/f', root + '/g', true);"));
    EXPECT_EQ("abc", read_file(path("g")));
    EXPECT_FALSE(std::filesystem::exists(path("f")));
    // The source exists at this point, so the error is about the absent second argument.
    EXPECT_THAT(lines("out(tryit(function () { VFS.rename(root + '/g'); }));"),
                HasSubstr("Invalid parameter"));

    // mkdir: kOpenAlways with parents by default, so a second call succeeds.
    EXPECT_EQ("", lines("VFS.mkdir(root + '/a/b/c'); VFS.mkdir(root + '/a/b/c');"));
    EXPECT_TRUE(std::filesystem::is_directory(path("a/b/c")));
    // A mode given by the script replaces the default, so the existing folder is now an error.
    EXPECT_THAT(lines("out(tryit(function () { VFS.mkdir(root + '/a/b/c', VFS.kCreateNew); }));"),
                HasSubstr("File or folder already exists"));
}

TEST_F(VfsScript, UnlinkRemovesWithoutAskingAndNeverFollowsLinks)
{
    std::filesystem::create_directories(path("tree/sub"));
    write_file(path("tree/sub/locked"), "x");
    // A file without write permission is where an interactive delete would ask first; here it has
    // to go without a question.
    run("chmod 444 " + shell_quoted(path("tree/sub/locked")));
    std::filesystem::create_directories(path("outside"));
    write_file(path("outside/keep"), "k");
    std::filesystem::create_directories(path("linked"));
    // Deleting "linked" with its content must remove this link itself; following it would delete
    // outside/keep.
    std::filesystem::create_directory_symlink(path("outside"), path("linked/to-outside"));
    EXPECT_EQ("", lines("VFS.unlink(root + '/tree', true); VFS.unlink(root + '/linked', true);"));
    EXPECT_FALSE(std::filesystem::exists(path("tree")));
    EXPECT_FALSE(std::filesystem::exists(path("linked")));
    EXPECT_EQ("k", read_file(path("outside/keep")));
    EXPECT_THAT(lines("out(tryit(function () { VFS.unlink(root + '/tree'); }));"),
                HasSubstr("File system item not found"));
}

TEST_F(VfsScript, CopyFileStrategiesByKeyword)
{
    write_file(path("from"), "new");
    write_file(path("to"), "old");
    // With no strategy given, an existing target is an error and isn't overwritten.
    EXPECT_THAT(lines("out(tryit(function () { VFS.copy_file(root + '/from', root + '/to'); }));"),
                HasSubstr("Error: "));
    EXPECT_EQ("old", read_file(path("to")));
    // The strategy is an exact keyword: the number 3 is refused, and so is a spelling that differs
    // only in capitals. Both are refused before the target is touched, as the check below shows.
    EXPECT_EQ("Error: invalid value '3'\nError: invalid value 'Open-Always'\n",
              lines("out(tryit(function () { VFS.copy_file(root + '/from', root + '/to', 3); }));\n"
                    "out(tryit(function () { VFS.copy_file(root + '/from', root + '/to',"
                    " 'Open-Always'); }));"));
    EXPECT_EQ("old", read_file(path("to")));
    EXPECT_EQ("", lines("VFS.copy_file(root + '/from', root + '/to', 'open-always');"));
    EXPECT_EQ("new", read_file(path("to")));
    EXPECT_EQ("", lines("VFS.copy_file(root + '/from', root + '/fresh');"));
    EXPECT_EQ("new", read_file(path("fresh")));
}

TEST_F(VfsScript, TemporaryNames)
{
    const std::string out =
        lines("var d = VFS.get_temporary_dir_url(), f = VFS.get_temporary_file_url('.txt');\n"
              "out(d.path); out(f.path); out(VFS.get_temporary_file_name());\n"
              "out(d.properties.auto_delete + ' ' + f.properties.auto_delete);");
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    // Takes the text before each newline; every `out` call ends its line, so four calls give four
    // parts.
    for (std::string::size_type end; (end = out.find('\n', start)) != std::string::npos;
         start = end + 1)
        parts.push_back(out.substr(start, end - start));
    ASSERT_EQ(4u, parts.size()) << out;
    // The three calls differ in what they leave on disk: the folder URL comes with a real folder,
    // the file URL only reserves a name with the wanted ending, and the file name comes with an
    // empty file.
    EXPECT_TRUE(parts[0].size() > 4 && parts[0].substr(parts[0].size() - 4) == ".dir");
    EXPECT_TRUE(std::filesystem::is_directory(parts[0]));
    EXPECT_TRUE(parts[1].size() > 4 && parts[1].substr(parts[1].size() - 4) == ".txt");
    EXPECT_FALSE(std::filesystem::exists(parts[1]));
    EXPECT_TRUE(std::filesystem::is_regular_file(parts[2]));
    EXPECT_EQ(0u, std::filesystem::file_size(parts[2]));
    EXPECT_EQ("true true", parts[3]);
    // This name is plain text without an auto_delete URL behind it, so the test has to remove the
    // file.
    std::filesystem::remove(parts[2]);
    // Dropped by the script, the temporary folder goes with the next collection.
    host().env.heap->collect_garbage();
    EXPECT_FALSE(std::filesystem::exists(parts[0]));
}

TEST_F(VfsScript, UriComponentsBetweenUrisAndObjects)
{
    VfsScriptHost& h = host();
    ZubScriptableObject* global = h.env.get_global_object();
    struct SCase
    {
        const char* user_info;
        const char* user;
    };
    // Passwords never reach scripts: "password" is always empty.
    const SCase cases[] = {{"user:pw", "user"}, {"user", "user"}, {"a:b:c", "a"}, {"", ""}};
    for (const SCase& c : cases)
    {
        // The "@" is added only when there is user information, so the last case is a URI with
        // none at all.
        NQUri uri(u8s(std::string("sftp://") + c.user_info + (*c.user_info ? "@" : "") +
                      "host:22/p/a%20b?q=1#frag"));
        ZubIGCVariant object(&h.env.stack);
        ASSERT_EQ(0, h.env.heap->create_object(object.value));
        ASSERT_EQ(0, fnPutUriComponents(h.env.stack, uri, *object.value.get_object()));
        SZubSOI id;
        id.assign(u8s("uri"));
        ASSERT_EQ(0, ZubScriptableObject::put_member(global, id, h.env.stack, object.value));
        // The path keeps its escape, "/p/a%20b", and the line ends with a bar because the password
        // after it is empty.
        EXPECT_EQ(std::string("sftp|host|22|/p/a%20b|q=1|frag|") + c.user + "|\n",
                  lines("out([uri.scheme, uri.server, uri.port, uri.path, uri.query, uri.fragment,"
                        " uri.user, uri.password].join('|'));"))
            << c.user_info;
    }
    // Back: present members through their setters, the user information always.
    ASSERT_EQ("", lines("uri = {scheme: 'ftp', port: '2121', path: '/x', query: undefined,"
                        " user: 'me', password: 'secret'};"));
    ZubVariant value;
    SZubSOI id;
    id.assign(u8s("uri"));
    ASSERT_EQ(0, ZubScriptableObject::get_member(global, id, h.env.stack, value));
    NQUri uri;
    EXPECT_EQ(0, fnGetUriComponents(h.env.stack, *value.get_object(), uri));
    // `query` is there but undefined, so it counts as absent and its flag isn't set.
    EXPECT_EQ(NQUri::has_scheme | NQUri::has_port | NQUri::has_path | NQUri::has_user_info,
              uri.present());
    // In this direction the password does pass: a script may supply one, though it can't read one.
    EXPECT_EQ("ftp 2121 /x me secret", str8(uri.scheme()) + " " + str8(uri.port()) + " " +
                                           str8(uri.path()) + " " + str8(uri.user()) + " " +
                                           str8(uri.password()));
    ASSERT_EQ("", lines("uri = {server: 'h'};"));
    ASSERT_EQ(0, ZubScriptableObject::get_member(global, id, h.env.stack, value));
    NQUri bare;
    // Old user information is set first to show that it is replaced: the script object has no
    // user, so the flag goes and both halves become empty, which leaves ":".
    bare.set_user_info(u8s("old"), u8s("pw"));
    EXPECT_EQ(0, fnGetUriComponents(h.env.stack, *value.get_object(), bare));
    EXPECT_EQ(NQUri::has_server, bare.present());
    EXPECT_EQ(":", bare.GetUserInfo().ToStdString());
    EXPECT_EQ("/d/a b", str8(NQUri::unescape(u8s("/d/a%20b"))));
    // An incomplete "%4" and the non-hexadecimal "%zz" stay as they are. The byte E9 alone isn't
    // valid UTF-8, so it is taken as a single-byte character and becomes the accented letter.
    EXPECT_EQ("%4 %zz \xc3\xa9", str8(NQUri::unescape(u8s("%4 %zz %e9"))));
}

TEST_F(VfsScript, Constants)
{
    // The values matter because scripts add them together or pass them as plain numbers, as the 10
    // given to save_text and the 0x2000000 given to attrib in other tests.
    EXPECT_EQ("1536 2048 1073741824 262144 33554432 19 10\n",
              lines("out([VFS.kShareAll, VFS.kAutoAbort, VFS.kFileAttrSymLink,"
                    " VFS.kFileAttrUnixModesMultiplier, VFS.kFileAttrReadWrite,"
                    " VFS.kRead + VFS.kWrite + VFS.kCreateNew, VFS.kWrite + VFS.kCreateAlways]"
                    ".join(' '));"));
    std::uint32_t count = 0;
    const ZubInterpreter::SConstantDesc* constants = fnGetVfsScriptConstants(count);
    std::string names;
    for (std::uint32_t i = 0; i < count; ++i)
        names += std::string(static_cast<const char*>(constants[i].name.text),
                             constants[i].name.byte_length) +
                 " ";
    // The whole list is compared in table order, so adding, removing or moving a constant has to
    // be repeated here.
    EXPECT_EQ("kRead kWrite kReadWrite kAppend kCreateAlways kCreateNew kOpenExisting kOpenAlways "
              "kTruncateExisting kShareRead kShareWrite kShareAll kShareNone kTemporary kAutoAbort "
              "kFileAttrReadWrite kFileAttrHidden kFileAttrSystem kFileAttrDirectory "
              "kFileAttrArchive kFileAttrNormal kFileAttrTemporary kFileAttrCompressed "
              "kFileAttrOffline kFileAttrEncrypted kFileAttrSymLink kFileAttrUnixModesMultiplier ",
              names);
    // `typeof VFS` is "function", yet calling it throws; only the error's name is compared,
    // without its message.
    EXPECT_EQ("TypeError\n", lines("out(tryit(function () { VFS(); }).split(':')[0]);"));
}
