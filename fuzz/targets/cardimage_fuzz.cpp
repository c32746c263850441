// The card image file that keeps a memory card on the host: header, directory, block table and the file
// chains, parsed, checked, read file by file and written back.
#include <cstring>
#include <vector>

#include "card_input.h"
#include "fuzz_target.h"
#include "sub_card_image.h"

namespace {

void Input(const u8* data, size_t size)
{
    fuzz::Bytes image = fuzz::CardImageFromInput(data, size);
    fuzz::ExactCopy exact(image);
    SubCardImage card;
    if (!card.Parse(exact.Data(), exact.Size()))
        return;
    if (!card.Check())
        fuzz::Fail("a parsed image fails its own check");
    for (s32 n = 0; n < CARD_MAX_FILE; ++n) {
        const SubCardEntry& e = card.Entry(n);
        if (!e.used)
            continue;
        fuzz::ExactCopy content(nullptr, e.length);
        card.ReadFile(n, 0, e.length, content.Data());
        char name[CARD_FILENAME_MAX + 1] = {};
        std::memcpy(name, e.name, CARD_FILENAME_MAX);
        if (card.Find(name) < 0)
            fuzz::Fail("a file of the directory cannot be found by its name");
    }
    // What was read writes back to the same image.
    std::vector<u8> again = card.Serialise();
    SubCardImage copy;
    if (!copy.Parse(again.data(), again.size()) || again != copy.Serialise())
        fuzz::Fail("a parsed image does not survive writing and reading back");
}

void Seeds(const fuzz::Seeds& out)
{
    out.Add("empty-card", fuzz::CardSeed(0, 6, {}));
    out.Add("two-files", fuzz::CardSeed(0, 10, {{"settings", 1}, {"neighbourhood", 3}}));
    out.Add("short-two-files", fuzz::CardSeed(3, 12, {{"settings", 1}, {"neighbourhood", 3}}));
    out.Add("short-full-directory", fuzz::CardSeed(3, 8, {{"a", 1}, {"b", 1}, {"c", 2}, {"d", 1}}));
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
