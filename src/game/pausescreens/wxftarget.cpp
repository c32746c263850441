// The wants, fears and aspiration screen (see wxftarget.h).
#include "pausescreens/wxftarget.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "simulator/people/person.h"
#include "simulator/people/wantfear.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/wantsfears.h"

using namespace pausescreens;

namespace {

// Feeds the wants and fears movie its textures, variables and texts from the selected person's
// neighbour record. The constructor registers the names and binds blank shapes, then Refresh fills
// in frames and icons; SetTab, reached through SetVariable, calls Refresh again. Texts are not
// kept: GetLocalizable looks the person up at every question. mTab is shared by the tab icons, the
// fourth text's visibility and the d-pad toggle, and mHelpPage carries the help walk from one
// dialog close to the next.
constexpr u32 kAspirationField = 20;
// Serves both as the highest row of kAspirations and as the row for values outside the table.
constexpr s32 kLastAspiration = 4;

struct AspirationKeys {
    const char* name;
    const char* description;
};
// Indexed directly by the person's aspiration value, so the order of rows matters: value 1 takes
// the wealth row.
constexpr AspirationKeys kAspirations[] = {{"cak_asp_romance", "cak_asp_romance_desc"},
                                           {"cak_asp_wealth", "cak_asp_wealth_desc"},
                                           {"cak_asp_knowledge", "cak_asp_knowledge_desc"},
                                           {"cak_asp_popularity", "cak_asp_popularity_desc"},
                                           {"cak_asp_creativity", "cak_asp_creativity_desc"}};

// Indexed by mHelpPage. ShowHelpPage tests for the last page with a literal 2, so a change in the
// number of pages has to be made there too.
constexpr const char* kHelpBodies[WXFTarget::kHelpPages] = {"wf_help_summary_body", "wf_help_summary2_body",
                                                            "wf_help_body"};

constexpr SoundName kWxfSounds[] = {
    {"WXF_UI_BROWSE_KBD_SAMPLE", 0xCB2FA7CD}, {"WXF_UI_LEVEL_ADJUST_SAMPLE", 0xB837EAF4},
    {"WXF_UI_CANCEL_SAMPLE", 0x2AAFF358},     {"WXF_UI_SELECT_SAMPLE", 0x374BDCEA},
    {"WXF_UI_BACK_SAMPLE", 0x048AE94F},       {"WXF_SndTabChanged", 0x374BDCEA},
    {"WXF_SndError", 0x2AAFF358}};

// One row a slot: the first shape takes the frame, the second the icon.
constexpr const char* kWantShapes[WXFTarget::kWants][2] = {{"WXF_shdr00", "WXF_shdr01"},
                                                           {"WXF_shdr10", "WXF_shdr11"},
                                                           {"WXF_shdr20", "WXF_shdr21"},
                                                           {"WXF_shdr30", "WXF_shdr31"}};
// The same pairs for the fears, indexed by slot minus kWants, since the fears follow the wants in
// the record.
constexpr const char* kFearShapes[WXFTarget::kFears][2] = {
    {"WXF_Fears_shdr00", "WXF_Fears_shdr01"}, {"WXF_Fears_shdr10", "WXF_Fears_shdr11"},
    {"WXF_Fears_shdr20", "WXF_Fears_shdr21"}};
constexpr const char* kWxfTabShapes[3] = {"WXF_TabIcon0", "WXF_TabIcon1", "WXF_TabIcon2"};

constexpr const char* kWxfGetNames[] = {"WXF_exists", "WXF_Aspiration", "WXF_CancelEnabled"};
constexpr const char* kWxfSetNames[] = {"WXF_CANCEL_BUTTON", "WXF_Close_Screen", "WXF_Set_Menu_State",
                                        "WXF_DPAD_LEFT",     "WXF_DPAD_RIGHT",   "WXF_ShowHelp"};
constexpr const char* kWxfTextNames[] = {
    "WXF_Fears_Text",        "WXF_Wants_Text",        "WXF_Icon_Text_0",       "WXF_Icon_Text_1",
    "WXF_Icon_Text_2",       "WXF_Icon_Text_3",       "WXF_Icon_Text_Fears_0", "WXF_Icon_Text_Fears_1",
    "WXF_Icon_Text_Fears_2", "WXF_Aspiration_Text",   "WXF_Aspiration_Label",  "WXF_Aspiration_Description"};

} // namespace

