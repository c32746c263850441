// The personality and aspiration screens of create-a-character (see ui/cak/cakpersonal.h).
#include "ui/cak/cakpersonal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cak/cakdispatcher.h"
#include "cak/cakpreview.h"
#include "foundation/refstring.h"
#include "registry/gameregistry.h"
#include "registry/zodiac.h"
#include "ui/cak/cakanswers.h"
#include "ui/framework/registries/uitexthelpers.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace {

// Answers the movie by name for the personality and aspiration screens. The constructor registers
// the names, and the three lookup methods pass a name through `SkipDigit` and match the rest
// against the tables below, whose positions double as trait, sign and aspiration numbers. Trait
// reads come from the current description but trait writes go to `pending`, so a value just
// written is not what a read returns until something copies it across. The aspiration has no such
// middle step and is written straight into the description.
constexpr const char* kPersonalName = "CAKPersonalTarget";

// The position is the trait number that `TraitOf` returns, and it indexes both `personality` and
// `pending`, so the order here must match the description's.
constexpr const char* kTraitNames[CAKPersonalTarget::kTraits] = {
    "CAK_cpr_outgoingVal", "CAK_cpr_niceVal", "CAK_cpr_playfulVal", "CAK_cpr_neatVal", "CAK_cpr_activeVal"};

// The trait texts: the movie's name and the PDA string's key.
constexpr const char* kTraitTexts[][2] = {
    {"CAK_cpr_textSloppy", "personality_1sloppy"},     {"CAK_cpr_textNeat", "personality_1neat"},
    {"CAK_cpr_textShy", "personality_2shy"},           {"CAK_cpr_textOutgoing", "personality_2outgoing"},
    {"CAK_cpr_textLazy", "personality_3lazy"},         {"CAK_cpr_textActive", "personality_3active"},
    {"CAK_cpr_textSerious", "personality_4serious"},   {"CAK_cpr_textPlayful", "personality_4playful"},
    {"CAK_cpr_textGrouchy", "personality_5grouchy"},   {"CAK_cpr_textNice", "personality_5nice"},
};

// Used only to register the names; `GetLocalizable` parses the number at the end instead of
// searching here, so the suffixes must stay plain decimals counted from 0.
constexpr const char* kSignNames[CAKPersonalTarget::kSigns] = {
    "CAK_cpr_signName0", "CAK_cpr_signName1", "CAK_cpr_signName2",  "CAK_cpr_signName3",
    "CAK_cpr_signName4", "CAK_cpr_signName5", "CAK_cpr_signName6",  "CAK_cpr_signName7",
    "CAK_cpr_signName8", "CAK_cpr_signName9", "CAK_cpr_signName10", "CAK_cpr_signName11"};

constexpr const char* kDescriptionNames[CAKPersonalTarget::kAspirations] = {
    "CAK_cap_description0", "CAK_cap_description1", "CAK_cap_description2", "CAK_cap_description3",
    "CAK_cap_description4"};
// Indexed by the number at the end of the description name, so "CAK_cap_description2" gives the
// knowledge text.
constexpr const char* kDescriptionKeys[CAKPersonalTarget::kAspirations] = {
    "cak_asp_romance_desc", "cak_asp_wealth_desc", "cak_asp_knowledge_desc", "cak_asp_popularity_desc",
    "cak_asp_creativity_desc"};

// The position is the animation number added to `kFirstReaction`. The words run in a different
// order from the trait numbers, so a trait number can't be used to index them.
constexpr const char* kAnimationWords[] = {"Sloppy", "Neat",    "Shy",     "Outgoing", "Lazy",
                                           "Active", "Serious", "Playful", "Grouchy",  "Nice"};
// This is also the number of "Active", so a caller of `AnimationOf` can't tell an unknown word
// from that one.
constexpr s32 kOtherWordAnimation = 5;

