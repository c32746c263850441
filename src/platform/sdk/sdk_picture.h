// Pictures on the host: 8-bit RGB pictures written and read as PNG (through libpng, when the program was
// built with it) or as binary PPM (P6), the decoding of a YUV 4:2:2 frame buffer into one, and the frame
// dump that writes each frame the video interface shows. Only tests and the host entry point include this
// header.
#pragma once

#include <cstddef>
#include <string>
#include <vector>
#include "sdk_types.h"

struct SubPicture {
    u32             width = 0, height = 0;
    std::vector<u8> rgb;   // width x height pixels of R, G, B, row after row from the top

    bool Empty() const { return width == 0 || height == 0; }
};

enum class SubPictureFormat : u8 { Png, Ppm };

// Why a picture could not be read or written.
enum class SubPictureError : u8 {
    None,
    Open,          // the host could not open or make the file
    Write,         // the host could not write the whole file
    Short,         // the bytes end before the picture does (a PNG without its end chunk included)
    NotAPicture,   // neither a PNG nor a binary PPM
    Corrupt,       // a PNG or PPM whose header or data is not sound
    Unsupported,   // a sound file of a form not read here (a PPM whose maximum is not 255)
    TooLarge,      // wider or taller than SUB_PICTURE_MAX_SIDE, or more than SUB_PICTURE_MAX_PIXELS
    NoPng,         // PNG asked for, but the program was built without libpng
};
const char* SubPictureErrorText(SubPictureError error);

// The largest picture read: no frame is larger, and a corrupt header cannot ask for an unbounded buffer.
constexpr u32 SUB_PICTURE_MAX_SIDE = 4096;
constexpr u32 SUB_PICTURE_MAX_PIXELS = 2048 * 2048;

// Whether PNG can be written and read (the program was built with libpng).
bool SubPngAvailable();
// The format the frame dump and the pictures tests write by default: PNG when available, else PPM.
SubPictureFormat SubDefaultPictureFormat();
const char* SubPictureExtension(SubPictureFormat format);   // "png", "ppm"

// Writes `picture` (which must hold width x height x 3 bytes) to `path`, replacing what was there. A file
// that cannot be written whole is removed.
SubPictureError SubWritePicture(const SubPicture& picture, const std::string& path, SubPictureFormat format);

// Reads a picture from stored bytes (PNG or binary PPM, told apart by their first bytes): any bytes at all,
// never read beyond `size`. On failure `*out` is left empty.
SubPictureError SubDecodePicture(const u8* bytes, size_t size, SubPicture* out);
SubPictureError SubReadPicture(const std::string& path, SubPicture* out);

// Decodes a YUV 4:2:2 frame buffer (bytes Y0 Cb Y1 Cr for each pixel pair, BT.601 limited range) of
// `width` x `height` pixels, exactly as the display copy encodes. An odd width's last pixel takes the pair's
// first luma.
SubPicture SubDecodeFrameBuffer(const void* xfb, u32 width, u32 height);

// ---- The frame dump ----------------------------------------------------------------------------------
// While a dump folder is set, each frame the video interface puts on screen (a flushed frame buffer, at the
// retrace that shows it; black while the screen is blanked) is written as <dir>/frame-NNNNNN.<png|ppm>,
// NNNNNN counting from 0 in the order shown. Names come from the counter alone. A frame that cannot be
// written ends the run with status 1 after one line on stderr. The host option --dump-frames sets the
// folder; a test sets it here (an empty `dir` stops the dump). Setting it restarts the count. The folder
// must exist.
void SubSetFrameDump(const std::string& dir, SubPictureFormat format);
// How many frames the dump has counted since its folder was set: those written, and with --dump-only the
// frames shown that it passed by (sub_drawskip.h).
u32  SubFrameDumpCount();
// The file the dump writes the frame numbered `frame` to: <dir>/frame-NNNNNN.<ext>.
std::string SubFrameDumpPath(u32 frame);
