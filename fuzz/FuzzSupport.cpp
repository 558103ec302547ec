#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubThreadData.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <wx/init.h>

namespace vindle_fuzz
{
uint8_t Input::byte()
{
    return m_pos < m_size ? m_data[m_pos++] : 0;
}

uint16_t Input::u16()
{
    uint16_t low = byte();
    return uint16_t(low | (byte() << 8));
}

uint32_t Input::u32()
{
    uint32_t low = u16();
    return low | (uint32_t(u16()) << 16);
}

std::string_view Input::take(size_t count)
{
    count = std::min(count, remaining());
    std::string_view piece(reinterpret_cast<const char*>(m_data + m_pos), count);
    m_pos += count;
    return piece;
}

std::string_view Input::take_until(char separator)
{
    std::string_view tail = rest();
    size_t end = tail.find(separator);
    if (end == std::string_view::npos)
        return tail;
    m_pos -= tail.size() - end - 1;
    return tail.substr(0, end);
}

std::string_view Input::rest()
{
    return take(remaining());
}

std::vector<std::string_view> chunks(std::string_view text, size_t chunk_size)
{
    std::vector<std::string_view> pieces;
    if (chunk_size == 0)
        chunk_size = text.size();
    for (size_t pos = 0; pos < text.size(); pos += chunk_size)
        pieces.push_back(text.substr(pos, chunk_size));
    return pieces;
}

void check(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

namespace
{
std::string g_scratch;
} // namespace

const std::string& scratch_folder()
{
    return g_scratch;
}

InputScope::~InputScope()
{
    zub_release_thread_data();
}
} // namespace vindle_fuzz

// libFuzzer calls this once before the first input; the replay main does the same. Sets the
// fixed locale and zone the tests use, a temporary folder of this process (removed at exit)
// as TMPDIR, and starts wxWidgets base, which the library's modules need.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    tzset();
    std::setlocale(LC_ALL, "");

    static char scratch[] = "/tmp/vindle-fuzz-XXXXXX";
    if (mkdtemp(scratch) == nullptr)
    {
        std::perror("fuzz: cannot create the temporary folder");
        std::exit(2);
    }
    setenv("TMPDIR", scratch, 1);
    vindle_fuzz::g_scratch = scratch;
    std::atexit(
        []
        {
            std::error_code ignored;
            std::filesystem::remove_all(scratch, ignored);
        });

    // Kept for the whole run; reachable, so the leak checker does not count it.
    static wxInitializer* wx_init = new wxInitializer;
    if (!wx_init->IsOk())
    {
        std::fprintf(stderr, "fuzz: wxWidgets base does not start\n");
        std::exit(2);
    }
    return 0;
}
