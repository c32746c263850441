// Texts from data files with their "$" tokens expanded on a running object (WorldObjectImpl::ExpandTokens,
// every token and its parameters), and the localised clock-time and money patterns of the UI strings
// (FormatTime, FormatMoney, and the token hooks the registry installs over them), on the lot of fuzz_lot.h
// with a career table loaded and the registry initialised over a UI text image made from the input.
//
// Whatever the texts: an expanded text never grows beyond TextTokens::kMaxExpandedUnits units, and each
// formatted time or money text stays inside its output and is terminated there.
//
// Input: three parts (fuzz::Split). Part 0, the UI strings: records of u8 key (an index into kKeys) and
// u8 unit count, then that many big-endian UTF-16 units. Part 1, the values: s32 money amount, u8 hour,
// u8 minute, u8 flags (bit 0: placeholder mode, bit 1: money with its symbol, bit 2: the tree frame given),
// s16 stack object, then up to four s16 locals (all big-endian). Part 2, the text to expand (big-endian
// UTF-16 units).
#include <string>
#include <vector>

#include "../../tests/game/support/loaded_careers.h"
#include "../../tests/game/support/registry_builders.h"
#include "fuzz_lot.h"
#include "registry/consoletext.h"
#include "registry/gameregistry.h"
#include "simulator/primitives/tokenexpansion.h"
#include "simulator/world/neighborhood.h"

namespace {

const char* const kKeys[] = {"time format",
                             "time seperator",
                             "money_less_than_1000",
                             "money_greater_than_999",
                             "money_less_than_1000_no_symbol",
                             "money_greater_than_999_no_symbol"};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

void SetUp() { fuzz::LotSetUp(); }

std::u16string BigEndianUnits(const u8* data, size_t count)
{
    std::u16string units;
    for (size_t i = 0; i + 1 < count; i += 2)
        units.push_back(char16_t(data[i] << 8 | data[i + 1]));
    return units;
}

// The UI text image: the strings of part 0 (the last of a key wins) and two location rows.
fuzz::Bytes UIText(const fuzz::Bytes& part)
{
    std::u16string texts[kKeyCount];
    bool given[kKeyCount] = {};
    for (size_t at = 0; at + 2 <= part.size();) {
        const size_t key = part[at] % kKeyCount;
        const size_t bytes = std::min(size_t(part[at + 1]) * 2, part.size() - at - 2);
        texts[key] = BigEndianUnits(part.data() + at + 2, bytes);
        given[key] = true;
        at += 2 + bytes;
    }
    std::vector<std::pair<std::string, std::u16string>> strings;
    for (size_t key = 0; key < kKeyCount; ++key)
        if (given[key])
            strings.push_back({kKeys[key], texts[key]});
    using registrytest::TextAt;
    return registrytest::Resource(
        {{"HouseData", 44, {{"a", {TextAt(0, u"First"), TextAt(20, u"Pleasantview")}}, {"b", {TextAt(0, u"Second")}}}, true},
         registrytest::Strings("NewUIStrings", strings)});
}

// Careers 10 (two levels) and 11 (one level), as the token tests load them.
std::vector<careertest::Career> Careers()
{
    using namespace careertest;
    Career business{10, {}, true, Units(u"Business"), Units(u"")};
    Level intern, clerk;
    intern.texts = {{22, Units(u"Intern")}, {23, Units(u"Internee")}, {24, Units(u"Fetch")}};
    clerk.texts = {{22, Units(u"Clerk")}, {23, Units(u"Clerkess")}, {24, Units(u"File")}};
    business.levels = {intern, clerk};
    Career science{11, {}, true, Units(u"Science"), Units(u"")};
    Level lab;
    lab.texts = {{22, Units(u"Lab rat")}, {23, Units(u"Lab rat")}, {24, Units(u"Wash")}};
    science.levels = {lab};
    return {business, science};
}

s32 Value(const fuzz::Bytes& part, size_t at, size_t bytes)
{
    u32 value = 0;
    for (size_t i = 0; i < bytes; ++i)
        value = value << 8 | (at + i < part.size() ? part[at + i] : 0);
    return bytes == 2 ? s32(s16(u16(value))) : s32(value);
}

// A formatted text is terminated inside its output, whose units past the end stay untouched.
void CheckFormatted(const char16_t* units, size_t capacity, const char* what)
{
    size_t length = 0;
    while (length < capacity && units[length] != 0)
        ++length;
    if (length == capacity)
        fuzz::Fail(what);
    if (units[capacity] != u'#')
        fuzz::Fail(what);
}

void Input(const u8* data, size_t size)
{
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data, size, 3);
    const fuzz::Bytes& values = parts[1];
    const s32 amount = Value(values, 0, 4);
    const s32 hour = values.size() > 4 ? values[4] % 24 : 0;
    const s32 minute = values.size() > 5 ? values[5] % 60 : 0;
    const u8 flags = values.size() > 6 ? values[6] : 0;

