// Loading a saved game from a card (a whole valid image underneath) whose settings file, part 1 block and
// UI records are arbitrary bytes:
// the load answers one of its codes, takes the card's settings only when it succeeded, and the UI records
// take at most their own size.
//
// Input: one option byte (bit 0: the settings file's checksum made right for its bytes after the mutation;
// bit 1: the part 1 block's; clear: as given, so that the checks themselves are fuzzed), then three parts
// framed as fuzz::Split frames them: the settings file (bytes 8192..16383 of the save), the part 1 entry, the
// 'Uixx' row (four 1024-byte entries).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../../tests/game/support/ngh_builders.h"
#include "../../tests/game/support/recording_card.h"
#include "fuzz_seal.h"
#include "fuzz_target.h"
#include "pda/pdastaterecord.h"
#include "registry/savegame.h"
#include "registry/settingsblock.h"
#include "simulator/core/nghresfile.h"

namespace {

constexpr u32 kSettingsOffset = 8192;
constexpr u32 kMarkerOffset = 16384;
constexpr u32 kPart1Offset = 32768;
constexpr u32 kPart1Size = 40960;
constexpr u32 kUixxOffset = 1200128;
constexpr u8  kMarkedVolume = 3;
constexpr u8  kResealSettings = 1;
constexpr u8  kResealPart1 = 2;

// A card save of the default neighbourhood in the card's order, made once.
const std::vector<u8>& BaseImage()
{
    static const std::vector<u8> image = [] {
        std::vector<u8> bytes = nghtest::DefaultImage(nghtest::Order::Big, 8, 3).Write();
        bytes.resize(kNghSaveSize, 0);
        return bytes;
    }();
    return image;
}

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    const u8 options = data[0];
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data + 1, size - 1, 3);
    nghtest::RecordingCard card;
    std::vector<u8> image = BaseImage();
    auto put = [&](u32 offset, const fuzz::Bytes& b, u32 room) {
        if (!b.empty())
            std::memcpy(image.data() + offset, b.data(), std::min<size_t>(b.size(), room));
    };
    put(kSettingsOffset, parts[0], 8192);
    image[kMarkerOffset] = 0xDE;
    image[kMarkerOffset + 1] = 0xAD;
    image[kMarkerOffset + 2] = 0xBE;
    image[kMarkerOffset + 3] = 0xEF;
    if (!parts[1].empty()) {
        std::memset(image.data() + kPart1Offset, 0, kPart1Size);
        put(kPart1Offset, parts[1], kPart1Size);
    }
    put(kUixxOffset, parts[2], 4 * 1024);
    if (options & kResealSettings)
        fuzz::ResealSettingsFile(image.data() + kSettingsOffset);
    if (options & kResealPart1)
        fuzz::ResealNghBlock(image.data() + kPart1Offset, kPart1Size, NghByteOrder::Native);
    card.files[0] = image;

    NghResFile file;
    NghResFile* previousFile = gNghResFile;
    gNghResFile = &file;
    SaveGame::InstallUserDataHandlers(file);
    PDAStateRecord::Init();
    SettingsBlock current;
    current.SetMusicVolume(kMarkedVolume);
    SettingsBlock::SetCurrent(&current);

    const s32 result = SaveGame::LoadAll(0);
    PDAStateRecord::ApplyLoaded();   // whatever the handheld records held
    if (result != 1 && result != 0 && result != -4 && !(result <= -1 && result >= -9))
        fuzz::Fail("a load answered a code it does not give");
    if (result != 1 && current.GetMusicVolume() != kMarkedVolume)
        fuzz::Fail("a failed load changed the current settings");
    if (current.GetMusicVolume() > SettingsBlock::kMaxVolume)
        fuzz::Fail("a loaded volume lies outside 0..10");
    u32 damaged = 1;
    SaveGame::CheckSaveFile(0, &damaged);

    SettingsBlock::SetCurrent(nullptr);
    gNghResFile = previousFile;
}

void Seeds(const fuzz::Seeds& out)
{
    const nghtest::Image image = nghtest::DefaultImage(nghtest::Order::Big, 8, 3);
    SettingsBlock settings;
    std::vector<u8> file(SettingsBlock::kFileSize, 0);
    settings.BuildFile(file.data(), u32(file.size()));
    const fuzz::Bytes withPart1 = fuzz::Join({file, image.part1, fuzz::Bytes(4096, 0x5A)});
    const fuzz::Bytes settingsOnly = fuzz::Join({file, {}, {}});
    for (u8 options : {u8(0), u8(kResealSettings | kResealPart1)}) {
        const std::string suffix = options ? "-resealed" : "";
        fuzz::Bytes input{options};
        input.insert(input.end(), withPart1.begin(), withPart1.end());
        out.Add("settings-and-part1" + suffix, input);
        input.assign(1, options);
        input.insert(input.end(), settingsOnly.begin(), settingsOnly.end());
        out.Add("settings-only" + suffix, input);
    }
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
