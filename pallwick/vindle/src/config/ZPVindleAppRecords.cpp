// XML forms of the small application records, each from one member list (ZPXmlMembers.h).
#include "pallwick/vindle/src/config/ZPVindleAppRecords.h"

#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/config/ZPXmlMembers.h"

namespace
{
using Element = XmlSerializer::Element;
using ZPXmlItem::chain;
using ZPXmlMembers::kept;

const std::int32_t period_default = 28;
const std::int32_t unplaced = -1;
const ZubDescStr empty_text;

constexpr auto shortcut_members = [](auto& io, auto& o)
{
    return chain([&] { return io.text("macro_name", o.macro_name); },
                 [&] { return io.text("keys", o.keys); });
};

constexpr auto update_checking_members = [](auto& io, auto& o)
{
    return chain(
        [&] { return io.flag("prompt_software_check", o.prompt_software_check); },
        [&] { return io.number("software_check_period", o.software_check_period, period_default); },
        [&] { return io.date("last_software_check", o.last_software_check); });
};

constexpr auto layout_members = [](auto& io, auto& o)
{
    return chain([&] { return io.flag("maximized", o.maximized, false); },
                 [&] { return io.number("frame_x", o.frame_x, unplaced); },
                 [&] { return io.number("frame_y", o.frame_y, unplaced); },
                 [&] { return io.number("frame_height", o.frame_height, 0); },
                 [&] { return io.number("frame_width", o.frame_width, 0); },
                 [&] { return io.text("panels_perspective", o.panels_perspective, empty_text); },
                 [&] { return io.text("help_settings", o.help_settings, kept); },
                 [&] { return io.text("launcher_columns", o.launcher_columns, kept); },
                 [&] { return io.text("comments", o.comments, kept); });
};

constexpr auto handling_members = [](auto& io, auto& o)
{
    return chain(
        [&] {
            return io.flag("disconnect_isolates_conv_filetype", o.disconnect_isolates_conv_filetype,
                           true);
        },
        [&] { return io.flag("crv_reload_accepts_changes", o.crv_reload_accepts_changes, false); },
        [&] { return io.number("max_sessions_count", o.max_sessions_count); });
};
} // namespace

int SaveKeyboardShortcutToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                              const SNQKeyboardShortcut& shortcut, int mode)
{
    return ZPXmlMembers::save(s, parent, name, shortcut, mode, shortcut_members);
}

int LoadKeyboardShortcutFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                SNQKeyboardShortcut& shortcut)
{
    return ZPXmlMembers::load(s, parent, name, shortcut, shortcut_members);
}

int SaveSoftwareUpdateCheckingToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                    const SNQSoftwareUpdateChecking& c, int mode)
{
    return ZPXmlMembers::save(s, parent, name, c, mode, update_checking_members);
}

int LoadSoftwareUpdateCheckingFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                      SNQSoftwareUpdateChecking& c)
{
    return ZPXmlMembers::load(s, parent, name, c, update_checking_members);
}

int SaveAppLayoutWindowToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                             const SZPVindleAppLayoutMRU& l, int mode)
{
    return ZPXmlMembers::save(s, parent, name, l, mode, layout_members);
}

int LoadAppLayoutWindowFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                               SZPVindleAppLayoutMRU& l)
{
    return ZPXmlMembers::load(s, parent, name, l, layout_members);
}

int SaveOptionsHandlingToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                             const SZPVindleOptionsHandling& h, int mode)
{
    return ZPXmlMembers::save(s, parent, name, h, mode, handling_members);
}

int LoadOptionsHandlingFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                               SZPVindleOptionsHandling& h)
{
    return ZPXmlMembers::load(s, parent, name, h, handling_members);
}
