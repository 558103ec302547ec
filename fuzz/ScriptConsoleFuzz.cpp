// The script console over arbitrary standard input: a script reads every line with
// System.Console.readline and writes it back with System.Console.write. A run must end with
// a status (a conversion or read failure is a script exception, never a crash or a hang),
// and strict UTF-8 read and written as UTF-8 with the line ends kept comes out unchanged.
//
// Input: byte 0 picks the input encoding, byte 1 the output encoding, byte 2 bit 0 keeps the
// line ends; the rest is standard input.
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretConsole.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "fuzz/FuzzSupport.h"

#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Stops a run after a fixed number of instructions.
class Budget : public IZubScriptUserInterface
{
public:
    bool yield() override { return ++m_count < 400000; }

private:
    int m_count = 0;
};

// Descriptor `target` replaced by an in-memory file for the scope, then put back.
class ScopedMemoryDescriptor
{
public:
    ScopedMemoryDescriptor(int target, std::string_view content)
        : m_target(target), m_saved(::dup(target)), m_file(::memfd_create("fuzz-console", 0))
    {
        if (m_file < 0 || m_saved < 0)
            return;
        for (std::size_t done = 0; done < content.size();)
        {
            const ssize_t written = ::write(m_file, content.data() + done, content.size() - done);
            if (written <= 0)
                break;
            done += std::size_t(written);
        }
        ::lseek(m_file, 0, SEEK_SET);
        ::dup2(m_file, m_target);
    }
    ~ScopedMemoryDescriptor()
    {
        if (m_saved >= 0)
        {
            ::dup2(m_saved, m_target);
            ::close(m_saved);
        }
        if (m_file >= 0)
            ::close(m_file);
    }
    ScopedMemoryDescriptor(const ScopedMemoryDescriptor&) = delete;
    ScopedMemoryDescriptor& operator=(const ScopedMemoryDescriptor&) = delete;

    bool is_ready() const { return m_file >= 0 && m_saved >= 0; }
    // What was written to the file from its start.
    std::string content() const
    {
        std::string text;
        char buffer[4096];
        for (off_t at = 0;;)
        {
            const ssize_t got = ::pread(m_file, buffer, sizeof buffer, at);
            if (got <= 0)
                return text;
            text.append(buffer, std::size_t(got));
            at += got;
        }
    }

private:
    int m_target;
    int m_saved;
    int m_file;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const EEncoding input_encoding = vindle_fuzz::pick_encoding(input, vindle_fuzz::all_encodings);
    const EEncoding output_encoding = vindle_fuzz::pick_encoding(input, vindle_fuzz::all_encodings);
    const bool keep = input.flag();
    const std::string_view standard_input = input.rest();

    ScopedMemoryDescriptor in(0, standard_input);
    ScopedMemoryDescriptor out(1, "");
    if (!in.is_ready() || !out.is_ready())
        return 0;

    auto pair = std::make_unique<SZubThreadScripting>();
    SZubJavaScriptEnvironment& env = pair->environment;
    env.install_builtins();
    vindle_fuzz::check(env.install_system_module() == 0, "the system objects install");
    auto* console = dynamic_cast<ZubInterpretConsole*>(
        env.get_class_prototype(ZubDescStr("System.Console", ZUB_STR_END, ZubEnc::us_ascii)));
    vindle_fuzz::check(console != nullptr, "the console is registered");
    console->set_encoding(ZubInterpretConsole::member_input_encoding, input_encoding);
    console->set_encoding(ZubInterpretConsole::member_output_encoding, output_encoding);
    Budget budget;
    env.ui_provider = &SZubJavaScriptEnvironment::get_ui_from_data;
    env.ui_data = &budget;

    // Without the line ends an empty line reads as the end: the loop is bounded by the
    // number of lines the input can hold instead.
    const std::string source = std::string("var c = System.Console;") +
                               "for (var i = 0; i <= " + std::to_string(standard_input.size()) +
                               "; i++) { var line = c.readline(" +
                               (keep ? "true); if (line == '') break;" : "false);") +
                               " c.write(line); }";
    const SZubInterpretResult result =
        env.evaluate_text(nullptr, ZubDescStr(source.data(), source.size(), ZubEnc::utf8),
                          env.scope_chain, env.global_object, nullptr, false, nullptr);
    vindle_fuzz::check(result.status == 0 || result.status >= 1000,
                       "a run ends with a warning status", result.status);
    if (keep && input_encoding == ZubEnc::utf8 && output_encoding == ZubEnc::utf8 &&
        vindle_fuzz::is_strict_utf8(standard_input))
    {
        vindle_fuzz::check(result.status == 0, "strict UTF-8 reads without failure", result.status);
        vindle_fuzz::check(out.content() == standard_input, "UTF-8 lines come back unchanged");
    }
    env.stack.clear_pending_exception();
    env.ui_provider = nullptr;
    return 0;
}
