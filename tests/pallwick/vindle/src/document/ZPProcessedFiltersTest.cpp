// Converter chains over sources: argument vectors (checked under strace), chains, contexts,
// completion errors, output clean-up, the two-process limit, and Debian converters compared
// byte for byte with direct runs.
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/common/src/services/ZPProcess.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/ZPProcessedFilters.h"
#include "pallwick/vindle/src/document/ZPVindleUserFilterOptions.h"
#include "pallwick/vindle/src/document/ZPVindleXmlFilterOptions.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "tests/Zub/zublib/core/ZubRunnableTestSupport.h"
#include "tests/pallwick/common/src/services/NQUserInterfaceFakes.h"
#include "tests/pallwick/common/src/vfs/ZPTestMemoryFileSystem.h"
#include "tests/support/DocumentTypeDefinition.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace vindle_test;

namespace
{
// Dispatches process ends while the runner waits, and keeps the log entries.
class ConverterUserInterface : public FakeUserInterface
{
public:
    // A converter's end is noticed only when terminations are dispatched, so the waiting code
    // depends on this call to make progress. Answering false is how the user's cancel reaches it.
    bool yield() override
    {
        fnDispatchProcessTerminations();
        return !refuse;
    }
    // Set: the user cancels every wait.
    bool refuse = false;
    // Keeps the level and the message as one string, such as "1 Evaluating filter ...", and drops
    // the second text and the time, which tests could not compare.
    void log_with_date(int level, const wxString& message, const wxString&, const wxDateTime&) override
    {
        logged.push_back(std::to_string(level) + " " + message.utf8_string());
    }
    std::vector<std::string> logged;
};

// A source: its description and cache.
struct Source
{
    // The cache points at the description beside it, so a Source must not be copied or moved: the
    // pointer would go on referring to the old object. Tests that need a list of sources keep them
    // behind pointers.
    SSourceDescription description;
    SSourceCachedInformation cache;
    explicit Source(const std::string& path)
    {
        description.url = IZPDCFileSystemPlugin::make_url(u8(path));
        cache.description = &description;
    }
    // An unconverted source answers an empty string, so tests can check for "nothing converted"
    // without looking at the URL pointer first.
    std::string converted() const
    {
        return cache.converted_url ? str(ZubDescStr(cache.converted_url->get_path())) : "";
    }
    std::string error() const
    {
        // An error without a description gives an empty text, which is also the answer when there
        // was no error at all.
        const auto& d = cache.conversion_error.description();
        return d ? str(d->message) : "";
    }
};

// Returns a bare new object; passing it to add() is what gives it an owner. A pattern such as
// "*.doc" decides which sources it applies to.
ZPVindleUserFilterOptions* converter(const char* name, const std::string& application,
                                     const std::string& arguments, const char* pattern,
                                     bool check_exit_code = false)
{
    auto* c = new ZPVindleUserFilterOptions;
    c->set_name(u8(name));
    c->set_active(1);
    c->set_program(u8(application), u8(arguments));
    // The fifth argument asks for a folder as output instead of a file. Tests that want one call
    // set_activation again with true there.
    c->set_activation(true, u8(pattern), nullptr, u8(""), false, false);
    c->check_exit_code = check_exit_code;
    return c;
}

// A converter running a shell script over its input and output, which reach the script as
// its own arguments.
ZPVindleUserFilterOptions* script(const char* name, const std::string& body, const char* pattern,
                                  bool check_exit_code = false)
{
    // The second "sh" becomes $0 of the script, so the input is $1 and the output $2. File names
    // never become part of the script's text, whatever characters they hold. The body sits between
    // single quotes and therefore can't contain any itself.
    return converter(name, "sh", "-c '" + body + "' sh $(input) $(output)", pattern,
                     check_exit_code);
}

// The caches of a comparison, walked by index.
class ArrayProxy : public ISourcesCachePointersProxy
{
public:
    // Holds pointers only, so the caches must outlive the proxy. The index is not checked: callers
    // have to stay below get_sources_count.
    explicit ArrayProxy(std::vector<SSourceCachedInformation*> caches) : m_caches(std::move(caches)) {}
    std::uint32_t get_sources_count() const override { return static_cast<std::uint32_t>(m_caches.size()); }
    SSourceCachedInformation* get_source_cache_w(std::uint32_t i) const override { return m_caches[i]; }

private:
    std::vector<SSourceCachedInformation*> m_caches;
};

// One temporary folder, one user interface and one set of options for each test. The local file
// system is registered at the start and all plugins are uninstalled at the end, so registrations
// don't carry over between tests.
struct ZPProcessedFiltersConverters : testing::Test
{
    TempDir dir;
    ConverterUserInterface ui;
    ZubSmartPtr<SZPVindleSharedDocumentsOptions> shared{new SZPVindleSharedDocumentsOptions};
    // A reference into the shared options, so it has to be declared after them: members are
    // initialised in the order of declaration.
    ZPConfig& filters = shared->filters.loading;

