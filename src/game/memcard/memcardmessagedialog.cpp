// The memory-card machine's message dialog (see memcard/memcardmessagedialog.h).
#include "memcard/memcardmessagedialog.h"

#include "registry/gameregistry.h"

namespace {

// One row of the text table. Group and code together are the key: code 1 means a damaged card in
// group 0 and an overwrite question in group 1.
struct MessageText {
    s32         group;   // 0 A, 1 B, 2 C
    s32         code;
    const char* key;
};

// The texts of the codes the flows select.
constexpr MessageText kMessages[] = {
    {0, 1, "ngc_ok_damaged_body"},
    {0, 2, "ngc_ok_nosavedgame_body"},
    {0, 3, "ngc_ok_nosavedgame_body"},
    {0, 4, "ngc_ok_goodformat_body"},
    {0, 5, "ngc_ok_corrupt_body"},
    {0, 6, "ngc_boot_nomemcard_body"},
    {0, 7, "ngc_ok_savefailed_body"},
    {0, 8, "ngc_ok_wrongsavedgame_body"},
    {0, 9, "ngc_ok_loadfailed_body"},
    {0, 10, "ngc_ok_savefailed_body"},
    {0, 18, "ngc_ok_savegame_memcardremoved_body"},
    {0, 23, "ngc_ok_nospace_body"},
    {0, 24, "ngc_ok_nospace_body"},
    {0, 26, "ngc_ok_goodformat_body"},
    {1, 1, "ngc_yesno_overwrite_body"},
    {1, 2, "ngc_ok_wrongsavedgame_body"},
    {1, 3, "ngc_boot_nomemcard_body"},
    {1, 5, "ngc_yesno_nosavebeforequit_body"},
    {1, 6, "ngc_yesno_loadgame_continue_nomem_body"},
    {1, 9, "ngc_yesno_savebeforequit_body"},
    {1, 10, "ngc_info_checkingdata_body"},
    {1, 12, "ngc_ok_savefailed_body"},
    {1, 17, "ngc_info_checkingdata_body"},
    {2, 4, "ngc_info_savingdata_body"},
};

using Options = MemoryCardMessageDialog::Options;
// An empty set: its count of 0 makes Show raise a box without buttons and OnSelection ignore a
// selection.
constexpr Options kNoOptions = {{nullptr, nullptr, nullptr}, {0, 0, 0}, 0};
constexpr Options kYesNo = {{"yes", "no", nullptr}, {1, 2, 0}, 2};
constexpr Options kOk = {{"ok", nullptr, nullptr}, {2, 0, 0}, 1};
constexpr Options kRetryCancel = {{"retry", "cancel", nullptr}, {1, 2, 0}, 2};
// Here the first option is the one that backs out, so answer 1 means "cancel", while in
// kRetryCancel it means "retry". A flow has to read an answer together with the mode it showed.
constexpr Options kCancelContinue = {{"cancel", "ngc_continue", nullptr}, {1, 2, 0}, 2};
constexpr Options kCancelRetry = {{"cancel", "retry", nullptr}, {1, 2, 0}, 2};
constexpr Options kRetry = {{"retry", nullptr, nullptr}, {2, 0, 0}, 1};

} // namespace

// Binding through the base's virtual OnSelection still reaches the override below, which turns a
// selection into an answer.
MemoryCardMessageDialog::MemoryCardMessageDialog()
{
    name = "MemoryCardMessageDialog";
    selectionCallback.Bind(static_cast<UIDialogData*>(this), &UIDialogData::OnSelection);
}

const char* MemoryCardMessageDialog::MessageKey(s32 group, s32 code)
{
    for (const MessageText& entry : kMessages)
        if (entry.group == group && entry.code == code)
            return entry.key;
    return nullptr;
}

// The references are to constants that live as long as the program, so callers may keep them. The
// busy mode 8 and unknown modes share the empty set.
const MemoryCardMessageDialog::Options& MemoryCardMessageDialog::OptionsOf(s32 mode)
{
    switch (mode) {
    case kModeYesNo:
    case kModePrompt:
    case kModeOverwrite: return kYesNo;
    case kModeNotice:
    case kModeError: return kOk;
    case kModeRetry: return kRetryCancel;
    case kModeWait: return kCancelContinue;
    case kModeGiveUp: return kCancelRetry;
    case kModeFull: return kRetry;
    default: return kNoOptions;
    }
}

// Builds the box from the words set before. With SetMessageA(24) and mode 9 the body is
// "ngc_ok_nospace_body", the single option is "retry", and choosing it answers 2.
void MemoryCardMessageDialog::Show()
{
    const GameRegistry& registry = CurrentGameRegistry();
    const char* key = nullptr;
    for (s32 group = 0; group < 3 && !key; ++group)
        if (mMessage[group] != kNone)
            key = MessageKey(group, mMessage[group]);
    // Body and unused options are emptied, because the record is reused and would otherwise keep
    // the words of the previous message.
    if (key)
        registry.GetMemCardString(bodyText, key);
    else
        bodyText = RefWString();
    const Options& options = OptionsOf(mMode);
    for (s32 i = 0; i < kMaxSelections; ++i) {
        if (i < options.count)
            registry.GetMemCardString(selectionText[i], options.keys[i]);
        else
            selectionText[i] = RefWString();
    }
    number_of_selections = options.count;
    preselection = 0;
    // This `mode` is the base record's field, not the flows' mode word mMode.
    mode = 3;
    autoCloseEnabled = 0;
    cancelAllowed = 0;
    continueType = options.count > 0 ? 0 : 1;   // a box without options waits for the flow to close it
    answeringPlayers = kEitherPlayer;
    // The mode is kept as shown, so a later SetMode cannot change what the options of the box now
    // up answer.
    mShownMode = mMode;
    mAnswer = 0;
    ShowDialog();
}

// Overwrites the flow's mode and message, so the next message has to set both again.
void MemoryCardMessageDialog::ShowBusy()
{
    SetMode(kModeBusy);
    SetMessageC(4);
    Show();
}

void MemoryCardMessageDialog::Close()
{
    // Forgetting the record takes down its box, shown or waiting, and calls none of its delegates; a plain
    // close would take down whichever box is up.
    if (UIDialogScreen* screen = UIDialogScreen::Get())
        screen->Forget(this);
}

s32 MemoryCardMessageDialog::TakeAnswer()
{
    // Reading clears the answer, so one choice cannot be taken for the reply to a later question.
    const s32 answer = mAnswer;
    mAnswer = 0;
    return answer;
}

void MemoryCardMessageDialog::OnSelection(s32 selection)
{
    // The box takes no cancel and no time-out; should one come, it counts as the last option.
    const Options& options = OptionsOf(mShownMode);
    // Without this return the fallback index below would be -1.
    if (options.count == 0)
        return;
    // A selection of -1 in the retry/cancel box becomes index 1, "cancel", and answers 2.
    const s32 index = selection >= 0 && selection < options.count ? selection : options.count - 1;
    mAnswer = options.answers[index];
}
