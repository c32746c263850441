// The game registry's lot: the lot level and what is drawn in it, the balloons, the lot's geometry around a
// release, the camera offsets, the fire-code usage and the household funds.
#include "registry/gameregistry.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

#include "base/e_endian.h"
#include "camera/lotcamera.h"
#include "data/e_quickdata.h"
#include "e_application.h"
#include "graphics/e_renderer.h"
#include "interactors/interactormanager.h"
#include "lot/floors.h"
#include "lot/houserating.h"
#include "simulator/world/lotflowstate.h"
#include "lot/lotlevel.h"
#include "lot/lotsky.h"
#include "lot/wallopenings.h"
#include "memory/e_heap.h"
#include "objectmodels/objectmanager.h"
#include "objectmodels/objectmodel.h"
#include "registry/settingsblock.h"
#include "registry/stringtables.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/prepareddata.h"
#include "simulator/world/worldglobals.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"
#include "lot/cutawayregion.h"
#include "lot/walllookups.h"
#include "lot/walls.h"
#include "kin/kin.h"
#include "kin/kinanimcontroller.h"
#include "kin/kindataset.h"
#include "simulator/people/person.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/objectmodule.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectcomponents.h"

namespace {

s8 Clamp(s8 value, s32 limit)
{
    return value < -limit ? s8(-limit) : value > limit ? s8(limit) : value;
}

// The "force_rain" option as the lot level reads it: the whole word.
s32 ForceRainOption() { return gGameRegistry ? gGameRegistry->GetOptions().force_rain : 0; }

// The switch that turns the object models' highlight off.
u32 HighlightOffOption() { return gGameRegistry ? gGameRegistry->GetOptions().disable_object_highlighting : 0; }

// A house data value, as the floors read the house's default floor shader.
u32 HouseDataValue(const char* key) { return gGameRegistry ? gGameRegistry->GetHouseDataValue(key) : 0; }

// The level resource id of a house's level name in the "HouseData" table, 0 when the table has none.
u32 HouseLevelId(const char* levelName) { return gGameRegistry ? gGameRegistry->GetHouseLevelId(levelName) : 0; }

// Whether the view being drawn has a lot camera, as the walls' cutaway asks.
bool HasCurrentCamera() { return gGameRegistry && gGameRegistry->GetCurrentCamera() != nullptr; }

// What the registry knows of a view's cutaway: the "enable_3d_wall_fade" option, whether there is a lot
// camera, that view's lot camera (its eye, focus and horizontal view direction) and the player's cursor
// record, which the player's active cursor tool keeps. A player without a tool has its cursor at the
// camera's focus, a tile wide and as high as the camera's focus height. The director and the steering come
// with the director and the interactors.
void CutawayInputsOf(s32 view, CutawayInputs* out)
{
    out->optionEnabled = gGameRegistry ? gGameRegistry->GetOptions().enable_3d_wall_fade : 1;
    out->hasCamera = HasCurrentCamera() ? 1 : 0;
    const LotCamera* camera = LotCamera::ForPlayer(view);
    if (!camera)
        return;
    EVector3 eye, focus, up;
    camera->GetFrame(&eye, &focus, &up);
    const f32 eyeWords[3] = {eye.x, eye.y, eye.z}, focusWords[3] = {focus.x, focus.y, focus.z};
    std::memcpy(out->eye, eyeWords, sizeof out->eye);
    std::memcpy(out->cameraFocus, focusWords, sizeof out->cameraFocus);
    out->viewDirection[0] = focus.x - eye.x;
    out->viewDirection[1] = focus.y - eye.y;
    const InteractorManager* tools = InteractorManager::Instance();
    if (tools->GetInteractor(view, kInteractorNone)) {
        const CursorRecord* record = tools->GetCursorRecord(view);
        out->cursor[0] = record->x;
        out->cursor[1] = record->y;
        out->cursor[2] = record->aux0;
        out->cursor[3] = record->aux1;
    } else {
        constexpr f32 kNoToolCursorWidth = 1.0f;
        out->cursor[0] = focus.x;
        out->cursor[1] = focus.y;
        out->cursor[2] = kNoToolCursorWidth;
        out->cursor[3] = LotCameraTuning::ForPlayer(view).focusHeight;
    }
}

// The counter lookup table of the quick data.
const u8* CounterModelTable(u32* rows)
{
    *rows = 0;
    return gGameRegistry ? gGameRegistry->Tables().GetControllerModelTable(rows) : nullptr;
}

// The house's level from the "levels" set, waited for: the lot level is made by a load job, and a level
// that is not resident yet would otherwise leave the lot without one for good (the set keeps no unused
// level, so the lot's preload data set cannot leave it resident). A house without a level id has no level:
// nothing is requested.
ERLevel* RequestHouseLevel(u32 id)
{
    return id ? EStorableCast<ERLevel>(gLevelSet.GetAndWait(id, nullptr, 0)) : nullptr;
}

// The disc's sky table, read and let go again: the lot level keeps a copy of its keys. A disc without the
// table leaves the lot's sky black.
bool ReadSkyTable(std::vector<LotSkyKey>* keys)
{
    EResource* resource = gQuickDataSet.GetAndWait(EResourceNameToId(LotSky::kResourceName));
    const ERQuickData* table = EStorableCast<ERQuickData>(resource);
    const bool read = table && LotSky::Read(*table, keys);
    if (resource)
        gQuickDataSet.Release(resource, true);
    return read;
}

} // namespace

