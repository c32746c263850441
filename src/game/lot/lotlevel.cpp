// The lot level (see lotlevel.h).
#include "lot/lotlevel.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "e_system.h"
#include "graphics/e_renderer.h"
#include "input/e_controllermanager.h"
#include "lot/cutawayregion.h"
#include "lot/floors.h"
#include "lot/houserating.h"
#include "model/e_rmodel.h"
#include "resource/e_resourcesets.h"
#include "lot/lightingpresets.h"
#include "lot/lotsky.h"
#include "lot/walls.h"
#include "scene/e_istaticmodel.h"
#include "scene/e_level.h"
#include "scene/e_light.h"
#include "scene/e_ordertable.h"
#include "scene/e_timeofday.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/world/lotlevelhooks.h"
#include "simulator/world/worldglobals.h"
#include "lot/lotrainshower.h"
#include "simulator/world/lotflowstate.h"
#include "simulator/world/gameflowflags.h"

// Keeps one house's 3D scene in step with the simulation. The constructor takes one reference to
// the engine level, points it at the static light and rain tables, and publishes the object
// through the global pointer and the hooks. Loading then builds walls, rooms' lights and floors in
// that order, and a rebuild repeats those steps after tearing the old ones down. Each update turns
// the simulation clock into rain, lighting and sky values, which the next draws use. Unloading
// takes everything out of the level before releasing it, after which most operations find null
// pointers and return.
LotLevel* gLotLevel = nullptr;

namespace {

constexpr s32 kMinutesPerDay = 1440;
constexpr f32 kRainFadeDelay = 5.0f;      // minutes before the intensity starts to follow a change
constexpr f32 kRainFadeIn = 20.0f;
constexpr f32 kRainFadeOut = 30.0f;
// The tail keeps the schedule on until the shower has ended by itself. With a window of 600 to 720
// the shower lasts 10 + 120 + 10 minutes, to about 740, while the schedule holds until 755.
constexpr f32 kRainWindowTail = 30.0f + 5.0f;   // minutes the window runs on past its end
constexpr f32 kRainFadeMinutes = 10.0f;   // the shower's own fade-in and fade-out
constexpr u32 kForcedRainKind = 2;
constexpr f32 kForcedRainMinutes = 20.0f;
constexpr u32 kPurgeButton = 0x200;

// Static, so the installed services outlast each lot level and serve the next one.
LotLevelServices gServices = {nullptr, nullptr, nullptr, nullptr, nullptr};

const f32 kBlack[3] = {0.0f, 0.0f, 0.0f};

const char* const kLevelNames[LotLevel::kHouses] = {
    "house 01", "house 02", "house 03", "house 04", "house 05", "house 06", "house 07", "house 08",
    "house 09", "house 10", "house 11", "house 12", "house 13", "house 14", "house 15", "house 16",
};

// A clock minute is at most 1439, so a window starting at 2160 is never entered. The forced option
// can still make it rain in such a house.
constexpr f32 kNever = 2160.0f;
const LotRainWindow kRainWindows[LotLevel::kHouses] = {
    {1320.0f, 1439.0f, 2}, {600.0f, 720.0f, 2},  {900.0f, 960.0f, 2},   {1200.0f, 1320.0f, 2},
    {kNever, kNever, 2},   {0.0f, 120.0f, 2},    {1260.0f, 1380.0f, 2}, {kNever, kNever, 2},
    {1200.0f, 1320.0f, 2}, {720.0f, 840.0f, 2},  {180.0f, 300.0f, 2},   {kNever, kNever, 2},
    {600.0f, 660.0f, 2},   {780.0f, 840.0f, 2},  {1260.0f, 1320.0f, 2}, {840.0f, 960.0f, 2},
};

const f32 kSunYawOffset = 0.0f;   // the same for every house

// Maps house numbers to table indices with clamping: 0 and 1 give 0, 16 and 17 give 15.
s32 HouseIndex(s32 house)
{
    return house < 1 ? 0 : house > LotLevel::kHouses ? LotLevel::kHouses - 1 : house - 1;
}

// Loading and rebuilding run this before they delete walls, floors or lights, and it does nothing
// when there is no renderer.
void Synchronise()
{
    if (gRenderer)
        gRenderer->Sync();
}

// The hooks the simulation calls: they act on the lot level that exists.
void HookRebuild()
{
    if (gLotLevel)
        gLotLevel->RebuildWallsAndFloors();
}

void HookStartRain()
{
    if (gLotLevel)
        gLotLevel->StartRain();
}

void HookStopRain()
{
    if (gLotLevel)
        gLotLevel->StopRain();
}

void HookRoomEffect()
{
    if (gLotLevel)
        gLotLevel->RoomEffectHook();
}

void HookDropStaleObjectModels()
{
    // Both tests are needed, because an unloaded lot level can still exist after its object
    // manager has been deleted.
    if (LotObjectManager* manager = gLotLevel ? gLotLevel->GetObjectManager() : nullptr)
        manager->DropStaleEntries();
}

void HookComputeRating()
{
    // The rating belongs to the play state and not to the lot level, so this hook tests that
    // pointer instead of gLotLevel.
    if (gLotFlowState.rating)
        gLotFlowState.rating->Compute();
}

} // namespace

