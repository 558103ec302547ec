// NQNoProgressBreakerProxy and NQProgressBreakerProxyForNoLockProgress: I/O breakers that
// pass a stream's yield to a user interface while keeping its progress reports away from
// the interface or sending them to a lock-free progress value. Both are small objects made
// by the operation that uses them; it keeps them alive while the stream may call them.
#pragma once

#include "Zub/zublib/core/CZUBIODesc.h"
#include "Zub/zublib/core/NoLockProgress.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/services/NQUserInterface.h"

// Yields through the wrapped breaker (none: go on); progress reports change nothing.
class NQNoProgressBreakerProxy : public CZUBIODesc::Breaker
{
public:
    explicit NQNoProgressBreakerProxy(CZUBIODesc::Breaker* wrapped) : m_wrapped(wrapped) {}
    bool viod_yield() override { return m_wrapped ? m_wrapped->viod_yield() : true; }

private:
    CZUBIODesc::Breaker* m_wrapped;
};

// Yields through the user interface (none: go on); progress positions go to the value.
class NQProgressBreakerProxyForNoLockProgress : public CZUBIODesc::Breaker
{
public:
    NQProgressBreakerProxyForNoLockProgress(NQUserInterface* ui,
                                            const ZubSmartPtr<Zub::NoLockProgress>& progress)
        : m_ui(ui), m_progress(progress)
    {
    }
    bool viod_yield() override { return m_ui ? m_ui->viod_yield() : true; }
    void viod_report_progress(std::int64_t position) override
    {
        if (m_progress)
            m_progress->set_value(std::uint64_t(position));
    }

private:
    NQUserInterface* m_ui;
    ZubSmartPtr<Zub::NoLockProgress> m_progress;
};
