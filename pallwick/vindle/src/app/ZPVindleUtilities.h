// Small services of the application used all over the program: argument escaping, the
// resources folder, opening files and addresses with the desktop's default programs, and
// the file-type entries of the options dialogs.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubGuid.h"
#include "pallwick/common/src/services/ZPCommandRunners.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"

#include <functional>

#include <wx/string.h>

class wxAppConsole;

// Sets the application name ("vindle") and the install prefix, the parent of the
// executable's folder, so that the resources folder is <prefix>/share/vindle in an
// installation and in the build tree alike.
void fnSetupApplicationPaths(wxAppConsole& app);


// The resources folder: the toolkit's standard resources directory (<prefix>/share/vindle),
// or the folder set by `fnSetResourcesDirOverride` (tests). Any thread: the toolkit's paths
// object is reached under a lock of its own.
wxString fnGetResourcesDir();
// Replaces the resources folder (no trailing "/"); empty restores the standard one.
void fnSetResourcesDirOverride(const wxString& folder);

// Opens `path` (a local file) with the desktop's default application, or `url` in the
// default browser: runs "xdg-open" with the text as its one argument (no shell) and waits for
// its end, letting the main-thread work run meanwhile. True when the opener ended with 0.
bool fnOpenWithDefaultApplication(const wxString& path);
bool fnLaunchDefaultBrowser(const wxString& url);

// One entry of the file-type list of the options dialogs.
struct SFileTypeInOptionsSetDesc
{
    ZubDescStr document_type_name;
    ZubGuid file_type;
    ZubGuid options_set;
    ZubDescStr label;

    // Entries with an options set before those with the null GUID; inside a group by label,
    // ignoring case.
    struct OrderByLabel
    {
        bool operator()(const SFileTypeInOptionsSetDesc& a, const SFileTypeInOptionsSetDesc& b) const;
    };
};

// The URL of a standard stream ("stdin" for input, "stdout" otherwise) from the special file
// system; installed by the standard streams. Without it "-" is refused with 1002.
using StandardStreamUrlHook = std::function<ZPUrlPtr(bool is_input)>;
void fnSetStandardStreamUrlHook(StandardStreamUrlHook hook);

// The description of a command-line source or destination: "-" is the standard stream, any
// other path the URL the plug-ins make of it with `url_options`. For an output whose
// `encoding` is not 0xffff the saving encoding takes it. The output flag is !is_input.
// Throws what the URL making throws.
SSourceDescription fnMakeSourceDescription(const ZubDescStr& path, bool is_input,
                                           EEncoding encoding,
                                           const IZPDCVFSUrl::SFlags& url_options);
