// NQIOLog: a log target of the logging library that writes each record as a time-stamped
// line of UTF-8 text to an I/O descriptor (the extra log of the command line).
#pragma once

#include "Zub/zublib/core/CZUBIODesc.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"

#include <wx/log.h>

// Bytes: the UTF-8 signature EF BB BF before the first record this object writes (also when
// it appends to a non-empty file), then per record the current time stamp and ": " (none when
// the library's time-stamp format is empty), the default formatter's text (its own time stamp
// and, for errors and warnings, "Error: " or "Warning: "), and CR LF. Each record is flushed
// to the descriptor at once. Debug and trace records go to the library's debug output.
//
// Threads: records may come from any thread; writes are serialised by the object's own lock.
//
// Failure: a character lost in conversion (1096) is ignored. Any other write failure stops
// the log: that record and every later one are dropped, and one line with the error's text
// goes to standard error. Nothing escapes `DoLogText`, which runs inside destructors and
// toolkit callbacks.
class NQIOLog : public wxLog
{
public:
    // Writes at the descriptor's current position (0 when it is not seekable). `owns`: the
    // descriptor is deleted with this object; otherwise it must outlive it.
    NQIOLog(CZUBIODesc* io, bool owns);
    ~NQIOLog() override;

    // True once a write failure stopped the log.
    bool has_failed() const { return m_failed; }

    // Writes the cached bytes to the descriptor.
    void Flush() override;

protected:
    void DoLogText(const wxString& text) override;

private:
    // Stops the log after `error` and reports it on standard error; under `m_lock`.
    void stop(const ZubDescStr& error_text);

    // Declared first so that it goes last: the writer, then the stream (which writes its
    // window back and releases an owned descriptor), then the lock.
    ZubCriticalSection m_lock;
    ZubByteStream m_stream;
    ZubByteStreamIter m_position;
    ZubTextStreamIter m_writer;
    bool m_failed = false;
};
