// Texture resources: the TXFL payload, the levels and palette copied into the platform texture, the size,
// reloading, adoption and the purge test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "material_test_support.h"
#include "gx_texture_probe.h"

using namespace mattest;

namespace texture_test {

// Bits [offset, offset + count) of a byte string, the first bit the most significant.
u32 Bits(const u8* bytes, size_t offset, u32 count)
{
    // Bits are shifted in from the right, so the first one ends up highest and a count above 32
    // would push the earliest ones out. For the byte 0xA5, offset 4 and count 4 read 0, 1, 0, 1
    // and give 5, which is how a second 4-bit index in a byte is picked out.
    u32 value = 0;
    for (u32 i = 0; i < count; ++i) {
        size_t bit = offset + i;
        value = (value << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
    }
    return value;
}

// Every texel of every level of the platform texture against the stored image's rows.
void ExpectTexelsMatch(const ETexture* texture, const Bytes& image, const TextureSpec& spec)
{
    // The stored descriptor comes first in the image, so level 0 starts right behind it. From
    // there the offset moves on by exactly the bytes of each level, with no padding between
    // levels.
    size_t at = ETextureDesc::kStoredSize;
    u32    width = spec.width;
    u32    height = spec.height;
    // A level count of 0 still means one level, so such a texture is compared at level 0 rather
    // than passing with nothing checked.
    for (u32 level = 0; level < (spec.levelCount ? spec.levelCount : 1u); ++level) {
        // Stored rows are rounded up to whole bytes: six 4-bit texels take (24 + 7) / 8 = 3 bytes,
        // and three take (12 + 7) / 8 = 2. The next row starts on a fresh byte, so a running bit
        // offset over the whole level would drift.
        u32 rowBytes = (width * spec.bitsPerTexel + 7) / 8;
        for (u32 y = 0; y < height; ++y) {
            for (u32 x = 0; x < width; ++x) {
                u32 stored = Bits(image.data() + at + size_t(y) * rowBytes, size_t(x) * spec.bitsPerTexel,
                                  spec.bitsPerTexel);
                if (spec.bitsPerTexel == 24)
                    stored = (stored << 8) | 0xFFu;     // the device keeps 24-bit colour opaque at 32 bits
                // A fatal assertion inside this helper only leaves the helper. The calling test
                // goes on with its next line, so callers must not rely on it to stop them.
                ASSERT_EQ(ProbeTexel(texture, level, x, y), stored) << "level " << level << " at " << x << "," << y;
            }
        }
        at += size_t(rowBytes) * height;
        // The sizes are not held at 1. A 6 x 3 image goes to 3 x 1 and then 1 x 0, and from there
        // on the loops above find no texels and the offset stands still.
        width >>= 1;
        height >>= 1;
    }
}

class TextureTest : public MaterialTest {};

TEST_F(TextureTest, LevelsHalveDownToZeroAndCopyExactlyTheirRows)
{
    // The bytes listed per level are what the image must hold, while the size is what the resource
    // reports. The two differ once there are smaller levels: 8 x 8 at 32 bits stores 256 + 64 + 16
    // + 4 = 340 bytes but reports 256, the first level alone. The 4-bit case reports 9 + 64
    // because its 16 palette entries of 32 bits are counted even though its has-palette byte is 0.
    struct Case {
        const char*      what;
        TextureSpec      spec;
        std::vector<u32> levelBytes;
        u32              size;
    } cases[] = {
        {"64 x 64 at 32 bits, level count 0", {64, 64, 0, 0, 1, 0, 32, 0}, {16384}, 16384},
        {"8 x 8 at 32 bits, 7 levels", {8, 8, 0, 7, 1, 0, 32, 0}, {256, 64, 16, 4, 0, 0, 0}, 256},
        // Rows narrower than the device's padded pitch are copied one by one.
        {"6 x 3 at 4-bit indices, 3 levels", {6, 3, 16, 3, 137, 0, 4, 32}, {9, 2, 0}, 9 + 64},
        {"5 x 2 at 24 bits", {5, 2, 0, 1, 1, 0, 24, 0}, {30}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        u32 total = 0;
        for (u32 bytes : c.levelBytes)
            total += bytes;
        ETextureDesc desc;
        // The body is made exactly as long as the levels need, so the load below succeeds with
        // nothing to spare and the load with one byte less fails for that reason alone.
        Bytes        image = Image(c.spec, total);
        ERTexture::ReadDesc(image.data(), &desc);
        EXPECT_EQ(ERTexture::LevelBytes(desc), total);

        ERTexture* texture = new ERTexture();
        ASSERT_TRUE(texture->LoadFromImage(image.data(), u32(image.size())));
        ASSERT_NE(texture->GetPlatformTexture(), nullptr);
        EXPECT_EQ(texture->GetSize(), c.size);
        ExpectTexelsMatch(texture->GetPlatformTexture(), image, c.spec);
        for (u32 level = 0; level < c.levelBytes.size(); ++level) {
            // Both start at 1 so that a product of 0 for an empty level shows that the call wrote
            // its results and did not just leave them alone.
            u32 pitch = 1, rows = 1;
            texture->GetPlatformTexture()->GetLevelPixels(level, &pitch, &rows);
            if (c.levelBytes[level] == 0) {
                EXPECT_EQ(pitch * rows, 0u) << "level " << level;
            }
        }
        texture->Release();

        // One byte less than the levels take is refused before anything is built.
        ERTexture* shortOne = new ERTexture();
        EXPECT_FALSE(shortOne->LoadFromImage(image.data(), u32(image.size()) - 1));
        EXPECT_EQ(shortOne->GetPlatformTexture(), nullptr);
        EXPECT_EQ(shortOne->GetSize(), 0u);
        shortOne->Release();
    }
}

TEST_F(TextureTest, ThePaletteFollowsTheLastLevelOnlyWhenAnnouncedAndTaken)
{
    // 8 x 8 at 8-bit indices (64 level bytes), 256 entries of 32 bits.
    TextureSpec indexed{8, 8, 256, 1, 138, 1, 8, 32};
    // The body is 8 x 8 x 1 = 64 level bytes followed by 256 x 4 = 1024 palette bytes.
    Bytes       image = Image(indexed, 64 + 1024);
    ERTexture*  texture = new ERTexture();
    ASSERT_TRUE(texture->LoadFromImage(image.data(), u32(image.size())));
    // The size is summed in bits and then divided: (512 + 8192) / 8 = 1088 bytes, level and
    // palette together.
    EXPECT_EQ(texture->GetSize(), (64u * 8 + 256u * 32) / 8);
    const ETexture* platform = texture->GetPlatformTexture();
    for (u32 entry : {0u, 1u, 200u, 255u}) {
        // Entry b0 b1 b2 b3 is split into the 16-bit halves (b1, b0) and (b3, b2).
        const u8* e = image.data() + 32 + 64 + 4 * entry;
        EXPECT_EQ(ProbeSplitPalette(platform, 0, entry), u16((e[1] << 8) | e[0])) << entry;
        EXPECT_EQ(ProbeSplitPalette(platform, 1, entry), u16((e[3] << 8) | e[2])) << entry;
    }
    texture->Release();

    // A palette cut short is refused.
    ERTexture* cut = new ERTexture();
    EXPECT_FALSE(cut->LoadFromImage(image.data(), u32(image.size()) - 1));
    EXPECT_EQ(cut->GetPlatformTexture(), nullptr);
    cut->Release();

    // With the has-palette byte 0 nothing follows the levels, whatever the entry count.
    TextureSpec none = indexed;
    // The entry count stays at 256 on purpose. The 64-byte body can then only load if the byte,
    // and not the count, decides whether a palette is expected, and the entries probed below must
    // read 0.
    none.hasPalette = 0;
    Bytes      levelsOnly = Image(none, 64);
    ERTexture* plain = new ERTexture();
    ASSERT_TRUE(plain->LoadFromImage(levelsOnly.data(), u32(levelsOnly.size())));
    for (u32 entry : {0u, 255u})
        EXPECT_EQ(ProbeSplitPalette(plain->GetPlatformTexture(), 0, entry), 0u);
    plain->Release();

    // A 32-bit colour texture offers no palette memory: the announced palette is neither needed nor copied.
    TextureSpec colour{8, 8, 256, 1, 1, 1, 32, 32};
    // The body holds just the 8 x 8 x 4 = 256 level bytes. The load would fail here if the
    // announced 1024 palette bytes were demanded.
    Bytes       colourImage = Image(colour, 256);
    ERTexture*  direct = new ERTexture();
    ASSERT_TRUE(direct->LoadFromImage(colourImage.data(), u32(colourImage.size())));
    EXPECT_EQ(direct->GetPlatformTexture()->GetPalette(), nullptr);
    direct->Release();
}

TEST_F(TextureTest, ATiledImageIsCopiedOnlyAsFarAsTheDeviceLevelReaches)
{
    struct Case {
        const char* what;
        TextureSpec spec;
        u32         bodyBytes;
        bool        copied;
    } cases[] = {
        // 4 x 4 at 32 bits into 32-bit tiles: the stored level is the device level.
        {"as wide as the device's texels", {4, 4, 0, 1, 1, 0, 32, 0, ETextureDesc::kTiled}, 64, true},
        // 8 x 8 blocks at 4 bits: the stored blocks are the level.
        {"block-compressed", {8, 8, 0, 1, 129, 0, 4, 0, ETextureDesc::kTiled}, 32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes image = Image(c.spec, c.bodyBytes);
        ERTexture*  texture = new ERTexture();
        ASSERT_TRUE(texture->LoadFromImage(image.data(), u32(image.size())));
        ETexture* platform = texture->GetPlatformTexture();
        ASSERT_NE(platform, nullptr);
        // The raw memory is compared instead of single texels, because a tiled image is stored in
        // the device's own order. Comparing the two byte strings also compares their lengths, so
        // the device level must be as large as the stored body.
        const Bytes device(ProbeTexels(platform), ProbeTexels(platform) + ProbeTexelBytes(platform));
        const Bytes stored(image.begin() + ETextureDesc::kStoredSize, image.end());
        EXPECT_EQ(device, c.copied ? stored : Bytes(device.size(), 0));
        u32 pitch = 0, rows = 0;
        ASSERT_NE(platform->GetLevelPixels(0, &pitch, &rows), nullptr);
        // The product is taken in 64 bits so that a wrong, huge pitch cannot wrap round to a small
        // number and pass.
        EXPECT_LE(u64(pitch) * rows, ProbeTexelBytes(platform)) << "the level's rows lie inside its memory";
        texture->Release();
    }
}

TEST_F(TextureTest, EveryTextureIsNamedNotApplicable)
{
    TextureSpec spec;
    // A non-zero name word is stored so that the name checked below is shown not to depend on it.
    spec.nameWord = 0x80123456u;
    Bytes       image = Image(spec, 256);
    ERTexture*  texture = new ERTexture();
    ASSERT_TRUE(texture->LoadFromImage(image.data(), u32(image.size())));
    EXPECT_STREQ(texture->GetPlatformTexture()->GetDesc().name, "N/A");
    texture->Release();
}

TEST_F(TextureTest, ReadingTakesTheHeaderAndPayloadFromTheStream)
{
    TextureSpec spec;
    Bytes       payload = Image(spec, 256 + 10);     // ten bytes past the level
    ByteStream  stream(TextureFile(payload));
    ERTexture*  texture = new ERTexture();
    texture->ReadFromFile(stream);
    ASSERT_NE(texture->GetPlatformTexture(), nullptr);
    EXPECT_EQ(texture->GetSize(), 256u);
    // The whole payload is consumed, including the ten surplus bytes, although only the 256 level
    // bytes count towards the size. Whatever follows in a stream would otherwise be read from the
    // wrong place.
    EXPECT_EQ(stream.Tell(), stream.Data().size());
    ExpectTexelsMatch(texture->GetPlatformTexture(), payload, spec);
    texture->Release();

    // Each file breaks one condition: the version is 8 instead of 9, the signature differs, or the
    // header announces 400 bytes when only 32 + 100 follow. Refusal shows only as a missing
    // platform texture, since no result is looked at.
    struct Refused {
        const char* what;
        Bytes       file;
    } refused[] = {
        {"version 8", TextureFile(payload, 8)},
        {"another signature", Concat({Header(9, ESignature("TXFM"), 0xFFFFFFFFu, u32(payload.size())), payload})},
        {"a payload the stream does not hold", Concat({Header(9, ESignature("TXFL"), 0xFFFFFFFFu, 400),
                                                       Image(spec, 100)})},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        ByteStream s(r.file);
        ERTexture* t = new ERTexture();
        t->ReadFromFile(s);
        EXPECT_EQ(t->GetPlatformTexture(), nullptr);
        t->Release();
    }
}

TEST_F(TextureTest, AReloadWaitsForDrawingOnlyAroundAnExistingPlatformTexture)
{
    TextureSpec spec;
    // The two images are built with different last arguments, so the texel check at the end can
    // tell the reloaded contents from the first ones.
    Bytes       first = TextureFile(Image(spec, 256, 1));
    Bytes       second = TextureFile(Image(spec, 256, 100));
    ERTexture*  texture = new ERTexture();

    // Without a stream, a texture that has no platform texture yet simply stays without one.
    texture->Reload(nullptr);
    EXPECT_EQ(texture->GetPlatformTexture(), nullptr);

    ByteStream a(first);
    texture->Reload(&a);
    ASSERT_NE(texture->GetPlatformTexture(), nullptr);
    EXPECT_EQ(ERenderer::sDrawingWaits, 0u);
    ETexture* platform = texture->GetPlatformTexture();

    ByteStream b(second);
    texture->Reload(&b);
    // The counter was still 0 after the null reload and the first load, so both waits belong to
    // this second load, which replaces texels that drawing may still be using.
    EXPECT_EQ(ERenderer::sDrawingWaits, 2u);
    // The address must not change, because code that kept the platform texture's pointer goes on
    // using it after a reload.
    EXPECT_EQ(texture->GetPlatformTexture(), platform) << "a reload rebuilds the texture in place";
    ExpectTexelsMatch(platform, Image(spec, 256, 100), spec);
    texture->Release();
}

TEST_F(TextureTest, ATextureBoundOnSlotZeroOrOneIsSkippedByAPurgeUntilUnbound)
{
    for (u32 slot : {0u, 1u, 2u}) {
        SCOPED_TRACE(slot);
        // Every slot gets its own id, so one round cannot find a texture left over from another.
        const u32  id = 0x100 + slot;
        ERTexture* texture = AddTexture(id);
        texture->Release();                               // unused: cached on the purge list
        ASSERT_TRUE(gTextureSet.IsLoaded(id));

        // The pointer is still good after the release above because the set keeps the unused
        // texture cached. Once a purge has taken it, it must not be touched, and the lines below
        // ask only by id.
        device.SetTexture(texture->GetPlatformTexture(), slot);
        gTextureSet.PurgeAll();
        EXPECT_EQ(gTextureSet.IsLoaded(id), slot <= 1) << "only slots 0 and 1 hold a texture back";

        device.SetTexture(nullptr, slot);
        gTextureSet.PurgeAll();
        EXPECT_FALSE(gTextureSet.IsLoaded(id));
    }
}

TEST_F(TextureTest, AdoptedAndEmbeddedTexturesBelongToTheResource)
{
    u32        before = gRenderer->GetTextureCount();
    ERTexture* texture = MakeTexture();
    EXPECT_EQ(gRenderer->GetTextureCount(), before + 1);

    ETextureDesc desc;
    desc.width = 4;
    desc.height = 4;
    ETexture* adopted = gRenderer->CreateTexture(&desc);
    // The resource takes ownership. For a moment there are two platform textures more than at the
    // start, then the old one is destroyed and the count is back to one more.
    texture->SetPlatformTexture(adopted);
    EXPECT_EQ(texture->GetPlatformTexture(), adopted);
    EXPECT_EQ(gRenderer->GetTextureCount(), before + 1) << "the texture it had is destroyed";

    // An embedded image sits behind a 4-byte prefix.
    TextureSpec spec;
    Bytes       image = Concat({BE().u32v(0xFFFFFFFFu).bytes, Image(spec, 256, 9)});
    ASSERT_TRUE(texture->LoadFromEmbeddedImage(image.data(), u32(image.size())));
    // The first texel lies behind the 4 prefix bytes and 32 descriptor bytes, at 36. Texel (1, 0)
    // is 32 bits further on, in bytes 40 to 43.
    EXPECT_EQ(ProbeTexel(texture->GetPlatformTexture(), 0, 1, 0), Bits(image.data() + 36, 32, 32));

    texture->Bind(&device, 1);
    ASSERT_FALSE(device.GetCalls().empty());
    EXPECT_EQ(device.GetCalls().back().op, RecordedCall::kSetTexture);
    EXPECT_EQ(device.GetCalls().back().object, texture->GetPlatformTexture());
    EXPECT_EQ(device.GetCalls().back().stage, 1u);
    EXPECT_EQ(device.GetBoundTexture(1), texture->GetPlatformTexture());

    texture->Release();
    // Releasing the resource destroys the platform texture it holds, the adopted one included, so
    // the test must not destroy it itself.
    EXPECT_EQ(gRenderer->GetTextureCount(), before);
}

} // namespace texture_test
