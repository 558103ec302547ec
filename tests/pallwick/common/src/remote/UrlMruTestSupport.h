// Helpers of the recently-used URL tests: local and remote URLs (the local and remote-site
// plug-ins registered by the fixture) and entries of them.
#pragma once

#include "pallwick/common/src/remote/SNQTypedUrlMruEntry.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystemPlugin.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace vindle_test
{
inline ZPUrlPtr local_url(const std::string& path, std::uint32_t flags = 0)
{
    return ZPUrlPtr(new IZPFileSystemDCUrl(u8(path), IZPDCVFSUrl::SFlags(flags)));
}

// A remote URL parsed by the registry (a new site per call); null when no plug-in took it.
inline ZPUrlPtr remote_url(const std::string& text)
{
    return IZPDCFileSystemPlugin::make_url(u8(text), IZPDCVFSUrl::SFlags());
}

inline SNQUrlMruEntry mru_entry(const ZPUrlPtr& url, double days)
{
    SNQUrlMruEntry e;
    e.url = url;
    e.date = ZubDate(days);
    return e;
}

// The editable paths of a list, front first, "-" for an entry without URL, joined by " ".
inline std::string mru_paths(const CZUBList<SNQUrlMruEntry>& list)
{
    std::string out;
    for (auto it = list.Begin(); it != list.End(); ++it)
        out += (out.empty() ? "" : " ") + (it->url ? str(it->url->get_editable_path()) : "-");
    return out;
}

// Registers the local file system and the remote-site plug-in for the test's URLs.
struct UrlMruFixture : ::testing::Test
{
    void SetUp() override
    {
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        IZPDCFileSystemPlugin::register_plugin(&ZPFSCUrlFileSystemPlugin::get_instance,
                                               &ZPFSCUrlFileSystemPlugin::destroy_instance);
    }
    void TearDown() override { IZPDCFileSystemPlugin::uninstall_all(); }
};
} // namespace vindle_test
