// The option registry: the names of the game's boot settings, cheats and debug switches.
//
// Each option is a typed variable that lives elsewhere (the game registry's option storage, or a global of
// the interpreter or the autonomy) and a record that gives it a name, a type, a help text and an index. The
// registry finds records by name through 64 buckets (CRC-32 of the name AND 63) and publishes every option
// that has the menu flag as an entry of the engine's debug menu, where its value is shown and stepped. The
// game's code reads the variables directly; the registry only names and edits them.
//
// Contract a caller can rely on:
// - `RegisterAll` registers the 84 options in their fixed order (indices 0..83), copies the inverse of
//   default_vibration_off into the settings block's rumble setting and adds the debug-menu entries.
//   Registering again starts over.
// - A record that cannot be allocated is skipped (its index is not used). Names are cut to 63 characters;
//   a help text of 350 characters or more, or none, becomes the empty text.
// - Menu entries never outlive their records: `Clear` (and so `Shutdown` and the destructor) takes every
//   entry out of the debug menu before it frees the records.
// - Variables wider than their option's type (force_rain a 32-bit word, number_prims_per_tick_before_error
//   a 32-bit global, dump_person_interaction_count a 16-bit global) are shown as the game reads them and
//   stepped within the range of the option's type, the new value written to the whole variable.
// - Value texts and names are written into the caller's buffer with its size, cut and terminated.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "graphics/e_debugitemlist.h"

class GameRegistry;
class OptionMenuItem;

struct OptionRecord {
    static constexpr u32 kNameCapacity = 64;     // terminator included
    static constexpr u32 kHelpLimit    = 350;    // help texts this long or longer are dropped

    // Types: 1 and 6 are both text (treated alike).
    static constexpr u32 kText    = 1;
    static constexpr u32 kBool    = 2;           // a 32-bit word: 0 off, anything else on
    static constexpr u32 kU8      = 3;
    static constexpr u32 kS8      = 4;
    static constexpr u32 kS16     = 5;
    static constexpr u32 kText6   = 6;
    static constexpr u32 kFloat   = 7;

    OptionRecord*   next = nullptr;              // in the same bucket
    u32             index = 0;                   // place in registration order
    char            name[kNameCapacity] = {};
    const char*     help = "";                   // never null
    u32             type = 0;
    void*           value = nullptr;             // the variable
    u32             valueBytes = 0;              // the variable's width (a text's capacity)
    u32             menu = 0;                    // gets a debug-menu entry
    u32             groupEnd = 0;                // last option of a group
    OptionMenuItem* menuItem = nullptr;          // null when it has none

    bool            IsText() const { return type == kText || type == kText6; }
};

// One option's debug-menu entry.
class OptionMenuItem : public EDebugValueItem {
public:
    explicit OptionMenuItem(OptionRecord& record) : mRecord(&record) {}

    void    GetName(char* buffer, u32 size) const override;        // at most size - 1 characters
    // "true"/"false", "%d", "%f", or the empty text for a text option.
    void    GetValueText(char* buffer, u32 size) const override;
    // 0 down, 1 up, other directions nothing: bool toggles; integers wrap around their type's range; float
    // ± 0.1; text nothing.
    void    Step(s32 direction) override;
    // Integers only: by n = amount × 10 truncated, 1 when n ≤ 0 and 10 when n > 10, clamped to the range.
    void    StepBy(s32 direction, f32 amount) override;
    virtual u32   GetType() const             { return mRecord->type; }
    virtual void* GetValueAddress() const     { return mRecord->value; }

    OptionRecord& Record() const              { return *mRecord; }

private:
    OptionRecord* mRecord;
};

class OptionRegistry {
public:
    static constexpr u32 kBucketCount = 64;
    static constexpr u32 kOptionCount = 84;      // what RegisterAll registers

    OptionRegistry();                            // empty buckets, count 0, not registered
    ~OptionRegistry();                           // RemoveFromDebugMenu, Clear

    OptionRegistry(const OptionRegistry&) = delete;
    OptionRegistry& operator=(const OptionRegistry&) = delete;

    void    RegisterAll(GameRegistry& registry);
    // Registers one option at the next index; null when the record cannot be allocated (nothing changes).
    OptionRecord* Register(const char* name, u32 type, void* value, u32 valueBytes, const char* help,
                           u32 groupEnd, u32 menu);
    static void NewOption(OptionRecord& record, u32 index, const char* name, u32 type, void* value,
                          const char* help, u32 groupEnd, u32 menu, u32 valueBytes);

    void    AddToDebugMenu();                    // an entry per record with the menu flag, in index order
    void    RemoveFromDebugMenu();               // every entry out of the menu and deleted
    void    Clear();                             // entries out of the menu, every record freed, count 0
    void    Shutdown();                          // the (empty) shutdown hook, then Clear

    static u32  HashOfRecord(const OptionRecord& record);      // CRC-32 of the record's name
    static u32  HashOfName(const char* name);                  // CRC-32 of the name as stored
    static bool NameEquals(const OptionRecord& record, const char* name);   // exact, case kept

    OptionRecord* Find(const char* name) const;                // null when not registered

    // An option set by name from text, as a host's start-up option gives it. The text must be the whole
    // value: a bool "true", "false", "1" or "0"; an integer in decimal (an optional '-', then digits) within
    // its type's range; a float a finite decimal number; a text shorter than its variable. A refused text
    // changes nothing.
    enum class SetResult { kSet, kUnknownName, kBadValue };
    SetResult SetFromText(const char* name, const char* text);
    // The same check against the options RegisterAll registers, before any registry exists; writes nothing.
    static SetResult CheckText(const char* name, const char* text);
    // The type and variable width of an option RegisterAll registers; false when there is none of that name.
    static bool DescribeFixed(const char* name, u32* type, u32* valueBytes);
    OptionRecord* BucketHead(u32 bucket) const  { return bucket < kBucketCount ? mBuckets[bucket] : nullptr; }
    u32     Count() const                        { return mCount; }
    u32     IsRegistered() const                 { return mRegistered; }

private:
    void    OnRegistered() {}                    // registration hook: nothing to do
    void    OnShutdown() {}                      // shutdown hook: nothing to do

    OptionRecord* mBuckets[kBucketCount];
    u32           mCount;
    u32           mRegistered;
};
