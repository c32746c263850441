// The fire-code meter (see fcmtarget.h).
#include "buildbuy/fcmtarget.h"

#include <cstdlib>
#include <cstring>

#include "registry/gameregistry.h"
#include "ui/framework/dialogs/dialoganswers.h"
#include "ui/framework/dispatch/uitokens.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace fcm {

// Drives the meter through two separate animations: Update slides the whole meter in and out,
// UpdateFill grows the bar and fades the fire. The slide, the bar's growth and the fire's fade
// each set a flag that blocks the next one of their sort until the screen reports the end through
// SetVariable. Show comes first, as it lays out the pieces and sets the wanted state the slide
// follows.
constexpr const char* kName = "0FCMTarget";

const struct {
    const char* name;
    u32         id;
} kImages[] = {
    {"0FCM_emptybar", 0x6561346B}, {"0FCM_fullbar", 0x14248653}, {"0FCM_overlay", 0x63F1A823},
    {"0FCM_cap", 0x95CD2E64},      {"0FCM_bottom", 0xB17A1F42},  {"0FCM_fire", 0x081FC6AF},
};

} // namespace fcm

// At 50 % the height is 8300 / 100 = 83 and half is 41, so the bar sits at 285 and the cap at 244.
// At 100 % the even 166 becomes 167: bar 243, cap 160. At 0 % one unit remains, with both at 326.
FCMTarget::Geometry FCMTarget::GeometryFor(s32 percent)
{
    // Whole units of the track, truncated; an odd height keeps the bar centred on a whole unit.
    s32 height = percent * kTrackHeight / 100;
    if ((height & 1) == 0)
        ++height;
    const s32 half = height / 2;
    return {height, kBase - half, kBase - 2 * half};
}

s32 FCMTarget::GetFireCodePercent()
{
    // Without a registry the use reads as 0. The cast drops the fraction: 0.969 gives 96, which
    // does not show the fire yet.
    const f32 usage = gGameRegistry ? gGameRegistry->GetFireCodeUsage(0) : 0.0f;
    return s32(usage * 100.0f);
}

FCMTarget::FCMTarget() : UITarget(fcm::kName)
{
    RegisterUpdate(kUpdatePriority);
    RegisterGet("0FCM_exists");
    for (const char* name : {"0show_callback_FCM", "0hide_callback_FCM", "0tween_zenith_FCM", "0show_fire_tween_FCM",
                             "0hide_fire_tween_FCM"})
        RegisterSet(name);
    // The target's name is the group, so the destructor can drop these images with one call.
    if (UIShaderRegistry* shaders = UIShaderRegistry::Get())
        for (const auto& image : fcm::kImages)
            shaders->RegisterById(image.name, image.id, GetName(), 0);
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreen, 0);
}

FCMTarget::~FCMTarget()
{
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->UnloadScreen(kScreen);
    if (UIShaderRegistry* shaders = UIShaderRegistry::Get())
        shaders->UnregisterGroup(GetName());
    UnregisterAll();
}

char* FCMTarget::GetVariable(const char* name)
{
    if (std::strcmp((name ? UIDialogAnswers::StripDigit(name) : ""), "FCM_exists") == 0) {
        // The question is the sign that the screen is there: Update starts no slide before it has
        // been asked.
        mLoaded = 1;
        return UIDialogAnswers::Text("loaded", sizeof "loaded");
    }
    return UIDialogAnswers::Text("", 1);
}

char16_t* FCMTarget::GetLocalizable(const char* name)
{
    (void)name;
    return UILocalizableAnswer(u"");
}

void FCMTarget::SetVariable(const char* name, const char* value)
{
    (void)value;
    const char* bare = (name ? UIDialogAnswers::StripDigit(name) : "");
    if (std::strcmp(bare, "show_callback_FCM") == 0) {
        mTransition = 0;
    } else if (std::strcmp(bare, "hide_callback_FCM") == 0) {
        // The meter counts as visible until the slide out has ended. Only then can Update slide it
        // in again.
        mTransition = 0;
        mCommands.ReflowVisible("FCM", 0, 0);
        mVisible = 0;
    } else if (std::strcmp(bare, "tween_zenith_FCM") == 0) {
        mFillTween = 0;
    } else if (std::strcmp(bare, "show_fire_tween_FCM") == 0) {
        mFireTween = 0;
        mFireShown = 1;
    } else if (std::strcmp(bare, "hide_fire_tween_FCM") == 0) {
        mFireTween = 0;
        mFireShown = 0;
    }
}

