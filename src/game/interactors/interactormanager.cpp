// The interactor manager (see interactors/interactormanager.h).
#include "interactors/interactormanager.h"

#include "camera/lotcamerapair.h"
#include "interactors/interactorinput.h"
#include "text/e_log.h"

namespace {

// The order in which a player's tools are made and destroyed.
constexpr s32 kInteractorCreationOrder[InteractorManager::kKindCount] = {
    kInteractorDirect, kInteractorCursor, kInteractorGrab,  kInteractorPlace,
    kInteractorWall,   kInteractorWallPainter, kInteractorFloor, kInteractorSocial,
};

// Borrowed, not owned: an installed world must outlive its use here. Null selects the built-in
// defaults.
InteractorManagerWorld* gInstalledInteractorWorld = nullptr;

// Answered by a player index beyond the records, or when there are none.
const CursorRecord kNoCursorRecord{};

}  // namespace

// ---- World --------------------------------------------------------------------------------------------------

void InteractorManagerWorld::ToolChanged(s32 player, s32 kind, u32 frame)
{
    ELog("Interactors: player %d tool %d (frame %u)\n", player, kind, frame);
}

InteractorManagerWorld& InteractorManagerWorld::Get()
{
    static InteractorManagerWorld defaults;
    // Chosen anew on each call, so an install takes effect at the next Get; tools made earlier by
    // another world stay as they are.
    return gInstalledInteractorWorld ? *gInstalledInteractorWorld : defaults;
}

void InteractorManagerWorld::Install(InteractorManagerWorld* world) { gInstalledInteractorWorld = world; }

// ---- Set-up ---------------------------------------------------------------------------------------------------

InteractorManager* InteractorManager::Instance()
{
    // Allocated once and never deleted, so the manager stays reachable even while static objects
    // are being destroyed at exit.
    static InteractorManager* manager = new InteractorManager();
    return manager;
}

void InteractorManager::Init(const Config& config)
{
    playerCount = config.playerCount;
    playerCapacity = config.playerCapacity;
    // A refused set-up returns before anything is torn down, so tools from an earlier one keep
    // running.
    if (playerCount < 0 || playerCount > playerCapacity)
        return;
    // A player beyond the eighth could never have a request (the pending mask has eight bits).
    const s32 served = playerCount < kMaxPlayers ? playerCount : kMaxPlayers;
    // The old tools leave (unbinding from the old input set) before the set is replaced.
    if (initialized)
        DestroyInteractors();
    inputSet = std::make_unique<InteractorInputSet>(u32(served));
    // The tools add their sets as they are made.
    if (!visuals)
        visuals = std::make_unique<CursorVisuals>();
    visuals->Init();
    // Input set and visuals must exist by now, since AttachVisuals runs on each tool as it is
    // made.
    CreateInteractors();
    // DestroyInteractors leaves the old slots pointing at deleted tools; the fresh ones drop those
    // pointers. No tool is active until a request has been processed.
    active.assign(size_t(served), Slot());
    pendingMask = 0;
    // Clearing first frees the parameters of requests that were never served. The entries hold a
    // unique_ptr and can't be copied, so assign with a value would not compile.
    pending.clear();
    pending.resize(size_t(served));
    cursorRecords.assign(size_t(served), CursorRecord());
    initialized = true;
}

void InteractorManager::CreateInteractors()
{
    const s32 served = playerCount < kMaxPlayers ? playerCount : kMaxPlayers;
    tools.resize(size_t(served));
    InteractorManagerWorld& world = InteractorManagerWorld::Get();
    for (std::vector<Interactor*>& own : tools) {
        // Tools are made in creation order but stored by kind. A kind the world doesn't make stays
        // null, and a request for it enters no tool.
        own.assign(kKindCount, nullptr);
        for (s32 kind : kInteractorCreationOrder) {
            Interactor* tool = world.MakeInteractor(kind);
            own[size_t(kind)] = tool;
            if (tool)
                tool->AttachVisuals();
        }
    }
}

