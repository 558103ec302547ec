// Script event handlers run from genuine toolkit events: pointer clicks on a button, a menu
// item and a tool through the X server, shows, and events native code sends and reads back.
#include "tests/pallwick/common/gui/scriptwindows/ScriptWindowsTestSupport.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/toolbar.h>

namespace
{
using script_windows_test::click;
using script_windows_test::flush_events;
using script_windows_test::settle;
using script_windows_test::wait_until;

constexpr int button_id = 5101;
constexpr int frame_id = 5102;
constexpr int tool_id = 5103;

// A shown frame (its identifier also that of its menu item "Run") with a button and a tool
// bar (its identifier also that of its one tool); `native` counts the button clicks and
// menu commands that reach the frame's own handlers.
class ScriptHandlersTest : public script_windows_test::ScriptWindowsTest
{
protected:
    void SetUp() override
    {
        ScriptWindowsTest::SetUp();
        frame = new wxFrame(nullptr, frame_id, "handlers", wxPoint(0, 0), wxSize(320, 240));
        auto* menu = new wxMenu;
        menu->Append(frame_id, "Run");
        auto* bar = new wxMenuBar;
        bar->Append(menu, "Script");
        frame->SetMenuBar(bar);
        tools = new wxToolBar(frame, tool_id);
        wxBitmap bitmap(24, 24);
        tools->AddTool(tool_id, "tool", bitmap);
        tools->Realize();
        frame->SetToolBar(tools);
        panel = new wxPanel(frame);
        button = new wxButton(panel, button_id, "Press", wxPoint(20, 20), wxSize(120, 40));
        frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++native_clicks; });
        frame->Bind(wxEVT_MENU, [this](wxCommandEvent&) { ++native_menus; });
        frame->Show();
        settle();
        expose("f", frame);
        expose("b", button);
        expose("t", tools);
        run("var calls = [];");
    }
    void TearDown() override
    {
        frame->Destroy();
        flush_events();
        ScriptWindowsTest::TearDown();
    }

    std::string calls() { return run("out(calls.join(','));"); }
    // Clicks the button and waits until `count` script calls or native clicks were seen.
    bool click_button(const std::function<bool()>& seen)
    {
        click(button, wxPoint(60, 20));
        return wait_until(seen);
    }
    int call_count() { return std::stoi(run("out(calls.length);")); }
    // The middle of the first tool, a square button at the start of the tool bar.
    wxPoint tool_point()
    {
        const wxSize size = tools->GetClientSize();
        return wxPoint(size.y / 2, size.y / 2);
    }

    wxFrame* frame = nullptr;
    wxToolBar* tools = nullptr;
    wxPanel* panel = nullptr;
    wxButton* button = nullptr;
    int native_clicks = 0;
    int native_menus = 0;
};

TEST_F(ScriptHandlersTest, ButtonClicksRunTheCurrentHandlerOnce)
{
    EXPECT_EQ(run("out(b.on_button_clicked); out(f.on_show);"), "undefined\nundefined");
    run("var h = function (e) { calls.push(this === b ? e.id + ':' + (e.event_object === b) : "
        "'wrong this'); };"
        "b.on_button_clicked = h; b.on_button_clicked = h; out(b.on_button_clicked === h);");
    ASSERT_TRUE(click_button([&] { return call_count() >= 1; }));
    settle();
    EXPECT_EQ(calls(), std::to_string(button_id) + ":true");
    EXPECT_EQ(native_clicks, 0) << "a script handler ends the event";
    // Another function replaces it, also when nothing else refers to it across a collection.
    run("calls = []; b.on_button_clicked = function () { calls.push('second'); }; h = null;");
    host.env.heap->collect_garbage();
    ASSERT_TRUE(click_button([&] { return call_count() >= 1; }));
    settle();
    EXPECT_EQ(calls(), "second");
    // Null: the script is no longer called and the window's own handlers run again.
    run("calls = []; b.on_button_clicked = null; out(b.on_button_clicked);");
    ASSERT_TRUE(click_button([&] { return native_clicks == 1; }));
    EXPECT_EQ(call_count(), 0);
}

