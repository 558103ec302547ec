// Floating-point values read from binary data (half, single and double precision, in
// native or big-endian byte order) for display, and the infinity test they use.
#pragma once

#include <cstdint>

// True for plus and minus infinity only (not for NaN or finite values).
bool zub_is_infinite(double value) noexcept;

// The IEEE 754 single-precision value of the 4 bytes at `bytes` (no alignment needed) in
// the machine's byte order; fnLoadFloat32BE reads them as big-endian. Bits are kept as
// they are (NaN payloads included). Never fail.
float fnLoadFloat32(const void* bytes) noexcept;
float fnLoadFloat32BE(const void* bytes) noexcept;

// The same for the 8 bytes of a double-precision value.
double fnLoadDouble(const void* bytes) noexcept;
double fnLoadDoubleBE(const void* bytes) noexcept;

// `value` receives the IEEE 754 half-precision value of the 2 bytes at `bytes`, read in
// the machine's byte order when `native_order` is set, else as big-endian. The conversion
// is exact: subnormals, infinities and the sign of zero are kept, a NaN stays a NaN with
// its sign and payload. Never fails.
void fnLoadFloat16(const void* bytes, double& value, bool native_order) noexcept;

// Whether values of 16 bytes (quadruple precision) can be read: no, so the binary value
// display shows them as 0.
constexpr bool fnIsFloat128Supported() noexcept
{
    return false;
}
