// A document as the workspaces-and-sessions store sees it, for the store's tests: sources,
// type, options set and title set by the test; the session template written as a small file
// (or the failure set in save_result).
#pragma once

#include "tests/pallwick/vindle/src/document/ZPVDTestDocument.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <fstream>
#include <string>
#include <vector>

namespace vindle_test
{
inline ZPUrlPtr local(const std::string& path)
{
    return ZPUrlPtr(new IZPFileSystemDCUrl(u8(path)));
}

class FakeDocument : public ZPVDTestDocument
{
public:
    bool mono = false;
    std::int32_t gui = gui_type_diff2;
    SSourceDescription sources[4];
    ZPUrlPtr output;
    std::string type = "texts";
    std::string options_set = "-";
    std::string title = "a.txt <-> b.txt";
    ZubError save_result;
    std::vector<std::string> saved;

    FakeDocument() = default;
    FakeDocument(const std::string& left, const std::string& right)
    {
        sources[0].url = local(left);
        sources[1].url = local(right);
    }

    bool is_mono_file() const override { return mono; }
    std::int32_t get_gui_type() const override { return gui; }
    const SSourceDescription& get_source(int role) const override { return sources[role]; }
    ZPUrlPtr get_output_url() const override { return output; }
    ZubDescStr get_document_type_name() const override { return u8(type); }
    ZubDescStr get_options_set_name() const override { return u8(options_set); }
    ZubDescStr make_sources_title() const override { return u8(title); }
    ZubError save_as_template(const ZubDescStr& path) override
    {
        if (save_result.code() >= 1000)
            return save_result;
        std::ofstream out(str(path), std::ios::binary);
        if (!out)
            return ZubError(1064, "cannot create the template");
        out << "<template/>";
        saved.push_back(str(path));
        return ZubError();
    }
};
} // namespace vindle_test
