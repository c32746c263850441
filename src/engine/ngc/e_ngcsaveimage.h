// The save header image: the first bytes of every save file, which the console's own memory-card screen
// shows as two comment lines, a banner and an icon.
//
// One static image of 14400 bytes, laid out exactly as the start of the file:
//   0     32    comment line 1: 8-bit characters, zero-terminated
//   32    32    comment line 2, same form
//   64    6144  banner: 96 x 32 pixels, RGB5A3, as stored in "ngcbanner.tpl"
//   6208  2048  icon: 32 x 32 pixels, RGB5A3, as stored in "ngcicon.tpl"
//   8256  6144  zero (room for three further icon frames, not used)
// The card manager writes it at the start of a save file's 16384-byte header area, with a status record
// that points the console at it (`ENgcMemoryCard::WriteHeader`). The game sets the comment lines at
// start-up (`ENgcMemoryCard::SetComment`); the pictures are loaded once by `ENgcMemoryCard::Init`.
#pragma once

#include "base/e_types.h"

struct CARDStat;

class ESaveHeaderImage {
public:
    static constexpr u32 kSize          = 14400;
    static constexpr u32 kCommentSize   = 32;
    static constexpr u32 kComment1      = 0;
    static constexpr u32 kComment2      = 32;
    static constexpr u32 kBanner        = 64;
    static constexpr u32 kBannerSize    = 6144;
    static constexpr u32 kIcon          = 6208;
    static constexpr u32 kIconSize      = 2048;
    static constexpr u32 kHeaderArea    = 16384;   // the part of the file the image is compared with
    static constexpr const char* kIconFile   = "ngcicon.tpl";     // on the disc
    static constexpr const char* kBannerFile = "ngcbanner.tpl";

    static const u8* Bytes();
    static void      ResetForTest();   // back to the image a fresh process starts with (tests only)
    // Copies the first image of "ngcicon.tpl" and "ngcbanner.tpl" into place. A picture the file does not
    // hold whole is logged and left zero.
    static void LoadPictures();
    static void SetCommentLine(u32 offset, const char16_t* text);
    // The status fields that make the console show the image: banner and icon 0 as RGB5A3, a single icon
    // frame, the banner at byte 64 with the icon after it, the comments at byte 0.
    static void SetStatusFields(CARDStat* status);
};

static_assert(ESaveHeaderImage::kIcon + ESaveHeaderImage::kIconSize + 3 * ESaveHeaderImage::kIconSize
                  == ESaveHeaderImage::kSize,
              "the image ends after room for three further icon frames");