void LotLevel::SetLevelSource(u32 (*houseLevelId)(const char* levelName), ERLevel* (*requestLevel)(u32 id))
{
    gServices.houseLevelId = houseLevelId;
    gServices.requestLevel = requestLevel;
}

void LotLevel::SetForceRainSource(s32 (*forceRain)()) { gServices.forceRain = forceRain; }

void LotLevel::SetViewSource(s32 (*currentView)()) { gServices.currentView = currentView; }

void LotLevel::SetSkySource(bool (*readSky)(std::vector<LotSkyKey>* keys)) { gServices.readSky = readSky; }

const char* LotLevel::GetHouseLevelName(s32 house) { return kLevelNames[HouseIndex(house)]; }

const LotRainWindow& LotLevel::GetRainWindow(s32 house) { return kRainWindows[HouseIndex(house)]; }

bool LotLevel::IsMinuteInWindow(s32 t, s32 a, s32 b)
{
    // Both ends count as inside. When a is greater than b the window runs over midnight: from 1380
    // to 60, minutes 1400 and 30 are inside and 700 is outside.
    if (a <= b)
        return a <= t && t <= b;
    return t >= a || t <= b;
}

LotLevel::LotLevel(f32 originY, f32 originX, s32 house, ERLevel* level, u32 makeObjectManager, u32 makeWalls,
                   u32 unused, u32 emptyLot)
    : mEmptyLot(emptyLot), mOriginX(originX), mOriginY(originY), mHouse(house)
{
    (void)unused;
    if (makeWalls)
        mWalls = new WallSet;
    if (makeObjectManager)
        mObjectManager = LotObjectManager::Make(this);
    if (level) {
        // A level passed in gets a reference of its own, while a requested one arrives already
        // counted. Either way the lot level holds exactly one, which UnloadContents releases.
        level->AddRef();
    } else if (gServices.requestLevel) {
        const u32 id = gServices.houseLevelId ? gServices.houseLevelId(GetLevelName()) : 0;
        level = gServices.requestLevel(id);
    }
    mLevel = level;
    if (gSystem)
        gSystem->SetCurrentLevel(mLevel);
    if (mLevel)
        InstallLevel();
    // Published last, so the hooks only reach a lot level whose level, walls and object manager
    // are already set up.
    gLotLevel = this;
    gLotLevelHooks = {HookRebuild, HookStartRain, HookStopRain, HookRoomEffect, HookDropStaleObjectModels,
                      HookComputeRating};
}

