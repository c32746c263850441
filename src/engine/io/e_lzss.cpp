// LZSS codec: a 4096-byte ring, matches of 3..18 bytes, and a binary search tree over the ring positions
// that finds the longest match for the compressor.
#include "io/e_lzss.h"

#include <cstring>
#include <new>

#include "memory/e_heap.h"

namespace {

constexpr u32 N = ELzss::kRingSize;
constexpr u32 F = ELzss::kMaxMatch;
constexpr u32 kThreshold = ELzss::kMinMatch - 1;   // matches up to this length go out as literals
constexpr u32 kNil = N;                            // the empty link of the tree
constexpr u32 kRingMask = N - 1;

// Where the bytes come from and go to, for one call.
struct Buffers {
    const u8* in;
    u32       inLeft;
    u8*       out;
    u32       outLeft;
    u32       produced;
    bool      overflow;

    bool Next(u8& byte)
    {
        if (inLeft == 0)
            return false;
        byte = *in++;
        --inLeft;
        return true;
    }
    // A byte that does not fit is dropped; the call answers -1 at its end.
    void Put(u8 byte)
    {
        if (outLeft == 0) {
            overflow = true;
            return;
        }
        *out++ = byte;
        --outLeft;
        ++produced;
    }
    s32 Result() const { return overflow ? -1 : s32(produced); }
};

// The compressor's work state. The ring carries a copy of its first F - 1 bytes behind it, so that the
// 18-byte comparisons of the tree never wrap.
struct Encoder {
    u16 lson[N + 1];
    u16 rson[N + 257];      // the last 256 are the roots, one per first byte
    u16 dad[N + 1];
    u8  ring[N + F - 1];
    u32 matchPosition;
    u32 matchLength;

    void InitTree()
    {
        for (u32 i = N + 1; i <= N + 256; ++i)
            rson[i] = kNil;
        for (u32 i = 0; i < N; ++i)
            dad[i] = kNil;
    }

    // Links position r into the tree and leaves the longest match among the positions there in
    // matchPosition and matchLength. A position equal over all F bytes takes the old node's place.
    void Insert(u32 r)
    {
        const u8* key = &ring[r];
        s32 cmp = 1;
        u32 p = N + 1 + key[0];
        rson[r] = lson[r] = kNil;
        matchLength = 0;
        for (;;) {
            u16& child = cmp >= 0 ? rson[p] : lson[p];
            if (child == kNil) {
                child = u16(r);
                dad[r] = u16(p);
                return;
            }
            p = child;
            u32 i = 1;
            for (; i < F; ++i) {
                cmp = s32(key[i]) - s32(ring[p + i]);
                if (cmp != 0)
                    break;
            }
            if (i > matchLength) {
                matchPosition = p;
                matchLength = i;
                if (matchLength >= F)
                    break;
            }
        }
        dad[r] = dad[p];
        lson[r] = lson[p];
        rson[r] = rson[p];
        dad[lson[p]] = u16(r);
        dad[rson[p]] = u16(r);
        if (rson[dad[p]] == p)
            rson[dad[p]] = u16(r);
        else
            lson[dad[p]] = u16(r);
        dad[p] = kNil;
    }

    // Unlinks position p; a node with two children is replaced by its in-order predecessor.
    void Delete(u32 p)
    {
        if (dad[p] == kNil)
            return;
        u32 q;
        if (rson[p] == kNil) {
            q = lson[p];
        } else if (lson[p] == kNil) {
            q = rson[p];
        } else {
            q = lson[p];
            if (rson[q] != kNil) {
                do {
                    q = rson[q];
                } while (rson[q] != kNil);
                rson[dad[q]] = lson[q];
                dad[lson[q]] = dad[q];
                lson[q] = lson[p];
                dad[lson[p]] = u16(q);
            }
            rson[q] = rson[p];
            dad[rson[p]] = u16(q);
        }
        dad[q] = dad[p];
        if (rson[dad[p]] == p)
            rson[dad[p]] = u16(q);
        else
            lson[dad[p]] = u16(q);
        dad[p] = kNil;
    }
};

// Collects up to eight items behind their flag byte.
struct Group {
    u8  bytes[1 + 2 * 8];
    u32 used = 1;
    u8  mask = 1;

