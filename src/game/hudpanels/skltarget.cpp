// The skills panel (see skltarget.h).
#include "hudpanels/skltarget.h"

#include <cstdio>
#include <cstring>

#include "hudpanels/panelhost.h"
#include "hudpanels/panelsupport.h"
#include "simulator/people/person.h"
#include "text/e_log.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/registries/uitexthelpers.h"
#include "ui/framework/targets/uishaderregistry.h"

// Shows a person's skill values and highlights the ones that change. Refresh compares the person's
// data with the cached mValue and asks the movie to read a text again; the movie then calls
// GetLocalizable, which formats the number and updates the same cache. Update runs the fades of
// the panel and its text column, and SetVariable receives the callbacks that end them. Neither
// Refresh nor Update sends anything until GetVariable has answered the movie's first question.
// This table maps a skill slot to its index in the person's data, so its order must match the
// movie's slots.
const u32 SKLTarget::kSkillFields[kSkills] = {10, 12, 11, 17, 18, 15, 9};

namespace {

using hudpanels::kNameBytes;
using hudpanels::kPlayers;

constexpr s32 kDividers = 2 * SKLTarget::kSkills;

// Every registered name with its player digit, formatted once: the registries keep the pointers.
struct SklNames {
    char target[kNameBytes];
    char exists[kNameBytes];
    char callbacks[4][kNameBytes];
    char skills[SKLTarget::kSkills][kNameBytes];
    char backdrop[kNameBytes];
    char textBackgrounds[SKLTarget::kSkills][kNameBytes];
    char dividers[kDividers][kNameBytes];
};

const SklNames& SklNamesOf(s32 player)
{
    // The names of both players are formatted on the first call. They live in static storage
    // because the base class needs the target name before any member of the panel exists.
    static SklNames names[kPlayers];
    static bool made = false;
    if (!made) {
        for (s32 p = 0; p < kPlayers; ++p) {
            SklNames& n = names[p];
            hudpanels::FormatPlayerName(n.target, p, "SKLTarget", 0);
            hudpanels::FormatPlayerName(n.exists, p, "SKL_exists", 0);
            const char* callbacks[4] = {"SKL_show_callback", "SKL_hide_callback", "SKL_text_show_callback",
                                        "SKL_text_hide_callback"};
            for (s32 i = 0; i < 4; ++i)
                hudpanels::FormatPlayerName(n.callbacks[i], p, callbacks[i], 0);
            hudpanels::FormatPlayerName(n.backdrop, p, "SKL_sidepanel_backdrop", 0);
            for (s32 i = 0; i < SKLTarget::kSkills; ++i) {
                hudpanels::FormatPlayerName(n.skills[i], p, "skill%d_SKL", i);
                hudpanels::FormatPlayerName(n.textBackgrounds[i], p, "SKL_textBG%d", i);
                // Each skill owns two neighbouring slots: skill 3 takes 6 and 7, named
                // "SKL_divider3a" and "SKL_divider3b" after the digit.
                hudpanels::FormatPlayerName(n.dividers[2 * i], p, "SKL_divider%da", i);
                hudpanels::FormatPlayerName(n.dividers[2 * i + 1], p, "SKL_divider%db", i);
            }
        }
        made = true;
    }
    return names[player != 0 ? 1 : 0];
}

} // namespace

SKLTarget::SKLTarget(s32 player) : UITarget(SklNamesOf(player).target), mPlayer(player != 0 ? 1 : 0)
{
    const SklNames& names = SklNamesOf(mPlayer);
    RegisterUpdate(kUpdatePriority);
    RegisterGet(names.exists);
    for (const char* name : names.callbacks)
        RegisterSet(name);
    for (const char* name : names.skills)
        RegisterLocalizable(name);
    if (shaderRegistry) {
        // The target's name serves as the group, which lets the destructor remove these shaders
        // with one call.
        shaderRegistry->RegisterById(names.backdrop, kBackdropImage, GetName(), 0);
        for (const char* name : names.textBackgrounds)
            shaderRegistry->RegisterById(name, kTextBackgroundImage, GetName(), 0);
        for (const char* name : names.dividers)
            shaderRegistry->RegisterById(name, kDividerImage, GetName(), 0);
    }
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreens[mPlayer], 0);
}