LotLevel::~LotLevel()
{
    UnloadContents();
    // An unload keeps the walls of an empty lot when there was no level to unload; they go with the lot.
    DestroyWalls();
    // Only the lot level that is currently published withdraws the pointer and the hooks; if
    // another has taken over, its registration stays.
    if (gLotLevel == this) {
        gLotLevel = nullptr;
        gLotLevelHooks = {};
    }
}

void LotLevel::AddCharacter(EInstance* instance)
{
    if (instance && std::find(mCharacters.begin(), mCharacters.end(), instance) == mCharacters.end())
        mCharacters.push_back(instance);
}

EInstance* LotLevel::GetCharacter(s32 index) const
{
    return index >= 0 && index < GetCharacterCount() ? mCharacters[size_t(index)] : nullptr;
}

bool LotLevel::RemoveCharacter(EInstance* instance)
{
    auto listed = std::find(mCharacters.begin(), mCharacters.end(), instance);
    if (!instance || listed == mCharacters.end())
        return false;
    // The entry leaves the list before the instance is deleted, so the list never holds a dangling
    // pointer. Later characters move down one index, which matters to a caller removing while it
    // loops by index.
    mCharacters.erase(listed);
    delete instance;
    return true;
}

// Needs a non-null mLevel, which the constructor checks. The level receives bare pointers into the
// static key and rain tables, so nothing here has to be freed.
void LotLevel::InstallLevel()
{
    const LightKeyTable& keys = LightingPresets::ForHouse(mHouse);
    mLevel->lightKeys = keys.keys;
    mLevel->lightKeyCount = keys.count;
    // The sky and light dimming read the same window as the rain schedule, so changing a house's
    // window moves both.
    mLevel->dimWindow = &GetRainWindow(mHouse).start;
    mLevel->yawOffset = kSunYawOffset;
    mLevel->wallHook = WallSet::DrawWallShadows;
    mLotModel = EStorableCast<ERModel>(gModelSet.FindById(mLevel->GetId()));
    EIStaticModel::sWallMode = mWallMode;
    // A level the set kept from an earlier lot still holds that lot's last sky: black until the first update.
    for (auto& colour : mLevel->colours)
        std::copy(kBlack, kBlack + 3, colour);
    // A failed read may have left some keys behind; clearing them makes the sky table count as
    // absent.
    if (!gServices.readSky || !gServices.readSky(&mSkyKeys))
        mSkyKeys.clear();
}

// Only the lowest bit of the index is used, so any value selects one of the two colours: 2 gives
// the first and 3 the second.
const f32* LotLevel::GetSceneColour(s32 index) const { return mLevel ? mLevel->colours[index & 1] : kBlack; }

void LotLevel::UpdateSky()
{
    const f32 dim = mLevel->dimWindow ? DimFactor(mLevel->dimWindow, mTimeOfDay) : 0.0f;
    LotSky::Evaluate(mSkyKeys, mTimeOfDay, dim, mLevel->colours);
}

// World globals 0, 5 and 6 supply the hour, minute and second. Without world globals the time
// reads as midnight.
void LotLevel::ReadClock(s32* hour, s32* minute, s32* second) const
{
    *hour = gWorldGlobals ? gWorldGlobals->GetGlobal(0) : 0;
    *minute = gWorldGlobals ? gWorldGlobals->GetGlobal(5) : 0;
    *second = gWorldGlobals ? gWorldGlobals->GetGlobal(6) : 0;
}

void LotLevel::Load()
{
    LoadContents();
    // Set even when the load returned early, so IsLoaded tells that Load has run, while IsReady
    // tells that the contents were built.
    mContentsLoaded = 1;
}

