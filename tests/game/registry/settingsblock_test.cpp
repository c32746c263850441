// The settings block: its defaults and copies, the settings stream, the 8192-byte settings file through the
// save cache and the card, every refusal of a file from the card, and the music volume the sound player reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../support/ngh_test_support.h"
#include "audio/e_audiodevice.h"
#include "base/e_endian.h"
#include "input/e_controllermanager.h"
#include "registry/settingsblock.h"
#include "sdk_pad.h"
#include "simulator/world/soundplayer.h"
#include "text/e_crc.h"

namespace settingsblock_test {

using namespace nghtest;

// Four bytes of checksum and four of stamp make the 8, and three four-byte words make the blob
// header, so the stream starts at byte 20.
constexpr u32 kStreamAt = 8 + 12;   // the stream follows the stamp and the blob header

std::u16string NameOf(const SettingsBlock& s, int player)
{
    return std::u16string(s.GetName(player).CStr());
}

// Every field set away from its default.
void SetAllFields(SettingsBlock& s)
{
    // Each switch gets the opposite of its default, so a field that was missed shows.
    s.SetFreeWill(0);
    s.SetRumble(0);
    s.SetFlag2(0);
    s.SetFlag3(1);
    s.SetFfToggle(1);
    s.SetAutoZoom(0);
    s.SetInvertCameraRotation(1);
    // The five volumes run from 3 to 7 without a repeat, so two fields swapped in the stream would
    // be noticed.
    s.SetEffectsVolume(3);
    s.SetMusicVolume(4);
    s.SetHeadsetVolume(5);
    // A negative offset checks that the sign survives the single byte it is stored in.
    s.SetCameraOffset(0, -25);
    s.SetCameraOffset(1, 17);
    s.SetInvertSecondCamera(1);
    s.SetVoiceVolume(6);
    s.SetAmbienceVolume(7);
    s.GetName(0).Assign(u"Ann");
    s.GetName(1).Assign(u"Bo");
    // Four different bytes, so a wrong byte order cannot go unseen.
    s.SetExtraValue(0x12345678);
    s.SetExtraFlagA(1);
    s.SetExtraFlagB(1);
}

// Also used after a refused load, to show that the block still holds what SetAllFields put there.
// The two functions have to be changed together.
void ExpectAllFieldsSet(const SettingsBlock& s)
{
    EXPECT_EQ(s.GetFreeWill(), 0u);
    EXPECT_EQ(s.GetRumble(), 0u);
    EXPECT_EQ(s.GetFlag2(), 0u);
    EXPECT_EQ(s.GetFlag3(), 1u);
    EXPECT_EQ(s.GetFfToggle(), 1u);
    EXPECT_EQ(s.GetAutoZoom(), 0u);
    EXPECT_EQ(s.GetInvertCameraRotation(), 1u);
    EXPECT_EQ(s.GetEffectsVolume(), 3);
    EXPECT_EQ(s.GetMusicVolume(), 4);
    EXPECT_EQ(s.GetHeadsetVolume(), 5);
    EXPECT_EQ(s.GetCameraOffset(0), -25);
    EXPECT_EQ(s.GetCameraOffset(1), 17);
    EXPECT_EQ(s.GetInvertSecondCamera(), 1u);
    EXPECT_EQ(s.GetVoiceVolume(), 6);
    EXPECT_EQ(s.GetAmbienceVolume(), 7);
    EXPECT_EQ(NameOf(s, 0), u"Ann");
    EXPECT_EQ(NameOf(s, 1), u"Bo");
    EXPECT_EQ(s.GetExtraValue(), 0x12345678u);
    EXPECT_EQ(s.GetExtraFlagA(), 1u);
    EXPECT_EQ(s.GetExtraFlagB(), 1u);
}

// The names are left out on purpose: SetDefaults keeps them, so a caller that expects them empty
// checks that itself.
void ExpectDefaults(const SettingsBlock& s)
{
    EXPECT_EQ(s.GetFreeWill(), 1u);
    EXPECT_EQ(s.GetRumble(), 1u);
    EXPECT_EQ(s.GetFlag2(), 1u);
    EXPECT_EQ(s.GetFlag3(), 0u);
    EXPECT_EQ(s.GetFfToggle(), 0u);
    EXPECT_EQ(s.GetAutoZoom(), 1u);
    EXPECT_EQ(s.GetInvertCameraRotation(), 0u);
    EXPECT_EQ(s.GetInvertSecondCamera(), 0u);
    EXPECT_EQ(s.GetEffectsVolume(), 10);
    EXPECT_EQ(s.GetMusicVolume(), 10);
    EXPECT_EQ(s.GetHeadsetVolume(), 10);
    EXPECT_EQ(s.GetVoiceVolume(), 10);
    EXPECT_EQ(s.GetAmbienceVolume(), 10);
    EXPECT_EQ(s.GetCameraOffset(0), 0);
    EXPECT_EQ(s.GetCameraOffset(1), 0);
    EXPECT_EQ(s.GetExtraValue(), 0u);
    EXPECT_EQ(s.GetExtraFlagA(), 0u);
    EXPECT_EQ(s.GetExtraFlagB(), 0u);
}

// The buffer starts as 0xAA, so a byte that BuildFile leaves out is not mistaken for the zero
// filling.
Bytes FileOf(SettingsBlock& s)
{
    Bytes file(SettingsBlock::kFileSize, 0xAA);
    EXPECT_TRUE(s.BuildFile(file.data(), u32(file.size())));
    return file;
}

// Stores the checksum of bytes 8 on, as a writer that knows the format would.
void Reseal(Bytes& file)
{
    // Needed after changing anything from byte 8 on; otherwise the file is refused for its
    // checksum before the changed value is looked at. The stamp at 4 lies outside the sum.
    EBE::Write32(file.data(), ECrc32::OfBuffer(file.data() + 8, u32(file.size() - 8)));
}

class SettingsBlockTest : public NghFixture {
protected:
    void SetUp() override
    {
        NghFixture::SetUp();
        // The settings block reaches the save cache through this global.
        gNghResFile = &file;
    }
    void TearDown() override
    {
        // The option is bound by pointer, and the tests bind local variables, so it has to be
        // undone before the next test.
        SettingsBlock::SetVersionCheckOption(nullptr);
        SettingsBlock::SetCurrent(nullptr);
        NghFixture::TearDown();
    }

