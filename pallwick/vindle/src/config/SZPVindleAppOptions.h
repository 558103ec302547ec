// The application-wide records of the configuration and their XML: the environment's
// external commands, the favourite languages and the application options.
//
// Saves take (serializer, parent, name, record, mode), loads (serializer, parent, name,
// record), both returning a ZubError code; a non-empty name is a child element of parent, an
// empty one parent itself. Storage mode (0) leaves out members equal to their XML default.
// Loading: an absent element is 1116 with the record untouched (callers count it as
// success); a missing required member or a malformed boolean or integer is 1090; members read
// before a failure keep their new values, later ones their old values.
#pragma once

#include "pallwick/vindle/src/config/ZPVindleAppRecords.h"

#include <cstdint>

// External command lines ("environment_options"). gui_terminal_command is a command
// template: whoever fills its "$0" must quote the inserted text as one shell word or run
// the command from an argument vector.
struct SZPEnvironmentOptions
{
    // Required in the XML and always written.
    ZubDescStr gui_terminal_command;
    // The three others are empty by default: absent reads as empty, empty is not written.
    ZubDescStr xsltproc_command;
    ZubDescStr htmlbrowser_command;
    ZubDescStr localbrowser_command;

    // The terminal command `xterm -e sh -c "$0"` and three empty texts.
    SZPEnvironmentOptions();
};

// The favourite languages ("languages_options"): labels of syntax-colouring languages.
struct SZPVindleLanguagesOptions
{
    CZUBList<ZubDescStr> favourite_languages;

    // An empty list gets "C / C++", "Java", "Text" and "XML"; a non-empty one is kept.
    void complete_with_defaults();
};

// Application preferences ("app_options"), in declaration (and file) order.
struct SZPVindleAppOptions
{
    bool maximize_at_startup = false;
    std::int32_t icon_size = 24;
    // 0 or negative: automatic (see SZPVindleConfig::get_effective_comparison_threads).
    std::int32_t comparison_threads = 0;
    ZubDescStr ui_language;
    // A document-type name; completed to "texts" by the configuration.
    ZubDescStr default_view_id;
    bool default_view_as_diff = true;
    bool start_comparisons_as_merge = true;
    SNQSoftwareUpdateChecking software_update;
    // What a drop of items does, what happens above the open limit: read by the main window.
    std::int32_t open_diff_on_drag = 2;
    std::int32_t continue_above_open_limit = 2;
    std::int32_t open_limit = 16;
    bool show_tip = true;
    bool show_logs = false;
    bool dont_show_open_box_presentation = false;
    bool dont_show_open_box_wizard = false;
    std::int32_t last_tip = 0;
    // 2 for a new record, but a file without the attribute reads as 0.
    std::int32_t default_workspace_content = 2;
    bool auto_run_folders_actions = false;
    bool auto_close_log_progress_if_no_error_warning = false;
    bool enable_shell_extensions = true;
    CZUBList<ZubDescStr> enabled_shell_extensions;
    bool want_home_dir_corvalen = true;
    CZUBList<SNQKeyboardShortcut> shortcuts;

    // The element `name` under parent (an empty name: parent itself), through
    // SaveAppOptionsToXML and LoadAppOptionsFromXML; the load answers 0 for a warning.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                    XmlSerializer::Element parent, int mode) const;
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                      XmlSerializer::Element parent);
};

int SaveEnvironmentOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                const ZubDescStr& name, const SZPEnvironmentOptions& options,
                                int mode);
int LoadEnvironmentOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                  const ZubDescStr& name, SZPEnvironmentOptions& options);
// The list "favourite_languages" (items "item"; nothing for an empty list). Loading empties
// the list, reads it and, the element being present, completes an empty list with the
// default labels.
int SaveLanguagesOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                              const ZubDescStr& name, const SZPVindleLanguagesOptions& options,
                              int mode);
int LoadLanguagesOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                const ZubDescStr& name, SZPVindleLanguagesOptions& options);
// Members in declaration order, but "shortcuts" after "last_tip". Always written:
// maximize_at_startup, default_view_id, default_view_as_diff, "software_update",
// open_diff_on_drag, continue_above_open_limit, open_limit, default_workspace_content.
// Loading: maximize_at_startup is required; default_view_id, default_view_as_diff,
// "software_update", open_diff_on_drag, continue_above_open_limit and open_limit keep their
// values when absent; every other member takes its default (default_workspace_content 0).
int SaveAppOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                        const ZubDescStr& name, const SZPVindleAppOptions& options, int mode);
int LoadAppOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                          const ZubDescStr& name, SZPVindleAppOptions& options);