void LotLevel::LoadContents()
{
    Synchronise();
    if (mContentsLoaded)
        UnloadContents();
    // An unload leaves no level, wall set or object manager: there is nothing to load into.
    if (!mLevel || !mWalls)
        return;
    if (mObjectManager) {
        mObjectManager->Init();
        mObjectManager->RefreshModels();
    }
    mLevel->groupFirst = -1;
    mLevel->groupLast = -1;
    mWalls->Build();
    // An empty lot is ready with its walls alone: no room count, room lights or floors are made.
    if (mEmptyLot) {
        mReady = 1;
        return;
    }
    const s32 count = CountRooms();
    if (count != mLevel->GetRoomCount())
        ResetLightTables(count);
    // Must be set before the lights are created, because it gives the size of their array.
    mRoomIdCount = count;
    CreateRoomLights();
    EIFloor::CreateFloors(this);
    mReady = 1;
}

// Returns the highest indoor room id plus one, not the number of rooms, so that an id can index
// the light array directly. Rooms 1, 2 and 7 give 8; no rooms give 1, the slot of room 0.
s32 LotLevel::CountRooms() const
{
    s32 highest = 0;
    if (RoomScorer* scorer = RoomScorer::GetActive()) {
        scorer->ForEachRoom([&highest](Room& room) {
            if (room.IsUsed() && !room.IsOutdoors() && room.GetId() > highest)
                highest = room.GetId();
        });
    }
    return highest + 1;
}

void LotLevel::ResetLightTables(s32 count)
{
    mLevel->ClearLightGrid();
    mLevel->SetRoomCount(count);
}

EIAmbLight* LotLevel::GetRoomLight(s32 room) const
{
    return mRoomLights && room >= 0 && room < mRoomIdCount ? mRoomLights[room] : nullptr;
}

void LotLevel::RoomLightLocate(u32 context, s32 mode, s16* first, s16* second)
{
    (void)mode;
    *first = s16(context);
    *second = s16(context);
    RoomScorer* scorer = RoomScorer::GetActive();
    if (scorer && context <= RoomScorer::kLastRoomId && scorer->FindRoom(s32(context)))
        *second = s16(context);   // a room is its own light room
}

void LotLevel::CreateRoomLights()
{
    DestroyRoomLights();
    if (mRoomIdCount <= 0)
        return;
    // The empty parentheses set every slot to null. Slots for missing or unused rooms, for room 0
    // and for failed allocations stay null, so each reader of the array tests its entry.
    mRoomLights = new (std::nothrow) EIAmbLight*[u32(mRoomIdCount)]();
    if (!mRoomLights)
        return;
    RoomScorer* scorer = RoomScorer::GetActive();
    for (s32 id = 0; id < mRoomIdCount; ++id) {
        Room* room = scorer ? scorer->FindRoom(id) : nullptr;
        if (!room || !room->IsUsed() || room->GetId() == 0)
            continue;
        EIAmbLight* light = new (std::nothrow) EIAmbLight;
        if (!light)
            continue;
        light->OnLevelLoaded();
        // The room id and the callback are set before the light is listed, so the level never
        // holds a room light that cannot be located.
        light->locateContext = u32(id);
        light->locate = RoomLightLocate;
        mRoomLights[id] = light;
        if (mLevel)
            mLevel->AddListed(light);
    }
    if (mLevel) {
        ELightingDescription description = {};
        // Lights the new lamps for the time of the last update at once, so that after a rebuild
        // they do not wait for the next update to get a colour.
        if (EvaluateLightKeys(*mLevel, &description, mTimeOfDay))
            UpdateRoomLights(description);
        mLevel->CallInstanceCallbacks();
        mLevel->ClearLightGrid();
    }
}

// Walks the array with mRoomIdCount, so it must run while that still holds the count the array was
// made with.
void LotLevel::DestroyRoomLights()
{
    if (!mRoomLights)
        return;
    // Every entry, room 0's included: a light left out here would stay listed in the level across rebuilds.
    for (s32 id = 0; id < mRoomIdCount; ++id) {
        EIAmbLight* light = mRoomLights[id];
        if (!light)
            continue;
        // Each light is unlinked before it is destroyed, which is why the level has to be still
        // present when an unload gets here.
        if (mLevel)
            mLevel->UnlinkInstance(light);
        light->Destroy();
    }
    delete[] mRoomLights;
    mRoomLights = nullptr;
}

