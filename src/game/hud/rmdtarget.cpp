// The reward display (see rmdtarget.h).
#include "hud/rmdtarget.h"

#include <cstring>

#include "hud/h2dtarget.h"
#include "hudpanels/panelsupport.h"
#include "registry/gameregistry.h"
#include "threads/e_frameclock.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/dispatch/uitokens.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/ui3dviewregistry.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/text/jottextmarkup.h"

namespace rmd {

// Names are registered with a leading digit, which the handlers strip before they compare. The
// element ids sent in reflows and the callback names of the tweens go without it.
constexpr const char* kName = "0RMDTarget";
constexpr const char* kFilterName = "RMDTarget";
constexpr const char* kModelView = "0RMD_model";

// Narrow plates still get this much room; the halves of a plate meet on even widths.
constexpr s32 kMinTitle = 160;
constexpr s32 kMinButton = 48;

s32 EvenAtLeast(f32 width, s32 least)
{
    s32 w = s32(width);
    if (w < least)
        w = least;
    return w + (w & 1);
}

// The width the UI lays the text out at, in the display's font, on one line of the stage's width.
f32 LaidOutWidth(const RefWString& text)
{
    static const f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    JotTextMarkup layout;
    layout.Parse(0.0f, 0.0f, RMDTarget::kLayoutWidth, RMDTarget::kLayoutWidth, kWhite, 0, text.CStr(),
                 f32(RMDTarget::kTextFont));
    return layout.GetWidth();
}

// One plate: its container placed, its middle piece turned flat, placed, stretched and turned back upright,
// its right end placed after the middle and its text as wide as the plate.
struct PlateIds {
    const char* container;
    const char* middle;
    const char* right;
    const char* text;
};

// The setters after an AddId apply to that element, so the order of the calls matters. The middle
// piece is shown rotated by 270 degrees, which is why the plate's length goes into its height. The
// caller opens and ends the reflow.
void SendPlate(JotCommandBuilder& reflow, const PlateIds& ids, s32 containerX, s32 y, s32 middleX, s32 middleHeight,
               s32 rightX, s32 textWidth)
{
    reflow.AddId(ids.container, 0);
    reflow.SetX(containerX);
    reflow.SetY(y);
    reflow.AddId(ids.middle, 0);
    reflow.SetRotation(0.0f);
    reflow.SetX(middleX);
    reflow.SetHeight(middleHeight);
    reflow.SetRotation(270.0f);
    reflow.AddId(ids.right, 0);
    reflow.SetX(rightX);
    reflow.AddId(ids.text, 0);
    reflow.SetWidth(textWidth);
}

// Fades the whole display. When the tween ends, the callback name arrives in SetVariable, and that
// is where the display moves on to its next state.
void TweenAlpha(const char* callback, u32 alpha)
{
    JotCommandBuilder tween;
    tween.BeginTween("RMD", RMDTarget::kTweenDuration, 0, callback, 0);
    tween.SetAlpha(alpha);
    tween.EndTween();
}

} // namespace rmd

// Rows are indexed by kind, so their order is fixed. Kinds 3 and 4 share their texts and model and
// differ only in the sound.
const RMDTarget::Kind RMDTarget::kKindTable[kKinds] = {
    {"reward_reciple_title", "reward_recipe", 3480668721u, 122588814u},
    {"reward_fashion_title", "reward_fashion", 491333624u, 3786774584u},
    {"reward_location_title", "reward_location", 2833741159u, 829461296u},
    {"reward_congrats_1", "reward_congrats_1", 743794176u, 829461296u},
    {"reward_congrats_1", "reward_congrats_1", 1612284940u, 829461296u},
    {"reward_object_title", "reward_object", 491333624u, 1156680324u},
};

// Read once, in the constructor; changing it later leaves the time of a display that is already up
// as it was.
bool RMDTarget::sFastClose = false;

// A title 222.9 wide gives t = 200: container at 197, middle at 123 with height 208, right end at
// 236 and text width 238. A button text 60 wide gives b = 68: container at 260, middle at 60,
// right end at 109.
RMDTarget::Plates RMDTarget::PlatesFor(f32 titleWidth, f32 buttonWidth)
{
    Plates p;
    const s32 t = rmd::EvenAtLeast(titleWidth - 22.0f, rmd::kMinTitle);
    p.title = t;
    // Centres the plate on 320, the middle of the 640 wide stage; 46 is what the plate adds to its
    // inner width.
    p.titleContainerX = 320 - (t + 46) / 2;
    p.titleMiddleX = (t + 8) / 2 + 19;
    p.titleMiddleHeight = t + 8;
    p.titleRightX = t + 36;
    p.titleTextWidth = t + 38;
    const s32 b = rmd::EvenAtLeast(buttonWidth + 36.0f - 28.0f, rmd::kMinButton);
    p.button = b;
    p.buttonContainerX = 320 - (b + 52) / 2;
    p.buttonMiddleX = (b + 8) / 2 + 22;
    p.buttonMiddleHeight = b + 8;
    p.buttonRightX = b + 41;
    p.buttonTextWidth = b;
    return p;
}

