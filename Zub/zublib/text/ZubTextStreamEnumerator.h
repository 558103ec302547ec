// ZubTextStreamEnumerator: a text file read through its own copy of a text reader.
// Positions are absolute code units of the stream (a signature at the start is part of
// the text); blocks are the runs [k·B, (k+1)·B) of the block factor B. Not aligning: a
// block may cut a character. The reader's byte stream is borrowed; reading moves the
// reader, so the enumerator belongs to one thread at a time.
#pragma once

#include "Zub/zublib/text/ZubTextEnumerator.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"

class ZubTextStreamEnumerator : public ZubTextEnumerator
{
public:
    // Copies `reader`. With `encoding` 0xFFFF the copy reads a first sample of at most
    // `block_factor` bytes, detecting the encoding as its flags allow, and returns to its
    // position; an encoding still 0xFFFF then raises ZubError 1090 ("The data format was
    // not recognized"). Any other `encoding` leaves the reader's encoding as the caller set
    // it: the copy's signature check is switched off, so no signature found later changes
    // the encoding. A reader whose encoding is still 0xFFFF takes `encoding`.
    ZubTextStreamEnumerator(const ZubTextStreamReader& reader, EEncoding encoding,
                            std::uint32_t block_factor);

    // Seeks the reader to position × unit size bytes and reads count × unit size bytes. A
    // failure held by the reader or its stream is raised with its description.
    void get_data_at_position(std::uint64_t position, void* buffer, std::uint32_t count,
                              std::uint32_t& read) override;
    std::uint32_t get_approximate_block_factor() override { return m_block_factor; }
    // The stream's byte length ÷ unit size; all ones when the length or the encoding is
    // unknown.
    std::uint64_t get_length() override;
    EEncoding get_encoding() override { return m_reader.get_encoding(); }

    const ZubTextStreamReader& get_reader() const { return m_reader; }

private:
    std::uint32_t m_block_factor;
    ZubTextStreamReader m_reader;
};
