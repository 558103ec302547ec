// ZubRunnableProvider: a reference-counted source that hands out runnables on request.
#pragma once

#include "Zub/zublib/core/ZubSignaler.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <cstdint>

class ZubRunnable;

// Hands out runnables when asked; may be asked from any thread. A caller that got nothing
// leaves a signaler, which the provider keeps (strongly) and signals, with the provider's
// own runnable as subject where it has one, when it has something again.
class ZubRunnableProvider
{
public:
    using Signaler = Zub::Signaler<Zub::SignalerTraitsObj<ZubRunnable*>>;

    virtual void add_ref(int n) = 0;
    // True when this was the last holder and the provider was deleted.
    virtual bool release(int n) = 0;
    virtual int32_t get_ref_count(int n) const = 0;

    // True with a runnable in `runnable` (the provider no longer holds it). False when there
    // is nothing now: `exhausted` is then true when the provider will never give anything
    // again; otherwise the provider keeps `signaler` (replacing any it kept before) and
    // signals it once it has something. `exhausted` is not written on success.
    virtual bool query_runnable(ZubSmartPtr<ZubRunnable>& runnable, bool& exhausted,
                                const ZubSmartPtr<Signaler>& signaler) = 0;
    // Forgets a signaler kept by `query_runnable`.
    virtual void cancel_query_runnable(Signaler* signaler) = 0;

protected:
    virtual ~ZubRunnableProvider() = default;
};
