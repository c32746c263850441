// The user's settings block: free will, rumble, camera behaviour, the sound volumes, the screen position and
// one name per player, and the 8192-byte settings file in which they are kept on the memory card.
//
// One block is the game's current settings: the game registry makes it at start-up (with the defaults) and
// publishes it with `SetCurrent`, through which the sound player reads the music volume (no music stream
// starts while it is 0). The option screens read and write the fields through the accessors; the sound
// controller takes the music and effects volumes from the current block.
//
// The settings file (bytes 8192 to 16383 of the card's save file, held by the neighbourhood save cache):
//   0  CRC-32 of bytes 8 to 8191, big-endian
//   4  stamp 0x46091100 (the bytes 46 09 11 00)
//   8  the settings stream as a recon blob of version 9 (12-byte header, then the stream), zeros to the end
// The stream (little-endian): free will, rumble, flag 2, flag 3, ff toggle (a byte each, 0 or 1); effects,
// music and headset volumes (bytes); screen x, screen y (signed bytes); a filler byte 0xFF; name 1, name 2
// (wide texts); the extra value (32-bit word); extra flags A and B; auto zoom, invert camera rotation; voice
// and ambience volumes; invert second camera.
//
// Contract a caller can rely on:
// - The file comes from a memory card and is outside input. It is used only when it is exactly 8192 bytes,
//   its checksum holds and its stamp is right (the stamp check is skipped only while the debug option
//   dont_check_savegame_version, bound with `SetVersionCheckOption`, is on); its stream is read by the
//   bounded Recon into a copy, and the block takes the copy only when the whole stream was read. A refused
//   file leaves the block as it was. Stored volumes outside 0..10 are clamped, not refused.
// - A copy (construction or assignment) owns its own name buffers.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/fixedstring.h"
#include "simulator/core/reconblob.h"

class SettingsBlock : public ReconStreamable {
public:
    static constexpr u32 kNameCapacity   = 32;           // UTF-16 units, terminator included
    static constexpr u32 kStreamVersion  = 9;
    static constexpr u32 kFileSize       = 8192;
    static constexpr u32 kFileAlign      = 32;
    static constexpr u32 kChecksumStart  = 8;            // the checksum covers bytes 8 to the end
    static constexpr u32 kBlobOffset     = 8;
    static constexpr u32 kStamp          = 0x46091100;
    static constexpr u8  kMaxVolume      = 10;
    static constexpr u8  kFiller         = 0xFF;
    static constexpr s32 kRefused        = -4;           // LoadFromCard: the file failed its checks

    SettingsBlock();                                     // empty names, then the defaults
    SettingsBlock(const SettingsBlock& other);
    SettingsBlock& operator=(const SettingsBlock& other);
    ~SettingsBlock() override;                           // stops being the current block

    void    SetDefaults();                               // every field but the names
    void    Stream(Recon& recon, u32 version) override;
    // The tag of the settings file's blob: the card save stores 0 there (a load does not read it).
    u32     GetTypeId() const override { return 0; }

    // ---- The card ----
    s32     SaveToCard();                                // 1; 0 when the file cannot be built or the cache refuses it
    s32     LoadFromCard(s32 slot);                      // 1; -4 file refused; 0 the cache delivered nothing
    bool    BuildFile(u8* file, u32 size);               // the whole file into `size` (8192) bytes; false when it does not fit
    s32     LoadFile(const u8* file, u32 size);          // 1, or -4 (the block unchanged)
    static bool IsFileAccepted(const u8* file, u32 size); // size, checksum and stamp (unless the option is on)

    // ---- The game's current settings and the options they depend on ----
    static void           SetCurrent(SettingsBlock* settings);   // also registers the sound player's music volume
    static SettingsBlock* GetCurrent();
    static s32            CurrentMusicVolume();                  // the current block's; 10 without one
    static void           SetVersionCheckOption(const u32* dontCheckSavegameVersion);   // null: always check
    static const u32*     GetVersionCheckOption();

