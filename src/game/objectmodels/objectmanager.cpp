// The object manager (see objectmanager.h).
#include "objectmodels/objectmanager.h"

#include <cstring>
#include <map>
#include <new>

#include "lot/houserating.h"
#include "lot/lotlevel.h"
#include "memory/e_heap.h"
#include "model/e_rmodel.h"
#include "objectmodels/objectmodel.h"
#include "scene/e_level.h"
#include "scene/e_light.h"
#include "simulator/interpreter/treerunner.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/people/personkin.h"
#include "simulator/world/objectmodule.h"

// The constructor points this at the newest manager. The destructor clears it only when it still
// names the manager being destroyed, so one made in the meantime stays in place.
// GetRoomFromWallPiece finds its model through it.
EIObjectMan* gLotObjectManager = nullptr;
// One rectangle shared by all managers: Init fills it, and the destructor of any manager resets
// it.
EIObjectMan::BoundRect EIObjectMan::sBoundRect;

namespace {

// The definition is read in 16-bit words, so the byte offset is halved to give a word index.
constexpr s32 kDefinitionFlagsWord = s32(Objd::kWallFlags / 2);

// How an object finds its model: the presentation the manager gives an object that has none.
class ModelPresentation : public InstancePresentation {
public:
    // Holds the model without owning it, so UnshowModel has to take the presentation away before
    // the model's memory goes.
    explicit ModelPresentation(IKinsObjectModel* model) : model(model) {}
    s32 Query(s32) override { return 0; }
    IKinInstance* GetInstance() override { return model; }
    IKinsObjectModel* model;
};

// The presentations handed out, by model.
std::map<const IKinsObjectModel*, ModelPresentation*>& Presentations()
{
    // A function-local static is built on first use, so callers do not depend on the
    // initialisation order of other globals.
    static std::map<const IKinsObjectModel*, ModelPresentation*> presentations;
    return presentations;
}

// An object that already has a presentation keeps it. Nothing is recorded for the model then, so
// UnshowModel later finds no entry and leaves the other presentation alone.
void ShowModel(WorldObjectImpl* object, IKinsObjectModel* model)
{
    if (object->GetPresentation())
        return;
    ModelPresentation* presentation = new (std::nothrow) ModelPresentation(model);
    if (!presentation)
        return;
    // This entry is how UnshowModel finds the presentation to detach and delete.
    Presentations()[model] = presentation;
    object->SetPresentation(presentation);
}

// Compares addresses along the module's list and does not read through the given pointer, so a
// pointer to an object already gone may be passed. Without a module no object counts as live. Each
// call walks the list, so the cost grows with the number of objects.
bool IsLiveObject(const WorldObjectImpl* object)
{
    if (!gObjectModule || !object)
        return false;
    for (WorldObjectImpl* at = gObjectModule->GetFirstObject(); at; at = at->GetNextObject())
        if (at == object)
            return true;
    return false;
}

// Detaches the presentation from its owner first, then deletes it, so that a live owner is not
// left with a pointer to freed memory. An owner that has since been given another presentation
// keeps that one.
void UnshowModel(IKinsObjectModel* model)
{
    auto found = Presentations().find(model);
    if (found == Presentations().end())
        return;
    WorldObjectImpl* owner = model->GetOwnerObject();
    // The object may already be gone; only a live object of the module still shows the presentation.
    if (IsLiveObject(owner) && owner->GetPresentation() == found->second)
        owner->SetPresentation(nullptr);
    delete found->second;
    Presentations().erase(found);
}

// Zero-filled, 16-byte aligned memory of the main heap, a model constructed in it.
template <class T> IKinsObjectModel* NewModel()
{
    EHeap* heap = EHeap::GetMainHeap();
    // The object is built by placement new in heap memory, so it must end through DestroyModel,
    // which runs the destructor and frees by hand; a plain delete would not match this allocation.
    void* memory = heap ? heap->AllocAligned(sizeof(T), 16) : nullptr;
    if (!memory)
        return nullptr;
    std::memset(memory, 0, sizeof(T));
    return new (memory) T();
}

// The order matters: UnshowModel still reads the model's owner, so it runs before the destructor,
// and the memory goes back to the main heap last.
void DestroyModel(IKinsObjectModel* model)
{
    UnshowModel(model);
    model->~IKinsObjectModel();
    EHeap::GetMainHeap()->Free(model);
}

// The owner of a filed instance: a model's owner, or null for an instance filed from elsewhere.
IKinsObjectModel* AsModel(EInstance* instance) { return instance ? EStorableCast<IKinsObjectModel>(instance) : nullptr; }

// Whether a filed instance stands for a person: every instance filed from elsewhere is a character.
bool IsPersonEntry(EInstance* instance)
{
    // A model whose owner is a person counts as a person too. When this answers false the instance
    // is certain to be a model, which NotifyAllMoved and ComputeModelStats rely on when they use
    // AsModel without a null test.
    IKinsObjectModel* model = AsModel(instance);
    return !model || (model->GetOwnerObject() && model->GetOwnerObject()->IsPerson());
}

LotObjectManager* MakeManager(LotLevel* owner) { return new (std::nothrow) EIObjectMan(owner); }

// The house rating's statistics: the lot level's manager is one this maker made.
s32 QueryModelStats(LotObjectManager* manager, ModelStats* stats)
{
    // The cast gives null for a null manager as well as for one of another class; stats is then
    // left as it was.
    const EIObjectMan* objects = dynamic_cast<const EIObjectMan*>(manager);
    if (!objects || !stats)
        return 0;
    f32 models = 0.0f, counted = 0.0f, weighted = 0.0f, bytes = 0.0f;
    objects->ComputeModelStats(&models, &counted, &weighted, &bytes);
    stats->models = s32(models);
    stats->objects = s32(counted);
    // The conversion drops the fraction: a weighted count of 13.5 is reported as 13.
    stats->weighted = s32(weighted);
    stats->bytes = u32(bytes);
    return 0;
}

} // namespace

