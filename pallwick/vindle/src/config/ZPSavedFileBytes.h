// ZPSavedFileBytes: the bytes a settings file got, or would have got, when this run last
// loaded or saved it, so that a save that would write the same bytes again writes nothing.
// A run that changed nothing then never rewrites the user's file, nor puts back an older
// content over the change that another run saved meanwhile.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <string>

class ZPSavedFileBytes
{
public:
    // Records `bytes` as the content of `path`: written, or what a save right after the load
    // would write.
    void remember(const ZubDescStr& path, const std::string& bytes);
    void forget();
    // Whether `bytes` are the ones recorded for `path`.
    bool holds(const ZubDescStr& path, const std::string& bytes) const;
    // The recorded bytes (empty when none), and their replacement for the same path.
    const std::string& bytes() const { return m_bytes; }
    void replace_bytes(const std::string& bytes) { m_bytes = bytes; }

private:
    bool m_known = false;
    std::string m_path;
    std::string m_bytes;
};
