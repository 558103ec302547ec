// IZPPanelProvider: what a plug-in hands the options dialogs to build its page. Declared
// here, below the dialogs, so that plug-ins can name it; the options dialogs add the page
// operations in their own derived interface.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"

class IZPPanelProvider : public ZubRefCounted
{
public:
    ~IZPPanelProvider() override = default;
};
