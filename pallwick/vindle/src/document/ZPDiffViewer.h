// ZPDiffViewer: what the comparison framework asks of the view of one role in a window (text,
// binary, image or folder view) through its coordinator. The viewers implement it; tests use
// fakes. Borrowed from the coordinator; main thread only.
#pragma once

#include "Zub/zublib/core/CZUBList.h"

struct SObjectListSelectionItem;

class ZPDiffViewer
{
public:
    virtual ~ZPDiffViewer() = default;

    // Selects the whole content of the view / nothing.
    virtual void select_all() = 0;
    virtual void select_none() = 0;
    // A tree view selects these nodes (added to its selection). Base: nothing.
    virtual void select_items(const CZUBList<SObjectListSelectionItem>& items) { (void)items; }
};
