// The build and buy HUD (see bbhtarget.h).
#include "buildbuy/bbhtarget.h"

#include <cstring>

#include "buildbuy/fcmtarget.h"
#include "foundation/fixedstring.h"
#include "registry/consoletext.h"
#include "registry/gameregistry.h"
#include "ui/base/uidb.h"
#include "ui/framework/dialogs/dialoganswers.h"
#include "ui/framework/dispatch/uitokens.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/registries/uitexthelpers.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace bbh {

constexpr const char* kName = "0BBH";

s32 sSharedFunds = BBHTarget::kNoFundsYet;

} // namespace bbh

// Indexed by mMode, so the order fixes what each mode number shows: mode 3 gives cat_tool_floor.
const char* const BBHTarget::kModeKeys[kModes] = {
    "cat_mode_place",     "cat_mode_grab",        "cat_tool_wall",         "cat_tool_floor",
    "cat_tool_wallpaper", "cat_tool_wall_remove", "cat_tool_floor_remove", "cat_tool_wallpaper_remove",
};

s32 BBHTarget::GetSharedFunds() { return bbh::sSharedFunds; }
void BBHTarget::ResetSharedFunds() { bbh::sSharedFunds = kNoFundsYet; }

BBHTarget::BBHTarget(u32 player) : UITarget(bbh::kName), mPlayer(player)
{
    RegisterUpdate(kUpdatePriority);
    // Names are registered with their leading digit; the handlers below strip it and compare the
    // rest, so 0BBH_exists is tested as BBH_exists.
    RegisterGet("0BBH_exists");
    RegisterSet("0BBH_show_callback");
    RegisterSet("0BBH_hide_callback");
    for (const char* name : {"0BBH_price", "0BBH_money", "0BBH_mode"})
        RegisterLocalizable(name);
    if (UIShaderRegistry* shaders = UIShaderRegistry::Get()) {
        shaders->RegisterById("0BBH_piggy", kPiggyImage, GetName(), 0);
        shaders->RegisterById("0BBH_tag", kTagImage, GetName(), 0);
    }
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreen, 0);
    mMeter = new FCMTarget();
    mMode = 0;
    mPiggyVisible = 0;
}

// Undoes the constructor in reverse: meter, screen, shader group, then the registered names. The
// managers are looked up afresh and may be absent by now.
BBHTarget::~BBHTarget()
{
    delete mMeter;
    mMeter = nullptr;
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->UnloadScreen(kScreen);
    if (UIShaderRegistry* shaders = UIShaderRegistry::Get())
        shaders->UnregisterGroup(GetName());
    UnregisterAll();
}

char* BBHTarget::GetVariable(const char* name)
{
    // The movie's question doubles as its signal that it is in. Until it comes, Update starts no
    // fade and SetPrice only stores the price.
    if (std::strcmp((name ? UIDialogAnswers::StripDigit(name) : ""), "BBH_exists") == 0) {
        mLoaded = 1;
        return UIDialogAnswers::Text("loaded", sizeof "loaded");
    }
    return UIDialogAnswers::Text("", 1);
}

char16_t* BBHTarget::GetLocalizable(const char* name)
{
    const char* bare = (name ? UIDialogAnswers::StripDigit(name) : "");
    char16_t text[kUITextUnits] = {};
    if (std::strcmp(bare, "BBH_price") == 0) {
        UIFormatMoney(mPrice, text, kUITextUnits, 1);
    } else if (std::strcmp(bare, "BBH_mode") == 0 && mMode >= 0 && mMode < kModes && gGameRegistry) {
        RefWString key;
        gGameRegistry->GetPDAString(key, kModeKeys[mMode]);
        const char16_t* from = key.CStr();
        // Stops one unit short of the buffer, so the zero already there ends a text that is too
        // long.
        for (u32 n = 0; from && from[n] && n + 1 < kUITextUnits; ++n)
            text[n] = from[n];
    }
    return UILocalizableAnswer(text);
}

