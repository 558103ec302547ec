// Log lines, siblings of targets and waiting for the output stages.
#include "pallwick/vindle/src/document/ZPVDDocumentOutputsSupport.h"

#include "pallwick/vindle/src/document/ZPVDDocumentOutputs.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublin/platform/ZubSystem.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/datetime.h>

namespace ZPVDOutputs
{
// The header's extern declaration gives this constant external linkage. Without it, a const at
// namespace scope would be private to this source.
const char* const domain = "nordtafel-pallwick-vindle";

void log(NQUserInterface* ui, int level, const char* format, const ZubDescStr& p0,
         const ZubDescStr& p1)
{
    if (!ui)
        return;
    // Filled by hand: a path holding "%" must never act as a format.
    const wxString translated = zub_translate(format, domain).to_wx();
    // At most two values are filled in, so a third "%s" in a translation stays in the line as it
    // is.
    const wxString values[2] = {p0.to_wx(), p1.to_wx()};
    wxString line;
    int next = 0;
    // Scans the translation alone and never what was inserted: "Copy from %s to %s" with "a%sb"
    // and "c" gives "Copy from a%sb to c".
    for (size_t i = 0; i < translated.length(); ++i)
    {
        if (translated[i] == '%' && i + 1 < translated.length() && translated[i + 1] == 's' &&
            next < 2)
        {
            line += values[next++];
            ++i;
        }
        else
            line += translated[i];
    }
    ui->log_with_date(level, line, wxString(), wxDateTime::Now());
}

namespace
{
class MainThreadRunner : public ZubRunnableBreaker
{
public:
    bool vrb_yield() override
    {
        // Tasks are run here only on the main thread and only while an application object exists.
        // Another thread goes straight on to the next wait.
        if (NQUserInterface::is_main_thread())
            if (ZPVindleApp* app = ZPVindleApp::get())
                app->process_asynchronous_tasks();
        return true;
    }
};
} // namespace

ZubDescStr utf8_text(const std::string& bytes)
{
    return ZubDescStr(bytes.data(), bytes.size(), ZubEnc::utf8);
}

std::string utf8_bytes(const ZubDescStr& text)
{
    // Kept in a named variable because get_data points into it until the bytes are copied. The
    // explicit length carries embedded zero bytes along.
    const ZubDescStr converted = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(converted.get_data()),
                       converted.get_byte_length());
}

std::string make_sibling(const std::string& target, int& code)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random(std::random_device{}());
    const std::size_t slash = target.rfind('/');
    struct stat status;
    const bool existing = ::stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        // "/d/a.txt" gives "/d/.a.txt." plus eight random characters. Without a slash, rfind gives
        // npos and npos + 1 wraps to 0, so the name is made in the current folder.
        std::string name = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".";
        for (int i = 0; i < 8; ++i)
            name += letters[random() % (sizeof(letters) - 1)];
        // O_EXCL makes a name already in use fail with EEXIST, which costs one of the 16 attempts;
        // any other error ends the search. Beside an existing target the file starts as 0600, so
        // it is not open to more users than the target before fchmod sets the final bits.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              existing ? 0600 : 0666);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            code = ZubError::from_system_error(ZubSystem::map_system_error(errno),
                                               utf8_text(name))
                       .code();
            return std::string();
        }
        if (existing)
            (void)::fchmod(fd, status.st_mode & 07777);
        ::close(fd);
        return name;
    }
    code = ZubError(1049, "in ZPVDOutputs::make_sibling").code();
    return std::string();
}

ZubRunnableBreaker* wait_breaker(NQUserInterface* ui)
{
    // One shared static object, so the caller must not delete what it gets.
    static MainThreadRunner runner;
    if (ui)
        return ui;
    return &runner;
}
} // namespace ZPVDOutputs

void ZPVDDocumentOutputs::log_line(NQUserInterface* ui, int level, const char* format,
                                   const ZubDescStr& p0, const ZubDescStr& p1)
{
    ZPVDOutputs::log(ui, level, format, p0, p1);
}
