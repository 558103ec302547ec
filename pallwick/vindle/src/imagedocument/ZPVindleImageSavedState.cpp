// The image content of comparison status and template files: the options set and the
// pictures of temporary sources (pasted images), kept inside status files in Base64 and
// restored into private temporary files when the file is opened again.
#include "pallwick/vindle/src/imagedocument/ZPVindleImageDocument.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentOpening.h"

namespace
{
// Writes a document's session options and, in the status format, the bytes of its temporary
// pictures under an XML element, and reads them back. Loading runs in a fixed order: the options
// are read and sanitised, the document is initialised with them, and only then does each stored
// picture become the source of its role. Steps report through int codes, where 1000 and above is a
// failure that ends the work and goes to the caller. ZubErrors thrown while saving or while
// restoring pictures are turned into such codes.
ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// A null URL counts as not temporary, so a role without a URL is passed over when saving.
bool is_temporary_source(const ZPUrlPtr& url)
{
    return url && (url->is_temporary() || url->is_inside_temporary_object());
}

// A new private temporary ".png" file holding the Base64 text of `element`: created
// exclusively at mode 0600 whatever the status file says, then filled through its file
// system's stream, which replaces it only once the new content is complete.
int restore_picture(XmlSerializer& serializer, XmlSerializer::Element element,
                    NQUserInterface* ui, ZPUrlPtr& url)
{
    url = IZPDCFileSystemPlugin::make_temporary_url_with_suffix(utf8(".png"));
    if (!url)
        return ZubError(1003, "no temporary URL for a restored picture").code();
    // The content is decoded in memory before a file is created, so a decoding failure returns
    // with nothing to remove.
    ZubByteStream bytes;
    ZubByteStreamIter output = bytes.begin_write();
    if (const int code = serializer.ReadBinary(element, output); code >= 1000)
        return code;
    std::uint64_t length = 0;
    (void)bytes.get_length(length);
    std::vector<unsigned char> data(std::size_t(length), 0);
    // An empty picture skips the read and still goes on to be saved, as a file of length 0.
    if (length != 0 && !bytes.read(0, data.data(), length))
        return ZubError(1090).code();
    CZUBFile file;
    file.set_name(url->get_path());
    file.set_creation_mode(0600);
    // The name and the mode must be set before Open, because Open creates the file. If creation
    // fails, nothing is removed, since a file already at that path would not be ours.
    if (const ZubError created = file.Open(CZUBFile::access_write | CZUBFile::flag_create_new);
        created.is_failure())
        return created.code();
    (void)file.Close();
    // The file exists by now, hence kCreateAlways here where the first opening used
    // flag_create_new.
    const int written = IZPDCFileSystem::save_bytes(url.pointer(), ui, data.data(), length,
                                                    kWrite | kCreateAlways);
    // Only a failed write removes the file. `url` stays set even then, so the caller has to go by
    // the returned code.
    if (written >= 1000)
        ZubFileSystem::remove(url->get_path(), false, false);
    return written;
}
} // namespace

