// The save header image, its comment lines and pictures, and loading texture palette files from the disc.
#include "ngc/e_ngcsaveimage.h"

#include <cstring>

#include "base/e_endian.h"
#include "memory/e_heap.h"
#include "ngc/e_ngcmemorycard.h"
#include "sdk_card.h"
#include "sdk_dvd.h"
#include "sub_host.h"
#include "sync/e_sync.h"
#include "text/e_log.h"

namespace {

// Comment line 1 ends with the trademark sign of the console's 8-bit character set. Line 2 is a
// placeholder: the game sets both lines before anything is saved.
constexpr char kInitialLine1[] = "D Avira Zavo\x99\n";
constexpr char kInitialLine2[] = "Saved household\n";

static_assert(sizeof kInitialLine1 <= ESaveHeaderImage::kCommentSize);
static_assert(sizeof kInitialLine2 <= ESaveHeaderImage::kCommentSize);

struct Image {
    u8 bytes[ESaveHeaderImage::kSize];

    constexpr Image() : bytes{}
    {
        for (u32 i = 0; kInitialLine1[i] != 0; ++i)
            bytes[ESaveHeaderImage::kComment1 + i] = u8(kInitialLine1[i]);
        for (u32 i = 0; kInitialLine2[i] != 0; ++i)
            bytes[ESaveHeaderImage::kComment2 + i] = u8(kInitialLine2[i]);
    }
};

constinit Image gImage;

constexpr u32 kDiscRetryMs = 10;
constexpr char16_t kTradeMarkUnit = 0x2122;
constexpr u8 kTradeMarkByte = 0x99;

// One more round of waiting for a disc file since `since`; the host's power switch may end the run here.
void WaitBeforeRetry(const char* name, OSTime since)
{
    SubRetryRound(name, since);
    ETimedEvent wait;
    wait.Sleep(kDiscRetryMs);
}

void LoadPicture(const char* name, u32 at, u32 length)
{
    ETplFile file;
    if (!ENgcMemoryCard::LoadFile(&file, name)) {
        ELog("%s: no memory to load it; the card picture stays empty\n", name);
        return;
    }
    if (const u8* pixels = ETpl::GetImageData(file, 0, length))
        std::memcpy(gImage.bytes + at, pixels, length);
    else
        ELog("%s: the first image does not hold %u bytes of pixels; the card picture stays empty\n", name, length);
    ENgcMemoryCard::FreeFile(&file);
}

} // namespace

const u8* ESaveHeaderImage::Bytes() { return gImage.bytes; }

void ESaveHeaderImage::ResetForTest() { gImage = Image(); }

void ESaveHeaderImage::LoadPictures()
{
    LoadPicture(kIconFile, kIcon, kIconSize);
    LoadPicture(kBannerFile, kBanner, kBannerSize);
}

void ESaveHeaderImage::SetCommentLine(u32 offset, const char16_t* text)
{
    u8* line = gImage.bytes + offset;
    u32 i = 0;
    // At most 31 characters, so that the line always ends with a zero; bytes after it keep their values.
    for (; text && text[i] != 0 && i < kCommentSize - 1; ++i)
        line[i] = text[i] == kTradeMarkUnit ? kTradeMarkByte : u8(text[i]);
    line[i] = 0;
}

void ESaveHeaderImage::SetStatusFields(CARDStat* status)
{
    status->bannerFormat = u8((status->bannerFormat & ~CARD_STAT_BANNER_MASK) | CARD_STAT_BANNER_RGB5A3);
    status->bannerFormat = u8(status->bannerFormat & ~CARD_STAT_ANIM_MASK);   // looping animation
    status->iconAddr = kBanner;
    CARDSetIconFormat(status, 0, CARD_STAT_ICON_RGB5A3);
    for (s32 n = 1; n <= 4; ++n)
        CARDSetIconFormat(status, n, CARD_STAT_ICON_NONE);
    CARDSetIconSpeed(status, 0, CARD_STAT_SPEED_SLOW);
    CARDSetIconSpeed(status, 1, CARD_STAT_SPEED_END);   // the animation ends after the first icon
    status->commentAddr = kComment1;
}

void ENgcMemoryCard::SetComment(const char16_t* line1, const char16_t* line2)
{
    ESaveHeaderImage::SetCommentLine(ESaveHeaderImage::kComment1, line1);
    ESaveHeaderImage::SetCommentLine(ESaveHeaderImage::kComment2, line2);
}

int ENgcMemoryCard::LoadFile(ETplFile* out, const char* name)
{
    out->data = nullptr;
    out->size = 0;
    // The disc may not answer yet: wait for it, giving the other threads the processor meanwhile.
    DVDFileInfo info;
    if (!DVDOpen(name, &info)) {
        ELog("%s cannot be opened yet; waiting for the disc\n", name);
        OSTime since = OSGetTime();
        do
            WaitBeforeRetry(name, since);
        while (!DVDOpen(name, &info));
    }
    if (info.length > 0xFFFFFFFFu - 31) {
        DVDClose(&info);
        return 0;
    }
    // The drive reads whole 32-byte units: the buffer holds the rounded length.
    u32 rounded = (info.length + 31) & ~31u;
    u8* data = static_cast<u8*>(EHeap::GetMainHeap()->AllocAligned(rounded ? rounded : 32, 32));
    if (!data) {
        DVDClose(&info);
        return 0;
    }
    if (DVDReadPrio(&info, data, s32(rounded), 0, 2) < 0) {
        ELog("%s cannot be read yet; waiting for the disc\n", name);
        OSTime since = OSGetTime();
        do
            WaitBeforeRetry(name, since);
        while (DVDReadPrio(&info, data, s32(rounded), 0, 2) < 0);
    }
    DVDClose(&info);
    out->data = data;
    out->size = info.length;
    UnpackTpl(*out, name);
    return 1;
}

void ENgcMemoryCard::FreeFile(ETplFile* file)
{
    if (file->data)
        EHeap::GetMainHeap()->Free(file->data);
    file->data = nullptr;
    file->size = 0;
}

void ENgcMemoryCard::UnpackTpl(const ETplFile& file, const char* name)
{
    // Nothing sensible can be read from a file that is no texture palette: start-up stops, naming it.
    if (file.size == 0)
        OSFatal("%s: the file is empty; a texture palette file is needed", name);
    if (file.size < 4)
        OSFatal("%s: %u bytes, too short for a texture palette file", name, file.size);
    if (!ETpl::IsTpl(file))
        OSFatal("%s: invalid version number for texture palette: %u, expected %u", name, EBE::Read32(file.data),
                kTplVersion);
    ETpl::Validate(file, name);
}

bool ENgcMemoryCard::GetTplImage(const ETplFile& file, u32 n, ETplImageEntry* entry)
{
    return ETpl::GetImage(file, n, entry);
}
