// The memory-card machine's message dialog: the box the card flows show their messages and questions in,
// raised through the generic dialog screen (ui/base/uidialogdata.h).
//
// A flow sets the mode word (1 to 10: which answers the box offers), selects one message code in one of three
// groups (selecting one clears the other two) and shows it. The body is the group's text for that code in the
// "MemCardStrings" table (an unknown code shows an empty body), the options are that table's words for the
// mode. The player's answer is handed out once, as the flows read it: two options answer 1 and 2 in their
// order, the single option of a notice answers 2 (the flows read 2 as "go on"). The busy display (mode 8) has
// no options and stays until the flow closes it. The box takes no cancel button and never closes by itself.
//
// The machine owns the one dialog; the record stays in place while its box is up, and going away takes the
// box with it. With no dialog screen installed nothing shows and no answer comes. Application thread only.
#pragma once

#include "base/e_types.h"
#include "ui/base/uidialogdata.h"

class MemoryCardMessageDialog : public UIDialogData {
public:
    // The modes the flows set.
    enum Mode : s32 {
        kModeYesNo = 1, kModeNotice = 2, kModeRetry = 3, kModeWait = 4, kModeGiveUp = 5, kModeError = 6,
        kModePrompt = 7, kModeBusy = 8, kModeFull = 9, kModeOverwrite = 10,
    };

    MemoryCardMessageDialog();

    void SetMessageA(s32 code) { mMessage[0] = code; mMessage[1] = mMessage[2] = kNone; }
    void SetMessageB(s32 code) { mMessage[1] = code; mMessage[0] = mMessage[2] = kNone; }
    void SetMessageC(s32 code) { mMessage[2] = code; mMessage[0] = mMessage[1] = kNone; }
    void SetMode(s32 value) { mMode = value; }
    void Show();                  // the current message with the mode's options; a pending answer is dropped
    void ShowBusy();              // the busy display: mode 8, message C 4
    void Close();                 // takes its own box down (another owner's box is left alone)
    s32  TakeAnswer();            // the player's answer, once (0: none yet)

    s32  GetMode() const { return mMode; }
    s32  GetMessageA() const { return mMessage[0]; }
    s32  GetMessageB() const { return mMessage[1]; }
    s32  GetMessageC() const { return mMessage[2]; }

    // The "MemCardStrings" keys of a message (null for a code without a text) and of a mode's options (null
    // for a mode without options), and what each option answers.
    static const char* MessageKey(s32 group, s32 code);
    struct Options {
        const char* keys[kMaxSelections];
        s32         answers[kMaxSelections];
        s32         count;
    };
    static const Options& OptionsOf(s32 mode);

    void OnSelection(s32 selection) override;

private:
    static constexpr s32 kNone = -1;

    s32 mMode = 0;
    s32 mMessage[3] = {kNone, kNone, kNone};
    s32 mShownMode = 0;
    s32 mAnswer = 0;
};