void LotLevel::UpdateRoomLights(const ELightingDescription& description)
{
    if (!mRoomLights)
        return;
    RoomScorer* scorer = RoomScorer::GetActive();
    for (s32 id = 1; id < mRoomIdCount; ++id) {
        EIAmbLight* light = mRoomLights[id];
        if (!light)
            continue;
        Room* room = scorer ? scorer->FindRoom(id) : nullptr;
        // The room's portal factor scales the key's intensity: 0.7 at noon with a factor of 0.5
        // gives 0.35. A light whose room can no longer be found uses the full intensity.
        const f32 brightness = room ? room->GetPortalFactor() : 1.0f;
        light->intensity = description.roomLightIntensity * brightness;
        for (s32 c = 0; c < 3; ++c)
            light->colour[c] = description.roomLightColour[c];
    }
}

void LotLevel::PurgeQuickData() { gQuickDataSet.PurgeSome(); }

void LotLevel::Update()
{
    if (gControllerManager && gControllers)
        if (EController* controller = EPlayerPorts::GetController(0))
            if (controller->GetPressed(kNoFocus) & kPurgeButton)
                PurgeQuickData();
    s32 hour, minute, second;
    ReadClock(&hour, &minute, &second);
    const f32 now = f32(hour * 60 + minute);
    // Counts whole minutes, so several updates within one clock minute give 0 after the first.
    // Across midnight the two parts are added: from 1439 to 1 is (1440 - 1439) + 1 = 2.
    mElapsedMinutes = mPreviousMinute <= now ? now - mPreviousMinute : (f32(kMinutesPerDay) - mPreviousMinute) + now;
    mUpdating = 1;
    // UpdateRain takes the current minute from this field, so it has to be stored before that
    // call.
    mPreviousMinute = now;
    UpdateRain();
    // The light and sky keys use hours with a fraction: 6:30:36 becomes 6.51.
    mTimeOfDay = f32(hour) + f32(minute) / 60.0f + f32(second) / 3600.0f;
    if (mLevel) {
        // Fills mLighting, which the room lights read next. Lights and sky are set before the
        // level itself updates, so it works with this frame's values.
        ApplyTimeOfDay(*mLevel, &mLighting, mTimeOfDay);
        UpdateRoomLights(mLighting);
        UpdateSky();
        mLevel->Update();
    }
    mUpdating = 0;
}

