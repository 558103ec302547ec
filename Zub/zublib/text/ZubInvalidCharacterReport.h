// ZubInvalidCharacterReport: the error raised when stepping back meets an invalid UTF-8
// or UTF-16 sequence, with the compressed debug report written for it.
#pragma once

#include <cstdint>
#include <string>

// At most one report per process: the first error writes a zip archive (0600) into a new
// private folder (0700) under the temporary folder; every error, the first included,
// names that folder. Any thread may raise; the report is written once.
class ZubInvalidCharacterReport
{
public:
    // Writes the report when none exists yet, then throws ZubError 1023 with the
    // translated "invalid <kind> character found, at end of '<dump>', a dump was
    // generated in folder <folder>". The dump shows the buffer's bytes before `position` (the last
    // 512 when more), each in upper-case hexadecimal without a leading zero and followed by a
    // space. `kind` is "trailing UTF8", "leading UTF8", "trailing UTF16" or "leading
    // UTF16". When no private folder can be made, the message names the temporary
    // folder.
    [[noreturn]] static void raise(const char* kind, const std::uint8_t* buffer,
                                   std::uint32_t position);

    // The report's folder, or "" before the first invalid-character error.
    static std::string get_folder();

    // The dump text of `raise`: bytes [max(0, position - 512), position) of the buffer.
    static std::string dump_bytes(const std::uint8_t* buffer, std::uint32_t position);
};
