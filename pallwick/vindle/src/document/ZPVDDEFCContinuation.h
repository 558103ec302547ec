// ZPVDDEFCContinuation: the state of one extended file copy between its calls (the method
// chosen, what the inspection found, the open streams, the local copy, the progress parts and
// the breakers the streams call), and SDateComparisonSettings, the date rules of the copy.
#pragma once

#include "Zub/zublib/core/NoLockProgress.h"
#include "Zub/zublib/core/ZubContinuation.h"
#include "Zub/zublin/platform/ZubFileCopy.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"
#include "pallwick/common/src/vfs/NQProgressBreakerProxies.h"
#include "pallwick/vindle/src/config/SEncodingProperties.h"

#include <cstdint>
#include <string>

class NQUserInterface;

// How the dates of source and target are compared (the arguments of ZubCompareDates) and
// shifted onto the copy. The document writer passes method 1 and zeros.
struct SDateComparisonSettings
{
    EDateComparisonMethod method = date_comparison_exact;
    std::uint32_t tolerance = 0;  // seconds
    std::int32_t source_shift = 0; // seconds
    std::int32_t target_shift = 0; // seconds
    bool coarse = false;
};

// Steps (the ZubContinuation step): 1 source opened for inspection and made local, 2
// inspected, 3 stream copy then validation of the target, 4 source fetched into a local
// file, 5 local file sent to the target, 6 target date set.
//
// Main thread (the thread that drives the copy). The user interface is borrowed and must
// outlive the continuation. Releasing a continuation that was not finished aborts the
// unvalidated target stream (created with kAutoAbort), removes a fetch sibling not yet
// renamed over its target and deletes a temporary local copy (its URL auto-deletes).
class ZPVDDEFCContinuation : public ZubContinuation
{
    wxDECLARE_DYNAMIC_CLASS(ZPVDDEFCContinuation);

public:
    ZPVDDEFCContinuation() = default;
    ~ZPVDDEFCContinuation() override;

    // Adds `progress` as one more part of the progress list (nothing for a null one); past
    // the expected number of parts, that number grows and the weights become equal again.
    void add_progression(const ZubSmartPtr<Zub::INoLockProgress>& progress);
    // Removes a fetch sibling not renamed over its target (the pending description kept).
    void remove_fetch_sibling();

    NQUserInterface* ui = nullptr;
    int scale = -1;
    ZubSmartPtr<Zub::INoLockProgress> progress_list; // a Zub::NoLockProgressList
    ZubSmartPtr<Zub::NoLockProgress> byte_progress;
    std::uint32_t expected_parts = 0;
    std::int32_t parts = 0;
    // Refreshed at every call, at fixed addresses, so a stream never calls a breaker that no
    // longer exists (declared before the streams: they are destroyed first).
    NQNoProgressBreakerProxy quiet_breaker{nullptr};
    NQProgressBreakerProxyForNoLockProgress progress_breaker{nullptr, {}};
    ZubSmartPtr<IZPDCFileStream> source_stream;
    ZubSmartPtr<IZPDCFileStream> target_stream;
    bool text_recognised = false;
    SEncodingProperties detected;
    SEncodingProperties resolved;
    ZPUrlPtr local_copy;
    bool logged = false;

    // Decided on the first call: the kind counted at the end (SFolderOperationTally).
    int operation_kind = 1;
    // The item written (from the creation, or bound after a transfer).
    ZubSmartPtr<IZPDCFileSystemItem> target_item;
    // A fetch under way into a sibling of a local target: renamed over it once complete.
    std::string fetch_sibling;
};