    ZPProcessedFiltersConverters()
    {
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
    }
    ~ZPProcessedFiltersConverters() override { IZPDCFileSystemPlugin::uninstall_all(); }

    // Each filter is stored under the next free number. The order of the add() calls is the order
    // in which matching converters run, which the chain tests rely on.
    void add(ZPVindleFilterOptions* filter)
    {
        filters.set_member(u8(std::to_string(filters.next_number())), filter);
    }
    std::string file(const std::string& name, const std::string& content)
    {
        write_file(dir.file(name), content);
        return dir.file(name);
    }
    // Answers 0 even when a converter failed, because such errors are kept in the cache of the
    // source concerned. Other codes mean that the call as a whole did not go through, such as 1004
    // after a cancel. An omitted context means no document type and no sub-document.
    int apply(std::vector<Source*> sources, const ZPVindleFilterOptions::SApplicationCtxt& context = {})
    {
        std::vector<SSourceCachedInformation*> caches;
        for (Source* s : sources)
            caches.push_back(&s->cache);
        return fnApplySourceFilters(nullptr, *shared, ArrayProxy(caches), &ui, context);
    }
};

std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += (c == ' ' || c == '\\' || c == '\'') ? std::string("\\") + c : std::string(1, c);
    return out;
}

std::vector<std::string> argv_of(const ZPProcessParams& task)
{
    std::vector<std::string> out;
    for (auto it = task.texts.Begin(); it != task.texts.End(); ++it)
        out.push_back(str(*it));
    return out;
}
} // namespace

TEST(ZPProcessedFiltersTask, ArgumentVectors)
{
    // The name holds a blank, both kinds of quotes and the text of a placeholder. If replaced text
    // were scanned again, the $(output) inside the input's name would wrongly turn into the output
    // path.
    const std::string in = "/d/it's a \"file\" $(output).doc";
    const std::string out = "/tmp/p/zub1.txt";
    // Two results are checked for each template: the arguments the program receives and the
    // command line shown to people. Paths go unescaped into the arguments; the shown text escapes
    // them for $(input) and $(output) but not for the $(nake-...) forms. Quotes in the template
    // group words and vanish from the arguments, yet stay in the shown text. Placeholders that
    // touch, as in $(input)$(output), make one argument, and an unknown $(other) passes through as
    // it is.
    struct Case
    {
        const char* arguments;
        std::vector<std::string> argv;
        std::string shown;
    } cases[] = {
        {"$(input) $(output)", {"cp", in, out}, "cp " + escaped(in) + " " + escaped(out)},
        {"$(input) x $(input)", {"cp", in, "x", in}, "cp " + escaped(in) + " x " + escaped(in)},
        {"$(nake-input) $(nake-output)", {"cp", in, out}, "cp " + in + " " + out},
        {"--output=$(output) '$(input)'", {"cp", "--output=" + out, in},
         "cp --output=" + escaped(out) + " '" + escaped(in) + "'"},
        {"\"a b\" $(input)$(output) $(other)", {"cp", "a b", in + out, "$(other)"},
         "cp \"a b\" " + escaped(in) + escaped(out) + " $(other)"},
        {"", {"cp"}, "cp "},
    };
    for (const Case& c : cases)
    {
        ZPVindleUserFilterOptions conv;
        conv.set_name(u8("n"));
        conv.set_program(u8("cp"), u8(c.arguments));
        conv.check_exit_code = true;
        // An unusual success code, so the check below proves that it is carried over into the
        // task.
        conv.default_success_code = 7;
        const ZPProcessParams task = fnMakeConverterTask(conv, u8(in), u8(out));
        EXPECT_EQ(c.argv, argv_of(task)) << c.arguments;
        EXPECT_EQ(c.shown, str(task.command_line)) << c.arguments;
        EXPECT_EQ("n", str(task.name));
        EXPECT_TRUE(task.check_exit_status);
        EXPECT_EQ(7, task.expected_exit_status);
    }
    // An application path with a blank is one argument, escaped in the shown form.
    ZPVindleUserFilterOptions spaced;
    spaced.set_program(u8("/opt/my tools/conv"), u8("$(input)"));
    const ZPProcessParams task = fnMakeConverterTask(spaced, u8("/a"), u8("/b"));
    EXPECT_EQ((std::vector<std::string>{"/opt/my tools/conv", "/a"}), argv_of(task));
    EXPECT_EQ("/opt/my\\ tools/conv /a", str(task.command_line));
}