// The two names are the end callbacks of the fades that Update starts. Only here does mVisible
// change, so it stays 0 through a fade in and 1 through a fade out, and clearing mTransition lets
// Update act again.
void BBHTarget::SetVariable(const char* name, const char* value)
{
    (void)value;
    const char* bare = (name ? UIDialogAnswers::StripDigit(name) : "");
    if (std::strcmp(bare, "BBH_show_callback") == 0) {
        mTransition = 0;
        mVisible = 1;
    } else if (std::strcmp(bare, "BBH_hide_callback") == 0) {
        mTransition = 0;
        mCommands.ReflowVisible("BBH", 0, 0);
        mVisible = 0;
    }
}

// A price set before the movie is in is kept (the catalogue hands over its first price as it lays out its page,
// often before the HUD's movie has asked): the movie reads it with the show's reflow of "BBH_price".
void BBHTarget::SetPrice(s32 price)
{
    if (price == mPrice)
        return;
    mPrice = price;
    if (mLoaded)
        mCommands.ReflowFont("BBH_price", kPriceFont, 0);
}

void BBHTarget::SetPiggyVisible(u32 visible)
{
    // Reduced to 0 or 1 before comparing, so going from 1 to another nonzero value such as 4
    // counts as no change.
    visible = visible ? 1 : 0;
    if (visible == mPiggyVisible)
        return;
    mPiggyVisible = visible;
    mCommands.ReflowVisible("BBH_piggy", s32(visible), 0);
}

void BBHTarget::SetMode(s32 mode)
{
    if (mode == mMode)
        return;
    mMode = mode;
    mCommands.ReflowFont("BBH_mode", kModeFont, 0);
}

void BBHTarget::UpdateMoney()
{
    if (gGameRegistry && gGameRegistry->GetPlayerSelection(0)) {
        const s32 funds = gGameRegistry->GetHouseholdFunds();
        if (funds != bbh::sSharedFunds) {
            char16_t buffer[kUIMoneyUnits] = {};
            FixedWString text(buffer, s32(kUIMoneyUnits));
            FormatMoney(funds, text, 0);
            // The text has to be stored before the reflow makes the movie show it. The remembered
            // funds change together with it, so an unchanged sum costs no formatting next time.
            UIDB::SetString("dovrelins", text.CStr());
            bbh::sSharedFunds = funds;
            mCommands.ReflowFont("BBH_money", kMoneyFont, 0);
        }
    }
    if (mLoaded && mWanted && mMeter)
        mMeter->UpdateFill();
}

// Compares what is wanted with what is shown and starts at most one fade. mTransition then holds
// off further work until SetVariable gets the end callback; without that callback the HUD would
// stay as it is.
void BBHTarget::Update()
{
    if (!mLoaded || mTransition)
        return;
    if (mWanted && !mVisible) {
        // The hide callback switched the element off, so it is made visible before its alpha
        // starts to rise. The price goes in the same batch because it may have been set before the
        // movie was in.
        mCommands.BeginReflow();
        mCommands.AddId("BBH", 0);
        mCommands.SetVisible(true);
        mCommands.AddId("BBH_price", 0);
        mCommands.SetFont(kPriceFont);
        mCommands.EndReflow();
        mCommands.BeginTween("BBH", kTweenDuration, 0, "BBH_show_callback", 0);
        mCommands.SetAlpha(255);
        mCommands.EndTween();
        mPiggyVisible = 0;   // forgotten: the next piggy bank asked for is sent
        mTransition = 1;
        if (mMeter)
            mMeter->Show();
    } else if (!mWanted && mVisible) {
        mCommands.BeginTween("BBH", kTweenDuration, 0, "BBH_hide_callback", 0);
        mCommands.SetAlpha(0);
        mCommands.EndTween();
        mTransition = 1;
        if (mMeter)
            mMeter->Hide();
    }
}
