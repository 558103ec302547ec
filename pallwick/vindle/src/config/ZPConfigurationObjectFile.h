// Configuration-object files: one configuration object in an XML file whose root element
// "configuration-object" carries its "class", its members and a "version"; exported and
// imported through the default URL handler's file selector, and installed from a folder of
// factory definitions (user file types, ".crvft").
//
// The URL selector, the text transfer and the error report are hooks: until the virtual
// file system's default URL handler and the application's error report land, the selector
// is whatever the application (or a test) installs, texts are read and written at local
// paths, and failures go to the installed report.
#pragma once

#include "pallwick/common/src/config/IZPConfigurationObject.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

#include <functional>

class wxWindow;
class SZPVindleSharedDocumentsOptions;
class XmlSerializer;

namespace ZPConfigurationObjectFile
{
// The file selector: (parent window, save mode, initial location, filter "Label|*.ext") →
// the chosen URL, or none when the user cancels.
using Selector = std::function<ZPUrlPtr(wxWindow* parent, bool save, const ZubDescStr& initial,
                                        const ZubDescStr& filter)>;
// Tells the user about a failure (the code; its message is the calling thread's pending
// description).
using ErrorReport = std::function<void(const ZubError& error)>;
// Called with the file's version and document before the object is read.
using VersionHook = std::function<void(std::int32_t version, XmlSerializer& document)>;

void set_selector(Selector selector);
void set_error_report(ErrorReport report);

// The file types' version, filter and extension.
constexpr std::int32_t file_type_version = 1;
const char* const file_type_filter = "File type (*.crvft)|*.crvft";
const char* const file_type_extension = "crvft";
} // namespace ZPConfigurationObjectFile

// Lets the user choose a target, writes the object there (storage mode, UTF-8, the existing
// file replaced only once the new one is complete) and stores the chosen path in `path`.
// False when cancelled (no message) or on a failure (reported).
bool save_configuration_object(wxWindow* parent, const IZPConfigurationObject& object,
                               std::int32_t version, const ZubDescStr& filter,
                               const ZubDescStr& initial, ZubDescStr* path = nullptr);
// Reads the object at `url` into `object`: it must be of `expected` (or derived). False on a
// failure (reported): unreadable or malformed text, no root "configuration-object" or no
// "version" on it, "no object to load", "unexpected object type $0".
bool load_configuration_object(const IZPDCVFSUrl& url, const wxClassInfo* expected,
                               ZPConfigurationObjectPtr& object,
                               const ZPConfigurationObjectFile::VersionHook& hook = nullptr);
// The same from the file's text.
bool load_configuration_object_text(const ZubDescStr& text, const wxClassInfo* expected,
                                    ZPConfigurationObjectPtr& object,
                                    const ZPConfigurationObjectFile::VersionHook& hook = nullptr);
// Lets the user choose a file and loads it; the chosen path goes to `path`.
bool import_configuration_object(wxWindow* parent, const wxClassInfo* expected,
                                 ZPConfigurationObjectPtr& object, const ZubDescStr& filter,
                                 const ZubDescStr& initial, ZubDescStr* path = nullptr,
                                 const ZPConfigurationObjectFile::VersionHook& hook = nullptr);

// Writes a file type, or specific file-type options wrapped in a new active file type of
// their document type (labelled with the type's document label), as a ".crvft" file.
bool export_file_type(wxWindow* parent, const IZPConfigurationObject& object,
                      const ZubDescStr& initial);
// Reads a user file type from a ".crvft" file the user chooses.
bool import_file_type(wxWindow* parent, ZPConfigurationObjectPtr& object,
                      const ZubDescStr& initial);
// When `shared` holds no file type: every ".crvft" file (any case) directly in `folder`, in
// name order, is loaded and stored under the next free number with a new GUID; a file that
// fails is reported and skipped.
void import_factory_file_types(SZPVindleSharedDocumentsOptions& shared, const ZubDescStr& folder);
