// Stream defaults: synchronous validation and closing reported through runnables.
#include "pallwick/common/src/vfs/IZPDCFileStream.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubDummyRunnable.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"

// Gives streams a synchronous fallback for the asynchronous calls: the work is finished before the
// call returns, and only a failure produces a runnable. The URL and item getters return null until
// a stream overrides them.
wxIMPLEMENT_ABSTRACT_CLASS(IZPDCFileStream, IZPDCUnknown);

void IZPDCFileStream::make_local(ZubSmartPtr<ZubRunnable>& runnable)
{
    runnable.empty();
}

int IZPDCFileStream::finish_at_once(ZubError outcome, ZubSmartPtr<ZubRunnable>& runnable)
{
    // Codes below 1000 are success or warnings; the runnable is not touched, so callers must pass
    // it empty.
    if (outcome.code() < 1000)
        return 0;
    // The finished runnable carries the failure and its description to whoever waits.
    runnable = new ZubDummyRunnable(ZubDescriptiveError(outcome));
    // Returns 0 even on failure: the error is found only through the runnable.
    return 0;
}

int IZPDCFileStream::validate_async(ZubSmartPtr<ZubRunnable>& runnable)
{
    return finish_at_once(Validate(), runnable);
}

int IZPDCFileStream::close_async(ZubSmartPtr<ZubRunnable>& runnable)
{
    return finish_at_once(Close(), runnable);
}

ZPUrlPtr IZPDCFileStream::get_local_url() const
{
    return ZPUrlPtr();
}

ZubSmartPtr<IZPDCFileSystemItem> IZPDCFileStream::get_file() const
{
    return ZubSmartPtr<IZPDCFileSystemItem>();
}
