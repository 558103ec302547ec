// The system objects inside one process: the members and their attributes, Machine's values,
// Environment.get_value, I18N with and without a locale and catalogue, the console's
// encoding members and Thread.sleep through a recording user interface.
#include "Zub/zublib/core/ZubLogCapture.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/script/ZubInterpretConsole.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublin/platform/ZubSystem.h"
#include "tests/Zub/zublib/script/ScriptHost.h"
#include "tests/Zub/zublib/script/ScriptTestSupport.h"
#include "tests/support/TestLocale.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/translation.h>

namespace
{
using script_test::id_of;
using script_test::ScriptHost;
using script_test::utf8;

// Runs `source`; the lines `out` wrote, or the uncaught exception's text.
std::string run_lines(ScriptHost& host, const std::string& source)
{
    host.output.clear();
    const SZubInterpretResult result = host.run(source);
    if (result.status != 0)
        return "status " + std::to_string(result.status) + ": " + utf8(result.exception_text);
    return host.output;
}

// The attributes of an own member of a plain object, or -1 when it has none.
int attributes_of(ZubScriptableObject* object, const char* name)
{
    auto* plain = dynamic_cast<ZubInterpretObject*>(object);
    if (!plain)
        return -1;
    auto found = plain->members().find(id_of(name), ZubInterpretObject::SVariable::Comparator());
    return found ? int(found->attributes) : -1;
}

ZubScriptableObject* object_member(ScriptHost& host, ZubScriptableObject* object, const char* name)
{
    ZubVariant value;
    EXPECT_EQ(0, ZubScriptableObject::get_member(object, id_of(name), host.env.stack, value));
    ZubScriptableObject* found = nullptr;
    return value.as_object(found) ? found : nullptr;
}

TEST(SZubJavaScriptEnvironmentSystemTest, MembersCarryTheirAttributes)
{
    ScriptHost host;
    constexpr int dont_enum = ZubInterpretObject::attr_dont_enum;
    constexpr int ddr =
        dont_enum | ZubInterpretObject::attr_dont_delete | ZubInterpretObject::attr_read_only;
    ZubScriptableObject* global = host.env.get_global_object();
    ZubScriptableObject* machine = object_member(host, global, "Machine");
    ZubScriptableObject* system = object_member(host, global, "System");
    ASSERT_NE(nullptr, machine);
    ASSERT_NE(nullptr, system);
    ZubScriptableObject* threading = object_member(host, system, "Threading");
    ASSERT_NE(nullptr, threading);
    const struct
    {
        ZubScriptableObject* on;
        const char* member;
        int attributes;
    } rows[] = {
        {global, "LinearRange", dont_enum},
        {global, "Machine", ddr},
        {global, "Environment", ddr},
        {global, "I18N", ddr},
        {global, "System", ddr},
        {global, "Console", dont_enum},
        {machine, "system_name", ddr},
        {machine, "system_major_version", ddr},
        {machine, "system_minor_version", ddr},
        {system, "Console", ddr},
        {system, "Threading", ddr},
        {threading, "Thread", dont_enum},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.attributes, attributes_of(row.on, row.member)) << row.member;

    // Environment and I18N are the registered prototypes, not the function objects their
    // modules defined first; System.Console is the console, also Console's prototype.
    EXPECT_EQ(host.env.get_class_prototype(script_test::u8("Environment")),
              object_member(host, global, "Environment"));
    EXPECT_EQ(host.env.get_class_prototype(script_test::u8("I18N")),
              object_member(host, global, "I18N"));
    ZubScriptableObject* console = object_member(host, system, "Console");
    EXPECT_NE(nullptr, dynamic_cast<ZubInterpretConsole*>(console));
    EXPECT_EQ(console, object_member(host, object_member(host, global, "Console"), "prototype"));
}

TEST(SZubJavaScriptEnvironmentSystemTest, MachineShowsThisSystemAndCannotBeChanged)
{
    ZubDescStr description;
    ZubSystem::get_os_description(description);
    std::uint32_t kind = 0;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    ZubSystem::get_os_version(kind, major, minor);
    ScriptHost host;
    EXPECT_EQ(utf8(description) + "\n" + std::to_string(major) + "." + std::to_string(minor) +
                  "\nstring number number\n",
              run_lines(host,
                        "out(Machine.system_name);"
                        "out(Machine.system_major_version + '.' + Machine.system_minor_version);"
                        "out(typeof Machine.system_name + ' ' + typeof Machine.system_major_version"
                        "  + ' ' + typeof Machine.system_minor_version);"));
    EXPECT_EQ(
        "false false\n" + std::to_string(major) + " " + std::to_string(minor) + "\n[]\n",
        run_lines(host,
                  "Machine.system_major_version = 99;"
                  "var a = delete Machine.system_minor_version;"
                  "var b = delete Machine.system_name;"
                  "out(a + ' ' + b);"
                  "out(Machine.system_major_version + ' ' + Machine.system_minor_version);"
                  "var names = ''; for (var n in Machine) names += n; out('[' + names + ']');"));
}

TEST(SZubJavaScriptEnvironmentSystemTest, SystemAcceptsNewMembersAndTheClassObjectsCannotBeCalled)
{
    ScriptHost host;
    EXPECT_EQ("1\nobject\n3\n",
              run_lines(host, "System.x = 1; out(System.x); out(typeof LinearRange(1, 2));"
                              "out(LinearRange(1, 2).end);"));
    const char* calls[] = {"Console()", "new Console()", "System.Threading.Thread()"};
    for (const char* call : calls)
        EXPECT_EQ("TypeError: this constructor is not intended to be called directly\n",
                  run_lines(host, std::string("try { ") + call +
                                      "; } catch (e) { out(e.name + ': ' + e.message); }"))
            << call;
    EXPECT_EQ("function 0\n", run_lines(host, "var s = System.Threading.Thread.sleep;"
                                              "out(typeof s + ' ' + s.length);"));
}

TEST(SZubJavaScriptEnvironmentSystemTest, EnvironmentGetValueIsSilentAndUndefinedWhenUnset)
{
    setenv("SYS74_IN_PROCESS", "gr\xc3\xbc\xc3\x9f", 1);
    unsetenv("UNSET_VARIABLE_FOR_TEST");
    ScriptHost host;
    std::string shown;
    wxString logged;
    {
        ZubLogCapture capture;
        shown = run_lines(host, "out(Environment.get_value('UNSET_VARIABLE_FOR_TEST'));"
                                "out(typeof Environment.get_value('UNSET_VARIABLE_FOR_TEST'));"
                                "out(Environment.get_value('SYS74_IN_PROCESS'));"
                                "out(typeof Environment.get_value('bad=name'));");
        logged = capture.get_text();
    }
    unsetenv("SYS74_IN_PROCESS");
    EXPECT_EQ("undefined\nundefined\ngr\xc3\xbc\xc3\x9f\nundefined\n", shown);
    EXPECT_TRUE(logged.empty()) << logged;
}

TEST(SZubJavaScriptEnvironmentSystemTest, TranslateWithoutCatalogueGivesTheText)
{
    ASSERT_EQ(nullptr, wxGetLocale());
    ScriptHost host;
    EXPECT_EQ("Hello\nLocal\none\none\nmany\nmany\n",
              run_lines(host, "out(I18N.translate('Hello'));"
                              "out(I18N.translate('{Filesystem}Local', 'some-domain'));"
                              // The third undefined and no fourth: the singular form.
                              "out(I18N.translate('one', 'many', undefined));"
                              "out(I18N.translate('one', 'many', 1));"
                              "out(I18N.translate('one', 'many', 2));"
                              "out(I18N.translate('one', 'many', undefined, 'some-domain'));"));
    EXPECT_EQ("Error: no locale object configured\n",
              run_lines(host, "try { I18N.load_catalog('anything'); }"
                              "catch (e) { out(e.name + ': ' + e.message); }"));
}

// A wxLocale (German translations wanted) over catalogues built for the test; the library's
// own catalogue is built by msgfmt but not added: the scripts add it.
class I18NCatalogueTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_catalogue = vindle_test::build_test_catalogue(
            "sys-i18n", "de", vindle_test::data_path("translations/nordtafel-zub-de.po"));
        if (s_catalogue.prefix.empty())
            return;
        // A catalogue wxWidgets cannot read: its complaint becomes the error's message.
        std::ofstream broken(s_catalogue.prefix / "de" / "LC_MESSAGES" / "sys-broken.mo",
                             std::ios::binary);
        broken << "this is not a message catalogue, only some bytes";
    }
    static void TearDownTestSuite() { s_catalogue.remove(); }
    void SetUp() override
    {
        ASSERT_FALSE(s_catalogue.prefix.empty()) << "msgfmt failed: " << s_catalogue.output;
        ASSERT_EQ(nullptr, wxGetLocale());
        m_locale = std::make_unique<wxLocale>();
        ASSERT_TRUE(m_locale->Init(wxLANGUAGE_DEFAULT, 0));
        ASSERT_NE(nullptr, wxTranslations::Get());
        wxTranslations::Get()->SetLanguage("de");
    }
    void TearDown() override { m_locale.reset(); }

    static inline vindle_test::TestCatalogue s_catalogue;
    std::unique_ptr<wxLocale> m_locale;
};