    const fuzz::Bytes ui = UIText(parts[0]);
    EResource* text = fuzz::Enter<ERQuickData>(gQuickDataSet, ui, EResourceNameToId(GameRegistry::kUITextName));
    const fuzz::Bytes none[3] = {treetest::TreeSetImage(optest::WorldTrees()), {}, {}};
    fuzz::Lot lot(none);
    careertest::LoadedCareers careers;
    careers.Load(Careers());
    Neighborhood neighborhood;
    gNeighborhood = &neighborhood;
    {
        GameRegistry registry;
        registry.Init();
        gGameRegistry = &registry;

        WorldObjectImpl* me = lot.objects[1];
        StackFrame header;
        header.SetTreeId(optest::kLoopTree);
        header.SetCounts(0, 4);
        header.SetStackObject(s16(Value(values, 7, 2)));
        header.SetTreeSource(lot.Source());
        if (StackFrame* frame = me->GetStack().Push(header, nullptr, 0))
            for (s32 i = 0; i < 4; ++i)
                frame->GetLocals()[i] = s16(Value(values, 9 + 2 * size_t(i), 2));

        RefWString expanded(BigEndianUnits(parts[2].data(), parts[2].size()).c_str());
        s16 neighborId = 0;
        ObjectType* type = nullptr;
        me->ExpandTokens(expanded, flags & 4 ? me->GetTopFrame() : nullptr, &neighborId, &type, flags & 1);
        if (u32(expanded.Length()) > TextTokens::kMaxExpandedUnits)
            fuzz::Fail("an expanded text grew past its limit");

        constexpr size_t kCapacity = 64;
        char16_t units[kCapacity + 1];
        std::fill(units, units + kCapacity + 1, u'#');
        FixedWString out(units, s32(kCapacity));
        FormatTime(hour, minute, 0, out);
        CheckFormatted(units, kCapacity, "a formatted time left its output");
        std::fill(units, units + kCapacity + 1, u'#');
        out.Clear();
        FormatMoney(amount, out, flags & 2);
        CheckFormatted(units, kCapacity, "a formatted money amount left its output");
        RefWString ui16;
        TextTokens::GetUIString("time format", ui16);

        me->GetStack().Pop();
        gGameRegistry = nullptr;
        registry.Shutdown();
    }
    gNeighborhood = nullptr;
    careers.Unload();
    if (text)
        text->Release();
}

// ---- seeds -------------------------------------------------------------------------------------------------

fuzz::Bytes Strings(const std::vector<std::pair<u8, std::u16string>>& texts)
{
    treetest::BE out;
    for (const auto& [key, units] : texts) {
        out.u8v(key).u8v(u8(units.size()));
        for (char16_t unit : units)
            out.u16v(u16(unit));
    }
    return out.bytes;
}

fuzz::Bytes Text(const std::u16string& units)
{
    treetest::BE out;
    for (char16_t unit : units)
        out.u16v(u16(unit));
    return out.bytes;
}

fuzz::Bytes Values(s32 amount, u8 hour, u8 minute, u8 flags, s16 stackObject, std::vector<s16> locals)
{
    treetest::BE out;
    out.u32v(u32(amount)).u8v(hour).u8v(minute).u8v(flags).u16v(u16(stackObject));
    for (s16 local : locals)
        out.u16v(u16(local));
    return out.bytes;
}

void Seeds(const fuzz::Seeds& out)
{
    const fuzz::Bytes twelve = Strings({{0, u"<hour><:><min> <am-pm>"}, {1, u":"}, {2, u"§<100s>"},
                                        {3, u"§<1000s>,<100s>"}, {4, u"<100s> coins"}, {5, u"<1000s>.<100s>"}});
    const fuzz::Bytes twentyFour = Strings({{0, u"<hours24><:><min>"}, {1, u"h"}, {2, u"<100s> €"},
                                            {3, u"<1000s> <100s> €"}});
    const struct {
        const char*    name;
        std::u16string text;
        std::vector<s16> locals;
    } texts[] = {
        {"names", u"Hi $Object! $Me and $NameLocal:0 $LastNameLocal:0", {1, 2, 0, 0}},
        {"locals", u"$Local:0 $Local:3 $Local:9 $Local:", {7, -3, 12, 32767}},
        {"money", u"$MoneyLocal:1 $PlayerFunds $MoneyLocal:0", {0, 1500, 0, 0}},
        {"jobs", u"$JobName:0,1 $JobDesc:0,0 $JobTrackName:0 $JobName:1", {10, 11, 0, 0}},
        {"time-and-place", u"$TimeLocal:0 $LocationName:0 $LocationName:1 $PlayerName $FoodName:0", {13, 0, 1, 0}},
        {"neighbour", u"$Neighbor $Me$Me$Me $Local:1:2 $JobName:99999999999", {0, 0, 0, 0}},
    };
    for (const auto& t : texts) {
        out.Add(std::string("twelve-") + t.name, fuzz::Join({twelve, Values(1234, 13, 5, 6, 1, t.locals), Text(t.text)}));
        out.Add(std::string("placeholders-") + t.name,
                fuzz::Join({twentyFour, Values(-999999, 0, 59, 5, 1, t.locals), Text(t.text)}));
    }
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds, true};
