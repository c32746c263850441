// The reputation title texts of a player (see reptitle.h).
#include "hud/reptitle.h"

#include "base/e_endian.h"
#include "registry/gameregistry.h"
#include "registry/stringtables.h"
#include "simulator/people/person.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"

namespace RepTitle {
namespace {

// Words of a "RepTitleTable" record.
constexpr u32 kThresholdWord = 0;
constexpr u32 kLevelWord     = 1;
constexpr u32 kTitleWord     = 2;
constexpr u32 kThresholdAWord = 3;
constexpr u32 kTitleAWord    = 4;
constexpr u32 kThresholdCWord = 5;
constexpr u32 kTitleCWord    = 6;

// The text word of each field selector.
constexpr u32 kFieldWords[] = {kTitleWord, kTitleAWord, kTitleCWord, kLevelWord};

// Words are four bytes apart, so word 5 is read at byte 20. The record must not be null.
u32 Word(const u8* record, u32 word) { return EBE::Read32(record + 4 * word); }

// A neighbour comes back only when both globals are set, so a caller that got one may use the
// registry without a check of its own.
const Neighbor* NeighborOfPlayer(s32 player)
{
    if (!gGameRegistry || !gNeighborhood)
        return nullptr;
    WorldObjectImpl* selection = gGameRegistry->GetPlayerSelection(player > 1 ? 0 : player);
    const Person* person = selection ? PersonFacetOf(selection) : nullptr;
    return person ? gNeighborhood->GetNeighborById(person->GetNeighborId()) : nullptr;
}

// The record for the player's neighbour's reputation, or null.
const u8* RecordOfPlayer(s32 player, const Neighbor** neighbor = nullptr)
{
    const Neighbor* found = NeighborOfPlayer(player);
    if (neighbor)
        *neighbor = found;
    return found ? gGameRegistry->FindRepTitle(u32(found->GetRelationshipScore())) : nullptr;
}

// The record holds no text itself: the word is the id under which the UI text table is read.
RefWString TextOfWord(const u8* record, u32 word)
{
    RefWString text;
    StringTables tables = gGameRegistry->Tables();
    tables.ReadText(tables.UIText(), Word(record, word), text);
    return text;
}

// What every text gives without a record of the player: reputation 0's title, else "ok".
RefWString Fallback()
{
    RefWString text;
    if (!gGameRegistry)
        return text;
    // The title word is used whichever field was asked for, so a request for the level gets a
    // title here.
    if (const u8* record = gGameRegistry->FindRepTitle(0))
        return TextOfWord(record, kTitleWord);
    gGameRegistry->GetUIString(text, "ok");
    return text;
}

} // namespace

u32 GetThreshold(s32 player)
{
    if (const u8* record = RecordOfPlayer(player))
        return Word(record, kThresholdWord);
    const u8* zero = gGameRegistry ? gGameRegistry->FindRepTitle(0) : nullptr;
    return zero ? Word(zero, kThresholdWord) : 0;
}

RefWString GetField(s32 player, s32 field)
{
    const u8* record = RecordOfPlayer(player);
    // The range check guards the index into kFieldWords, whose entries stand in the order of the
    // Field values: kLevel is 3, and entry 3 is word 1.
    if (!record || field < kTitle || field > kLevel)
        return Fallback();
    return TextOfWord(record, kFieldWords[field]);
}

RefWString GetTitleText(s32 player) { return GetField(player, kTitle); }
RefWString GetTitleTextA(s32 player) { return GetField(player, kTitleA); }
RefWString GetTitleTextC(s32 player) { return GetField(player, kTitleC); }
RefWString GetLevelText(s32 player) { return GetField(player, kLevel); }

s32 ChooseTitle(s32 a, s32 c, u32 thresholdA, u32 thresholdC)
{
    // Both sides are widened to 64 bits because comparing s32 with u32 directly would turn a count
    // of -1 into 4294967295.
    const bool passA = thresholdA != 0 && s64(a) >= s64(thresholdA);
    const bool passC = thresholdC != 0 && s64(c) >= s64(thresholdC);
    // Counts 12 and 25 against thresholds 10 and 20 pass by 2 and 5, so title C is chosen.
    if (passA && passC)
        return s64(a) - s64(thresholdA) > s64(c) - s64(thresholdC) ? kTitleA : kTitleC;
    return passA ? kTitleA : passC ? kTitleC : kTitle;
}

RefWString GetTitleTextForPerson(s32 player)
{
    const Neighbor* neighbor = nullptr;
    const u8* record = RecordOfPlayer(player, &neighbor);
    // A record implies that neighbor was set, since RecordOfPlayer looks for one only after
    // finding the neighbour. The counts below rely on it.
    if (!record)
        return Fallback();
    const s32 field = ChooseTitle(neighbor->GetHighClassCount(), neighbor->GetClassTwoCount(),
                                  Word(record, kThresholdAWord), Word(record, kThresholdCWord));
    // The choice is a Field value, not a word index: kTitleC is 2 and maps to word 6.
    return TextOfWord(record, kFieldWords[field]);
}

} // namespace RepTitle
