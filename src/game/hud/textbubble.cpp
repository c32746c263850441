// The text bubble (see textbubble.h).
#include "hud/textbubble.h"

#include <cstring>

#include "ui/base/hudlink.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/dispatch/uitokens.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace {

constexpr const char* kName = "0ITBTarget";
// These are the callback names of the tweens below with a leading digit. A new tween step needs
// its name here as well as a branch in SetVariable.
constexpr const char* kSetNames[] = {"0ITB_show_bubble_callback", "0ITB_show_big_bubble_callback",
                                     "0ITB_show_text_callback", "0ITB_finish_text_callback", "0ITB_hide_callback"};

// Strips one leading digit, so "0ITB_text" becomes "ITB_text". Null becomes an empty string, which
// lets the callers compare without a check.
const char* Bare(const char* name) { return name && name[0] >= '0' && name[0] <= '9' ? name + 1 : (name ? name : ""); }

// A tween of one element to a size, and to an alpha when one is given (negative: none).
void TweenTo(const char* id, const char* callback, s32 alpha, s32 width, s32 height)
{
    // A negative width or height is left out of the tween just as a negative alpha is.
    JotCommandBuilder tween;
    tween.BeginTween(id, ITBTarget::kStepDuration, 0, callback, 0);
    if (alpha >= 0)
        tween.SetAlpha(u32(alpha));
    if (width >= 0)
        tween.SetWidth(width);
    if (height >= 0)
        tween.SetHeight(height);
    tween.EndTween();
}

} // namespace

ITBTarget::ITBTarget() : UITarget(kName)
{
    RegisterUpdate(kUpdatePriority);
    RegisterGet("0ITB_exists");
    RegisterLocalizable("0ITB_text");
    for (const char* name : kSetNames)
        RegisterSet(name);
    if (UIShaderRegistry* shaders = UIShaderRegistry::Get()) {
        shaders->RegisterById("0ITB_text_shdr", kTextPanelTexture, GetName(), 0);
        shaders->RegisterById("0ITB_bubble_shdr", kBubbleTexture, GetName(), 0);
        shaders->RegisterById("0ITB_bubble_shdr2", kBubbleTexture, GetName(), 0);
    }
    // Stands in until the first ShowText.
    mText = u"text";
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreen, 0);
}

ITBTarget::~ITBTarget()
{
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->UnloadScreen(kScreen);
    if (UIShaderRegistry* shaders = UIShaderRegistry::Get())
        shaders->UnregisterGroup(GetName());
    UnregisterAll();
}

char* ITBTarget::GetVariable(const char* name)
{
    if (std::strcmp(Bare(name), "ITB_exists") != 0)
        return nullptr;
    // Update does nothing until this query has come.
    mLoaded = 1;
    // Seven bytes: the six letters of the word and its closing zero.
    char* out = static_cast<char*>(JotViewer::Alloc(7));
    if (out)
        std::memcpy(out, "loaded", 7);
    return out;
}

char16_t* ITBTarget::GetLocalizable(const char* name)
{
    return UILocalizableAnswer(std::strcmp(Bare(name), "ITB_text") == 0 ? mText.CStr() : u"");
}

// The end of each opening tween sets the next step here, and the next Update sends the tweens for
// it. The path is kStart, kBigBubble, kTextPanel, kSettle.
void ITBTarget::SetVariable(const char* name, const char* value)
{
    (void)value;
    const char* bare = Bare(name);
    if (std::strcmp(bare, "ITB_show_bubble_callback") == 0) {
        mStep = kBigBubble;
    } else if (std::strcmp(bare, "ITB_show_big_bubble_callback") == 0) {
        mStep = kTextPanel;
    } else if (std::strcmp(bare, "ITB_show_text_callback") == 0) {
        mStep = kSettle;
        // The text fades in from here while Update shrinks the panel to its final size.
        // "NO_CALLBACK" matches no branch, so the end of this fade moves nothing on.
        JotCommandBuilder tween;
        tween.BeginTween("ITB_text", kStepDuration, 0, "NO_CALLBACK", 0);
        tween.SetAlpha(255);
        tween.EndTween();
    } else if (std::strcmp(bare, "ITB_finish_text_callback") == 0) {
        // The opening is complete; from now on the bubble may be hidden.
        mAnimating = 0;
    } else if (std::strcmp(bare, "ITB_hide_callback") == 0) {
        // Cleared when the fade-out ends, not when it starts, so a text that arrived meanwhile
        // opens the bubble afresh afterwards.
        mShown = 0;
        mAnimating = 0;
    }
}

