// Small records of the application configuration and their XML form: macro keyboard
// shortcuts, the software-update check state, the main window's placement and the
// options-handling switches.
//
// Each record has a save (serializer, parent, name, record, mode) and a load (serializer,
// parent, name, record) returning a ZubError code. A non-empty name is a child element of
// parent, an empty one parent itself. Storage mode (0) skips members equal to their XML
// default. Loading: an absent element is 1116 for the caller; a missing required member is
// 1090; members read before a failure keep their new values.
#pragma once

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubDescStrE.h"
#include "Zub/zublib/xml/XmlSerializer.h"
#include "pallwick/common/src/config/ZPXmlList.h"
#include "pallwick/common/src/services/SNQKeyboardShortcut.h"

#include <cstdint>

// State of the automatic software-update check.
struct SNQSoftwareUpdateChecking
{
    bool prompt_software_check = false;
    // Days between checks; negative: no automatic check. XML default 28.
    std::int32_t software_check_period = 28;
    // Null (never checked) by default.
    ZubDate last_software_check;
};

// The main window's placement and panel layout, and the panel layout per document type.
struct SZPVindleAppLayoutMRU
{
    // Document-type identifier -> perspective text (empty for a new key); copies are deep.
    CZUBCPDictionary<ZubDescStrE<65001>, ZubDescStr> per_doc_type_perspectives{ZubDescStr(), 80};

    bool maximized = false;
    // Pixels; -1: not placed yet.
    std::int32_t frame_x = -1;
    std::int32_t frame_y = -1;
    std::int32_t frame_height = 0;
    std::int32_t frame_width = 0;
    ZubDescStr panels_perspective;
    // Kept when absent and always written.
    ZubDescStr help_settings;
    ZubDescStr launcher_columns;
    ZubDescStr comments;
};

// Switches of the options handling.
struct SZPVindleOptionsHandling
{
    bool disconnect_isolates_conv_filetype = true;
    bool crv_reload_accepts_changes = false;
    // Required in the XML.
    std::int32_t max_sessions_count = 256;
};

// A keyboard shortcut: "macro_name" and "keys", both required and always written.
int SaveKeyboardShortcutToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                              const ZubDescStr& name, const SNQKeyboardShortcut& shortcut,
                              int mode);
int LoadKeyboardShortcutFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                const ZubDescStr& name, SNQKeyboardShortcut& shortcut);
int SaveSoftwareUpdateCheckingToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                    const ZubDescStr& name,
                                    const SNQSoftwareUpdateChecking& checking, int mode);
int LoadSoftwareUpdateCheckingFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                      const ZubDescStr& name, SNQSoftwareUpdateChecking& checking);
int SaveAppLayoutWindowToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                             const ZubDescStr& name, const SZPVindleAppLayoutMRU& layout,
                             int mode);
int LoadAppLayoutWindowFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                               const ZubDescStr& name, SZPVindleAppLayoutMRU& layout);
int SaveOptionsHandlingToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                             const ZubDescStr& name, const SZPVindleOptionsHandling& handling,
                             int mode);
int LoadOptionsHandlingFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                               const ZubDescStr& name, SZPVindleOptionsHandling& handling);

// Shortcuts as list items.
template <>
struct ZPXmlValueForm<SNQKeyboardShortcut>
{
    static constexpr auto save = &SaveKeyboardShortcutToXML;
    static constexpr auto load = &LoadKeyboardShortcutFromXML;
};
