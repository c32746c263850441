// The grab and place tools on the real object module, object database and room manager of the placement
// tests, with the footprint tile type (0x437) in the database: objects with a drawn model of their own (a box
// the test gives), multi-tile groups built part by part, the game as the tools see it recorded (sounds, the
// HUD menu's entry, the catalogue screen), and the owner's listener recording every event and answering with
// the case's results.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "../simulator/objects/placement_fixture.h"
#include "characters/kininstance.h"
#include "objecttools/grabplaceinteractor.h"
#include "objecttools/objecttoolworld.h"
#include "simulator/objects/multitileworldobject.h"
#include "interactors/interactormanager.h"

namespace objecttools_test {

using placementtest::Centre;
using placementtest::Tile;

// A fine position as a comparable pair (first, second).
inline std::pair<s32, s32> Pair(const FinePoint& point) { return {point.first, point.second}; }

// A drawn model with a box, owned by an object.
class BoxModel : public IKinInstance {
public:
    void SetBox(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1)
    {
        const f32 box[6] = {x0, y0, z0, x1, y1, z1};
        for (int i = 0; i < 6; ++i)
            bounds[i] = box[i];
    }
};

// A generic object whose presentation is a box model of its own, one tile wide and `height` high on its tile.
class ModelledObject : public RecordingObject {
public:
    using RecordingObject::RecordingObject;
    IKinInstance* GetPresentationInstance() override { return &model; }
    BoxModel model;
};

// Watches the moving-by-tool flag as the object is lifted and set down.
class WatchedObject : public ModelledObject {
public:
    using ModelledObject::ModelledObject;
    void RemoveFromWorld() override
    {
        flagWhenMoved.push_back(gSuppressWallWrites);
        ModelledObject::RemoveFromWorld();
    }
    void PlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32 slot) override
    {
        flagWhenMoved.push_back(gSuppressWallWrites);
        ModelledObject::PlaceAt(point, level, container, slot);
    }
    std::vector<u32> flagWhenMoved;
};

// A footprint marker part set up as a footprint object sets itself up: it may stand on the ground floor, as
// the objects of the placement tests do, and it shares its tile with the object it outlines (field 8 bit
// value 4: the layers decide, and it has none).
class FootprintPart : public recording::RecordingPart {
public:
    // The group's shared object base is built here, by the class made last.
    FootprintPart(ObjectType* type, WorldObjectImpl* lead, ObjectModuleImpl* module)
        : WorldObjectImpl(type, module), RecordingPart(type, lead, module)
    {
    }
    void InitAfterCreate() override
    {
        RecordingPart::InitAfterCreate();
        SetObjectData(4, 1);
        SetObjectData(42, 0x3);
        SetObjectData(8, 0x4);
    }
};

class ToolWorld : public ObjectToolWorld {
public:
    void PlaySound(u32 id) override { sounds.push_back(id); }
    IKinInstance* MenuHighlight(s32) override { return highlight; }
    bool HasCatalogue() override { return catalogue; }
    void OfferPickList(s32 player, const std::vector<IKinInstance*>& models) override
    {
        pickLists.push_back(models);
        (void)player;
    }
    void ShowHeldObject(s32, WorldObjectImpl* object) override { shown.push_back(object); }
    bool PlacesFixedEntry() override { return fixedEntry; }
    bool TurnsIntoSlot(ObjectType*) override { return turnsIntoSlot; }
    s16  SelectionValue(s32) override { return 77; }

    std::vector<u32> sounds;
    IKinInstance* highlight = nullptr;
    bool catalogue = true;
    bool fixedEntry = false;
    bool turnsIntoSlot = false;
    std::vector<std::vector<IKinInstance*>> pickLists;
    std::vector<WorldObjectImpl*> shown;
};

// The tool's owner: every event's kind (and the object of a take-away), answered with `result`.
struct Owner {
    static void Receive(void* user, const void* event)
    {
        auto* owner = static_cast<Owner*>(user);
        const auto* head = static_cast<const InteractorEvent*>(event);
        owner->kinds.push_back(head->kind);
        if (auto* grab = dynamic_cast<const GrabPlaceEvent*>(head)) {
            owner->objects.push_back(grab->object);
            const_cast<GrabPlaceEvent*>(grab)->result = owner->result;
        }
        if (auto* purchase = dynamic_cast<const PurchaseEvent*>(head)) {
            owner->catalogueIds.push_back(purchase->catalogueId);
            const_cast<PurchaseEvent*>(purchase)->result = owner->result;
        }
        if (owner->during)
            owner->during();
    }
    u32 result = 0;
    std::vector<s32> kinds;
    std::vector<WorldObjectImpl*> objects;
    std::vector<u32> catalogueIds;
    std::function<void()> during;
};

