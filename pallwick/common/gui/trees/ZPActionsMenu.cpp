// Building the menus of actions.
#include "pallwick/common/gui/trees/ZPActionsMenu.h"

#include "pallwick/common/src/trees/SCommandCollector.h"

#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

namespace
{
using Commands = ZPTreeController::Commands;

wxString text_of(const ZubDescStr& text)
{
    return text.to_wx();
}

void append_level(wxMenu* menu, const Commands::Iterator& parent, bool several)
{
    bool after_separator = false;
    for (Commands::Iterator it = parent.tree->FirstSonIterator(parent); !it.IsEnd(); ++it)
    {
        const SZPCommand& command = *it;
        const wxString label = text_of(several ? command.selection_label : command.label);
        if (!parent.tree->FirstSonIterator(it).IsEnd())
        {
            auto* submenu = new wxMenu;
            append_level(submenu, it, several);
            menu->Append(command.id, label, submenu, wxString());
            after_separator = false;
            continue;
        }
        if (command.label.is_empty())
        {
            if (!after_separator)
                menu->AppendSeparator();
            after_separator = true;
            continue;
        }
        const wxItemKind kind = command.check_entry   ? wxITEM_CHECK
                                : command.radio_entry ? wxITEM_RADIO
                                                      : wxITEM_NORMAL;
        auto* item = new wxMenuItem(menu, command.id, label, wxString(), kind);
        if (kind == wxITEM_NORMAL && !command.bitmap.is_empty())
        {
            const wxBitmap bitmap = wxXmlResource::Get()->LoadBitmap(text_of(command.bitmap));
            if (bitmap.IsOk())
                item->SetBitmap(bitmap);
        }
        menu->Append(item);
        item->Enable(command.enabled);
        if (kind == wxITEM_CHECK)
            item->Check(command.check_mark);
        after_separator = false;
    }
}
} // namespace

wxMenu* build_actions_menu(const Commands& commands, bool several, wxMenu* menu)
{
    if (!menu)
        menu = new wxMenu;
    // Reading only: the tree hands out iterators from a mutable root.
    append_level(menu, const_cast<Commands&>(commands).Root(), several);
    if (menu->GetMenuItemCount() == 0)
        menu->Append(wxID_ANY, several ? _("No common action available") : _("No action available"),
                     wxString(), wxITEM_NORMAL);
    return menu;
}

wxMenu* build_selection_menu(ZPGuiTemplatedObjectManagement* manager,
                             const ZPTreeController* controller,
                             const ZPGuiObjectManagement::SUsageContext& usage)
{
    SCommandCollector collector;
    Commands result;
    ZPTreeController::Selection selection;
    if (usage.listener)
        usage.listener->get_selection(selection);
    const ZPTreeController::SCContext context{manager, &usage};
    for (auto it = selection.Begin(); it != selection.End(); ++it)
    {
        Commands commands;
        controller->get_item_popup_menu(context, manager->make_iterator(it->node), commands);
        collector.add(commands);
    }
    Commands whole;
    controller->get_selection_popup_menu(context, selection, whole);
    collector.add(whole);
    bool several = false;
    collector.take(result, several);
    return build_actions_menu(result, several, nullptr);
}
