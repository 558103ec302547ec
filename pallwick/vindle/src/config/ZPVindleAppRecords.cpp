// XML forms of the small application records.
#include "pallwick/vindle/src/config/ZPVindleAppRecords.h"

#include "pallwick/common/src/config/ZPXmlValues.h"

namespace
{
using Element = XmlSerializer::Element;
using ZPXmlItem::chain;
using ZPXmlItem::optional;
using ZPXmlItem::required;
using ZPXmlItem::utf8;

const bool yes = true;
const bool no = false;
const std::int32_t period_default = 28;
const std::int32_t unplaced = -1;
const std::int32_t zero = 0;
const ZubDescStr empty_text;
} // namespace

int SaveKeyboardShortcutToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                              const SNQKeyboardShortcut& shortcut, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&] { return s.WriteString(e, utf8("macro_name"), shortcut.macro_name, mode); },
                [&] { return s.WriteString(e, utf8("keys"), shortcut.keys, mode); });
        });
}

int LoadKeyboardShortcutFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                SNQKeyboardShortcut& shortcut)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&] { return required(s.ReadString(e, utf8("macro_name"), shortcut.macro_name)); },
                [&] { return required(s.ReadString(e, utf8("keys"), shortcut.keys)); });
        });
}

int SaveSoftwareUpdateCheckingToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                    const SNQSoftwareUpdateChecking& c, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&]
                { return s.WriteBool(e, utf8("prompt_software_check"), c.prompt_software_check, mode); },
                [&]
                {
                    return s.WriteInt(e, utf8("software_check_period"), c.software_check_period,
                                      mode, &period_default);
                },
                [&]
                {
                    return s.WriteDateTime(e, utf8("last_software_check"), c.last_software_check,
                                           mode);
                });
        });
}

int LoadSoftwareUpdateCheckingFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                      SNQSoftwareUpdateChecking& c)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&]
                {
                    return required(
                        s.ReadBool(e, utf8("prompt_software_check"), c.prompt_software_check));
                },
                [&]
                {
                    return s.ReadInt(e, utf8("software_check_period"), c.software_check_period,
                                     &period_default);
                },
                [&]
                {
                    return required(
                        s.ReadDateTime(e, utf8("last_software_check"), c.last_software_check));
                });
        });
}

int SaveAppLayoutWindowToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                             const SZPVindleAppLayoutMRU& l, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            auto write_int = [&](const char* key, std::int32_t value, const std::int32_t& def)
            { return s.WriteInt(e, utf8(key), value, mode, &def); };
            auto write_text = [&](const char* key, const ZubDescStr& value,
                                  const ZubDescStr* def = nullptr)
            { return s.WriteString(e, utf8(key), value, mode, def); };
            return chain(
                [&] { return s.WriteBool(e, utf8("maximized"), l.maximized, mode, &no); },
                [&] { return write_int("frame_x", l.frame_x, unplaced); },
                [&] { return write_int("frame_y", l.frame_y, unplaced); },
                [&] { return write_int("frame_height", l.frame_height, zero); },
                [&] { return write_int("frame_width", l.frame_width, zero); },
                [&] { return write_text("panels_perspective", l.panels_perspective, &empty_text); },
                [&] { return write_text("help_settings", l.help_settings); },
                [&] { return write_text("launcher_columns", l.launcher_columns); },
                [&] { return write_text("comments", l.comments); });
        });
}

int LoadAppLayoutWindowFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                               SZPVindleAppLayoutMRU& l)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            auto read_int = [&](const char* key, std::int32_t& value, const std::int32_t& def)
            { return s.ReadInt(e, utf8(key), value, &def); };
            auto read_kept = [&](const char* key, ZubDescStr& value)
            { return optional(s.ReadString(e, utf8(key), value)); };
            return chain(
                [&] { return s.ReadBool(e, utf8("maximized"), l.maximized, &no); },
                [&] { return read_int("frame_x", l.frame_x, unplaced); },
                [&] { return read_int("frame_y", l.frame_y, unplaced); },
                [&] { return read_int("frame_height", l.frame_height, zero); },
                [&] { return read_int("frame_width", l.frame_width, zero); },
                [&]
                {
                    return s.ReadString(e, utf8("panels_perspective"), l.panels_perspective,
                                        &empty_text);
                },
                [&] { return read_kept("help_settings", l.help_settings); },
                [&] { return read_kept("launcher_columns", l.launcher_columns); },
                [&] { return read_kept("comments", l.comments); });
        });
}

int SaveOptionsHandlingToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                             const SZPVindleOptionsHandling& h, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&]
                {
                    return s.WriteBool(e, utf8("disconnect_isolates_conv_filetype"),
                                       h.disconnect_isolates_conv_filetype, mode, &yes);
                },
                [&]
                {
                    return s.WriteBool(e, utf8("crv_reload_accepts_changes"),
                                       h.crv_reload_accepts_changes, mode, &no);
                },
                [&]
                { return s.WriteInt(e, utf8("max_sessions_count"), h.max_sessions_count, mode); });
        });
}

int LoadOptionsHandlingFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                               SZPVindleOptionsHandling& h)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&]
                {
                    return s.ReadBool(e, utf8("disconnect_isolates_conv_filetype"),
                                      h.disconnect_isolates_conv_filetype, &yes);
                },
                [&]
                {
                    return s.ReadBool(e, utf8("crv_reload_accepts_changes"),
                                      h.crv_reload_accepts_changes, &no);
                },
                [&]
                {
                    return required(
                        s.ReadInt(e, utf8("max_sessions_count"), h.max_sessions_count));
                });
        });
}
