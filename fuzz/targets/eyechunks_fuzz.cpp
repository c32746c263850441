// The camera-capture back end's 'EyeR' chunks ('Eye1' the 28-byte settings record, 'Eye2' to 'Eye6' the five
// slot pictures of 32768 bytes): any number of chunks of any tag near the row and any size, in any order,
// read through the back end's reader, then every chunk written again.
//
// Whatever was read: no read reaches past a chunk (the sanitizers see the exact copy's end); 'Eye1' is
// written whole with its length word 28 and the slots' modes; a slot chunk is written whole exactly when its
// slot holds a picture, and every one of its pixels is opaque.
#include "fuzz_target.h"
#include "base/e_endian.h"
#include "capture/eyecapture.h"
#include "eyecapture_slots.h"
#include "material/e_rshader.h"
#include "resource/e_resourcesets.h"

namespace {

using fuzz::Bytes;

void SetUp()
{
    ERShader::InstallReader();
    gShaderSet.Init("shaders");
    eyetest::StartWithSlotShaders();
}

void Check(bool holds, const char* what)
{
    if (!holds)
        fuzz::Fail(what);
}

// Input: chunks, each a tag byte (its value modulo 7 picks 'Eye0' to 'Eye6', so that a tag outside the row
// comes too), a little-endian 16-bit size and that many bytes (cut to what is left).
void Input(const u8* data, size_t size)
{
    eyetest::ClearSlotModes();
    size_t at = 0;
    while (at + 3 <= size) {
        const u32 tag = EyeCapture::kSettingsTag - 1 + u32(data[at] % 7);
        size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        if (length > size - at)
            length = size - at;
        fuzz::ExactCopy bytes(data + at, length);
        NghUserDataInfo info{u32(length), bytes.Data()};
        EyeCapture::ReadChunk(tag, info);
        at += length;
    }
    NghUserDataInfo settings{0, nullptr};
    EyeCapture::WriteChunk(EyeCapture::kSettingsTag, settings);
    Check(settings.size == EyeCapture::kSettingsBytes && settings.data, "the settings record not written whole");
    Check(EBE::Read32(settings.data) == EyeCapture::kSettingsBytes, "the settings record's length word");
    for (s32 slot = 0; slot < EyeCapture::kSlotCount; ++slot) {
        Check(settings.data[4 + slot] == u8(EyeCapture::GetSlotMode(slot)), "a slot mode not written");
        NghUserDataInfo out{0, nullptr};
        EyeCapture::WriteChunk(EyeCapture::kFirstSlotTag + u32(slot), out);
        const bool holds = EyeCapture::GetSlotMode(slot) != EyeCapture::kSlotEmpty;
        Check(out.size == (holds ? EyeCapture::kPictureBytes : 0u), "a slot chunk of the wrong size");
        Check((out.data != nullptr) == holds, "a slot chunk's pointer");
        for (u32 i = 0; i < out.size; i += 2)
            Check((EBE::Read16(out.data + i) & 0x8000) != 0, "a slot pixel not opaque");
    }
}

void AddChunk(Bytes& input, u32 tag, const Bytes& bytes)
{
    input.push_back(u8(tag - (EyeCapture::kSettingsTag - 1)));
    input.push_back(u8(bytes.size() & 0xFF));
    input.push_back(u8(bytes.size() >> 8));
    input.insert(input.end(), bytes.begin(), bytes.end());
}

void Seeds(const fuzz::Seeds& out)
{
    Bytes record(EyeCapture::kSettingsBytes, 0);
    EBE::Write32(record.data(), EyeCapture::kSettingsBytes);
    record[4] = 2;
    record[8] = 1;
    EBE::WriteF32(record.data() + 12, 0.5f);
    EBE::WriteF32(record.data() + 16, -1.0f);
    EBE::WriteF32(record.data() + 20, 0.75f);
    EBE::WriteF32(record.data() + 24, 0.25f);
    Bytes picture(EyeCapture::kPictureBytes);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = u8(i * 7);
    Bytes input;
    AddChunk(input, EyeCapture::kSettingsTag, record);
    AddChunk(input, EyeCapture::kFirstSlotTag, picture);
    AddChunk(input, EyeCapture::kFirstSlotTag + 4, picture);
    out.Add("settings_and_two_slots", input);
    Bytes shortOne;
    AddChunk(shortOne, EyeCapture::kSettingsTag, Bytes(record.begin(), record.end() - 1));
    AddChunk(shortOne, EyeCapture::kFirstSlotTag + 1, Bytes(100, 0xAB));
    out.Add("short_settings_and_slot", shortOne);
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
