// ZPFSCliSccFileSystemPlugin::WorkingThread: the one thread that runs every source-control
// job of every site, one step per job each millisecond.
#pragma once

#include "Zub/zublib/core/ZubThreadHelper.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFileSystemPlugin.h"

// Made and joined by the plug-in (`start_working_thread`, `disable_any_threading`); its
// body is the plug-in's `run_working_thread`.
class ZPFSCliSccFileSystemPlugin::WorkingThread : public ZubThreadHelper
{
public:
    explicit WorkingThread(ZPFSCliSccFileSystemPlugin& plugin) : m_plugin(plugin) {}
    ~WorkingThread() override { (void)wait_thread_end(-1); }

protected:
    std::int32_t thread_body() override { return m_plugin.run_working_thread(*this); }

private:
    ZPFSCliSccFileSystemPlugin& m_plugin;
};