SKLTarget::~SKLTarget()
{
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->UnloadScreen(kScreens[mPlayer]);
    if (shaderRegistry)
        shaderRegistry->UnregisterGroup(GetName());
    UnregisterAll();
}

// ---- The movie's names ----

char* SKLTarget::GetVariable(const char* name)
{
    // The name must not be null, since StripDigit hands null on to strcmp.
    if (std::strcmp(hudpanels::StripDigit(name), "SKL_exists") != 0)
        return hudpanels::Answer("");
    mLoaded = 1;
    return hudpanels::Answer("loaded");
}

void SKLTarget::SetVariable(const char* name, const char* value)
{
    (void)value;
    const char* bare = hudpanels::StripDigit(name);
    const u32 p = u32(mPlayer);
    if (std::strcmp(bare, "SKL_show_callback") == 0) {
        mTransition = 0;
    } else if (std::strcmp(bare, "SKL_hide_callback") == 0) {
        mTransition = 0;
        // The element stays visible during the fade and is hidden here, at its end. With mVisible
        // cleared, Update can show the panel again if it is wanted by then.
        mCommands.ReflowVisible("SKL", 0, p);
        mVisible = 0;
    } else if (std::strcmp(bare, "SKL_text_show_callback") == 0) {
        mTextTransition = 0;
        mTextVisible = 1;
    } else if (std::strcmp(bare, "SKL_text_hide_callback") == 0) {
        mCommands.ReflowVisible("SKL_short_text_container", 0, p);
        mTextVisible = 0;
        mTextTransition = 0;
    }
}

char16_t* SKLTarget::GetLocalizable(const char* name)
{
    const char* bare = hudpanels::StripDigit(name);
    s32 slot = -1;
    // Accepts one digit below kSkills followed by exactly "_SKL": "0skill3_SKL" loses its player
    // digit and gives slot 3. Anything else leaves the slot at -1 and is answered with empty text.
    if (std::strncmp(bare, "skill", 5) == 0 && bare[5] >= '0' && bare[5] < '0' + kSkills &&
        std::strcmp(bare + 6, "_SKL") == 0)
        slot = bare[5] - '0';
    WorldObjectImpl* person = hudpanels::Selection(mPlayer);
    if (slot < 0 || !hudpanels::PersonOf(person))
        return hudpanels::AnswerWide(u"");
    // Caching the value here means Refresh no longer sees it as a change. The field holds
    // hundredths and the division drops the rest, so 350 is shown as 3.
    mValue[slot] = FieldOf(person, slot);
    char16_t text[16];
    UIFormatNumber(mValue[slot] / 100, text);
    return hudpanels::AnswerWide(text);
}

// ---- Per frame ----

void SKLTarget::Update()
{
    if (!mLoaded)
        return;
    const u32 p = u32(mPlayer);
    // While a fade runs, a new wish is left waiting; Update compares the wanted and visible states
    // again once the callback has cleared mTransition.
    if (!mTransition) {
        if (mWanted && !mVisible) {
            mCommands.BeginReflow();
            mCommands.AddId("SKL", p);
            mCommands.SetVisible(true);
            if (mPlayer == 1)
                mCommands.SetX(kPlayerTwoX);
            mCommands.EndReflow();
            mCommands.BeginTween("SKL", kTweenTime, 0, "SKL_show_callback", p);
            mCommands.SetAlpha(255);
            mCommands.EndTween();
            // Set at the start of the fade in, but on the way out cleared only by the hide
            // callback, so the flag covers both fades.
            mVisible = 1;
            mTransition = 1;
            ELog("HUD: player %d skills shown\n", mPlayer);
        } else if (!mWanted && mVisible) {
            mCommands.BeginTween("SKL", kTweenTime, 0, "SKL_hide_callback", p);
            mCommands.SetAlpha(0);
            mCommands.EndTween();
            mTransition = 1;
        }
    }
    // The text column has its own transition flag and can fade while the panel is fading too. Its
    // visible flag changes only in the callbacks.
    if (mTextWanted != mTextVisible && !mTextTransition) {
        if (mTextWanted) {
            mCommands.ReflowVisible("SKL_short_text_container", 1, p);
            mCommands.BeginTween("SKL_short_text_container", kTweenTime, 0, "SKL_text_show_callback", p);
            mCommands.SetAlpha(255);
        } else {
            mCommands.BeginTween("SKL_short_text_container", kTweenTime, 0, "SKL_text_hide_callback", p);
            mCommands.SetAlpha(0);
        }
        mCommands.EndTween();
        mTextTransition = 1;
    }
}