void GameRegistry::InstallLotLevelSources()
{
    LotLevel::SetLevelSource(HouseLevelId, RequestHouseLevel);
    LotLevel::SetSkySource(ReadSkyTable);
}

void GameRegistry::CreateLotLevel(s32 lot)
{
    DestroyLotLevel();
    LotLevel::SetForceRainSource(ForceRainOption);
    IKinsObjectModel::SetHighlightOffSource(HighlightOffOption);
    IKinsCounterTopObject::SetTableSource(CounterModelTable);
    EIObjectMan::InstallMaker();
    EIFloor::SetHouseValueSource(HouseDataValue);
    WallSet::SetCameraSource(HasCurrentCamera);
    CutawayRegion::SetSource(CutawayInputsOf);
    WallPiece::SetOpeningSource(WallOpenings::Source());
    mLotLevel = new LotLevel(mLotOrigin[0], mLotOrigin[1], lot, nullptr, 1, 1, 1, 0);
}

void GameRegistry::DestroyLotLevel()
{
    delete mLotLevel;
    mLotLevel = nullptr;
}

void GameRegistry::ReleaseLotData()
{
    DestroyLotLevel();
    mCurrentCamera = nullptr;
    mActivePlayerControl = nullptr;
    for (WorldObjectImpl*& selection : mSelections)
        selection = nullptr;
}

s32 GameRegistry::IndexInWallSet(u32 value) const
{
    // A counted list: the count word, then the values.
    const PreparedData image = PreparedData::Of(mBuildSets);
    if (!mWallSet || !image.Holds(mWallSet, 4))
        return 0;
    const u32 count = image.Word(mWallSet);
    if (!image.Holds(mWallSet + 4, u64(count) * 4))
        return 0;
    for (u32 i = 0; i < count; ++i)
        if (image.Word(mWallSet + 4 + 4 * u64(i)) == value)
            return s32(i);
    return 0;
}

const u8* GameRegistry::BuildSetTable(BuildSet set) const
{
    switch (set) {
    case BuildSet::kWall: return mWallSet;
    case BuildSet::kFloor: return mFloorSet;
    case BuildSet::kFence: return mFenceSet;
    }
    return nullptr;
}

