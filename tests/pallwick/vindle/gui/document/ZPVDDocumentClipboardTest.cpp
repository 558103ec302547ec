// The documents' clipboard on the toolkit, read back by xclip under Xvfb.
#include "pallwick/vindle/gui/document/ZPVDDocumentDesktopGui.h"

#include "tests/pallwick/vindle/src/document/ZPVDDocumentTestSupport.h"
#include "tests/pallwick/vindle/src/document/ZPVDTestDocument.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>
#include <wx/app.h>

// Defines the runtime class information that lets wxWidgets create the URL class by name. The
// macro must be expanded in exactly one source file of the program, or the link fails.
wxIMPLEMENT_DYNAMIC_CLASS(vindle_test::MemoryUrl, IZPDCVFSUrl);

using namespace vindle_test;

namespace
{
// The clipboard's text as xclip reads it. The toolkit serves the selection from this
// process, so its events are processed while xclip waits.
std::string read_clipboard_with_xclip()
{
    // The read blocks until this process answers xclip's request, so it needs a thread of its own.
    // The explicit async policy matters: a deferred task would never report ready, and the loop
    // below would not end.
    auto reader = std::async(std::launch::async, [] {
        std::string text;
        // The time limit turns an unanswered request into missing text, which fails the caller's
        // comparison instead of hanging the run.
        if (FILE* pipe = ::popen("timeout 20 xclip -o -selection clipboard", "r"))
        {
            char buffer[4096];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
                text.append(buffer, n);
            ::pclose(pipe);
        }
        return text;
    });
    // The argument true makes a nested yield return quietly instead of asserting.
    while (reader.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        wxTheApp->Yield(true);
    return reader.get();
}
} // namespace

TEST(ZPVDDocumentClipboard, TextReachesTheClipboard)
{
    const std::string text = "pi \xcf\x80\nsecond line\n";
    ASSERT_EQ(0, fnSetDocumentClipboardText(wxString::FromUTF8(text)).code());
    EXPECT_EQ(text, read_clipboard_with_xclip());
}

TEST(ZPVDDocumentClipboard, ExportsToTheClipboard)
{
    MemoryRegistry registry;
    // Copied before the installation, so that the last line can put the earlier hooks back.
    const ZPVDDocument::SDesktopHooks saved = ZPVDDocument::desktop_hooks();
    fnInstallDocumentDesktopHooks();
    ZubSmartPtr<ZPVDTestDocument> document(new ZPVDTestDocument());
    ZubSmartPtr<ZPVDTestExportOptions> options(new ZPVDTestExportOptions());
    options->access_mode = 1;
    document->inout_options = options;
    for (std::int32_t format : {3, 4, 5})
    {
        // The content names the format, so text left by the previous pass cannot satisfy the
        // comparison.
        document->content = "--- a\n+++ b\n@@ format " + std::to_string(format) + " @@\n";
        ASSERT_EQ(0, document->load_or_save(true, 0, format, nullptr, nullptr, nullptr).code());
        EXPECT_EQ(document->content, read_clipboard_with_xclip()) << format;
    }
    ZPVDDocument::desktop_hooks() = saved;
}
