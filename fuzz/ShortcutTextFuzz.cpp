// Accelerator texts: the user's stored key bindings and command defaults as
// fnUpdateMenuAcceletators reads them into an accelerator table (no menu or toolbar: those
// need a display), and labels given a shortcut suffix.
// Input: byte 0 = flags (1: a table is wanted, 2: a names dictionary is given, 4: texts are
// Windows-1252 rather than UTF-8), then lines (at most 64 of each kind):
//   "c<name>\t<defaults>" a command (identifier 1000 + its number),
//   "b<name>\t<keys>"     a key binding,
//   "n<name>"             an entry of the names dictionary (identifier 9000 + its number),
//   "l<label>\t<shortcut>" a label and a shortcut.
// Checks: a label's suffix comes off again and is the shortcut given; the update either
// succeeds, every binding's text then being an accelerator, or throws 1090 naming one of the
// texts given, which is not an accelerator, with the table as it was.
#include "Zub/zublib/core/ZubError.h"
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/gui/services/NQMenuAccelerators.h"

#include <set>
#include <string>
#include <vector>
#include <wx/event.h>

namespace
{
using vindle_fuzz::check;

constexpr size_t max_per_kind = 64;
// Ctrl+Alt+Shift+F24, command 4242: the table's entry before the update.
const wxAcceleratorEntry preset(wxACCEL_CTRL | wxACCEL_ALT | wxACCEL_SHIFT, WXK_F24, 4242);

std::pair<std::string_view, std::string_view> split_tab(std::string_view line)
{
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos)
        return {line, std::string_view()};
    return {line.substr(0, tab), line.substr(tab + 1)};
}

wxString wx_of(const ZubDescStr& text)
{
    const std::string bytes = vindle_fuzz::bytes_of(text.to_system(false));
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

void check_label(const wxString& label, const wxString& shortcut)
{
    const wxString shown = fnAppendShortcutToLabel(label, shortcut);
    const wxString base = fnAppendShortcutToLabel(label, wxString());
    check(fnAppendShortcutToLabel(shown, wxString()) == base, "the suffix comes off again");
#ifndef __WXOSX__
    if (!shortcut.empty())
        check(shown == base + " (" + shortcut + ")", "the suffix is the shortcut");
#endif
}

int key_of(const wxAcceleratorEntry& entry, const wxAcceleratorTable& table)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = entry.GetKeyCode();
    event.SetControlDown((entry.GetFlags() & wxACCEL_CTRL) != 0);
    event.SetAltDown((entry.GetFlags() & wxACCEL_ALT) != 0);
    event.SetShiftDown((entry.GetFlags() & wxACCEL_SHIFT) != 0);
    const wxAcceleratorEntry* found = table.GetEntry(event);
    return found ? found->GetCommand() : -2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const uint8_t flags = input.byte();
    const EEncoding encoding = (flags & 4) ? static_cast<EEncoding>(1252) : ZubEnc::utf8;
    auto text = [&](std::string_view bytes) { return vindle_fuzz::text_of(bytes, encoding); };

    std::vector<SNQMacroCommandInfo> commands;
    CZUBList<SNQKeyboardShortcut> bindings;
    NQCommandIdsByName names(-1);
    std::set<std::string> texts; // every accelerator text given, in UTF-8
    size_t name_count = 0;
    size_t label_count = 0;
    while (!input.at_end())
    {
        const std::string_view line = input.take_until('\n');
        if (line.empty())
            continue;
        const auto [first, second] = split_tab(line.substr(1));
        switch (line[0])
        {
        case 'c':
            if (commands.size() < max_per_kind)
            {
                SNQMacroCommandInfo info;
                info.id = 1000 + static_cast<int>(commands.size());
                info.name = text(first);
                info.shortcuts = text(second);
                const std::string all = vindle_fuzz::bytes_of(info.shortcuts.to_system(false));
                size_t start = 0;
                while (start <= all.size())
                {
                    const size_t end = std::min(all.find(';', start), all.size());
                    texts.insert(all.substr(start, end - start));
                    start = end + 1;
                }
                commands.push_back(info);
            }
            break;
        case 'b':
            if (bindings.Count() < static_cast<int>(max_per_kind))
            {
                bindings.AddTail(SNQKeyboardShortcut{text(first), text(second)});
                texts.insert(vindle_fuzz::bytes_of(text(second).to_system(false)));
            }
            break;
        case 'n':
            if (name_count < max_per_kind)
                names[text(first).to_system(false)] = 9000 + static_cast<int>(name_count++);
            break;
        case 'l':
            if (label_count++ < max_per_kind)
                check_label(wx_of(text(first)), wx_of(text(second)));
            break;
        default:
            break;
        }
    }

    NQMacroCommandDictionary dictionary(commands.data(), static_cast<int>(commands.size()));
    CZUBList<const NQMacroCommandDictionary*> dictionaries;
    dictionaries.AddTail(&dictionary);
    NQMenuItemsById no_menu(nullptr);
    NQToolBarItemsById no_toolbar;
    wxAcceleratorTable table(1, &preset);
    wxAcceleratorTable* wanted = (flags & 1) ? &table : nullptr;
    try
    {
        fnUpdateMenuAcceletators(no_menu, no_toolbar, dictionaries, bindings,
                                 (flags & 2) ? &names : nullptr, wanted);
        for (auto it = bindings.Begin(); it != bindings.End(); ++it)
        {
            wxAcceleratorEntry entry;
            check(fnParseShortcut(wx_of(it->keys), entry), "every binding was an accelerator");
        }
    }
    catch (const ZubError& error)
    {
        check(error.code() == 1090, "a bad text is 1090", error.code());
        const std::string message =
            vindle_fuzz::bytes_of(ZubError::get_thread_description().message.to_system(false));
        const std::string prefix = "bad shortcut string ";
        const std::string suffix = " in fnUpdateMenuAcceletators";
        check(message.size() >= prefix.size() + suffix.size() &&
                  message.compare(0, prefix.size(), prefix) == 0 &&
                  message.compare(message.size() - suffix.size(), suffix.size(), suffix) == 0,
              "the message's form");
        const std::string named =
            message.substr(prefix.size(), message.size() - prefix.size() - suffix.size());
        check(texts.count(named) == 1, "the message names a text given");
        wxAcceleratorEntry entry;
        check(!fnParseShortcut(wxString::FromUTF8(named.data(), named.size()), entry),
              "the text named is not an accelerator");
        check(key_of(preset, table) == 4242, "the table is unchanged");
    }
    return 0;
}