// The number after `prefix` in `name` (decimal, nothing after it), or -1.
s32 NumberAfter(const char* name, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0)
        return -1;
    // `strtol` would accept leading spaces and a sign, so the first character must be a digit
    // before it is called.
    const char* digits = name + length;
    if (*digits < '0' || *digits > '9')
        return -1;
    char* end = nullptr;
    const long number = std::strtol(digits, &end, 10);
    // Trailing characters reject the whole name: "CAK_cpr_signName11" gives 11 and
    // "CAK_cpr_signName1x" gives -1. The cap of 1000 also rejects the huge value `strtol` returns
    // on overflow, before the narrowing to s32.
    return *end == 0 && number <= 1000 ? s32(number) : -1;
}

char16_t* PDAText(const char* key)
{
    RefWString text;
    CurrentGameRegistry().GetPDAString(text, key);
    // A string that comes back with no length is answered with empty text, not null;
    // `GetLocalizable` keeps null for names it does not know.
    return CakAnswers::Wide(text.Length() ? text.CStr() : u"");
}

s32 TraitOf(const char* name)
{
    for (s32 trait = 0; trait < CAKPersonalTarget::kTraits; ++trait)
        if (std::strcmp(name, kTraitNames[trait]) == 0)
            return trait;
    return -1;
}

} // namespace

// The row is the highlighted aspiration and the column the icon position, which is the same index
// as in `kIconShaderNames`.
const u32 CAKPersonalTarget::kAspirationIcons[kAspirations][kAspirations] = {
    {0x89EF7194, 0x2BF19486, 0xABC26526, 0x580FDB99, 0x06179FA4},
    {0x666BF99E, 0x51FC5379, 0x15308EDB, 0xA62AF7F9, 0x6699A951},
    {0x2908319D, 0xB494CC6E, 0x9F873CFD, 0xA5AC851B, 0xD6C840F1},
    {0xFF390A74, 0x00245F58, 0xDE81A061, 0x6DB72CCE, 0x5821A49A},
    {0xA337A53F, 0xCCC67593, 0xE0A03245, 0x362D6466, 0x1CE6C830},
};

const char* const CAKPersonalTarget::kIconShaderNames[kAspirations] = {
    "CAK_cap_itemShader0", "CAK_cap_itemShader1", "CAK_cap_itemShader2", "CAK_cap_itemShader3",
    "CAK_cap_itemShader4"};

CAKPersonalTarget::CAKPersonalTarget(CAKTarget* screen) : CakSubScreen(kPersonalName, screen, {20, 21})
{
    for (const char* name : kTraitNames) {
        RegisterGet(name);
        RegisterSet(name);
    }
    // Both names can be read and written, but for "CAK_cpr_exportDone" the two directions act on
    // different traits: a read uses the description's, a write the pending ones.
    for (const char* name : {"CAK_cap_aspVal", "CAK_cpr_exportDone"}) {
        RegisterGet(name);
        RegisterSet(name);
    }
    RegisterSet("CAK_cpr_animate");
    for (const char* name : kSignNames)
        RegisterLocalizable(name);
    for (const auto& text : kTraitTexts)
        RegisterLocalizable(text[0]);
    for (const char* name : kDescriptionNames)
        RegisterLocalizable(name);
    RegisterLocalizable("CAK_cap_highScore");
    // The five icon names start on the default shader, so they resolve before the first highlight.
    // They are registered under `kPersonalName`, the group the destructor removes.
    if (registered && shaderRegistry)
        for (const char* name : kIconShaderNames)
            shaderRegistry->RegisterById(name, kDefaultIconShader, kPersonalName, 0);
}

CAKPersonalTarget::~CAKPersonalTarget()
{
    if (registered && shaderRegistry)
        shaderRegistry->UnregisterGroup(kPersonalName);
    UnregisterAll();
}

void CAKPersonalTarget::SendSign(const s8 traits[kTraits]) const
{
    // Room for two digits and the terminator, enough for the signs 1 to 12.
    char sign[3];
    std::snprintf(sign, sizeof sign, "%d", int(ZodiacFromTraitBytes(traits)));
    const char* args[] = {sign};
    UICallRootFunction("cprSetSign", 1, args);
}

s32 CAKPersonalTarget::AnimationOf(const char* word)
{
    for (s32 i = 0; i < s32(sizeof kAnimationWords / sizeof kAnimationWords[0]); ++i)
        if (word && std::strcmp(word, kAnimationWords[i]) == 0)
            return i;
    return kOtherWordAnimation;
}

