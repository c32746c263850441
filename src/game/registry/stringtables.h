// The game's localised texts and small data tables, read from the quick-data images the game registry holds.
//
// Every player-visible text and several small tables (wants, relationships, messages, buttons, reputation
// titles, goal legends, sprite and controller lookups) are named elements of two quick-data resources: the
// UI text set and the sprite-lookup set. A `StringTables` is a view over them that holds no reference: the
// registry owns the resources and builds a view for each lookup. The loader has already put the current
// language's section into each image, so the same element names give the current language's texts.
//
// Contract:
// - A text lookup never fails: a null key, an absent element, an absent key or a text that does not fit in the
//   image gives the empty text. A text is copied into a host `RefWString`: the image's string representation
//   is a console one (big-endian words and units) and must never be handed to host code as its own.
// - A record lookup answers the record's bytes inside the image, or null; the caller reads them big-endian.
// - Every address and count read from an image is followed only when what it names lies wholly inside the
//   image (the `PreparedData` accessor layer), so no image can lead a lookup outside it.
//
// Layouts (big-endian words; an address word holds a console address):
//   element record:   {name, records, sorted keys or 0, count, record size (0 counts as 1)};
//   string record:    word 0 the address of a string representation whose word 0 addresses the UTF-16 text;
//   "HouseData":      keyed; word 0 the display text, word 3 a second text, word 9 the level id, word 10 a value;
//   "WantCategory":   8-byte entries {category id, address of a counted list of 12-byte {sub-id, text, word}};
//   "RelationshipTable" 24-byte records {id, small image id, large image id, description text, name text,
//                       second name text}; "MessagesTable" 20-byte records {list text, message text, portrait
//                       id, address of a sender {type id, second portrait id, first portrait id} or 0, s16 id,
//                       2 spare bytes}; "GoalsLegend" keyed records of fourteen texts;
//   "LopaButtons" 12-byte records {id, ...}; "RepTitleTable" 28-byte records sorted by the threshold word 0;
//   "SpriteIdToResIdNode" 12-byte records {sprite id, resource id, address of five floats} sorted by sprite
//                       id; the floats are a balloon layer's {half width, half height, offset x, y, z}.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "simulator/objectdata/prepareddata.h"

class ERQuickData;

// A "MessagesTable" record read field by field. Without a sender (a null address, or one whose three words
// leave the image) `hasSender` is false and the sender's words are 0.
struct MessageRecord {
    RefWString listText;
    RefWString messageText;
    u32        portraitId = 0;
    bool       hasSender = false;
    u32        senderTypeId = 0;
    u32        senderSecondPortraitId = 0;
    u32        senderFirstPortraitId = 0;
};

// The fields of a "RelationshipTable" record the handheld's relationships screen shows.
struct RelationshipRecord {
    u32        iconId = 0;      // word 1, the small picture
    u32        pictureId = 0;   // word 2, the large picture
    RefWString description;     // word 3
};

class StringTables {
public:
    static constexpr u32 kRelationshipBytes = 24;
    static constexpr u32 kMessageBytes      = 20;
    static constexpr u32 kMessageIdOffset   = 16;
    static constexpr u32 kButtonBytes       = 12;
    static constexpr u32 kRepTitleBytes     = 28;
    static constexpr u32 kSpriteBytes       = 12;
    static constexpr u32 kSpriteParams      = 5;
    static constexpr u32 kWantCategoryBytes = 8;
    static constexpr u32 kWantEntryBytes    = 12;
    static constexpr u32 kHouseDataWords    = 11;
    static constexpr u32 kGoalsLegendTexts  = 14;
    static constexpr u32 kDistrictCount     = 12;
    static constexpr u32 kMarkerTextUnits   = 64;   // units kept after a "#" marker
    static constexpr u32 kMarkerKeyBytes    = 63;   // bytes of a "HouseData" key formed after a marker

    // Relationship record words: the pictures, the description and the person's two names.
    static constexpr u32 kRelationshipIcon        = 1;
    static constexpr u32 kRelationshipPortrait    = 2;
    static constexpr u32 kRelationshipDescription = 3;
    static constexpr u32 kRelationshipName       = 4;
    static constexpr u32 kRelationshipSecondName = 5;