// A player number other than 1 counts as player 0.
WXFTarget::WXFTarget(s32 player) : UITarget(kName), mPlayer(player == 1 ? 1 : 0)
{
    for (const char* name : kWxfGetNames)
        RegisterGet(name);
    for (const char* name : kWxfSetNames)
        RegisterSet(name);
    for (const char* name : kWxfTextNames)
        RegisterLocalizable(name);
    BindTexture(*this, "WXF_sidepanel_backdrop", kBackdrop);
    // The shapes start blank because Refresh leaves them alone when the selected person has no
    // record.
    for (const auto& shapes : kWantShapes)
        for (const char* shape : shapes)
            BindTexture(*this, shape, kBlankTexture);
    for (const auto& shapes : kFearShapes)
        for (const char* shape : shapes)
            BindTexture(*this, shape, kBlankTexture);
    RegisterSounds(*this, kWxfSounds, sizeof kWxfSounds / sizeof kWxfSounds[0]);
    OpenScreen(kScreen, mPlayer);
    Refresh();
    mClaims = std::make_unique<ButtonClaims>(kName);
}

WXFTarget::~WXFTarget()
{
    // The button claims go first, the reverse of the constructor's order.
    mClaims.reset();
    CloseScreen(*this, kScreen);
}

u32 WXFTarget::FrameOf(u32 displayKind)
{
    switch (displayKind) {
    case WantFear::kDisplayOrdinary: return kFrameOrdinary;
    case WantFear::kDisplayPlatinum: return kFramePlatinum;
    case WantFear::kDisplayGold: return kFrameGold;
    case WantFear::kDisplayFear: return kFrameFear;
    default: return 0;
    }
}

// Null without a selected person, without a neighbourhood or when the lookup finds nobody, so
// callers test the result.
Neighbor* WXFTarget::Record() const
{
    Person* person = SelectedPerson(mPlayer);
    return person && gNeighborhood ? gNeighborhood->GetNeighborById(person->GetNeighborId()) : nullptr;
}

// With nobody selected this is 0, which the texts show as the first row, romance.
s32 WXFTarget::Aspiration() const
{
    Person* person = SelectedPerson(mPlayer);
    return person ? person->GetPersonData(kAspirationField) : 0;
}

// The tab icons are bound before the record is looked up, so they follow the tab even without a
// record; the want and fear shapes then keep their last textures.
void WXFTarget::Refresh()
{
    const s32 column = mTab == 0 ? 0 : mTab == 1 ? 1 : 2;
    for (s32 i = 0; i < 3; ++i)
        BindTexture(*this, kWxfTabShapes[i], kTabIcons[column][i]);
    Neighbor* record = Record();
    if (!record)
        return;
    const WantsFears& slots = record->GetWantsFears();
    // Slots 0 to 3 are wants and 4 to 6 fears; slot 5, for instance, goes to the second row of
    // kFearShapes.
    for (s32 slot = 0; slot < kWants + kFears; ++slot) {
        const WantFear* entry = slots.GetSlot(slot);
        const char* const* shapes = slot < kWants ? kWantShapes[slot] : kFearShapes[slot - kWants];
        // An empty slot reads as an ordinary want with the default icon, as the entry answers for itself.
        const WantFear empty;
        const WantFear& shown = entry ? *entry : empty;
        BindTexture(*this, shapes[0], FrameOf(shown.GetDisplayKind()));
        BindTexture(*this, shapes[1], shown.GetIconId());
    }
}

// The tab number is stored unchecked. Values other than 0 and 1 change the tab icons but leave
// both containers as visible as they were.
void WXFTarget::SetTab(s32 tab)
{
    mPreviousTab = mTab;
    mTab = tab;
    if (tab == 0 || tab == 1) {
        mCommands.BeginReflow();
        mCommands.AddId("WXF_Wants_Container", u32(mPlayer));
        mCommands.SetVisible(tab == 0);
        mCommands.AddId("WXF_Fears_Container", u32(mPlayer));
        mCommands.SetVisible(tab == 1);
        mCommands.EndReflow();
    }
    Refresh();
}

// Passing this as listener is what brings the close back to OnHelpDialogClosed. Pages 0 and 1 name
// an "ok" text, the last passes null.
void WXFTarget::ShowHelpPage()
{
    mHelp.Show(mPlayer, "wf_help_title", kHelpBodies[mHelpPage], this, 0, mHelpPage < 2 ? "ok" : nullptr);
}

