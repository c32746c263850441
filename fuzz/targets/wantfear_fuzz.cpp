// The want/fear database (resource 0x33B78948): any bytes read as its payload, then every want, definition,
// follow-up, category and icon set it names used as the game uses them (entries made, counted, matched,
// followed up, their icons and kinds asked, streamed out and back).
//
// Whatever was loaded, every record a look-up answers lies inside the payload; for a want that its id finds
// (ids sorted and unique, as the game data has them), every follow-up names one of its definitions and an
// entry streamed out loads back equal.
#include <vector>

#include "fuzz_target.h"
#include "../../tests/game/support/wantfear_builders.h"
#include "simulator/core/recon.h"
#include "simulator/people/wantfeardatabase.h"
#include "simulator/world/neighborhood.h"

namespace {

using namespace WantFearFields;

void Inside(const fuzz::ExactCopy& copy, const u8* record, u32 bytes, const char* what)
{
    if (record && (record < copy.Data() || u64(record - copy.Data()) + bytes > copy.Size()))
        fuzz::Fail(what);
}

void StreamBack(const WantFear& entry)
{
    WantFear copy = entry;
    Recon measure;
    measure.InitMeasure();
    copy.Stream(measure, 96);
    std::vector<u8> bytes(measure.GetPosition());
    Recon out;
    out.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
    copy.Stream(out, 96);
    WantFear back;
    Recon in;
    in.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
    back.Stream(in, 96);
    if (out.GetError() != 0 || in.GetError() != 0 || !back.Equals(entry) || back.GetCount() != entry.GetCount())
        fuzz::Fail("an entry does not stream back equal");
}

void Use(const WantFear& entry, bool canonical)
{
    (void)entry.GetIconId();
    (void)entry.GetBackgroundIconId();
    (void)entry.GetDisplayKind();
    (void)entry.IsPinned();
    (void)entry.Matches(WantFearEvent{entry.GetDefinition() ? DefinitionCategory(entry.GetDefinition()) : u16(0),
                                      entry.GetTarget(), 1});
    if (canonical)
        StreamBack(entry);
}

void Input(const u8* data, size_t size)
{
    fuzz::ExactCopy copy(data, size);
    WantFearDatabase database(copy.Data(), u32(copy.Size()));
    gWantFearDatabase = &database;
    for (u32 i = 0; i < database.GetWantCount(); ++i) {
        const u8* want = database.GetWantAt(i);
        Inside(copy, want, kWantBytes, "a want record outside the payload");
        const bool canonical = database.FindWant(WantId(want)) == want;
        const u32 count = database.GetDefinitionCount(want);
        // Only the first few definitions of a huge want: each is checked the same way.
        for (u32 k = 0; k < count && k < 64; ++k) {
            const u8* definition = database.GetDefinition(want, s32(k));
            Inside(copy, definition, kDefinitionBytes, "a definition outside the payload");
            Inside(copy, database.GetCategoryOf(definition), kCategoryBytes, "a category outside the payload");
            if (canonical && database.IndexOfDefinition(want, definition) != s32(k))
                fuzz::Fail("a definition is not found at its own number");
            WantFear entry;
            entry.Init(WantId(want), 3, definition, 0);
            entry.InitCount();
            Use(entry, canonical);
            for (s32 f = 0; f < entry.GetFollowUpCount() && f < 16; ++f) {
                const WantFear next = entry.MakeFollowUp(f);
                if (canonical && !next.IsActive())
                    fuzz::Fail("a follow-up of a loaded want is missing");
                Use(next, canonical);
            }
        }
    }
    for (u16 target : {u16(0), u16(1), u16(2)})
        for (s32 type = 0; type < 8; ++type)
            (void)database.GetTargetIcon(type, target);
    Inside(copy, database.FindByTrigger(1), kTriggerBytes, "a trigger outside the payload");
    const WantFear none;
    Use(none, true);
    gWantFearDatabase = nullptr;
}

void Seeds(const fuzz::Seeds& out)
{
    wftest::Database d;
    d.categories = {{.id = 1, .countMode = 2, .icon = 0x11}, {.id = 2, .kind = 128, .placeholder = 3},
                    {.id = 3, .kind = 1, .textList = 4, .placeholder = 4}};
    wftest::Want a;
    a.id = 10;
    a.definitions.push_back({.category = 1, .amount = 4, .followUps = 2, .points = 100});
    a.definitions.push_back({.category = 2, .target = 2, .flags = 2});
    a.definitions.push_back({.category = 3, .amount = 1, .comparison = 4, .flags = 1});
    a.followUpList = {1, 2};
    wftest::Want b;
    b.id = 20;
    b.flags = 1;
    b.definitions.push_back({.category = 2, .points = -50});
    d.wants = {a, b};
    d.triggers = {{10, 1, 2}};
    d.iconSets = {{3, {{2, 0x22}, {5, 0x55}}}, {4, {}}};
    for (u32 version : {1u, 2u, 3u}) {
        d.version = version;
        out.Add("database-v" + std::to_string(version), d.Build());
    }
    out.Add("empty", wftest::Database{}.Build());
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
