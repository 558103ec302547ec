/*
 * Answers a script's reads of a task-backed object through a static member table. A read goes from
 * get_local_state, which resolves the id to a member number, to the virtual is_running, which
 * derives the flag from the task and ends with the virtual raise_poll_failure. A non-zero code
 * from that chain ends the read before the script's value is set.
 */
#include "pallwick/common/src/services/NQWaitableObjectScripter.h"

#include <iterator>

wxIMPLEMENT_ABSTRACT_CLASS(NQWaitableObjectScripter, ZubPrototypedScriptableObject);

namespace
{
const SZubSOITable::SEntry waitable_entries[] = {
    {zub_static_str("is_running"), NQWaitableObjectScripter::member_is_running, false, false},
};
SZubSOIClassTable waitable_table(waitable_entries, std::uint32_t(std::size(waitable_entries)),
                                 "System.Synchronization.Waitable");
} // namespace

const SZubSOITable& NQWaitableObjectScripter::member_table()
{
    return waitable_table.get();
}

RuntimeError NQWaitableObjectScripter::is_running(ZubInterpretStack& stack, bool& running)
{
    // A null task, one not yet started and a finished one all give false. The task is asked before
    // the hook below runs, because the hook reports a failure met while asking.
    running = m_task && m_task->is_started() && !m_task->is_task_finished();
    return raise_poll_failure(stack);
}

RuntimeError NQWaitableObjectScripter::raise_poll_failure(ZubInterpretStack&)
{
    return 0;
}

void NQWaitableObjectScripter::cancel_from_script()
{
    if (m_task)
        m_task->cancel();
}

ZubDescStr NQWaitableObjectScripter::get_class() const
{
    return ZubDescStr("System.Synchronization.Waitable", ZUB_STR_END, ZubEnc::us_ascii);
}

RuntimeError NQWaitableObjectScripter::fill_local_members_map(ZubInterpretStack&,
                                                              CombStorage<SZubSOI>& list, bool all)
{
    return member_table().fill_members_map(list, all);
}

RuntimeError NQWaitableObjectScripter::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                       ZubVariant& value)
{
    // An id that does not resolve to is_running returns 2001 and leaves value untouched.
    if (member_table().find_uid(id) != member_is_running)
        return 2001;
    bool running = false;
    if (const RuntimeError error = is_running(stack, running))
        return error;
    value.set_boolean(running);
    return 0;
}

bool NQWaitableObjectScripter::has_local_property(const SZubSOI& id, ZubInterpretStack&,
                                                  bool& enumerable, bool& writable)
{
    return member_table().has_local_property(id, enumerable, writable);
}