TEST_F(ZPProcessedFiltersConverters, ChainsAndContexts)
{
    // The first output keeps the extension, so the second converter applies to it too; a
    // text filter between them is no converter.
    ZPVindleUserFilterOptions* upper = script("upper", "tr a-z A-Z < \"$1\" > \"$2\"", "*.doc");
    upper->set_output_naming(true, u8(".doc"), u8(""));
    add(upper);
    auto* xml = new ZPVindleXmlFilterOptions;
    xml->set_active(1);
    add(xml);
    // Replaces only capital A, so it has an effect only on the first converter's output: banana
    // becomes BANANA and then B@N@N@. Run on the original file, or before the first converter, it
    // would find nothing to replace.
    add(script("mark", "sed -e s/A/@/g \"$1\" > \"$2\"", "*.doc"));
    // Active but never matched: no source here has the extension .odt, so it must take no part in
    // the chain.
    add(script("other", "cp \"$1\" \"$2\"", "*.odt"));
    Source doc(file("it's a \"file\" $(output).doc", "banana\n"));
    Source folder(dir.path);
    Source plain(file("notes.txt", "x"));
    // All three sources go through one call, so the folder and the unmatched file must not disturb
    // the conversion of the first.
    ASSERT_EQ(0, apply({&doc, &folder, &plain}));
    EXPECT_EQ("B@N@N@\n", read_file(doc.converted())) << doc.error();
    EXPECT_EQ(0, doc.cache.conversion_error.code());
    EXPECT_TRUE(doc.cache.filtered && doc.cache.converted);
    // Neither the folder nor the unmatched file ran anything; all are marked filtered.
    EXPECT_EQ("", folder.converted());
    EXPECT_FALSE(folder.cache.converted);
    EXPECT_TRUE(folder.cache.filtered);
    EXPECT_EQ("", plain.converted());
    EXPECT_TRUE(plain.cache.filtered);
    EXPECT_TRUE(ui.logged.empty());

    // The same context again runs nothing.
    const IZPDCVFSUrl* first = doc.cache.converted_url.pointer();
    // The URL object itself is compared, not its path: an unchanged pointer shows that the cached
    // result was kept and not made again under an equal name.
    ASSERT_EQ(0, apply({&doc}));
    EXPECT_EQ(first, doc.cache.converted_url.pointer());
    // Another document type converts again.
    const ZPVindleDocumentType texts(
        document_type_definition("texts", "Text comparison", nullptr, nullptr, false));
    // The document type is part of the filtering key, so a new type makes the cached result stale
    // although neither the file nor the converters have changed.
    ASSERT_EQ(0, apply({&doc}, {&texts, false}));
    EXPECT_NE(first, doc.cache.converted_url.pointer());
    EXPECT_EQ("B@N@N@\n", read_file(doc.converted()));
    // The key now holds the new type, against which the next call is compared.
    EXPECT_EQ(&texts, doc.cache.filtering_key.document_type);
}

TEST_F(ZPProcessedFiltersConverters, CompletionErrors)
{
    struct Case
    {
        const char* what;
        // Built together with the table and handed to the filters one by one below; each is added
        // exactly once, because the filters take it over.
        ZPVindleUserFilterOptions* conv;
        // Only the beginning of the message is given, since the rest holds paths that change from
        // run to run. An empty text marks the row in which the conversion succeeds.
        const char* first_line; // of the conversion error's message
    } cases[] = {
        {"exits 0 without output", script("silent", "exit 0", "*.a"),
         "Error while applying converter: silent failed to produce expected output, though it "
         "reports normal execution."},
        {"another exit code, checked", script("three", "echo partial > \"$2\"; exit 3", "*.a", true),
         "Error while applying converter: Error while launching the following command: sh -c"},
        {"cannot start, checked", converter("missing", "/nonexistent/conv", "$(input) $(output)", "*.a", true),
         "Error while applying converter: Error while launching the following command: "
         "/nonexistent/conv"},
        {"another exit code, not checked", script("lenient", "echo ok > \"$2\"; exit 3", "*.a"), ""},
    };
    for (const Case& c : cases)
    {
        // Each row runs with its own converter alone; one left from the row before would match
        // "*.a" as well and join the chain.
        filters.clear();
        add(c.conv);
        Source source(file("in put.a", "text"));
        // A failing converter doesn't fail the call: the outcome is read from the source.
        ASSERT_EQ(0, apply({&source})) << c.what;
        const std::string message = source.error();
        EXPECT_EQ(0u, message.find(c.first_line)) << c.what << ": " << message;
        if (*c.first_line)
        {
            // Whatever the cause, whether no output, a wrong exit code or a program that can't
            // start, the source gets the same code 1001, and only the text tells them apart. A
            // partial output, as in the second row, is not offered as the converted file.
            EXPECT_EQ(1001, source.cache.conversion_error.code()) << c.what;
            EXPECT_EQ("", source.converted()) << c.what;
            // The command line is shown escaped.
            EXPECT_NE(std::string::npos, message.find("\nCommand line was: ")) << message;
            EXPECT_NE(std::string::npos, message.find(escaped(dir.file("in put.a")))) << message;
        }
        else
            EXPECT_EQ("ok\n", read_file(source.converted())) << c.what;
        // A failed attempt counts as finished, so both flags are set here too. Whether it worked
        // is told by the error and not by the flags.
        EXPECT_TRUE(source.cache.filtered && source.cache.converted) << c.what;
    }
}

