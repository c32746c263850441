// The small tables of text tokens and dialogs: a quick-data resource (made by the set's reader) read as the
// UI text image, every "DialogIconTable" row and every "HouseData" location name asked for, and a few rows
// past the end.
#include "../../tests/game/support/registry_builders.h"
#include "data/e_quickdata.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "registry/texttokenhooks.h"
#include "resource/e_resourcesets.h"
#include "simulator/primitives/dialog.h"

namespace {

constexpr u32 kMaxRows = 300;
constexpr u32 kDataId = 0x7E57;

void SetUp()
{
    gQuickDataSet.Init("quickdatas");
    ERQuickData::InstallReader();
}

void Input(const u8* data, size_t size)
{
    const fuzz::Bytes resource(data, data + size);
    ERQuickData* q = fuzz::Make<ERQuickData>(gQuickDataSet, resource, kDataId);
    if (!q)
        return;
    for (u32 row = 0; row < kMaxRows; ++row) {
        DialogIconRow icon;
        if (ReadDialogIconRow(q, row, &icon) && !q->GetImage())
            fuzz::Fail("an icon row read from no image");
        RefWString name;
        if (ReadLocationName(q, s32(row), name) && !q->GetImage())
            fuzz::Fail("a location name read from no image");
    }
    RefWString name;
    if (ReadLocationName(q, -1, name))
        fuzz::Fail("a negative row was found");
    q->Release();
}

void Seeds(const fuzz::Seeds& out)
{
    using namespace registrytest;
    out.Add("tables", Resource({{"DialogIconTable", 8, {{"", {Word(0, 0xABCD), Half(4, 48), Half(6, 24)}}, {"", {Word(0, 7)}}}},
                                {"HouseData", 44,
                                 {{"a", {TextAt(0, u"First"), TextAt(20, u"Pleasantview")}}, {"b", {TextAt(0, u"B")}}},
                                 true}}));
    out.Add("other-sizes", Resource({{"DialogIconTable", 12, {{"", {Word(0, 1)}}}},
                                     {"HouseData", 40, {{"a", {TextAt(20, u"X")}}}, true}}));
}

} // namespace

// The image's pointers are relocated by the block's console address.
const fuzz::Target gFuzzTarget = {.setUp = SetUp, .input = Input, .seeds = Seeds, .consoleBlocks = true};
