// The question table and the registry: every row exactly as the program documents it, the
// table's invariants, and the order and scope of prompt look-ups.
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace
{
using A = STriStateQuestionAnswers;

// Holds the columns that differ freely from row to row. Two more fields of a prompt, answer_kind
// and help_section, have no column because one value covers nearly the whole table; TableIsExact
// derives them from the number, with 1000 and 6 as the exceptions.
struct SExpectedPrompt
{
    int number;
    const char* keyword;
    // Doubles as the slot in the answer set: 0 is the first label, 1 the second, 2 the third. Row
    // 38 has default 1 with discard_save_cancel, whose slot 1 is "_Save". Row 0 has default 0 with
    // ok_cancel, whose slot 0 is empty, so its default names no button.
    ZubTriState default_answer;
    // Points at one of the shared static answer sets and is compared by address, so a prompt with
    // an equal copy of the set would fail. It is null for row 1000, which asks for a text and has
    // no buttons.
    const A* answers;
    bool may_remember;
    // Number of placeholders the text takes, counted from $0: 3 means $0, $1 and $2.
    // TableInvariants holds the text to this number.
    int argument_count;
    const char* text;
};

// The documented table, row by row (number, keyword, default, answers, remember, argument
// count, text); misspellings are part of the catalogue ids.
const SExpectedPrompt expected_table[] = {
    {0, "", 0, &A::ok_cancel, false, 1,
     "Some work has already been realized in following documents and you are changing the differentiation options.\nDo you want to continue and loose current work?\n$0"},
    {1, "", 0, &A::no_yes, false, 0,
     "Another document viewing the same files is already opened.\nDo you want to reuse it?"},
    {2, "", 1, &A::no_yes, false, 0,
     "This document is used to solve conflicts in a folder. You cannot save the merge result elsewhere without breaking the link to the folder.\nDo you want to disconnect the output settings of this document from the folder's?"},
    {3, "", 0, &A::no_yes, false, 2,
     "Could not backup item $0 before saving because of error $1. Do you want to continue to save?"},
    {4, "fm-save-wo-backup", 0, &A::skip_yes_cancel, true, 2,
     "Could not backup item $0 before saving because of error $1. Do you want to continue to save this item or skip it?"},
    {5, "inclusive-merge", 0, &A::skip_yes_cancel, true, 0,
     "Some conflicts were not resolved. Do you want to save conflicts with all sides included or skip?"},
    {6, "replace-with-app-settings", 1, &A::keep_replace, false, 2,
     "The reference copy of options set '$0' changed in the application since the session was last activated,\n do you want to replace the session settings or keep them?\n$1"},
    {7, "", 1, &A::keep_replace, false, 2,
     "The change of options set for current session to '$0' causes loss of modifications,\n do you want to replace the session settings or keep them?\n$1"},
    {8, "save-even-if-missing", 0, &A::no_yes, false, 0,
     ""},
    {9, "fm-stop-on-error", 0, &A::skip_retry_cancel, true, 2,
     "The error $1 happened during the treatment of item $0.\nDo you want to retry, skip the item or cancel?"},
    {10, "fm-stop-on-unresolved", 0, &A::skip_stop, true, 1,
     "The item $0 is not yet resolved.\nDo you want to stop or skip it?"},
    {11, "", 0, &A::no_yes, false, 1,
     "The item $0 is write protected.\nDo you want to unprotect it?"},
    {12, "fm-unlock-item", 0, &A::skip_yes_cancel, true, 1,
     "The item $0 is write protected.\nDo you want to unprotect it or skip it?"},
    {13, "", 0, &A::no_yes, false, 1,
     "The item $0 will be overwriten, its previous content will be lost.\nDo you want to continue?"},
    {14, "fm-overwrite-item", 0, &A::skip_yes_cancel, true, 1,
     "The item $0 will be overwriten, its previous content will be lost.\nDo you want to continue or skip it?"},
    {15, "", 0, &A::no_yes, false, 3,
     "The item $0 could not be unprotected because of the error $1 of class '$2'.\nDo you want to retry to unprotect it?"},
    {16, "fm-retry-unlock-item", 0, &A::skip_yes_cancel, true, 3,
     "The item $0 could not be unprotected because of the error $1 of class '$2'.\nDo you want to retry to unprotect it or skip it?"},
    {17, "", 0, &A::no_yes, false, 1,
     "Do you really want to remove folder $0?"},
    {18, "fm-rm-folder", 0, &A::skip_yes_cancel, true, 1,
     "Do you really want to remove folder $0? or do you want to skip it?"},
    {19, "", 0, &A::no_yes, false, 1,
     "Do you really want to remove folder $0, all the contained files and folders will be lost?"},
    {20, "fm-rm-f-folder", 0, &A::skip_yes_cancel, true, 1,
     "Do you really want to remove folder $0, all the contained files and folders will be lost? or do you want to skip it?"},
    {21, "", 0, &A::no_yes, false, 1,
     "Do you really want to remove file $0, its content will be lost?"},
    {22, "fm-rm-file", 0, &A::skip_yes_cancel, true, 1,
     "Do you really want to remove file $0, its content will be lost? or do you want to skip it?"},
    {23, "", 0, &A::no_yes, false, 1,
     "Do you really want to remove file $0 which is write protected, its content will be lost?"},
    {24, "fm-rm-ro-file", 0, &A::skip_yes_cancel, true, 1,
     "Do you really want to remove file $0 which is write protected, its content will be lost? or do you want to skip it?"},
    {25, "fm-mkdir", 0, &A::skip_yes_cancel, true, 0,
     ""},
    {26, "fm-mkfile", 0, &A::skip_yes_cancel, true, 0,
     ""},
    {27, "fm-overwrite-older", 0, &A::skip_yes_cancel, true, 0,
     ""},
    {28, "fm-overwrite-newer", 0, &A::skip_yes_cancel, true, 0,
     ""},
    {29, "fm-overwrite-same-date", 0, &A::skip_yes_cancel, true, 0,
     ""},
    {30, "fm-overwrite-no-date", 0, &A::skip_yes_cancel, true, 0,
     ""},
    {31, "fm-plain-text-recog", 0, &A::skip_yes_cancel, true, 0,
     ""},
    {32, "fm-content-comparison", 0, &A::skip_yes_cancel, true, 0,
     ""},
    {33, "fm-metadata-comparison", 0, &A::skip_yes_cancel, true, 0,
     ""},
    {34, "fm-handle-masked", 0, &A::skip_yes_cancel, true, 0,
     ""},
    {35, "", 0, &A::no_yes_cancel, true, 1,
     "You are changing the access rights for the folder $0.\nDo you also want to the set the access rights for contained items?"},
    {36, "", 0, &A::skip_yes_cancel, false, 0,
     "Some items were already resolved.\nDo you want to change their resolution action? or do you want to skip them?"},
    {37, "", 0, &A::skip_yes_cancel, false, 0,
     "Some items were already written. Resetting their resolution action may produce unexpected results.\nDo you want to change their resolution action? or do you want to skip them?"},
    {38, "", 1, &A::discard_save_cancel, false, 1,
     "'$0' was modified.\nDo you want to save it, close without saving or continue editing?"},
    {39, "", 1, &A::no_yes, true, 1,
     "$0 documents were opened. Do you want to continue?"},
    {40, "fm-rename", 1, &A::skip_yes_cancel, true, 2,
     "Do you want to rename item at path $0 with name $1?"},
    {41, "", 1, &A::no_yes_cancel, false, 0,
     "The source files for loaded comparisons changed. Some of the saved modifications could not be restored.\nDo you want to copy saved information into the clipboard?"},
    {42, "", 1, &A::no_yes_cancel, false, 0,
     "The source files for loaded comparisons changed.\nDo you want to reload saved modifications using partial matching and displacement or discard them?"},
    {43, "", 1, &A::ok, true, 0,
     "The source files for loaded comparisons changed.\nDo you want to reload saved modifications using partial matching and displacement or discard them?"},
    {44, "", 1, &A::no_yes, true, 0,
     "You dropped 2 or 3 items.\nDo you want to launch a comparison for them?"},
    {45, "simulate", 0, &A::no_yes, true, 0,
     ""},
    {46, "", 1, &A::discard_save_cancel, false, 0,
     "Do you want to save the changes you've made in the property pages?"},
    {47, "", 1, &A::no_yes_cancel, false, 0,
     "Do you want to close the documents before opening the workspace?"},
    {1000, "scc-comment", 2, nullptr, true, 1,
     "Comment for item $0:"},
    {1001, "checkout", 1, &A::no_yes_cancel, true, 1,
     "The item $0 is write protected, do you want to check it out?"},
};

// Every prompt of a list, in look-up order.
std::vector<const SNQUserSettingsPrompt*> prompts_of(const SNQUserSettingsPromptRegistration* list)
{
    // The result points into the registered tables and owns nothing. A null list gives an empty
    // vector.
    std::vector<const SNQUserSettingsPrompt*> all;
    // Follows the chain block by block and finishes the prompts of one block before moving to the
    // next.
    for (; list; list = list->next)
        for (int i = 0; i < list->count; ++i)
            all.push_back(&list->prompts[i]);
    return all;
}

// Text of the last error noted for the calling thread. Read it on the thread that got the error,
// and before another call can put a different description there.
std::string description()
{
    return utf8_text(ZubError::get_thread_description().message);
}
} // namespace

