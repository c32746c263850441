// Sound samples in auxiliary audio memory (ARAM): the "samples" resource set and its resources.
//
// A sample's payload in the archive (no resource header) is a 96-byte DSP-ADPCM header (audio/e_dspadpcm.h)
// and its frames. Loading keeps the header in main memory and copies the frames into a 0x380000-byte region
// of ARAM that the set manages itself: reservations are whole multiples of 8192 bytes, taken from the top of
// the smallest free block that holds them, and merged with free neighbours when a sample is destroyed. When
// no block holds a new sample, unreferenced samples are purged and the load tried again; when nothing is left
// to purge the sample loads as silence (the ARAM heap's silence block, a zeroed header) and IsValid answers
// false for it.
//
// One static set publishes itself in gSampleSet. Loads run on the Resource Loader thread; the region's
// allocation and freeing run under the set's lock.
#pragma once

#include "audio/e_dspadpcm.h"
#include "resource/e_resource.h"
#include "resource/e_resourceset.h"

class ESampleSet;

class ERSample : public EResource {
    E_STORABLE_DECLARE(ERSample)

public:
    ERSample();
    ~ERSample() override;                  // the ARAM reservation goes back to its set

    EDspAdpcmHeader header1;
    EDspAdpcmHeader header2;               // only when hasSecond
    bool            hasSecond = false;
    u32             aram1 = 0;             // channel 1's frames, or the silence block
    u32             aram2 = 0;             // channel 2's frames, or 0
    bool            loop = false;          // header 1's loop word is not zero

private:
    friend class ESampleSet;
    ESampleSet* mSet = nullptr;            // whose region holds aram1 (null: nothing to give back)
    u32         mReservation = 0;          // the reserved bytes at aram1
};

class ESampleSet : public EResourceSet {
public:
    static constexpr u32 kRegionBytes = 0x380000;
    static constexpr u32 kReservationUnit = 8192;
    static constexpr u32 kNodesPerChunk = 64;

    // `publish`: the one static set, which sets gSampleSet; tests make sets of their own without it.
    explicit ESampleSet(bool publish = false);
    ~ESampleSet() override;                 // frees the node pool

    void       Init(const char* name) override;   // the ARAM region, then the base set's Init
    EResource* Create(EStream* stream, u32 size, u32 id) override;   // LoadResource

    // The bytes of ARAM a payload of `payloadBytes` reserves: what follows the header, rounded up to 8192.
    static u32 ReservationFor(u32 payloadBytes);
    // Reads a payload of `size` bytes standing at the stream (a new sample, never null but when memory
    // fails), leaving the stream at its end.
    ERSample*  LoadResource(EStream* stream, u32 size, u32 id);
    // Starts the load of a sample without waiting (the load's reference is the caller's).
    virtual void RequestBank(u32 id);
    // Whether a loaded sample found room: true for none, false for one that loads as silence.
    virtual bool IsValid(EResource* resource);
    // Releases every reference the sample has now.
    void       UnloadBank(u32 id);

    // The region's allocator (under the set's lock): an ARAM address, or 0 when no free block holds `size`.
    u32        AllocAram(u32 size);
    void       FreeAram(u32 address);
    bool       CheckConsistency();          // the links of both lists hold together
    u32        GetRegionBase() const { return mRegionBase; }
    u32        FreeBlockCount() const;      // blocks on the free list
    u32        BlockCount() const;          // blocks between the sentinels
    u32        NodesInUse() const { return mNodesInUse; }

private:
    struct Node {
        Node* prev;
        Node* next;
        Node* prevFree;
        Node* nextFree;
        u32   address;
        bool  free;
    };
    struct Chunk {
        Chunk* link;
        Node   nodes[kNodesPerChunk];
    };

    Node* NewNode();
    void  DropNode(Node* node);
    static u32 SizeOf(const Node* node) { return node->next->address - node->address; }
    void  Unlink(Node* node);          // from the free list
    void  InsertBySize(Node* node);    // into the free list in order of size
    void  CopyToAram(EStream* stream, u32 aram, u32 bytes);
    void  ReleasePool();

    u32    mRegionBase = 0;
    u32    mRegionEnd = 0;
    Node*  mFirst = nullptr;           // sentinels
    Node*  mLast = nullptr;
    Node*  mFreeHead = nullptr;        // smallest free block first
    Node*  mSpareNodes = nullptr;      // the pool, linked through `next`
    Chunk* mChunks = nullptr;
    u32    mNodesInUse = 0;
};

// The audio system's sample set; null while there is none. The System initialises it under "samples".
extern ESampleSet* gSampleSet;