    // House-data words.
    static constexpr u32 kHouseText       = 0;
    static constexpr u32 kHouseSecondText = 3;
    static constexpr u32 kHouseLevelId    = 9;
    static constexpr u32 kHouseValue      = 10;

    // The keys of "GoalsLegend" by district number 0..11.
    static const char* const kDistrictKeys[kDistrictCount];

    StringTables(const ERQuickData* uiText, const ERQuickData* spriteLookup);

    // Keyed text tables: the record's text, or false with `out` emptied.
    bool        GetString(const char* element, const char* key, RefWString& out) const;
    // "NewUIStrings", falling back to the text of "deprecated_string_message" (empty when that is absent too).
    void        GetUIString(const char* key, RefWString& out) const;
    void        GetHouseText(const char* key, u32 word, RefWString& out) const;   // word 0 or 3
    u32         GetHouseWord(const char* key, u32 word) const;                    // 0 when absent
    void        GetWantCategoryString(u32 category, u32 subId, RefWString& out) const;

    const u8*   FindRelationship(u32 id) const;    // null for 0
    // The two names of the relationship record of the id (a text that leaves the image reads empty); false,
    // with both left as they were, when there is no record.
    bool        GetRelationshipNames(u32 id, RefWString& name, RefWString& secondName) const;
    // The description text of the relationship record of the id (empty when it leaves the image); false, with
    // `out` left as it was, when there is no record.
    bool        GetRelationshipDescription(u32 id, RefWString& out) const;
    const u8*   FindMessage(s16 id) const;         // null for 0
    const u8*   FindButton(u32 id) const;
    const u8*   FindRepTitle(u32 score) const;     // null when the table is absent or empty
    const u8*   FindGoalsLegend(s32 district) const;
    // The record of the message id read into `out`; false, with `out` reset, when there is none.
    bool        ReadMessage(s16 id, MessageRecord& out) const;
    // The record of the person id read into `out`; false, with `out` reset, when there is none.
    bool        ReadRelationship(u32 id, RelationshipRecord& out) const;
    // Text `field` (0..13) of the district's "GoalsLegend" record; false with `out` emptied when there is no
    // record, the field is outside 0..13 or the record's fourteen words leave the image.
    bool        ReadGoalsLegendText(s32 district, u32 field, RefWString& out) const;
    // The first record whose sprite id is not below the id, or *end (the end of the records) when none; both
    // null without the table.
    const u8*   FindSpriteResource(u32 spriteId, const u8** end) const;
    // The row of exactly this sprite id: its shader resource id (word 1) and the five floats word 2 addresses
    // {half width, half height, x, y, z}. False, with nothing written, when there is no such row or its float
    // block does not lie inside the image.
    bool        FindSpriteLayer(u32 spriteId, u32* shaderId, f32 params[kSpriteParams]) const;
    const u8*   GetControllerModelTable() const;   // the element's records; null when the element is absent
    // The same with the number of whole 16-byte rows the element holds (0 and null when it is absent).
    const u8*   GetControllerModelTable(u32* rows) const;

    // The text a string-record word names, copied; false (out emptied) when it is null or leaves the image.
    bool        ReadText(const PreparedData& image, u32 textWord, RefWString& out) const;

    // Texts stored as "#" and a key.
    static void StripTextMarker(RefWString& text);
    void        ResolveHouseDataText(RefWString& text) const;

    const PreparedData& UIText() const { return mUI; }

private:
    // The records of an element of `data` as an array of `recordBytes`-byte records; empty when the element is
    // absent or its records do not fit in the image.
    PreparedArray Records(const ERQuickData* data, const PreparedData& image, const char* element,
                          u32 recordBytes) const;
    const u8*   FindKeyed(const char* element, const char* key, u32 bytes) const;
    const u8*   FindById(const char* element, u32 recordBytes, u32 id) const;

    const ERQuickData* mUIData;
    const ERQuickData* mSpriteData;
    PreparedData       mUI;
    PreparedData       mSprite;
};
