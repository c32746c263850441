// The relationship-change notice (see inttarget.h).
#include "hudpanels/inttarget.h"

#include <cstdio>
#include <cstring>

#include "hudpanels/panelhost.h"
#include "hudpanels/panelsupport.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace {

using hudpanels::kPlayers;

// Shows and hides a notice from three inputs: reported changes, a periodic check of whether the
// player's person is engaged, and the movie's callbacks. The Show methods store the numbers and
// their texts, PeriodicStep settles mEngaged, and Update compares that with mShown and starts the
// matching fade. mTweenRunning stops Update until the fade's callback reaches SetVariable, and
// mAnimationRunning holds the fade-out back until the clip reports its end. The movie fetches the
// texts through GetLocalizable.
constexpr const char* kIntTargetNames[kPlayers] = {"0INTTarget", "1INTTarget"};
constexpr const char* kIntExists[kPlayers] = {"0INT_exists", "1INT_exists"};
constexpr const char* kIntSetNames[kPlayers][4] = {
    {"0INT_reset_rel", "0INT_show_callback", "0INT_hide_callback", "0INT_anim_end"},
    {"1INT_reset_rel", "1INT_show_callback", "1INT_hide_callback", "1INT_anim_end"},
};
// By `INTTarget::Text`.
constexpr const char* kIntTextNames[INTTarget::kTextCount] = {"INT_bonus", "INT_reldata", "INT_rel", "INT_sum",
                                                           "INT_rel2"};
constexpr const char* kIntLocalizableNames[kPlayers][INTTarget::kTextCount] = {
    {"0INT_bonus", "0INT_reldata", "0INT_rel", "0INT_sum", "0INT_rel2"},
    {"1INT_bonus", "1INT_reldata", "1INT_rel", "1INT_sum", "1INT_rel2"},
};
constexpr const char* kIntShaderNames[kPlayers][2] = {{"0INT_shader", "0INT_CXM_arrow_up"},
                                                   {"1INT_shader", "1INT_CXM_arrow_up"}};
constexpr u32 kIntShaderIds[2] = {0x5625922E, 2426727097u};

void IntWriteNarrow(const char* text, char16_t* out)
{
    // At most 15 characters are copied, which leaves a unit for the terminator. The longest number
    // written here, "-2147483648", takes 11.
    u32 i = 0;
    for (; text[i] && i + 1 < INTTarget::kTextUnits; ++i)
        out[i] = char16_t(text[i]);
    out[i] = 0;
}

} // namespace

INTTarget::INTTarget(s32 player) : UITarget(kIntTargetNames[player != 0 ? 1 : 0]), mPlayer(player != 0 ? 1 : 0)
{
    const s32 p = mPlayer;
    RegisterUpdate(kUpdatePriority);
    RegisterGet(kIntExists[p]);
    for (const char* name : kIntSetNames[p])
        RegisterSet(name);
    for (const char* name : kIntLocalizableNames[p])
        RegisterLocalizable(name);
    // The target's own name serves as the group, so the destructor can drop both shaders with one
    // call.
    if (shaderRegistry)
        for (s32 s = 0; s < 2; ++s)
            shaderRegistry->RegisterById(kIntShaderNames[p][s], kIntShaderIds[s], GetName(), 0);
    // Comes last, so that the names the movie asks for are registered before its screen is
    // requested.
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreens[p], u32(p));
}

INTTarget::~INTTarget()
{
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->UnloadScreen(kScreens[mPlayer]);
    if (shaderRegistry)
        shaderRegistry->UnregisterGroup(GetName());
    UnregisterAll();
}

// ---- Texts ----

void INTTarget::FormatChange(s32 change, char16_t* out)
{
    // A plus sign only before a rise: a fall keeps its own minus sign ("-7", not "+-7").
    char text[kTextUnits];
    std::snprintf(text, sizeof text, change > 0 ? "+%d" : "%d", int(change));
    IntWriteNarrow(text, out);
}

void INTTarget::SetNumberText(s32 text, s32 value)
{
    char number[kTextUnits];
    std::snprintf(number, sizeof number, "%d", int(value));
    IntWriteNarrow(number, mTexts[text]);
}

// ---- Variables ----

char* INTTarget::GetVariable(const char* name)
{
    if (!name || std::strcmp(hudpanels::StripDigit(name), "INT_exists") != 0)
        return nullptr;
    // The movie's question doubles as the sign that it is there: Update does nothing until this is
    // set.
    mLoaded = 1;
    return hudpanels::Answer("loaded");
}

char16_t* INTTarget::GetLocalizable(const char* name)
{
    const char* bare = hudpanels::StripDigit(name);
    // The position in kIntTextNames is also the index into mTexts, so that table and the Text enum
    // must keep the same order. An unmatched name gets an empty text.
    for (s32 text = 0; bare && text < kTextCount; ++text)
        if (std::strcmp(bare, kIntTextNames[text]) == 0)
            return hudpanels::AnswerWide(mTexts[text]);
    return hudpanels::AnswerWide(u"");
}