u32 GameRegistry::BuildSetCount(BuildSet set) const
{
    // A counted list of entry addresses: the count word, then one address an entry.
    const PreparedData image = PreparedData::Of(mBuildSets);
    const u8* table = BuildSetTable(set);
    if (!table || !image.Holds(table, 4))
        return 0;
    const u32 count = image.Word(table);
    return image.Holds(table + 4, u64(count) * 4) ? count : 0;
}

const u8* GameRegistry::BuildSetEntryWords(BuildSet set, u32 index, u32 words) const
{
    // The entry's address is the list's word after the count; the entry must hold `words` words.
    return PreparedData::Of(mBuildSets).Follow(BuildSetTable(set) + 4 + 4 * u64(index), u64(words) * 4);
}

u32 GameRegistry::CopyBuildSetWords(BuildSet set, u32 words, std::vector<u32>& out) const
{
    out.clear();
    const PreparedData image = PreparedData::Of(mBuildSets);
    const u32 count = BuildSetCount(set);
    u32 read = 0;
    for (; read < count; ++read) {
        const u8* entry = BuildSetEntryWords(set, read, words);
        if (!entry)
            break;
        for (u32 w = 0; w < words; ++w)
            out.push_back(image.Word(entry + 4 * w));
    }
    return read;
}

void GameRegistry::InstallPatternTables()
{
    // A floor pattern's entry: price, two words, shader id, kind; a wall pattern's: price, a word, paint.
    constexpr u32 kFloorWords = WallLookups::kFloorKindWord + 1;
    constexpr u32 kWallWords = WallLookups::kWallShaderWord + 1;
    const u32 floors = CopyBuildSetWords(BuildSet::kFloor, kFloorWords, mFloorPatternWords);
    const u32 walls = CopyBuildSetWords(BuildSet::kWall, kWallWords, mWallPatternWords);
    WallLookups::SetFloorPatterns({floors ? mFloorPatternWords.data() : nullptr, floors, kFloorWords});
    WallLookups::SetWallPatterns({walls ? mWallPatternWords.data() : nullptr, walls, kWallWords});
}

bool GameRegistry::ReadBuildSetEntry(BuildSet set, u32 index, BuildSetEntry* out) const
{
    // Entries are big-endian words: a wall or floor entry starts with its price and a floor entry holds its
    // category in the fifth word; a fence entry holds its price in the second word and its wall kind in the
    // fourth.
    *out = BuildSetEntry();
    if (index >= BuildSetCount(set))
        return false;
    const PreparedData image = PreparedData::Of(mBuildSets);
    const u32 words = set == BuildSet::kFloor ? 5 : set == BuildSet::kFence ? 4 : 1;
    const u8* entry = BuildSetEntryWords(set, index, words);
    if (!entry)
        return false;
    out->found = true;
    if (set == BuildSet::kFence) {
        out->price = image.Word(entry + 4);
        out->kind = image.Word(entry + 12);
    } else {
        out->price = image.Word(entry);
        out->category = set == BuildSet::kFloor ? image.Word(entry + 16) : 0;
    }
    // A floor entry long enough to hold byte 20 says whether erasing takes the floor off.
    if (set == BuildSet::kFloor)
        if (const u8* longer = BuildSetEntryWords(set, index, 6))
            out->removable = longer[20] != 0;
    return true;
}

void GameRegistry::ForgetObject(WorldObjectImpl* owner, IKinInstance* instance)
{
    for (WorldObjectImpl*& slot : mSelections)
        if (owner && slot == owner)
            slot = nullptr;
    // A person's character is the person's to delete; the registry forgets it here.
    if (owner)
        owner->SetCharacterInstance(nullptr);
    if (!instance)
        return;
    if (ERLevel* level = instance->GetLevel()) {
        level->RemoveInstance(instance);
        instance->DetachAttachments(level);
        instance->RemoveSubInstancesFromLevel(level);
    }
    // A character's shadow joined the level with it, and goes with its person too.
    if (EInstance* companion = instance->GetCompanionInstance())
        if (ERLevel* level = companion->GetLevel())
            level->RemoveInstance(companion);
    if (EIObjectMan* manager = ObjectManager())
        manager->RemoveModel(instance);
}