    // ---- Fields ----
    u32     GetFreeWill() const                  { return mFreeWill; }
    void    SetFreeWill(u32 on)                  { mFreeWill = on; }
    u32     GetRumble() const                    { return mRumble; }
    void    SetRumble(u32 on)                    { mRumble = on; }
    u32     GetFlag2() const                     { return mFlag2; }
    void    SetFlag2(u32 on)                     { mFlag2 = on; }
    u32     GetFlag3() const                     { return mFlag3; }
    void    SetFlag3(u32 on)                     { mFlag3 = on; }
    u32     GetFfToggle() const                  { return mFfToggle; }
    void    SetFfToggle(u32 on)                  { mFfToggle = on; }
    u32     GetAutoZoom() const                  { return mAutoZoom; }
    void    SetAutoZoom(u32 on)                  { mAutoZoom = on; }
    u32     GetInvertCameraRotation() const      { return mInvertCameraRotation; }
    void    SetInvertCameraRotation(u32 on)      { mInvertCameraRotation = on; }
    u32     GetInvertSecondCamera() const        { return mInvertSecondCamera; }
    void    SetInvertSecondCamera(u32 on)        { mInvertSecondCamera = on; }

    u8      GetEffectsVolume() const             { return mEffectsVolume; }    // 0..10
    void    SetEffectsVolume(u8 volume)          { mEffectsVolume = volume; }
    u8      GetMusicVolume() const               { return mMusicVolume; }
    void    SetMusicVolume(u8 volume)            { mMusicVolume = volume; }
    u8      GetHeadsetVolume() const             { return mHeadsetVolume; }
    void    SetHeadsetVolume(u8 volume)          { mHeadsetVolume = volume; }
    u8      GetVoiceVolume() const               { return mVoiceVolume; }
    void    SetVoiceVolume(u8 volume)            { mVoiceVolume = volume; }
    u8      GetAmbienceVolume() const            { return mAmbienceVolume; }
    void    SetAmbienceVolume(u8 volume)         { mAmbienceVolume = volume; }

    // The screen position: axis 0 screen x, axis 1 screen y; the game registry keeps them within -25..25.
    s8      GetCameraOffset(int axis) const      { return mScreenOffset[axis & 1]; }
    void    SetCameraOffset(int axis, s8 value)  { mScreenOffset[axis & 1] = value; }

    FixedWString&       GetName(int player)       { return (player & 1) ? mName2 : mName1; }   // player 0 or 1
    const FixedWString& GetName(int player) const { return (player & 1) ? mName2 : mName1; }

    u32     GetExtraValue() const                { return mExtraValue; }
    void    SetExtraValue(u32 value)             { mExtraValue = value; }
    u32     GetExtraFlagA() const                { return mExtraFlagA; }
    void    SetExtraFlagA(u32 on)                { mExtraFlagA = on; }
    u32     GetExtraFlagB() const                { return mExtraFlagB; }
    void    SetExtraFlagB(u32 on)                { mExtraFlagB = on; }

private:
    void    CopyFields(const SettingsBlock& other);
    static void StreamVolume(Recon& recon, u8& volume);

    u32          mFreeWill;
    u32          mRumble;
    u32          mFlag2;
    u32          mFlag3;
    u32          mFfToggle;
    u32          mAutoZoom;
    u32          mInvertCameraRotation;
    u8           mEffectsVolume;
    u8           mMusicVolume;
    u8           mHeadsetVolume;
    s8           mScreenOffset[2];
    u32          mInvertSecondCamera;
    u8           mVoiceVolume;
    u8           mAmbienceVolume;
    char16_t     mName1Text[kNameCapacity];
    char16_t     mName2Text[kNameCapacity];
    FixedWString mName1;
    FixedWString mName2;
    u32          mExtraValue;
    u32          mExtraFlagA;
    u32          mExtraFlagB;
};