TEST_F(I18NCatalogueTest, LoadedCatalogueTranslatesWithPluralForms)
{
    ScriptHost host;
    EXPECT_EQ("Size\n", run_lines(host, "out(I18N.translate('Size'));"));
    EXPECT_EQ("undefined\n", run_lines(host, "out(I18N.load_catalog('nordtafel-zub'));"));
    EXPECT_TRUE(m_locale->IsLoaded("nordtafel-zub"));
    EXPECT_EQ("Gr\xc3\xb6\xc3\x9f"
              "e\nGr\xc3\xb6\xc3\x9f"
              "e\nSize\neine Datei\n$0 Dateien\n"
              "$0 Dateien\n$0 Dateien\n",
              run_lines(host, "out(I18N.translate('Size'));"
                              "out(I18N.translate('Size', 'nordtafel-zub'));"
                              "out(I18N.translate('Size', 'other-domain'));"
                              "out(I18N.translate('{Files}one file', '{Files}$0 files', 1));"
                              "out(I18N.translate('{Files}one file', '{Files}$0 files', 2));"
                              "out(I18N.translate('{Files}one file', '{Files}$0 files', 0,"
                              "  'nordtafel-zub'));"
                              // A fourth argument makes the plural form: n is then 0.
                              "out(I18N.translate('{Files}one file', '{Files}$0 files', undefined,"
                              "  'nordtafel-zub'));"));
    // A second load of a loaded catalogue does nothing.
    EXPECT_EQ("undefined\n", run_lines(host, "out(I18N.load_catalog('nordtafel-zub'));"));
}