    // A card in the slot holding a whole save file whose settings area is `settings`.
    void PutCardSettings(s32 slot, const Bytes& settings)
    {
        Bytes& f = card.files[slot];
        // Replaces whatever the slot held. Everything but the settings stays zero, which is enough
        // for LoadFromCard, as it reads that area alone.
        f.assign(kNghSaveSize, 0);
        std::memcpy(f.data() + kNghSettingsOffset, settings.data(), settings.size());
    }

    NghResFile file;
};


// ---- Defaults and copies ---------------------------------------------------------------------------------

TEST_F(SettingsBlockTest, AFreshBlockHoldsTheDefaultsAndEmptyNames)
{
    SettingsBlock s;
    ExpectDefaults(s);
    EXPECT_EQ(NameOf(s, 0), u"");
    EXPECT_EQ(NameOf(s, 1), u"");
    // 32 units including the terminator, which leaves 31 for the name.
    EXPECT_EQ(s.GetName(0).Capacity(), 32);
    EXPECT_EQ(s.GetName(1).Capacity(), 32);
}

TEST_F(SettingsBlockTest, SetDefaultsRestoresEveryFieldButTheNames)
{
    SettingsBlock s;
    SetAllFields(s);
    s.SetDefaults();
    ExpectDefaults(s);
    EXPECT_EQ(NameOf(s, 0), u"Ann");
    EXPECT_EQ(NameOf(s, 1), u"Bo");
}

TEST_F(SettingsBlockTest, ACopyOwnsItsNameBuffers)
{
    SettingsBlock original;
    SetAllFields(original);

    // Copying by constructor and by assignment are separate paths, and both have to give the new
    // block its own buffers.
    SettingsBlock constructed(original);
    SettingsBlock assigned;
    assigned = original;
    for (SettingsBlock* copy : {&constructed, &assigned}) {
        ExpectAllFieldsSet(*copy);
        // Different addresses show that the text was copied. With a shared buffer, renaming in one
        // block would rename in the other as well.
        EXPECT_NE(copy->GetName(0).CStr(), original.GetName(0).CStr());
        EXPECT_NE(copy->GetName(1).CStr(), original.GetName(1).CStr());
        EXPECT_EQ(copy->GetName(0).Capacity(), 32);
    }
    // Writing a name through the original or a copy changes only that block.
    original.GetName(0).Assign(u"Zed");
    assigned.GetName(1).Assign(u"Cy");
    // Each block was changed in at most one name, so the names checked here are the ones that
    // would show a shared buffer.
    EXPECT_EQ(NameOf(constructed, 0), u"Ann");
    EXPECT_EQ(NameOf(assigned, 0), u"Ann");
    EXPECT_EQ(NameOf(original, 1), u"Bo");
    EXPECT_EQ(NameOf(constructed, 1), u"Bo");

    // Through a second name, as self-assignment happens in real code (a copy of a block onto itself).
    const SettingsBlock& same = assigned;
    // An assignment that cleared the target before copying would lose the name here.
    assigned = same;
    EXPECT_EQ(NameOf(assigned, 1), u"Cy") << "self-assignment keeps the block";
}

// ---- The settings file -----------------------------------------------------------------------------------

TEST_F(SettingsBlockTest, TheFileHoldsChecksumStampBlobAndStreamInOrder)
{
    SettingsBlock s;
    SetAllFields(s);
    // The second name is emptied so that the stream also shows how an empty text is stored: its
    // two-byte mark and the terminator.
    s.GetName(1).Clear();
    const Bytes f = FileOf(s);

    // The sum covers 8192 - 8 = 8184 bytes and leaves out itself and the stamp.
    EXPECT_EQ(EBE::Read32(f.data()), ECrc32::OfBuffer(f.data() + 8, 8184)) << "big-endian checksum of 8..8191";
    EXPECT_EQ(Bytes(f.begin() + 4, f.begin() + 8), (Bytes{0x46, 0x09, 0x11, 0x00}));
    EXPECT_EQ(Bytes(f.begin() + 8, f.begin() + 20), (Bytes{0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}))
        << "blob header: a zero word, stream version 9 and tag 0, each little-endian";

    // Wide texts are big-endian and the extra value is little-endian. The first eleven bytes end
    // at an odd offset, so one pad byte brings the first name to offset 12. The camera offset -25
    // is stored as 256 - 25 = 231, which is 0xE7.
    const Bytes stream = {
        0, 0, 0, 1, 1,                                   // free will, rumble, flag 2, flag 3, ff toggle
        3, 4, 5,                                         // effects, music, headset
        0xE7, 17,                                        // screen x -25, screen y
        0xFF,                                            // filler
        0,                                               // pad to even before a wide text
        0xFF, 0xFE, 0x00, 'A', 0x00, 'n', 0x00, 'n', 0, 0,   // name 1
        0xFF, 0xFE, 0, 0,                                // name 2, empty
        0x78, 0x56, 0x34, 0x12,                          // extra value, least significant byte first
        1, 1,                                            // extra flags A, B
        0, 1,                                            // auto zoom, invert camera rotation
        6, 7,                                            // voice, ambience
        1,                                               // invert second camera
    };
    EXPECT_EQ(Bytes(f.begin() + kStreamAt, f.begin() + kStreamAt + stream.size()), stream);
    for (size_t i = kStreamAt + stream.size(); i < f.size(); ++i)
        ASSERT_EQ(f[i], 0) << "zero-filled from " << i;

    // A size one byte short is refused.
    EXPECT_FALSE(s.BuildFile(Bytes(8191).data(), 8191)) << "only the whole file";
}

TEST_F(SettingsBlockTest, AFileRoundTripsEveryField)
{
    SettingsBlock saved;
    SetAllFields(saved);
    const Bytes f = FileOf(saved);
    SettingsBlock loaded;
    // 1 is the one result that means the file was taken; a refusal gives -4.
    ASSERT_EQ(loaded.LoadFile(f.data(), u32(f.size())), 1);
    ExpectAllFieldsSet(loaded);
}

TEST_F(SettingsBlockTest, StoredVolumesOutsideZeroToTenAreClamped)
{
    // The five volume bytes of the stream: effects, music, headset at 5..7, voice and ambience at 38, 39
    // (after names "Ann" and "Bo").
    const u32 at[] = {5, 6, 7, 38, 39};
    // The stored byte is taken as signed before it is limited: 200 reads as -56 and becomes 0, as
    // do 0x80 and 0xFF, while 11 and 127 are too high and become 10.
    struct Case {
        u8 stored;
        u8 loaded;
    } cases[] = {{200, 0}, {0x80, 0}, {0xFF, 0}, {11, 10}, {127, 10}, {10, 10}, {0, 0}, {9, 9}};
    for (u32 field = 0; field < 5; ++field) {
        for (const Case& c : cases) {
            SettingsBlock s;
            // The names have to be set to exactly these lengths, or the last two offsets would hit
            // other fields.
            SetAllFields(s);
            Bytes f = FileOf(s);
            f[kStreamAt + at[field]] = c.stored;
            Reseal(f);
            SettingsBlock loaded;
            ASSERT_EQ(loaded.LoadFile(f.data(), u32(f.size())), 1);
            const u8 volumes[] = {loaded.GetEffectsVolume(), loaded.GetMusicVolume(), loaded.GetHeadsetVolume(),
                                  loaded.GetVoiceVolume(), loaded.GetAmbienceVolume()};
            // The other four volumes must keep the values of SetAllFields, which shows that the
            // changed byte belongs to this one field.
            const u8 others[] = {3, 4, 5, 6, 7};
            for (u32 v = 0; v < 5; ++v)
                EXPECT_EQ(volumes[v], v == field ? c.loaded : others[v])
                    << "field " << field << " stored " << int(c.stored) << " volume " << v;
        }
    }
}

TEST_F(SettingsBlockTest, TheFillerByteIsWrittenAsFFAndIgnoredOnLoad)
{
    SettingsBlock s;
    SetAllFields(s);
    Bytes f = FileOf(s);
    ASSERT_EQ(f[kStreamAt + 10], 0xFF);
    // The values cover zero, small, large positive and negative bytes; none of them may fail the
    // load or shift the fields that follow.
    for (u8 filler : {0x00, 0x01, 0x7F, 0xFE}) {
        f[kStreamAt + 10] = filler;
        Reseal(f);
        SettingsBlock loaded;
        ASSERT_EQ(loaded.LoadFile(f.data(), u32(f.size())), 1) << int(filler);
        ExpectAllFieldsSet(loaded);
    }
}

TEST_F(SettingsBlockTest, AStoredNameLongerThanTheBufferIsCut)
{
    SettingsBlock s;
    Bytes f = FileOf(s);
    // Name 1 stored with 40 units ('a'..), then name 2 "Q" and the rest of the stream as zeros.
    Bytes stream = {1, 1, 1, 0, 0, 10, 10, 10, 0, 0, 0xFF, 0, 0xFF, 0xFE};
    // Each unit is stored high byte first, so the 40 units take 80 bytes. The letters start again
    // after 'z', which makes unit 30 an 'e': 30 % 26 = 4.
    for (u32 i = 0; i < 40; ++i) {
        stream.push_back(0);
        stream.push_back(u8('a' + i % 26));
    }
    stream.insert(stream.end(), {0, 0, 0xFF, 0xFE, 0, 'Q', 0, 0});
    // The new stream is longer than the default one it covers, and the file behind it is zero, so
    // the remaining fields are read as zeros.
    std::memcpy(f.data() + kStreamAt, stream.data(), stream.size());
    Reseal(f);
    SettingsBlock loaded;
    ASSERT_EQ(loaded.LoadFile(f.data(), u32(f.size())), 1);
    // Of the 40 stored units 31 are kept, and the last place is used for the terminator.
    EXPECT_EQ(loaded.GetName(0).Length(), 31) << "capacity 32 with its terminator";
    EXPECT_EQ(loaded.GetName(0).CharAt(30), u'a' + 30 % 26);
    // The reader has to pass over the nine units it does not keep; if it stopped at the cut, the
    // second name would start in the middle of the first.
    EXPECT_EQ(NameOf(loaded, 1), u"Q") << "the stream goes on after the whole stored text";
}

// Files from the card: only a whole file with a good checksum and the right stamp is used; a refused one
// leaves the block as it was.
TEST_F(SettingsBlockTest, ARefusedFileLeavesTheBlockUnchanged)
{
    SettingsBlock written;
    const Bytes good = FileOf(written);
    u32 dontCheck = 1;
    struct Case {
        const char* what;
        // Changes a copy of the good file. Cases that are meant to get past the checksum seal the
        // file again themselves.
        void (*spoil)(Bytes&);
        bool        withOption;   // dont_check_savegame_version on
        s32         result;
    } cases[] = {
        {"good file", [](Bytes&) {}, false, 1},
        {"flipped stream byte", [](Bytes& f) { f[kStreamAt] ^= 1; }, false, -4},
        {"flipped trailing zero", [](Bytes& f) { f[8191] = 1; }, false, -4},
        {"flipped checksum", [](Bytes& f) { f[3] ^= 0x80; }, false, -4},
        {"bad checksum, option on", [](Bytes& f) { f[100] = 9; }, true, -4},
        {"wrong stamp", [](Bytes& f) { f[7] = 1; }, false, -4},
        {"wrong stamp, option on", [](Bytes& f) { f[7] = 1; }, true, 1},
        {"stamp little-endian", [](Bytes& f) { ELE::Write32(f.data() + 4, SettingsBlock::kStamp); }, false, -4},
        {"checksum little-endian",
         [](Bytes& f) { ELE::Write32(f.data(), ECrc32::OfBuffer(f.data() + 8, 8184)); }, false, -4},
        {"all zeros", [](Bytes& f) { std::fill(f.begin(), f.end(), 0); }, false, -4},
        // A sealed file whose stream runs to the end without ending its first name.
        {"unended name", [](Bytes& f) { std::fill(f.begin() + kStreamAt + 12, f.end(), 0x41); Reseal(f); }, false, -4},
        {"no stream room", [](Bytes& f) { std::fill(f.begin() + 20, f.end(), 0xFF); Reseal(f); }, false, -4},
    };
    for (const Case& c : cases) {
        Bytes f = good;
        // The option forgives a wrong stamp but not a bad checksum, which is why those two cases
        // with the option on end differently.
        c.spoil(f);
        SettingsBlock::SetVersionCheckOption(c.withOption ? &dontCheck : nullptr);
        SettingsBlock s;
        // The block starts away from the defaults and the good file holds the defaults, so a load
        // that happened and one that was refused cannot be confused.
        SetAllFields(s);
        EXPECT_EQ(s.LoadFile(f.data(), u32(f.size())), c.result) << c.what;
        if (c.result == 1) {
            ExpectDefaults(s);
            EXPECT_EQ(NameOf(s, 0), u"") << c.what;
        } else {
            ExpectAllFieldsSet(s);
        }
    }
    SettingsBlock s;
    SettingsBlock::SetVersionCheckOption(nullptr);
    EXPECT_EQ(s.LoadFile(good.data(), 8191), -4) << "a short file";
    EXPECT_EQ(s.LoadFile(nullptr, 8192), -4);
    // The size must match exactly: one byte more is refused just like one byte less, although the
    // first 8192 bytes are good.
    const Bytes longer = [&] { Bytes b = good; b.push_back(0); return b; }();
    EXPECT_EQ(s.LoadFile(longer.data(), u32(longer.size())), -4) << "only exactly 8192 bytes";
}

TEST_F(SettingsBlockTest, TheVersionOptionIsReadWhenTheFileIsChecked)
{
    SettingsBlock written;
    Bytes f = FileOf(written);
    // Changes the first byte of the stamp, which is 0x46 in an accepted file.
    f[4] = 0x47;
    Reseal(f);
    u32 dontCheck = 0;
    SettingsBlock::SetVersionCheckOption(&dontCheck);
    EXPECT_FALSE(SettingsBlock::IsFileAccepted(f.data(), 8192)) << "the option is off by default";
    // The option is not bound again: the block reads the variable through the pointer at each
    // check, so the new value counts at once.
    dontCheck = 1;
    EXPECT_TRUE(SettingsBlock::IsFileAccepted(f.data(), 8192));
    SettingsBlock::SetVersionCheckOption(nullptr);
    EXPECT_FALSE(SettingsBlock::IsFileAccepted(f.data(), 8192)) << "unbound: always checked";
}

// ---- Through the save cache and the card -----------------------------------------------------------------

TEST_F(SettingsBlockTest, SaveToCardPutsTheFileIntoTheCacheOnly)
{
    SettingsBlock s;
    SetAllFields(s);
    // Despite the name, this stops at the cache; the card is reached by a later save of the whole
    // game.
    ASSERT_EQ(s.SaveToCard(), 1);
    EXPECT_TRUE(file.GetSaveCache().SettingsLoaded());
    Bytes cached(8192);
    ASSERT_EQ(file.GetSettings(cached.data(), 8192, 0), 1);
    // Building the file a second time gives the same bytes, so the two can be compared as a whole.
    EXPECT_EQ(cached, FileOf(s));
    EXPECT_TRUE(card.calls.empty()) << "nothing goes to the card";

    SettingsBlock loaded;
    // With settings cached the card is not asked, although the slot here holds no file.
    EXPECT_EQ(loaded.LoadFromCard(0), 1) << "the cached file is used";
    ExpectAllFieldsSet(loaded);
    EXPECT_TRUE(card.calls.empty());
}

TEST_F(SettingsBlockTest, LoadFromCardReadsTheCardWhenNothingIsCached)
{
    SettingsBlock written;
    SetAllFields(written);
    PutCardSettings(1, FileOf(written));
    SettingsBlock s;
    ASSERT_EQ(s.LoadFromCard(1), 1);
    ExpectAllFieldsSet(s);
    // One read of just the settings area, 8192 bytes at offset 8192, and not of the whole save.
    ASSERT_EQ(card.calls.size(), 1u);
    EXPECT_EQ(card.calls[0].op, "read");
    EXPECT_EQ(card.calls[0].slot, 1);
    EXPECT_EQ(card.calls[0].offset, 8192u);
    EXPECT_EQ(card.calls[0].length, 8192u);
}

TEST_F(SettingsBlockTest, LoadFromCardFailures)
{
    SettingsBlock written;
    Bytes spoiled = FileOf(written);
    // The file is not sealed again, so the checksum is what refuses it.
    spoiled[kStreamAt + 2] ^= 1;   // checksum no longer holds

    // No save file on the card: the cache delivers nothing.
    SettingsBlock s;
    SetAllFields(s);
    // 0 says that no file could be had and -4, further down, that one was read and refused. In
    // both cases the block keeps its fields.
    EXPECT_EQ(s.LoadFromCard(0), 0);
    ExpectAllFieldsSet(s);

    // A file that fails its checks.
    PutCardSettings(0, spoiled);
    EXPECT_EQ(s.LoadFromCard(0), -4);
    ExpectAllFieldsSet(s);

    // A card read that fails.
    NghResFile other;
    // A new file object has nothing cached, so this load has to go to the card and meets the
    // failing read.
    gNghResFile = &other;
    // Aims at the very next read, however many have been made before.
    card.failReadAt = card.reads + 1;
    EXPECT_EQ(s.LoadFromCard(0), 0);
    ExpectAllFieldsSet(s);
    gNghResFile = &file;

    // Without the neighbourhood file there is no cache: nothing is loaded or saved.
    gNghResFile = nullptr;
    // Both directions answer 0 and do not use the missing cache.
    EXPECT_EQ(s.LoadFromCard(0), 0);
    EXPECT_EQ(s.SaveToCard(), 0);
    ExpectAllFieldsSet(s);
}

TEST_F(SettingsBlockTest, SaveAndLoadDropThePressesMadeMeanwhile)
{
    ASSERT_EQ(gControllerManager->Init(), 1u);
    SettingsBlock s;
    PutCardSettings(0, FileOf(s));
    // A press counts for the update in which the button goes down, so the lambda sets the pad,
    // updates once and returns what was newly pressed.
    auto press = [] {
        PADStatus pad = {};
        pad.button = PAD_BUTTON_A;
        pad.err = PAD_ERR_NONE;
        SubPadSetStatus(0, pad);
        gControllerManager->Update();
        return EControllerManager::GetController(0)->GetPressed(kNoFocus);
    };
    const std::pair<const char*, s32 (*)(SettingsBlock&)> operations[] = {
        {"save", [](SettingsBlock& b) { return b.SaveToCard(); }},
        {"load", [](SettingsBlock& b) { return b.LoadFromCard(0); }},
    };
    for (const auto& [what, operation] : operations) {
        // The press has to be there before the operation, or finding none afterwards would prove
        // nothing.
        ASSERT_EQ(press(), kButtonA) << what;
        EXPECT_EQ(operation(s), 1) << what;
        EXPECT_EQ(EControllerManager::GetController(0)->GetPressed(kNoFocus), 0u) << what;
        // The held state is dropped along with the press, although the pad still reports the
        // button as down.
        EXPECT_EQ(EControllerManager::GetController(0)->GetDown(kNoFocus), 0u) << what;
        // The button is let go with an update of its own, so that the second round can produce a
        // new press.
        PADStatus none = {};
        none.err = PAD_ERR_NONE;
        SubPadSetStatus(0, none);
        gControllerManager->Update();
    }
}

// ---- The current settings and the sound player ------------------------------------------------------------


// Opens streams and reports them playing until stopped; nothing else.
class StreamDevice : public EAudioDevice {
public:
    int  Init() override { return 1; }
    void Shutdown() override {}
    void Update() override {}
    void OpenStream(const EStreamParameters&) override
    {
        // Counts the streams that were opened, which is how the test tells a muted stream from one
        // that started.
        ++opened;
        playing = true;
    }
    void StopStream() override { playing = false; }
    bool IsStreamPlaying() override { return playing; }

