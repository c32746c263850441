// The in-game message box (screen 66): a box of fixed width with an optional icon over an optional
// background icon, an optional title and a body, which fades in, stays for a time worked out from its
// text, and goes. Messages wait in a first-in, first-out queue and show one at a time; while the generic
// dialog is up the shown message's time stands still. The HUD host makes the one box and forwards its
// queue, close and open questions to it (ui/base/uimessagebox.h).
//
// Its names carry the player digit 0: get "0MDI_exists", "0MDI_swf_boxWidth", "0MDI_swf_boxHeight",
// "0MDI_swf_boxHeight2"; set "0MDI_show_callback", "0MDI_hide_callback"; localizable "0MDI_title",
// "0MDI_body"; shaders "0MDI_icon_shdr" and "0MDI_icon_bg_shdr". Application thread only.
#pragma once

#include <deque>
#include <memory>

#include "foundation/refstring.h"
#include "ui/base/uimessagebox.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/targets/uitarget.h"

class EResource;

class MDITarget : public UITarget, public UIMessageBox {
public:
    static constexpr const char* kName = "0MDITarget";
    static constexpr u32 kScreen = 66;
    static constexpr u32 kPlaceholderIcon = 0x9F93FF74u;   // of the "shaders" set
    static constexpr s32 kBoxWidth = 468;
    static constexpr s32 kFirstBoxHeight = 64;
    static constexpr s32 kFadeMs = 250;
    static constexpr s32 kShortMs = 500;
    static constexpr s32 kLongestMs = 16000;

    // Where the shown message's parts went (movie units).
    struct Box {
        s32 x, y, width, height;
    };

    MDITarget();
    ~MDITarget() override;

    void QueueMessage(const DialogSnapshot& message) override;
    void Close() override;
    s32  IsOpen() const override { return mCount; }
    u32  IsVisible() const override { return mVisible; }

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;

    // Read by tests and the HUD host.
    u32 QueuedCount() const { return u32(mQueue.size()); }
    s32 GetBoxHeight() const { return mBoxHeight; }
    s32 GetTimeLeft() const { return mQueue.empty() ? 0 : mQueue.front()->time; }
    u32 IsActive() const { return mActive; }
    u32 IsTweenRunning() const { return mTweenRunning; }
    const RefWString* ShownBody() const { return mQueue.empty() ? nullptr : &mQueue.front()->body; }
    const Box& GetTitleBox() const { return mTitleBox; }
    const Box& GetBodyBox() const { return mBodyBox; }
    const Box& GetIconBox() const { return mIconBox; }

private:
    struct Message {
        ~Message();
        RefWString body;
        RefWString title;
        EResource* icon = nullptr;         // reference held
        u32        iconId = 0;
        EResource* background = nullptr;   // reference held
        s32        iconHeight = 0, iconWidth = 0;
        s32        time = 0;               // the kind (1 or 2), then the time left in ms
    };

    void ShowHead();
    void BindIcon(const char* name, EResource* icon, u32 id);

    std::deque<std::unique_ptr<Message>> mQueue;
    s32 mCount = 0;
    s32 mBoxHeight = kFirstBoxHeight;
    u32 mMovieReady = 0;
    u32 mVisible = 0;
    u32 mTweenRunning = 0;
    u32 mActive = 0;
    Box mTitleBox{}, mBodyBox{}, mIconBox{};
    JotCommandBuilder mBuilder;
};
