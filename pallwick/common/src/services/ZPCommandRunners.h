// ZPCommandRunners: two runners built on the process-list runner: one command, and the XSLT
// stylesheet processor that post-processes XML reports. Both run on the calling thread and
// wait through the user interface's breaker; no shell is ever involved.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "pallwick/common/src/services/ZPProcessList.h"

#include <cstdint>
#include <string>

#include <wx/string.h>

class NQUserInterface;

// Runs one command line (split once into arguments by the launcher's rules), without the
// exit-status check, on one slot, stopping at the first failure. 0 when the program ran,
// whatever its exit status (a program that does not exist ran: exit status -1 and an output
// beginning "execvp("); 1001 when it did not start, 1004 when the user cancelled, 1033
// without a user interface (nothing is left running). `exit_status` receives the status
// (-1 when none was reported), `output` the standard-error lines joined by CR LF. A failure
// carries the output as its message when it has one (a start failure: the launcher's text).
ZubError fnRunCommand(const ZubDescStr& command_line, NQUserInterface* ui,
                      std::int32_t& exit_status, ZubDescStr& output);
// The same for a prepared task (its argument vector when `texts` is set; its own check).
ZubError fnRunCommand(const ZPProcessParams& task, NQUserInterface* ui,
                      std::int32_t& exit_status, ZubDescStr& output);

// Runs the stylesheet processor on `input` with `stylesheet`, writing `output` (paths).
// `command_template` is the configured command (the environment option `xsltproc_command`):
// empty runs "xsltproc --nonet --nomkdir -o <output> <stylesheet> <input>". Otherwise
// "$(input)", "$(xsl)" and "$(output)" become "$1", "$2" and "$3", the template is split into
// arguments by the launcher's rules and each argument is filled in one pass with "$0" the
// executable's folder, "$1" the input, "$2" the stylesheet and "$3" the output, each path as
// one piece of an argument (a relative path beginning with "-" gets "./" in front so that it
// never reads as an option). On return `command_template` holds the filled one-line form with
// each value escaped (a backslash before space, backslash and single quote), for display.
// `exit_status` receives the processor's exit status. A code of 1000 or more from the run
// comes back unchanged; otherwise a non-zero exit status gives 1109 with the processor's
// output as its message; else 0.
ZubError fnRunStylesheetProcessor(const ZubDescStr& input, const ZubDescStr& stylesheet,
                                  const ZubDescStr& output, NQUserInterface* ui,
                                  std::int32_t& exit_status, ZubDescStr& command_template);

// The task that `fnRunStylesheetProcessor` runs, built as described there with "$0" of a
// configured template being `executable_folder`: `texts` holds the argument vector and
// `command_line` the escaped one-line form. Runs nothing. Throws ZubError codes of 1000 and
// more for texts that cannot be converted.
ZPProcessParams fnStylesheetProcessorTask(const ZubDescStr& input, const ZubDescStr& stylesheet,
                                          const ZubDescStr& output,
                                          const ZubDescStr& command_template,
                                          const ZubDescStr& executable_folder);

// `text` with a backslash put before every space, backslash and single quote (and nothing
// else changed): the one-line form in which a command's arguments are shown. The byte form
// (…Utf8) works on UTF-8 bytes (the three characters are ASCII).
std::string fnEscapeCommandArgumentUtf8(const std::string& text);
wxString fnEscapeCommandArgument(const wxString& text);
