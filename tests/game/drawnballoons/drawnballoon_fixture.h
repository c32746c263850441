// The drawn balloons' test fixture: a registry started over a disc whose sprite lookup holds the sprite rows
// given, resident shaders for the digits, the default icon and the rows' shaders, and owners (objects or
// persons with a drawn character standing on the lot) whose balloons the registry's list shows.
#pragma once

#include "kin_double.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "../registry/registry_fixture.h"
#include "flat_shader.h"
#include "balloons/balloon.h"
#include "drawnballoons/drawnballoonlist.h"
#include "graphics/e_camera.h"
#include "kin/kinanimcontroller.h"
#include "material/e_rshader.h"
#include "resource_set_drain.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/personkin.h"

namespace balloontest {

using registrytest::Element;
using registrytest::Record;
using registrytest::Word;
using registrytest::WordBlock;

// One row of the sprite table.
struct SpriteRow {
    u32 spriteId;
    u32 shaderId;
    f32 halfWidth, halfHeight, x, y, z;
};

inline u32 Bits(f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// The table's rows, sorted by sprite id as the lookup needs them.
inline Element SpriteTable(std::vector<SpriteRow> rows)
{
    std::sort(rows.begin(), rows.end(), [](const SpriteRow& a, const SpriteRow& b) { return a.spriteId < b.spriteId; });
    Element element{"SpriteIdToResIdNode", 12, {}};
    for (const SpriteRow& r : rows)
        element.records.push_back(
            {"", {Word(0, r.spriteId), Word(4, r.shaderId),
                  WordBlock(8, {Bits(r.halfWidth), Bits(r.halfHeight), Bits(r.x), Bits(r.y), Bits(r.z)})}});
    return element;
}

// A simulation object or person with balloons; a person stands where the test puts it.
class Owner : public WorldObjectImpl {
public:
    explicit Owner(bool person) : mPerson(person) {}
    bool     IsPerson() const override { return mPerson; }
    Balloon& AddBalloon()
    {
        mBalloons.emplace_back(this);
        return mBalloons.back();
    }
    Balloon& First() { return mBalloons.front(); }

private:
    bool mPerson;
};

constexpr u32 kSpriteShader = 0x6100, kBackShader = 0x6200, kOverShader = 0x6300;

class DrawnBalloonFixture : public registrytest::RegistryFixture {
protected:
    void TearDown() override
    {
        people.clear();
        owners.clear();
        RegistryFixture::TearDown();
        ECamera::SetCurrentView(nullptr);
        gShaderSet.PurgeAll();
        DestroyTableResources(gShaderSet);
        gShaderSet.Shutdown();
    }

    // The registry started with the sprite rows and the shaders resident (`missing` left out).
    GameRegistry& Start(const std::vector<SpriteRow>& rows, std::vector<u32> missing = {})
    {
        PutDisc({{GameRegistry::kSpriteLookupName, registrytest::Resource({SpriteTable(rows)})}});
        ERShader::InstallReader();
        gShaderSet.Init("shaders");
        std::vector<u32> ids(std::begin(DrawnBalloon::kDigitIds), std::end(DrawnBalloon::kDigitIds));
        ids.insert(ids.end(), {DrawnBalloon::kDefaultIcon, kSpriteShader, kBackShader, kOverShader});
        for (u32 id : ids)
            if (std::find(missing.begin(), missing.end(), id) == missing.end())
                mattest::AddFlatShader(id);
        registry = std::make_unique<GameRegistry>();
        registry->Init();
        registry->Start();
        return *registry;
    }

    DrawnBalloonList& List() { return *registry->GetBalloonList(); }

    // An object owner (no scene instance unless a lot's object manager files it).
    Owner& Object()
    {
        owners.push_back(std::make_unique<Owner>(false));
        return *owners.back();
    }
    // A person standing on tile (x, y) of floor level 1, with a drawn character.
    Owner& Person(s32 x, s32 y)
    {
        owners.push_back(std::make_unique<Owner>(true));
        Owner& person = *owners.back();
        person.SetPosition(FinePoint{16 * y + 8, 16 * x + 8}, 1);
        people.push_back(std::make_unique<KinDouble>(&person));
        person.SetCharacterInstance(people.back().get());
        return person;
    }
    KinDouble& Character(Owner& person) { return *KinDoubleOf(person.GetCharacterInstance()); }

    std::vector<std::unique_ptr<KinDouble>>  people;
    std::vector<std::unique_ptr<Owner>> owners;
};

} // namespace balloontest
