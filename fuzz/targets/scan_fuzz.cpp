// The scanner on outside text: ESscanf with the program's own formats, and the number readers, over text
// the program does not control (settings values, command lines, names).
#include <cstring>
#include <string>

#include "fuzz_target.h"
#include "text/e_scan.h"

namespace {

// The formats, as the engine writes them (every word conversion has its width), are picked by the first byte.
constexpr u8 kFormatCount = 10;

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    // The text ends where the input ends: an exact-size copy with its terminator.
    fuzz::Bytes terminated(data + 1, data + size);
    terminated.push_back(0);
    fuzz::ExactCopy exact(terminated);
    char* text = reinterpret_cast<char*>(exact.Data());

    int a = 0, b = 0, c = 0;
    float f = 0, g = 0, h = 0, k = 0;
    char word[16], word2[16], small[4];
    switch (data[0] % kFormatCount) {
    case 0: ESscanf(text, "%d %15s %f", &a, word, &f); break;
    case 1: ESscanf(text, "%x%d", &a, &b); break;
    case 2: ESscanf(text, "x=%d", &a); break;
    case 3: ESscanf(text, "%3s%15s", small, word); break;
    case 4: ESscanf(text, "%7s", word); break;
    case 5: ESscanf(text, "%d,%d,%d", &a, &b, &c); break;
    case 6: ESscanf(text, "%f %f %f %f", &f, &g, &h, &k); break;
    case 7: ESscanf(text, "%i%%", &a); break;
    case 8: ESscanf(text, "%15s", word2); break;
    default: ESscanf(text, "%d %x %e %g", &a, &b, &f, &g); break;
    }

    const char* end = nullptr;
    EStrtol(text, &end);
    if (end < text || end > text + size - 1)
        fuzz::Fail("EStrtol ended outside the text");
    EStrtof(text, &end);
    if (end < text || end > text + size - 1)
        fuzz::Fail("EStrtof ended outside the text");
    EAtoi(text);
    EAtof(text);
}

void Seeds(const fuzz::Seeds& out)
{
    struct Seed { u8 format; const char* text; } seeds[] = {
        {0, "12 abc 3.5"}, {1, "  ff10 -7"}, {2, "x=7"}, {3, "abcdefg"}, {4, "\va"}, {5, "1,2,3"},
        {6, " -2.25x 1e5 .5 4294967297"}, {7, "+5%"}, {8, "a-rather-long-word-beyond-the-width"},
        {9, "-12z 7f 1.5 0.25"},
    };
    int n = 0;
    for (const Seed& s : seeds) {
        fuzz::Bytes bytes = {s.format};
        bytes.insert(bytes.end(), s.text, s.text + std::strlen(s.text));
        out.Add("text-" + std::to_string(n++), bytes);
    }
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
