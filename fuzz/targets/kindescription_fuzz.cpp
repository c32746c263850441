// The character description: a stream of the input read as a description (plain or packed, by the first
// byte), validated against the sample disc's catalogue, written and read again. The read stays inside the
// stream, validation leaves every index, style, morph, value and name usable, a second validation changes
// nothing, and what is written reads back to the same record.
//
// Input: one option byte (bit 0: the stream is packed), then the stream.
#include "data/e_quickdata.h"
#include "description/kinparts.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "resource/e_resourcesets.h"
#include "sample_bodyparts.h"
#include "sample_neighborhood.h"
#include "simulator/core/recon.h"
#include "tree_paths.h"

namespace {

// Checks that a description decoded from arbitrary bytes becomes usable once validated, and that
// its written form is stable. The catalogue pointer is filled once by SetUp and then shared by
// each input, which wraps it in a fresh KinParts. Input decodes, validates and checks the record,
// then keeps its serialised bytes as the reference for two comparisons: one after validating
// again, one after reading those bytes back. Seeds builds its streams with the same Write, so the
// starting inputs follow the layout that Input decodes.
ERQuickData* sCatalogue = nullptr;

void SetUp()
{
    // The set and its reader have to be in place before the catalogue is made in that set below.
    gQuickDataSet.Init("quickdatas");
    ERQuickData::InstallReader();
    sampledisc::BodyPartsSource sample;
    std::string problem;
    if (!sampledisc::ReadBodyPartsSource(treepaths::SampleDiscSources(), &sample, &problem))
        fuzz::Fail("the sample disc's catalogue cannot be read");
    sCatalogue = fuzz::Make<ERQuickData>(gQuickDataSet, sampledisc::BodyPartsQuickData(sample), KinParts::kQuickDataId);
    if (!sCatalogue)
        fuzz::Fail("the sample disc's catalogue makes no quick data");
}

// Serialises in two passes: the first only measures, the second saves into a buffer of exactly
// that size. Both passes need the same packing setting and the same final alignment, or the
// closing position check fails. The description is taken by value, so the caller's record stays as
// it was.
fuzz::Bytes Write(KinDescription d, bool packed)
{
    Recon measure;
    measure.InitMeasure();
    if (packed)
        measure.EnablePacking();
    d.Serialize(measure);
    measure.AlignToByte();
    fuzz::Bytes bytes(measure.GetPosition(), 0);
    Recon save;
    save.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
    if (packed)
        save.EnablePacking();
    d.Serialize(save);
    save.AlignToByte();
    if (save.GetError() != 0 || save.GetPosition() != bytes.size())
        fuzz::Fail("a description's save does not fit its measure");
    return bytes;
}

void CheckUsable(const KinDescription& d, const KinParts& parts)
{
    const auto within = [](s32 value, u32 count) { return value >= 0 && u32(value) < count; };
    const u32 indexed[] = {kKinGlasses, kKinHead, kKinInnerTorso, kKinMidTorso, kKinOuterTorso, kKinLowerBody,
                           kKinShoes,   kKinFacialFeature, kKinHat, kKinNecklace, kKinArmAccessory, kKinBelt,
                           kKinVestScarf};
    // A category without parts is skipped, because no index could lie below a count of zero.
    for (u32 category : indexed)
        if (parts.GetPartCount(category) != 0 && !within(d.GetPartIndex(category), parts.GetPartCount(category)))
            fuzz::Fail("a part index outside its category after validation");
    if (d.bodyType > 2 || d.skinColor > 10 || d.aspiration > 11)
        fuzz::Fail("body type, skin or aspiration out of range after validation");
    for (u8 value : d.personality)
        if (value > 10)
            fuzz::Fail("a personality value out of range after validation");
    const f32 morphs[8] = {d.morphTorso, d.morphArms, d.morphLegs, d.morphHead,
                           d.morphEyes,  d.morphNose, d.morphLips, d.morphChin};
    const f32 maxima[8] = {2, 2, 2, 7, 3, 3, 3, 3};
    // The negated form also rejects NaN, which fails both comparisons; a plain test for below zero
    // or above the maximum would let it through.
    for (u32 i = 0; i < 8; ++i)
        if (!(morphs[i] >= 0.0f && morphs[i] <= maxima[i]))
            fuzz::Fail("a morph out of range after validation");
    // The cast turns a negative style into a huge unsigned number, so one comparison covers both
    // ends: -1 becomes 0xFFFFFFFF and fails. The outer sleeve has a gap as well: 0, 2 and 3 pass,
    // 1 does not.
    if (u32(d.innerLayerTorsoStyle) > 1 || u32(d.innerLayerSleeveStyle) > 3 || u32(d.midLayerTorsoStyle) > 5 ||
        u32(d.midLayerCollarStyle) > 1 || u32(d.midLayerSleeveStyle) > 3 || u32(d.outerLayerTorsoStyle) > 1 ||
        u32(d.outerLayerCollarStyle) > 3 || u32(d.outerLayerSleeveStyle) > 3 || d.outerLayerSleeveStyle == 1 ||
        u32(d.hatStyle) > 3 || u32(d.lowerBodyStyle) > 3 || u32(d.armAccessoryStyle) > 2)
        fuzz::Fail("a style out of range after validation");
    bool terminated[2] = {false, false};
    for (u32 i = 0; i < KinDescription::kNameUnits; ++i) {
        terminated[0] |= d.firstName[i] == 0;
        terminated[1] |= d.lastName[i] == 0;
    }
    if (!terminated[0] || !terminated[1])
        fuzz::Fail("a name without its terminator after validation");
}

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    const bool packed = (data[0] & 1) != 0;
    const fuzz::ExactCopy stream(data + 1, size - 1);
    KinDescription d;
    Recon load;
    load.Init(stream.Data(), u32(stream.Size()), Recon::kLoad);
    if (packed)
        load.EnablePacking();
    // The load's error state is not looked at, so a stream that ends early still goes on to
    // validation, which has to make the record usable all the same.
    d.Serialize(load);

