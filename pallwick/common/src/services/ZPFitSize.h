// Fitting a picture's size into a box while keeping its proportions; headless, so reports
// written without windows and the widgets share it.
#pragma once

#include <wx/gdicmn.h>

// The size (pixels) at which a `width` x `height` picture is drawn inside `box`: unchanged
// when the box is at least as wide and as high (never enlarged); otherwise both dimensions
// scaled by the smaller of box width / width and box height / height (a dimension of 0 or
// less counts as ratio 1), each rounded to the nearest integer with halves rounded up
// (2.5 gives 3, -2.5 gives -2). Any thread.
wxSize fnFitSizeKeepingRatio(int width, int height, const wxSize& box);
