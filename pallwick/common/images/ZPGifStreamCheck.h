// ZPGifStreamCheck: a walk over a GIF file's blocks and LZW codes that finds the streams the
// toolkit's GIF decoder (wxWidgets 3.2) cannot take safely. Private to the image library.
#pragma once

#include <cstddef>

// False when some image of the GIF file at `data` would make the decoder add a code past
// its 4,096-entry table (a stream that never clears a full table, a code beyond the next
// free one) before the image's pixels are complete, or declares a minimum code size above
// 11: the toolkit writes past its table there. True otherwise, and for bytes that are no GIF
// file (what the decoder then does is its own, and safe). Reads `size` bytes at most, in one
// pass.
bool fnGifStreamIsSafe(const unsigned char* data, std::size_t size);
