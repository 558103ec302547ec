// SystemRecognizer against the machine's MIME database: answers are checked against the
// types that the database files list for the extension; skipped without a database.
#include "Zub/zublib/text/ZubMimeSystemRecognizer.h"

#include "tests/support/ZubTestText.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace vindle_test;
using ZubMime::Recognizer;

namespace
{

const char* const kMimeTypes = "/etc/mime.types";
const char* const kGlobs = "/usr/share/mime/globs2";

// Every type that /etc/mime.types or the shared MIME-info globs list for `extension`.
std::set<std::string> listed_types(const std::string& extension)
{
    std::set<std::string> types;
    std::ifstream mime_types(kMimeTypes);
    for (std::string line; std::getline(mime_types, line);)
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string type;
        words >> type;
        for (std::string word; words >> word;)
            if (word == extension)
                types.insert(type);
    }
    std::ifstream globs(kGlobs);
    for (std::string line; std::getline(globs, line);)
    {
        // weight:type:pattern
        const auto first = line.find(':');
        const auto second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        if (line.substr(second + 1) == "*." + extension)
            types.insert(line.substr(first + 1, second - first - 1));
    }
    return types;
}

struct SAnswer
{
    int code = -1;
    std::string mime;
};

SAnswer ask(const char* name, bool try_without_decorations = false)
{
    const ZubMime::SystemRecognizer recognizer;
    ZubMime::SHints hints;
    hints.try_without_decorations = try_without_decorations;
    ZubDescStr mime;
    Recognizer::EConfidence confidence = Recognizer::NotRecognized;
    SAnswer answer;
    answer.code = recognizer.recognize_name(utf8(name), hints, confidence, mime);
    if (answer.code == 0)
        answer.mime = bytes_of(mime.converted(ZubEnc::utf8, false));
    return answer;
}

bool has_database()
{
    return std::filesystem::exists(kMimeTypes) || std::filesystem::exists(kGlobs);
}

} // namespace

TEST(ZubMimeSystemRecognizer, AnswersFromTheMachineDatabase)
{
    if (!has_database())
        GTEST_SKIP() << "no MIME database (" << kMimeTypes << ", " << kGlobs << ")";
    bool answered = false;
    for (const char* extension : {"html", "png", "pdf", "css"})
    {
        SCOPED_TRACE(extension);
        const std::set<std::string> listed = listed_types(extension);
        const SAnswer answer = ask((std::string("/d/file.") + extension).c_str());
        if (listed.empty())
            continue;
        ASSERT_EQ(answer.code, 0);
        answered = true;
        EXPECT_TRUE(listed.count(answer.mime)) << answer.mime;
    }
    if (!answered)
        GTEST_SKIP() << "the database lists none of the probed extensions";

    EXPECT_EQ(ask("/d/file.zzqqxv").code, 1111);
    EXPECT_EQ(ask("/d/no-extension").code, 1111);
    // Decorations are stripped only when the hints ask for it.
    const SAnswer plain = ask("/d/file.html");
    EXPECT_EQ(ask("/d/file.html.r12", true).mime, plain.mime);
    EXPECT_EQ(ask("/d/file.html.r12", false).code, 1111);
}

TEST(ZubMimeSystemRecognizer, ConcurrentLookupsAgree)
{
    if (!has_database())
        GTEST_SKIP() << "no MIME database (" << kMimeTypes << ", " << kGlobs << ")";
    const SAnswer expected = ask("/d/file.html");
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 50; ++i)
                {
                    const SAnswer answer = ask("/d/file.html");
                    if (answer.code != expected.code || answer.mime != expected.mime)
                        ++mismatches[t];
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}
