// ZPDecoderInputCheck: finds the inputs that the toolkit's decoders (wxWidgets 3.2) cannot
// take safely, so that the image library refuses them before decoding. Private to the
// image library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The most pixels a decoded picture may have: 2^28 (16,384 x 16,384), 1 GiB as the toolkit's
// RGB plane and alpha plane. Cameras give at most about 150 million pixels and an A4 page
// scanned at 1,200 dpi about 140 million; beyond this the toolkit's decoders, which allocate
// what a header declares before reading a pixel, would let a few bytes of input ask for
// gigabytes.
constexpr std::uint64_t kMaxPicturePixels = std::uint64_t(1) << 28;

// "" when the `size` bytes at `data` are safe to decode, else the message of the refusal.
// Each format's header is read as the toolkit's handler that takes it by content would read
// it (a header it cannot parse is left to the decoder, which fails before allocating):
//  - Size, for BMP, PNG, JPEG, TIFF (every directory, BigTIFF too), GIF (every frame), PNM,
//    PCX, IFF, ICO and CUR (every entry, a PNG one too), ANI (every frame's icon), TGA and
//    XPM: "Picture too large: W × H pixels." beyond kMaxPicturePixels, for the frames of a
//    GIF, of an icon file or of an ANI together, since the decoders hold all of them.
//  - Uncompressed encodings (BMP, TIFF, PNM, TGA, IFF, XPM, icons' bitmaps): "Picture data
//    truncated: ..." when the input holds fewer bytes than the declared pixels need, which
//    the decoder would allocate before failing.
//  - GIF: some image would make the decoder add a code past its 4,096-entry table (a stream
//    that never clears a full table, a code beyond the next free one) before its pixels are
//    complete, declares a minimum code size above 11, no pixels, or ends within its descriptor:
//    the decoder writes past its table.
//  - PNM (P1 to P6): a header that is not the magic and decimal width, height and (but for
//    P1 and P4) maximum value from 1 to 65535, separated by blanks (space, tab, line feed,
//    carriage return) and comments: the decoder divides by a maximum value it reads as 0.
//  - ANI: an "anih" header counting more frames or steps than the input has bytes (the
//    decoder sizes its frame table by them), or more frames than it has icons (the decoder
//    reads past its icons).
//  - IFF: a bitmap header of no planes: the decoder divides by their number.
// Reads `size` bytes at most, in one pass (a TIFF's directories once each, at most 65,536).
std::string fnDecoderInputRefusal(const unsigned char* data, std::size_t size);
