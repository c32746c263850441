// The handheld's relationships application (`RELTarget`, "RELTarget", application 3): everybody the player's
// selected person has a relationship with, six to a page. Each cell shows a picture, a colour code of the
// relationship value and the value; the selected entry shows its two names, a description and a large picture,
// and publishes its value as "Object_Value" ("Object_ValueP2" for player 1).
//
// The list is built once, when the screen is made, from the neighbours the person knows (HouseRecon's
// order), leaving out the members of family 19. Entry k is found by following the links k times from the
// first (k below 1 gives the first; past the end gives none). Colour codes: above 33 gives 0, below -34 gives
// 2, otherwise 1 (also 1 for a missing entry).
//
// Pictures: a person of the "RelationshipTable" shows that record's icon in a cell and its large picture
// (when it names one) as the big picture; anyone else the type's thumbnail, or the default picture
// 0x397197D0. Cells are the shader names "0REL_Item_0" .. "0REL_Item_5" ("1REL_..." for player 1), their
// values the UI variables "Item_Count00" .. "Item_Count05" ("...P2"); a cell without an entry shows the
// default picture and keeps its value. Every name is registered with the player digit in front.
//
// Construction compacts the root, main, resource, audio and virtual-memory heaps; destruction compacts all
// thirteen and advances the heap epoch. Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "pda/screen/pdascreen.h"

class ERShader;
class Neighbor;

class RELTarget : public PDAScreen {
public:
    static constexpr s32 kApplicationId = 3;
    static constexpr s32 kCells = 6;
    static constexpr u32 kDefaultPicture = 0x397197D0;
    static constexpr s32 kLeftOutFamily = 19;

    struct Entry {
        Entry*     previous = nullptr;
        Entry*     next = nullptr;
        u32        personId = 0;
        Neighbor*  neighbor = nullptr;   // not owned
        ERShader*  picture = nullptr;    // one reference, or null
        RefWString firstName;
        RefWString lastName;
        s32        value = 0;
    };

    explicit RELTarget(s32 player);
    ~RELTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;

    static s32 ColourCode(const Entry* entry);

    s32          GetCount() const { return mCount; }
    s32          GetPage() const { return mPage; }
    s32          GetCurrentItem() const { return mCurrentItem; }
    const Entry* GetEntry(s32 k) const;
    using PDAScreen::GetButtonFilter;
    const RefWString& GetDescription() const { return mDescription; }

private:
    void BuildList();
    void FillPage(s32 first);
    void Select(s32 index);
    void Append(Entry* entry);
    void DestroyList();
    Entry* At(s32 k) const;

    Entry*     mEntries = nullptr;
    s32        mCount = 0;
    s32        mPage = 0;
    s32        mCurrentItem = 0;
    RefWString mDescription;
    ERShader*  mBigPicture = nullptr;
};