TEST(SNQUserSettingsPrompt, TableIsExact)
{
    // A default-constructed object searches the global list, so rows 1000 and 1001 are found as
    // well as the application's own rows.
    SNQUserSettings settings;
    for (const SExpectedPrompt& row : expected_table)
    {
        SCOPED_TRACE(row.number);
        // An unknown number makes find_prompt throw, so a missing row ends the test here, with its
        // number in the trace, and the rows after it go unchecked.
        const SNQUserSettingsPrompt& prompt = settings.find_prompt(row.number);
        EXPECT_EQ(prompt.number, row.number);
        EXPECT_STREQ(prompt.keyword, row.keyword);
        EXPECT_STREQ(prompt.text, row.text);
        EXPECT_EQ(prompt.default_answer, row.default_answer);
        EXPECT_EQ(prompt.answers, row.answers);
        EXPECT_EQ(prompt.may_remember, row.may_remember);
        EXPECT_EQ(prompt.argument_count, row.argument_count);
        // The kind separates the one question that takes a text (1000, kind 9) from the yes/no
        // questions (kind 7). validate_yesno_question refuses number 1000.
        EXPECT_EQ(prompt.answer_kind, row.number == 1000 ? 9u : 7u);
        EXPECT_EQ(prompt.help_section, row.number == 6 ? 154609900 : 0);
    }
    // The loop only visits rows that are expected, so a prompt added to the program would pass it
    // unnoticed. Comparing the sizes catches that: a new question needs a new row in
    // expected_table too.
    EXPECT_EQ(prompts_of(SNQUserSettingsPromptRegistration::global_list()).size(),
              std::size(expected_table));
}

