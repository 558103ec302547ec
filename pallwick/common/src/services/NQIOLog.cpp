/*
 * Writes log records as stamped text lines through three layers, each built on the one before: a
 * byte stream over the descriptor, a position in it and a text writer. Records and flushes take
 * the same lock, and the first write failure sets a flag, tested under that lock, that turns later
 * calls into no-ops.
 */
#include "pallwick/common/src/services/NQIOLog.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubTranslate.h"

#include <cstdio>

namespace
{

// Where the stream's window starts: the descriptor's position when it has one.
std::uint64_t start_position(CZUBIODesc* io)
{
    std::uint64_t position = 0;
    try
    {
        // Codes below 1000 count as success here. A failed or throwing Tell gives 0, not whatever
        // it left in position.
        if (io != nullptr && io->IsSeekable() && io->Tell(position).code() < 1000)
            return position;
    }
    catch (const ZubError&)
    {
    }
    return 0;
}

ZubDescStr error_text(const ZubError& error)
{
    return ZubDescriptiveError(error).get_full_text();
}

} // namespace

NQIOLog::NQIOLog(CZUBIODesc* io, bool owns)
    : m_stream(io, owns), m_position(&m_stream, start_position(io)),
      m_writer(&m_position, ZubEnc::utf8, true, false, false, ZubTextStreamIter::ELineDelimDefault)
{
}

NQIOLog::~NQIOLog() = default;

void NQIOLog::Flush()
{
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    if (!m_failed)
        m_stream.flush();
}

void NQIOLog::DoLogText(const wxString& text)
{
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    if (m_failed)
        return;
    try
    {
        wxString stamp;
        wxLog::TimeStamp(&stamp);
        m_writer.write(ZubDescStr(stamp));
        try
        {
            m_writer.write(ZubDescStr(text));
        }
        catch (const ZubError& error)
        {
            // Only the lossy conversion is swallowed, so the line ending below is still written;
            // other errors reach the outer handlers and stop the log.
            if (error.code() != 1096)
                throw;
        }
        m_writer.write(ZubDescStr(), true);
        m_stream.flush();
        // The stream also keeps errors as a state without throwing, so it is asked after the
        // flush.
        if (!m_stream.is_ok())
            stop(ZubDescriptiveError(m_stream.get_error().code(), m_stream.get_error_description())
                     .get_full_text());
    }
    catch (const ZubError& error)
    {
        stop(error_text(error));
    }
    catch (const std::exception& error)
    {
        stop(ZubDescStr(error.what(), ZUB_STR_END, ZubEnc::utf8));
    }
}

void NQIOLog::stop(const ZubDescStr& error_text)
{
    // Set first, so the log stays stopped even if building the report throws. The report uses
    // stdio because logging it could lead back into this object.
    m_failed = true;
    try
    {
        wxString line = zub_translate("The log file stopped after a write error: $0")
                            .parameterize(1, error_text)
                            .to_wx();
        line.Replace(wxS("\n"), wxS(" "));
        std::fputs((line + wxS('\n')).utf8_str().data(), stderr);
    }
    catch (...)
    {
        std::fputs("The log file stopped after a write error\n", stderr);
    }
    std::fflush(stderr);
}
