/*
 * Builds, checks and reads back the 8192-byte settings file and keeps the pointer to the settings
 * block the game is using. Saving streams the block into a blob, frames it with a checksum and a
 * stamp and hands it to the save cache through the neighbourhood file object. Loading fetches the
 * file from that object, checks the frame, streams it into a copy and assigns the copy only on
 * success. One Stream method serves both directions, so its call order is the file format. The
 * current-block pointer and the sound player's volume hook change together in SetCurrent.
 */
#include "registry/settingsblock.h"

#include <cstring>

#include "base/e_endian.h"
#include "input/e_controllermanager.h"
#include "memory/e_heap.h"
#include "simulator/core/nghresfile.h"
#include "simulator/core/recon.h"
#include "simulator/world/soundplayer.h"
#include "text/e_crc.h"

namespace {

// Not owned: SetCurrent stores the caller's pointer and the block's destructor clears it, so the
// owner must keep the block alive while it is current.
SettingsBlock* sCurrent = nullptr;
// Points at the option's own word, which is read at each check, so a change to the option counts
// from the next file on.
const u32*     sDontCheckSavegameVersion = nullptr;

constexpr s32 kDefaultMusicVolume = 10;

s32 MusicVolumeOfCurrent()
{
    return SettingsBlock::CurrentMusicVolume();
}

u32 ChecksumOf(const u8* file)
{
    // Covers 8192 - 8 = 8184 bytes. The checksum and the stamp lie in the first eight, so writing
    // either of them does not change the result.
    return ECrc32::OfBuffer(file + SettingsBlock::kChecksumStart,
                            SettingsBlock::kFileSize - SettingsBlock::kChecksumStart);
}

// The 8192-byte buffer both card operations work in (MainHeap, 32-byte aligned, bytes 8 on zeroed); the
// controllers' input is cleared when it goes, so that presses made while the card was busy are dropped.
class FileBuffer {
public:
    // The allocation may give null, so users of the buffer test Data() before working in it.
    FileBuffer()
        : mBytes(static_cast<u8*>(EHeap::GetMainHeap()->AllocAligned(SettingsBlock::kFileSize,
                                                                      SettingsBlock::kFileAlign)))
    {
        if (mBytes)
            std::memset(mBytes + SettingsBlock::kChecksumStart, 0,
                        SettingsBlock::kFileSize - SettingsBlock::kChecksumStart);
    }
    ~FileBuffer()
    {
        if (!mBytes)
            return;
        EControllerManager::ResetAllInput();
        EHeap::GetMainHeap()->Free(mBytes);
    }
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;
    u8* Data() const { return mBytes; }

private:
    u8* mBytes;
};

} // namespace

// SetDefaults leaves the names alone, so the empty names come from zeroing the text arrays here.
// The arrays are declared before the strings that are bound to them and must stay so.
SettingsBlock::SettingsBlock()
    : mName1Text{}, mName2Text{}, mName1(mName1Text, kNameCapacity), mName2(mName2Text, kNameCapacity)
{
    SetDefaults();
}

// No defaults are needed, as CopyFields assigns each setting. A new field has to be added there
// too, or copies will hold an indeterminate value.
SettingsBlock::SettingsBlock(const SettingsBlock& other)
    : ReconStreamable(other), mName1Text{}, mName2Text{}, mName1(mName1Text, kNameCapacity),
      mName2(mName2Text, kNameCapacity)
{
    CopyFields(other);
}

SettingsBlock& SettingsBlock::operator=(const SettingsBlock& other)
{
    if (this != &other)
        CopyFields(other);
    return *this;
}

SettingsBlock::~SettingsBlock()
{
    // Temporary blocks, such as the copy in LoadFile, also end here; the test keeps them from
    // unsetting the real current block. Going through SetCurrent removes the volume hook as well.
    if (sCurrent == this)
        SetCurrent(nullptr);
}