TEST_F(ZPProcessedFiltersConverters, FailedOutputsAreRemoved)
{
    // The failing second converter's partial output goes; the first one's output stays in
    // use only as long as the chain, which the failure ended.
    ZPVindleUserFilterOptions* first = script("first", "cp \"$1\" \"$2\"", "*.a");
    // Keeping the extension .a lets the second converter's pattern match the first one's output,
    // which makes the two a chain.
    first->set_output_naming(true, u8(".a"), u8(""));
    add(first);
    // The temporary output has a name the test can't know, so the script writes it to a third
    // argument, a file in the test's own folder. It leaves partial content behind and exits with
    // 2, which counts as a failure because the exit code is checked.
    add(converter("second", "sh", "-c 'echo partial > \"$2\"; echo \"$2\" > \"$3\"; exit 2' sh $(input) $(output) " +
                                      dir.file("second-output"),
                  "*.a", true));
    Source source(file("x.a", "text"));
    ASSERT_EQ(0, apply({&source}));
    EXPECT_EQ(1001, source.cache.conversion_error.code());
    std::string written = read_file(dir.file("second-output"));
    // Removes the newline that echo adds, which would otherwise be part of the path.
    written.pop_back();
    // Proves that the script ran and reported a name. With an empty one the check for a missing
    // file would pass without testing anything.
    ASSERT_FALSE(written.empty());
    EXPECT_FALSE(std::filesystem::exists(written)) << written;

    // A folder output made for a failing converter goes with its content.
    filters.clear();
    ZPVindleUserFilterOptions* unpack = converter(
        "unpack", "sh", "-c 'echo f > \"$2/inner\"; echo \"$2\" > \"$3\"; exit 1' sh $(input) $(output) " +
                            dir.file("folder-output"),
        "*.a", true);
    // Asks for a folder as output. It already exists when the script starts, which is why the
    // script can write "$2/inner" without creating anything first.
    unpack->set_activation(true, u8("*.a"), nullptr, u8(""), true, false);
    add(unpack);
    Source again(file("y.a", "text"));
    ASSERT_EQ(0, apply({&again}));
    written = read_file(dir.file("folder-output"));
    written.pop_back();
    ASSERT_FALSE(written.empty());
    EXPECT_FALSE(std::filesystem::exists(written)) << written;

    // A folder output of a successful converter becomes the converted URL.
    filters.clear();
    ZPVindleUserFilterOptions* ok = script("ok", "echo f > \"$2/inner\"", "*.a");
    ok->set_activation(true, u8("*.a"), nullptr, u8(""), true, false);
    add(ok);
    Source unpacked(file("z.a", "text"));
    ASSERT_EQ(0, apply({&unpacked}));
    // The converted URL names the folder itself, so the file is looked for inside it.
    EXPECT_EQ("f\n", read_file(unpacked.converted() + "/inner")) << unpacked.error();
}

TEST_F(ZPProcessedFiltersConverters, AtMostTwoAtOnce)
{
    // All child processes report into this one file, which is how runs in separate processes can
    // be put on a common time line.
    const std::string marker = dir.file("marker");
    // The child notes its start and end in the marker file and sleeps in between, so that runs
    // allowed to go side by side do overlap.
    add(converter("sleeper", VINDLE_TASK_CHILD,
                  "--task-marker=" + marker + " --task-sleep=300 $(input) $(output)", "*.s"));
    std::vector<std::unique_ptr<Source>> sources;
    std::vector<Source*> pointers;
    for (int i = 0; i < 5; ++i)
    {
        // Each source lives behind its own pointer because the growing vector would otherwise move
        // it and leave its cache pointing at the old description.
        sources.push_back(std::make_unique<Source>(file(std::to_string(i) + ".s", "x")));
        pointers.push_back(sources.back().get());
    }
    ASSERT_EQ(0, apply(pointers));
    std::vector<std::pair<long long, int>> events;
    std::ifstream in(marker);
    std::string line;
    int runs = 0;
    while (std::getline(in, line))
    {
        if (line.rfind("start ", 0) == 0)
        {
            // A start counts as +1 and an end as -1, each with its time. The offsets 6 and 4 skip
            // the words "start " and "end ".
            events.push_back({std::stoll(line.substr(6)), 1});
            ++runs;
        }
        else if (line.rfind("end ", 0) == 0)
            events.push_back({std::stoll(line.substr(4)), -1});
    }
    EXPECT_EQ(5, runs);
    // Sorted by time first and then by the second value, so at equal times the -1 comes before the
    // +1. A process that starts in the very instant another ends is therefore not counted as
    // running beside it.
    std::sort(events.begin(), events.end());
    // The running sum is the number of processes alive after each event, and its peak is kept:
    // start, start, end, start gives 1, 2, 1, 2 and a peak of 2.
    int running = 0, most = 0;
    for (const auto& e : events)
        most = std::max(most, running += e.second);
    // Equality rather than an upper bound: a peak of 1 would mean the converters ran one after
    // another, and that fails as well.
    EXPECT_EQ(2, most);
    // The child writes no output: each source records the missing output.
    for (Source* s : pointers)
        EXPECT_NE(std::string::npos, s->error().find("sleeper failed to produce expected output"));
}

