// Careers: a career table read from a quick-data resource (made by the set's reader, entered in the set under
// the career resource's id and taken by the career manager as it loads), then every career walked by index
// and by id, and every level field code, level word and text of every level read.
#include <cstring>

#include "../../tests/game/support/career_builders.h"
#include "base/e_endian.h"
#include "data/e_quickdata.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "resource/e_resourcesets.h"
#include "simulator/world/careermanager.h"

namespace {

// Bounds the walk, since the count comes from the input's bytes; indexes from 256 up are not
// visited.
constexpr u32 kMaxCareers = 256;
constexpr u32 kMaxLevels = 64;
// Taken from the manager's own table name, so the resource is entered under the id for that name.
const u32 kCareersId = EResourceNameToId(CareerManager::kQuickDataName);

void SetUp()
{
    gQuickDataSet.Init("quickdatas");
    ERQuickData::InstallReader();
}

// The pointer is compared with the image's start first, so the difference is not negative when
// widened; the sum is then made in 64 bits, where a large length cannot wrap.
bool Inside(const ERQuickData& q, const void* p, u64 bytes)
{
    const u8* at = static_cast<const u8*>(p);
    return at >= q.GetImage() && u64(at - q.GetImage()) + bytes <= q.GetImageSize();
}

// A null text passes as no text. Otherwise the length counts 16-bit units without the terminator:
// 5 units need 12 bytes, with the terminator at byte 10. The range test comes first, so the
// terminator is read only when it lies inside.
void CheckText(const CareerManager& manager, const ERQuickData& q, u32 word)
{
    u32 length = 0;
    const u8* units = manager.GetText(word, &length);
    if (!units)
        return;
    if (!Inside(q, units, 2 * u64(length) + 2) || EBE::Read16(units + 2 * length) != 0)
        fuzz::Fail("a text runs outside the block or lacks its terminator");
    // No earlier unit may be zero, so the length must stop at the first terminator.
    for (u32 i = 0; i < length; ++i)
        if (EBE::Read16(units + 2 * i) == 0)
            fuzz::Fail("a text's length passes its terminator");
}

void Walk(const CareerManager& manager, const ERQuickData& q)
{
    const u32 count = manager.GetCareerCount();
    for (u32 i = 0; i < count && i < kMaxCareers; ++i) {
        const u8* career = manager.GetCareerByIndex(s32(i));
        if (!career || !Inside(q, career, CareerManager::kCareerBytes) || manager.GetCareerIndex(career) != s32(i))
            fuzz::Fail("a career by index is not the record at that index");
        // Ids may repeat, and the lookup must give the earliest record: with ids 1, 2, 1, looking
        // up the third career's id may not return a record after it.
        const u8* found = manager.FindCareer(manager.GetCareerId(career));
        if (!found || found > career)
            fuzz::Fail("the first career with an id comes after a career with that id");
        CheckText(manager, q, EBE::Read32(career + 8));
        CheckText(manager, q, EBE::Read32(career + 12));
        const u32 levels = manager.GetLevelCount(career);
        s16 value = 0;
        // Code 0 answers even for a career without levels. The count is cut to 16 bits: 40000
        // levels read as -25536.
        if (manager.GetLevelField(career, 0, CareerManager::kFieldLevelCount, &value) != 1 || value != s16(u16(levels)))
            fuzz::Fail("code 0 is not the level count");
        // Runs one step past both ends: two levels give -1, 0, 1, 2, of which only 0 and 1 may
        // have a record.
        for (s32 level = -1; level <= s32(levels) && level <= s32(kMaxLevels); ++level) {
            const u8* record = manager.GetLevel(career, level);
            const bool valid = level >= 0 && u32(level) < levels;
            if (bool(record) != valid || (record && !Inside(q, record, CareerManager::kLevelBytes)))
                fuzz::Fail("a level record lies outside the block or outside 0..count - 1");
            // Codes 1 to 23 must answer 1 exactly when the level exists, and 24 must always answer
            // 0. Code 0 was checked above.
            for (s32 code = 0; code <= 24; ++code) {
                s32 done = manager.GetLevelField(career, level, code, &value);
                if (code == 24 ? done != 0 : code != 0 && done != s32(valid))
                    fuzz::Fail("a level field answered against its level check");
            }
            // Words from 22 on are treated as text references; a null record skips the loop.
            for (u32 word = 22; record && word < CareerManager::kLevelWords; ++word)
                CheckText(manager, q, manager.GetLevelWord(record, word));
        }
    }
    // Uses the full count, not the capped one, so the table's real end is tested even after a
    // shortened walk.
    if (manager.GetCareerByIndex(s32(count)) || manager.GetCareerByIndex(-1))
        fuzz::Fail("a career outside the table");
}

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    // The first byte selects the language section; the rest is the resource.
    const u32 section = data[0] % 4;
    const fuzz::Bytes resource(data + 1, data + size);
    gQuickDataSet.SetSelectedSection(section);
    ERQuickData* q = fuzz::Make<ERQuickData>(gQuickDataSet, resource, kCareersId);
    if (!q)
        return;   // no room for the object in the set's heap
    // Must precede LoadTables, which looks for the table in the set.
    gQuickDataSet.AddResource(q, kCareersId);
    CareerManager* manager = CareerManager::Create();
    if (manager) {
        manager->LoadTables("gamedata/objects/", -1);
        if (q->GetImage())
            Walk(*manager, *q);
        // The manager hands out pointers into the resource's image, so it goes before the resource
        // is released.
        delete manager;
    }
    gQuickDataSet.Release(q, false);
    gQuickDataSet.PurgeAll();
    // The set is shared between inputs; a table left here would still be present for the next one.
    if (gQuickDataSet.FindById(kCareersId) || gQuickDataSet.IsLoaded(kCareersId))
        fuzz::Fail("the career table was left in the set");
}

void Seeds(const fuzz::Seeds& out)
{
    using namespace careertest;
    // Puts the section byte in front, where Input takes it off again.
    auto add = [&](const std::string& name, u8 section, const Bytes& resource) {
        Bytes input = {section};
        input.insert(input.end(), resource.begin(), resource.end());
        out.Add(name, input);
    };
    Level level;
    for (u32 w = 0; w < 22; ++w)
        level.words[w] = w * 3;
    level.texts[22] = Units(u"Title", u"Titre");
    level.texts[26] = Units(u"Pose");
    level.texts[27] = Text{Text::kNullUnits};
    Level bare;
    // Id 1 appears twice and career 2 has no levels, which reaches the repeated-id and
    // empty-career cases.
    std::vector<Career> careers = {{1, {level, bare}, true, Units(u"Track")}, {2, {}, false}, {1, {bare}}};
    add("careers", 0, Build(careers).Resource());
    add("careers-sections", 1, Build(careers, true).Resource());
    add("other-record-size", 0, Build(careers, false, 24).Resource());
}

} // namespace

// The image's pointers are relocated by the block's console address.
const fuzz::Target gFuzzTarget = {.setUp = SetUp, .input = Input, .seeds = Seeds, .consoleBlocks = true};