void FCMTarget::Show()
{
    const s32 percent = GetFireCodePercent();
    // The bar is set without a tween. A use of 120 % is drawn 199 high; the first UpdateFill while
    // visible then takes the clamped 100 as its target and shrinks the bar in 20 * 6 + 33 = 153
    // ms.
    mShownPercent = percent;
    const Geometry g = GeometryFor(percent);
    mFireShown = percent > kFirePercent ? 1 : 0;
    mCommands.BeginReflow();
    mCommands.AddId("FCM", 0);
    mCommands.SetVisible(true);
    mCommands.SetX(kOutX);
    mCommands.AddId("FCM_fullbar", 0);
    mCommands.SetHeight(g.height);
    mCommands.SetY(g.barY);
    mCommands.AddId("FCM_cap", 0);
    mCommands.SetY(g.capY);
    mCommands.AddId("FCM_bottom", 0);
    mCommands.SetY(kBottomY);
    mCommands.AddId("FCM_fire", 0);
    mCommands.SetAlpha(mFireShown ? 255 : 0);
    mCommands.EndReflow();
    mWanted = 1;
}

void FCMTarget::SetTargetPercent(s32 percent)
{
    mTargetPercent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

void FCMTarget::TweenFire(u32 alpha, const char* callback)
{
    mCommands.BeginTween("FCM_fire", kTweenDuration, 0, callback, 0);
    mCommands.SetAlpha(alpha);
    mCommands.EndTween();
    mFireTween = 1;
}

void FCMTarget::UpdateFill()
{
    if (!mVisible)
        return;
    // After Hide the last target stays, so the bar stops following the use while the meter leaves.
    if (mWanted)
        SetTargetPercent(GetFireCodePercent());
    if (mTargetPercent != mShownPercent && !mFillTween) {
        // From 40 to 55 percent this is 15 * 6 + 33 = 123 ms.
        const s32 duration = std::abs(mShownPercent - mTargetPercent) * kFillMsPerPercent + kFillMsExtra;
        const Geometry g = GeometryFor(mTargetPercent);
        mCommands.BeginTween("FCM_fullbar", duration, 0, "tween_zenith_FCM", 0);
        mCommands.SetHeight(g.height);
        mCommands.SetY(g.barY);
        mCommands.EndTween();
        // The cap runs for the same time as the bar, so the bar's callback alone ends the pair.
        mCommands.BeginTween("FCM_cap", duration, 0, "NO_CALLBACK", 0);
        mCommands.SetY(g.capY);
        mCommands.EndTween();
        mFillTween = 1;
        // The goal is recorded when the tween starts, so the fire test below already goes by the
        // new value.
        mShownPercent = mTargetPercent;
    }
    // A fade changes mFireShown only in its callback. Without this return, the updates until then
    // would start the same fade again.
    if (mFireTween)
        return;
    if (mShownPercent > kFirePercent && !mFireShown)
        TweenFire(255, "show_fire_tween_FCM");
    else if (mShownPercent <= kFirePercent && mFireShown)
        TweenFire(0, "hide_fire_tween_FCM");
}

void FCMTarget::Update()
{
    // A Show or Hide during a slide changes mWanted at once, but the slide the other way waits for
    // the callback.
    if (!mLoaded || mTransition)
        return;
    if (mWanted && !mVisible) {
        mCommands.BeginTween("FCM", kTweenDuration, 0, "show_callback_FCM", 0);
        mCommands.SetX(0);
        mCommands.SetAlpha(255);
        mCommands.EndTween();
        // Set at the start of the slide, so UpdateFill already works while the meter comes in.
        mVisible = 1;
        mTransition = 1;
    } else if (!mWanted && mVisible) {
        mCommands.BeginTween("FCM", kTweenDuration, 0, "hide_callback_FCM", 0);
        mCommands.SetX(kOutX);
        mCommands.SetAlpha(0);
        mCommands.EndTween();
        mTransition = 1;
    }
}
