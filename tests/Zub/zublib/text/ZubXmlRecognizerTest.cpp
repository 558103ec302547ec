// The XML recognizer: its content test samples the text and answers 1002; a NUL in the
// sample gives 1111; by name it answers like the base.
#include "Zub/zublib/text/ZubXmlRecognizer.h"

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

int by_content(const std::string& bytes)
{
    ZubSmartPtr<ZubMime::Recognizer> recognizer(new ZubXmlRecognizer());
    ZubByteStream stream;
    stream.attach_memory(bytes.data(), bytes.size());
    ZubMime::SHints hints;
    ZubMime::Recognizer::EConfidence confidence = ZubMime::Recognizer::NotRecognized;
    ZubDescStr mime;
    const int code = recognizer->recognize_content(stream, hints, confidence, mime);
    EXPECT_EQ(confidence, ZubMime::Recognizer::NotRecognized);
    EXPECT_TRUE(mime.is_empty());
    return code;
}

TEST(ZubXmlRecognizerTest, ContentTestIsUnfinished)
{
    EXPECT_EQ(by_content("<?xml version=\"1.0\"?><r/>"), 1002);
    EXPECT_EQ(by_content(""), 1002);
    EXPECT_EQ(by_content(std::string("<r>\0</r>", 8)), 1111);
}

TEST(ZubXmlRecognizerTest, ByNameAnswersLikeTheBase)
{
    ZubXmlRecognizer recognizer;
    ZubMime::SHints hints;
    ZubMime::Recognizer::EConfidence confidence = ZubMime::Recognizer::NotRecognized;
    ZubDescStr mime;
    EXPECT_EQ(recognizer.recognize_name(CZUBFileName(), hints, confidence, mime), 1091);
}

} // namespace
