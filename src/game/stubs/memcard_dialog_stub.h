// Stand-in for the UI's memory-card message dialog: the screen the memory-card flows show their messages
// on. A flow sets its mode word, selects one message code in one of three groups (selecting one clears the
// other two) and shows it; the player's answer (1 or 2, 3 for a third choice) ends the dialog state.
//
// The real dialog, with its texts from the UI's string tables, comes with the UI framework. Until then the
// stand-in keeps what it was told and hands out the answer a test gave it (`Answer`), once.
#pragma once

#include <vector>

#include "ui/framework/panels/uidialogtargetbase.h"

class MemoryCardMessageDialog : public UIDialogTargetBase {
public:

    void SetMessageA(s32 code) { messageA = code; messageB = messageC = -1; }
    void SetMessageB(s32 code) { messageB = code; messageA = messageC = -1; }
    void SetMessageC(s32 code) { messageC = code; messageA = messageB = -1; }
    void Show() { shown = true; shows.push_back(Shown{mode, messageA, messageB, messageC}); }
    void Hide() { shown = false; }
    void Close() { shown = false; ++closes; }
    void Update() override { ++updates; }
    void Render(ERenderDevice* device) override { (void)device; ++draws; }
    // The player's answer, handed out once (0: none yet).
    s32  TakeAnswer() { const s32 a = answer; answer = 0; return a; }

    // Stand-in only.
    struct Shown {
        s32 mode, a, b, c;
    };
    void Answer(s32 value) { answer = value; }
    s32  mode = 0;
    s32  messageA = -1, messageB = -1, messageC = -1;
    bool shown = false;
    s32  answer = 0;
    u32  updates = 0, draws = 0, closes = 0;
    std::vector<Shown> shows;
};