TEST(SNQUserSettingsPrompt, TableInvariants)
{
    const auto all = prompts_of(SNQUserSettingsPromptRegistration::global_list());
    // 48 application questions, numbered 0 to 47, plus 1000 and 1001.
    ASSERT_EQ(all.size(), 50u);
    std::set<int> numbers;
    std::set<std::string> keywords;
    std::set<int> without_text;
    int keyword_count = 0;
    for (const SNQUserSettingsPrompt* prompt : all)
    {
        SCOPED_TRACE(prompt->number);
        // insert reports false in second when the number was there already. A look-up by number
        // returns a single prompt, so one of two prompts sharing a number could never be reached.
        EXPECT_TRUE(numbers.insert(prompt->number).second) << "number repeated";
        // An empty keyword means that the question can't be named in an answers string. 23 of the
        // 50 rows have none, so empty keywords are left out of the uniqueness check.
        if (*prompt->keyword)
        {
            ++keyword_count;
            EXPECT_TRUE(keywords.insert(prompt->keyword).second) << "keyword repeated";
        }
        if (!*prompt->text)
            without_text.insert(prompt->number);
        // Each placeholder below the argument count is used; none at or above it.
        const std::string text = prompt->text;
        // Tries the ten one-digit placeholders. Row 15 has an argument count of 3, so $0, $1 and
        // $2 must occur and $3 to $9 must not. A search for "$1" would also match inside "$10", so
        // the check works only while placeholders have one digit.
        for (int i = 0; i < 10; ++i)
        {
            const bool used = text.find("$" + std::to_string(i)) != std::string::npos;
            // Prompts without text have no placeholders to look for; the exact set of them is
            // checked after the loop.
            if (*prompt->text)
            {
                EXPECT_EQ(used, i < prompt->argument_count) << "$" << i;
            }
        }
        // In a text such as "$$0" the search above would count $0 as used, whatever the filling
        // code makes of the doubled sign, so doubled signs are kept out of the table.
        EXPECT_EQ(text.find("$$"), std::string::npos);
    }
    // Changes together with the table: giving a question a keyword, or taking one away, alters
    // this count.
    EXPECT_EQ(keyword_count, 27);
    EXPECT_EQ(without_text, (std::set<int>{8, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 45}));
}

