// Frame-effects tuning: presets applied from quick-data records to the effects of a group, with
// overrides, "disable", unknown records and malformed tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "byte_builders.h"
#include "data/e_quickdata.h"
#include "graphics/e_effectgroup.h"
#include "heap_test_support.h"
#include "quickdata_builders.h"
#include "tuning/frameeffectstuning.h"

using namespace quicktest;
using namespace streamtest;

namespace frameeffectstuning_test {

// Copies the bytes of the float, so that a record can hold it in a list of integer words beside
// true integers: 1.0f becomes 0x3F800000. A plain cast to u32 would convert the value instead.
u32 FloatBits(f32 f)
{
    u32 v;
    std::memcpy(&v, &f, 4);
    return v;
}

// One record to place in an element. The words are written from the record's first byte, four
// bytes each, so their order must be the element's field order and float fields must pass through
// `FloatBits`.
struct RecordSpec {
    std::string      key;
    std::vector<u32> words;     // big-endian fields
};

// A test calls `Build` once, then loads presets into the same `group`, so effects set by one load
// are still set when the next one runs. Tests that expect an effect to be off therefore check it
// before loading it. `Build` overwrites `data` without destroying a former one, hence one call per
// test.
class FrameEffects : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
    }
    void TearDown() override
    {
        // Null if the test ended before `Build` made the quick data.
        if (data)
            data->Destroy();
    }

    // Quick data with the three elements (names in order) holding the given records; an element without
    // records is left out.
    void Build(const std::vector<RecordSpec>& bloom, const std::vector<RecordSpec>& depth,
               const std::vector<RecordSpec>& blur, u32 blurRecordSize = 20)
    {
        const std::vector<std::pair<std::string, const std::vector<RecordSpec>*>> all = {
            {"FrameEffectsBloomDataElement", &bloom},
            {"FrameEffectsDepthOfFieldDataElement", &depth},
            {"FrameEffectsMotionBlurDataElement", &blur},
        };
        // Sizes in the order of `all`: 13 words for bloom, 7 for depth of field and 5 for motion
        // blur. A test may pass a smaller blur size to get records that are too short.
        const u32 allSizes[] = {52, 28, blurRecordSize};
        std::vector<std::pair<std::string, const std::vector<RecordSpec>*>> elements;
        std::vector<u32> sizes;
        for (size_t e = 0; e < all.size(); ++e)
            if (!all[e].second->empty()) {
                // Both lists grow together, so that index e means the same element in each once
                // the empty ones are dropped.
                elements.push_back(all[e]);
                sizes.push_back(allSizes[e]);
            }
        std::vector<ElementSpec> specs;
        for (size_t e = 0; e < elements.size(); ++e) {
            ElementSpec spec{elements[e].first, {}, u32(elements[e].second->size()), sizes[e]};
            for (const RecordSpec& r : *elements[e].second)
                spec.keys.push_back(r.key);
            specs.push_back(spec);
        }
        Area image = Image(specs);
        for (size_t e = 0; e < elements.size(); ++e) {
            // The elements' entries start at byte 24 and take 20 bytes each; the second word of an
            // entry is the address of its records. For element 1 that word is at 24 + 20 + 4 = 48.
            const u32 at = u32(24 + 20 * e + 4);
            const u8* p = image.bytes.data() + at;
            // The stored address is big-endian and counts from `kLink`; taking that off gives an
            // offset into the image's bytes.
            const u32 start = ((u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3]) - kLink;
            for (size_t r = 0; r < elements[e].second->size(); ++r) {
                const std::vector<u32>& words = (*elements[e].second)[r].words;
                // Words beyond the record size are dropped, or they would spill into the next
                // record. With 12-byte records the third word still fits, (2 + 1) * 4 = 12, and a
                // fourth would not.
                for (size_t w = 0; w < words.size() && (w + 1) * 4 <= sizes[e]; ++w)
                    WriteBE32(image.bytes, u32(start + r * sizes[e] + w * 4), words[w]);
            }
        }
        // Wrapped only now, when the record fields are in the image.
        Bytes resource = Resource(image);
        data = new ERQuickData();
        ByteStream stream(resource);
        data->Read(&stream, 0);
        ASSERT_NE(data->GetImage(), nullptr);
    }

    // Takes `data` as it is at the call, so it must come after `Build`.
    FrameEffectsPreset Preset(const char* name) const { return FrameEffectsPreset{data, name}; }

    // Word i holds base + i, so each field has its own value and a misplaced one shows. From 10,
    // the first three fields are 10 to 12, the eight blends 13 to 20 and the fade times 21 and 22.
    static std::vector<u32> BloomWords(f32 base)
    {
        std::vector<u32> w;
        for (int i = 0; i < 13; ++i)
            w.push_back(FloatBits(base + f32(i)));
        return w;
    }

    // Made by `Build`, released in `TearDown` through `Destroy`.
    ERQuickData* data = nullptr;
    EEffectGroup group;
};

