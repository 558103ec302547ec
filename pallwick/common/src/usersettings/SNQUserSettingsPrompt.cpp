// The program's question table and the global prompt list. Question texts, keywords and
// labels are catalogue message ids: keep them byte-exact, misspellings included (wording is
// corrected in the English catalogue only).
#include "pallwick/common/src/usersettings/SNQUserSettingsPrompt.h"

#include <atomic>
#include <iterator>

namespace
{
using A = STriStateQuestionAnswers;

// Holds two constant tables of questions and chains them into the list that settings objects
// search. Each row pairs its message ids with a pointer to a shared answer set, so questions with
// the same buttons share one record. The tables are wrapped in two registrations, and the atomic
// head points at the first of them. link() puts further blocks in front of that head,
// global_list() gives a reader the whole chain, and application_list() gives the application's
// block alone. A search starts at the block it is given and follows next until null, so blocks
// nearer the head win.
constexpr std::uint32_t boolean_kind = 7; // zvt_boolean
// Used by question 1000 alone, which is also the only row with a null answers pointer. The two go
// together: code that asks a question must look at the kind, or test the pointer, before it reads
// button labels.
constexpr std::uint32_t string_kind = 9;  // zvt_string

// number, keyword, text, default answer, argument count, answers, may remember, answer
// kind, help section.
constinit const SNQUserSettingsPrompt application_prompts[] = {
    {0, "",
     "Some work has already been realized in following documents and you are changing the differentiation options.\nDo you want to continue and loose current work?\n$0",
     0, 1, &A::ok_cancel, false, boolean_kind, 0},
    {1, "",
     "Another document viewing the same files is already opened.\nDo you want to reuse it?",
     0, 0, &A::no_yes, false, boolean_kind, 0},
    {2, "",
     "This document is used to solve conflicts in a folder. You cannot save the merge result elsewhere without breaking the link to the folder.\nDo you want to disconnect the output settings of this document from the folder's?",
     1, 0, &A::no_yes, false, boolean_kind, 0},
    {3, "",
     "Could not backup item $0 before saving because of error $1. Do you want to continue to save?",
     0, 2, &A::no_yes, false, boolean_kind, 0},
    {4, "fm-save-wo-backup",
     "Could not backup item $0 before saving because of error $1. Do you want to continue to save this item or skip it?",
     0, 2, &A::skip_yes_cancel, true, boolean_kind, 0},
    {5, "inclusive-merge",
     "Some conflicts were not resolved. Do you want to save conflicts with all sides included or skip?",
     0, 0, &A::skip_yes_cancel, true, boolean_kind, 0},
    {6, "replace-with-app-settings",
     "The reference copy of options set '$0' changed in the application since the session was last activated,\n do you want to replace the session settings or keep them?\n$1",
     1, 2, &A::keep_replace, false, boolean_kind, 154609900},
    {7, "",
     "The change of options set for current session to '$0' causes loss of modifications,\n do you want to replace the session settings or keep them?\n$1",
     1, 2, &A::keep_replace, false, boolean_kind, 0},
    {8, "save-even-if-missing",
     "",
     0, 0, &A::no_yes, false, boolean_kind, 0},
    {9, "fm-stop-on-error",
     "The error $1 happened during the treatment of item $0.\nDo you want to retry, skip the item or cancel?",
     0, 2, &A::skip_retry_cancel, true, boolean_kind, 0},
    {10, "fm-stop-on-unresolved",
     "The item $0 is not yet resolved.\nDo you want to stop or skip it?",
     0, 1, &A::skip_stop, true, boolean_kind, 0},
    {11, "",
     "The item $0 is write protected.\nDo you want to unprotect it?",
     0, 1, &A::no_yes, false, boolean_kind, 0},
    {12, "fm-unlock-item",
     "The item $0 is write protected.\nDo you want to unprotect it or skip it?",
     0, 1, &A::skip_yes_cancel, true, boolean_kind, 0},
    {13, "",
     "The item $0 will be overwriten, its previous content will be lost.\nDo you want to continue?",
     0, 1, &A::no_yes, false, boolean_kind, 0},
    {14, "fm-overwrite-item",
     "The item $0 will be overwriten, its previous content will be lost.\nDo you want to continue or skip it?",
     0, 1, &A::skip_yes_cancel, true, boolean_kind, 0},
    {15, "",
     "The item $0 could not be unprotected because of the error $1 of class '$2'.\nDo you want to retry to unprotect it?",
     0, 3, &A::no_yes, false, boolean_kind, 0},
    {16, "fm-retry-unlock-item",
     "The item $0 could not be unprotected because of the error $1 of class '$2'.\nDo you want to retry to unprotect it or skip it?",
     0, 3, &A::skip_yes_cancel, true, boolean_kind, 0},
    {17, "",
     "Do you really want to remove folder $0?",
     0, 1, &A::no_yes, false, boolean_kind, 0},
    {18, "fm-rm-folder",
     "Do you really want to remove folder $0? or do you want to skip it?",
     0, 1, &A::skip_yes_cancel, true, boolean_kind, 0},
    {19, "",
     "Do you really want to remove folder $0, all the contained files and folders will be lost?",
     0, 1, &A::no_yes, false, boolean_kind, 0},
    {20, "fm-rm-f-folder",
     "Do you really want to remove folder $0, all the contained files and folders will be lost? or do you want to skip it?",
     0, 1, &A::skip_yes_cancel, true, boolean_kind, 0},
    {21, "",
     "Do you really want to remove file $0, its content will be lost?",
     0, 1, &A::no_yes, false, boolean_kind, 0},
    {22, "fm-rm-file",
     "Do you really want to remove file $0, its content will be lost? or do you want to skip it?",
     0, 1, &A::skip_yes_cancel, true, boolean_kind, 0},
    {23, "",
     "Do you really want to remove file $0 which is write protected, its content will be lost?",
     0, 1, &A::no_yes, false, boolean_kind, 0},
    {24, "fm-rm-ro-file",
     "Do you really want to remove file $0 which is write protected, its content will be lost? or do you want to skip it?",
     0, 1, &A::skip_yes_cancel, true, boolean_kind, 0},
    {25, "fm-mkdir",
     "",
     0, 0, &A::skip_yes_cancel, true, boolean_kind, 0},
    {26, "fm-mkfile",
     "",
     0, 0, &A::skip_yes_cancel, true, boolean_kind, 0},
    {27, "fm-overwrite-older",
     "",
     0, 0, &A::skip_yes_cancel, true, boolean_kind, 0},
    {28, "fm-overwrite-newer",
     "",
     0, 0, &A::skip_yes_cancel, true, boolean_kind, 0},
    {29, "fm-overwrite-same-date",
     "",
     0, 0, &A::skip_yes_cancel, true, boolean_kind, 0},
    {30, "fm-overwrite-no-date",
     "",
     0, 0, &A::skip_yes_cancel, true, boolean_kind, 0},
    {31, "fm-plain-text-recog",
     "",
     0, 0, &A::skip_yes_cancel, true, boolean_kind, 0},
    {32, "fm-content-comparison",
     "",
     0, 0, &A::skip_yes_cancel, true, boolean_kind, 0},
    {33, "fm-metadata-comparison",
     "",
     0, 0, &A::skip_yes_cancel, true, boolean_kind, 0},
    {34, "fm-handle-masked",
     "",
     0, 0, &A::skip_yes_cancel, true, boolean_kind, 0},
    {35, "",
     "You are changing the access rights for the folder $0.\nDo you also want to the set the access rights for contained items?",
     0, 1, &A::no_yes_cancel, true, boolean_kind, 0},
    {36, "",
     "Some items were already resolved.\nDo you want to change their resolution action? or do you want to skip them?",
     0, 0, &A::skip_yes_cancel, false, boolean_kind, 0},
    {37, "",
     "Some items were already written. Resetting their resolution action may produce unexpected results.\nDo you want to change their resolution action? or do you want to skip them?",
     0, 0, &A::skip_yes_cancel, false, boolean_kind, 0},
    {38, "",
     "'$0' was modified.\nDo you want to save it, close without saving or continue editing?",
     1, 1, &A::discard_save_cancel, false, boolean_kind, 0},
    {39, "",
     "$0 documents were opened. Do you want to continue?",
     1, 1, &A::no_yes, true, boolean_kind, 0},
    {40, "fm-rename",
     "Do you want to rename item at path $0 with name $1?",
     1, 2, &A::skip_yes_cancel, true, boolean_kind, 0},
    {41, "",
     "The source files for loaded comparisons changed. Some of the saved modifications could not be restored.\nDo you want to copy saved information into the clipboard?",
     1, 0, &A::no_yes_cancel, false, boolean_kind, 0},
    {42, "",
     "The source files for loaded comparisons changed.\nDo you want to reload saved modifications using partial matching and displacement or discard them?",
     1, 0, &A::no_yes_cancel, false, boolean_kind, 0},
    {43, "",
     "The source files for loaded comparisons changed.\nDo you want to reload saved modifications using partial matching and displacement or discard them?",
     1, 0, &A::ok, true, boolean_kind, 0},
    {44, "",
     "You dropped 2 or 3 items.\nDo you want to launch a comparison for them?",
     1, 0, &A::no_yes, true, boolean_kind, 0},
    {45, "simulate",
     "",
     0, 0, &A::no_yes, true, boolean_kind, 0},
    {46, "",
     "Do you want to save the changes you've made in the property pages?",
     1, 0, &A::discard_save_cancel, false, boolean_kind, 0},
    {47, "",
     "Do you want to close the documents before opening the workspace?",
     1, 0, &A::no_yes_cancel, false, boolean_kind, 0},
};

// Position is not number in this block: index 0 holds question 1000 and index 1 holds question
// 1001. A lookup therefore has to compare the number field and cannot use the number as an index,
// although in the table above the two happen to agree.
constinit const SNQUserSettingsPrompt vfs_prompts[] = {
    {1000, "scc-comment",
     "Comment for item $0:",
     2, 1, nullptr, true, string_kind, 0},
    {1001, "checkout",
     "The item $0 is write protected, do you want to check it out?",
     1, 1, &A::no_yes_cancel, true, boolean_kind, 0},
};

// std::size keeps the count, now 48, in step with the table when rows are added. A new row must
// keep its argument count equal to its highest placeholder plus one: question 9 names $1 before $0
// and still has 2. A row with an empty text needs a keyword, as 25 to 34 have, since it is never
// asked. The cast selects the constructor taking a following block, not the one taking the link
// flag; null makes this the end of the chain.
constinit SNQUserSettingsPromptRegistration application_registration(
    application_prompts, std::int32_t(std::size(application_prompts)),
    static_cast<SNQUserSettingsPromptRegistration*>(nullptr));
// Points at the application block, so a walk from here meets 1000 and 1001 first, then 0 to 47,
// then null. constinit makes the compiler reject the chain if it can't be built at compile time,
// which rules out calling link() here, as that is not constexpr.
constinit SNQUserSettingsPromptRegistration vfs_registration(
    vfs_prompts, std::int32_t(std::size(vfs_prompts)), &application_registration);

// Constant initialisation comes before any dynamic initialisation, so a static registration in
// another source file that links itself at start-up already finds this head and the complete
// built-in chain, whatever order the files are initialised in.
constinit std::atomic<SNQUserSettingsPromptRegistration*> global_head{&vfs_registration};
} // namespace

// Link a registration once only. Linking the current head again would set its next to itself, and
// a walk would never end. Whatever next held before is overwritten, so a block built with a
// following block would lose it here. Example: linking B on the built-in list gives B, the block
// of 1000 and 1001, then the application block.
void SNQUserSettingsPromptRegistration::link()
{
    // next has to be set before the head is changed. In the opposite order a reader could reach
    // this block while its next was still null and miss every older question.
    next = global_head.load(std::memory_order_acquire);
    // The release store publishes the count, prompts and next written before it. Load and store
    // are two separate steps, which relies on linking being done by one thread.
    global_head.store(this, std::memory_order_release);
}

const SNQUserSettingsPromptRegistration* SNQUserSettingsPromptRegistration::global_list()
{
    // Pairs with the release store in link(): whoever sees a new head also sees its filled fields.
    return global_head.load(std::memory_order_acquire);
}

// Needs no atomic load, because the address is fixed and link() never changes the next of a block
// already in the chain. Its next stays null, so a search from here ends after question 47 and
// never reaches 1000, 1001 or any block linked later.
const SNQUserSettingsPromptRegistration* SNQUserSettingsPromptRegistration::application_list()
{
    // The last block of the chain: blocks linked later go before the head, never after it.
    return &application_registration;
}
