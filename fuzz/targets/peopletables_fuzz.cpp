// The people's readers of a source's ResFile record: a "KinsObjects" quick-data image read by the object
// database, then for every source the tuning tables of its tuning directory (values by name, the first of
// equal names, the bisection by name), the value lists of its value-list directory through a keyed table view,
// and a curve set filled from its string sets.
#include <bit>
#include <vector>

#include "../../tests/game/support/tuning_builders.h"
#include "data/e_quickdata.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/tuningtable.h"
#include "simulator/people/curve.h"
#include "simulator/people/keyedtableview.h"
#include "text/e_crc.h"

namespace {

// Caps the source loop in Input, since the file count comes from the input's own image.
constexpr u32 kMaxSources = 32;
constexpr s32 kMaxValues = 64;

// The seed's tables use most of these names; "energy span" and "" are in none of them, so lookups
// that miss run as well.
const char* const kNames[] = {"", "a", "alpha", "beta", "energy span", "m", "money for new family", "zeta"};

void SetUp()
{
    gQuickDataSet.Init("quickdatas");
    ERQuickData::InstallReader();
    // Resources the input does not make are asked of the loader, which finds no index and answers none.
    fuzz::PutDiscFile("DATA/INDEX.IND", nullptr, 0);
    gResourceLoader->Start();
}

// One table object is loaded again for each id, so every load starts from what the previous one
// left. A load that fails does not end the pass: the names are still asked, which is how the rule
// for an unloaded table gets tested.
void ReadTuning(u32 source)
{
    TuningTable* table = TuningTable::New();
    if (!table)
        return;
    table->AddRef();
    for (s32 id : {0, 1, 2, 4, 7, 9, 306, -1, 0x7FFFFFFF}) {
        const s32 result = table->Load(source, id);
        if (result != 0 && result != TuningTable::kNoFile)
            fuzz::Fail("a tuning load answered neither 0 nor -98");
        for (const char* name : kNames) {
            // Two defaults that differ in every bit: a table that answers its own value gives it to both.
            const u32 first = std::bit_cast<u32>(table->GetValue(name, std::bit_cast<f32>(0x12345678u)));
            const u32 second = std::bit_cast<u32>(table->GetValue(name, std::bit_cast<f32>(0xEDCBA987u)));
            // Compared as bits, so that a stored NaN still equals itself. A stored 2.0 comes back
            // as 0x40000000 both times and counts as found; a missing name returns the two
            // different defaults.
            const bool found = first == second;
            if (!table->IsLoaded() && (found || table->HasValue(name)))
                fuzz::Fail("a table without a table answered a value");
            // Checked in one direction only: names out of order in the input can make a bisection
            // miss an entry that a walk from the front reaches.
            if (table->HasValue(name) && !found)
                fuzz::Fail("a name the bisection finds is not found by the walk");
        }
    }
    table->Release();
}

void ReadValueLists(u32 source)
{
    KeyedTableView* view = KeyedTableView::Create();
    if (!view)
        return;
    for (s16 id : {s16(0), s16(1), s16(3), s16(304), s16(305), s16(-1), s16(0x7FFF), s16(-0x8000)}) {
        // Taken before Bind, because a refused bind must leave the view on the list it already
        // had.
        const s16 before = view->GetKey();
        if (view->Bind(source, id) != 0) {
            if (view->GetKey() != before)
                fuzz::Fail("a failed bind changed the bound list");
            continue;
        }
        if (view->GetKey() != id)
            fuzz::Fail("a bound list has another id");
        // Valid indexes run from 0 to count - 1, so with a count of 3 both 3 and -1 must answer 0.
        // A negative count fails first and is never used as an index.
        const s32 count = view->GetCount();
        if (count < 0 || view->GetValue(count) != 0 || view->GetValue(-1) != 0)
            fuzz::Fail("a keyed view read outside its list");
        // Summed without sign so that values of any size wrap instead of overflowing.
        volatile u32 sink = 0;
        // A list may claim any length, so at most kMaxValues of it are read; the volatile sum
        // keeps the reads from being optimised away.
        for (s32 i = 0; i < count && i < kMaxValues; ++i)
            sink = sink + u32(view->GetValue(i));
    }
    KeyedTableView::Destroy(view);
}

void ReadCurveStrings(u32 source)
{
    // Declared ahead of the set that receives it, so it is destroyed after the set.
    f32 motives[16] = {};
    CurveSet set(nullptr, motives);
    for (u16 id : {u16(0), u16(1), u16(3), u16(77), u16(0xFFFF)}) {
        set.LoadFromStrings(source, id);
        for (s32 i = 0; i < set.GetCount(); ++i) {
            const Curve* curve = set.GetCurve(i);
            if (curve->GetCount() > curve->GetCapacity())
                fuzz::Fail("a curve holds more points than its room");
            // Starts at 1, so curves of no or one point pass. The negated comparison also rejects
            // equal x values and NaN.
            for (s32 p = 1; p < curve->GetCount(); ++p)
                if (!(curve->GetPoint(p - 1).x < curve->GetPoint(p).x))
                    fuzz::Fail("a curve's points are not in ascending x");
            // The sample point moves with the index: -40 for curve 0, 0 for curve 4, 10 for curve
            // 5. The result is not checked.
            curve->GetValue(f32(i * 10 - 40));
        }
    }
}

// Makes a resource and enters it in the set under the id. A non-null result carries a reference
// that the caller must release; null means it was not made or the set does not find it under that
// id.
ERQuickData* Enter(const fuzz::Bytes& bytes, u32 id)
{
    ERQuickData* made = fuzz::Make<ERQuickData>(gQuickDataSet, bytes, id);
    if (made) {
        gQuickDataSet.AddResource(made, id);
        if (gQuickDataSet.FindById(id) != made) {
            made->Release();
            return nullptr;
        }
        // Takes a reference only if there is none yet, so that the single Release in Input
        // balances it.
        if (made->GetRefCount() == 0)
            gQuickDataSet.AddRef(made);
    }
    return made;
}

void Input(const u8* data, size_t size)
{
    ERQuickData* kins = Enter(fuzz::Bytes(data, data + size), ECrc32::OfIdentifier("KinsObjects"));
    // A fixed image, not taken from the input.
    ERQuickData* cak = Enter(quicktest::Resource(objtest::CreateAKinImage({"maid"})), ECrc32::OfIdentifier("CreateAKin"));
    ObjectDatabase* db = ObjectDatabase::Create();
    gObjectDatabase = db;
    db->Init("./", 0);
    const u32 sources = db->GetResFileCount() < kMaxSources ? db->GetResFileCount() : kMaxSources;
    // The bound is inclusive: a count of 3 visits sources 0 to 3, and a count of 40 is cut to 32
    // and visits 0 to 32.
    for (u32 s = 0; s <= sources; ++s) {
        ReadTuning(s);
        ReadValueLists(s);
        ReadCurveStrings(s);
    }
    // The largest u32, far above any number the loop reaches.
    ReadTuning(0xFFFFFFFFu);
    ReadValueLists(0xFFFFFFFFu);
    // The database goes first, while the resources it read are still referenced; then the
    // references are dropped and the set is purged, ready for the next input to enter the same
    // ids.
    ObjectDatabase::Destroy(db);
    gObjectDatabase = nullptr;
    for (ERQuickData* resource : {kins, cak})
        if (resource)
            resource->Release();
    gQuickDataSet.PurgeAll();
}

void Seeds(const fuzz::Seeds& out)
{
    objtest::Kins kins;
    kins.sources.resize(3);
    kins.sources[0].definitions = {{0x11110005, 1, 4}};
    // String set 3 holds a well-formed curve, an empty string and points whose x falls from 5 to
    // -5; set 77 holds an unclosed point and one whose x is not a number. ReadCurveStrings asks
    // for both ids.
    kins.sources[1].strings = {{3, {"(0;1) (10;2)", "", "(5;5) (-5;-5)"}}, {77, {"(1;2) (3", "(a;2) (3;4)"}}};
    kins.sources[1].extra = [](quicktest::Area& image, u32 record) {
        using namespace tunetest;
        // Names are in ascending order, as a bisection needs. Table 1 has "beta" twice, where the
        // first value, 2.0, should win; 7 comes without entries, and 306 has an entry without a
        // name.
        AddTuningTables(image, record,
                        {{1, std::vector<TuningEntry>{{"alpha", 1.5f}, {"beta", 2.0f}, {"beta", 3.0f}, {"zeta", 0.0f}}},
                         {4, std::vector<TuningEntry>{{"money for new family", 30000.0f}}},
                         {7, std::nullopt},
                         {306, std::vector<TuningEntry>{{std::nullopt, 8.0f}, {"a", 1.0f}, {"m", 2.0f}}}});
        AddValueLists(image, record,
                      {{-1, std::vector<s32>{-1}}, {3, std::vector<s32>{10, 20, 30}},
                       {304, std::vector<s32>{7, 8}}, {305, std::nullopt}});
    };
    // The last source gets both directories with nothing in them.
    kins.sources[2].extra = [](quicktest::Area& image, u32 record) {
        tunetest::AddTuningTables(image, record, {});
        tunetest::AddValueLists(image, record, {});
    };
    kins.global = 1;
    out.Add("tables", quicktest::Resource(objtest::KinsImage(kins)));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds, true};
