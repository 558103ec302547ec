// Zub::SignalersList: the receivers registered for one event of an owner, held weakly and
// fired without the owner's lock.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubLockingMechanism.h"
#include "Zub/zublib/core/ZubSignaler.h"
#include "Zub/zublib/core/ZubWeakPtr.h"

#include <atomic>

namespace Zub
{

// Receivers of one event, in registration order. The list is guarded by its owner's lock
// and bound to the owner's flag that says the event has happened; both are borrowed and
// must outlive the list. A one-shot list fires once per occurrence and is emptied by the
// firing, so each occurrence reaches the receivers registered since the previous one.
// Receivers are held weakly: one that died before its turn is skipped.
template <class Traits>
class SignalersList
{
public:
    using signaler_t = Signaler<Traits>;
    using weak_t = ZubWeakPtr<signaler_t>;
    using subject_t = typename Traits::subject_t;
    using param_t = typename Traits::param_t;

    // `lock`: the owner's lock; `state`: the owner's event flag, written only under `lock`.
    SignalersList(ZubLockingMechanism* lock, bool one_shot, const std::atomic<bool>* state)
        : m_lock(lock), m_one_shot(one_shot), m_state(state)
    {
    }
    SignalersList(const SignalersList&) = delete;
    SignalersList& operator=(const SignalersList&) = delete;

    // Registers `signaler` (taken under the owner's lock, which must not be held by the
    // caller in another locker unless it is recursive). When the event has already
    // happened and `subject` is given, the receiver is signalled at once on this thread,
    // without the lock, and a one-shot list does not keep it. Exceptions from that signal
    // propagate.
    void add_signaler(const weak_t& signaler, const subject_t* subject)
    {
        ZubLocker locker(m_lock);
        locker.lock(-1, 0);
        const bool happened = m_state->load(std::memory_order_relaxed);
        if (!m_one_shot || !happened)
            m_signalers.AddTail(signaler);
        locker.release();
        if (happened && subject)
        {
            if (ZubSmartPtr<signaler_t> alive = signaler.promote())
                alive->signal(*subject);
        }
    }

    // Fires the event. Must be called with the owner's lock held through `locker`, which
    // it releases (state 1120) before any receiver runs; receivers are then called in
    // registration order and may register receivers or drop the owner. A one-shot list is
    // emptied; another list first forgets its dead receivers. Exceptions from a receiver
    // propagate and the receivers after it are not called.
    void send_signal_i(param_t subject, ZubLocker& locker)
    {
        CZUBList<weak_t> targets;
        if (m_one_shot)
        {
            targets = std::move(m_signalers);
        }
        else
        {
            for (auto* node = m_signalers.Begin().node(); node;)
            {
                auto* next = node->next;
                if (!node->value.is_alive())
                    m_signalers.remove_node(node);
                node = next;
            }
            targets = m_signalers;
        }
        locker.release();
        for (auto* node = targets.Begin().node(); node; node = node->next)
        {
            if (ZubSmartPtr<signaler_t> alive = node->value.promote())
                alive->signal(subject);
        }
    }

    // Number of registered receivers, dead ones included; call under the owner's lock.
    int count() const noexcept { return m_signalers.Count(); }
    bool is_one_shot() const noexcept { return m_one_shot; }

private:
    ZubLockingMechanism* m_lock;
    bool m_one_shot;
    const std::atomic<bool>* m_state;
    CZUBList<weak_t> m_signalers;
};

} // namespace Zub
