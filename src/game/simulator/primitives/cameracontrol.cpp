// The camera-control primitive of the generic object (see worldobjectimpl.h, "Camera control"): kCameraControl
// (opcode 40) takes over a player's lot camera for a scripted shot while an interaction runs, through that
// player's camera director, and hands it back.
//
// The primitive keeps its stage in the frame's primitive state across ticks: 0 first run, 3 waiting for the
// director after a cut or move, 1 ready to start the shot's camera animation, 2 waiting for the animation.
// What outlives the node (the players' pending camera resources, shot-frame nodes and reference matrices) is
// the module's, shared by every object that runs the primitive for a player (cameracontrol.h).
#include "simulator/primitives/cameracontrol.h"

#include <cstring>

#include "camera/lotcamera.h"
#include "interactors/interactormanager.h"
#include "model/e_rmodel.h"
#include "resource/e_resourceset.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/tilelocation.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/stringtable.h"
#include "simulator/objectdata/treesource.h"
#include "simulator/objectdata/typemapset.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/world/objectcomponents.h"
#include "camera/cameradirector.h"
#include "simulator/world/players.h"
#include "simulator/world/registryselection.h"
#include "simulator/world/gameflowflags.h"
#include "text/e_string.h"

u32 CameraControlResourceIds[2] = {0, 0};
EResourceSet* CameraControlResourceSet = &gAnimationSet;