void ITBTarget::ShowText(const DialogSnapshot& message)
{
    mText = message.bodyText.c_str();
    // A lone space or underscore asks for the bubble to go away. Update does the hiding, once no
    // animation is running.
    if (message.bodyText == u" " || message.bodyText == u"_") {
        mWanted = 0;
        mTimeLeft = 0.0f;
        return;
    }
    JotCommandBuilder().ReflowFont("ITB_text", kTextFont, 0);
    // Longer texts stay longer: each character adds kTimePerCharacter to the base time.
    mTimeLeft = kBaseTime + kTimePerCharacter * f32(message.bodyText.size());
    mWanted = 1;
}

// The time also runs while the bubble opens, but it can end the text only after the opening is
// done. If it runs out earlier, the bubble closes on the first Tick after that.
void ITBTarget::Tick()
{
    if (mTimeLeft > kFloor)
        mTimeLeft -= kTick;
    if (mShown && !mAnimating && mTimeLeft < 0.0f)
        mWanted = 0;
}

void ITBTarget::Update()
{
    if (!mLoaded)
        return;
    // Each step sends its tweens once and falls back to kNone, so nothing is sent again while the
    // callback is awaited.
    switch (mStep) {
    case kStart: {
        JotCommandBuilder reflow;
        reflow.BeginReflow();
        // The last fade-out left the whole element at alpha 0, so it is restored here while its
        // parts are made transparent and the bubbles shrunk to 1 by 1.
        reflow.AddId("ITB", 0);
        reflow.SetVisible(true);
        reflow.SetAlpha(255);
        reflow.AddId("ITB_text_shdr", 0);
        reflow.SetAlpha(0);
        reflow.AddId("ITB_text", 0);
        reflow.SetAlpha(0);
        reflow.SetWidth(330);
        reflow.SetHeight(137);
        for (const char* bubble : {"ITB_bubble_shdr", "ITB_bubble_shdr2"}) {
            reflow.AddId(bubble, 0);
            reflow.SetAlpha(0);
            reflow.SetWidth(1);
            reflow.SetHeight(1);
        }
        reflow.EndReflow();
        TweenTo("ITB_bubble_shdr2", "ITB_show_bubble_callback", 255, 36, 36);
        mStep = kNone;
        break;
    }
    case kBigBubble:
        // Each piece overshoots and then settles as the next one grows: the small bubble goes from
        // 36 to 24, the big one from 72 to 48, the panel from 495 by 205 to 378 by 137.
        TweenTo("ITB_bubble_shdr2", "NO_CALLBACK", -1, 24, 24);
        TweenTo("ITB_bubble_shdr", "ITB_show_big_bubble_callback", 255, 72, 72);
        mStep = kNone;
        break;
    case kTextPanel:
        TweenTo("ITB_bubble_shdr", "NO_CALLBACK", -1, 48, 48);
        TweenTo("ITB_text_shdr", "ITB_show_text_callback", 255, 495, 205);
        mStep = kNone;
        break;
    case kSettle:
        TweenTo("ITB_text_shdr", "ITB_finish_text_callback", -1, 378, 137);
        mStep = kNone;
        break;
    default:
        break;
    }
    // This test follows the switch because the opening steps must go on while mAnimating is set; a
    // new opening or hiding has to wait.
    if (mAnimating)
        return;
    if (mWanted && !mShown) {
        mShown = 1;
        // The switch has already run in this update, so the opening starts with the next one.
        mStep = kStart;
        mAnimating = 1;
    } else if (!mWanted && mShown) {
        JotCommandBuilder tween;
        tween.BeginTween("ITB", kHideDuration, 0, "ITB_hide_callback", 0);
        tween.SetAlpha(0);
        tween.EndTween();
        // Keeps the fade from being sent again in each update until its callback clears mShown.
        mAnimating = 1;
    }
}