TEST(SNQUserSettingsPrompt, AnswerSets)
{
    struct Case
    {
        const A* set;
        ETriStateAnswerKind kind;
        // Labels and keys share one index: 0 is the answer no, 1 is yes and 2 is cancel.
        // Keep/Replace therefore stores 0 for Keep and 1 for Replace, and a set without a choice
        // at some index has empty strings there.
        const char* labels[3];
        // The part in braces is context and the letter after it is the key. That letter need not
        // be the underscored one of the label: "Close _Without Saving" has the key D, and
        // AnswersHint expects D for it too.
        const char* keys[3];
    } cases[] = {
        {&A::ok_cancel, TSAK_OkCancel, {"", "_OK", "_Cancel"},
         {"", "{'OK' button shortcut key}O", "{'Cancel' button shortcut key}C"}},
        {&A::ok, TSAK_Ok, {"", "_OK", ""}, {"", "{'OK' button shortcut key}O", ""}},
        {&A::keep_replace, TSAK_YesNo, {"_Keep", "_Replace", ""},
         {"{'Keep' button shortcut key}K", "{'Replace' button shortcut key}R", ""}},
        {&A::discard_save_cancel, TSAK_YesNoCancel, {"Close _Without Saving", "_Save", "_Cancel"},
         {"{'Close _Without Saving' button shortcut key}D", "{'Save' button shortcut key}S",
          "{'Cancel' button shortcut key}C"}},
        {&A::skip_retry_cancel, TSAK_YesNoCancel, {"S_kip", "_Retry", "_Cancel"},
         {"{'Skip' button shortcut key}K", "{'Retry' button shortcut key}R",
          "{'Cancel' button shortcut key}C"}},
        {&A::skip_yes_cancel, TSAK_YesNoCancel, {"S_kip", "_Yes", "_Cancel"},
         {"{'Skip' button shortcut key}K", "{'Yes' button shortcut key}Y",
          "{'Cancel' button shortcut key}C"}},
        {&A::skip_stop, TSAK_YesNo, {"S_kip", "_Stop", ""},
         {"{'Skip' button shortcut key}K", "{'Stop' button shortcut key}S", ""}},
        {&A::no_yes_cancel, TSAK_YesNoCancel, {"_No", "_Yes", "_Cancel"},
         {"{'No' button shortcut key}N", "{'Yes' button shortcut key}Y",
          "{'Cancel' button shortcut key}C"}},
        {&A::no_yes, TSAK_YesNo, {"_No", "_Yes", ""},
         {"{'No' button shortcut key}N", "{'Yes' button shortcut key}Y", ""}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.set->kind, c.kind);
        // Goes through all three slots, the unused ones included. EXPECT_STREQ tells a null
        // pointer from an empty string, so an unused slot has to be "" and not null.
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_STREQ(c.set->labels[i], c.labels[i]);
            EXPECT_STREQ(c.set->keys[i], c.keys[i]);
        }
    }
}

