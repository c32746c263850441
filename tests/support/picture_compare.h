// Picture tests: a picture (8-bit RGB) is compared with a reference, channel by channel within a tolerance
// (±2 by default). A failing comparison writes the actual picture, the reference and their difference (each
// channel's absolute difference scaled up 8 times, so that a small one shows) as
// "<name>-actual.<ext>", "<name>-reference.<ext>" and "<name>-difference.<ext>" (PNG when the program has
// libpng, else PPM) into the picture output folder, and its message says what differs and where the
// pictures are.
//
//   EXPECT_TRUE(PicturesMatch(actual, ReferencePicture("raster-scene-shown"), "raster-scene"));
//
// Reference pictures live in tests/data/pictures/ as PNG (CTest names tests/data in ENGINE_TEST_DATA); they
// are made by tools/make_reference_pictures.py (`make pictures`), and reading them needs libpng. The output
// folder is "test-pictures" in the test program's working folder, which CTest makes the program's folder in
// the build tree.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdk_picture.h"
#include "sdk_types.h"

struct Picture {
    u32             width = 0, height = 0;
    std::vector<u8> rgb;   // width x height x 3, row after row from the top

    bool Empty() const { return width == 0 || height == 0; }
    u8* At(u32 x, u32 y) { return rgb.data() + (size_t(y) * width + x) * 3; }
    const u8* At(u32 x, u32 y) const { return rgb.data() + (size_t(y) * width + x) * 3; }

    static Picture Solid(u32 width, u32 height, u8 r, u8 g, u8 b);
    // Fills the part of the rectangle that lies inside the picture.
    void Fill(u32 left, u32 top, u32 w, u32 h, u8 r, u8 g, u8 b);
    // The pixels x left..right - 1, y top..bottom - 1; empty unless the rectangle lies inside the picture.
    Picture Crop(u32 left, u32 top, u32 right, u32 bottom) const
    {
        Picture part;
        if (left >= right || top >= bottom || right > width || bottom > height)
            return part;
        part.width = right - left;
        part.height = bottom - top;
        for (u32 y = top; y < bottom; ++y)
            part.rgb.insert(part.rgb.end(), At(left, y), At(right, y));
        return part;
    }
};

Picture    FromSubPicture(SubPicture picture);
// The substitute's frame buffer colours of x 0..width - 1, y 0..height - 1 (its alpha dropped).
Picture    EfbPicture(u32 width, u32 height);
SubPicture ToSubPicture(const Picture& picture);

// Reads a PNG or binary PPM picture; an empty picture when the file is missing or not a sound picture.
Picture ReadPicture(const std::string& path);
inline Picture ReadPpm(const std::string& path) { return ReadPicture(path); }
// Writes PNG or PPM as the path's extension says (".png" needs libpng); false when it cannot.
bool WritePicture(const Picture& picture, const std::string& path);
inline bool WritePpm(const Picture& picture, const std::string& path) { return WritePicture(picture, path); }

// The folder failing comparisons write into (absolute; made when missing).
std::string PictureOutputDir();
// The path of a reference picture: <ENGINE_TEST_DATA>/pictures/<name>.png ("" without ENGINE_TEST_DATA).
std::string ReferencePicturePath(const std::string& name);
// The reference picture itself (empty when it cannot be read, which any comparison then reports).
Picture ReferencePicture(const std::string& name);

// "" when the pictures have the same size and agree within `tolerance` in every channel; otherwise what
// differs, the number of channels that differ, and where the three pictures were written. `name` is a bare
// name (the pictures go into PictureOutputDir()) or a path prefix of one's own (any name with a "/").
std::string ComparePictures(const Picture& actual, const Picture& reference, int tolerance, const std::string& name);

// The same as a GoogleTest assertion: EXPECT_TRUE(PicturesMatch(...)).
testing::AssertionResult PicturesMatch(const Picture& actual, const Picture& reference, const std::string& name,
                                       int tolerance = 2);
