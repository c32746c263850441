// The body-parts catalogue: a quick-data resource of the input made by the "quickdatas" set's reader and
// entered under the create-a-character id, opened as the game opens it (from the set) for both genders, and
// every query asked of every part, one past the last and a few out of range, in every style. Nothing may read
// outside the image, a part beyond the count answers nothing, and a found part lies below the count. The
// create-a-character stage reads its "QDLightSet" records from the same resource: every view of every rig
// is read, a record must lie whole inside the image and its light counts stay within the block.
//
// Input: the quick-data resource.
#include <cstdio>

#include "cak/cakmode.h"
#include "data/e_quickdata.h"
#include "description/kinparts.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "kinparts_builders.h"
#include "resource/e_resourcesets.h"
#include "sample_bodyparts.h"
#include "sample_cak_stage.h"
#include "tree_paths.h"

namespace {

constexpr u32 kMaxParts = 40;   // parts asked about a category (a fuzzed count may be huge)

void SetUp()
{
    gQuickDataSet.Init("quickdatas");
    ERQuickData::InstallReader();
}

KinPartStyle Style(s32 style, s32 second, s32 third, u8 texture)
{
    KinPartStyle s;
    s.textureIndex = texture;
    s.style = style;
    s.second = second;
    s.third = third;
    return s;
}

void AskPart(const KinParts& parts, u32 category, s32 index, u32 count)
{
    const bool beyond = index < 0 || u32(index) >= count;
    u32 found = 0;
    for (s32 style = -1; style <= 6; ++style)
        for (s32 second = -1; second <= 4; ++second)
            found |= parts.GetModel(category, index, Style(style, second, second, 0));
    found |= parts.GetTextureCount(category, index) | parts.GetIcon(category, index) | parts.GetUnlockId(category, index);
    for (s32 texture = -1; texture <= 3; ++texture)
        found |= parts.GetSleeveStyleAvailable(category, index, texture) ? 1 : 0;
    found |= parts.ArmAccessoryShowsOverLongSleeve(category, index) ? 1 : 0;
    // The bare arm answers for any part index below the count; beyond it nothing answers.
    if (beyond && found != 0)
        fuzz::Fail("a part beyond the count answered");
    KinDescription d;
    d.SetPartIndex(category, index);
    for (s32 texture = -1; texture <= 2; ++texture) {
        d.SetPartTexture(category, texture);
        for (s32 style = 0; style <= 3; ++style) {
            d.hairStyle = d.innerLayerSleeveStyle = d.midLayerSleeveStyle = d.outerLayerSleeveStyle = style;
            d.midLayerTorsoStyle = d.outerLayerTorsoStyle = d.outerLayerCollarStyle = d.lowerBodyStyle = style;
            d.hatStyle = d.armAccessoryStyle = style;
            d.m_bHairBottomDisplayed = d.bootTopDisplayed = d.musicPlayerDisplayed = d.earBudsDisplayed = u32(style & 1);
            const u32 texture = parts.GetTexture(category, d) | parts.GetReflectionMask(category, d);
            if (beyond && index >= 0 && index <= 127 && texture != 0)
                fuzz::Fail("a part beyond the count has a texture");
        }
    }
}

void AskAll(KinParts& parts, u32 male)
{
    parts.Load(male);
    for (u32 category = 0; category <= KinParts::kGenderRecordWords + 10; ++category) {
        const u32 count = parts.GetPartCount(category);
        const u32 asked = count < kMaxParts ? count : kMaxParts;
        for (s32 index = -1; index <= s32(asked); ++index)
            AskPart(parts, category, index, count);
        AskPart(parts, category, 200, count);
        s32 found = -1;
        if (parts.FindPartByModel(category, parts.GetModel(category, 0, Style(0, 0, 3, 0)), Style(0, 0, 3, 0), &found) &&
            (found < 0 || u32(found) >= count))
            fuzz::Fail("a part found by its model lies beyond the count");
        u32 dependents[KinParts::kDependentSlots + 1];
        dependents[KinParts::kDependentSlots] = 0xFEEDu;
        KinParts::GetDependentCategories(category, dependents, KinParts::kDependentSlots);
        if (dependents[KinParts::kDependentSlots] != 0xFEEDu)
            fuzz::Fail("the dependent categories were written past the capacity");
    }
    for (s32 outer = -1; outer <= 30; ++outer)
        for (s32 style = -1; style <= 6; ++style) {
            parts.LeavesTorsoUncovered(outer);
            parts.HidesMusicPlayer(outer);
            parts.IsTorsoHood(outer, style);
            parts.IsCollarHood(outer, style);
            for (s32 belt = 0; belt <= 2; ++belt) {
                parts.MiddleLayerCoversBelt(outer, style, belt);
                parts.OuterLayerCoversBelt(outer, style, belt);
            }
        }
    const u32 records = parts.GetTattooRecordCount();
    u32 listed = 0;
    for (s32 region = -1; region <= 3; ++region) {
        const u32 count = parts.GetTattooCount(region);
        listed += count;
        for (s32 item = -1; item <= s32(count < kMaxParts ? count : kMaxParts); ++item) {
            const u32 answer = parts.GetTattooTexture(region, item) | parts.GetTattooIcon(region, item) |
                               parts.GetTattooUnlockId(region, item);
            if ((item < 0 || u32(item) >= count) && answer != 0)
                fuzz::Fail("a tattoo beyond its region's count answered");
        }
    }
    if (listed > records)
        fuzz::Fail("the regions list more tattoos than there are records");
    for (s32 tone = -1; tone <= 12; ++tone)
        for (s32 page = -1; page <= 4; ++page)
            parts.GetSkinPageTextureId(tone, tone & 3, page);
}

void Input(const u8* data, size_t size)
{
    const fuzz::Bytes resource(data, data + size);
    ERQuickData* q = fuzz::Enter<ERQuickData>(gQuickDataSet, resource, KinParts::kQuickDataId);
    if (!q)
        return;
    for (u32 gameAssets : {0u, 1u}) {
        KinParts parts;   // from the set, as the game opens it
        parts.SetGameAssets(gameAssets);
        AskAll(parts, 0);
        AskAll(parts, 1);
    }
    {
        CakLightRigDefault stage;   // opens the quick data from the set, as the game does
        for (const char* rig : {"default", "console", "personal", ""})
            for (s32 view = -1; view <= CakMode::kLightViews; ++view) {
                char name[64];
                std::snprintf(name, sizeof name, "%s_%s", rig, view >= 0 && view < CakMode::kLightViews ? CakMode::kViewNames[view] : "x");
                stage.LoadLightSet(name, view);
            }
        for (s32 view = 0; view < CakMode::kLightViews; ++view)
            if (stage.GetViewLights(view).directionalCount > 3 || stage.GetViewLights(view).pointCount > 4)
                fuzz::Fail("a light set's counts exceed its record's lights");
    }
    gQuickDataSet.Release(q, false);
    gQuickDataSet.PurgeAll();
}

void Seeds(const fuzz::Seeds& out)
{
    sampledisc::BodyPartsSource sample;
    std::string problem;
    if (sampledisc::ReadBodyPartsSource(treepaths::SampleDiscSources(), &sample, &problem))
        out.Add("sample-disc", sampledisc::BodyPartsQuickData(sample));
    sampledisc::CakStageSource stage;
    if (sampledisc::ReadCakStageSource(treepaths::SampleDiscSources(), &stage, &problem))
        out.Add("sample-disc-stage", sampledisc::CreateAKinQuickData(sample, stage));
    kinpartstest::Gender small;
    small.arrays[kinpartstest::kInner] = {kinpartstest::Part().Word(0, 1).Word(4, 2).List(12, {3, 4}).ByteList(44, {1, 0})};
    small.arrays[kinpartstest::kTattoo] = {kinpartstest::Part().Word(0, 5).Word(8, 2).Float(16, 3.0f)};
    small.arrays[kinpartstest::kOuter] = {kinpartstest::Part().Word(0, 6).Byte(28, 1).Byte(97, 1).List(88, {7})};
    out.Add("small-female", quicktest::Resource(kinpartstest::CatalogueImage(&small, nullptr)));
    out.Add("small-both", quicktest::Resource(kinpartstest::CatalogueImage(&small, &small)));
}

} // namespace

const fuzz::Target gFuzzTarget = {.setUp = SetUp, .input = Input, .seeds = Seeds, .consoleBlocks = true};
