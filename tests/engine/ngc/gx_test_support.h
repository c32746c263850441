// Shared set-up of the GX state tests: an opened device, command records in the render-command layout with
// their blocks in console memory, and a draw that applies the shadow and begins a primitive (the validator
// checks the state there).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "base/e_endian.h"
#include "memory/e_heap.h"
#include "ngc/e_gxdevice.h"
#include "ngc_fixture.h"
#include "sdk_gxregs.h"
#include "sdk_memory.h"
#include "sdk_test.h"

class GxStateFixture : public NgcFixture {
protected:
    using Record = std::array<u8, 8>;

    void SetUp() override
    {
        NgcFixture::SetUp();
        ASSERT_NE(gGXDevice, nullptr);
        u32 w = 0, h = 0;
        ASSERT_TRUE(gGXDevice->Init(&w, &h));
        SubGxClearFindings();
        SubGxMark();
    }

    void TearDown() override
    {
        EXPECT_TRUE(SubGxFindings().empty()) << Findings();
        EXPECT_EQ(EGXStateBlock::sMismatches, 0u);
        NgcFixture::TearDown();
    }

    static std::string Findings()
    {
        std::string text;
        for (const SubGxFinding& f : SubGxFindings())
            text += f.code + ": " + f.text + "\n";
        return text;
    }

    // A record: bytes 1 to 3 and the word at byte 4.
    static Record Cmd(u8 b1, u8 b2, u8 b3, u32 word = 0)
    {
        Record r{};
        r[1] = b1, r[2] = b2, r[3] = b3;
        EBE::Write32(r.data() + 4, word);
        return r;
    }
    // A record whose byte 4 holds the console address of a copy of `block`.
    template <typename T> Record Block(const T& block, u8 b1 = 0, u8 b2 = 0)
    {
        void* copy = EHeap::GetMainHeap()->AllocAligned(u32(sizeof(T)), 32);
        EXPECT_NE(copy, nullptr);
        std::memcpy(copy, &block, sizeof(T));
        mBlocks.push_back(copy);
        return Cmd(b1, b2, 0, ToAddr32(copy));
    }
    ~GxStateFixture() override
    {
        for (void* b : mBlocks)
            EHeap::GetMainHeap()->Free(b);
    }

    // What a draw does around its primitive: the shadow applied, then the primitive begun.
    void Draw(u32 skinned = 0)
    {
        if (device.mLightingDirty)
            device.FlushLighting();
        state.Mark(EGXStateBlock::kVertexDesc);
        EGXStateBlock::Apply(state, skinned);
        SendQuad();
    }

    // A quad in vertex format 2 with whatever attributes the hardware's descriptors name (indexed ones read
    // element 0 of a one-element array).
    static void SendQuad()
    {
        static const f32 element[4] = {0, 0, 0, 0};
        const u32* desc = SubGxRegisters().vtxDesc;
        for (u32 a = 0; a < GX_VA_COUNT; ++a)
            if (desc[a] == GX_INDEX8 || desc[a] == GX_INDEX16)
                GXSetArray(a, element, 16, 1);
        GXBegin(GX_QUADS, GX_VTXFMT2, 4);
        for (u32 v = 0; v < 4; ++v)
            for (u32 a = 0; a <= GX_VA_TEX0 + 7; ++a) {
                const bool wide = desc[a] == GX_INDEX16;
                if (desc[a] == GX_NONE)
                    continue;
                if (a == GX_VA_PNMTXIDX)
                    GXMatrixIndex1x8(0);
                else if (a == GX_VA_POS)
                    desc[a] == GX_DIRECT ? GXPosition3f32(0, 0, 0) : wide ? GXPosition1x16(0) : GXPosition1x8(0);
                else if (a == GX_VA_NRM)
                    desc[a] == GX_DIRECT ? GXNormal3s8(0, 0, 127) : wide ? GXNormal1x16(0) : GXNormal1x8(0);
                else if (a == GX_VA_CLR0 || a == GX_VA_CLR1)
                    desc[a] == GX_DIRECT ? GXColor4u8(0, 0, 0, 0) : wide ? GXColor1x16(0) : GXColor1x8(0);
                else if (a >= GX_VA_TEX0)
                    desc[a] == GX_DIRECT ? GXTexCoord2f32(0, 0) : wide ? GXTexCoord1x16(0) : GXTexCoord1x8(0);
            }
        GXEnd();
    }

    static bool Called(const std::string& call)
    {
        const std::vector<std::string> calls = SubGxCallsSinceMark();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    static u32 CountCalls(const std::string& prefix)
    {
        u32 n = 0;
        for (const std::string& c : SubGxCallsSinceMark())
            n += c.rfind(prefix, 0) == 0;
        return n;
    }

    EGXDevice&          device = *gGXDevice;
    EGXStateBlock&      state = *gGXDevice->mState;
    std::vector<void*>  mBlocks;
};
