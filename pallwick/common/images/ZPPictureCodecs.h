// ZPPictureCodecs: decoding pictures with the toolkit's image handlers, the content test,
// the handler list and PNG encoding. Never initialises the GUI toolkit.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "pallwick/common/images/ZPPicture.h"

#include <cstddef>
#include <vector>

class ZPPictureCodecs
{
public:
    struct SHandler
    {
        ZubDescStr name;      // "PNG file"
        ZubDescStr extension; // main extension, lower case, without the dot: "png"
        ZubDescStr mime_type; // "image/png"
    };

    // Registers every standard handler of the toolkit unless they are registered: one of each
    // however often it is called (the operations below call it themselves). Any thread.
    static void register_handlers();

    // Decodes the file at `path` (or the `size` bytes at `data`) with every registered handler,
    // the first that recognises the content deciding. `message` receives what the toolkit
    // logged on the calling thread during the call, one message per line (debug and trace
    // messages left out); nothing of it reaches another log target. An invalid picture on
    // failure. Inputs that a decoder of the toolkit cannot take safely (GIF codes that would
    // overflow its table, a PNM header it would divide by zero over) are refused before
    // decoding ("Invalid GIF data: ...", "Invalid PNM data: ..."). Any thread; each thread gets
    // only its own messages.
    static ZPPicture load_file(const ZubDescStr& path, ZubDescStr& message);
    static ZPPicture load_buffer(const void* data, std::size_t size, ZubDescStr& message);

    // True when some registered handler recognises the content of the `size` bytes at `data`
    // (a weak test for some formats: PCX accepts any buffer starting with 0x0A).
    static bool can_read(const void* data, std::size_t size);

    // The registered handlers in registration order.
    static std::vector<SHandler> list_handlers();

    // The picture (its alpha plane included) as a PNG file's bytes in `out`, replacing what it
    // held. False for an invalid picture or when encoding fails (`out` then unspecified).
    static bool encode_png(const ZPPicture& picture, std::vector<unsigned char>& out);
};
