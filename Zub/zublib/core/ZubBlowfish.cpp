// Blowfish-ECB over LibTomCrypt and the password key setting.
#include "Zub/zublib/core/ZubBlowfish.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

namespace
{
// A failure without details: no stale description travels with it.
ZubError bare_failure(int code)
{
    // Any description the thread still holds from an earlier call would otherwise be read as
    // belonging to this code.
    ZubError::clear_thread_description();
    return ZubError(code);
}
// The only place that holds the built-in password key.
constexpr const char* default_password_key = "Kestr58?";

std::mutex& password_key_lock()
{
    // A static inside a function is built on first use, so code that runs before main can already
    // reach the lock.
    static std::mutex lock;
    return lock;
}

// Callers must hold password_key_lock() for as long as they use the returned reference.
std::string& password_key_value()
{
    static std::string value = default_password_key;
    return value;
}

using BlockFunction = int (*)(const unsigned char*, unsigned char*, symmetric_key*);

ZubError run_blocks(symmetric_key& key, std::span<const std::uint8_t> input, ZubDesc& out,
                    BlockFunction function)
{
    // Rounding up in 64 bits cannot wrap: 13 bytes give 20 / 8 * 8 = 16, and 0 stays 0.
    const std::uint64_t rounded = (std::uint64_t(input.size()) + 7) / 8 * 8;
    if (rounded > 0xFFFFFFFFu)
        return bare_failure(1024);
    // The blocks go into a local that is moved to `out` at the end, so a failure leaves `out` as
    // it was.
    ZubDesc result;
    std::uint8_t* buffer = nullptr;
    if (rounded > 0 && !result.get_buffer(buffer, 0, static_cast<std::uint32_t>(rounded)))
        return bare_failure(1024);
    for (std::uint64_t position = 0; position < rounded; position += 8)
    {
        // The block is zeroed on each pass; with 13 input bytes the second block takes 5 and keeps
        // 3 zeros.
        unsigned char block[8] = {};
        const std::uint64_t available = std::min<std::uint64_t>(8, input.size() - position);
        std::memcpy(block, input.data() + position, available);
        function(block, buffer + position, &key);
    }
    out = std::move(result);
    return ZubError(0);
}
} // namespace

ZubError ZubBlowfish::setup(symmetric_key& key, const std::uint8_t* key_bytes,
                            std::uint32_t key_length)
{
    const int status = blowfish_setup(key_bytes, static_cast<int>(key_length), 16, &key);
    if (status != CRYPT_OK)
        return ZubError(1001, ZubDescStr("Setup error: $0\n", ZUB_STR_END, ZubEnc::utf8),
                        ZubDescStr(error_to_string(status), ZUB_STR_END, ZubEnc::utf8));
    return ZubError(0);
}

ZubError ZubBlowfish::encrypt(symmetric_key& key, std::span<const std::uint8_t> input, ZubDesc& out)
{
    return run_blocks(key, input, out, blowfish_ecb_encrypt);
}

ZubError ZubBlowfish::decrypt(symmetric_key& key, std::span<const std::uint8_t> input, ZubDesc& out)
{
    // Without this test run_blocks() would fill up a partial block with zeros and decipher it into
    // meaningless bytes.
    if (input.size() % 8 != 0)
        return bare_failure(1023);
    return run_blocks(key, input, out, blowfish_ecb_decrypt);
}

void ZubBlowfish::done(symmetric_key&) noexcept {}

std::string ZubBlowfish::get_password_key()
{
    // The returned copy is made before the guard releases the lock.
    std::lock_guard<std::mutex> guard(password_key_lock());
    return password_key_value();
}

void ZubBlowfish::set_password_key(const std::string& key)
{
    std::lock_guard<std::mutex> guard(password_key_lock());
    password_key_value() = key;
}

void ZubBlowfish::reset_password_key()
{
    // The lock is taken inside set_password_key(); std::mutex is not recursive, so it must not be
    // held here.
    set_password_key(default_password_key);
}
