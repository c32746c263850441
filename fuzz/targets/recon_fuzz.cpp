// Recon data: any bytes loaded as a Recon blob by a reader of chained records holding every kind of field
// (numbers packed and unpacked, flags, 8-bit and wide texts into growing strings and into short fixed
// buffers), once directly and once through a resource file that holds the header in the other byte order.
// Whatever loads is saved again: the save must fit its measure pass and load back to the same fields.
//
// Input: the blob's bytes (12-byte header, then the stream).
#include <cstring>
#include <string>
#include <utility>

#include "../../tests/game/support/memory_resfile.h"
#include "../../tests/game/support/recon_bytes.h"
#include "foundation/fixedstring.h"
#include "foundation/refstring.h"
#include "fuzz_target.h"
#include "simulator/core/reconblob.h"

namespace {

constexpr u32 kRecords = 3;
constexpr u32 kPackedFlag = 1;   // in the first word: the records are packed

struct Record {
    u32        words[2] = {};
    s16        shorts[2] = {};
    u8         bytes[3] = {};
    f32        value = 0;
    u32        flag = 0;
    RefString  name;
    RefWString title;
    char       key[8] = {};
    char16_t   label[6] = {};
};

class Fields : public ReconStreamable {
public:
    void Stream(Recon& recon, u32 version) override
    {
        recon.StreamWords(&options, 1);
        if (options & kPackedFlag)
            recon.EnablePacking();
        for (Record& r : records) {
            recon.BeginRecord();
            recon.StreamWords(r.words, 2);
            recon.StreamShorts(r.shorts, 2);
            recon.StreamBytes(r.bytes, 3);
            recon.StreamFloats(&r.value, 1);
            recon.StreamBool(r.flag);
            recon.StreamString(r.name);
            recon.StreamWideString(r.title);
            // A fixed string empties its buffer when bound: the text to save is bound from a copy.
            char keyText[sizeof r.key];
            std::memcpy(keyText, r.key, sizeof keyText);
            FixedString key(r.key, sizeof r.key);
            key.Assign(keyText);
            recon.StreamStringBuffer(key);
            char16_t labelText[6];
            std::memcpy(labelText, r.label, sizeof labelText);
            FixedWString label(r.label, 6);
            label.Assign(labelText);
            recon.StreamWideStringBuffer(label);
            if (version > 1)   // a newer writer's extra field, skipped by the record chain otherwise
                recon.StreamWords(&r.words[1], 1);
            if (recon.GetMode() == Recon::kLoad)
                recon.SkipToNextRecord();
        }
        recon.BeginRecord();
    }
    u32 GetTypeId() const override { return MakeResType("Fuzz"); }