EIObjectMan::EIObjectMan(LotLevel* lot) : mLotLevel(lot) { gLotObjectManager = this; }

EIObjectMan::~EIObjectMan()
{
    sBoundRect = BoundRect();
    // The models are normally taken out and destroyed by the unload; what a level-less unload left is
    // destroyed here rather than lost.
    RemoveAllFromLevel(nullptr);
    if (gLotObjectManager == this)
        gLotObjectManager = nullptr;
}

void EIObjectMan::InstallMaker()
{
    // Both hooks are set together because QueryModelStats can answer only for the class that
    // MakeManager makes.
    LotObjectManager::SetMaker(&MakeManager);
    HouseRating::SetStatsQuery(&QueryModelStats);
}

void EIObjectMan::Init()
{
    sBoundRect.label = "EIObjectMan::Init _pBoundRectDL";
    // A unit square centred on the origin in the z = 0 plane, its corners in order around the
    // edge.
    const f32 corners[4][3] = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}};
    std::memcpy(sBoundRect.corners, corners, sizeof(corners));
    sBoundRect.made = true;
}

// ---- Models -------------------------------------------------------------------------------------------------

IKinsObjectModel* EIObjectMan::CreateModel(WorldObjectImpl* object)
{
    if (!object)
        return nullptr;
    const ObjectType* type = object->GetObjectType();
    if (type && type->GetTypeId() == kNoModelTypeId)
        return nullptr;
    const ObjectGraphics graphics = IKinsObjectModel::GraphicsOf(object);
    if (!graphics.IsPresent() || graphics.GetStateCount() == 0)
        return nullptr;
    // Record 0 alone decides whether there is a model and whether it is a hedge. An object whose
    // first state names no model gets none, even if a later state names one.
    const u32 firstModel = GraphicStateRecord::Read(graphics.GetState(0)).modelId;
    if (firstModel == 0)
        return nullptr;

    // The byte must be exactly 1; any other value counts as no. The tests below run in order of
    // precedence, so a multi-tile object that is also wall-mounted becomes an
    // IKinsWallObjectModel.
    const bool wall = graphics.GetByte(ObjectGraphics::kWallMounted) == 1;
    const bool counter = graphics.GetByte(ObjectGraphics::kCounterTop) == 1;
    IKinsObjectModel* model = nullptr;
    if (wall)
        model = NewModel<IKinsWallObjectModel>();
    else if (counter)
        model = NewModel<IKinsCounterTopObject>();
    else if (object->IsMultiTile())
        model = NewModel<IKinsMultiTileObjectModel>();
    else if (firstModel == IShrubObject::HedgeModelId())
        model = NewModel<IShrubObject>();
    else
        model = NewModel<IKinsObjectModel>();
    if (!model)
        return nullptr;
    // The model gets its owner and lot level here, before any skinning set-up. It is not yet
    // filed, shown or in a level; AddObject does that.
    model->AttachToObject(object, mLotLevel);
    // Either bit is enough to skip the set-up: flags 0x4 give 0x4 & 0x6 = 0x4 and skip it, while
    // flags 0x9 give 0 and run it.
    const u16 noSkinningBits = 0x6;   // definition flag word: no skinning set-up
    if (!(u16(object->GetDefinitionWord(kDefinitionFlagsWord)) & noSkinningBits))
        model->SetupSkinning();
    return model;
}