EIObjectMan* GameRegistry::ObjectManager() const
{
    return mLotLevel ? dynamic_cast<EIObjectMan*>(mLotLevel->GetObjectManager()) : nullptr;
}

void GameRegistry::AttachObjectToLot(WorldObjectImpl* object)
{
    // A person is drawn by its own character, which joins the lot (when it was made before the lot level).
    if (object && object->IsPerson()) {
        if (Person* person = PersonFacetOf(object))
            PlaceCharacter(person->GetKin());
        return;
    }
    EIObjectMan* manager = ObjectManager();
    if (!object || object->IsPerson() || !manager)
        return;
    if (!GetObjectPresentation(object) && !manager->FindModel(object))
        manager->AddObject(object, mLotLevel->GetLevel());
}

EKin* GameRegistry::CreateCharacterInstance(Person* person)
{
    // The character goes with its person, deleted by the lot's character list (its destructor leaves the
    // level and takes its shadow with it).
    EKin* instance = new EKin(person);
    // The level's light grid lights a person by the room it stands in, as it lights an object: the room its
    // object data names (without an answer every person would take the outdoor lights, indoors too). The
    // shadow answers the same room: the level draws a person's shadow in the pass of the room it names
    // (indoors the blob under the body, outdoors the shadow model's own).
    if (instance && person) {
        EInstance* shadow = instance->GetCompanionInstance();
        for (EInstance* located : {static_cast<EInstance*>(instance), shadow}) {
            if (!located)
                continue;
            located->locate = IKinsObjectModel::GetRoomFromOwner;
            located->locateContext = u32(u16(person->GetObjectId()));
        }
    }
    PlaceCharacter(instance);
    if (person)
        person->SetCharacterInstance(instance);
    return instance;
}

bool GameRegistry::PlaceCharacter(PersonKin* kin)
{
    if (!kin || !mLotLevel)
        return false;
    kin->JoinLevel(mLotLevel->GetLevel(), mLotLevel->GetOriginY(), mLotLevel->GetOriginX());
    mLotLevel->AddCharacter(kin);
    return true;
}

KinAnimControllerBase* GameRegistry::CreateAnimController() { return new KinAnimController(); }

void GameRegistry::RequestCharacterData(ObjectType* type) { gKinDataSet.QueueObjectLoad(type, false); }

void GameRegistry::ReleaseCharacterData(ObjectType* type) { gKinDataSet.ReleaseObject(type); }

s32 GameRegistry::RefreshTypeModel(ObjectType* type)
{
    if (!type || !gObjectModule)
        return 0;
    WorldObjectImpl* person = gObjectModule->FindPersonByTypeId(type->GetTypeId());
    PersonKin* instance = person ? person->GetCharacterInstance() : nullptr;
    if (!instance)
        return 0;
    // The type's thumbnail is the portrait of its live person's character.
    if (EKin* kin = dynamic_cast<EKin*>(instance))
        kin->MakePortrait();
    else
        instance->RefreshModel();
    return 1;
}

IKinInstance* GameRegistry::GetObjectPresentation(WorldObjectImpl* object)
{
    if (!object)
        return nullptr;
    if (PersonKin* character = object->GetCharacterInstance())
        return character;
    return object->GetPresentationInstance();
}

IKinInstance* GameRegistry::GetHolderPresentation(WorldObject* holder, u32 flag)
{
    WorldObjectImpl* object = holder ? holder->GetImpl() : nullptr;
    if (flag && (!object || !object->GetCharacterInstance()))
        return nullptr;
    return GetObjectPresentation(object);
}

bool GameRegistry::IsObjectFlagged(const WorldObjectImpl* object)
{
    return object && (u16(object->GetDefinitionWord(Objd::kWallFlags / 2)) & kObjectFlagMask) != 0;
}

