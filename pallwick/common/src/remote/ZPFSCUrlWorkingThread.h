// ZPFSCUrlFileSystemPlugin::WorkingThread: the one thread that serves every remote job of
// every site through one libcurl multi handle.
#pragma once

#include "Zub/zublib/core/ZubThreadHelper.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystemPlugin.h"

// Made and joined by the plug-in (`start_working_thread`, `disable_any_threading`); its
// body is the plug-in's `run_loop`, reached through the transfer library (`serve_jobs`),
// which holds every libcurl call.
class ZPFSCUrlFileSystemPlugin::WorkingThread : public ZubThreadHelper
{
public:
    explicit WorkingThread(ZPFSCUrlFileSystemPlugin& plugin) : m_plugin(plugin) {}
    ~WorkingThread() override { (void)wait_thread_end(-1); }

protected:
    std::int32_t thread_body() override { return m_plugin.serve_jobs(*this); }

private:
    ZPFSCUrlFileSystemPlugin& m_plugin;
};