void InteractorManager::DestroyInteractors()
{
    for (size_t p = 0; p < tools.size(); ++p) {
        // The active tool has to leave first, while its visuals and the input set it unbinds from
        // still exist.
        if (p < active.size() && active[p].kind != kInteractorNone && active[p].tool)
            active[p].tool->Exit();
        for (s32 kind : kInteractorCreationOrder) {
            // A reference into the table, so setting it to null below keeps a second pass from
            // deleting the tool again.
            Interactor*& tool = tools[p][size_t(kind)];
            if (!tool)
                continue;
            tool->DetachVisuals();
            delete tool;
            tool = nullptr;
        }
    }
}

void InteractorManager::Shutdown()
{
    if (!initialized)
        return;
    // Must precede the resets of the input set and the visuals below, because Exit and
    // DetachVisuals may still use them.
    DestroyInteractors();
    // The active entries point at deleted tools now: nobody may reach them after the shutdown.
    for (Slot& slot : active)
        slot = Slot();
    pending.clear();
    pending.resize(active.size());
    pendingMask = 0;
    inputSet.reset();
    visuals.reset();
    initialized = false;
}

// ---- Queries --------------------------------------------------------------------------------------------------

bool InteractorManager::IsValidPlayer(s32 player) const
{
    // The count may have grown past the players served by a refused set-up: only players with their tools
    // and records count.
    return initialized && player >= 0 && player < playerCount && player < kMaxPlayers && size_t(player) < active.size();
}

Interactor* InteractorManager::GetInteractor(s32 player, s32 kind) const
{
    if (!IsValidPlayer(player))
        return nullptr;
    const Slot& slot = active[size_t(player)];
    if (slot.kind == kInteractorNone)
        return nullptr;
    // kInteractorNone as the wanted kind works as a wildcard and returns whichever tool is active.
    // Any other kind must match, which is how ActiveDirectControlTool gets null while the player
    // uses a different tool.
    return kind == kInteractorNone || kind == slot.kind ? slot.tool : nullptr;
}

s32 InteractorManager::GetActiveKind(s32 player) const
{
    return IsValidPlayer(player) && active[size_t(player)].tool ? active[size_t(player)].kind : kInteractorNone;
}

Interactor* InteractorManager::GetTool(s32 player, s32 kind) const
{
    if (!IsValidPlayer(player) || kind < 0 || kind >= kKindCount)
        return nullptr;
    // Unlike GetInteractor, this also returns a tool that is not active.
    return tools[size_t(player)][size_t(kind)];
}

const CursorRecord* InteractorManager::GetCursorRecord(s32 player) const
{
    if (IsValidPlayer(player))
        return &cursorRecords[size_t(player)];
    // The answer is never null: an invalid player gets the first player's record, or zeros if
    // there are none. Shutdown keeps the records, so afterwards this still shows the first
    // player's last cursor.
    return cursorRecords.empty() ? &kNoCursorRecord : &cursorRecords[0];
}

// ---- Requests -------------------------------------------------------------------------------------------------

bool InteractorManager::MayRequest(s32 player) const
{
    // One request per player may wait. Until ProcessRequests takes it, further ones are refused,
    // so the first of a frame wins.
    return IsValidPlayer(player) && (pendingMask >> player & 1u) == 0;
}

void InteractorManager::Post(s32 player, s32 kind, std::unique_ptr<InteractorEnterParams> params)
{
    // One bit per player: with player 0 already waiting, a request of player 1 turns the mask from
    // 1 into 3. Callers check MayRequest first, as this would overwrite a waiting request.
    pendingMask = u8(pendingMask | 1u << player);
    pending[size_t(player)].kind = kind;
    pending[size_t(player)].params = std::move(params);
}

bool InteractorManager::RequestInteractor(s32 player, s32 kind, void* user, InteractorEnterParams::Listener listener)
{
    return RequestInteractorWith<InteractorEnterParams>(player, kind, kind, player, user, listener);
}

bool InteractorManager::RequestNone(s32 player)
{
    if (!MayRequest(player))
        return false;
    // No parameters are needed, because ProcessRequests handles kInteractorNone before it would
    // dereference them.
    Post(player, kInteractorNone, nullptr);
    return true;
}

bool InteractorManager::GetPendingRequest(s32 player, s32* kind) const
{
    // On false, *kind is left untouched. On true it may be kInteractorNone, which means that
    // leaving the tool is what waits.
    if (!IsValidPlayer(player) || (pendingMask >> player & 1u) == 0)
        return false;
    *kind = pending[size_t(player)].kind;
    return true;
}