    u32  opened = 0;
    bool playing = false;
};


TEST_F(SettingsBlockTest, TheCurrentBlocksMusicVolumeGatesTheMusicStreams)
{
    EXPECT_EQ(SettingsBlock::CurrentMusicVolume(), 10) << "no current block: the default";
    StreamDevice device;
    gAudioDevice = &device;
    // The player is created once the device is in place, and deleted before the device's global is
    // cleared.
    SoundPlayer* player = SoundPlayer::Create();
    {
        // An inner scope, so that the block is destroyed while it is still the current one.
        SettingsBlock settings;
        settings.SetMusicVolume(0);
        SettingsBlock::SetCurrent(&settings);
        EXPECT_EQ(SettingsBlock::GetCurrent(), &settings);
        EXPECT_EQ(SettingsBlock::CurrentMusicVolume(), 0);

        MusicStream* stream = player->CreateStream(0x30, 0, 0.0f);
        stream->Play();
        // Play by itself is not enough: the player's update decides whether a stream is opened,
        // and it looks at the current volume each time.
        player->Update();
        EXPECT_EQ(device.opened, 0u) << "no music while the settings' music volume is 0";
        settings.SetMusicVolume(2);
        // The same stream opens now without a second Play, so the volume 0 held it back and did
        // not cancel it.
        player->Update();
        EXPECT_EQ(device.opened, 1u);
        stream->Release();
    }
    EXPECT_EQ(SettingsBlock::GetCurrent(), nullptr) << "a destroyed current block stops being current";
    // With the block gone the volume falls back to the default 10 and not to the block's last
    // value, 2.
    EXPECT_EQ(SettingsBlock::CurrentMusicVolume(), 10);
    delete player;
    gAudioDevice = nullptr;
}

} // namespace settingsblock_test
