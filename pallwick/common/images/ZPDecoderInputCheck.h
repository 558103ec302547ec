// ZPDecoderInputCheck: finds the inputs that the toolkit's decoders (wxWidgets 3.2) cannot
// take safely, so that the image library refuses them before decoding. Private to the
// image library.
#pragma once

#include <cstddef>

// True when bytes starting with these (at least 3, or all there are) need the check below:
// a GIF or PNM signature.
bool fnDecoderInputNeedsCheck(const unsigned char* head, std::size_t size);

// Null when the `size` bytes at `data` are safe to decode, else the message of the refusal:
//  - GIF: some image would make the decoder add a code past its 4,096-entry table (a stream
//    that never clears a full table, a code beyond the next free one) before its pixels are
//    complete, declares a minimum code size above 11, no pixels, or ends within its descriptor:
//    the decoder writes past its table.
//  - PNM (P1 to P6): a header that is not the magic and decimal width, height and (but for
//    P1 and P4) maximum value from 1 to 65535, separated by blanks (space, tab, line feed,
//    carriage return) and comments: the decoder divides by a maximum value it reads as 0.
// Reads `size` bytes at most, in one pass.
const char* fnDecoderInputRefusal(const unsigned char* data, std::size_t size);
