// ZubMbcsConversionCtxt: whole-buffer conversion and measuring on top of `convert`, and the
// status-to-error table.
#include "Zub/zublib/text/ZubMbcsConversionCtxt.h"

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

    // Measuring writes into a scratch buffer over and over and only counts.
    std::uint8_t scratch[1024];
    bool measuring = size == 0;
    bool overflowed = false;
    std::uint8_t* out = measuring ? scratch : output;
    std::size_t room = measuring ? sizeof scratch : size;
    std::size_t total = 0;

    const std::uint8_t* in = input;
    std::size_t in_left = input_length;
    bool flushed = false;
    while (!flushed)
    {
        // Once the input is used up, one more step with a null input flushes the shift
        // state (the closing escape of a stateful encoding).
        const bool flushing = in_left == 0;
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

        if (status != ZUB_CONV_DONE && status != ZUB_CONV_OUTPUT_FULL)
            return status;
        if (status == ZUB_CONV_OUTPUT_FULL)
        {
            if (measuring && produced == 0 && in_left == in_before)
                return ZUB_CONV_LIBRARY_FAILURE; // no progress into an empty scratch buffer
            if (!measuring)
            {
                measuring = true;
                overflowed = true;
            }
            out = scratch;
            room = sizeof scratch;
            continue; // the same step again (the flush too) with fresh room
        }
        if (measuring)
        {
            out = scratch;
            room = sizeof scratch;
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
