// IZPDCFileStream: an open stream of a file-system item. Until the file-system plug-ins land
// this is only the shared, reference-counted handle that closes the stream when released.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"

class IZPDCFileStream : public ZubRefCounted
{
public:
    ~IZPDCFileStream() override = default;
};