char* CAKPersonalTarget::GetVariable(const char* name)
{
    const char* bare = CakAnswers::SkipDigit(name);
    const KinDescription* kin = Current();
    const s32 trait = TraitOf(bare);
    if (trait >= 0)
        return CakAnswers::Number(kin ? kin->personality[trait] : 0);
    if (std::strcmp(bare, "CAK_cap_aspVal") == 0)
        return CakAnswers::Number(kin ? kin->aspiration : 0);
    // Reading this name is a trigger more than a question: the sign is worked out from the
    // description's stored traits and sent to the movie, and the answer itself is empty text. With
    // no current person nothing is sent.
    if (std::strcmp(bare, "CAK_cpr_exportDone") == 0) {
        if (kin) {
            s8 traits[kTraits];
            for (s32 t = 0; t < kTraits; ++t)
                traits[t] = s8(kin->personality[t]);
            SendSign(traits);
        }
        return CakAnswers::Text("");
    }
    return nullptr;
}

void CAKPersonalTarget::SetVariable(const char* name, const char* value)
{
    const char* bare = CakAnswers::SkipDigit(name);
    // A null value counts as 0, and so does text that does not start with a number, since `atoi`
    // returns 0 for it.
    const s32 number = value ? std::atoi(value) : 0;
    const s32 trait = TraitOf(bare);
    if (trait >= 0) {
        pending[trait] = s8(number);   // kept as sent: the accept step checks the range
    } else if (std::strcmp(bare, "CAK_cap_aspVal") == 0) {
        if (KinDescription* kin = Current())
            kin->aspiration = u8(number);
    } else if (std::strcmp(bare, "CAK_cpr_exportDone") == 0) {
        // The written value is ignored; the write only asks for the sign of the traits being set.
        SendSign(pending);
    } else if (std::strcmp(bare, "CAK_cpr_animate") == 0) {
        // The preview's reactions are its ten trait animations.
        CakPreviewScene* preview = owner ? dynamic_cast<CakPreviewScene*>(owner->GetPreview()) : nullptr;
        if (preview)
            preview->PlayAnimation(preview->GetIdleTable()[CakPreviewScene::kFirstReaction + u32(AnimationOf(value))]);
    }
}

char16_t* CAKPersonalTarget::GetLocalizable(const char* name)
{
    const char* bare = CakAnswers::SkipDigit(name);
    const s32 sign = NumberAfter(bare, "CAK_cpr_signName");
    // The movie counts signs from 0 and the zodiac keys from 1, so "CAK_cpr_signName0" asks for
    // sign 1. A number past 11 gets empty text.
    if (sign >= 0)
        return sign < kSigns ? PDAText(ZodiacNameKey(sign + 1)) : CakAnswers::Wide(u"");
    for (const auto& text : kTraitTexts)
        if (std::strcmp(bare, text[0]) == 0)
            return PDAText(text[1]);
    const s32 aspiration = NumberAfter(bare, "CAK_cap_description");
    if (aspiration >= 0)
        return aspiration < kAspirations ? CakAnswers::Localized(kDescriptionKeys[aspiration]) : CakAnswers::Wide(u"");
    if (std::strcmp(bare, "CAK_cap_highScore") == 0)
        return CakAnswers::Localized("cak_asp_high");
    return nullptr;
}

void CAKPersonalTarget::OnSubnav(s32, s32 option, s32 change)
{
    // `ShowIcons` indexes its table without a check, so the range test here is what keeps the
    // option within 0 to 4.
    if (change == 0 && option >= 0 && option < kAspirations)
        ShowIcons(option);
}

void CAKPersonalTarget::ShowIcons(s32 aspiration)
{
    if (!registered || !shaderRegistry)
        return;
    // The movie's five names stay the same; only the shader ids behind them change, under the same
    // group as in the constructor.
    for (s32 icon = 0; icon < kAspirations; ++icon)
        shaderRegistry->RegisterById(kIconShaderNames[icon], kAspirationIcons[aspiration][icon], kPersonalName, 0);
}
