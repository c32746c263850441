// The relationships panel (see r2ltarget.h).
#include "pausescreens/r2ltarget.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/e_endian.h"
#include "registry/gameregistry.h"
#include "registry/stringtables.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/people/person.h"
#include "simulator/world/family.h"
#include "simulator/world/houserecon.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"

using namespace pausescreens;

namespace {

// Lists the neighbours the selected person knows, a page of kCells at a time, with details for one
// chosen entry. The constructor builds and sorts mEntries once; after that SetVariable moves the
// page and the cell. FillPage rebinds the cell pictures, and SelectCell copies the chosen entry's
// value, level and description into the members GetLocalizable answers from. mCurrentCell is an
// index into the whole list, not a place on the page. mPreviousPage remembers the page scrolled
// away from, which the "Old" shapes and texts still show.
constexpr s32 kHiddenFamily = 19;   // its members are not listed
// The movie's codes for "R2L_Scroll"; other values are ignored there.
constexpr s32 kScrollLeft = 1;
constexpr s32 kScrollRight = 3;

// One relationship level as shown: the "PDAStrings" key of its text, where null leads to the empty
// text, and the texture of its face.
struct Level {
    const char* key;
    u32         face;
};
// By the level codes of `Neighbor::ClassifyRelationship`: 0, 1 and 5 have no text and no face.
constexpr Level kLevels[] = {{nullptr, kBlankTexture},          {nullptr, kBlankTexture},
                             {"rel_archenemy", 0x6F4A7BFC},    {"rel_enemy", 0xDB74C55A},
                             {"rel_neutral", 0x816BCC00},      {nullptr, kBlankTexture},
                             {"rel_friend", 0x7515FCF3},       {"rel_bestfriend", 0x7FFEE5CC},
                             {"rel_crush", 0x5812DA26},        {"rel_lover", 0x9B8D3041}};
// Taken from the table itself, so the range checks in LevelFace and LevelKey follow when a level
// is added.
constexpr s32 kLevelCount = s32(sizeof kLevels / sizeof kLevels[0]);

constexpr const char* kIconShapes[R2LTarget::kCells] = {"R2L_Icon0", "R2L_Icon1", "R2L_Icon2",
                                                        "R2L_Icon3", "R2L_Icon4", "R2L_Icon5"};
constexpr const char* kFaceShapes[R2LTarget::kCells] = {"R2L_IconFace0", "R2L_IconFace1", "R2L_IconFace2",
                                                        "R2L_IconFace3", "R2L_IconFace4", "R2L_IconFace5"};
constexpr const char* kOldIconShapes[R2LTarget::kCells] = {"R2L_OldIcon0", "R2L_OldIcon1", "R2L_OldIcon2",
                                                           "R2L_OldIcon3", "R2L_OldIcon4", "R2L_OldIcon5"};
constexpr const char* kOldFaceShapes[R2LTarget::kCells] = {"R2L_OldIconFace0", "R2L_OldIconFace1",
                                                           "R2L_OldIconFace2", "R2L_OldIconFace3",
                                                           "R2L_OldIconFace4", "R2L_OldIconFace5"};

constexpr SoundName kR2lSounds[] = {{"R2L_SndBrowse", R2LTarget::kSoundBrowse},
                                    {"R2L_SndCancel", R2LTarget::kSoundCancel}};
constexpr const char* kR2lGetNames[] = {"R2L_exists", "R2L_CancelEnabled", "R2L_ShowArrowL", "R2L_ShowArrowR",
                                        "R2L_ShowRelationshipIcon"};
constexpr const char* kR2lSetNames[] = {"R2L_CurrCell", "R2L_Scroll", "R2L_Cancel", "R2L_ShowHelp"};
constexpr const char* kR2lTextNames[] = {
    "R2L_FullName",     "R2L_Description",  "R2L_RelationshipValue", "R2L_RelationshipLevel", "R2L_Title",
    "R2L_IconText0",    "R2L_IconText1",    "R2L_IconText2",         "R2L_IconText3",         "R2L_IconText4",
    "R2L_IconText5",    "R2L_OldIconText0", "R2L_OldIconText1",      "R2L_OldIconText2",      "R2L_OldIconText3",
    "R2L_OldIconText4", "R2L_OldIconText5"};

// "<prefix><digit>" with a cell digit: the cell, else -1.
s32 CellOf(const char* name, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    // The last test turns away longer numbers: "R2L_IconText4" gives 4, but "R2L_IconText12" gives
    // -1 because a character follows the digit. Each test runs only if the one before it passed,
    // so nothing past the terminator is read.
    if (std::strncmp(name, prefix, length) != 0 || name[length] < '0' || name[length] >= '0' + R2LTarget::kCells ||
        name[length + 1] != 0)
        return -1;
    return name[length] - '0';
}

// A word of the person's "RelationshipTable" record (0 without one).
u32 SpecialWord(u32 personId, u32 word)
{
    const u8* record = CurrentGameRegistry().FindRelationship(personId);
    // The record is a run of big-endian 32-bit words, so word 3 starts at byte 12.
    return record ? EBE::Read32(record + 4 * word) : 0;
}

bool IsBefore(const RefWString& a, const RefWString& b)
{
    // Compares unit by unit without regard to language or case: "Zoe" comes before "adam", and a
    // name comes before a longer one that starts with it.
    return std::lexicographical_compare(a.CStr(), a.CStr() + a.Length(), b.CStr(), b.CStr() + b.Length());
}

} // namespace