void WXFTarget::OnHelpDialogClosed(s32 selection)
{
    (void)selection;
    // The selection plays no part, so however a page closes the walk goes on: 0 opens page 1, 1
    // opens page 2, and 2 becomes 3, which resets to 0 and opens nothing.
    ++mHelpPage;
    if (mHelpPage >= u32(kHelpPages)) {
        mHelpPage = 0;
        return;
    }
    ShowHelpPage();
}

char* WXFTarget::GetVariable(const char* name)
{
    if (Is(name, "WXF_exists")) {
        // The movie's question is itself the sign that it has loaded, so this read changes state.
        mLoaded = 1;
        return Answer("loaded");
    }
    if (Is(name, "WXF_Aspiration")) {
        const s32 aspiration = Aspiration();
        // Values above 4 are answered as 0: 4 stays 4, 5 becomes 0.
        return AnswerNumber(aspiration > kLastAspiration ? 0 : aspiration);
    }
    if (Is(name, "WXF_CancelEnabled"))
        return AnswerNumber(mHelp.IsOpen() ? 0 : 1);
    return Answer("");
}

void WXFTarget::SetVariable(const char* name, const char* value)
{
    if (Is(name, "WXF_CANCEL_BUTTON")) {
        ReturnToPause();
    } else if (Is(name, "WXF_Close_Screen")) {
        if (!mHelp.IsOpen())
            ReturnToPause();
    } else if (Is(name, "WXF_Set_Menu_State")) {
        SetTab(Whole(value));
    } else if (Is(name, "WXF_DPAD_LEFT") || Is(name, "WXF_DPAD_RIGHT")) {
        // Both directions do the same, as there are two tabs to toggle: 0 goes to 1, and 1 or any
        // other value goes to 0. It passes through the menu state command, so SetTab does the
        // work.
        SetVariable("WXF_Set_Menu_State", mTab == 0 ? "1" : "0");
    } else if (Is(name, "WXF_ShowHelp")) {
        ShowHelpPage();
    }
}

char16_t* WXFTarget::WantFearText(s32 slot)
{
    // The wants have four texts and the fears three, so the fourth is shown on tab 0 only. This
    // comes before the lookups so that it also happens for an empty slot.
    mCommands.ReflowVisible("WXF_Icon_Text_3", mTab == 0 ? 1 : 0, u32(mPlayer));
    Neighbor* record = Record();
    const WantFear* entry = record ? record->GetWantsFears().GetSlot(slot) : nullptr;
    if (!entry)
        return AnswerWide(u"");
    // A found entry implies a record, so record needs no second test here.
    const std::u16string text = entry->ExpandText(record->GetLivePerson(), false);
    return AnswerWide(text.c_str());
}

char16_t* WXFTarget::GetLocalizable(const char* name)
{
    if (Is(name, "WXF_Fears_Text"))
        return AnswerPDA("header_fears");
    if (Is(name, "WXF_Wants_Text"))
        return AnswerPDA("header_wants");
    if (Is(name, "WXF_Aspiration_Text"))
        return AnswerUI("cak_title_aspirations");
    const s32 aspiration = Aspiration();
    // Any aspiration but the first four reads as creativity.
    const s32 row = aspiration >= 0 && aspiration < kLastAspiration ? aspiration : kLastAspiration;
    // Aspiration 2 takes the knowledge row, while 7 and -1 both take row 4.
    const AspirationKeys& keys = kAspirations[row];
    if (Is(name, "WXF_Aspiration_Label"))
        return AnswerUI(keys.name);
    if (Is(name, "WXF_Aspiration_Description"))
        return AnswerUI(keys.description);
    // Null is tested here because strncmp must not be given it.
    if (name && std::strncmp(name, "WXF_Icon", 8) == 0) {
        for (s32 i = 0; i < kWants; ++i) {
            char known[24];
            std::snprintf(known, sizeof known, "WXF_Icon_Text_%d", int(i));
            if (Is(name, known))
                return WantFearText(i);
        }
        for (s32 j = 0; j < kFears; ++j) {
            char known[24];
            std::snprintf(known, sizeof known, "WXF_Icon_Text_Fears_%d", int(j));
            // Fear texts count from 0 but the record's slots do not: fear 1 is slot 5.
            if (Is(name, known))
                return WantFearText(kWants + j);
        }
        // Any other name that begins with "WXF_Icon" gets the first want's text.
        return WantFearText(0);
    }
    return AnswerWide(u"");
}
