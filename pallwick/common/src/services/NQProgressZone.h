// NQProgressZone: a progress zone of a user interface held for a scope, left on every way out.
#pragma once

#include "pallwick/common/src/services/NQUserInterface.h"

// Nothing without a user interface. Same thread as the interface.
class NQProgressZone
{
public:
    explicit NQProgressZone(NQUserInterface* ui, int type = 0) : m_ui(ui)
    {
        if (m_ui)
            m_ui->enter_progress_zone(type);
    }
    ~NQProgressZone()
    {
        if (m_ui)
            m_ui->leave_progress_zone();
    }
    NQProgressZone(const NQProgressZone&) = delete;
    NQProgressZone& operator=(const NQProgressZone&) = delete;

private:
    NQUserInterface* m_ui;
};
