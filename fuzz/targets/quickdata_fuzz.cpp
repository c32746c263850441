// Quick data: the header, section records, image and relocation lists read into one block and relocated
// (ReadImage, through the set's reader and again in place), then the four searches over the image: by element
// name, by record key, and by address for the element and record or for the element's name.
#include <cstring>
#include <string>
#include <vector>

#include "data/e_quickdata.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "quickdata_builders.h"
#include "resource/e_resourcesets.h"

namespace {

constexpr u32 kMaxProbes = 2048;
constexpr u32 kMaxTexts = 24;

void SetUp()
{
    gQuickDataSet.Init("quickdatas");
    ERQuickData::InstallReader();
}

bool Inside(const ERQuickData& q, const void* p, u64 bytes = 1)
{
    const u8* at = static_cast<const u8*>(p);
    return at >= q.GetImage() && u64(at - q.GetImage()) + bytes <= q.GetImageSize();
}

// A text the image holds: terminated inside it.
void CheckText(const ERQuickData& q, const char* text)
{
    if (!Inside(q, text) || !std::memchr(text, 0, q.GetImageSize() - u32(reinterpret_cast<const u8*>(text) - q.GetImage())))
        fuzz::Fail("a search answered a name that is not a text of the image");
}

void Search(const ERQuickData& q)
{
    const u8* image = q.GetImage();
    const u32 size = q.GetImageSize();
    // The texts that stand at probed places serve as names and keys.
    std::vector<std::string> texts;
    const u32 step = size / kMaxProbes + 1;
    for (u32 at = 0; at <= size; at += step) {
        const u8* address = image + at;
        u32 index = 0;
        if (const u8* element = q.FindElementByAddress(address, &index)) {
            EQuickElement e;
            if (!Inside(q, element, ERQuickData::kElementBytes) || !q.GetElement(element, &e) || index >= e.count ||
                e.data + u64(index) * e.recordSize != address)
                fuzz::Fail("the element found by address does not hold a record there");
            // The record's key, as the character data set names a dataset by it.
            if (const char* key = q.GetRecordKey(element, index))
                CheckText(q, key);
            if (q.GetRecordKey(element, e.count) != nullptr)
                fuzz::Fail("a key was answered past the element's records");
        }
        if (const char* name = q.GetElementNameAt(address))
            CheckText(q, name);
        if (at < size && texts.size() < kMaxTexts) {
            const void* end = std::memchr(address, 0, size - at);
            if (end && static_cast<const u8*>(end) - address < 64)
                texts.emplace_back(reinterpret_cast<const char*>(address));
        }
    }
    for (const std::string& name : texts) {
        const u8* element = q.FindElement(name.c_str());
        if (!element)
            continue;
        if (!Inside(q, element, ERQuickData::kElementBytes))
            fuzz::Fail("a search by name answered something outside the image");
        // The search looks at names only: an element whose records lie outside the image is found, but not
        // taken as sound.
        EQuickElement e;
        if (!q.GetElement(element, &e))
            continue;
        CheckText(q, e.name);
        for (const std::string& key : texts)
            if (const u8* record = static_cast<const u8*>(q.FindRecordInElement(element, key.c_str())))
                if (!Inside(q, record, e.recordSize) || u64(record - e.data) % e.recordSize != 0)
                    fuzz::Fail("a search by key answered something other than a record of the element");
    }
}

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    // The first byte selects the section; the rest is the resource.
    const u32 section = data[0] % 4;
    const fuzz::Bytes resource(data + 1, data + size);
    gQuickDataSet.SetSelectedSection(section);
    ERQuickData* q = fuzz::Make<ERQuickData>(gQuickDataSet, resource, 5);
    if (!q)
        return;   // no room for the object in the set's heap
    if (q->GetImage()) {
        Search(*q);
        streamtest::ByteStream again(resource);
        if (q->ReloadImage(&again, section))
            Search(*q);
    }
    q->Release();
}

void Seeds(const fuzz::Seeds& out)
{
    using namespace quicktest;
    auto add = [&](const std::string& name, u8 section, const Bytes& resource) {
        Bytes input = {section};
        input.insert(input.end(), resource.begin(), resource.end());
        out.Add(name, input);
    };
    Area image = Image({{"a", {"k1", "k2"}, 2, 8}, {"b", {}, 0, 4, false}, {"c", {"x"}, 1, 12}});
    add("elements", 0, Resource(image));
    Area small, large;
    small.Pointer(0, 0);
    large.bytes.assign(16, 0);
    large.Pointer(4, 8);
    add("sections", 1, Resource(Image({{"t", {"x"}, 1, 4}}), {small, large}));
    add("link-base-0", 0, Resource(Image({{"u", {}, 2, 4}}), {}, nullptr, 0));
    // A relocation run: one word counting three pointers, then their offset.
    Bytes run = BE().u32v(3u << 2 | 1).u32v(24).bytes;
    add("run", 0, Resource(image, {}, &run));
}

} // namespace

// The image's pointers are relocated by the block's console address.
const fuzz::Target gFuzzTarget = {.setUp = SetUp, .input = Input, .seeds = Seeds, .consoleBlocks = true};
