// The settings block's 8192-byte settings file over arbitrary bytes: checked and loaded as the card hands it
// over (any size), and, resealed with a good checksum and stamp, its stream read by the bounded Recon. A
// refused file must leave the block as it was; an accepted one must save and load back to the same file.
// The same bytes also go through the save cache (PutSettings, then LoadFromCard), which must answer alike.
//
// Input: one option byte (bit 0: reseal the file; bit 1: the debug option dont_check_savegame_version on),
// then the file. A resealed file is cut or zero-filled to 8192 bytes; an unsealed one is used as it is.
#include <cstring>
#include <vector>

#include "base/e_endian.h"
#include "fuzz_seal.h"
#include "fuzz_target.h"
#include "registry/settingsblock.h"
#include "simulator/core/nghresfile.h"
#include "text/e_crc.h"

namespace {

constexpr u8 kReseal = 1;
constexpr u8 kDontCheckVersion = 2;

u32 sDontCheck = 0;

// A block with every field away from its default, so that a load that changed anything shows.
void Fill(SettingsBlock& s)
{
    s.SetFreeWill(0);
    s.SetFlag3(1);
    s.SetMusicVolume(4);
    s.SetVoiceVolume(2);
    s.SetCameraOffset(0, -7);
    s.GetName(0).Assign(u"Fuzz");
    s.SetExtraValue(0xCAFEF00D);
    s.SetInvertSecondCamera(1);
}

fuzz::Bytes FileOf(SettingsBlock& s)
{
    fuzz::Bytes file(SettingsBlock::kFileSize);
    if (!s.BuildFile(file.data(), u32(file.size())))
        fuzz::Fail("a loaded block does not fit its file");
    return file;
}

void Reseal(u8* file)
{
    EBE::Write32(file + 4, SettingsBlock::kStamp);
    fuzz::ResealSettingsFile(file);
}

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    const u8 options = data[0];
    ++data;
    --size;
    sDontCheck = (options & kDontCheckVersion) ? 1 : 0;
    SettingsBlock::SetVersionCheckOption(&sDontCheck);

    fuzz::Bytes bytes(data, data + size);
    if (options & kReseal) {
        bytes.resize(SettingsBlock::kFileSize, 0);
        Reseal(bytes.data());
    }
    fuzz::ExactCopy file(bytes);

    SettingsBlock block;
    Fill(block);
    const fuzz::Bytes before = FileOf(block);
    const s32 result = block.LoadFile(file.Data(), u32(file.Size()));
    if (result != 1 && result != SettingsBlock::kRefused)
        fuzz::Fail("LoadFile answered neither 1 nor -4");
    const fuzz::Bytes after = FileOf(block);
    if (result != 1 && after != before)
        fuzz::Fail("a refused file changed the block");
    if (result == 1) {
        if (block.GetEffectsVolume() > 10 || block.GetMusicVolume() > 10 || block.GetHeadsetVolume() > 10
            || block.GetVoiceVolume() > 10 || block.GetAmbienceVolume() > 10)
            fuzz::Fail("a loaded volume lies outside 0..10");
        SettingsBlock again;
        if (again.LoadFile(after.data(), u32(after.size())) != 1 || FileOf(again) != after)
            fuzz::Fail("a loaded block does not load back from its own file");
    }

    // Through the save cache: a whole file is delivered and judged alike.
    if (file.Size() == SettingsBlock::kFileSize) {
        NghResFile ngh;
        gNghResFile = &ngh;
        if (ngh.PutSettings(file.Data(), SettingsBlock::kFileSize) != 1)
            fuzz::Fail("the save cache refused the settings");
        SettingsBlock cached;
        Fill(cached);
        if (cached.LoadFromCard(0) != result)
            fuzz::Fail("the file loads differently through the save cache");
        if (FileOf(cached) != after)
            fuzz::Fail("the cache's load differs from the file's");
        gNghResFile = nullptr;
    }
    SettingsBlock::SetVersionCheckOption(nullptr);
}

fuzz::Bytes WithOptions(u8 options, const fuzz::Bytes& file)
{
    fuzz::Bytes input{options};
    input.insert(input.end(), file.begin(), file.end());
    return input;
}

void Seeds(const fuzz::Seeds& out)
{
    SettingsBlock defaults;
    fuzz::Bytes file = FileOf(defaults);
    out.Add("defaults", WithOptions(0, file));
    out.Add("defaults-resealed", WithOptions(kReseal, file));

    SettingsBlock filled;
    Fill(filled);
    filled.GetName(1).Assign(u"a name of thirty-one units long");
    file = FileOf(filled);
    out.Add("filled", WithOptions(kReseal, file));
    file[4] = 0x47;   // another stamp with a good checksum: loads only with the option
    fuzz::ResealSettingsFile(file.data());
    out.Add("other-stamp", WithOptions(kDontCheckVersion, file));
    out.Add("short", WithOptions(0, fuzz::Bytes(file.begin(), file.begin() + 64)));
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, &Input, &Seeds};