RMDTarget::RMDTarget(s32 kind, s32 value) : UITarget(rmd::kName), mKind(kind), mValue(value)
{
    // In a one-player game the second filter slot stays 0, which ReleaseHeld takes as nothing to
    // pop.
    const s32 players = hudpanels::TwoPlayerGame() ? 2 : 1;
    for (s32 p = 0; p < players; ++p) {
        mFilter[p] = UIButtonFilter::PushClaimAll(u32(p), rmd::kFilterName);
        if (mFilter[p])
            UIButtonFilter::Release(u32(p), mFilter[p], kFreeAction);
    }

    RegisterUpdate(kUpdatePriority);
    RegisterGet("0RMD_exists");
    for (const char* name : {"0RMD_SELECT_BUTTON", "0hide_tween_RMD", "0show_tween_RMD"})
        RegisterSet(name);
    RegisterLocalizable("0RMD_btn_text");
    RegisterLocalizable("0RMD_title");
    if (UIShaderRegistry* shaders = UIShaderRegistry::Get()) {
        shaders->RegisterById("0RMD_bg", kBackgroundTexture, GetName(), 0);
        shaders->RegisterById("0RMD_title_A1", kPlateLeftTexture, GetName(), 0);
        shaders->RegisterById("0RMD_btn_A1", kPlateLeftTexture, GetName(), 0);
        shaders->RegisterById("0RMD_title_A2", kPlateMiddleTexture, GetName(), 0);
        shaders->RegisterById("0RMD_btn_A2", kPlateMiddleTexture, GetName(), 0);
        shaders->RegisterById("0RMD_title_A3", kPlateRightTexture, GetName(), 0);
        shaders->RegisterById("0RMD_btn_A3", kPlateRightTexture, GetName(), 0);
    }

    // Only the table row falls back to 0; mKind keeps the value it was given.
    const Kind& shown = kKindTable[kind >= 0 && kind < kKinds ? kind : 0];
    // The texts must be fetched before LayoutPlates runs, since it measures them to size the
    // plates.
    if (gGameRegistry) {
        gGameRegistry->GetUIString(mTitle, shown.titleKey);
        gGameRegistry->GetUIString(mButtonText, shown.buttonKey);
    }
    UI3DViewRegistry::Get()->Register(rmd::kModelView, shown.modelId, shown.modelId, shown.modelId, GetName(),
                                      0);

    mTimeLeft = sFastClose ? kFastTimeout : kTimeout;
    mTimedOut = 0;
    H2DTarget::PushGamePause(0);
    mPauseHeld = 1;

    if (UIScreenManager* screens = UIScreenManager::Get()) {
        screens->LoadScreen(kScreen, kLoadArgument);
        mScreenOpen = 1;
    }
    // The plates get their sizes before the fade-in starts. Neither call waits for the movie to
    // report itself.
    LayoutPlates();
    Show();
    hudpanels::PlaySound(shown.soundId);
}

// Works whether or not Close ran first. The handles and flags that Close cleared keep the filters,
// the pause and the screen from being given back twice.
RMDTarget::~RMDTarget()
{
    ReleaseHeld();
    UI3DViewRegistry::Get()->Unregister(rmd::kModelView);
    // Closed too when the movie never asked for the display: the screen was opened all the same.
    if (mScreenOpen) {
        if (UIScreenManager* screens = UIScreenManager::Get())
            screens->UnloadScreen(kScreen);
        mScreenOpen = 0;
    }
    mLoaded = 0;
    if (UIShaderRegistry* shaders = UIShaderRegistry::Get())
        shaders->UnregisterGroup(GetName());
    UI3DViewRegistry::Get()->UnregisterGroup(GetName());
    UnregisterAll();
    mTitle = RefWString();
    mButtonText = RefWString();
}

// Each handle and flag is cleared as it is given back, so Close and the destructor can both call
// this.
void RMDTarget::ReleaseHeld()
{
    for (s32 p = 0; p < 2; ++p) {
        if (mFilter[p]) {
            UIButtonFilter::Pop(u32(p), mFilter[p]);
            mFilter[p] = 0;
        }
    }
    if (mPauseHeld) {
        H2DTarget::PopGamePause(0);
        mPauseHeld = 0;
    }
}

char* RMDTarget::GetVariable(const char* name)
{
    if (!name || std::strcmp(hudpanels::StripDigit(name), "RMD_exists") != 0)
        return nullptr;
    // The query itself marks the movie as loaded. Until it comes, Update does not count the time,
    // and Close leaves the screen and the registrations to the destructor.
    mLoaded = 1;
    return hudpanels::Answer("loaded");
}

