// NQProgramLocation: where the running program lies, and which program shows a produced
// file: the web browser or the file's default application.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"

#include <wx/arrstr.h>
#include <wx/string.h>

// The full path of the running executable (links resolved, as /proc/self/exe gives it),
// from the foundation's ZubGetExecutablePath; 0. Any thread.
ZubError fnGetExecutablePath(wxString& path);

// The folder of the running executable, without a trailing "/". Any thread.
wxString fnGetExecutableFolder();

// True when `address` (a path or an address) should be shown in the web browser: any
// address whose scheme (the text before the first "://") is not exactly "file"; otherwise
// only when `mime_type` (null: none) is exactly "text/html" or "text/xml".
bool fnShouldOpenInBrowser(const ZubDescStr& address, const ZubDescStr* mime_type);

// The command line with which the system's default application opens `path`, with the path
// already put in by the toolkit's MIME-types manager (callers split it and never run it as
// one line). `verbs`: the wanted verbs separated by ";", in order of preference ("open;edit"),
// compared without regard to case. `mime_type`: the file type to look up, empty to look up
// the extension of `path` (the text after its last ".").
// 0 with `command` set; 1111 "No default application can open $0 file type" ($0 the MIME
// type) or "No default application can open $0 extension" ($0 the extension, maybe empty)
// with `command` unchanged. Logs nothing. Any thread: the manager is reached under the
// foundation's MIME lock.
ZubError fnGetDefaultApplicationCommand(const ZubDescStr& path, ZubDescStr& command,
                                        const ZubDescStr& verbs, const ZubDescStr& mime_type);

// The command of the first wanted verb the file type offers: each of `wanted` in order is
// compared without regard to case with `verbs` in order; the first match takes the command
// at the same position of `commands`. False (command unchanged) when none matches.
bool fnChooseVerbCommand(const wxArrayString& wanted, const wxArrayString& verbs,
                         const wxArrayString& commands, wxString& command);
