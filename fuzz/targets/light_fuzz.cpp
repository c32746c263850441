// Light bodies: graphs of the six light classes (and plain instances and levels, so that references name
// other classes) read through the object-graph reader from a storable stream and from a file stream (first
// byte bit 1 clear, bit 0 the stream kind), or one light body read alone (bit 1 set: bits 2-4 pick the class,
// bit 5 the version of the light's parts, 0 or 1, bit 0 the stream kind). A light read is cloned (written and
// read again) and its clone must carry the same fields; a body of version 1 must leave the light's fields
// as constructed.
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "byte_builders.h"
#include "fuzz_graphs.h"
#include "fuzz_target.h"
#include "io/e_storable.h"
#include "resource/e_resource.h"
#include "scene/e_instance.h"
#include "scene/e_level.h"
#include "scene/e_light.h"

namespace {

// Every object a read makes, so that each input ends with none left whatever shape the graph had.
std::set<EStorable*> gLive;

template <typename Base> class Counted : public Base {
public:
    Counted() { gLive.insert(this); }
    ~Counted() override { gLive.erase(this); }
};

template <typename T> EStorable* Create() { return new Counted<T>(); }

void SetUp()
{
    // The classes above the lights, the instance and the level have makers too: a graph names every
    // class above those of its objects in a group of its own, and the reader takes only groups it can make.
    struct Maker {
        const EClassRecord* record;
        EStorable* (*create)();
    } makers[] = {
        {&EStorable::sClassRecord, Create<EStorable>},           {&EResource::sClassRecord, Create<EResource>},
        {&EInstance::sClassRecord, Create<EInstance>},
        {&EIGameInstance::sClassRecord, Create<EIGameInstance>}, {&ERLevel::sClassRecord, Create<ERLevel>},
        {&EILight::sClassRecord, Create<EILight>},               {&EIAmbLight::sClassRecord, Create<EIAmbLight>},
        {&EIDirLight::sClassRecord, Create<EIDirLight>},         {&EIPointAmbLight::sClassRecord, Create<EIPointAmbLight>},
        {&EIPointLight::sClassRecord, Create<EIPointLight>},     {&EIPortalPointLight::sClassRecord, Create<EIPortalPointLight>},
        {&EISpotLight::sClassRecord, Create<EISpotLight>},
    };
    for (EClassRecord* r = EClassRecord::GetFirst(); r; r = r->next) {
        r->create = nullptr;
        for (const Maker& m : makers)
            if (r == m.record)
                r->create = m.create;
    }
}

void DestroyAll()
{
    // Instances first: a level destroys what is still in it, and nothing read is in one.
    for (auto it = gLive.begin(); it != gLive.end();) {
        EStorable* object = *it;
        ++it;
        if (EStorable::IsKindOf(object, &EInstance::sClassRecord))
            delete object;
    }
    while (!gLive.empty())
        delete *gLive.begin();
}

// The stored fields of the base light, compared bit for bit (NaN included).
bool SameLightFields(const EILight& a, const EILight& b)
{
    return a.enabled == b.enabled && a.flagA == b.flagA && a.flagB == b.flagB && a.wordC == b.wordC &&
           std::memcmp(&a.intensity, &b.intensity, sizeof a.intensity) == 0 &&
           std::memcmp(a.colour, b.colour, sizeof a.colour) == 0;
}

// One light of each class on the stack, not among the objects the read makes.
std::unique_ptr<EILight> MakeLight(u32 kind)
{
    switch (kind % 6) {
    case 0: return std::make_unique<EIAmbLight>();
    case 1: return std::make_unique<EIDirLight>();
    case 2: return std::make_unique<EIPointAmbLight>();
    case 3: return std::make_unique<EIPointLight>();
    case 4: return std::make_unique<EIPortalPointLight>();
    default: return std::make_unique<EISpotLight>();
    }
}

void ReadAlone(u8 mode, const u8* data, size_t size)
{
    const u32 kind = (mode >> 2) & 7;
    const s16 version = (mode >> 5) & 1;
    std::unique_ptr<EILight> light = MakeLight(kind);
    const std::unique_ptr<EILight> fresh = MakeLight(kind);
    EClassRecord* chain[2] = {&EILight::sClassRecord, const_cast<EClassRecord*>(light->GetClassRecord())};
    for (EClassRecord* record : chain)
        record->loadedVersion = version;
    bool read;
    if (mode & 1) {
        streamtest::ByteStream file(fuzz::Bytes(data, data + size));
        read = light->ReadLightBody(file);
    } else {
        fuzz::ExactCopy copy(data, size);
        EMemoryReadStream stream(copy.Data(), u32(copy.Size()));
        read = light->ReadLightBody(stream);
    }
    if (version != 0 && (read || !SameLightFields(*light, *fresh)))
        fuzz::Fail("a light body of version 1 was read");
}

void Input(const u8* data, size_t size)
{
    if (size != 0 && (data[0] & 2)) {
        ReadAlone(data[0], data + 1, size - 1);
        DestroyAll();
        return;
    }
    EStorable* root = fuzz::ReadGraph(data, size);
    if (root && !gLive.count(root))
        fuzz::Fail("the root is not an object the read made");
    if (EILight* light = EStorableCast<EILight>(root)) {
        light->group = nullptr;
        EStorable* copy = EStorable::Clone(light);
        EILight* cloned = EStorableCast<EILight>(copy);
        if (!cloned)
            fuzz::Fail("a light read could not be cloned");
        if (cloned->GetClassRecord() != light->GetClassRecord())
            fuzz::Fail("a clone of a light is of another class");
        if (!SameLightFields(*cloned, *light))
            fuzz::Fail("a clone of a light does not carry its fields");
    }
    DestroyAll();
}

void Seeds(const fuzz::Seeds& out)
{
    for (u32 kind = 0; kind < 6; ++kind) {
        std::unique_ptr<EILight> light = MakeLight(kind);
        light->nameId = 0x100 + kind;
        light->intensity = 0.5f;
        light->wordC = 0xABCD0000u + kind;
        for (u8 stream : {0, 1})
            out.Add("graph-" + std::to_string(kind) + "-" + std::to_string(stream), fuzz::GraphInput(stream, light.get()));
        EMemoryStream body;
        light->Write(body);
        fuzz::Bytes bytes = fuzz::BytesOf(body);
        // The light's part alone, after the 40 bytes of the instance.
        fuzz::Bytes alone = {u8(2 | (kind << 2))};
        alone.insert(alone.end(), bytes.begin() + EInstance::kBodyBytes, bytes.end());
        out.Add("body-" + std::to_string(kind), alone);
    }
    DestroyAll();
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