    Group() { bytes[0] = 0; }
    void Literal(u8 byte)
    {
        bytes[0] |= mask;
        bytes[used++] = byte;
    }
    void Match(u32 position, u32 length)
    {
        bytes[used++] = u8(position);
        bytes[used++] = u8(((position >> 4) & 0xF0) | (length - (kThreshold + 1)));
    }
    // After each item: a full group goes out.
    void Advance(Buffers& io)
    {
        mask = u8(mask << 1);
        if (mask == 0) {
            Flush(io);
            bytes[0] = 0;
            used = 1;
            mask = 1;
        }
    }
    void Flush(Buffers& io) const
    {
        for (u32 i = 0; i < used; ++i)
            io.Put(bytes[i]);
    }
    bool HasItems() const { return used > 1; }
};

template <typename T> T* NewWork()
{
    void* block = EHeap::GetVMHeap()->Alloc(sizeof(T));
    if (!block)
        return nullptr;
    // Zeroed whole, the copy area behind the ring included: every comparison then sees the ring's
    // starting zero bytes, never what an earlier call left in memory.
    std::memset(block, 0, sizeof(T));
    return new (block) T;
}

template <typename T> void FreeWork(T* work)
{
    EHeap::GetVMHeap()->Free(work);
}

} // namespace

s32 ELzss::Compress(const void* source, u32 sourceLength, void* destination, u32 capacity)
{
    if (!source || sourceLength == 0)
        return 0;
    Buffers io{static_cast<const u8*>(source), sourceLength, static_cast<u8*>(destination),
               destination ? capacity : 0, 0, false};
    Encoder* e = NewWork<Encoder>();
    if (!e)
        return -1;
    e->InitTree();

    u32 s = 0;
    u32 r = kTextStart;
    u32 length = 0;
    u8 c;
    while (length < F && io.Next(c))
        e->ring[r + length++] = c;

    for (u32 i = 1; i <= F; ++i)
        e->Insert(r - i);
    e->Insert(r);

    Group group;
    do {
        if (e->matchLength > length)
            e->matchLength = length;
        if (e->matchLength <= kThreshold) {
            e->matchLength = 1;
            group.Literal(e->ring[r]);
        } else {
            group.Match(e->matchPosition, e->matchLength);
        }
        group.Advance(io);

        const u32 consumed = e->matchLength;
        u32 i = 0;
        for (; i < consumed && io.Next(c); ++i) {
            e->Delete(s);
            e->ring[s] = c;
            if (s < F - 1)
                e->ring[s + N] = c;
            s = (s + 1) & kRingMask;
            r = (r + 1) & kRingMask;
            e->Insert(r);
        }
        // The source ended inside the match: the look-ahead shrinks by what is left of it.
        for (; i < consumed; ++i) {
            e->Delete(s);
            s = (s + 1) & kRingMask;
            r = (r + 1) & kRingMask;
            if (--length != 0)
                e->Insert(r);
        }
    } while (length > 0);

    if (group.HasItems())
        group.Flush(io);
    FreeWork(e);
    return io.Result();
}

s32 ELzss::Decompress(const void* source, u32 sourceLength, void* destination, u32 capacity)
{
    if (!source || sourceLength == 0)
        return 0;
    Buffers io{static_cast<const u8*>(source), sourceLength, static_cast<u8*>(destination),
               destination ? capacity : 0, 0, false};
    struct Ring {
        u8 bytes[N];
    };
    Ring* ring = NewWork<Ring>();
    if (!ring)
        return -1;

    u32 r = kTextStart;
    u32 flags = 0;    // the flag byte in the low bits, above it a marker that runs out after eight items
    for (;;) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            u8 b;
            if (!io.Next(b))
                break;
            flags = u32(b) | 0xFF00;
        }
        if (flags & 1) {
            u8 b;
            if (!io.Next(b))
                break;
            io.Put(b);
            ring->bytes[r] = b;
            r = (r + 1) & kRingMask;
        } else {
            u8 lo, hi;
            if (!io.Next(lo) || !io.Next(hi))
                break;
            const u32 position = u32(lo) | (u32(hi & 0xF0) << 4);
            const u32 count = u32(hi & 0x0F) + kThreshold + 1;
            for (u32 k = 0; k < count; ++k) {
                const u8 b = ring->bytes[(position + k) & kRingMask];
                io.Put(b);
                ring->bytes[r] = b;
                r = (r + 1) & kRingMask;
            }
        }
    }
    FreeWork(ring);
    return io.Result();
}
