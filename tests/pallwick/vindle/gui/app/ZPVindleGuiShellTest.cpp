// The GUI run host's parts of a start with windows: the temporary event loop around the
// start-up script, the display names, and a real frame as the main window, known only while
// it lives and closed by the exit command.
#include "pallwick/vindle/gui/app/ZPVindleGuiShell.h"

#include "Zub/zublib/core/ZubWatched.h"
#include "pallwick/common/images/ZPPictureCodecs.h"
#include "tests/pallwick/vindle/gui/app/ZPVindleGuiShellFixture.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

namespace
{
class FrameWindow : public wxFrame, public ZubWatchableForwarder<IZPVindleMainFrame>
{
public:
    FrameWindow() : wxFrame(nullptr, wxID_ANY, "main") {}
    ~FrameWindow() override { kill_watchable(); }
    wxWindow* get_window() override { return this; }
    ZPMainFrame* get_frame_interface() override { return nullptr; }
    void show_logs_warning() override {}
    IZPVindleDocumentFrame* get_current_document_frame() override { return nullptr; }
    bool is_empty_start() override { return false; }
    void open_startup_documents(const CZUBList<ZubSmartPtr<ZPVindleDocument>>&, ZPVindleDocument*,
                                int) override
    {
    }
    int open_urls(const CZUBList<ZPUrlPtr>&) override { return 1; }
    void open_comparison_wizard(bool) override {}
    INQLogWindow* get_log_view() override { return nullptr; }
    void show_as_top_window() override { Show(); }
    bool close(bool force) override
    {
        ++closes;
        return Close(force);
    }
    int closes = 0;
};

using ZPVindleGuiShellTest = ZPVindleGuiShellFixture;

TEST_F(ZPVindleGuiShellTest, TemporaryEventLoopOnlyWithoutAnActiveOne)
{
    ASSERT_EQ(nullptr, wxEventLoopBase::GetActive());
    ASSERT_TRUE(shell->enter_temporary_event_loop());
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    ASSERT_NE(nullptr, loop);
    EXPECT_TRUE(loop->IsOk());
    // Another request while it is active makes none.
    EXPECT_FALSE(shell->enter_temporary_event_loop());
    EXPECT_EQ(loop, wxEventLoopBase::GetActive());
    shell->leave_temporary_event_loop();
    EXPECT_EQ(nullptr, wxEventLoopBase::GetActive());

    shell->set_display_names("Corvalen", "Nordtafel");
    EXPECT_EQ("Corvalen", shell->GetAppDisplayName());
    EXPECT_EQ("Nordtafel", shell->GetVendorDisplayName());
}

TEST_F(ZPVindleGuiShellTest, ExitCommandClosesTheMainWindowWhichThenIsGone)
{
    ZPVindleApp& core = shell->core();
    auto* frame = new FrameWindow();
    core.main_frame_watcher.set_watched_object(frame);
    EXPECT_EQ(frame, core.get_main_window());
    EXPECT_EQ(frame, core.gui_interface.ui_get_scope());

    wxCommandEvent exit(wxEVT_MENU, XRCID("ID_FILE_EXIT"));
    shell->ProcessEvent(exit);
    EXPECT_EQ(1, frame->closes);
    // A closed frame is deleted with the pending objects.
    shell->ProcessPendingEvents();
    EXPECT_FALSE(core.has_main_window());
    EXPECT_EQ(nullptr, core.get_main_window());
    EXPECT_EQ(nullptr, core.gui_interface.ui_get_scope());
    shell->ProcessEvent(exit);
}
} // namespace

// The GUI host registers the toolkit's image handlers through the image library: the same
// 13 in the same order as a headless run, once each, again after its end cleaned them up.
TEST_F(ZPVindleGuiShellTest, RegistersTheImageHandlersOnceEach)
{
    auto extensions = []
    {
        std::string list;
        for (const auto& h : ZPPictureCodecs::list_handlers())
            list += std::string(h.extension.to_wx().utf8_str()) + " ";
        return list;
    };
    const std::string all = "bmp png jpg tif gif pnm pcx iff ico cur ani tga xpm ";
    EXPECT_EQ(all, extensions());
    ZPPictureCodecs::register_handlers();
    EXPECT_EQ(all, extensions());
    shell.reset();
    EXPECT_EQ(all, extensions());
}
