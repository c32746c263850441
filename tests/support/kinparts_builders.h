// Builders of the body-parts catalogue's quick data for the tests, the fuzz seeds and the sample disc: a
// gender record of sixteen counted arrays of part records, each part given as the words, bytes and counted
// lists at its offsets. Big-endian, written word by word; no test framework here.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "quickdata_builders.h"

namespace kinpartstest {

using quicktest::Area;
using quicktest::Bytes;

// The record size of each word of a gender record (word 13 holds nothing the catalogue reads).
inline constexpr u32 kRecordBytes[16] = {24, 20, 68, 104, 100, 60, 28, 12, 40, 36, 32, 24, 24, 4, 24, 32};
inline constexpr const char* kElement = "Kin::KinPartsQ7X";

// The words of a gender record by what their arrays hold.
enum Word : u32 {
    kFacial = 0, kTattoo = 1, kInner = 2, kMiddle = 3, kOuter = 4, kLower = 5, kShoes = 6, kHead = 7, kHair = 8,
    kHat = 9, kBelt = 10, kVest = 11, kGlasses = 12, kUnread = 13, kNecklace = 14, kArm = 15,
};

inline u32 FloatBits(f32 value)
{
    u32 bits;
    __builtin_memcpy(&bits, &value, sizeof bits);
    return bits;
}

// One part record: what stands at its offsets; everything else 0.
struct Part {
    std::vector<std::pair<u32, u32>>              words;
    std::vector<std::pair<u32, u8>>               bytes;
    std::vector<std::pair<u32, std::vector<u32>>> lists;       // counted arrays of words (textures, masks)
    std::vector<std::pair<u32, std::vector<u8>>>  byteLists;   // counted arrays of bytes (availability)

    Part& Word(u32 at, u32 value) { words.push_back({at, value}); return *this; }
    Part& Byte(u32 at, u8 value) { bytes.push_back({at, value}); return *this; }
    Part& Float(u32 at, f32 value) { return Word(at, FloatBits(value)); }
    Part& List(u32 at, std::vector<u32> values) { lists.push_back({at, std::move(values)}); return *this; }
    Part& ByteList(u32 at, std::vector<u8> values) { byteLists.push_back({at, std::move(values)}); return *this; }
};

struct Gender {
    std::array<std::vector<Part>, 16> arrays;
};

// A counted array of `count` elements of `bytes` each: the count word, then the elements; the offset of the
// first element.
inline u32 AppendCounted(Area& image, u32 count, u32 bytes)
{
    const u32 at = image.Append(Bytes(4 + size_t(count) * bytes, 0));
    quicktest::WriteBE32(image.bytes, at, count);
    return at + 4;
}

// Writes the sixteen words of the gender record at `recordAt` and appends what they point at.
inline void WriteGender(Area& image, u32 recordAt, const Gender& gender)
{
    for (u32 word = 0; word < 16; ++word) {
        const std::vector<Part>& parts = gender.arrays[word];
        if (parts.empty()) {
            quicktest::WriteBE32(image.bytes, recordAt + 4 * word, 0);
            continue;
        }
        const u32 size = kRecordBytes[word];
        const u32 first = AppendCounted(image, u32(parts.size()), size);
        image.Pointer(recordAt + 4 * word, first);
        for (u32 i = 0; i < parts.size(); ++i) {
            const Part& part = parts[i];
            const u32 at = first + i * size;
            for (const auto& [offset, value] : part.words)
                quicktest::WriteBE32(image.bytes, at + offset, value);
            for (const auto& [offset, value] : part.bytes)
                image.bytes[at + offset] = value;
            for (const auto& [offset, values] : part.lists) {
                if (values.empty())
                    continue;
                const u32 list = AppendCounted(image, u32(values.size()), 4);
                for (u32 k = 0; k < values.size(); ++k)
                    quicktest::WriteBE32(image.bytes, list + 4 * k, values[k]);
                image.Pointer(at + offset, list);
            }
            for (const auto& [offset, values] : part.byteLists) {
                if (values.empty())
                    continue;
                const u32 list = AppendCounted(image, u32(values.size()), 1);
                for (u32 k = 0; k < values.size(); ++k)
                    image.bytes[list + k] = values[k];
                image.Pointer(at + offset, list);
            }
        }
    }
}

// An image of the one element "Kin::KinPartsQ7X" with the records given (null: left out), keys "female" and
// "male" in that order.
inline Area CatalogueImage(const Gender* female, const Gender* male)
{
    std::vector<std::string> keys;
    if (female)
        keys.push_back("female");
    if (male)
        keys.push_back("male");
    Area image = quicktest::Image({{kElement, keys, u32(keys.size()), 64}});
    // The element's data word (its second) holds the link address of the first record.
    const Bytes& b = image.bytes;
    const u32 data = u32(b[28]) << 24 | u32(b[29]) << 16 | u32(b[30]) << 8 | u32(b[31]);
    u32 at = data - quicktest::kLink;
    if (female) {
        WriteGender(image, at, *female);
        at += 64;
    }
    if (male)
        WriteGender(image, at, *male);
    return image;
}

} // namespace kinpartstest