namespace {

constexpr s16 kShotTable = 402;
constexpr u16 kFrameNameTable = 401;
constexpr f32 kBoxScale = 3.0f;
constexpr f32 kDurationUnit = 0.0625f;
constexpr f32 kNoDuration = -1.0f;
constexpr f32 kScaledSpeed = 0.25f;

enum Command : s8 { kCut = 0, kMove = 1, kStop = 2, kHandBack = 3 };
enum Stage : u32 { kFirstRun = 0, kReady = 1, kPlaying = 2, kWaiting = 3 };
enum Framing : s8 { kNoFraming = 0, kFirstCorner = 1, kLastCorner = 8, kModelFrame = 9, kFirstNamedNode = 10 };

// Operand byte 4.
constexpr u8 kFlagALock = 0x01;
constexpr u8 kFlagAGlobalNames = 0x02;
constexpr u8 kFlagAGlobalShots = 0x04;
constexpr u8 kFlagAPlayFirst = 0x08;
constexpr u8 kFlagAStackObject = 0x10;
constexpr u8 kFlagAEarlyAnswer = 0x20;
constexpr u8 kFlagAQuery = 0x40;
constexpr u8 kFlagAToolTest = 0x80;
// Operand byte 6.
constexpr u8 kFlagBUnlock = 0x01;
constexpr u8 kFlagBScaledSpeed = 0x02;
constexpr u8 kFlagBNoToolTest = 0x04;
constexpr u8 kFlagBDuration = 0x08;
constexpr u8 kFlagBReport = 0x10;
constexpr u8 kFlagBPlaySecond = 0x20;

// Director state words.
constexpr s32 kDirectorFree = 0;
constexpr s32 kDirectorOnTheWay = 1;
constexpr s32 kDirectorArriving = 2;
constexpr s32 kDirectorMoved = 8;

CameraControl::Hooks sCameraControlHooks = {nullptr, nullptr};
EModelTransformRecord sShotFrameNodes[kPlayers];
EMatrix4 sReferenceMatrices[kPlayers];

bool IsFree(s32 state) { return state == kDirectorFree || state == kDirectorMoved; }

// The player whose camera the node drives: 1 when the person my link record names is player 1's selection,
// else 0. `selected` tells whether that person is somebody's selection.
s32 DrivenPlayer(WorldObjectImpl* me, bool* selected)
{
    const ObjectFacet* link = static_cast<const ObjectFacet*>(me->GetLinkRecord());
    const void* person = link ? link->iface : nullptr;
    s32 player = 0;
    *selected = false;
    for (s32 p = 0; person && p < kPlayers; ++p) {
        WorldObjectImpl* selection = RegistrySelection::GetPlayerSelection(p);
        if (selection && static_cast<const void*>(PersonFacetOf(selection)) == person) {
            *selected = true;
            player = p;
        }
    }
    return player;
}

// The shot's record in table 402 of a file and the camera-animation id it starts with (both none when the
// table or the entry is missing).
const u8* FindShot(s32 fileId, s32 shot, u32* animation)
{
    *animation = 0;
    if (shot == 0 || fileId == TreeSource::kNoFile)
        return nullptr;
    TableView* view = TableView::Create();
    const u8* record = nullptr;
    if (view && view->Load(fileId, kShotTable) == 0) {
        record = view->GetRecordAt(shot - 1);
        *animation = view->GetAt(shot - 1);
    }
    TableView::Destroy(view);
    return record;
}

const char* FrameNodeName(s32 fileId, s32 index)
{
    TypeMapSet* cache = gObjectDatabase && fileId >= 0 ? gObjectDatabase->GetResFileCache(fileId) : nullptr;
    const StringTable* table = cache ? cache->GetStrings(kFrameNameTable) : nullptr;
    return table ? table->GetString(index) : nullptr;
}

// The first frame node whose name matches, ignoring case: slot i's frame nodes (its model's transform sets)
// are asked for their node i, the one that belongs to that part. A part with fewer nodes has none for the
// slot. A node frames the shot with its transform record; a node without one is passed over, as it has no
// matrix to give.
const EModelTransformRecord* FindFrameNode(TreePresentation& shown, const char* name)
{
    for (u32 slot = 0; name && slot < TreePresentation::kPartSlots; ++slot) {
        const ERModel* part = shown.GetPart(slot);
        if (!part || slot >= part->GetTransformSets().Count())
            continue;
        const EModelTransformSet& node = part->GetTransformSets()[slot];
        // A stored name fills its 64 bytes without a terminator when it is that long.
        char nodeName[kModelTransformSetNameBytes + 1] = {};
        std::memcpy(nodeName, node.GetName(), kModelTransformSetNameBytes);
        const EModelTransformRecord* record = node.FindRecord(0);
        if (record && EString::CompareNoCase(nodeName, name) == 0)
            return record;
    }
    return nullptr;
}

// The look-at frame from corner `corner` (0 to 7) of the shown model's box, scaled by 3, towards its centre.
// The box is the union of the parts' boxes (a single point at the origin when no slot holds a part); when the
// corner is the centre there is no direction to look in, and the frame stays the identity.
void FrameBoxCorner(TreePresentation& shown, s32 corner, EMatrix4& out)
{
    f32 low[3] = {0.0f, 0.0f, 0.0f};
    f32 high[3] = {0.0f, 0.0f, 0.0f};
    bool first = true;
    for (u32 slot = 0; slot < TreePresentation::kPartSlots; ++slot) {
        const ERModel* part = shown.GetPart(slot);
        if (!part)
            continue;
        const EBoundBox& box = part->GetBox();
        for (u32 axis = 0; axis < 3; ++axis) {
            const f32 a = box.v[axis];
            const f32 b = box.v[3 + axis];
            low[axis] = first || a < low[axis] ? a : low[axis];
            high[axis] = first || b > high[axis] ? b : high[axis];
        }
        first = false;
    }
    const EVector3 minimum{low[0] * kBoxScale, low[1] * kBoxScale, low[2] * kBoxScale};
    const EVector3 maximum{high[0] * kBoxScale, high[1] * kBoxScale, high[2] * kBoxScale};
    const EVector3 centre{(minimum.x + maximum.x) * 0.5f, (minimum.y + maximum.y) * 0.5f,
                          (minimum.z + maximum.z) * 0.5f};
    const EVector3 eye{(corner & 1) ? maximum.x : minimum.x, (corner & 2) ? maximum.y : minimum.y,
                       (corner & 4) ? maximum.z : minimum.z};
    EMatrix4::SetIdentity(out);
    if (eye.x != centre.x || eye.y != centre.y || eye.z != centre.z)
        EMatrix4::SetLookAt(out, eye, centre, EVector3::ZAxis);
}

// The reference frame of a shot framed on the stack object: turned by its direction about the vertical axis,
// standing on its lead's tile moved by the lot's origin, with the first two columns exchanged and the x axis
// mirrored, as the director's frames are laid out.
void BuildReferenceFrame(WorldObjectImpl* subject, EMatrix4& out)
{
    FinePoint lead = {0, 0};
    subject->GetPositionOfLead(&lead);
    TileLocation tile;
    tile.Set(lead.second / 16, lead.first / 16, subject->GetLevel());
    f32 origin[2] = {0.0f, 0.0f};
    CameraControl::GetLotOrigin(origin);
    EMatrix4::SetRotationZ(out, f32(subject->GetObjectData(1)) * ObjectData::kDirectionStep);
    EMatrix4::Translate(out, EVector3{f32(tile.GetX()) + origin[0], f32(tile.GetY()) + origin[1], 0.0f});
    for (s32 row = 0; row < 4; ++row) {
        const f32 first = out.At(row, 0);
        out.At(row, 0) = out.At(row, 1);
        out.At(row, 1) = first;
    }
    EMatrix4::ScaleAxes(out, EVector3{-1.0f, 1.0f, 1.0f});
}

} // namespace

