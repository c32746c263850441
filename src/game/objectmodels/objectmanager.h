// The object manager: the owner of every object model of the lot (`EIObjectMan`, `gLotObjectManager`).
//
// The lot level owns one (made through the maker `InstallMaker` installs). As the game registry attaches
// each simulation object to the lot, `AddObject` chooses the model class from the object's graphic data,
// attaches the model, files it under the next key (keys are never reused) and adds it to the level; the
// registry files the persons' character instances too (`InsertModel`), which the model walks below skip.
// `RemoveModel` destroys a model when its object is forgotten, `RemoveAllFromLevel` every model when the
// lot unloads. The queries over all models serve the interactors (highlight) and the house rating
// (statistics). The manager does no per-frame work: every model updates itself.
//
// A model is shown as its object's presentation (the object finds its model through it) while the object
// has no other. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "containers/e_map.h"
#include "lot/lotobjectmanager.h"

class EInstance;
class ERLevel;
class IKinsObjectModel;
class LotLevel;
class WorldObjectImpl;

class EIObjectMan : public LotObjectManager {
public:
    static constexpr u32 kNoModelTypeId = 1988;        // the interaction menu's marker: never drawn
    static constexpr u32 kUncountedTypeId = 1079;      // not counted in the statistics
    static constexpr u16 kNoSkinningBits = 0x6;        // definition flag word: no skinning set-up
    static constexpr u16 kStatisticsSkipBit = 0x10;    // definition flag word: left out of the statistics
    static constexpr u32 kMaxStatisticsSkips = 15;
    static constexpr f32 kBonesPerWeight = 6.75f;

    explicit EIObjectMan(LotLevel* lot);
    ~EIObjectMan() override;
    EIObjectMan(const EIObjectMan&) = delete;
    EIObjectMan& operator=(const EIObjectMan&) = delete;

    // Makes the lot level's object managers from now on.
    static void InstallMaker();

    // ---- LotObjectManager ------------------------------------------------------------------------------
    void Init() override;
    void RefreshModels() override;
    void RemoveAllFromLevel(ERLevel* level) override;
    void NotifyAllMoved() override;
    void DropStaleEntries() override;

    // ---- Models ----------------------------------------------------------------------------------------
    // The model of the class the object's graphic data asks for, attached to the object; null when the
    // object shows nothing.
    IKinsObjectModel* CreateModel(WorldObjectImpl* object);
    // Creates, files and (with a level) adds the object's model; null when it has none.
    IKinsObjectModel* AddObject(WorldObjectImpl* object, ERLevel* level);
    // Files an instance made elsewhere (a person's character) under the next key; false when refused.
    bool InsertModel(EInstance* instance);
    // Takes the instance's key out (when it has one) and destroys a model this manager made.
    void RemoveModel(EInstance* instance);
    // The model filed under a key, or null (none, or an instance filed from elsewhere).
    IKinsObjectModel* FindByKey(u32 key) const;
    // The model of an object, or null.
    IKinsObjectModel* FindModel(const WorldObjectImpl* object) const;

    // ---- Queries ---------------------------------------------------------------------------------------
    void ClearHighlight(s32 player);
    void CollectHighlighted(s32 player, std::vector<EInstance*>& out) const;
    void CollectAll(std::vector<EInstance*>& out) const;
    void ComputeModelStats(f32* distinctModels, f32* objects, f32* weightedObjects, f32* totalSize) const;

    u32  GetNextKey() const { return mNextKey; }
    u32  GetCount() const { return mModels.Count(); }
    // The key of an instance, or -1.
    s32  FindKey(const EInstance* instance) const;
    LotLevel* GetLotLevel() const { return mLotLevel; }

    // The bound rectangle (a unit square about the origin) Init records, shared by every manager.
    struct BoundRect {
        const char* label = nullptr;
        f32         corners[4][3] = {};
        bool        made = false;
    };
    static const BoundRect& GetBoundRect() { return sBoundRect; }

private:
    void DestroyInstance(EInstance* instance);

    u32       mNextKey = 0;
    EMap      mModels;
    LotLevel* mLotLevel;

    static BoundRect sBoundRect;
};

// The lot level's object manager while one exists (null: none).
extern EIObjectMan* gLotObjectManager;