TEST(SNQUserSettingsPrompt, RegistryOrderAndScope)
{
    // The block of 1000 and 1001 is searched before the application's block.
    const SNQUserSettingsPromptRegistration* global = SNQUserSettingsPromptRegistration::global_list();
    // Asserted rather than expected, because the following lines dereference the pointer.
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->prompts[0].number, 1000);
    EXPECT_EQ(global->prompts[1].number, 1001);
    // The application's list is the tail of the global chain, not a separate copy. Starting a
    // look-up there is what leaves 1000 and 1001 out.
    ASSERT_EQ(global->next, SNQUserSettingsPromptRegistration::application_list());
    EXPECT_EQ(global->next->count, 48);
    EXPECT_EQ(global->next->next, nullptr);

    SNQUserSettings settings;
    EXPECT_EQ(settings.prompt_list, global);
    ASSERT_NE(settings.find_prompt_by_keyword("checkout"), nullptr);
    EXPECT_EQ(settings.find_prompt_by_keyword("checkout")->number, 1001);
    EXPECT_EQ(settings.find_prompt_by_keyword("simulate")->number, 45);
    // Case-sensitive, exact, and an empty keyword names nothing.
    EXPECT_EQ(settings.find_prompt_by_keyword("Simulate"), nullptr);
    // The look-up itself trims nothing. Blanks around keywords are removed earlier, when a keyword
    // list is split, as the answers strings in SNQUserSettingsTest.cpp show.
    EXPECT_EQ(settings.find_prompt_by_keyword("simulate "), nullptr);
    // Many rows have an empty keyword, so a plain string comparison would return the first of
    // them. The look-up has to treat the empty keyword as no match.
    EXPECT_EQ(settings.find_prompt_by_keyword(""), nullptr);

    try
    {
        // 48 is the first number past the application's block. A number that isn't found throws,
        // while an unknown keyword gives null.
        settings.find_prompt(48);
        ADD_FAILURE() << "question 48 found";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(error.code(), 1003);
        EXPECT_EQ(description(), "question for setting 48 does not exist");
    }

    // Restricts the same object to the application's block; both forms of look-up must respect the
    // new starting point.
    settings.reset(SNQUserSettingsPromptRegistration::application_list());
    EXPECT_EQ(settings.find_prompt_by_keyword("checkout"), nullptr);
    EXPECT_EQ(settings.find_prompt_by_keyword("scc-comment"), nullptr);
    EXPECT_THROW(settings.find_prompt(1000), ZubError);
    EXPECT_EQ(settings.find_prompt(47).number, 47);

    // No list at all: no question exists.
    settings.reset(nullptr);
    EXPECT_THROW(settings.find_prompt(0), ZubError);
    EXPECT_EQ(settings.find_prompt_by_keyword("simulate"), nullptr);
}

TEST(SNQUserSettingsPrompt, PrivateRegistration)
{
    // Shares number and keyword with the application's question 45 but has its own text, so the
    // text that comes back tells which list was searched.
    static const SNQUserSettingsPrompt own[] = {
        {45, "simulate", "Own question $0", 1, 1, &A::no_yes, false, 7, 0}};
    // An unlinked list serves one object and leaves the global list alone.
    SNQUserSettingsPromptRegistration private_list(own, 1, false);
    EXPECT_EQ(private_list.next, nullptr);
    SNQUserSettings settings(&private_list);
    EXPECT_STREQ(settings.find_prompt(45).text, "Own question $0");
    // There is no fallback to the global list: question 0 exists there, yet an object built on the
    // private list can't find it.
    EXPECT_THROW(settings.find_prompt(0), ZubError);
    // A fresh object still gets the application's question 45, whose text is empty, so creating
    // the private list has not shadowed the global one.
    EXPECT_STREQ(SNQUserSettings().find_prompt(45).text, "");
}

