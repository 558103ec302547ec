// Decoding and encoding through the toolkit's image handlers.
#include "pallwick/common/images/ZPPictureCodecs.h"

#include "Zub/zublib/core/ZubLogCapture.h"
#include "pallwick/common/images/ZPDecoderInputCheck.h"
#include "pallwick/common/images/ZPPictureWx.h"

#include <wx/mstream.h>

#include <cstdio>
#include <cstring>
#include <mutex>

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
// refusal's message, null for any other file (and for one that cannot be read, which the
// decoder reports).
const char* file_refusal(const wxString& name)
{
    std::FILE* file = std::fopen(name.fn_str(), "rb");
    if (file == nullptr)
        return nullptr;
    std::vector<unsigned char> bytes(3);
    const char* refusal = nullptr;
    const std::size_t head = std::fread(bytes.data(), 1, 3, file);
    if (fnDecoderInputNeedsCheck(bytes.data(), head)) {
        bytes.resize(head);
        unsigned char block[65536];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;)
            bytes.insert(bytes.end(), block, block + n);
        refusal = fnDecoderInputRefusal(bytes.data(), bytes.size());
    }
    std::fclose(file);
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
                             if (const char* refusal = file_refusal(name)) {
                                 wxLogError("%s", refusal);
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
                             if (const char* refusal = fnDecoderInputRefusal(bytes, size)) {
                                 wxLogError("%s", refusal);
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