TEST_F(I18NCatalogueTest, FailedLoadRaisesTheLoggedTextAndRestoresTheLogTarget)
{
    wxLogBuffer own;
    wxLog* const outer = wxLog::SetActiveTarget(&own);
    ScriptHost host;
    const std::string shown =
        run_lines(host, "try { I18N.load_catalog('sys-broken'); out('loaded'); }"
                        "catch (e) { out(e.name); out(e.message); }");
    EXPECT_EQ(&own, wxLog::SetActiveTarget(outer));
    EXPECT_EQ(0u, shown.find("Error\n")) << shown;
    EXPECT_NE(std::string::npos, shown.find("sys-broken.mo")) << shown;
    EXPECT_NE(std::string::npos, shown.find("not a valid message catalog")) << shown;
    // The message went to the error, not to the target in place.
    EXPECT_TRUE(own.GetBuffer().empty()) << own.GetBuffer();
    EXPECT_FALSE(m_locale->IsLoaded("sys-broken"));
}

TEST(SZubJavaScriptEnvironmentSystemTest, ConsoleEncodingMembers)
{
    ScriptHost host;
    const std::string ansi = utf8(ZubMbcsTool::get_encoding_name(ZubSystem::get_ansi_encoding()));
    EXPECT_EQ(
        ansi + " " + ansi + " " + ansi + "\n",
        run_lines(host,
                  "var c = System.Console;"
                  "out(c.input_encoding + ' ' + c.output_encoding + ' ' + c.error_encoding);"));
    EXPECT_EQ("UTF-8 ISO-8859-1\n",
              run_lines(host, "var c = System.Console; c.output_encoding = 'utf-8';"
                              "c.error_encoding = 'iso-8859-1';"
                              "out(c.output_encoding + ' ' + c.error_encoding);"));
    EXPECT_EQ("SyntaxError: bad encoding string 'bogus'\n[]\n",
              run_lines(host, "try { System.Console.input_encoding = 'bogus'; }"
                              "catch (e) { out(e.name + ': ' + e.message); }"
                              "out('[' + System.Console.input_encoding + ']');"));
    // Declared members stay; other members behave as on a plain object; none is listed.
    EXPECT_EQ("false UTF-8\ntrue undefined\n[]\n",
              run_lines(host,
                        "var c = System.Console;"
                        "out((delete c.output_encoding) + ' ' + c.output_encoding);"
                        "c.extra = 1; out((delete c.extra) + ' ' + c.extra);"
                        "var names = ''; for (var n in c) names += n; out('[' + names + ']');"));
    EXPECT_EQ("TypeError\n",
              run_lines(host, "var w = System.Console.write;"
                              "try { w.call(Machine, 'x'); } catch (e) { out(e.name); }"));
}