TEST_F(ZPProcessedFiltersConverters, WithoutUserInterfaceOrOutputName)
{
    add(script("copy", "cp \"$1\" \"$2\"", "*.a"));
    Source source(file("a.a", "x"));
    // Without a user interface the call itself fails, unlike a converter's error, which would be
    // kept in the cache and answered with 0.
    EXPECT_EQ(1033, fnApplySourceFilters(nullptr, *shared, ArrayProxy({&source.cache}), nullptr, {}));

    // An output named by script is not available: logged, and the source stays unconverted.
    filters.clear();
    ZPVindleUserFilterOptions* named = script("named", "cp \"$1\" \"$2\"", "*.a");
    // The first argument false chooses naming by script, and the third is the script that would
    // give the name.
    named->set_output_naming(false, u8(""), u8("return filename + '.txt';"));
    add(named);
    Source other(file("b.a", "x"));
    ASSERT_EQ(0, apply({&other}));
    EXPECT_EQ("", other.converted());
    // The missing name is not treated as a conversion error: the source carries none, and the log
    // entry is the only trace of it.
    EXPECT_EQ(0, other.cache.conversion_error.code());
    ASSERT_EQ(1u, ui.logged.size());
    // The leading 1 is the level, put in front by the test's user interface.
    EXPECT_EQ(0u, ui.logged[0].find("1 Evaluating filter 'named' output file name:\n")) << ui.logged[0];
}

// Run under strace by the next test.
TEST_F(ZPProcessedFiltersConverters, StraceSubject)
{
    // The variable holds the folder of the outer test and also serves as the switch: in an
    // ordinary run it is not set and the test is skipped.
    const char* subject = std::getenv("VINDLE_CONVERTER_STRACE_DIR");
    if (!subject)
        GTEST_SKIP() << "run by ZPProcessedFiltersConverters.NoShell";
    add(converter("copy", "cp", "$(input) $(output)", "*.doc"));
    // The input was written by the outer test, so it lies in that test's folder and not in the
    // temporary one of this fixture.
    Source source(std::string(subject) + "/it's a \"file\" $(output).doc");
    ASSERT_EQ(0, apply({&source}));
    // The output's name is known only in this process. Writing it to a file lets the outer test
    // build the exact argument list it expects.
    write_file(std::string(subject) + "/converted", source.converted());
}

TEST_F(ZPProcessedFiltersConverters, NoShell)
{
    // Under the variable this would already be the traced run, and going on would start a trace
    // within the trace.
    if (std::getenv("VINDLE_CONVERTER_STRACE_DIR"))
        GTEST_SKIP();
    const std::string input = file("it's a \"file\" $(output).doc", "content\n");
    const std::string log = dir.file("strace.txt");
    // The process number is spelled out because /proc/self/exe would name whichever program
    // resolves it, here strace and not this test. Option -f follows the child processes, where the
    // converter is started, and -s 512 keeps long paths from being cut short in the log.
    run("VINDLE_CONVERTER_STRACE_DIR=" + shell_quoted(dir.path) +
        " strace -f -s 512 -e trace=execve -o " + shell_quoted(log) + " /proc/" +
        std::to_string(::getpid()) + "/exe --gtest_filter=ZPProcessedFiltersConverters.StraceSubject");
    const std::string trace = read_file(log);
    // Only what runs beneath strace is logged, so a shell used to start strace itself doesn't
    // count here.
    EXPECT_EQ(std::string::npos, trace.find("/bin/sh")) << trace;
    const std::string converted = read_file(dir.file("converted"));
    // An empty name would mean the inner run was skipped or converted nothing.
    ASSERT_FALSE(converted.empty());
    // Exactly three arguments, the path as it is.
    const std::string argv = "[\"cp\", \"" + dir.path + "/it's a \\\"file\\\" $(output).doc\", \"" +
                             converted + "\"]";
    // strace prints a double quote inside an argument as \", so the expected text has it that way
    // too. The closing bracket makes sure that no further argument follows.
    EXPECT_NE(std::string::npos, trace.find(argv)) << trace;
}