void INTTarget::SetVariable(const char* name, const char* value)
{
    (void)value;
    if (!name)
        return;
    const char* bare = hudpanels::StripDigit(name);
    if (std::strcmp(bare, "INT_show_callback") == 0) {
        // The fade-in is over, so Update may act again, and the clip starts only now. Its flag
        // keeps the notice up until INT_anim_end.
        mTweenRunning = 0;
        mCommands.ReflowMovieAnimation("INT_swf", "a0", u32(mPlayer));
        mAnimationRunning = 1;
    } else if (std::strcmp(bare, "INT_hide_callback") == 0) {
        // mShown drops here and not when the fade-out starts, because the notice is still on
        // screen while it fades.
        mTweenRunning = 0;
        mCommands.ReflowVisible("INT", 0, u32(mPlayer));
        mShown = 0;
    } else if (std::strcmp(bare, "INT_reset_rel") == 0) {
        // Moves the second relationship into the first slot. After ShowChangeWithBonus(5, 3, 48)
        // the sum text is "8", and this turns the kRelText entry into "48".
        mRelationship = mSecondRelationship;
        SetNumberText(kRelText, mRelationship);
    } else if (std::strcmp(bare, "INT_anim_end") == 0) {
        mAnimationRunning = 0;
    }
}

// ---- Reports ----

void INTTarget::PlayAnimation(const char* label)
{
    mCommands.ReflowMovieAnimation("INT_swf", label, u32(mPlayer));
    mAnimationRunning = 1;
}

void INTTarget::ShowChange(s32 change, s32 relationship)
{
    mChange = change;
    mRelationship = relationship;
    FormatChange(change, mTexts[kBonusText]);
    SetNumberText(kRelText, relationship);
    // The first report plays nothing, as the show callback starts a clip once the notice is up. A
    // later one plays "a1", unless a clip is running; then just the stored numbers and texts
    // change.
    if (mHasData && !mAnimationRunning)
        PlayAnimation("a1");
    mHasData = 1;
}

void INTTarget::ShowChangeWithBonus(s32 change, s32 bonus, s32 secondRelationship)
{
    mChange = change;
    mBonus = bonus;
    mSecondRelationship = secondRelationship;
    mSum = change + bonus;
    FormatChange(change, mTexts[kBonusText]);
    SetNumberText(kRelDataText, bonus);
    SetNumberText(kRel2Text, secondRelationship);
    SetNumberText(kSumText, mSum);
    PlayAnimation("a2");
}

void INTTarget::SetArrowUp(s32 on)
{
    // Reduced to 0 or 1 so that the comparison also catches repeats such as 5 after 1.
    on = on ? 1 : 0;
    if (on == mArrowUp)
        return;
    mArrowUp = on;
    // While the notice is hidden only the value is kept; Update applies it at the next show.
    if (mShown)
        mCommands.ReflowVisible("INT_CXM_arrow_up", on, u32(mPlayer));
}

// ---- Per frame ----

void INTTarget::PeriodicStep()
{
    WorldObjectImpl* selection = hudpanels::Selection(mPlayer);
    // While hidden, mEngaged follows the person both ways. Once shown it can only fall, and not
    // during a tween, so a person who engages again counts only after the notice has gone.
    if (!mShown)
        mEngaged = hudpanels::IsEngaged(selection) ? 1 : 0;
    else if (!mTweenRunning && !hudpanels::IsEngaged(selection))
        mEngaged = 0;
}

void INTTarget::Update()
{
    if (!mLoaded || mTweenRunning)
        return;
    const u32 p = u32(mPlayer);
    if (mEngaged) {
        // Engagement alone does not open the notice: a change from ShowChange must be waiting too.
        if (mShown || !mHasData)
            return;
        mCommands.BeginTween("INT", kTweenTime, 0, "INT_show_callback", p);
        mCommands.SetAlpha(255);
        mCommands.EndTween();
        mTweenRunning = 1;
        mCommands.BeginReflow();
        mCommands.AddId("INT", p);
        if (mPlayer == 0 && hudpanels::TwoPlayerGame())
            mCommands.SetX(-320);
        mCommands.SetVisible(true);
        mCommands.AddId("INT_swf", p);
        mCommands.SetMovieAnimation("a00");
        mCommands.AddId("INT_CXM_arrow_up", p);
        mCommands.SetVisible(mArrowUp != 0);
        mCommands.EndReflow();
        if (gHUDPanelHost)
            gHUDPanelHost->SetMenuIconVisible(mPlayer, 0);
        // Set as the fade-in begins, not when it ends; mTweenRunning covers the time between.
        mShown = 1;
    } else if (mShown && !mAnimationRunning) {
        mCommands.BeginTween("INT", kTweenTime, 0, "INT_hide_callback", p);
        mCommands.SetAlpha(0);
        mCommands.EndTween();
        // Cleared as the fade-out begins, so showing again takes a new report. One that arrives
        // during the fade sets it again and is kept for the next show.
        mHasData = 0;
        mTweenRunning = 1;
        if (gHUDPanelHost)
            gHUDPanelHost->SetMenuIconVisible(mPlayer, 1);
    }
}
