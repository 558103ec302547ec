// ZubMbcsConversionCtxt: the reference-counted conversion context that turns bytes in one
// encoding into bytes in another, its status codes and their errors.
#pragma once

#include "Zub/zublib/text/EEncoding.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Status of `convert`, `convert_all` and `get_converted_size`.
enum EZubConversionStatus : int
{
    ZUB_CONV_DONE = 0,
    ZUB_CONV_INVALID_INPUT = 1,    // invalid input, or a character a strict target cannot hold
    ZUB_CONV_OUTPUT_FULL = 2,      // output buffer full
    ZUB_CONV_INCOMPLETE_INPUT = 3, // input ends inside a character
    ZUB_CONV_NOT_SUPPORTED = 4,    // operation not supported by this context
    ZUB_CONV_LIBRARY_FAILURE = 5,  // other failure of the conversion library
    ZUB_CONV_NO_MEMORY = 6,        // memory exhausted
    ZUB_CONV_LOSS = 7,             // characters would be lost
};

// The ZubError code of a status: 0 for 0; 1098, 1099, 1100, 1002, 1001, 1024 and 1096 for
// 1 to 7; 1001 for any other value. Pure, any thread.
int conversion_status_to_error(int status);

// Capability bits of `get_capabilities`.
enum : int
{
    ZUB_CONV_CAP_STEPWISE = 1,  // `convert` works step by step on pieces of a stream
    ZUB_CONV_CAP_NO_READER = 2, // needs no reader of its own
};

// A conversion from `get_source_encoding()` to `get_target_encoding()`, made by
// `get_conversion_context` and held through ZubSmartPtr. A context keeps conversion state
// (a shift state, the contexts it chains) and serves one conversion at a time on one
// thread; only its reference count is atomic, so smart pointers to it may be copied and
// dropped on any thread. Lengths and sizes are in bytes. The operations report failures
// through their status and do not throw.
class ZubMbcsConversionCtxt
{
public:
    ZubMbcsConversionCtxt(EEncoding source, EEncoding target) : m_source(source), m_target(target)
    {
    }
    ZubMbcsConversionCtxt(const ZubMbcsConversionCtxt&) = delete;
    ZubMbcsConversionCtxt& operator=(const ZubMbcsConversionCtxt&) = delete;

    // Number of output bytes the whole input needs (`convert_all` in measuring mode) in
    // `size`. Returns the status of that run; 2 never comes back from measuring.
    virtual int get_converted_size(const std::uint8_t* input, std::size_t input_length,
                                   std::size_t& size);

    // Converts the whole input, starting from the initial shift state and ending with a
    // flush of any pending shift sequence. `size` gives the room of `output`; 0 measures
    // only (`output` may then be null). On return `size` holds the bytes written, or,
    // with status 2 (output too small), the bytes the whole input needs; the output then
    // holds a prefix of the result. `approximations` receives the number of characters
    // replaced by an approximation. Other statuses come back at once, with `size` and
    // the output undefined.
    virtual int convert_all(const std::uint8_t* input, std::size_t input_length,
                            std::uint8_t* output, std::size_t& size, std::size_t& approximations);

    // One step with the argument rules of iconv: consumes input from `input` and writes
    // to `output`, advancing both pointers and reducing `input_left` and `output_left` by
    // what was consumed and produced. A null `input` flushes the pending shift sequence.
    // `approximations` receives the number of characters approximated by this step.
    // Returns 0 when the input is used up, 2 when the output ran out first, 3 when the
    // input ends inside a character, or a failure status. The base returns 4.
    virtual int convert(const std::uint8_t*& input, std::size_t& input_left, std::uint8_t*& output,
                        std::size_t& output_left, std::size_t& approximations);

    // Back to the initial shift state. The base does nothing.
    virtual void reset() {}

    // Mask of ZUB_CONV_CAP_* bits.
    virtual int get_capabilities() const = 0;

    virtual ~ZubMbcsConversionCtxt() = default;

    // Reference-count protocol (the argument is ignored): `release` deletes the context
    // when the count reaches 0 and returns whether it did.
    virtual void add_ref(int) { m_ref_count.fetch_add(1, std::memory_order_relaxed); }
    virtual bool release(int)
    {
        if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
            return false;
        delete this;
        return true;
    }

    EEncoding get_source_encoding() const { return m_source; }
    EEncoding get_target_encoding() const { return m_target; }

private:
    EEncoding m_source;
    EEncoding m_target;
    std::atomic<std::int32_t> m_ref_count{0};
};