TEST_F(ScriptHandlersTest, MenuItemsAndToolsShareOneEntry)
{
    EXPECT_EQ(run("var m = function (e) { calls.push('menu ' + e.id); };"
                  "f.on_tool_clicked = m; out(f.on_menu_selected === m);"
                  "t.on_menu_selected = function (e) { calls.push('tool ' + e.id); };"
                  "out(typeof t.on_tool_clicked); f.on_menu_selected = m;"),
              "true\nfunction");
    // The menu opens under its title; its one item lies just below the bar.
    wxMenuBar* bar = frame->GetMenuBar();
    click(bar, wxPoint(20, bar->GetSize().y / 2));
    settle();
    click(bar, wxPoint(30, bar->GetSize().y + 15));
    ASSERT_TRUE(wait_until([&] { return call_count() >= 1; })) << native_menus;
    click(tools, tool_point());
    ASSERT_TRUE(wait_until([&] { return call_count() >= 2; }));
    settle();
    EXPECT_EQ(calls(), "menu " + std::to_string(frame_id) + ",tool " + std::to_string(tool_id));
    EXPECT_EQ(native_menus, 0) << "neither event goes on to the frame's handlers";
}

TEST_F(ScriptHandlersTest, FailingHandlersAreLoggedAndCalledAgain)
{
    run("b.on_button_clicked = function () { calls.push('x'); throw new Error('handler broke'); "
        "};");
    for (int i = 1; i <= 2; ++i)
    {
        ASSERT_TRUE(
            click_button([&] { return call_count() >= i && ui.logs.size() >= std::size_t(i); }))
            << i;
    }
    settle();
    ASSERT_EQ(ui.logs.size(), 2u);
    for (const auto& entry : ui.logs)
    {
        EXPECT_EQ(entry.level, wxLOG_Error);
        EXPECT_NE(entry.message.find("handler broke"), std::string::npos) << entry.message;
    }
    EXPECT_EQ(native_clicks, 0) << "a failed handler ends the event too";
}

TEST_F(ScriptHandlersTest, TheEventObjectIsWrittenBack)
{
    run("b.on_button_clicked = function (e) { calls.push(e.string + '/' + e.selection);"
        " e.string = 'from script'; e.selection = 7; e.id = 1; };");
    wxCommandEvent event(wxEVT_BUTTON, button_id);
    event.SetEventObject(button);
    event.SetString("native");
    event.SetInt(3);
    button->ProcessWindowEvent(event);
    EXPECT_EQ(calls(), "native/3");
    EXPECT_EQ(event.GetString(), "from script");
    EXPECT_EQ(event.GetInt(), 7);
    EXPECT_EQ(event.GetId(), button_id) << "the identifier is not copied back";
    // A command a script sends runs the handler within the script's own call.
    EXPECT_EQ(run("calls = []; b.send_command(" + std::to_string(button_id) +
                  ", 'BUTTON'); out(calls.join());"),
              "/0");

    // An event kind of no event class: logged, the native event left as it was.
    run("b.on_button_clicked = function (e) { e.string = 'lost'; e.event_type = -7; };");
    wxCommandEvent second(wxEVT_BUTTON, button_id);
    second.SetString("kept");
    button->ProcessWindowEvent(second);
    EXPECT_EQ(second.GetString(), "kept");
    ASSERT_EQ(ui.logs.size(), 1u);
    EXPECT_NE(ui.logs[0].message.find("event type not yet supported"), std::string::npos)
        << ui.logs[0].message;

    // Shows reach on_show from the toolkit; `show` is written back into show events.
    run("calls = []; f.on_show = function (e) { calls.push(e.show); e.show = !e.show; };");
    frame->Hide();
    frame->Show();
    ASSERT_TRUE(wait_until([&] { return call_count() >= 2; }));
    EXPECT_EQ(calls(), "false,true");
    wxShowEvent shown(frame_id, true);
    shown.SetEventObject(frame);
    frame->ProcessWindowEvent(shown);
    EXPECT_FALSE(shown.IsShown());
}

TEST_F(ScriptHandlersTest, HandlersOfADestroyedWindow)
{
    auto* other = new wxButton(panel, wxID_ANY, "other", wxPoint(160, 20));
    expose("o", other);
    run("o.on_button_clicked = function () {};");
    other->Destroy();
    flush_events();
    for (const char* source :
         {"out(o.on_button_clicked);", "o.on_button_clicked = null;", "out(o.on_tool_clicked);"})
        EXPECT_EQ(run(source), "throws: window object already destroyed") << source;
}
} // namespace