TEST_F(FrameEffects, ARecordSetsTheEffectsParametersFadeTimesAndShowsIt)
{
    // The 7 in "near" and the -2 in "fast" are integer fields and go in as plain words; the others
    // are float bits.
    Build({{"day", BloomWords(10.0f)}},
          {{"near", {7, FloatBits(0.25f), FloatBits(0.5f), FloatBits(0.75f), FloatBits(2.0f), FloatBits(1.5f),
                     FloatBits(3.0f)}}},
          {{"fast", {FloatBits(0.125f), FloatBits(0.875f), u32(-2), FloatBits(4.0f), FloatBits(5.0f)}}});
    ASSERT_TRUE(FrameEffectsBloomDataElement::Load(Preset("day"), &group));
    const EBloomEffect& bloom = *group.GetSecond();
    EXPECT_FALSE(bloom.IsOff());
    EXPECT_EQ(bloom.target.frameAmp, 10.0f);
    EXPECT_EQ(bloom.target.bloomThreshold, 11.0f);
    EXPECT_EQ(bloom.target.bloomAmp, 12.0f);
    for (u32 i = 0; i < 8; ++i)
        EXPECT_EQ(bloom.target.bloomFrameBlends[i], 13.0f + f32(i));
    EXPECT_EQ(bloom.fadeInTime, 21.0f);
    EXPECT_EQ(bloom.fadeOutTime, 22.0f);
    EXPECT_TRUE(group.GetFirst()->IsOff()) << "bloom sets the second effect only";
    EXPECT_TRUE(group.GetThird()->IsOff());

    ASSERT_TRUE(FrameEffectsDepthOfFieldDataElement::Load(Preset("near"), &group));
    const EDepthOfFieldEffect& depth = *group.GetThird();
    EXPECT_EQ(depth.target.downSampleLevel, 7);
    EXPECT_EQ(std::vector<f32>(depth.target.tint, depth.target.tint + 3), (std::vector<f32>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(depth.target.blurFactor, 2.0f);
    EXPECT_EQ(depth.fadeInTime, 1.5f);
    EXPECT_EQ(depth.fadeOutTime, 3.0f);

    ASSERT_TRUE(FrameEffectsMotionBlurDataElement::Load(Preset("fast"), &group));
    const EMotionBlurEffect& blur = *group.GetFirst();
    EXPECT_EQ(blur.target.colorOffset, 0.125f);
    EXPECT_EQ(blur.target.previousFrameBlendAmount, 0.875f);
    // The -2 was stored as an unsigned word and must come back signed.
    EXPECT_EQ(blur.target.downSampleLevel, -2);
    EXPECT_EQ(blur.fadeInTime, 4.0f);
    EXPECT_FALSE(blur.IsOff());
}

TEST_F(FrameEffects, OverridesReplaceNamedFieldsAndSkipUnknownNames)
{
    Build({{"day", BloomWords(0.0f)}}, {},
          {{"fast", {FloatBits(0.5f), FloatBits(0.5f), 3, FloatBits(1.0f), FloatBits(1.0f)}}});
    ASSERT_TRUE(FrameEffectsMotionBlurDataElement::Load(Preset("fast fadeInTime 2.5"), &group));
    EXPECT_EQ(group.GetFirst()->fadeInTime, 2.5f);
    EXPECT_EQ(group.GetFirst()->fadeOutTime, 1.0f);
    // Commas, spaces and tabs all separate words. After the record name come pairs: `bogus 9` is
    // skipped as a pair, so that `downSampleLevel` is still read as a name, and the last name has
    // no value to take.
    ASSERT_TRUE(FrameEffectsMotionBlurDataElement::Load(
        Preset("fast,bogus 9 downSampleLevel 6.7\tcolorOffset -0.25 fadeOutTime"), &group));
    const EMotionBlurEffect& blur = *group.GetFirst();
    EXPECT_EQ(blur.target.colorOffset, -0.25f);
    EXPECT_EQ(blur.target.previousFrameBlendAmount, 0.5f);
    EXPECT_EQ(blur.target.downSampleLevel, 6) << "integers read as integers; a name without value is left";
    EXPECT_EQ(blur.fadeInTime, 1.0f) << "the record itself was not changed by the earlier override";
    EXPECT_EQ(blur.fadeOutTime, 1.0f);
    // The number in `bloomFrameBlends31` is not the array index: the override lands in element 7.
    ASSERT_TRUE(FrameEffectsBloomDataElement::Load(Preset("day bloomFrameBlends31 0.125 frameAmp 9"), &group));
    EXPECT_EQ(group.GetSecond()->target.frameAmp, 9.0f);
    EXPECT_EQ(group.GetSecond()->target.bloomFrameBlends[7], 0.125f);
    EXPECT_EQ(group.GetSecond()->target.bloomThreshold, 1.0f);
}

TEST_F(FrameEffects, DisableHidesTheEffectEvenWithoutSuchARecord)
{
    Build({{"day", BloomWords(1.0f)}}, {}, {});
    ASSERT_TRUE(FrameEffectsBloomDataElement::Load(Preset("day"), &group));
    EXPECT_FALSE(group.GetSecond()->IsOff());
    // No record is called "disable", yet the load succeeds: the word is a command to hide the
    // effect.
    EXPECT_TRUE(FrameEffectsBloomDataElement::Load(Preset("disable"), &group));
    EXPECT_EQ(group.GetSecond()->state, EEffectObject::kFadingOut) << "hidden: it fades out";
    // Still the value of "day": the fade-in time is word 11, so 1 + 11 = 12.
    EXPECT_EQ(group.GetSecond()->fadeInTime, 12.0f) << "the settings stay";
}

TEST_F(FrameEffects, APresetNamingNoRecordOrNoWordsChangesNothing)
{
    Build({{"day", BloomWords(1.0f)}}, {}, {});
    ASSERT_TRUE(FrameEffectsBloomDataElement::Load(Preset("day"), &group));
    const EBloomEffect& bloom = *group.GetSecond();
    // A copy, whereas `bloom` refers to the live effect; comparing the two after each load shows
    // any change.
    const EBloomEffect::Block before = bloom.target;
    const u32 stateBefore = bloom.state;
    const f32 fadesBefore[2] = {bloom.fadeInTime, bloom.fadeOutTime};
    // An unknown record, the same with an override that must not be applied alone, an empty text,
    // and one of separators only.
    for (const char* name : {"night", "night fadeInTime 3", "", " ,\t"}) {
        EXPECT_FALSE(FrameEffectsBloomDataElement::Load(Preset(name), &group)) << name;
        EXPECT_EQ(std::memcmp(&before, &bloom.target, sizeof(before)), 0) << name;
        EXPECT_EQ(bloom.state, stateBefore) << name;
        EXPECT_EQ(bloom.fadeInTime, fadesBefore[0]) << name;
        EXPECT_EQ(bloom.fadeOutTime, fadesBefore[1]) << name;
    }
    // The earlier loads failed while the effect was shown. Hiding it first proves that a failed
    // load does not show it again.
    group.GetSecond()->SetVisible(false);
    EXPECT_FALSE(FrameEffectsBloomDataElement::Load(Preset("night"), &group));
    EXPECT_EQ(group.GetSecond()->state, EEffectObject::kFadingOut) << "visibility is kept too";
}

TEST_F(FrameEffects, NothingHappensWithoutGroupElementOrWholeRecord)
{
    // "day" is a valid record, so the bloom loads below can fail only for the reason each one
    // tries. The blur records have 12 bytes, short of the 20 that five fields need.
    Build({{"day", BloomWords(1.0f)}}, {}, {{"short", {1, 2, 3}}}, 12);
    EXPECT_FALSE(FrameEffectsBloomDataElement::Load(Preset("day"), nullptr));
    EXPECT_FALSE(FrameEffectsBloomDataElement::Load(FrameEffectsPreset{nullptr, "day"}, &group));
    // Even "disable" needs the element to be in the quick data, though it needs no record.
    EXPECT_FALSE(FrameEffectsDepthOfFieldDataElement::Load(Preset("disable"), &group)) << "no such element";
    EXPECT_FALSE(FrameEffectsMotionBlurDataElement::Load(Preset("short"), &group)) << "12-byte records";
    const std::string tooLong(300, 'a');
    EXPECT_FALSE(FrameEffectsBloomDataElement::Load(Preset(tooLong.c_str()), &group));
    // The effects were never loaded, so all three must still be off after the refusals.
    EXPECT_TRUE(group.GetFirst()->IsOff());
    EXPECT_TRUE(group.GetSecond()->IsOff());
    EXPECT_TRUE(group.GetThird()->IsOff());
}

} // namespace frameeffectstuning_test