IKinsObjectModel* EIObjectMan::AddObject(WorldObjectImpl* object, ERLevel* level)
{
    IKinsObjectModel* model = CreateModel(object);
    if (!model)
        return nullptr;
    // Filing comes before showing, so on failure there is no presentation to undo and the model
    // can simply be destroyed. The key it is filed under is needed again below for the wall-piece
    // query.
    if (!InsertModel(model)) {
        DestroyModel(model);
        return nullptr;
    }
    ShowModel(object, model);
    // Without a level the model is filed and shown, but gets no room or visibility callbacks and
    // no portal lights.
    if (!level)
        return model;

    // The first group's pass flags choose the list for the whole model; a model with no groups
    // joins as an ordinary instance.
    const bool fixedLighting = model->GetGroupCount() > 0 && (model->GetGroup(0).passFlags & EStaticGroupTable::kSkyLit) != 0;
    if (fixedLighting)
        level->AddPrePass(model);
    else
        level->AddInstance(model);
    model->AddSubInstancesToLevel(level);

    if (object->GetCategory() != IKinsObjectModel::kCategorySkinned) {
        model->locate = IKinsObjectModel::GetRoomFromOwner;
        // The id is a signed 16-bit number. Going through u16 stops sign extension, so an id of -1
        // becomes 65535 and not 0xFFFFFFFF.
        model->locateContext = u32(u16(object->GetObjectId()));
        model->locate2 = IKinsObjectModel::GetRoomFromWallPiece;
        // The context is the map key, not a pointer. GetRoomFromWallPiece looks it up with
        // FindByKey on each call and leaves its outputs alone when the model is no longer filed.
        model->locate2Context = u32(FindKey(model));
    }
    model->query = IKinsObjectModel::IsOwnerHidden;
    model->queryContext = u32(u16(object->GetObjectId()));

    if (object->IsPortalWithoutTypeFlag15()) {
        if (model->reservedA == 0)
            model->reservedA = 1;
        // One light for each side of the portal. If an allocation fails that side goes without,
        // and PlaceMultiTile tests each side's light for null before updating it.
        for (u32 side = 0; side < 2; ++side) {
            EIPortalPointLight* light = new (std::nothrow) EIPortalPointLight();
            if (!light)
                continue;
            light->SetPortal(model, side);
            level->AddInstance(light);
            // Listed, so that the level's light grid takes it as one of its room's portal lights.
            level->AddListed(light);
            model->SetPortalLight(side, light);
        }
    }
    return model;
}

bool EIObjectMan::InsertModel(EInstance* instance)
{
    // The key moves on only after a successful insert, so a failed one uses up no number.
    if (!instance || !mModels.Insert(mNextKey, reinterpret_cast<uintptr_t>(instance)))
        return false;
    ++mNextKey;
    return true;
}

// Searches the map by value, node by node; -1 means the instance is not filed.
s32 EIObjectMan::FindKey(const EInstance* instance) const
{
    for (EMapNode* node = mModels.First(); node; node = node->Next())
        if (reinterpret_cast<const EInstance*>(node->value) == instance)
            return s32(node->key);
    return -1;
}

void EIObjectMan::RemoveModel(EInstance* instance)
{
    // The entry goes before the instance, so the map does not keep a pointer to a destroyed model.
    // The level is not touched here: the instance must already have left it. A model that was not
    // filed is destroyed all the same.
    const s32 key = FindKey(instance);
    if (key >= 0)
        mModels.Remove(u32(key));
    DestroyInstance(instance);
}

