// IZPDCFileStream: an open stream of a file-system item: a reference-counted I/O descriptor
// with asynchronous validation and closing and an optional local copy.
#pragma once

#include "Zub/zublib/core/CZUBIODesc.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/vfs/IZPDCUnknown.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

class IZPDCFileSystemItem;

// The `CZUBIODesc` part keeps that interface's defaults unless a stream overrides them.
class IZPDCFileStream : public IZPDCUnknown, public CZUBIODesc
{
public:
    // Makes the data available as a local file. Default: nothing to do (runnable emptied).
    virtual void make_local(ZubSmartPtr<ZubRunnable>& runnable);
    // Commits what was written. Default: `Validate` at once; a failure comes back as a
    // finished runnable carrying the error and its description; success or a warning leaves
    // the runnable as given (empty) and returns 0.
    virtual int validate_async(ZubSmartPtr<ZubRunnable>& runnable);
    // Closes the stream; default as `validate_async` with `Close`.
    virtual int close_async(ZubSmartPtr<ZubRunnable>& runnable);
    // The URL of a local file holding the stream's data; default null.
    virtual ZPUrlPtr get_local_url() const;
    // The item the stream was opened on; null for a stream that belongs to no item.
    virtual ZubSmartPtr<IZPDCFileSystemItem> get_file() const;

    // Puts the outcome of a synchronous `Validate`/`Close` into `runnable` as above.
    static int finish_at_once(ZubError outcome, ZubSmartPtr<ZubRunnable>& runnable);

    wxDECLARE_ABSTRACT_CLASS(IZPDCFileStream);
};
