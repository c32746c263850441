// Pictures on the host: PNG through libpng's simplified interface (when built with it), binary PPM by hand,
// and the decoding of a YUV 4:2:2 frame buffer.
#include "sdk_picture.h"
#include "sub_internal.h"
#include "sub_yuv.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#ifndef SUB_HAVE_PNG
#define SUB_HAVE_PNG 0
#endif
#if SUB_HAVE_PNG
#include <png.h>
#endif

namespace {

constexpr u8 kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The end chunk: no data, type "IEND", and the checksum of the type.
constexpr u8 kPngEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

bool SizeAllowed(u64 width, u64 height)
{
    return width <= SUB_PICTURE_MAX_SIDE && height <= SUB_PICTURE_MAX_SIDE && width * height <= SUB_PICTURE_MAX_PIXELS;
}

bool IsWholePicture(const SubPicture& p)
{
    return !p.Empty() && SizeAllowed(p.width, p.height) && p.rgb.size() == size_t(p.width) * p.height * 3;
}

// ---- PPM ---------------------------------------------------------------------------------------------

// A reader of the PPM header's tokens: whitespace and comments ("#" to the end of the line) between them.
class PpmHeader {
public:
    PpmHeader(const u8* bytes, size_t size) : mBytes(bytes), mSize(size) {}

    // A decimal number of at most 9 digits (none is larger in a picture we read); false when the bytes
    // end first or hold something else.
    SubPictureError Number(u32* out)
    {
        SkipSpace();
        if (mAt >= mSize)
            return SubPictureError::Short;
        u32 value = 0, digits = 0;
        while (mAt < mSize && mBytes[mAt] >= '0' && mBytes[mAt] <= '9') {
            if (++digits > 9)
                return SubPictureError::TooLarge;
            value = value * 10 + u32(mBytes[mAt++] - '0');
        }
        if (digits == 0)
            return SubPictureError::Corrupt;
        if (mAt >= mSize)
            return SubPictureError::Short;
        *out = value;
        return SubPictureError::None;
    }

    // After the maximum comes exactly one whitespace byte, then the pixels.
    SubPictureError EndOfHeader(size_t* pixels)
    {
        if (mAt >= mSize)
            return SubPictureError::Short;
        if (!IsSpace(mBytes[mAt]))
            return SubPictureError::Corrupt;
        *pixels = mAt + 1;
        return SubPictureError::None;
    }

private:
    static bool IsSpace(u8 c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    void SkipSpace()
    {
        while (mAt < mSize) {
            if (IsSpace(mBytes[mAt])) {
                ++mAt;
            } else if (mBytes[mAt] == '#') {
                while (mAt < mSize && mBytes[mAt] != '\n')
                    ++mAt;
            } else {
                break;
            }
        }
    }

    const u8* mBytes;
    size_t    mSize;
    size_t    mAt = 2;   // after the magic "P6"
};

SubPictureError DecodePpm(const u8* bytes, size_t size, SubPicture* out)
{
    PpmHeader header(bytes, size);
    u32 width = 0, height = 0, maximum = 0;
    for (u32* field : {&width, &height, &maximum})
        if (SubPictureError e = header.Number(field); e != SubPictureError::None)
            return e;
    if (width == 0 || height == 0 || maximum == 0 || maximum > 65535)
        return SubPictureError::Corrupt;
    if (maximum != 255)
        return SubPictureError::Unsupported;
    if (!SizeAllowed(width, height))
        return SubPictureError::TooLarge;
    size_t start = 0;
    if (SubPictureError e = header.EndOfHeader(&start); e != SubPictureError::None)
        return e;
    const size_t length = size_t(width) * height * 3;
    if (size - start < length)
        return SubPictureError::Short;
    out->width = width;
    out->height = height;
    out->rgb.assign(bytes + start, bytes + start + length);
    return SubPictureError::None;
}

SubPictureError WritePpm(const SubPicture& p, std::FILE* f)
{
    if (std::fprintf(f, "P6\n%u %u\n255\n", p.width, p.height) < 0)
        return SubPictureError::Write;
    if (std::fwrite(p.rgb.data(), 1, p.rgb.size(), f) != p.rgb.size())
        return SubPictureError::Write;
    return SubPictureError::None;
}

// ---- PNG ---------------------------------------------------------------------------------------------

#if SUB_HAVE_PNG

SubPictureError DecodePng(const u8* bytes, size_t size, SubPicture* out)
{
    // A PNG ends with its end chunk; libpng would take the picture without it once the pixels are complete,
    // but bytes cut short anywhere are refused alike.
    if (size < sizeof kPngSignature + sizeof kPngEnd
        || std::memcmp(bytes + size - sizeof kPngEnd, kPngEnd, sizeof kPngEnd) != 0)
        return SubPictureError::Short;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // The simplified interface reports every fault through its return value and frees what it holds then.
    if (!png_image_begin_read_from_memory(&image, bytes, size))
        return SubPictureError::Corrupt;
    if (!SizeAllowed(image.width, image.height)) {
        png_image_free(&image);
        return SubPictureError::TooLarge;
    }
    image.format = PNG_FORMAT_RGB;
    SubPicture p;
    p.width = image.width;
    p.height = image.height;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (p.rgb.size() != size_t(p.width) * p.height * 3) {
        png_image_free(&image);
        return SubPictureError::Corrupt;
    }
    // A picture with transparency is composed over black, as the frame dump never writes one.
    const png_color black = {0, 0, 0};
    if (!png_image_finish_read(&image, &black, p.rgb.data(), 0, nullptr))
        return SubPictureError::Corrupt;
    *out = std::move(p);
    return SubPictureError::None;
}

SubPictureError WritePng(const SubPicture& p, std::FILE* f)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = p.width;
    image.height = p.height;
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_stdio(&image, f, 0, p.rgb.data(), 0, nullptr))
        return SubPictureError::Write;
    return SubPictureError::None;
}