void EIObjectMan::DestroyInstance(EInstance* instance)
{
    // Characters belong to their persons: only the models made here are destroyed here.
    if (IKinsObjectModel* model = AsModel(instance))
        DestroyModel(model);
}

IKinsObjectModel* EIObjectMan::FindByKey(u32 key) const
{
    uintptr_t value = 0;
    // Null means either that the key is not filed or that it belongs to a character filed from
    // elsewhere.
    return mModels.Find(key, &value) ? AsModel(reinterpret_cast<EInstance*>(value)) : nullptr;
}

IKinsObjectModel* EIObjectMan::FindModel(const WorldObjectImpl* object) const
{
    for (EMapNode* node = mModels.First(); node; node = node->Next())
        if (IKinsObjectModel* model = AsModel(reinterpret_cast<EInstance*>(node->value)))
            if (model->GetOwnerObject() == object)
                return model;
    return nullptr;
}

void EIObjectMan::RemoveAllFromLevel(ERLevel* level)
{
    // Two passes: every instance leaves its level while all of them still exist, and only then are
    // the models destroyed. Sub-instances leave the same level as their model.
    for (EMapNode* node = mModels.First(); node; node = node->Next()) {
        EInstance* instance = reinterpret_cast<EInstance*>(node->value);
        // Without a level given, each instance leaves the level it is in.
        ERLevel* from = level ? level : instance->GetLevel();
        if (from)
            from->RemoveInstance(instance);
        if (IKinsObjectModel* model = AsModel(instance))
            model->RemoveSubInstancesFromLevel(from);
    }
    // From here the nodes hold pointers to destroyed models until Clear, so nothing but the next
    // node's value may be read in this loop.
    for (EMapNode* node = mModels.First(); node; node = node->Next())
        DestroyInstance(reinterpret_cast<EInstance*>(node->value));
    mModels.Clear();
}

void EIObjectMan::DropStaleEntries()
{
    EMapNode* node = mModels.First();
    while (node) {
        // Fetched now because RemoveNode below takes the current node out of the map.
        EMapNode* next = node->Next();
        IKinsObjectModel* model = AsModel(reinterpret_cast<EInstance*>(node->value));
        // With no object module IsLiveObject answers false for every owner, so every model is
        // dropped. Characters give a null model here and stay filed.
        if (model && !IsLiveObject(model->GetOwnerObject())) {
            // The owner is gone: nothing of it is read again.
            model->kinOwner = nullptr;
            if (ERLevel* from = model->GetLevel()) {
                // The level must let go of the sub-instances and the model before DestroyModel
                // frees them. With the owner cleared above, UnshowModel deletes the presentation
                // without touching the object that is gone.
                model->RemoveSubInstancesFromLevel(from);
                from->RemoveInstance(model);
            }
            mModels.RemoveNode(node);
            DestroyModel(model);
        }
        node = next;
    }
}

void EIObjectMan::RefreshModels()
{
    ERLevel* level = mLotLevel ? mLotLevel->GetLevel() : nullptr;
    if (gObjectModule)
        for (WorldObjectImpl* at = gObjectModule->GetFirstObject(); at; at = at->GetNextObject()) {
            // Persons are handled before the model test and always skip the rest, so AddObject is
            // not called for them here.
            if (at->IsPerson()) {
                // A person is drawn by its own character, which joins the level again (one in it stays).
                Person* person = PersonFacetOf(at);
                if (PersonKin* kin = person ? person->GetKin() : nullptr; kin && mLotLevel)
                    kin->JoinLevel(level, mLotLevel->GetOriginY(), mLotLevel->GetOriginX());
                continue;
            }
            // Both tests keep a repeated refresh from adding a second model: the first sees
            // whatever the object presents, the second finds a model filed for an object that
            // presents none.
            if (!at->GetPresentationInstance() && !FindModel(at))
                AddObject(at, level);
        }
    // Runs even without an object module, and reaches the models just added as well as the older
    // ones.
    NotifyAllMoved();
}

void EIObjectMan::NotifyAllMoved()
{
    for (EMapNode* node = mModels.First(); node; node = node->Next()) {
        EInstance* instance = reinterpret_cast<EInstance*>(node->value);
        if (!IsPersonEntry(instance))
            AsModel(instance)->NotifyMoved();
    }
}

