// Careers: read access to the career table, for the simulation and the screens.
//
// The table is the "Career" element of the "Careers" quick-data resource (set "quickdatas"): one 20-byte
// career record a career, in element order, each pointing at its array of 112-byte level records. The image
// stays in the console's byte order: every word is a big-endian u32 and a pointer word is a console address
// inside the quick-data block. Nothing here casts a struct over those bytes; every word goes through the
// readers below, and every address is followed only when the bytes it names lie inside the block:
//   career record: word 0 id, word 1 level records (their count is the word just before the first one),
//                  words 2 and 3 texts, word 4 further data;
//   level record:  words 0..21 16-bit values in their low halves (read by field code, GetLevelField),
//                  words 22..27 texts;
//   a text word:   null, or the address of a string representation whose first word is the address of the
//                  UTF-16 text (big-endian units, zero-terminated).
// A level pointer, count or text that does not fit inside the block reads as none (no levels, no text), and
// the career operations answer null for an index or record outside the table, so that no table can make a
// caller read outside the block.
//
// The simulator start-up creates the manager and publishes it in gCareerManager; the object database loads
// the table when it loads and unloads it when it unloads (CareerManagerLoadTables / CareerManagerUnloadTables
// act on the published manager when there is one). Application thread only.
#pragma once

#include "base/e_types.h"

class ERQuickData;

// What the start-up and the object database know of a career manager: load, unload, find.
class ICareerManager {
public:
    virtual ~ICareerManager() = default;
    virtual void      LoadTables(const char* path, s32 flags) = 0;
    virtual void      UnloadTables() = 0;
    virtual const u8* FindCareer(u32 id) const = 0;
};

class CareerManager : public ICareerManager {
public:
    static constexpr u32 kCareerBytes = 20;
    static constexpr u32 kLevelBytes  = 112;
    static constexpr u32 kLevelWords  = kLevelBytes / 4;
    static constexpr const char* kQuickDataName = "Careers";
    static constexpr const char* kElementName   = "Career";

    // Words the screens read directly: of the career record its name text, of a level record the friends and
    // skill points (x 100, requirement ids 1..9 in words 1..9; 0 none) a promotion to it asks for, its salary,
    // its working hours (0..23), the job title of a male and of a female person and the level's description.
    static constexpr u32 kCareerNameOffset         = 8;    // bytes: word 2
    static constexpr u32 kLevelFriendsWord         = 0;
    static constexpr u32 kLevelFirstRequirementWord = 1;
    static constexpr u32 kLevelRequirements        = 9;
    static constexpr u32 kLevelSalaryWord          = 17;
    static constexpr u32 kLevelStartHourWord       = 18;
    static constexpr u32 kLevelEndHourWord         = 19;
    static constexpr u32 kLevelMaleTitleWord       = 22;
    static constexpr u32 kLevelFemaleTitleWord     = 23;
    static constexpr u32 kLevelDescriptionWord     = 27;

    // Level field codes with a meaning of their own (the others read a value word, GetLevelField).
    static constexpr s32 kFieldLevelCount = 0;
    static constexpr s32 kFieldHasText26  = 22;

    static CareerManager* Create();   // from the main heap; null when it has no room
    ~CareerManager() override;        // unloads first
    static void operator delete(void* block);   // back to the main heap

    void      LoadTables(const char* path, s32 flags) override;   // both ignored: the resource is fixed
    void      UnloadTables() override;
    const u8* FindCareer(u32 id) const override;     // the first record with that id, in element order; or null
    virtual u32       GetCareerCount() const;
    virtual const u8* GetCareerByIndex(s32 index) const;          // null outside 0..count - 1
    virtual s32       GetCareerIndex(const u8* career) const;     // -1 when not a record of the table
    // 1 with *out set on success; 0 for a career outside the table, a level outside 0..count - 1 (any code
    // but 0) or an unknown code, leaving *out alone.
    virtual s32       GetLevelField(const u8* career, s32 level, s32 code, s16* out) const;

    // ---- The records read directly (the career panel, the text tokens, the character animation) ----
    bool      IsLoaded() const { return mData != nullptr; }
    u32       GetCareerId(const u8* career) const;                // 0 when not a record of the table
    u32       GetLevelCount(const u8* career) const;              // 0 without sound level records
    const u8* GetLevel(const u8* career, s32 level) const;        // the 112 bytes, or null
    u32       GetLevelWord(const u8* level, u32 word) const;      // a word of a record from GetLevel
    // The big-endian UTF-16 units of the text a text word names, zero-terminated inside the block, with
    // their count in *length; null when the word is null or anything it leads to lies outside the block.
    const u8* GetText(u32 textWord, u32* length) const;

private:
    CareerManager() = default;
    const u8* Records(u32* count) const;                       // the element's records, or null
    const u8* Career(const u8* career) const;                  // the record when it is one of the table
    const u8* Levels(const u8* career, u32* count) const;      // the level records, or null with count 0

    ERQuickData* mData = nullptr;      // one reference while loaded
    const u8*    mElement = nullptr;   // the "Career" element of mData, or null
};

// Published by the simulator start-up; null when there is none.
extern CareerManager* gCareerManager;

// For the object database, which knows the career manager only through these: each acts on gCareerManager
// when there is one and does nothing otherwise.
void CareerManagerLoadTables(const char* path, s32 flags);
void CareerManagerUnloadTables();