// The order matters: mPlayer must be set before OpenScreen and BuildList use it, and the list must
// exist before FillPage draws from it.
R2LTarget::R2LTarget(s32 player) : UITarget(kName)
{
    for (const char* name : kR2lGetNames)
        RegisterGet(name);
    for (const char* name : kR2lSetNames)
        RegisterSet(name);
    for (const char* name : kR2lTextNames)
        RegisterLocalizable(name);
    RegisterSounds(*this, kR2lSounds, sizeof kR2lSounds / sizeof kR2lSounds[0]);
    mPlayer = player == 1 ? 1 : 0;
    mSummaryOpen = 0;
    OpenScreen(kScreen, mPlayer);
    BuildList();
    FillPage();
}

R2LTarget::~R2LTarget() { CloseScreen(*this, kScreen); }

// Takes any number, so the -1 that Classify returns for an unknown level ends as the blank face.
u32 R2LTarget::LevelFace(s32 level) { return level >= 0 && level < kLevelCount ? kLevels[level].face : kBlankTexture; }

const char* R2LTarget::LevelKey(s32 level) { return level >= 0 && level < kLevelCount ? kLevels[level].key : nullptr; }

// ---- The list ---------------------------------------------------------------------------------------------

void R2LTarget::BuildList()
{
    mEntries.clear();
    WorldObjectImpl* selection = Selection(mPlayer);
    // Without a selection the list stays empty, and the name and description then answer with the
    // "rel_none" texts.
    if (!selection)
        return;
    const ObjectType* type = selection->GetObjectType();
    const u32 personId = type ? type->GetTypeId() : 0;
    std::vector<Neighbor*> known;
    HouseRecon::CollectKnownNeighbors(mPlayer, personId, known);
    // This can be null although neighbours were collected. The entries are still listed, but no
    // value or marriage is read for them and Classify gives -1.
    mViewer = gNeighborhood ? gNeighborhood->FindNeighborByPersonId(personId) : nullptr;
    const Family* hidden = gNeighborhood ? gNeighborhood->GetFamilyByNumber(kHiddenFamily) : nullptr;
    for (Neighbor* neighbor : known) {
        if (hidden && hidden->HasMember(neighbor->GetPersonId()))
            continue;
        Entry entry;
        entry.personId = neighbor->GetPersonId();
        entry.neighbor = neighbor;
        if (mViewer) {
            s32 daily = 0;
            // The value shown is the daily one, delivered through the second argument; the
            // returned result is not used.
            mViewer->GetRelationshipTo(neighbor, daily);
            entry.value = daily;
            entry.married = mViewer->HasRelationshipFlag(neighbor->GetId()) ? 1 : 0;
        }
        if (const ObjectType* listed = neighbor->GetPersonType()) {
            entry.firstName = listed->GetNameString();
            entry.lastName = listed->GetAltNameString();
        }
        mEntries.push_back(entry);
    }
    // Orders by first name, then last name; people with the same full name keep the order they
    // were collected in. The second test is needed for a consistent order: without it "Bob A"
    // would count as before "Ann Z" by last name while "Ann Z" is before "Bob A" by first name,
    // and the sort's result would be undefined.
    std::stable_sort(mEntries.begin(), mEntries.end(), [](const Entry& a, const Entry& b) {
        if (IsBefore(a.firstName, b.firstName))
            return true;
        if (IsBefore(b.firstName, a.firstName))
            return false;
        return IsBefore(a.lastName, b.lastName);
    });
    // Must follow the sort, as SelectCell copies from whichever entry stands at index 0 now.
    if (!mEntries.empty())
        SelectCell(0);
}