    u32    options = 0;
    Record records[kRecords];
};

bool Same(const Fields& a, const Fields& b)
{
    if (a.options != b.options)
        return false;
    for (u32 i = 0; i < kRecords; ++i) {
        const Record& x = a.records[i];
        const Record& y = b.records[i];
        if (std::memcmp(x.words, y.words, sizeof x.words) || std::memcmp(x.shorts, y.shorts, sizeof x.shorts) ||
            std::memcmp(x.bytes, y.bytes, sizeof x.bytes) || std::memcmp(&x.value, &y.value, 4) ||
            x.flag != y.flag || x.name.Compare(y.name) != 0 || x.title.Compare(y.title) != 0 ||
            std::strcmp(x.key, y.key) != 0 || std::u16string(x.label) != std::u16string(y.label))
            return false;
    }
    return true;
}

// Saves what was loaded and loads it again: the same fields come back.
void CheckSavedAgain(Fields& loaded, u32 version)
{
    ResourceBlob* blob = ReconBlob::FromObject(loaded, version);
    if (!blob)
        fuzz::Fail("loaded fields could not be saved again");
    Fields again;
    u32 versionAgain = 0;
    if (ReconBlob::ReadInto(again, *blob, &versionAgain) != 0 || versionAgain != version)
        fuzz::Fail("a saved blob does not load back");
    FreeResourceBlob(blob);
    if (!Same(loaded, again))
        fuzz::Fail("fields saved again load back different");
}

void Input(const u8* data, size_t size)
{
    fuzz::ExactCopy copy(data, size);
    ResourceBlob blob = {u32(copy.Size()), copy.Data(), 0};
    Fields fields;
    u32 version = 0;
    const s32 result = ReconBlob::ReadInto(fields, blob, &version);
    if (result != 0 && result != kReconErrorShort)
        fuzz::Fail("ReadInto answered a code it does not give");
    if (size < kReconBlobHeaderBytes) {
        if (result == 0)
            fuzz::Fail("a blob under 12 bytes was read");
        return;
    }
    if (result == 0)
        CheckSavedAgain(fields, version);

    // The same bytes with the header stored in the other order, found through a resource file that turns it.
    recontest::Bytes swapped(data, data + size);
    for (size_t word = 4; word < kReconBlobHeaderBytes; word += 4) {
        std::swap(swapped[word], swapped[word + 3]);
        std::swap(swapped[word + 1], swapped[word + 2]);
    }
    recontest::MemoryResFile file;
    file.Put(MakeResType("Fuzz"), 1, swapped, true);
    Fields viaFile;
    u32 versionViaFile = 0;
    const s32 viaFileResult = ReconBlob::LoadFromResource(viaFile, file, 1, &versionViaFile);
    if (viaFileResult != result || versionViaFile != version)
        fuzz::Fail("the header's byte order changed how the stream loaded");
    if (viaFileResult == 0 && !Same(fields, viaFile))
        fuzz::Fail("the swapped header loaded different fields");
}

void Seeds(const fuzz::Seeds& out)
{
    for (u32 options : {0u, kPackedFlag}) {
        for (u32 version : {1u, 2u}) {
            Fields fields;
            fields.options = options;
            for (u32 i = 0; i < kRecords; ++i) {
                Record& r = fields.records[i];
                r.words[0] = 0x01020304u * (i + 1);
                r.words[1] = i;
                r.shorts[0] = s16(-300 * i);
                r.bytes[0] = u8(0xFF - i);
                r.value = 1.5f * f32(i);
                r.flag = i & 1;
                r.name = "name";
                r.title = u"t\u00EEtle";
                std::strcpy(r.key, "key");
                r.label[0] = u'L';
            }
            ResourceBlob* blob = ReconBlob::FromObject(fields, version);
            if (!blob)
                fuzz::Fail("a seed's fields could not be saved");
            Fields loaded;
            if (ReconBlob::ReadInto(loaded, *blob, nullptr) != 0 || !Same(fields, loaded))
                fuzz::Fail("a seed does not load back");
            out.Add("records-" + std::to_string(options) + "-" + std::to_string(version),
                    fuzz::Bytes(blob->data, blob->data + blob->size));
            FreeResourceBlob(blob);
        }
    }
    // One record with its texts in the other stored forms (FE FF, plain 8-bit, longer than the buffers).
    recontest::LE stream;
    stream.u32v(0);
    const u32 marker = stream.at();
    stream.u32v(0).u32v(1).u32v(2).u16v(3).u16v(4).u8v(5).u8v(6).u8v(7).u32v(0x3FC00000).u8v(1);
    stream.text("plain").wide(u"\u4E2D", true).text("long key text").wide(u"long label text");
    stream.patch32(marker, stream.at());
    recontest::LE blob;
    blob.u32v(0).u32v(1).u32v(MakeResType("Fuzz")).raw(stream.bytes);
    out.Add("other-forms", blob.bytes);
    // A record marker that leads back to its own record.
    out.Add("back-marker", recontest::LE().u32v(0).u32v(1).u32v(0).u32v(0).u32v(4).raw(fuzz::Bytes(20, 1)).bytes);
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