// ---- Frames ---------------------------------------------------------------------------------------------------

void InteractorManager::Update(f32 dt)
{
    if (!initialized)
        return;
    ++updates;
    // Input runs before the requests, so a tool change asked for by a button command takes effect
    // in this same frame.
    if (inputSet)
        inputSet->UpdateAll(dt);
    ProcessRequests(dt);
}

void InteractorManager::ProcessRequests(f32 dt)
{
    InteractorManagerWorld& world = InteractorManagerWorld::Get();
    // Each player's request is settled before that player's tool runs, so a tool entered here also
    // gets its first Update in this call.
    for (s32 p = 0; p < s32(active.size()); ++p) {
        if ((pendingMask >> p & 1u) != 0) {
            pendingMask = u8(pendingMask & ~(1u << p));
            Slot& current = active[size_t(p)];
            Request& request = pending[size_t(p)];
            const s32 before = current.tool ? current.kind : kInteractorNone;
            // The old tool leaves before the new one enters: both use the player's single input
            // record, and a later Exit would tear down the new bindings.
            if (current.kind != kInteractorNone && current.kind != request.kind && current.tool) {
                current.tool->Exit();
                current.tool = nullptr;
            }
            if (request.kind == kInteractorNone) {
                current = Slot();
            } else if (current.kind != request.kind) {
                // Reached only when the kind differs. Asking for the kind already active neither
                // re-enters the tool nor uses the new parameters.
                if (Interactor* tool = tools[size_t(p)][size_t(request.kind)]) {
                    // The slot is filled before Enter, so a query made from inside Enter already
                    // finds the new tool.
                    current.kind = request.kind;
                    current.tool = tool;
                    tool->Enter(*request.params);
                }
            }
            // The parameters die here, right after Enter, so a tool has to copy what it wants to
            // keep.
            request.params.reset();
            request.kind = kInteractorNone;
            const s32 after = current.tool ? current.kind : kInteractorNone;
            // Reports real changes only: going from direct control to the cursor calls this once,
            // asking for direct control again doesn't.
            if (after != before)
                world.ToolChanged(p, after, updates);
        }
        RunTool(p, dt);
    }
}

void InteractorManager::RunTool(s32 player, f32 dt)
{
    const Slot& slot = active[size_t(player)];
    // Without a tool the player's cursor record isn't written and keeps its last values.
    if (slot.kind == kInteractorNone || !slot.tool)
        return;
    Interactor* tool = slot.tool;
    InteractorManagerWorld& world = InteractorManagerWorld::Get();
    LotCamera* camera = LotCameraPair::Instance()->Get(player);
    // The camera may be null; the tool still updates, but its cursor isn't tracked below.
    tool->SetCamera(camera);
    tool->Update(dt);
    if (world.LotModels(&lotModels))
        tool->UpdateHighlights(lotModels);
    // Read after Update, so the record holds this frame's cursor point.
    tool->GetCursorState(&cursorRecords[size_t(player)]);
    if (camera)
        world.TrackCursor(camera, player, tool->position);
    // The pointer is lent for this frame only, so a tool can't hold on to a camera that is
    // replaced between frames.
    tool->SetCamera(nullptr);
}

void InteractorManager::QueueCursorVisuals(s32 player)
{
    if (visuals)
        visuals->QueueForPlayer(nullptr, player);
}

// ---- Live mode ------------------------------------------------------------------------------------------------

void InteractorManager::StartLiveInteractors()
{
    InteractorManagerWorld& world = InteractorManagerWorld::Get();
    const s32 players = world.TwoPlayerGame() ? 2 : 1;
    // Has to come before the requests: they are refused for players without tools, and a set-up
    // drops whatever is waiting.
    Init({players, 2});
    for (s32 p = 0; p < players; ++p)
        RequestInteractor(p, world.LiveToolPreference(p) == 1 ? kInteractorCursor : kInteractorDirect);
}

void InteractorManager::StopLiveInteractors()
{
    // Both camera slots are emptied, even after a one-player game, before Shutdown lets the active
    // tools exit.
    LotCameraPair::Instance()->Set(0, nullptr);
    LotCameraPair::Instance()->Set(1, nullptr);
    Shutdown();
}
