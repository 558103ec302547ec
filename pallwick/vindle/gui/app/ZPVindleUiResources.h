// The user-interface resources of a run with windows: the XRC files of the archive "ui.zip"
// and the tips shown at start.
#pragma once

#include <cstdint>
#include <wx/string.h>

class wxWindow;

// The resource files, in loading order.
inline constexpr const char* kUiResourceFiles[] = {"nqsccmerge-handwritten.xrc", "nqsccmerge.xrc",
                                                   "nqscc_common.xrc", "FTP.xrc",
                                                   "nqsccmerge-menus-toolbars.xrc"};

// Registers the toolkit's archive file-system handler unless one already opens
// "<archive>.zip#zip:<member>" paths (it is added once whoever asks first).
void fnEnsureArchiveFileSystemHandler();

// Loads the resource files in order from `location` (a folder or "<archive>#zip:" prefix to
// which each name is appended), after the standard XRC handlers and the archive handler are
// registered and automatic reloading is switched off. Stops at the first file that fails;
// true only when all loaded. Files of an earlier, incomplete attempt are unloaded first, so
// that a retry loads each once. Reports nothing. Main thread.
bool fnLoadUiResources(const wxString& location);

// Shows the tip dialog over `parent` with the toolkit's file tip provider over `tips_file`,
// starting at tip `next`: `show` is the check box's initial and final state, `next` receives
// the provider's index of the next tip. A missing file shows the provider's notice.
void fnShowTips(wxWindow* parent, const wxString& tips_file, bool& show, std::int32_t& next);

// Fills the application's window hooks `load_ui_resources` and `show_tips` with the two above
// (the resources folder's "ui.zip" and "tips.txt").
void fnInstallUiResourceHooks();
