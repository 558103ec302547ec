// The binary serializer reading untrusted bytes (ZubBinarySerializer), and the LEB128
// decoders it and the compressed text arrays stand on.
// Input: byte 0 = mode: 0 or 1 = serializer starting fixed (0) or packed (1), 2 = LEB128.
// Serializer: byte 1 = number of exchanges (0..16), then one byte per exchange (value % 13:
// 0..9 the integer types u8 u16 u32 ulong u64 i8 i16 i32 long i64, 10 raw bytes of length
// value / 13 % 16, 11 a string, 12 switch packed mode); the rest = the stream's bytes.
// LEB128: byte 1 = piece size for the resumable decoding (1..16); the rest = the bytes.
// Checks: reading never throws (with inputs this small a 1024 can only come from a corrupt
// length reserved before it is checked); what was read without failure writes back to bytes
// that read back to the same values, and in fixed mode to the very bytes read; a LEB128
// value decodes the same whole and in pieces, and re-encodes to bytes that decode to it.
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubBinarySerializer.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubLEB128.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
using vindle_fuzz::bytes_of;
using vindle_fuzz::check;

struct SSlot
{
    uint8_t op = 0;
    uint64_t u = 0;
    int64_t s = 0;
    std::vector<uint8_t> bytes;
    ZubDescStr text;

    bool operator==(const SSlot& other) const
    {
        return op == other.op && u == other.u && s == other.s && bytes == other.bytes &&
               text.get_encoding() == other.text.get_encoding() &&
               bytes_of(text) == bytes_of(other.text);
    }
};

template <class T>
void exchange_as(ZubBinarySerializer& context, uint64_t& held)
{
    T value = T(held);
    context.exchange(value);
    held = uint64_t(value);
}

template <class T>
void exchange_signed_as(ZubBinarySerializer& context, int64_t& held)
{
    T value = T(held);
    context.exchange(value);
    held = int64_t(value);
}

// Runs the exchanges over `stream` in the given direction; the slots hold the values.
bool run(ZubByteStream& stream, bool writing, bool packed, std::vector<SSlot>& slots)
{
    ZubBinarySerializer context;
    if (!context.start(&stream, writing))
        return false;
    context.set_packed(packed);
    for (SSlot& slot : slots)
    {
        switch (slot.op % 13)
        {
        case 0: exchange_as<uint8_t>(context, slot.u); break;
        case 1: exchange_as<uint16_t>(context, slot.u); break;
        case 2: exchange_as<unsigned int>(context, slot.u); break;
        case 3: exchange_as<unsigned long>(context, slot.u); break;
        case 4: exchange_as<unsigned long long>(context, slot.u); break;
        case 5: exchange_signed_as<int8_t>(context, slot.s); break;
        case 6: exchange_signed_as<int16_t>(context, slot.s); break;
        case 7: exchange_signed_as<int>(context, slot.s); break;
        case 8: exchange_signed_as<long>(context, slot.s); break;
        case 9: exchange_signed_as<long long>(context, slot.s); break;
        case 10:
            slot.bytes.resize(slot.op / 13 % 16);
            context.exchange(slot.bytes.data(), slot.bytes.size());
            break;
        case 11: context.exchange(slot.text); break;
        case 12: context.set_packed(!context.is_packed()); break;
        }
    }
    return writing ? context.is_ok() : !context.has_failed();
}

std::vector<uint8_t> content(ZubByteStream& stream)
{
    uint64_t length = 0;
    check(stream.get_length(length), "a memory stream knows its length");
    std::vector<uint8_t> out(length);
    if (length)
        check(stream.read(0, out.data(), length), "a memory stream reads back");
    return out;
}

void check_serializer(vindle_fuzz::Input& input, bool packed)
{
    const size_t count = input.pick(17);
    std::vector<SSlot> slots(count);
    bool any_packed = packed;
    for (SSlot& slot : slots)
    {
        slot.op = input.byte();
        any_packed = any_packed || slot.op % 13 == 12;
    }
    const std::string_view data = input.rest();

    ZubByteStream source;
    source.attach_memory(data.data(), data.size());
    bool read_ok = false;
    try
    {
        read_ok = run(source, false, packed, slots);
    }
    catch (const ZubError& error)
    {
        check(false, "reading throws nothing", error.code());
    }
    if (!read_ok)
        return;

    ZubByteStream sink;
    std::vector<SSlot> written = slots;
    check(run(sink, true, packed, written), "values read write back");
    const std::vector<uint8_t> bytes = content(sink);
    if (!any_packed)
        check(bytes.size() <= data.size() &&
                  (bytes.empty() || std::memcmp(bytes.data(), data.data(), bytes.size()) == 0),
              "fixed-mode values write back to the bytes read");

    std::vector<SSlot> again(count);
    for (size_t i = 0; i < count; ++i)
        again[i].op = slots[i].op;
    ZubByteStream back;
    back.attach_memory(bytes.data(), bytes.size());
    check(run(back, false, packed, again), "written values read back");
    check(again == slots, "written values read back equal");
}

template <class Decode>
void check_leb128(std::string_view data, size_t piece, Decode decode)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    uint64_t consumed = 0;
    uint64_t whole = 0;
    try
    {
        whole = uint64_t(decode(bytes, data.size(), consumed, nullptr));
    }
    catch (const ZubError& error)
    {
        check(error.code() == 1005, "a cut or over-long value gives 1005", error.code());
        return;
    }
    check(consumed >= 1 && consumed <= data.size() && consumed <= ZUB_LEB128_MAX_BYTES,
          "a value takes 1 to 10 bytes of the data");

    uint32_t state = 0;
    uint64_t value = 0;
    uint64_t position = 0;
    do
    {
        uint64_t used = 0;
        const uint64_t available = std::min<uint64_t>(piece, data.size() - position);
        value |= uint64_t(decode(bytes + position, available, used, &state));
        check(used >= 1 && used <= available, "a piece decodes within its bytes");
        position += used;
    } while (state != 0);
    check(value == whole && position == consumed, "a value decodes the same in pieces");
}

void check_leb128(vindle_fuzz::Input& input)
{
    const size_t piece = 1 + input.pick(16);
    const std::string_view data = input.rest();
    check_leb128(data, piece, fnDecodeUnsignedLEB128);
    check_leb128(data, piece, fnDecodeSignedLEB128);

    uint64_t consumed = 0;
    try
    {
        const uint64_t u = fnDecodeUnsignedLEB128(reinterpret_cast<const uint8_t*>(data.data()),
                                                  data.size(), consumed);
        uint8_t encoded[ZUB_LEB128_MAX_BYTES];
        const uint32_t length = fnEncodeUnsignedLEB128(encoded, u);
        check(fnDecodeUnsignedLEB128(encoded, length, consumed) == u && consumed == length,
              "an unsigned value re-encodes to bytes that decode to it");
        const int64_t s = fnDecodeSignedLEB128(reinterpret_cast<const uint8_t*>(data.data()),
                                               data.size(), consumed);
        const uint32_t signed_length = fnEncodeSignedLEB128(encoded, s);
        check(fnDecodeSignedLEB128(encoded, signed_length, consumed) == s && consumed == signed_length,
              "a signed value re-encodes to bytes that decode to it");
    }
    catch (const ZubError& error)
    {
        check(error.code() == 1005, "a cut or over-long value gives 1005", error.code());
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const size_t mode = input.pick(3);
    if (mode == 2)
        check_leb128(input);
    else
        check_serializer(input, mode == 1);
    return 0;
}