bool GameRegistry::AnyOtherObjectFlagged(ObjectIterator& iteration, const WorldObjectImpl* object)
{
    for (WorldObjectImpl* at = iteration.Current(); at; at = iteration.Next())
        if (at != object && IsObjectFlagged(at))
            return true;
    return false;
}

bool GameRegistry::ProjectWorldPoint(f32 x, f32 y, f32 z, f32* screenX, f32* screenY) const
{
    return gRenderer && gRenderer->ProjectWorldPoint(x, y, z, screenX, screenY);
}

void GameRegistry::RebuildLot()
{
    if (!mLotLevel)
        return;
    mLotLevel->RebuildWallsAndFloors();
    if (EIObjectMan* manager = ObjectManager())
        manager->NotifyAllMoved();
}

void GameRegistry::ReleaseLotGeometry(u32 flag)
{
    // The lot view may only be paused from the thread that draws it.
    if (gApplication && gApplication->IsCurrent() && gRenderer) {
        gRenderer->PauseLotView(flag);
        if (gResourceLoader)
            gResourceLoader->Flush();
    }
    if (gRenderer)
        gRenderer->NotifyLotGeometryReleased(flag);
    // The walls and floors are freed; the lot level has none after an unload or an earlier release.
    if (mLotLevel && mLotLevel->GetWalls()) {
        mLotLevel->DestroyWalls();
        EIFloor::DestroyFloors();
    }
}

void GameRegistry::RebuildLotGeometry()
{
    if (mLotLevel)
        mLotLevel->RebuildWallsAndFloors();
}

void GameRegistry::ClampCameraOffsets()
{
    if (!mSettings)
        return;
    for (int axis = 0; axis < 2; ++axis) {
        const s8 value = mSettings->GetCameraOffset(axis);
        const s8 clamped = Clamp(value, kCameraOffsetLimit);
        if (clamped != value)
            mSettings->SetCameraOffset(axis, clamped);
    }
    if (gRenderer)
        gRenderer->SetCameraOffsets(mSettings->GetCameraOffset(0), mSettings->GetCameraOffset(1));
}

f32 GameRegistry::GetFireCodeUsage(u32 refresh) const
{
    HouseRating* rating = gLotFlowState.rating;
    if (!rating)
        return 0.0f;
    if (refresh)
        rating->Compute();
    const f32 usage = rating->GetFireCodeUsage();
    return mOptions.enable_build_past_fire_code && usage >= 1.0f ? kFireCodeCap : usage;
}

s32 GameRegistry::GetHouseholdFunds() const { return gWorldGlobals ? gWorldGlobals->GetTotalFunds() : 0; }

void GameRegistry::SetHouseholdFunds(s32 value)
{
    if (gWorldGlobals)
        gWorldGlobals->SetFunds(value);
}

const char* GameRegistry::NameOfQuickDataRecord(const void* address) const
{
    ERQuickData* data = gObjectDatabase ? gObjectDatabase->GetObjectsData() : nullptr;
    if (!data)
        return nullptr;
    u32 index = 0;
    const u8* element = data->FindElementByAddress(address, &index);
    if (!element)
        return nullptr;
    // The element's key array is parallel to its records.
    const PreparedData image = PreparedData::Of(data);
    const u8* keys = image.Follow(element + 8, (u64(index) + 1) * 4);
    return keys ? image.Text(image.Word(keys + 4 * u64(index))) : nullptr;
}

void GameRegistry::SetBackgroundColour(const f32* rgb)
{
    if (!gRenderer || !rgb)
        return;
    f32 previous[3];
    u32 alpha = 255;
    gRenderer->GetClearColor(previous, &alpha);
    gRenderer->SetClearColor(rgb, alpha, gRenderer->GetClearFlag());
}

void GameRegistry::SetBackgroundBlack()
{
    const f32 black[3] = {0.0f, 0.0f, 0.0f};
    if (gRenderer)
        gRenderer->SetClearColor(black, 255, 1);
}