s32 R2LTarget::Classify(const Entry& entry) const
{
    // -1 means that no level could be worked out, which SelectCell treats apart from the codes
    // that merely have no face.
    return mViewer && entry.neighbor ? mViewer->ClassifyRelationship(entry.neighbor) : -1;
}

void R2LTarget::FillCells(s32 page, const char* const* icons, const char* const* faces, bool marriage)
{
    for (s32 cell = 0; cell < kCells; ++cell) {
        const s32 index = page * kCells + cell;
        // A short last page ends here. The shapes after it are not touched, so they stay blank
        // only because FillPage blanks every cell first.
        if (index >= GetEntryCount())
            break;
        const Entry& entry = mEntries[size_t(index)];
        // Only special people have a cell picture: their record's small picture.
        const u32 icon = SpecialWord(entry.personId, StringTables::kRelationshipIcon);
        BindTexture(*this, icons[cell], icon != 0 ? icon : kBlankTexture);
        // In a cell the marriage picture replaces the level's face. The previous page is filled
        // with `marriage` false and shows the level's face for married entries too.
        BindTexture(*this, faces[cell], marriage && entry.married ? kMarriageTexture : LevelFace(Classify(entry)));
    }
}

void R2LTarget::FillPage()
{
    for (s32 cell = 0; cell < kCells; ++cell)
        for (const char* shape : {kIconShapes[cell], kFaceShapes[cell], kOldIconShapes[cell], kOldFaceShapes[cell]})
            BindTexture(*this, shape, kBlankTexture);
    if (mEntries.empty())
        return;
    FillCells(mCurrentPage, kIconShapes, kFaceShapes, true);
    // -1 means nothing has been scrolled yet, so the "Old" shapes keep the blank picture.
    if (mPreviousPage != -1)
        FillCells(mPreviousPage, kOldIconShapes, kOldFaceShapes, false);
}

