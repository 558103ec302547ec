// Question texts, console keys and refusals go through the catalogues: a German test
// catalogue built with gettext's msgfmt, loaded with LC_ALL pinned.
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "tests/support/TestData.h"
#include "tests/support/TestLocale.h"
#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <wx/intl.h>
#include <wx/translation.h>

namespace
{
// Records the text it is asked.
class TextRecorder : public SNQUserSettings::UserInterface
{
public:
    std::string text;
    ZubError ask_question(const ZubDescStr& question, const STriStateQuestionAnswers&, ZubTriState,
                          bool*, ZubTriState& answer, std::int32_t) override
    {
        text = utf8_text(question);
        answer = 1;
        return ZubError();
    }
};

// A German locale with the test catalogue, for the scope; the process is left without one.
class UserSettingsCatalogue : public vindle_test::CatalogueLocaleTest
{
protected:
    static void SetUpTestSuite()
    {
        build_suite_catalogue("usersettings", "de", "translations/usersettings-de.po");
    }
    void SetUp() override
    {
        m_zone = std::make_unique<vindle_test::ScopedZone>("UTC");
        CatalogueLocaleTest::SetUp();
    }
    void TearDown() override
    {
        CatalogueLocaleTest::TearDown();
        m_zone.reset();
    }

    std::unique_ptr<vindle_test::ScopedZone> m_zone;
};
} // namespace

TEST_F(UserSettingsCatalogue, HintKeysAreTranslatedAndStripped)
{
    // "Y" has an entry; "N" and "C" have none and come back without their context.
    struct Case
    {
        const STriStateQuestionAnswers* set;
        ZubTriState default_answer;
        const char* hint;
    } cases[] = {
        {&STriStateQuestionAnswers::no_yes, 1, "(N/J) [J]"},
        {&STriStateQuestionAnswers::no_yes_cancel, 0, "(N/J/C) [N]"},
        {&STriStateQuestionAnswers::ok_cancel, 0, "(O/C) []"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8_text(SNQUserSettings::format_answers_hint(*c.set, c.default_answer)), c.hint);
}

TEST_F(UserSettingsCatalogue, QuestionTextsAndRefusalsAreTranslated)
{
    SNQUserSettings settings;
    TextRecorder ui;
    const ZubDescStr path("/t/a", ZUB_STR_END, ZubEnc::utf8);
    ZubTriState answer = 99;
    ASSERT_EQ(settings.validate_yesno_question(&ui, 21, answer, &path, 1, 2).code(), 0);
    EXPECT_EQ(ui.text, "Wollen Sie die Datei /t/a wirklich entfernen? Ihr Inhalt geht verloren.");
    // Without an entry the English text is asked.
    ASSERT_EQ(settings.validate_yesno_question(&ui, 17, answer, &path, 1, 2).code(), 0);
    EXPECT_EQ(ui.text, "Do you really want to remove folder /t/a?");

    EXPECT_EQ(settings.set_answers_from_string(ZubDescStr("yes=nope", ZUB_STR_END, ZubEnc::utf8))
                  .code(),
              1064);
    EXPECT_EQ(utf8_text(ZubError::get_thread_description().message),
              "unbekanntes Einstellungsstichwort nope");
}