TEST_F(ZPProcessedFiltersConverters, DebianConvertersAgainstDirectRuns)
{
    // An OpenDocument text, a UTF-16 text and a Word document.
    const std::string odt = dir.file("letter one.odt");
    // A minimal package written with the standard library's zip module.
    run("python3 -c " +
        shell_quoted("import sys, zipfile\n"
                     "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                     "z.writestr('mimetype', 'application/vnd.oasis.opendocument.text')\n"
                     "z.writestr('META-INF/manifest.xml', '<?xml version=\"1.0\"?><manifest:manifest "
                     "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                     "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type="
                     "\"application/vnd.oasis.opendocument.text\"/><manifest:file-entry "
                     "manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
                     "</manifest:manifest>')\n"
                     "z.writestr('content.xml', '<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                     "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                     "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
                     "<office:body><office:text><text:p>Gr\u00fc\u00dfe aus dem Test</text:p>"
                     "<text:p>second paragraph</text:p></office:text></office:body>"
                     "</office:document-content>'.encode('utf-8'))\n"
                     "z.close()\n") +
        " " + shell_quoted(odt));
    const std::string utf16 = dir.file("wide text.u16");
    // The length is passed because the text contains zero bytes, which would otherwise end it
    // early: two bytes of byte order mark and four characters of two bytes each make 10. The
    // literal is split after \xFE because the letter a that follows would be read as another hex
    // digit.
    write_file(utf16, std::string("\xFF\xFE" "a\0b\0\xE9\0\n\0", 10));
    const std::string word = dir.file("report.doc");
    std::filesystem::copy_file(vindle_test::data_path("fuzz/Word/libreoffice-plain-odf.doc"), word);
    // The same content under a second extension, so that each of the two Word converters has a
    // source that only its own pattern matches.
    const std::string word2 = dir.file("report copy.adoc");
    std::filesystem::copy_file(word, word2);

    add(converter("odt", "odt2txt", "--output=$(output) $(input)", "*.odt"));
    add(converter("wide", "iconv", "-f UTF-16 -t UTF-8 -o $(output) $(input)", "*.u16", true));
    // These two programs write to standard output, so a script has to redirect them. The two above
    // take the output path as an argument and run without a shell.
    add(script("catdoc", "catdoc \"$1\" > \"$2\"", "*.doc", true));
    add(script("antiword", "antiword \"$1\" > \"$2\"", "*.adoc", true));
    Source a(odt), b(utf16), c(word), d(word2);
    ASSERT_EQ(0, apply({&a, &b, &c, &d}));

    // Overwritten by each direct run, so every comparison has to come before the next one.
    const std::string direct = dir.file("direct");
    run("odt2txt --output=" + shell_quoted(direct) + " " + shell_quoted(odt));
    EXPECT_EQ(read_file(direct), read_file(a.converted())) << a.error();
    // Makes sure that real text came through, umlaut and sharp s included, and not merely that two
    // runs agree.
    EXPECT_NE(std::string::npos, read_file(a.converted()).find("Grüße"));
    run("iconv -f UTF-16 -t UTF-8 -o " + shell_quoted(direct) + " " + shell_quoted(utf16));
    EXPECT_EQ(read_file(direct), read_file(b.converted())) << b.error();
    run("catdoc " + shell_quoted(word) + " > " + shell_quoted(direct));
    EXPECT_EQ(read_file(direct), read_file(c.converted())) << c.error();
    // Two empty files would compare equal as well, so the direct run must have produced something.
    EXPECT_FALSE(read_file(direct).empty());
    run("antiword " + shell_quoted(word2) + " > " + shell_quoted(direct));
    EXPECT_EQ(read_file(direct), read_file(d.converted())) << d.error();
}

