// Pictures painted by the layout's GUI tests and checked by a python3-pil program.
#pragma once

#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <functional>
#include <string>

namespace vindle_test
{

// A white 24-bit picture of width × height pixels that `paint` draws on, without
// anti-aliasing.
inline wxBitmap painted_picture(int width, int height, const std::function<void(wxDC&)>& paint)
{
    wxBitmap bitmap(width, height, 24);
    wxMemoryDC dc(bitmap);
    if (wxGraphicsContext* gc = dc.GetGraphicsContext())
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    paint(dc);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// What the python3-pil program `check` prints for the picture saved as PNG (its first
// argument) and `arguments`; "no PNG" when the picture cannot be saved.
inline std::string check_picture(const wxBitmap& bitmap, const char* check, const std::string& arguments)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const TempFile png("");
    if (!bitmap.ConvertToImage().SaveFile(png.path, wxBITMAP_TYPE_PNG))
        return "no PNG";
    const TempFile program(check);
    return run("/usr/bin/python3 " + program.path + " " + png.path + " " + arguments);
}

} // namespace vindle_test
