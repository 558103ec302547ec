// The nine answer sets. Texts are catalogue message ids: keep them byte-exact.
#include "pallwick/common/src/usersettings/STriStateQuestionAnswers.h"

// Supplies the shared button wordings that question rows point to. An answer's position carries
// its meaning and the kind only gives the layout, so a slot without a button stays an empty string
// instead of moving the others down: here slot 0 is empty and Cancel remains at 2. All sets are
// constant-initialised, so they are ready before any dynamic initialiser runs.
constinit const STriStateQuestionAnswers STriStateQuestionAnswers::ok_cancel = {
    TSAK_OkCancel,
    {"", "_OK", "_Cancel"},
    {"", "{'OK' button shortcut key}O", "{'Cancel' button shortcut key}C"}};

constinit const STriStateQuestionAnswers STriStateQuestionAnswers::ok = {
    TSAK_Ok, {"", "_OK", ""}, {"", "{'OK' button shortcut key}O", ""}};

// Replace is the affirmative answer and Keep the negative one; swapping them would invert
// questions 6 and 7.
constinit const STriStateQuestionAnswers STriStateQuestionAnswers::keep_replace = {
    TSAK_YesNo,
    {"_Keep", "_Replace", ""},
    {"{'Keep' button shortcut key}K", "{'Replace' button shortcut key}R", ""}};

constinit const STriStateQuestionAnswers STriStateQuestionAnswers::discard_save_cancel = {
    TSAK_YesNoCancel,
    {"Close _Without Saving", "_Save", "_Cancel"},
    {"{'Close _Without Saving' button shortcut key}D", "{'Save' button shortcut key}S",
     "{'Cancel' button shortcut key}C"}};

constinit const STriStateQuestionAnswers STriStateQuestionAnswers::skip_retry_cancel = {
    TSAK_YesNoCancel,
    {"S_kip", "_Retry", "_Cancel"},
    {"{'Skip' button shortcut key}K", "{'Retry' button shortcut key}R",
     "{'Cancel' button shortcut key}C"}};

constinit const STriStateQuestionAnswers STriStateQuestionAnswers::skip_yes_cancel = {
    TSAK_YesNoCancel,
    {"S_kip", "_Yes", "_Cancel"},
    {"{'Skip' button shortcut key}K", "{'Yes' button shortcut key}Y",
     "{'Cancel' button shortcut key}C"}};

// Skip marks its k, leaving S to Stop, so the two buttons don't compete for one key.
constinit const STriStateQuestionAnswers STriStateQuestionAnswers::skip_stop = {
    TSAK_YesNo,
    {"S_kip", "_Stop", ""},
    {"{'Skip' button shortcut key}K", "{'Stop' button shortcut key}S", ""}};

constinit const STriStateQuestionAnswers STriStateQuestionAnswers::no_yes_cancel = {
    TSAK_YesNoCancel,
    {"_No", "_Yes", "_Cancel"},
    {"{'No' button shortcut key}N", "{'Yes' button shortcut key}Y",
     "{'Cancel' button shortcut key}C"}};

constinit const STriStateQuestionAnswers STriStateQuestionAnswers::no_yes = {
    TSAK_YesNo,
    {"_No", "_Yes", ""},
    {"{'No' button shortcut key}N", "{'Yes' button shortcut key}Y", ""}};