void LotLevel::UpdateRain()
{
    if (!mLevel)
        return;
    const LotRainWindow& window = GetRainWindow(mHouse);
    const s32 now = s32(mPreviousMinute);
    const bool inWindow = IsMinuteInWindow(now, s32(window.start), s32(window.end + kRainWindowTail));
    const s32 option = gServices.forceRain ? gServices.forceRain() : 0;
    // Option 0 follows the window, 1 rains regardless of it, and any other value makes this false
    // and so ends a running shower.
    const bool wanted = (inWindow && option == 0) || option == 1;
    // The flag and not the effect pointer marks the change, so the shower is made once per rain
    // period even if no effect object came back.
    if (wanted && !mShowerStarted) {
        mShowerStarted = 1;
        f32 duration = window.start > window.end ? (f32(kMinutesPerDay) - window.start) + window.end
                                                 : window.end - window.start;
        s32 kind = s32(window.kind);
        if (option == 1) {
            kind = kForcedRainKind;
            duration = kForcedRainMinutes;
        }
        // No earlier effect can be lost here: wherever mShowerStarted is cleared, the effect is
        // deleted as well.
        mRainEffect = LotRainShower::Make(kind, kRainFadeMinutes, duration, kRainFadeMinutes);
        StartRain();
    } else if (!wanted && mShowerStarted) {
        mShowerStarted = 0;
        delete mRainEffect;
        mRainEffect = nullptr;
        StopRain();
    }

    // Before the first start or stop there is no change minute to measure from, so the intensity
    // is simply on or off.
    if (!mRainChanged) {
        mRainIntensity = mRaining ? 1.0f : 0.0f;
    } else {
        s32 hour, minute, second;
        ReadClock(&hour, &minute, &second);
        f32 t = f32(hour * 60 + minute) + f32(second) / 60.0f;
        // After midnight the clock is below the change minute, so a day is added: a change at 1430
        // read at minute 10 gives 1450 - 1430 = 20 minutes.
        if (now < mRainChangeMinute)
            t += f32(kMinutesPerDay);
        const f32 d = t - f32(mRainChangeMinute);
        // Fifteen minutes after a start the intensity is (15 - 5) / 20 = 0.5, and twenty minutes
        // after a stop it is 1 - (20 - 5) / 30 = 0.5. Within the first five minutes the formula
        // falls outside 0 to 1, and the clamp below holds the old state.
        f32 intensity = mRaining ? (d - kRainFadeDelay) / kRainFadeIn : 1.0f - (d - kRainFadeDelay) / kRainFadeOut;
        mRainIntensity = intensity < 0.0f ? 0.0f : intensity > 1.0f ? 1.0f : intensity;
    }
}

// Changes only the flag and the time the intensity is measured from; the shower object is made and
// deleted by UpdateRain. A call while it already rains returns early, so the fade does not start
// over.
void LotLevel::StartRain()
{
    if (mRaining)
        return;
    mRaining = 1;
    MarkRainChange();
}

void LotLevel::StopRain()
{
    if (!mRaining)
        return;
    mRaining = 0;
    MarkRainChange();
}

void LotLevel::MarkRainChange()
{
    s32 hour, minute, second;
    ReadClock(&hour, &minute, &second);
    mRainChangeMinute = hour * 60 + minute;
    mRainChanged = 1;
}

void LotLevel::Draw(ERenderDevice* device)
{
    if (!mLevel)
        return;
    // The installed view source decides which view is drawn; without one the active view stays.
    // The cutaway and the walls are brought up to date for that view before the level renders.
    const s32 view = gServices.currentView ? gServices.currentView() : EInstance::GetActiveView();
    CutawayRegion::Update(view);
    EInstance::SetActiveView(view);
    if (mWalls)
        mWalls->UpdateView(EInstance::GetActiveView());
    if (mRainEffect) {
        // The draw runs once per view: in a two-player game each view advances the rain by half.
        mRainEffect->Update(gGameFlowFlags.twoPlayer ? mElapsedMinutes * 0.5f : mElapsedMinutes);
    }
    mLevel->Render(device);
}

// The order matters: object models, lights, walls and floors are taken down while the level still
// exists, and the level is released last. Each pointer is then null, so a second call, such as the
// destructor's, finds nothing left to free.
void LotLevel::UnloadContents()
{
    if (mObjectManager && mLevel)
        mObjectManager->RemoveAllFromLevel(mLevel);
    DestroyRoomLights();
    if (mLevel) {
        DestroyWalls();
        EIFloor::DestroyFloors();
    }
    delete mObjectManager;
    mObjectManager = nullptr;
    if (mLevel) {
        mLevel->ClearLightGrid();
        mLevel->SetRoomCount(0);
        // What is still in the level belongs to its owners (characters to their persons): it is taken out,
        // not destroyed with the level.
        mLevel->RemoveAll();
        // The system's current level is cleared only if it is this one, and before the release, so
        // the system is not left pointing at a level that may be gone.
        if (gSystem && gSystem->GetCurrentLevel() == mLevel)
            gSystem->SetCurrentLevel(nullptr);
        mLevel->Release();
        mLevel = nullptr;
    }
    // No reference was taken on the model, so forgetting the pointer is enough.
    mLotModel = nullptr;
    mReady = 0;
    delete mRainEffect;
    mRainEffect = nullptr;
    mShowerStarted = 0;
}