// ---- Queries ------------------------------------------------------------------------------------------------

void EIObjectMan::ClearHighlight(s32 player)
{
    // Each player has its own highlight bit and one further bit cleared with it. Any other player
    // number leaves the mask at 0 and changes nothing.
    u32 bits = 0;
    if (player == 0)
        bits = IKinInstance::kDisplayHighlight0 | IKinInstance::kDisplayFixedLights;
    else if (player == 1)
        bits = IKinInstance::kDisplayHighlight1 | 0x20u;
    if (bits == 0)
        return;
    for (EMapNode* node = mModels.First(); node; node = node->Next())
        if (IKinsObjectModel* model = AsModel(reinterpret_cast<EInstance*>(node->value)))
            model->SetCursorFlags(model->GetCursorFlags() & ~bits);
}

void EIObjectMan::CollectHighlighted(s32 player, std::vector<EInstance*>& out) const
{
    // Any player other than 0 reads the second highlight bit, whereas ClearHighlight ignores
    // numbers above 1. Matches are appended; out is not emptied first.
    const u32 bit = player == 0 ? IKinInstance::kDisplayHighlight0 : IKinInstance::kDisplayHighlight1;
    for (EMapNode* node = mModels.First(); node; node = node->Next())
        if (IKinsObjectModel* model = AsModel(reinterpret_cast<EInstance*>(node->value)))
            if (model->GetCursorFlags() & bit)
                out.push_back(model);
}

void EIObjectMan::CollectAll(std::vector<EInstance*>& out) const
{
    // Takes characters filed from elsewhere as well as models, unlike CollectHighlighted, and also
    // appends.
    for (EMapNode* node = mModels.First(); node; node = node->Next())
        out.push_back(reinterpret_cast<EInstance*>(node->value));
}

void EIObjectMan::ComputeModelStats(f32* distinctModels, f32* objects, f32* weightedObjects, f32* totalSize) const
{
    struct Entry {
        u32 size = 0;
        u32 count = 0;
        f32 weight = 0.0f;
    };
    // Keyed by the model resource's id.
    std::map<u32, Entry> entries;
    // Objects are counted one by one, but sizes once per model resource. Three objects sharing one
    // model of 10000 bytes give 1 distinct model, 3 objects and a total size of 10000.
    f32 counted = 0.0f, weighted = 0.0f;
    u32 skips = 0;
    for (EMapNode* node = mModels.First(); node; node = node->Next()) {
        EInstance* instance = reinterpret_cast<EInstance*>(node->value);
        if (IsPersonEntry(instance))
            continue;
        IKinsObjectModel* model = AsModel(instance);
        WorldObjectImpl* owner = model->GetOwnerObject();
        if (!owner)
            continue;
        // Only the first kMaxStatisticsSkips flagged objects, in map order, are left out; flagged
        // objects after that are counted like the rest. An object uses up a skip before its type
        // is looked at.
        if ((u16(owner->GetDefinitionWord(kDefinitionFlagsWord)) & kStatisticsSkipBit) && skips < kMaxStatisticsSkips) {
            ++skips;
            continue;
        }
        const ObjectType* type = owner->GetObjectType();
        if (!type || type->GetTypeId() == kUncountedTypeId)
            continue;
        // A model without a character weighs 1. A skeleton adds its bone count divided by
        // kBonesPerWeight, so one with exactly that many bones weighs 2.
        const f32 weight =
            model->animPlayer.GetCharacter() ? 1.0f + f32(model->animPlayer.GetBoneCount()) / kBonesPerWeight : 1.0f;
        // An object whose model resource is absent still adds to both object counts below, but not
        // to the distinct models or the size.
        if (const ERModel* resource = model->GetModel()) {
            Entry& entry = entries[resource->GetId()];
            entry.size = resource->GetSize();
            ++entry.count;
            entry.weight = weight;
        }
        counted += 1.0f;
        weighted += weight;
    }
    f32 size = 0.0f;
    for (const auto& [id, entry] : entries)
        size += f32(entry.size);
    // Each output is optional; a null pointer is passed over.
    if (distinctModels)
        *distinctModels = f32(entries.size());
    if (objects)
        *objects = counted;
    if (weightedObjects)
        *weightedObjects = weighted;
    if (totalSize)
        *totalSize = size;
}