    KinParts parts(sCatalogue);
    d.Validate(parts);
    CheckUsable(d, parts);
    const fuzz::Bytes once = Write(d, packed);
    d.Validate(parts);
    // Comparing serialised bytes covers just what Serialize writes; a field it leaves out could
    // change unnoticed.
    if (Write(d, packed) != once)
        fuzz::Fail("a second validation changed a validated description");

    fuzz::Bytes copy = once;
    KinDescription back;
    Recon reload;
    reload.Init(copy.data(), u32(copy.size()), Recon::kLoad);
    if (packed)
        reload.EnablePacking();
    back.Serialize(reload);
    // The reread record is written without another validation, so a value altered by the round
    // trip shows up here instead of being corrected first.
    if (reload.GetError() != 0 || Write(back, packed) != once)
        fuzz::Fail("a written description does not read back the same");
}

void Seeds(const fuzz::Seeds& out)
{
    sampledisc::NeighborhoodSource people;
    std::string problem;
    if (sampledisc::ReadNeighborhoodSource(treepaths::SampleDiscSources(), &people, &problem))
        for (const auto& person : people.people) {
            KinDescription d;
            if (!sampledisc::ReadDescriptionFields(person.description, person.name, &d, &problem))
                continue;
            // The option is both the input's leading byte and the packing choice for Write, so bit
            // 0 matches the stream behind it.
            for (u8 option : {0, 1}) {
                fuzz::Bytes input{option};
                const fuzz::Bytes stream = Write(d, option != 0);
                input.insert(input.end(), stream.begin(), stream.end());
                out.Add(person.name + (option ? " packed" : " plain"), input);
            }
        }
    KinDescription old;
    old.version = 1;
    fuzz::Bytes input{0};
    const fuzz::Bytes stream = Write(old, false);
    input.insert(input.end(), stream.begin(), stream.end());
    out.Add("version 1", input);
    fuzz::Bytes oldLayout{0, 'A', 0};
    // The size is the option byte plus 229 stream bytes; resizing keeps the three bytes already
    // there and fills the rest with zeros.
    oldLayout.resize(1 + 229, 0);
    out.Add("old layout", oldLayout);
}

} // namespace

const fuzz::Target gFuzzTarget = {.setUp = SetUp, .input = Input, .seeds = Seeds, .consoleBlocks = true};