void CameraControl::SetHooks(const Hooks& hooks) { sCameraControlHooks = hooks; }

CameraDirector* CameraControl::GetDirector(s32 player)
{
    return player >= 0 && player < kPlayers && sCameraControlHooks.director ? sCameraControlHooks.director(player)
                                                                            : nullptr;
}

void CameraControl::GetLotOrigin(f32 out[2])
{
    out[0] = out[1] = 0.0f;
    if (sCameraControlHooks.lotOrigin)
        sCameraControlHooks.lotOrigin(out);
}

EModelTransformRecord& CameraControl::GetShotFrameNode(s32 player) { return sShotFrameNodes[player & 1]; }

EMatrix4& CameraControl::GetReferenceMatrix(s32 player) { return sReferenceMatrices[player & 1]; }

s64 WorldObjectImpl::PrimCameraControl(StackFrame* frame, const s16 operands[4])
{
    u8 bytes[8];
    for (u32 n = 0; n < 8; ++n)
        bytes[n] = OperandByte(operands, n);
    const s8 command = s8(bytes[0]);
    const s8 framing = s8(bytes[2]);
    const u8 flagsA = bytes[4];
    const u8 flagsB = bytes[6];

    bool selected = false;
    const s32 player = DrivenPlayer(this, &selected);

    // A camera animation asked for by an earlier run is waited for, then given back: the director takes it
    // by id, and the set keeps it cached.
    EResourceSet* set = CameraControlResourceSet;
    u32& pending = CameraControlResourceIds[player];
    if (pending != 0 && set) {
        if (!set->FindById(pending))
            return kResultYield;
        set->Unload(pending, true);
    }
    pending = 0;

    LotCamera* camera = LotCamera::ForPlayer(player);
    CameraDirector* director = CameraControl::GetDirector(player);
    if (!director)
        return kResultFalse;

    if ((flagsA & kFlagAQuery) != 0) {
        CameraDirector* first = CameraControl::GetDirector(0);
        if (IsFree(director->state) || (first && first->state == kDirectorArriving)) {
            frame->SetPrimitiveState(kFirstRun);
            return kResultTrue;
        }
        return kResultFalse;
    }

    // The script's lock is the director's skip mode: 1 lets the player skip the shot, 2 (skipped) refuses.
    if ((flagsA & kFlagALock) != 0)
        director->skipMode = CameraDirector::kSkipAllowed;
    f32 duration = kNoDuration;
    if ((flagsB & kFlagBDuration) != 0 && GetDefaultArgument(0) > 0)
        duration = f32(GetDefaultArgument(0)) * kDurationUnit;
    if ((flagsB & kFlagBReport) != 0)
        SetDefaultArgument(1, 0);
    if ((flagsB & kFlagBUnlock) != 0 || command == kStop || command == kHandBack)
        director->skipMode = 0;
    if (director->skipMode == CameraDirector::kSkipped)
        return kResultFalse;

    const s32 shot = gGameFlowFlags.twoPlayer != 0 && bytes[1] != 0 ? bytes[1] : bytes[3];
    if (selected && (flagsA & kFlagAToolTest) != 0 && (flagsB & kFlagBNoToolTest) == 0 &&
        InteractorManager::Instance()->GetInteractor(player, kInteractorCursor))
        return kResultFalse;
    if (bytes[7] != 0 && camera)
        camera->SetAnimState(s8(bytes[7]) - 2);

    TreeSource* running = frame->GetTreeSource();
    const s32 shotFile = (flagsA & kFlagAGlobalShots) != 0 ? TreeSource::GetGlobalFileId()
                         : running                         ? running->GetPrivateFileId()
                                                           : TreeSource::kNoFile;
    u32 animation = 0;
    const u8* shotRecord = FindShot(shotFile, shot, &animation);
    const f32 speed = f32(s8(bytes[5])) * ((flagsB & kFlagBScaledSpeed) != 0 ? kScaledSpeed : 1.0f);

    switch (frame->GetPrimitiveState()) {
    case kFirstRun:
        break;
    case kWaiting:
        if (director->state == kDirectorOnTheWay || director->state == kDirectorArriving) {
            frame->SetPrimitiveState(kReady);
            return kResultYield;
        }
        if (IsFree(director->state)) {
            frame->SetPrimitiveState(kFirstRun);
            return kResultTrue;
        }
        return kResultYield;
    case kReady:
        if (animation == 0) {
            frame->SetPrimitiveState(kFirstRun);
            return kResultTrue;
        }
        director->SetLetterbox((flagsA & kFlagAToolTest) == 0);
        director->PlayCameraAnimationFor(shotRecord, (flagsA & kFlagAPlayFirst) != 0 ? 1 : 0,
                                         (flagsB & kFlagBPlaySecond) != 0);
        frame->SetPrimitiveState(kPlaying);
        return (flagsA & kFlagAEarlyAnswer) != 0 ? kResultTrue : kResultYield;
    case kPlaying:
        if (director->state == kDirectorOnTheWay) {
            frame->SetPrimitiveState(kFirstRun);
            return kResultTrue;
        }
        return kResultYield;
    default:
        frame->SetPrimitiveState(kFirstRun);
        return kResultFalse;
    }

    // First run: the shot's animation must be resident before the camera moves; its load's reference is
    // given back once the next run finds it ready.
    const EModelTransformRecord* shotFrame = nullptr;
    const EMatrix4* reference = nullptr;
    const void* holder = nullptr;   // what keeps the shot's matrices when they are not the director's own
    if (command != kStop && command != kHandBack) {
        pending = animation;
        if (animation != 0 && set && !set->IsLoaded(animation)) {
            set->Get(animation);
            return kResultYield;
        }
        pending = 0;

        WorldObjectImpl* subject = this;
        if ((flagsA & kFlagAStackObject) != 0) {
            WorldObjectImpl* stackObject = FindObjectById(frame->GetStackObject());
            if (!stackObject) {
                RaiseError(kErrorNoStackObject);
                return kResultError;
            }
            subject = stackObject->GetImpl();
        }

        EModelTransformRecord& node = CameraControl::GetShotFrameNode(player);
        // What my presentation shows; nothing to frame without a presentation or a matrix it is drawn with.
        TreePresentation* shown = GetPresentation();
        const EMatrix4* transform = shown ? shown->GetTransformMatrix() : nullptr;
        if (framing == kNoFraming) {
            // no targets: the director frames the shot on its own identity
        } else if ((flagsA & kFlagAStackObject) != 0) {
            EMatrix4::SetIdentity(node.transform);
            shotFrame = &node;
            BuildReferenceFrame(subject, CameraControl::GetReferenceMatrix(player));
            reference = &CameraControl::GetReferenceMatrix(player);
        } else if (transform && framing == kModelFrame) {
            EMatrix4::SetIdentity(node.transform);
            shotFrame = &node;
            reference = transform;
            holder = shown->GetInstance();
        } else if (transform && framing >= kFirstCorner && framing <= kLastCorner) {
            FrameBoxCorner(*shown, framing - kFirstCorner, node.transform);
            shotFrame = &node;
            reference = transform;
            holder = shown->GetInstance();
        } else if (transform && framing >= kFirstNamedNode) {
            const s32 nameFile = (flagsA & kFlagAGlobalNames) != 0 ? TreeSource::GetGlobalFileId()
                                 : running                         ? running->GetPrivateFileId()
                                                                   : TreeSource::kNoFile;
            shotFrame = FindFrameNode(*shown, FrameNodeName(nameFile, framing - kFirstNamedNode));
            reference = transform;
            holder = shown->GetInstance();
        }
    }

    switch (command) {
    case kCut:
    case kMove:
        director->SetCamera(camera, 0);
        director->SetTargets(shotFrame ? &shotFrame->transform : nullptr, shotFrame ? reference : nullptr,
                             shotFrame ? holder : nullptr);
        if (command == kCut) {
            if (animation != 0)
                director->HoldAnimationPose(animation);
            else
                director->SetCameraObject(nullptr);
        } else if (animation != 0) {
            director->MoveToAnimationPose(animation, speed, duration);
            if ((flagsB & kFlagBReport) != 0)
                SetDefaultArgument(1, 1);
        } else {
            director->MoveToCameraObject(nullptr, false, 0.0f);
        }
        frame->SetPrimitiveState(shotFrame ? kWaiting : kReady);
        return kResultYield;
    case kStop:
        director->Stop();
        if (gGameFlowFlags.twoPlayer != 0) {
            CameraDirector* other = CameraControl::GetDirector(1 - player);
            if (other && (gGameFlowFlags.familyMode != 0 || other->pendingState != 0))
                other->Stop();
        }
        frame->SetPrimitiveState(kWaiting);
        return kResultYield;
    case kHandBack:
        director->ReturnToPlayer(false, (flagsB & kFlagBScaledSpeed) != 0, speed);
        frame->SetPrimitiveState(kWaiting);
        return kResultYield;
    default:
        frame->SetPrimitiveState(kFirstRun);
        return kResultFalse;
    }
}
