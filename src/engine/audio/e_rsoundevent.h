// Sound-event and soundtrack resources: the data the audio system plays sound events from.
//
// `ERSoundEvent` ("soundevents" set, its memory in the audio heap) is one numbered sound event: settings
// bytes, lists of 8-byte entries, and the soundtrack whose script it runs, held with one reference for as
// long as the event holds it. `ERSoundTrackData` ("soundtrackdatas" set) is a sound script: 4-byte
// instructions, the opcode in the most significant byte and three operand bytes below it, some operands
// renumbered when the script is read. Both are read on the Resource Loader thread and then only read by the
// audio system. Their readers are installed in the two sets by `InstallReaders`.
//
// Stored forms (big-endian, after the resource header):
//   "SEVT" version 1: event number u8; script flag u8 (0: nothing follows); settings A 3 bytes; one byte
//   skipped; settings B u16; settings C 7 bytes; n u32; n lists of {m u32, m entries of 8 bytes}; the
//   soundtrack id u32.
//   "STRD" version 1: payload-size / 4 instruction words.
#pragma once

#include "containers/e_growvector.h"
#include "resource/e_resource.h"
#include "resource/e_setheaparray.h"

class EKindSet;
class ERSoundTrackData;

EResourceSet* ESoundEventSetOf();   // the "soundevents" set, whose heap holds every sound event's memory

class ERSoundEvent : public EResource {
    E_STORABLE_DECLARE(ERSoundEvent)

public:
    struct Entry {
        u8 bytes[8];
    };
    // One entry list; copying it copies the entries (the lists array copies lists when it moves them).
    struct EntryList {
        EntryList() = default;
        EntryList& operator=(const EntryList& other);
        ESetHeapArray<Entry, &ESoundEventSetOf> entries;
    };

    // Sound events live in the soundevents set's heap, 8-byte aligned; null when it has no room.
    static void* operator new(size_t size) noexcept;
    static void  operator delete(void* block) noexcept;
    static void* operator new(size_t, void* place) noexcept { return place; }   // construct in place

    ERSoundEvent();
    ~ERSoundEvent() override;                      // gives the soundtrack reference back

    static void InstallReaders();                  // the soundevents and soundtrackdatas sets' readers

    bool ReadPayload(EStream* stream);             // false: no header, or the payload is cut short
    void Reload(EStream* stream) override;         // reads the payload again over the fields

    u8                eventNumber;
    u8                settingsA[3];
    u16               settingsB;
    u8                settingsC[7];
    ESetHeapArray<EntryList, &ESoundEventSetOf> lists;
    ERSoundTrackData* soundtrack;                  // one reference held; null for none

private:
    void ReleaseSoundtrack();
};

class ERSoundTrackData : public EResource {
    E_STORABLE_DECLARE(ERSoundTrackData)

public:
    bool ReadPayload(EStream* stream);             // false: no header, or the payload is cut short
    static u8 RemapOperand(u8 operand);            // 50 -> 11, 55 -> 6, others unchanged
    static u32 RemapInstruction(u32 word);         // the operands of the word's opcode renumbered

    EVector<u32> words;
};