// The names are copied into this block's own buffers: a member-wise copy would leave both blocks writing
// through the other's buffers.
void SettingsBlock::CopyFields(const SettingsBlock& other)
{
    mFreeWill = other.mFreeWill;
    mRumble = other.mRumble;
    mFlag2 = other.mFlag2;
    mFlag3 = other.mFlag3;
    mFfToggle = other.mFfToggle;
    mAutoZoom = other.mAutoZoom;
    mInvertCameraRotation = other.mInvertCameraRotation;
    mEffectsVolume = other.mEffectsVolume;
    mMusicVolume = other.mMusicVolume;
    mHeadsetVolume = other.mHeadsetVolume;
    mScreenOffset[0] = other.mScreenOffset[0];
    mScreenOffset[1] = other.mScreenOffset[1];
    mInvertSecondCamera = other.mInvertSecondCamera;
    mVoiceVolume = other.mVoiceVolume;
    mAmbienceVolume = other.mAmbienceVolume;
    mName1.AssignFixed(other.mName1);
    mName2.AssignFixed(other.mName2);
    mExtraValue = other.mExtraValue;
    mExtraFlagA = other.mExtraFlagA;
    mExtraFlagB = other.mExtraFlagB;
}

void SettingsBlock::SetDefaults()
{
    mFreeWill = 1;
    mRumble = 1;
    mFlag2 = 1;
    mFlag3 = 0;
    mFfToggle = 0;
    mAutoZoom = 1;
    mInvertCameraRotation = 0;
    mEffectsVolume = kMaxVolume;
    mMusicVolume = kMaxVolume;
    mHeadsetVolume = kMaxVolume;
    mScreenOffset[0] = 0;
    mScreenOffset[1] = 0;
    mInvertSecondCamera = 0;
    mVoiceVolume = kMaxVolume;
    mAmbienceVolume = kMaxVolume;
    mExtraValue = 0;
    mExtraFlagA = 0;
    mExtraFlagB = 0;
}

// A volume is one byte; a loaded one is read as signed and clamped to 0..10.
void SettingsBlock::StreamVolume(Recon& recon, u8& volume)
{
    // When saving, the field's byte goes out as it is and the field is not touched. When loading,
    // a stored 0xFF reads as -1 and becomes 0, and a stored 12 becomes 10.
    s8 value = s8(volume);
    recon.StreamBytes(&value, 1);
    if (recon.GetMode() != Recon::kLoad)
        return;
    volume = value < 0 ? 0 : value > s8(kMaxVolume) ? kMaxVolume : u8(value);
}

void SettingsBlock::Stream(Recon& recon, u32)
{
    // Saving and loading both run this same sequence. Moving, adding or removing a call shifts
    // each later field, so files already written would be misread.
    recon.StreamBool(mFreeWill);
    recon.StreamBool(mRumble);
    recon.StreamBool(mFlag2);
    recon.StreamBool(mFlag3);
    recon.StreamBool(mFfToggle);
    StreamVolume(recon, mEffectsVolume);
    StreamVolume(recon, mMusicVolume);
    StreamVolume(recon, mHeadsetVolume);
    recon.StreamBytes(mScreenOffset, 2);
    u8 filler = kFiller;   // written as 0xFF; what a file holds there is dropped
    recon.StreamBytes(&filler, 1);
    recon.StreamWideStringBuffer(mName1);
    recon.StreamWideStringBuffer(mName2);
    recon.StreamWords(&mExtraValue, 1);
    recon.StreamBool(mExtraFlagA);
    recon.StreamBool(mExtraFlagB);
    recon.StreamBool(mAutoZoom);
    recon.StreamBool(mInvertCameraRotation);
    StreamVolume(recon, mVoiceVolume);
    StreamVolume(recon, mAmbienceVolume);
    recon.StreamBool(mInvertSecondCamera);
}

// ---- The settings file ----------------------------------------------------------------------------------

