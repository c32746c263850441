// Picture tests: a frame dumped as PPM is compared with a reference made here, channel by channel within a
// tolerance. A failing comparison writes the actual picture, the reference and their difference (the
// absolute difference of each channel, scaled up 8 times) beside the test program as
// "<name>-actual.ppm", "<name>-reference.ppm" and "<name>-difference.ppm", and answers what differs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "sdk_types.h"

struct Picture {
    u32             width = 0, height = 0;
    std::vector<u8> rgb;   // width x height x 3

    u8* At(u32 x, u32 y) { return rgb.data() + (size_t(y) * width + x) * 3; }
    const u8* At(u32 x, u32 y) const { return rgb.data() + (size_t(y) * width + x) * 3; }

    static Picture Solid(u32 width, u32 height, u8 r, u8 g, u8 b)
    {
        Picture p{width, height, std::vector<u8>(size_t(width) * height * 3)};
        p.Fill(0, 0, width, height, r, g, b);
        return p;
    }
    void Fill(u32 left, u32 top, u32 w, u32 h, u8 r, u8 g, u8 b)
    {
        for (u32 y = top; y < top + h && y < height; ++y)
            for (u32 x = left; x < left + w && x < width; ++x) {
                u8* px = At(x, y);
                px[0] = r; px[1] = g; px[2] = b;
            }
    }
};

// Reads a binary PPM ("P6", maximum 255); an empty picture when the file is missing or not one.
inline Picture ReadPpm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    u32 width = 0, height = 0, maximum = 0;
    if (!(in >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255)
        return {};
    in.get();
    Picture p{width, height, std::vector<u8>(size_t(width) * height * 3)};
    if (!in.read(reinterpret_cast<char*>(p.rgb.data()), std::streamsize(p.rgb.size())))
        return {};
    return p;
}

inline bool WritePpm(const Picture& p, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << p.width << " " << p.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(p.rgb.data()), std::streamsize(p.rgb.size()));
    return bool(out);
}

// "" when the pictures agree within `tolerance` in every channel; otherwise what differs (and the three
// pictures are written).
inline std::string ComparePictures(const Picture& actual, const Picture& reference, int tolerance,
                                   const std::string& name)
{
    std::string verdict;
    if (actual.width != reference.width || actual.height != reference.height) {
        std::ostringstream s;
        s << "size " << actual.width << " x " << actual.height << ", expected " << reference.width << " x "
          << reference.height;
        verdict = s.str();
    } else {
        Picture difference{actual.width, actual.height, std::vector<u8>(actual.rgb.size())};
        u32 bad = 0;
        for (size_t i = 0; i < actual.rgb.size(); ++i) {
            int d = std::abs(int(actual.rgb[i]) - int(reference.rgb[i]));
            difference.rgb[i] = u8(d * 8 > 255 ? 255 : d * 8);
            if (d > tolerance && bad++ == 0) {
                std::ostringstream s;
                size_t pixel = i / 3;
                s << "pixel (" << pixel % actual.width << ", " << pixel / actual.width << ") channel " << i % 3
                  << " is " << int(actual.rgb[i]) << ", expected " << int(reference.rgb[i]);
                verdict = s.str();
            }
        }
        if (bad) {
            verdict += " (" + std::to_string(bad) + " channels differ by more than " + std::to_string(tolerance) + ")";
            WritePpm(difference, name + "-difference.ppm");
        }
    }
    if (!verdict.empty()) {
        WritePpm(actual, name + "-actual.ppm");
        WritePpm(reference, name + "-reference.ppm");
    }
    return verdict;
}