TEST_F(ZPProcessedFiltersConverters, OpeningAConvertedSource)
{
    // The converted text is matched against the file types by its own name.
    ZPVindleUserFilterOptions* to_text = script("to text", "tr a-z A-Z < \"$1\" > \"$2\"", "*.doc");
    to_text->set_output_naming(true, u8(".txt"), u8(""));
    add(to_text);
    auto* texts = new SZPVindleFileTypesOptions;
    texts->label = u8("Texts");
    texts->patterns = u8("*.txt");
    shared->file_types_options.set_member(u8("0"), texts, ZubGuid(ZubGuid::ENone));
    // Added with ENone and then asked for by name, because the id to compare with is the one the
    // options hold for this entry.
    const ZubGuid texts_id = shared->file_types_options.get_guid(u8("0"));

    Source doc(file("a.doc", "abc"));
    ZubSmartPtr<IZPDCFileStream> stream;
    // Opening runs the converters by itself: nothing was applied to this source before, and yet it
    // is converted afterwards.
    ASSERT_EQ(0, doc.cache.open_stream(stream, nullptr, &ui, *shared, {}, nullptr, 545).code());
    ASSERT_TRUE(stream);
    EXPECT_EQ(".txt", doc.converted().substr(doc.converted().size() - 4));
    // a.doc matches no file type here, while the output's extension .txt matches "*.txt", so this
    // id can only come from the converted name.
    EXPECT_EQ(texts_id, doc.cache.file_type);
    EXPECT_TRUE(doc.cache.filtered);

    // A failed conversion is what opening the source answers, with its text.
    filters.clear();
    add(script("broken", "exit 0", "*.doc"));
    Source broken(file("b.doc", "abc"));
    ZubSmartPtr<IZPDCFileStream> none;
    const ZubError code = broken.cache.open_stream(none, nullptr, &ui, *shared, {}, nullptr, 545);
    EXPECT_EQ(1001, code.code());
    // The returned error is checked for its code; the text belonging to it is read from the
    // thread's error description, so nothing may replace that in between.
    EXPECT_EQ(0u, str(ZubError::get_thread_description().message)
                      .find("Error while applying converter: broken failed to produce expected output"));
    EXPECT_FALSE(none);

    // With an override URL (set with the conversion reset) the converters run from it.
    filters.clear();
    add(script("copy", "cp \"$1\" \"$2\"", "*.doc"));
    Source over(file("c.doc", "old"));
    ASSERT_EQ(0, apply({&over}));
    EXPECT_EQ("old", read_file(over.converted()));
    over.cache.override_url = IZPDCFileSystemPlugin::make_url(u8(file("d.doc", "new")));
    // Setting the override alone would not be enough: with the context unchanged the earlier
    // result counts as current, and the next call would run nothing.
    over.cache.clear_conversion();
    ASSERT_EQ(0, apply({&over}));
    EXPECT_EQ("new", read_file(over.converted()));
}

namespace
{
// A remote file system: whole-file transfers only (or none), files copied out at once.
class RemoteFileSystem : public vindle_test::MemoryFileSystem
{
public:
    explicit RemoteFileSystem(std::uint32_t capabilities) : m_capabilities(capabilities) {}
    std::uint32_t get_capabilities() const override { return m_capabilities; }
    // Has three outcomes: a copy written at once with no runnable set, an error code for the path
    // in fail_path, or a runnable that stands for a copy still under way.
    int get(const IZPDCVFSUrl& from, const CZUBFileName& local, NQUserInterface*,
            ZubSmartPtr<ZubRunnable>& runnable) override
    {
        // Counted before anything is decided, so failed and hanging attempts are included in the
        // total.
        ++gets;
        if (hang)
        {
            // A copy that never ends by itself.
            runnable = new vindle_test::TestRunnable();
            return 0;
        }
        const std::string path = str(ZubDescStr(from.get_path()));
        // Decided before the write, so a failing copy leaves no local file behind.
        if (path == fail_path)
            return ZubError(1064, "gone").code();
        write_file(str(ZubDescStr(local)), nodes[path].data);
        return 0;
    }
    int gets = 0;
    std::string fail_path;
    bool hang = false;

private:
    std::uint32_t m_capabilities;
};
} // namespace

TEST_F(ZPProcessedFiltersConverters, RemoteSourcesAreCopiedFirst)
{
    add(script("upper", "tr a-z A-Z < \"$1\" > \"$2\"", "*.doc"));
    // With 0x400 the file system offers whole-file copies through get(). The second one offers
    // nothing at all, so its file is listed but can't be reached.
    ZubSmartPtr<RemoteFileSystem> remote(new RemoteFileSystem(0x400));
    remote->add_folder("/r");
    remote->add_file("/r/report.doc", "remote text");
    ZubSmartPtr<RemoteFileSystem> closed(new RemoteFileSystem(0));
    closed->add_file("/report.doc", "unreachable");

    // The path serves only to construct the source. Its URL is replaced on the next line, which
    // the cache notices because it points at the description and holds no copy.
    Source fetched(dir.file("unused"));
    fetched.description.url = remote->url("/r/report.doc");
    Source missing(dir.file("unused"));
    missing.description.url = remote->url("/r/gone.doc");
    Source refused(dir.file("unused"));
    refused.description.url = closed->url("/report.doc");
    Source failing(dir.file("unused"));
    remote->add_file("/r/flaky.doc", "x");
    failing.description.url = remote->url("/r/flaky.doc");
    Source not_converted(dir.file("unused"));
    not_converted.description.url = remote->url("/r/other.txt");
    remote->add_file("/r/other.txt", "x");

    // Only this path fails, so the copy of the report in the same call still goes through.
    remote->fail_path = "/r/flaky.doc";
    ASSERT_EQ(0, apply({&fetched, &missing, &refused, &failing, &not_converted}));
    ASSERT_TRUE(fetched.cache.local_copy_url);
    const std::string copy = str(ZubDescStr(fetched.cache.local_copy_url->get_path()));
    // The last 10 characters are the length of "report.doc": the local copy keeps the file's name,
    // although it lies in another folder.
    EXPECT_EQ("report.doc", copy.substr(copy.size() - 10));
    EXPECT_EQ("remote text", read_file(copy));
    EXPECT_EQ("REMOTE TEXT", read_file(fetched.converted())) << fetched.error();
    // A missing item fails the folder test: left alone.
    EXPECT_FALSE(missing.cache.local_copy_url);
    EXPECT_EQ("", missing.converted());
    EXPECT_EQ(0, missing.cache.conversion_error.code());
    // A file that can't be fetched is recorded as a load error and not as a conversion error,
    // since no converter was started for it.
    EXPECT_EQ(1091, refused.cache.load_error.code());
    EXPECT_EQ("This file system does not support get command and is not local, data inaccessible",
              str(refused.cache.load_error.description()->message));
    EXPECT_EQ("", refused.converted());
    // A copy that fails keeps its error, and the source is not converted.
    EXPECT_EQ(1064, failing.cache.load_error.code());
    EXPECT_EQ("", failing.converted());
    EXPECT_EQ(0, failing.cache.conversion_error.code());
    // Only sources with a converter are fetched.
    EXPECT_FALSE(not_converted.cache.local_copy_url);
    // The report and the flaky file make two. The missing item is given up earlier, the refused
    // one belongs to the other file system, and other.txt matches no converter.
    EXPECT_EQ(2, remote->gets);
}

