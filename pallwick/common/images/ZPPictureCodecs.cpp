// Decoding and encoding through the toolkit's image handlers.
#include "pallwick/common/images/ZPPictureCodecs.h"

#include "Zub/zublib/core/ZubLogCapture.h"
#include "pallwick/common/images/ZPDecoderInputCheck.h"
#include "pallwick/common/images/ZPPictureWx.h"

#include <wx/mstream.h>

#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

void ZPPictureCodecs::register_handlers()
{
    // The toolkit's image module adds BMP at its start, wxInitAllImageHandlers the others up
    // to XPM, each only when none of its name is there. A process whose handlers were cleaned
    // up (the GUI host's end) registers them again, BMP first as always.
    static std::mutex lock;
    const std::lock_guard<std::mutex> hold(lock);
    if (wxImage::FindHandler(wxBITMAP_TYPE_BMP) == nullptr)
        wxImage::InsertHandler(new wxBMPHandler);
    if (wxImage::FindHandler(wxBITMAP_TYPE_XPM) == nullptr)
        wxInitAllImageHandlers();
}

namespace
{
// Inputs that some decoder of the toolkit cannot take safely (ZPDecoderInputCheck.h): the
// refusal's message, "" for any other file (and for one that cannot be read, which the
// decoder reports). The file is read, not mapped: a file shortened while it is checked
// must not end the process with SIGBUS.
std::string file_refusal(const wxString& name)
{
    const int fd = open(name.fn_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "";
    std::string refusal;
    struct stat info = {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        std::vector<unsigned char> bytes;
        unsigned char block[65536];
        ssize_t n;
        while ((n = read(fd, block, sizeof block)) > 0)
            bytes.insert(bytes.end(), block, block + n);
        if (n == 0)
            refusal = fnDecoderInputRefusal(bytes.data(), bytes.size());
    }
    else
        // A pipe or a device: the check would consume what the decoder then needs to read,
        // and a device may never end.
        refusal = "Picture input is not a regular file.";
    close(fd);
    return refusal;
}

// Decodes with every handler (index -1) while the calling thread's log is captured.
template <typename Load>
ZPPicture load_captured(ZubDescStr& message, Load load)
{
    ZPPictureCodecs::register_handlers();
    wxImage image;
    bool loaded = false;
    {
        ZubLogCapture capture;
        loaded = load(image);
        message = ZubDescStr(capture.get_text());
    }
    return loaded ? fnPictureFromWxImage(image) : ZPPicture();
}
} // namespace

ZPPicture ZPPictureCodecs::load_file(const ZubDescStr& path, ZubDescStr& message)
{
    const wxString name = path.to_wx();
    return load_captured(message,
                         [&](wxImage& image)
                         {
                             const std::string refusal = file_refusal(name);
                             if (!refusal.empty()) {
                                 wxLogError("%s", wxString::FromUTF8(refusal));
                                 return false;
                             }
                             return image.LoadFile(name, wxBITMAP_TYPE_ANY, -1);
                         });
}

ZPPicture ZPPictureCodecs::load_buffer(const void* data, std::size_t size, ZubDescStr& message)
{
    return load_captured(message,
                         [&](wxImage& image)
                         {
                             const auto* bytes = static_cast<const unsigned char*>(data);
                             const std::string refusal = fnDecoderInputRefusal(bytes, size);
                             if (!refusal.empty()) {
                                 wxLogError("%s", wxString::FromUTF8(refusal));
                                 return false;
                             }
                             wxMemoryInputStream stream(data, size);
                             return image.LoadFile(stream, wxBITMAP_TYPE_ANY, -1);
                         });
}

bool ZPPictureCodecs::can_read(const void* data, std::size_t size)
{
    register_handlers();
    if (size == 0)
        return false;
    wxMemoryInputStream stream(data, size);
    // A handler's test may log (a short read); that is no message of anybody's.
    ZubLogCapture quiet;
    return wxImage::CanRead(stream);
}

std::vector<ZPPictureCodecs::SHandler> ZPPictureCodecs::list_handlers()
{
    register_handlers();
    std::vector<SHandler> handlers;
    for (wxList::compatibility_iterator node = wxImage::GetHandlers().GetFirst(); node;
         node = node->GetNext()) {
        const auto* handler = static_cast<const wxImageHandler*>(node->GetData());
        handlers.push_back({ZubDescStr(handler->GetName()), ZubDescStr(handler->GetExtension()),
                            ZubDescStr(handler->GetMimeType())});
    }
    return handlers;
}

bool ZPPictureCodecs::encode_png(const ZPPicture& picture, std::vector<unsigned char>& out)
{
    out.clear();
    if (!picture.is_ok())
        return false;
    register_handlers();
    wxMemoryOutputStream stream;
    {
        ZubLogCapture quiet;
        if (!fnPictureToWxImage(picture).SaveFile(stream, wxBITMAP_TYPE_PNG))
            return false;
    }
    out.resize(stream.GetLength());
    stream.CopyTo(out.data(), out.size());
    return true;
}
