// ZubMbcsPairedConversionCtxt: whole-buffer conversion through a UTF-16LE pivot buffer.
#include "Zub/zublib/text/ZubMbcsPairedConversionCtxt.h"

#include <memory>
#include <new>

int ZubMbcsPairedConversionCtxt::get_capabilities() const
{
    if (!m_first || !m_second)
        return 0;
    return m_first->get_capabilities() & m_second->get_capabilities() & ~ZUB_CONV_CAP_STEPWISE;
}

void ZubMbcsPairedConversionCtxt::reset()
{
    if (m_first)
        m_first->reset();
    if (m_second)
        m_second->reset();
}

int ZubMbcsPairedConversionCtxt::convert_all(const std::uint8_t* input, std::size_t input_length,
                                             std::uint8_t* output, std::size_t& size,
                                             std::size_t& approximations)
{
    approximations = 0;
    if (!m_first || !m_second)
        return ZUB_CONV_NOT_SUPPORTED;
    reset();

    std::size_t pivot_size = 0;
    int status = m_first->get_converted_size(input, input_length, pivot_size);
    if (status != ZUB_CONV_DONE && status != ZUB_CONV_OUTPUT_FULL)
        return status;

    // A size of 0 asks `convert_all` to measure, so an empty pivot skips the first step.
    std::unique_ptr<std::uint8_t[]> pivot;
    std::size_t first_approximations = 0;
    if (pivot_size > 0)
    {
        pivot.reset(new (std::nothrow) std::uint8_t[pivot_size]);
        if (!pivot)
            return ZUB_CONV_NO_MEMORY;
        std::size_t written = pivot_size;
        status =
            m_first->convert_all(input, input_length, pivot.get(), written, first_approximations);
        if (status != ZUB_CONV_DONE)
            return status;
        pivot_size = written;
    }

    std::size_t second_approximations = 0;
    status = m_second->convert_all(pivot.get(), pivot_size, output, size, second_approximations);
    approximations = first_approximations + second_approximations;
    return status;
}