bool SettingsBlock::BuildFile(u8* file, u32 size)
{
    if (!file || size != kFileSize)
        return false;
    // The bytes after the blob are part of the checksum, so they are zeroed instead of keeping
    // what the caller's buffer held.
    std::memset(file + kChecksumStart, 0, kFileSize - kChecksumStart);
    ResourceBlob* blob = ReconBlob::FromObject(*this, kStreamVersion);
    if (!blob)
        return false;
    // The blob may take at most 8192 - 8 = 8184 bytes. The answer is kept in a variable because
    // the blob is freed before the failure is returned.
    const bool fits = blob->size <= kFileSize - kBlobOffset;
    if (fits)
        std::memcpy(file + kBlobOffset, blob->data, blob->size);
    FreeResourceBlob(blob);
    if (!fits)
        return false;
    // Has to follow the blob copy, since it sums the finished contents.
    EBE::Write32(file + 0, ChecksumOf(file));
    EBE::Write32(file + 4, kStamp);
    return true;
}

bool SettingsBlock::IsFileAccepted(const u8* file, u32 size)
{
    if (!file || size != kFileSize)
        return false;
    if (EBE::Read32(file + 0) != ChecksumOf(file))
        return false;   // a bad checksum is refused whatever the options say
    if (EBE::Read32(file + 4) == kStamp)
        return true;
    // A file with another stamp passes only when an option word is bound and is not zero.
    return sDontCheckSavegameVersion && *sDontCheckSavegameVersion != 0;
}

s32 SettingsBlock::LoadFile(const u8* file, u32 size)
{
    if (!IsFileAccepted(file, size))
        return kRefused;
    // The stream is read into a copy: one that runs out or holds a bad text leaves this block as it was.
    SettingsBlock loaded(*this);
    // The size is all that follows the frame, 8184 bytes, zero padding included, and not the
    // length of the stream.
    ResourceBlob blob{kFileSize - kBlobOffset, const_cast<u8*>(file + kBlobOffset), 0};
    if (ReconBlob::ReadInto(loaded, blob, nullptr) != 0)
        return kRefused;
    *this = loaded;
    return 1;
}

s32 SettingsBlock::SaveToCard()
{
    FileBuffer buffer;
    if (!buffer.Data() || !BuildFile(buffer.Data(), kFileSize))
        return 0;
    if (!gNghResFile)
        return 0;
    // Hands the file to the neighbourhood file object; SaveGame::SaveAll makes the card write
    // afterwards as a step of its own.
    return gNghResFile->PutSettings(buffer.Data(), kFileSize) == 1 ? 1 : 0;
}

s32 SettingsBlock::LoadFromCard(s32 slot)
{
    FileBuffer buffer;
    if (!buffer.Data() || !gNghResFile)
        return 0;
    // The 0 here means that no file was delivered, while LoadFile answers kRefused for one that
    // was delivered and rejected.
    if (gNghResFile->GetSettings(buffer.Data(), kFileSize, slot) != 1)
        return 0;
    return LoadFile(buffer.Data(), kFileSize);
}

// ---- The current settings -------------------------------------------------------------------------------

void SettingsBlock::SetCurrent(SettingsBlock* settings)
{
    sCurrent = settings;
    // Without a current block the hook is removed, not left to answer the default volume.
    SoundPlayer::SetMusicVolumeHook(settings ? &MusicVolumeOfCurrent : nullptr);
}

SettingsBlock* SettingsBlock::GetCurrent()
{
    return sCurrent;
}

s32 SettingsBlock::CurrentMusicVolume()
{
    return sCurrent ? sCurrent->mMusicVolume : kDefaultMusicVolume;
}

void SettingsBlock::SetVersionCheckOption(const u32* dontCheckSavegameVersion)
{
    sDontCheckSavegameVersion = dontCheckSavegameVersion;
}

const u32* SettingsBlock::GetVersionCheckOption()
{
    return sDontCheckSavegameVersion;
}
