// Pasting into a text document on the toolkit: text put on the clipboard by xclip under Xvfb
// becomes a side's source; a clipboard without text changes nothing; the text type's data
// object is the toolkit's Unicode text.
#include "pallwick/vindle/gui/document/ZPVDDocumentDesktopGui.h"

#include "tests/pallwick/vindle/src/textdocument/ZPVindleTextOutputFixture.h"

#include <gtest/gtest.h>

#include <wx/dataobj.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

using text_output_test::TextOutput;
using vindle_test::str;

namespace
{
// Hands the clipboard to xclip (serving `file` as `target`, in the background until
// another owner takes the selection).
void put_on_clipboard(const std::string& file, const std::string& target)
{
    int status = -1;
    // xclip forks and serves the selection; its output goes nowhere, so that the command
    // returns at once.
    (void)vindle_test::run_command("xclip -selection clipboard -t " + target + " -i '" + file +
                                       "' >/dev/null 2>&1",
                                   &status);
    ASSERT_EQ(0, status);
    // The forked server takes the selection a little later: wait until it offers `target`,
    // or the paste would read the previous owner.
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        const std::string targets = vindle_test::run_command(
            "xclip -selection clipboard -t TARGETS -o 2>/dev/null", &status);
        if (status == 0 && targets.find(target) != std::string::npos)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    FAIL() << "the clipboard never offered " << target;
}

struct TextPaste : TextOutput
{
    ZPVDDocument::SDesktopHooks saved = ZPVDDocument::desktop_hooks();
    TextPaste() { fnInstallDocumentDesktopHooks(); }
    ~TextPaste() override { ZPVDDocument::desktop_hooks() = saved; }
};

TEST_F(TextPaste, ClipboardTextBecomesTheSource)
{
    ZubSmartPtr<ZPVindleTextDocument> document = open(gui_type_diff2, {"a\n", "b\n"});
    const std::string right = str(document->get_document_options().get_source(1).url->get_path());

    // Without text (a picture only): nothing changes.
    put_on_clipboard(file("\x89PNG\r\n\x1a\n", "x.png"), "image/png");
    EXPECT_EQ(0, document->paste_source(1, &ui));
    EXPECT_EQ(right, str(document->get_document_options().get_source(1).url->get_path()));
    EXPECT_EQ("b\n", str(document->get_side_text(1)));

    const std::string text = "coll\xc3\xa9 \xcf\x80\nsecond\n";
    put_on_clipboard(file(text), "UTF8_STRING");
    EXPECT_EQ(0, document->paste_source(1, &ui));
    EXPECT_EQ(text, str(document->get_side_text(1)));
    EXPECT_NE(right, str(document->get_document_options().get_source(1).url->get_path()));
    EXPECT_EQ("a\n", str(document->get_side_text(0)));
}

TEST_F(TextPaste, DataObjectIsUnicodeTextAndFillsATemporarySource)
{
    std::unique_ptr<wxDataObject> object(
        ZPVindleTextDocumentType::instance().get_pasting_dropping_data_object());
    auto* text_object = dynamic_cast<wxTextDataObject*>(object.get());
    ASSERT_NE(nullptr, text_object);
    EXPECT_EQ(wxDataFormat(wxDF_UNICODETEXT), text_object->GetFormat());
    EXPECT_TRUE(text_object->GetText().empty());

    const std::string text = "dropped \xe2\x82\xac\n";
    text_object->SetText(wxString::FromUTF8(text));
    SSourceDescription description;
    ASSERT_EQ(0, ZPVindleTextDocumentType::instance()
                     .fill_paste_drop_source(object.get(), &ui, description)
                     .code());
    EXPECT_EQ("Clipboard", str(description.title));
    ASSERT_TRUE(description.url);
    // UTF-8 with its signature, as every temporary text source.
    EXPECT_EQ("\xef\xbb\xbf" + text, vindle_test::read_file(str(description.url->get_path())));

    // Another kind of object holds no text.
    wxBitmapDataObject picture;
    SSourceDescription untouched;
    EXPECT_EQ(1023, ZPVindleTextDocumentType::instance()
                        .fill_paste_drop_source(&picture, &ui, untouched)
                        .code());
    EXPECT_FALSE(untouched.url);
}
} // namespace