TEST_F(ZPProcessedFiltersConverters, CancelledCopiesStopEverything)
{
    add(script("upper", "tr a-z A-Z < \"$1\" > \"$2\"", "*.doc"));
    ZubSmartPtr<RemoteFileSystem> remote(new RemoteFileSystem(0x400));
    remote->add_file("/a.doc", "a");
    remote->add_file("/b.doc", "b");
    // Both copies stay pending for ever, so only the cancel can end the wait.
    remote->hang = true;
    Source first(dir.file("unused")), second(dir.file("unused"));
    first.description.url = remote->url("/a.doc");
    second.description.url = remote->url("/b.doc");
    // From now on yield() answers false, which cancels at the first wait.
    ui.refuse = true;
    // Unlike a failed conversion, a cancel is answered by the call itself.
    EXPECT_EQ(1004, apply({&first, &second}));
    // The second copy is not waited for, and records the cancel too; nothing converted.
    EXPECT_EQ(1004, first.cache.load_error.code());
    EXPECT_EQ(1004, second.cache.load_error.code());
    EXPECT_EQ("", first.converted());
    // A cancelled source is not marked as converted, in contrast to one whose converter failed.
    EXPECT_FALSE(first.cache.converted || second.cache.converted);
}

// A list set up again (name, cache, steps) hands out its chain from the first converter, for
// the new cache's source.
TEST_F(ZPProcessedFiltersConverters, SetUpAgainRestartsTheChain)
{
    add(script("upper", "tr a-z A-Z < \"$1\" > \"$2\"", "*.a"));
    Source first(file("one.a", "x"));
    Source second(file("two.a", "y"));
    // Built directly, without running anything, so the hand-out of tasks can be followed step by
    // step. It takes the filters and the cache as pointers, so both have to outlive it.
    ZPProcessedFilters list(u8("one"), &filters, &ui, nullptr, &first.cache, {});
    EXPECT_EQ(0, list.get_steps_value());
    ZPProcessParams task = list.get_next_task();
    // A task without any texts is the sign that the chain is at its end, so this one has to have
    // some.
    ASSERT_FALSE(task.texts.is_empty());
    const std::vector<std::string> argv_one = argv_of(task);
    EXPECT_NE(argv_one.end(), std::find(argv_one.begin(), argv_one.end(), dir.file("one.a")));
    EXPECT_EQ("upper", str(list.get_last_converter_name()));
    // The index already points past the converter just handed out: 1 after the first of one, which
    // is why the next request comes back empty.
    EXPECT_EQ(1, list.get_next_converter_index());
    // The one converter handed out, the chain has no more.
    EXPECT_TRUE(list.get_next_task().texts.is_empty());

    // The three calls together make the used-up list ready for another source: without them it
    // would stay at the end of its chain. The filters are kept.
    list.set_name(u8("two"));
    list.set_target_cache(&second.cache);
    list.reset_steps(5);
    EXPECT_EQ("two", str(list.text));
    // The value given to reset_steps is only stored for the steps. It does not move the chain,
    // whose index is 0 and not 5.
    EXPECT_EQ(5, list.get_steps_value());
    EXPECT_EQ(0, list.get_next_converter_index());
    // The name of the converter handed out last belongs to the earlier run and is cleared with it.
    EXPECT_EQ("", str(list.get_last_converter_name()));
    task = list.get_next_task();
    ASSERT_FALSE(task.texts.is_empty());
    const std::vector<std::string> argv_two = argv_of(task);
    // The new source's own path among the arguments shows that the chain starts from it and not
    // from the output made up for the first source.
    EXPECT_NE(argv_two.end(), std::find(argv_two.begin(), argv_two.end(), dir.file("two.a")));
}