// A user interface whose breaker counts the questions and may refuse from the n-th on.
class RecordingBreaker : public ZubRunnableBreaker
{
public:
    bool vrb_yield() override
    {
        ++yields;
        return refuse_from <= 0 || yields < refuse_from;
    }
    int yields = 0;
    int refuse_from = 0;
};

class RecordingInterface : public IZubScriptUserInterface
{
public:
    ZubRunnableBreaker* get_breaker() override
    {
        ++breaker_asked;
        return &breaker;
    }
    RecordingBreaker breaker;
    int breaker_asked = 0;
};

struct SleepingHost : ScriptHost
{
    RecordingInterface ui;
    SleepingHost()
    {
        env.ui_provider = &SZubJavaScriptEnvironment::get_ui_from_data;
        env.ui_data = &ui;
    }
    // Milliseconds `source` took to run; its output in `shown`.
    long long timed(const std::string& source, std::string& shown)
    {
        const auto start = std::chrono::steady_clock::now();
        shown = run_lines(*this, source);
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    }
};

TEST(SZubJavaScriptEnvironmentSystemTest, ShortSleepsBlockTheThreadWithoutTheInterface)
{
    SleepingHost host;
    std::string shown;
    EXPECT_GE(host.timed("System.Threading.Thread.sleep(50); out('woke');", shown), 50);
    EXPECT_EQ("woke\n", shown);
    host.timed("System.Threading.Thread.sleep(-5); System.Threading.Thread.sleep();"
               "System.Threading.Thread.sleep(100);",
               shown);
    EXPECT_EQ("", shown);
    EXPECT_EQ(0, host.ui.breaker_asked);
    EXPECT_EQ(0, host.ui.breaker.yields);
}

TEST(SZubJavaScriptEnvironmentSystemTest, LongSleepsWaitThroughTheInterfacesBreaker)
{
    SleepingHost host;
    std::string shown;
    EXPECT_GE(host.timed("System.Threading.Thread.sleep(300); out('woke');", shown), 300);
    EXPECT_EQ("woke\n", shown);
    EXPECT_EQ(1, host.ui.breaker_asked);
    // Asked before each 1 ms poll: at least once, and never more often than once a
    // millisecond.
    EXPECT_GT(host.ui.breaker.yields, 0);
    EXPECT_LE(host.ui.breaker.yields, 301);
}

TEST(SZubJavaScriptEnvironmentSystemTest, CancelledSleepRaisesTheCancellation)
{
    SleepingHost host;
    host.ui.breaker.refuse_from = 3;
    EXPECT_EQ("Error: Operation canceled by the user\n",
              run_lines(host, "try { System.Threading.Thread.sleep(10000); out('slept'); }"
                              "catch (e) { out(e.name + ': ' + e.message); }"));
    EXPECT_EQ(3, host.ui.breaker.yields);
}
} // namespace