char16_t* RMDTarget::GetLocalizable(const char* name)
{
    const char* bare = name ? hudpanels::StripDigit(name) : "";
    if (std::strcmp(bare, "RMD_title") == 0)
        return hudpanels::AnswerWide(mTitle.CStr());
    if (std::strcmp(bare, "RMD_btn_text") == 0)
        return hudpanels::AnswerWide(mButtonText.CStr());
    // An unknown or null name gets an empty text, not null.
    return UILocalizableAnswer(u"");
}

void RMDTarget::SetVariable(const char* name, const char* value)
{
    (void)value;
    if (!name)
        return;
    const char* bare = hudpanels::StripDigit(name);
    if (std::strcmp(bare, "RMD_SELECT_BUTTON") == 0) {
        // A press during either fade is ignored.
        if (mState == kShown)
            Hide();
    } else if (std::strcmp(bare, "show_tween_RMD") == 0) {
        // The fade-in has ended. From here SELECT and the time take effect, and the model that
        // Show kept hidden appears.
        mState = kShown;
        JotCommandBuilder reflow;
        reflow.BeginReflow();
        for (const char* id : {"RMD_model", "RMD_btn_container", "RMD_title_container"}) {
            reflow.AddId(id, 0);
            reflow.SetVisible(true);
        }
        reflow.EndReflow();
    } else if (std::strcmp(bare, "hide_tween_RMD") == 0) {
        JotCommandBuilder reflow;
        reflow.BeginReflow();
        reflow.AddId("RMD", 0);
        reflow.SetVisible(false);
        reflow.EndReflow();
        // Close comes after the reflow because it may unload the screen that the reflow addresses.
        Close();
    }
}

void RMDTarget::Update()
{
    // The time stands still until the movie is loaded and the fade-in is over, and mTimedOut lets
    // it run out just once.
    if (!mLoaded || mState != kShown || mTimedOut)
        return;
    if (mTimeLeft > 0.0f)
        mTimeLeft -= EFrameClock::sFrameTime;
    // Tested in the same update as the subtraction: with 0.02 left and a frame of 0.03, the
    // display starts to hide at once.
    if (mTimeLeft <= 0.0f) {
        mTimedOut = 1;
        Hide();
    }
}

void RMDTarget::LayoutPlates()
{
    const Plates p = PlatesFor(rmd::LaidOutWidth(mTitle), rmd::LaidOutWidth(mButtonText));
    JotCommandBuilder reflow;
    reflow.BeginReflow();
    rmd::SendPlate(reflow, {"RMD_title_container", "RMD_title_A2", "RMD_title_A3", "RMD_title"}, p.titleContainerX,
                   340, p.titleMiddleX, p.titleMiddleHeight, p.titleRightX, p.titleTextWidth);
    rmd::SendPlate(reflow, {"RMD_btn_container", "RMD_btn_A2", "RMD_btn_A3", "RMD_btn_text"}, p.buttonContainerX, 382,
                   p.buttonMiddleX, p.buttonMiddleHeight, p.buttonRightX, p.buttonTextWidth);
    reflow.EndReflow();
}

void RMDTarget::Show()
{
    // A display is shown once; after the first call the state is no longer kCreated and further
    // calls do nothing.
    if (mState != kCreated)
        return;
    mState = kShowing;
    JotCommandBuilder reflow;
    reflow.BeginReflow();
    reflow.AddId("RMD", 0);
    // Alpha goes to 0 before the element turns visible, so the fade starts from nothing.
    reflow.SetAlpha(0);
    reflow.SetVisible(true);
    reflow.AddId("RMD_model", 0);
    reflow.SetVisible(false);
    reflow.EndReflow();
    rmd::TweenAlpha("show_tween_RMD", 255);
}

void RMDTarget::Hide()
{
    // SELECT and the timeout both lead here; leaving kShown with the first keeps the second from
    // starting another fade.
    if (mState != kShown)
        return;
    mState = kHiding;
    JotCommandBuilder reflow;
    reflow.BeginReflow();
    // The model goes at once, ahead of the fade of the rest.
    reflow.AddId("RMD_model", 0);
    reflow.SetVisible(false);
    reflow.EndReflow();
    rmd::TweenAlpha("hide_tween_RMD", 0);
}

// Gives back the input and the pause first, then the registrations and the screen if the movie had
// loaded, and tells the host last. The object itself stays alive for the host to delete.
void RMDTarget::Close()
{
    mState = kClosed;
    ReleaseHeld();
    if (mLoaded) {
        UnregisterAll();
        if (UIShaderRegistry* shaders = UIShaderRegistry::Get())
            shaders->UnregisterGroup(GetName());
        UI3DViewRegistry::Get()->UnregisterGroup(GetName());
        if (UIScreenManager* screens = UIScreenManager::Get())
            screens->UnloadScreen(kScreen);
        // Keeps the destructor from unloading the screen a second time.
        mScreenOpen = 0;
        mLoaded = 0;
    }
    if (gH2DTarget)
        gH2DTarget->OnRewardFinished();
}
