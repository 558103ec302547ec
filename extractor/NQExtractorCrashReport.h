// The crash report of the extractor program, written with wxWidgets base only: a zip
// archive holding one text member with the version line, the signal and the call stack.
// No input path and no document text goes into it.
#pragma once

#include <string>

// The folder the report goes to: the XDG desktop folder named in
// "$XDG_CONFIG_HOME/user-dirs.dirs" (default "$HOME/.config"), else "$HOME/Desktop", when
// that folder exists; otherwise the home folder. Empty without HOME.
std::string fnExtractorCrashReportFolder();

// Writes "clisorbane-crash-report-<n>.zip" (n the first free number from 1, at most 100
// tries, created exclusively with mode 0600) into `folder` with `version_line` and
// `signal_text` and the current call stack. The archive's path, or empty when it could not
// be written completely (a partial archive is removed).
std::string fnWriteExtractorCrashReport(const std::string& folder, const std::string& version_line,
                                        const std::string& signal_text);