void R2LTarget::SelectCell(s32 index)
{
    // Stored before the check, so an index without an entry is kept as well; the movie's later
    // questions then find no valid cell.
    mCurrentCell = index;
    if (!ValidCell()) {
        BindTexture(*this, "R2L_RelationshipLevelIcon", kBlankTexture);
        BindTexture(*this, "R2L_RelationshipLevelMarriageIcon", kBlankTexture);
        BindTexture(*this, "R2L_Person2D", kBlankTexture);
        return;
    }
    const Entry& entry = mEntries[size_t(index)];
    // Cleared first so that the text of the entry selected before cannot remain. A person without
    // a description gets a single space.
    mDescription = RefWString();
    if (!CurrentGameRegistry().Tables().GetRelationshipDescription(entry.personId, mDescription))
        mDescription = u" ";
    mValue = entry.value;
    mLevel = Classify(entry);
    if (mLevel == -1) {
        BindTexture(*this, "R2L_RelationshipLevelIcon", kBlankTexture);
        BindTexture(*this, "R2L_RelationshipLevelMarriageIcon", kBlankTexture);
    } else {
        BindTexture(*this, "R2L_RelationshipLevelIcon", LevelFace(mLevel));
        // Here the marriage picture has a shape of its own beside the level's face, unlike in the
        // cells, where one shape serves for both.
        BindTexture(*this, "R2L_RelationshipLevelMarriageIcon", entry.married ? kMarriageTexture : kBlankTexture);
    }
    const u32 portrait = SpecialWord(entry.personId, StringTables::kRelationshipPortrait);
    BindTexture(*this, "R2L_Person2D", portrait != 0 ? portrait : kBlankTexture);
}

// ---- Help -------------------------------------------------------------------------------------------------

void R2LTarget::ShowHelp()
{
    mSummary.number_of_selections = 1;
    mSummary.preselection = 0;
    mSummary.mode = 3;
    mSummary.continueType = 0;
    mSummary.firstFlag = 1;
    mSummary.autoCloseEnabled = 1;
    mSummary.cancelAllowed = 1;
    mSummary.selectButtonMode = 0;
    // Player one is passed as 1 and player two as 2, so the value is not the player index itself.
    mSummary.answeringPlayers = mPlayer == 1 ? 2 : 1;
    PDAText(mSummary.bodyText, "rel_help_summary_body");
    PDAText(mSummary.titleText, "rel_help_title");
    UIText(mSummary.selectionText[0], "ok");
    mSummary.selectionText[1] = RefWString();
    mSummary.selectionText[2] = RefWString();
    mSummary.selectionCallback.Bind(this, &R2LTarget::OnSummarySelection);
    mSummary.shownCallback.Bind(this, &R2LTarget::OnSummaryShown);
    mSummary.DialogClosedCallback.Bind(this, &R2LTarget::OnSummaryClosed);
    // Set before ShowDialog, so that a callback arriving during that call is not overwritten. The
    // flag lasts until the first of the three callbacks, and while it is set "R2L_Cancel" does
    // nothing.
    mSummaryOpen = 1;
    mSummary.ShowDialog();
}

void R2LTarget::OnSummarySelection(s32 selection)
{
    mSummaryOpen = 0;
    // The summary's only selection, "ok", leads on to the full help; any other number just clears
    // the flag.
    if (selection == 0)
        mHelp.ShowByKey(mPlayer, "rel_help", this, 0, nullptr);
}

void R2LTarget::OnSummaryShown() { mSummaryOpen = 0; }

void R2LTarget::OnSummaryClosed() { mSummaryOpen = 0; }

// ---- The movie's names ------------------------------------------------------------------------------------

char* R2LTarget::GetVariable(const char* name)
{
    const char* bare = StripDigit(name);
    if (Is(bare, "R2L_exists")) {
        mLoaded = 1;
        return Answer("loaded");
    }
    // Uses the same condition as "R2L_Cancel" in SetVariable, so what the movie is told agrees
    // with what the button does. Change both together.
    if (Is(bare, "R2L_CancelEnabled"))
        return AnswerNumber(mHelp.IsOpen() || mSummaryOpen ? 0 : 1);
    if (Is(bare, "R2L_ShowArrowL"))
        return Answer(mCurrentPage > 0 ? "1" : "0");
    // Counts the entries beyond this page. With 6 cells and 13 entries, page 1 gives 13 - 12 = 1
    // and the arrow shows; with 12 entries it gives 0 and the arrow is hidden.
    if (Is(bare, "R2L_ShowArrowR"))
        return Answer(GetEntryCount() - (mCurrentPage + 1) * kCells > 0 ? "1" : "0");
    if (Is(bare, "R2L_ShowRelationshipIcon"))
        return Answer(ValidCell() ? "1" : "0");
    return Answer("");
}