s32 SKLTarget::FieldOf(WorldObjectImpl* person, s32 slot) const
{
    Person* facet = hudpanels::PersonOf(person);
    return facet ? facet->GetPersonData(kSkillFields[slot]) : 0;
}

void SKLTarget::SetSkillNotice(s32 state)
{
    if (gHUDPanelHost)
        gHUDPanelHost->SetSkillNotice(mPlayer, state);
}

void SKLTarget::Refresh()
{
    if (!mLoaded)
        return;
    const u32 p = u32(mPlayer);
    WorldObjectImpl* person = hudpanels::Selection(mPlayer);
    char id[kNameBytes];
    // A change of person takes over the new values without highlighting them, since the difference
    // is no skill gain. Running highlights are put back to "a0" and the notice on the mode panel
    // is cleared.
    if (person != mPerson) {
        mPerson = person;
        if (!hudpanels::PersonOf(person))
            return;
        mCommands.BeginReflow();
        for (s32 i = 0; i < kSkills; ++i) {
            mValue[i] = FieldOf(person, i);
            hudpanels::FormatSlotName(id, "SKL_text%d", i);
            mCommands.AddId(id, p);
            mCommands.SetFont(14);   // the movie reads the text again
            hudpanels::FormatSlotName(id, "SKL_swf%d", i);
            mCommands.AddId(id, p);
            mCommands.SetMovieAnimation("a0");
            mHighlight[i] = 0;
        }
        mCommands.EndReflow();
        SetSkillNotice(0);
        return;
    }
    if (!hudpanels::PersonOf(person))
        return;
    for (s32 i = 0; i < kSkills; ++i) {
        const s32 field = FieldOf(person, i);
        // Raw values are compared, so a rise from 310 to 340 starts the highlight although the
        // number shown stays 3.
        if (field == mValue[i])
            continue;
        mCommands.BeginReflow();
        hudpanels::FormatSlotName(id, "SKL_text%d", i);
        mCommands.AddId(id, p);
        mCommands.SetFont(14);
        // A clip that is already running is not started again; a further change only renews its
        // countdown below.
        if (mHighlight[i] == 0) {
            hudpanels::FormatSlotName(id, "SKL_swf%d", i);
            mCommands.AddId(id, p);
            mCommands.SetMovieAnimation("highlight");
        }
        mCommands.EndReflow();
        mValue[i] = field;
        mHighlight[i] = kHighlightFrames;
        // The notice is raised only while the panel is not wanted, when the player would not see
        // the highlight itself.
        if (!mWanted)
            SetSkillNotice(1);
    }
    bool ended = false;
    bool running = false;
    for (s32 i = 0; i < kSkills; ++i) {
        if (mHighlight[i] == 0)
            continue;
        // A highlight set above is counted down in the same call, so its first refresh already
        // uses one of the kHighlightFrames.
        if (--mHighlight[i] == 0) {
            hudpanels::FormatSlotName(id, "SKL_swf%d", i);
            mCommands.ReflowMovieAnimation(id, "a0", p);
            ended = true;
        } else {
            running = true;
        }
    }
    // The notice goes out with the last highlight. If skill 2 ends while skill 5 still runs, it
    // stays until skill 5 ends too.
    if (ended && !running)
        SetSkillNotice(0);
}