// The options are written for any format, the pictures only for merge_format_status. A failure
// returns at once and takes back nothing already added under `root`.
int ZPVindleImageDocument::save_to_xml_inner(std::int32_t format, XmlSerializer& serializer,
                                             XmlSerializer::Element root, NQUserInterface*)
{
    try
    {
        const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro();
        if (set)
            if (const int code = set->save_to_xml(serializer, utf8("session-options"), root, 0);
                code >= 1000)
                return code;
        if (format != merge_format_status)
            return 0;
        for (std::int32_t role = 0; role < kRoleCount; ++role)
        {
            // A role that is absent or whose source failed to load gets no image element, so
            // loading leaves that role with the source from the options.
            if (!has_role(role) || m_state.sources[role].load_error.code() >= 1000)
                continue;
            const ZPUrlPtr& url = get_document_options().get_source(role).url;
            if (!is_temporary_source(url))
                continue;
            ZubByteStream bytes;
            constexpr std::uint32_t reading =
                CZUBFile::access_read | CZUBFile::flag_open_existing | CZUBFile::flag_share_read;
            // The file is opened before the element is added, so an unreadable picture leaves no
            // empty image element behind.
            if (const ZubError opened = bytes.open_file(url->get_path(), reading);
                opened.is_failure())
                return opened.code();
            XmlSerializer::Element image = nullptr;
            int code = serializer.AddElement(root, utf8("image"), image);
            // Each step runs only if the one before succeeded, and none returns early, so control
            // reaches the CloseElement below on failure too.
            if (code < 1000)
                code = serializer.SetAttribute(image, utf8("role"),
                                               fnE3WayDifferentiationRole_to_name(role));
            if (code < 1000)
                code = serializer.SetAttribute(image, utf8("xml:content-encoding"), utf8("base64"));
            if (code < 1000)
            {
                ZubByteStreamConstIter input = bytes.begin_read();
                code = serializer.WriteBinary(image, input);
            }
            if (image)
                serializer.CloseElement(image);
            if (code >= 1000)
                return code;
        }
        return 0;
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
}

int ZPVindleImageDocument::load_from_xml_inner(ZPVindleApp* application, std::int32_t format,
                                               XmlSerializer& serializer,
                                               XmlSerializer::Element parent,
                                               SZPVindleDocumentCreation& record,
                                               NQUserInterface* ui)
{
    // A template carries options alone, a status file options and pictures; other formats are
    // refused before anything is read.
    if (format != merge_format_status && format != merge_format_template)
        return ZubError(1091, "format not supported for ZPVindleImageDocument::load_from_xml_inner")
            .code();
    ZubSmartPtr<SZPVindleAllDocumentsOptions> set(new SZPVindleAllDocumentsOptions());
    if (const int code = set->load_from_xml(serializer, utf8("session-options"), parent);
        code >= 1000)
        return code;
    // The options come from a file, so they are sanitised before the document is built on them.
    fnSanitizeReceivedOptions(*set, application);
    // A template ends here with the code of the initialisation, whether it succeeded or not; only
    // a status file goes on to the pictures.
    if (const int code = initialize_document(application, record.options, &record.caches,
                                             set.pointer(), record.activity, false, true, ui);
        code >= 1000 || format == merge_format_template)
        return code;
    try
    {
        XmlSerializer::Cursor cursor = nullptr;
        // `cursor` carries the place of the search from one round to the next. A failure in a
        // later round leaves the roles already restored with their new sources.
        for (;;)
        {
            XmlSerializer::Element image = nullptr;
            if (serializer.FindElement(parent, utf8("image"), image, &cursor) >= 1000 || !image)
            {
                // A failed search and the lack of a further image both end the loop as success, so
                // an error description left by the search must not outlive it.
                ZubError::clear_thread_description();
                return 0;
            }
            ZubDescStr key;
            if (const int code = serializer.ReadString(image, utf8("role"), key); code >= 1000)
                return code;
            E3WayDifferentiationRole role = E3WayUndefined;
            // A name can be known and still give a value outside [0, kRoleCount); the range is
            // checked because the role indexes `sources_cache` below.
            if (!fnE3WayDifferentiationRole_from_name(key, role) || role < 0 || role >= kRoleCount)
                return ZubError(1090, "unknown role in an image of the status file").code();
            ZPUrlPtr url;
            if (const int code = restore_picture(serializer, image, ui, url); code >= 1000)
                return code;
            // The whole description is replaced, so of the old source nothing but the role
            // remains. The cached source goes with it, before the role is reset. If two images
            // name the same role, the later one stands.
            SSourceDescription description;
            description.url = url;
            get_document_options_w().get_source_w(role) = description;
            m_state.sources_cache[role].reset();
            reset_role(role);
        }
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
}
