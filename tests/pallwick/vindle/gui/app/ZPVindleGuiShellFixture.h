// The GUI shell of a test, made beside the test program's own application, which it gives
// back after.
#pragma once

#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/vindle/gui/app/ZPVindleGuiShell.h"

#include <gtest/gtest.h>

#include <memory>

class ZPVindleGuiShellFixture : public testing::Test
{
protected:
    void TearDown() override
    {
        shell.reset();
        IZPDCFileSystemPlugin::uninstall_all();
        wxApp::SetInstance(previous);
    }
    wxAppConsole* previous = wxApp::GetInstance();
    std::unique_ptr<ZPVindleGuiShell> shell = std::make_unique<ZPVindleGuiShell>();
};