void R2LTarget::SetVariable(const char* name, const char* value)
{
    const char* bare = StripDigit(name);
    if (Is(bare, "R2L_CurrCell")) {
        const s32 cell = Whole(value);
        // The cell is checked against the page before the page's offset is added; otherwise a 6 on
        // page 0 would select the first entry of page 1.
        if (cell >= 0 && cell < kCells)
            SelectCell(mCurrentPage * kCells + cell);
    } else if (Is(bare, "R2L_Scroll")) {
        const s32 direction = Whole(value);
        if (direction == kScrollLeft && mCurrentPage > 0) {
            // The old page is noted before the number changes, because FillPage draws both pages
            // from these two members.
            mPreviousPage = mCurrentPage;
            --mCurrentPage;
            FillPage();
            SelectCell(mCurrentCell - kCells);
        } else if (direction == kScrollRight && GetEntryCount() - (mCurrentPage + 1) * kCells > 0) {
            mPreviousPage = mCurrentPage;
            ++mCurrentPage;
            FillPage();
            // Keeps the same place on the new page, which may lie past the end of the list: with 6
            // cells and 8 entries, cell 4 becomes 10, and SelectCell then blanks the detail
            // pictures.
            SelectCell(mCurrentCell + kCells);
        }
    } else if (Is(bare, "R2L_Cancel")) {
        if (!mHelp.IsOpen() && !mSummaryOpen)
            ReturnToPause();
    } else if (Is(bare, "R2L_ShowHelp")) {
        ShowHelp();
    }
}

char16_t* R2LTarget::EntryValue(s32 index)
{
    // A place without an entry answers null rather than the empty text, as happens for the unused
    // cells of a short last page.
    return index >= 0 && index < GetEntryCount() ? AnswerNumberText(mEntries[size_t(index)].value) : nullptr;
}

char16_t* R2LTarget::GetLocalizable(const char* name)
{
    const char* bare = StripDigit(name);
    if (Is(bare, "R2L_FullName")) {
        // Tested before ValidCell, since an empty list has no valid cell and the "rel_none_name"
        // text would otherwise not be reached.
        if (mEntries.empty())
            return AnswerPDA("rel_none_name");
        if (!ValidCell())
            return nullptr;
        const Entry& entry = mEntries[size_t(mCurrentCell)];
        RefWString text = entry.firstName;
        text += u" ";
        text += entry.lastName;
        return AnswerText(text);
    }
    if (Is(bare, "R2L_Description")) {
        if (mEntries.empty())
            return AnswerPDA("rel_none_desc");
        return ValidCell() ? AnswerText(mDescription) : nullptr;
    }
    // Without a valid cell this answers the empty text, while the name, description and level
    // answer null.
    if (Is(bare, "R2L_RelationshipValue"))
        return ValidCell() ? AnswerNumberText(mValue) : AnswerWide(u"");
    if (Is(bare, "R2L_RelationshipLevel")) {
        if (!ValidCell())
            return nullptr;
        const char* key = LevelKey(mLevel);
        // Levels 0, 1 and 5 and an unknown level have no key, so they show the empty text.
        return key ? AnswerPDA(key) : AnswerWide(u"");
    }
    if (Is(bare, "R2L_Title"))
        return AnswerPDA("header_relationships");
    if (s32 cell = CellOf(bare, "R2L_IconText"); cell >= 0)
        return EntryValue(mCurrentPage * kCells + cell);
    // Before the first scroll there is no previous page, and without the test for -1 the index
    // would be worked out from page -1.
    if (s32 cell = CellOf(bare, "R2L_OldIconText"); cell >= 0)
        return mPreviousPage == -1 ? nullptr : EntryValue(mPreviousPage * kCells + cell);
    return AnswerWide(u"");
}