class ObjectToolTest : public placementtest::PlacementTest {
public:
    static constexpr u32 kMarkerType = HeldObject::kMarkerTypeId;

    void SetUp() override
    {
        PlacementTest::SetUp();
        ObjectToolWorld::Install(&world);
        ASSERT_NE(AddType({.typeId = kMarkerType, .group = 1}), nullptr);
        InstallObjectMakers();
    }
    // The object module makes recording objects (generic ones by `generic` when given) and footprint parts.
    static void InstallObjectMakers(WorldObjectImpl* (*generic)(ObjectType*, ObjectModuleImpl*) = nullptr)
    {
        ObjectModuleImpl::ObjectMakers makers;
        makers.generic = generic ? generic : [](ObjectType* type, ObjectModuleImpl* owner) -> WorldObjectImpl* {
            return new RecordingObject(type, owner);
        };
        makers.multiTile = [](ObjectType* type, WorldObjectImpl* lead, ObjectModuleImpl* owner) -> WorldObjectImpl* {
            if (type->GetTypeId() == kMarkerType)
                return new FootprintPart(type, lead, owner);
            return new recording::RecordingPart(type, lead, owner);
        };
        ObjectModuleImpl::SetObjectMakers(makers);
    }
    void TearDown() override
    {
        ObjectToolWorld::Install(nullptr);
        gSuppressWallWrites = 0;
        PlacementTest::TearDown();
    }

    // An object the tools may pick up and delete (field 43: bits 2 and 8), standing on tile (x, y) with a
    // box model `height` high on its tile.
    template <class T = ModelledObject> T* Standing(s32 id, s32 x, s32 y, f32 height = 1.0f)
    {
        T* object = Make<T>(id);
        if (!object)
            return nullptr;
        object->SetObjectData(43, 2 | 8);
        object->SetObjectData(23, 2);   // a quarter turn a step
        object->PlaceAt(Centre(x, y), 1, nullptr, -1);
        object->model.SetOwnerObject(object);
        object->model.SetBox(f32(x), f32(y), 0.0f, f32(x + 1), f32(y + 1), height);
        return object;
    }

    // A group of parts of one type whose parts stand `offsets` (tile x in the high byte, y in the low) from
    // the lead, made part by part; the lead's id is `id`, the others follow.
    MultiTileWorldObject* Group(s32 id, const std::vector<s16>& offsets)
    {
        MultiTileWorldObject* lead = nullptr;
        for (size_t i = 0; i < offsets.size(); ++i) {
            ObjectType* type = AddType({.typeId = u32(0x5100 + id * 16 + s32(i)), .group = 1, .groupPosition = offsets[i]});
            auto* part = new MultiTileWorldObject(type, lead, &module);
            if (module.AddObject(part, id + s32(i), 1) == 0) {
                delete part;
                return nullptr;
            }
            part->InitAfterCreate();
            part->SetObjectData(43, 2 | 8);
            part->SetObjectData(23, 2);
            if (!lead)
                lead = part;
        }
        lead->UpdatePartOffsets();
        return lead;
    }

    // Whether the object stands on the tile (x, y) of the ground floor, as one of the tile's objects.
    bool StandsOn(const WorldObjectImpl* object, s32 x, s32 y)
    {
        return object && const_cast<WorldObjectImpl*>(object)->IsOnLot() &&
               Pair(*const_cast<WorldObjectImpl*>(object)->GetPosition()) == Pair(Centre(x, y));
    }

    // A new object of the module made placeable on the ground floor, as the placement tests' objects are.
    static void MakePlaceable(WorldObjectImpl* object)
    {
        object->SetObjectData(4, 1);
        object->SetObjectData(42, 0x3);
        object->SetObjectData(43, 2 | 8);
    }

    // The marker parts: the objects of the footprint tile type, in id order.
    std::vector<WorldObjectImpl*> MarkerParts()
    {
        std::vector<WorldObjectImpl*> parts;
        for (WorldObjectImpl* at = module.GetFirstObject(); at; at = at->GetNextObject())
            if (at->GetObjectType() && at->GetObjectType()->GetTypeId() == kMarkerType)
                parts.push_back(at);
        return parts;
    }

    // The tool's frame with the lot as its world: its cursor and the held object follow.
    void Frame(GrabPlaceInteractor& tool) { tool.Update(1.0f / 60.0f); }

    ToolWorld world;
    Owner owner;
};

} // namespace objecttools_test