#endif

} // namespace

const char* SubPictureErrorText(SubPictureError error)
{
    switch (error) {
    case SubPictureError::None:        return "no error";
    case SubPictureError::Open:        return "the file cannot be opened";
    case SubPictureError::Write:       return "the file cannot be written whole";
    case SubPictureError::Short:       return "the bytes end before the picture does";
    case SubPictureError::NotAPicture: return "neither a PNG nor a binary PPM picture";
    case SubPictureError::Corrupt:     return "a PNG or PPM picture that is not sound";
    case SubPictureError::Unsupported: return "a PPM picture whose maximum is not 255";
    case SubPictureError::TooLarge:    return "a picture larger than is read";
    case SubPictureError::NoPng:       return "PNG is not available (built without libpng)";
    }
    return "unknown error";
}

bool SubPngAvailable() { return SUB_HAVE_PNG != 0; }

SubPictureFormat SubDefaultPictureFormat() { return SubPngAvailable() ? SubPictureFormat::Png : SubPictureFormat::Ppm; }

const char* SubPictureExtension(SubPictureFormat format) { return format == SubPictureFormat::Png ? "png" : "ppm"; }

SubPictureError SubWritePicture(const SubPicture& picture, const std::string& path, SubPictureFormat format)
{
    SubHostSection host;
    if (!IsWholePicture(picture))
        return SubPictureError::Corrupt;
    if (format == SubPictureFormat::Png && !SubPngAvailable())
        return SubPictureError::NoPng;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return SubPictureError::Open;
    SubPictureError error = SubPictureError::NoPng;
#if SUB_HAVE_PNG
    if (format == SubPictureFormat::Png)
        error = WritePng(picture, f);
#endif
    if (format == SubPictureFormat::Ppm)
        error = WritePpm(picture, f);
    if (std::fclose(f) != 0 && error == SubPictureError::None)
        error = SubPictureError::Write;
    if (error != SubPictureError::None)
        std::remove(path.c_str());
    return error;
}

SubPictureError SubDecodePicture(const u8* bytes, size_t size, SubPicture* out)
{
    SubHostSection host;
    *out = SubPicture{};
    if (!bytes || size < 2)
        return size == 0 ? SubPictureError::Short : SubPictureError::NotAPicture;
    if (size >= sizeof kPngSignature && std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0) {
#if SUB_HAVE_PNG
        return DecodePng(bytes, size, out);
#else
        return SubPictureError::NoPng;
#endif
    }
    if (bytes[0] == 'P' && bytes[1] == '6')
        return DecodePpm(bytes, size, out);
    return SubPictureError::NotAPicture;
}

SubPictureError SubReadPicture(const std::string& path, SubPicture* out)
{
    SubHostSection host;
    *out = SubPicture{};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return SubPictureError::Open;
    std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return SubDecodePicture(bytes.data(), bytes.size(), out);
}

SubPicture SubDecodeFrameBuffer(const void* xfb, u32 width, u32 height)
{
    SubHostSection host;
    SubPicture p;
    p.width = width;
    p.height = height;
    p.rgb.resize(size_t(width) * height * 3);
    // Each pixel pair is Y0 Cb Y1 Cr; a row of an odd width still takes whole pairs.
    const u32 stride = (width + 1) & ~1u;
    SubGxResolveCopies(xfb, size_t(stride) * height * 2);   // a display copy into it is converted first
    const u8* bytes = static_cast<const u8*>(xfb);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; x += 2) {
            const u8* w = bytes + (size_t(y) * stride + x) * 2;
            u8 pair[6];
            SubYuvToRgb(w[0], w[1], w[3], pair);
            SubYuvToRgb(w[2], w[1], w[3], pair + 3);
            std::memcpy(p.rgb.data() + (size_t(y) * width + x) * 3, pair, x + 1 < width ? 6 : 3);
        }
    return p;
}
