// ZubMbcsConversionCtxt: whole-buffer conversion and measuring on top of `convert`, and the
// status-to-error table.
#include "Zub/zublib/text/ZubMbcsConversionCtxt.h"

#include <cstring>

int conversion_status_to_error(int status)
{
    switch (status)
    {
    case ZUB_CONV_DONE:
        return 0;
    case ZUB_CONV_INVALID_INPUT:
        return 1098;
    case ZUB_CONV_OUTPUT_FULL:
        return 1099;
    case ZUB_CONV_INCOMPLETE_INPUT:
        return 1100;
    case ZUB_CONV_NOT_SUPPORTED:
        return 1002;
    case ZUB_CONV_NO_MEMORY:
        return 1024;
    case ZUB_CONV_LOSS:
        return 1096;
    case ZUB_CONV_LIBRARY_FAILURE:
    default:
        return 1001;
    }
}

int ZubMbcsConversionCtxt::get_converted_size(const std::uint8_t* input, std::size_t input_length,
                                              std::size_t& size)
{
    std::size_t approximations = 0;
    size = 0;
    return convert_all(input, input_length, nullptr, size, approximations);
}

int ZubMbcsConversionCtxt::convert_all(const std::uint8_t* input, std::size_t input_length,
                                       std::uint8_t* output, std::size_t& size,
                                       std::size_t& approximations)
{
    reset();
    approximations = 0;

    // Measuring writes into a scratch buffer over and over and only counts. A step that
    // finds the output's remaining room too small goes on through the scratch buffer and
    // its bytes are copied over while they fit: a library may ask for more room than it
    // finally writes (glibc's transliteration does), and the bytes written must be the
    // bytes measured.
    std::uint8_t scratch[1024];
    bool measuring = size == 0;
    bool spilling = false;
    bool overflowed = false;
    std::uint8_t* next = output; // the next byte of `output` to write
    std::size_t next_room = measuring ? 0 : size;
    std::size_t total = 0;

    const std::uint8_t* in = input;
    std::size_t in_left = input_length;
    bool flushed = false;
    while (!flushed)
    {
        // Once the input is used up, one more step with a null input flushes the shift
        // state (the closing escape of a stateful encoding).
        const bool flushing = in_left == 0;
        const bool direct = !measuring && !spilling;
        std::uint8_t* out = direct ? next : scratch;
        std::size_t room = direct ? next_room : sizeof scratch;
        const std::uint8_t* step_in = flushing ? nullptr : in;
        const std::size_t in_before = in_left;
        const std::size_t room_before = room;
        std::size_t step_approximations = 0;
        const int status = convert(step_in, in_left, out, room, step_approximations);
        if (!flushing)
            in = step_in;
        const std::size_t produced = room_before - room;
        total += produced;
        approximations += step_approximations;
        if (direct)
        {
            next += produced;
            next_room -= produced;
        }
        else if (!measuring)
        {
            const std::size_t copied = produced < next_room ? produced : next_room;
            if (copied != 0)
                std::memcpy(next, scratch, copied);
            next += copied;
            next_room -= copied;
            if (copied < produced)
            {
                // The output is full: count the rest.
                measuring = true;
                overflowed = true;
            }
        }

        if (status != ZUB_CONV_DONE && status != ZUB_CONV_OUTPUT_FULL)
            return status;
        if (status == ZUB_CONV_OUTPUT_FULL)
        {
            if (!direct && produced == 0 && in_left == in_before)
                return ZUB_CONV_LIBRARY_FAILURE; // no progress into an empty scratch buffer
            if (direct)
                spilling = true;
            continue; // the same step again (the flush too) with fresh room
        }
        if (flushing)
            flushed = true;
        else if (in_left == in_before && produced == 0)
            return ZUB_CONV_LIBRARY_FAILURE; // a step that neither consumed nor produced
    }
    size = total;
    return overflowed ? ZUB_CONV_OUTPUT_FULL : ZUB_CONV_DONE;
}

int ZubMbcsConversionCtxt::convert(const std::uint8_t*&, std::size_t&, std::uint8_t*&, std::size_t&,
                                   std::size_t&)
{
    return ZUB_CONV_NOT_SUPPORTED;
}
