// ZubBlowfish: Blowfish in electronic-codebook mode over LibTomCrypt (every 8-byte block
// enciphered on its own), and the password key setting used for stored passwords.
#pragma once

#include "Zub/zublib/core/ZubDesc.h"
#include "Zub/zublib/core/ZubError.h"

#include <cstdint>
#include <span>
#include <string>
#include <tomcrypt.h>

// Threads: the operations on a key schedule use only that schedule; the password key is
// guarded by a lock. Neither the password key nor enciphered data is ever logged.
class ZubBlowfish
{
public:
    // Blowfish key setup with 16 rounds. A failure returns 1001 with the description
    // "Setup error: $0\n", $0 being LibTomCrypt's text for its error (for example a key
    // shorter than 8 bytes or longer than 56).
    static ZubError setup(symmetric_key& key, const std::uint8_t* key_bytes,
                          std::uint32_t key_length);
    // `out` receives the input length rounded up to a multiple of 8, each 8-byte block
    // enciphered on its own; a last partial block is completed with zero bytes. 0, or 1024
    // when memory runs out (also when the rounded length passes 4 GiB).
    static ZubError encrypt(symmetric_key& key, std::span<const std::uint8_t> input, ZubDesc& out);
    // `out` receives the input's blocks each deciphered on its own. An input length that is
    // not a multiple of 8 returns 1023 and leaves `out` unchanged; 1024 when memory runs out.
    static ZubError decrypt(symmetric_key& key, std::span<const std::uint8_t> input, ZubDesc& out);
    // Called after each use of a schedule; Blowfish holds nothing to release.
    static void done(symmetric_key& key) noexcept;

    // The password key setting: the bytes of the Blowfish key of stored passwords. Its
    // default is built in; the configuration that owns the settings feeds the stored value.
    static std::string get_password_key();
    static void set_password_key(const std::string& key);
    // Back to the built-in default.
    static void reset_password_key();
};