void LotLevel::DestroyWalls()
{
    if (!mWalls)
        return;
    delete mWalls;
    // Cleared before the instance callbacks run, so code reached from them sees no wall set
    // instead of a deleted one.
    mWalls = nullptr;
    if (mLevel)
        mLevel->CallInstanceCallbacks();
}

bool LotLevel::AcceptsWalls(u32 fences)
{
    // The counting needs no pieces: a lot level between a release and a rebuild counts with a set of its own.
    WallSet counting;
    return (mWalls ? mWalls : &counting)->CanBuild(fences) != 0;
}

u32 LotLevel::RemoveWallSegment(const TileLocation& tile, TileWalls& walls, u32 edge)
{
    return WallSet::RemoveWallEdge(tile, walls, edge);
}

bool LotLevel::RemoveWallRun(u32 edge, const TileLocation& first, const TileLocation& last)
{
    return mWalls && mWalls->RemoveWallsBetween(edge, first, last);
}

u32 LotLevel::CountRoomWalls(u16 room) const { return mWalls ? mWalls->CountRoomPieces(room) : 0; }

void LotLevel::RebuildWallsAndFloors()
{
    // Requires a completed load, since the steps below replace what that load built.
    if (!mLevel || !mReady)
        return;
    Synchronise();
    // Runs before mRoomIdCount changes below. With a larger new count, the loop over the old array
    // would read past its end.
    DestroyRoomLights();
    DestroyWalls();
    EIFloor::DestroyFloors();
    const s32 count = CountRooms();
    mLevel->groupFirst = -1;
    mLevel->groupLast = -1;
    mWalls = new (std::nothrow) WallSet;
    // If the wall set could not be allocated, the rebuild goes on without walls, and the wall
    // operations then answer as for a missing set.
    if (mWalls)
        mWalls->Build();
    if (mEmptyLot) {
        if (mObjectManager)
            mObjectManager->NotifyAllMoved();
        return;
    }
    mLevel->CallInstanceCallbacks();
    if (count != mLevel->GetRoomCount())
        ResetLightTables(count);
    mRoomIdCount = count;
    CreateRoomLights();
    EIFloor::CreateFloors(this);
    // Objects are notified last, when the new walls, floors and room lights are in place.
    if (mObjectManager)
        mObjectManager->NotifyAllMoved();
}

void LotLevel::AddToScene(EOrderRecord* record)
{
    if (!mLevel || !record)
        return;
    // The record is tied to the lot level's own anchor instance, replacing whatever instance it
    // named, so the lot level must outlive the deferred record's use.
    record->instance = &mAnchor;
    mLevel->DeferRecord(record);
}

void LotLevel::SetWallMode(u32 mode)
{
    mWallMode = mode;
    if (mWalls)
        mWalls->ApplyWallMode(mode);
}

void LotLevel::CycleWallMode()
{
    mWallMode = mWallMode == 0 ? 1 : mWallMode == 1 ? 2 : 0;
    if (mWalls)
        mWalls->ApplyWallMode(mWallMode);
    EIStaticModel::sWallMode = mWallMode;
    Synchronise();
}

void LotLevel::CopyRoomColourToLight(EILight* light) const
{
    if (!light)
        return;
    s16 floor = 0;
    s16 room = 0;
    // The light reports its own room. If that room is missing or unused the light keeps its
    // colour; its intensity is not touched in either case.
    light->Locate(0, &floor, &room);
    RoomScorer* scorer = RoomScorer::GetActive();
    Room* record = scorer ? scorer->FindRoom(room) : nullptr;
    if (!record || !record->IsUsed())
        return;
    for (s32 c = 0; c < 3; ++c)
        light->colour[c] = record->GetColour(c);
}
