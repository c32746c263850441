// The genetics screen of create-a-character (see ui/cak/cakgenetics.h).
#include "ui/cak/cakgenetics.h"

#include <cstring>

#include "audio/e_audiodevice.h"
#include "body/kinbody.h"
#include "body/kinimagemaker.h"
#include "cak/cakdispatcher.h"
#include "cak/cakmode.h"
#include "description/grandparenttable.h"
#include "description/kingenetics.h"
#include "foundation/random.h"
#include "graphics/e_renderdevice.h"
#include "marker/beaconmodel.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "registry/gameregistry.h"
#include "registry/settingsblock.h"
#include "resource/e_resourcesets.h"
#include "sync/e_sync.h"
#include "text/e_log.h"
#include "threads/e_backgroundworker.h"
#include "ui/cak/cakanswers.h"
#include "ui/cak/caktarget.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/registries/uitexthelpers.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace {

constexpr s32 kMaleOption = 4;
constexpr s32 kFemaleOption = 6;
constexpr f32 kMarkerHeight = 2.2f;   // above the child's spot
constexpr s32 kChildSpot = 0;

// The marker's light by the editing player: one white light from the upper front, from either side.
constexpr f32 kMarkerLightDirections[2][3] = {{0.5773f, 0.5773f, -0.5773f}, {-0.5773f, 0.5773f, -0.5773f}};
constexpr f32 kGeneticsAmbient = 0.35f;

// Takes a picture shader out of its set's table: its texture is then the screen's to change. Null when the
// shader is missing.
ERShader* PrivateShader(u32 id)
{
    EResource* resource = gShaderSet.GetAndWait(id);
    ERShader*  shader = resource ? EStorableCast<ERShader>(resource) : nullptr;
    if (!shader) {
        // A resource of another type is of no use here, so the reference taken on it is given
        // back.
        if (resource)
            resource->Release();
        return nullptr;
    }
    // The reference stays with the caller, and the screen's destructor releases it.
    shader->Unregister();
    return shader;
}

} // namespace

// When set, this function supplies the numbers that `Draw` hands out; when null they come from
// Random::Next.
u32 (*CGETarget::sRandom)() = nullptr;

u32 CGETarget::Draw() { return sRandom ? sRandom() : Random::Next(); }

CGETarget::CGETarget(CAKTarget* screen) : CakSubScreen(kTargetName, screen, {3})
{
    RegisterGet("CGE_exists");
    RegisterSet("CGE_Init");
    // No update or render step of its own on the UI lists: the create-a-character screen steps and draws it,
    // once a frame each.

    grandparents = std::make_unique<GrandparentTable>();
    grandparents->Load(false);
    // A missing shader leaves a null entry. The picture methods test for that, so the screen works
    // on without that picture.
    for (u32 k = 0; k < kPictures; ++k)
        mGrandparentShaders[k] = PrivateShader(kGrandparentShaders[k]);
    for (u32 k = 0; k < 2; ++k)
        mParentShaders[k] = PrivateShader(kParentShaders[k]);
    // The movie shows the six pictures as custom shapes named after them.
    if (registered && shaderRegistry) {
        for (u32 k = 0; k < kPictures; ++k)
            if (mGrandparentShaders[k])
                shaderRegistry->RegisterResource(kGrandparentPictureNames[k], mGrandparentShaders[k], kTargetName, 0);
        for (u32 k = 0; k < 2; ++k)
            if (mParentShaders[k])
                shaderRegistry->RegisterResource(kParentNames[k], mParentShaders[k], kTargetName, 0);
    }

    const SettingsBlock* settings = SettingsBlock::GetCurrent();   // the registry's, once it has started
    // A volume of 7 becomes a gain of 0.7 on both sides; without settings the largest volume is
    // used.
    const f32 volume = f32(settings ? settings->GetEffectsVolume() : SettingsBlock::kMaxVolume) / 10.0f;
    mSampleParameters = std::make_unique<ESampleParameters>();
    mSampleParameters->flags = kSoundKind;
    mSampleParameters->leftGain = volume;
    mSampleParameters->rightGain = volume;
    mSampleParameters->pitch = 1.0f;
    mSampleParameters->start = 0;
    if (gAudioDevice) {
        mSample = gAudioDevice->NewSample();
        if (mSample) {
            gAudioDevice->PlaySample(mSample, kGenerationSound);
            gAudioDevice->UpdateSample(mSample, *mSampleParameters);   // held until a generation starts
        }
    }
}

CGETarget::~CGETarget()
{
    // The pictures' names leave the registry here, ahead of the release of the shaders behind them
    // at the end of the destructor.
    if (registered && shaderRegistry)   // before the target unregisters, which clears `registered`
        shaderRegistry->UnregisterGroup(kTargetName);
    UnregisterAll();
    // A job still running reads this screen's descriptions: it is let finish first.
    if (gBackgroundWorker && !JobDone())
        gBackgroundWorker->Flush();
    if (gAudioDevice && mSample)
        gAudioDevice->DeleteSample(mSample);
    mSample = nullptr;
    for (ERShader*& shader : mGrandparentShaders)
        if (shader)
            shader->Release(), shader = nullptr;
    for (ERShader*& shader : mParentShaders)
        if (shader)
            shader->Release(), shader = nullptr;
}

void CGETarget::LoadPortraitTextures()
{
    // An entry whose portrait is absent is shown with a null texture by `ShowGrandparent`.
    if (grandparents)
        grandparents->LoadPortraits();
}

char* CGETarget::GetVariable(const char* name)
{
    // The answer is constant: a screen that can answer at all has been constructed.
    if (std::strcmp(CakAnswers::SkipDigit(name), "CGE_exists") == 0)
        return CakAnswers::Text("loaded");
    return nullptr;
}

void CGETarget::SetVariable(const char* name, const char* value)
{
    (void)value;
    // The name alone is the command; the value with it has no effect.
    if (std::strcmp(CakAnswers::SkipDigit(name), "CGE_Init") == 0)
        Init();
}

void CGETarget::CallRoot(const char* function) const
{
    const char* args[] = {"1"};
    UICallRootFunction(function, 1, args);
}

void CGETarget::SetSlotBit(bool on)
{
    if (!mScreen)
        return;
    // Each of four slots has its own bit, so slot 2 uses bit value 4; the mask keeps the shift
    // within 0..3. The bit records that the slot holds a finished genetics child, which `Init`
    // reads.
    const u32 bit = 1u << (mScreen->currentSlot & 3);
    mScreen->flags = on ? (mScreen->flags | bit) : (mScreen->flags & ~bit);
}

// ---- Pictures -----------------------------------------------------------------------------------------------

void CGETarget::ChooseIndex(u32 picture, s32 index)
{
    if (picture >= kPictures || !grandparents)
        return;
    // An empty list leaves the earlier choice in place.
    const s32 n = s32(grandparents->Count(ListOf(picture)));
    if (n == 0)
        return;
    // Out-of-range indices go to an end of the list, not through a modulo: with 10 entries, -1
    // gives 9, while 10 and 25 both give 0.
    if (index < 0)
        index = n - 1;
    else if (index >= n)
        index = 0;
    grandparentIndex[picture] = index;
}

void CGETarget::ShowGrandparent(u32 picture, s32 index)
{
    if (picture > 3)
        picture = 3;
    // A negative index asks for the grandparent that was chosen; any other shows that entry
    // without changing the choice, which is how `Render` shuffles the pictures.
    if (index < 0)
        index = grandparentIndex[picture];
    const GrandparentEntry* entry = grandparents ? grandparents->Get(ListOf(picture), u32(index)) : nullptr;
    ERShader* shader = mGrandparentShaders[picture];
    // When there is no such entry, the picture keeps what it showed before.
    if (!entry || !shader)
        return;
    shader->SetTexture(entry->portrait ? EStorableCast<ERTexture>(entry->portrait) : nullptr, 0);
}

void CGETarget::ClearPicture(ERShader* shader)
{
    if (!shader)
        return;
    EResource* blank = gTextureSet.FindById(kBlankTexture);
    shader->SetTexture(blank ? EStorableCast<ERTexture>(blank) : nullptr, 0);
}

void CGETarget::MakePortrait(u32 parent)
{
    ERShader* shader = ParentShader(parent);
    // The body must be the finished one from the background job; `Update` calls this only after
    // the job has reported done. If a piece is missing, the parent's picture stays as it was.
    if (!grandparents || !parentBody || !shader)
        return;
    const KinDescription& kin = parent == 0 ? father : mother;
    KinImageMaker maker;
    maker.SetRigIndex(kin.isMale != 0 ? 1 : 0);
    maker.SetPartsFromBody(parentBody.get());
    maker.SetImageSize(kPortraitSize, kPortraitSize, kPortraitBits);
    ETexture* image = maker.MakeImage();
    if (!image)
        return;
    // The texture is kept in the set under the parent's name, so a later generation finds it and
    // only exchanges its image instead of adding a second one.
    const u32 id = EResourceNameToId(kParentNames[parent]);
    ERTexture* texture = EStorableCast<ERTexture>(gTextureSet.FindById(id));
    if (!texture) {
        texture = new ERTexture();
        if (!texture)
            return;
        gTextureSet.AddResource(texture, id);
    }
    texture->SetPlatformTexture(image);
    shader->SetTexture(texture, 0);
}

// ---- Init, gender and generation ----------------------------------------------------------------------------

void CGETarget::Init()
{
    state = kIdle;
    // The marker and its light are made once; a later `Init` keeps them as they are.
    if (!marker) {
        marker = CakMakeMarker();
        f32 facing[3] = {0.0f, 0.0f, 0.0f};
        const CakMode* stage = owner ? owner->GetPreviewScene() : nullptr;
        // The lift above the spot is added only when the stage knows the spot, as it is relative
        // to the position just read.
        if (stage && stage->GetSpot(kChildSpot, marker->position, facing))
            marker->position[2] += kMarkerHeight;
        // The lowest bit picks one of the two light directions, so the index cannot leave the
        // table.
        const s32 player = owner ? owner->GetEditingPlayer() & 1 : 0;
        const f32 intensity = 1.0f;
        markerLight = CakMarkerLight(&kMarkerLightDirections[player], &intensity, 1, kGeneticsAmbient);
    }
    // A slot that already holds a generated child keeps its pictures and sex, and the movie is
    // told at once that it may go on. Any other slot starts male with blank pictures.
    const bool generated = mScreen && (mScreen->flags & (1u << (mScreen->currentSlot & 3)));
    if (!generated) {
        childMale = 1;
        for (ERShader* shader : mGrandparentShaders)
            ClearPicture(shader);
        for (ERShader* shader : mParentShaders)
            ClearPicture(shader);
    } else {
        CallRoot("cgeEnableDone");
    }
}

void CGETarget::ResetChild(u32 male)
{
    KinDescription* kin = Current();
    if (!kin)
        return;
    // The base description comes first, since the clothes below overwrite parts of it, and
    // `Validate` comes last so that it sees the clothes and the random personality.
    kin->InitForGender(male);
    if (male) {
        kin->innerLayerTorso = 0;
        kin->innerLayerSleeveStyle = 1;
        kin->shoesTexture = 1;
    } else {
        kin->innerLayerTorso = 1;
        kin->innerLayerSleeveStyle = 0;
        kin->shoesTexture = 0;
    }
    kin->innerLayerTexture = 0;
    kin->lowerBody = 0;
    kin->lowerBodyTexture = 4;
    kin->lowerBodyStyle = 0;
    kin->shoes = 0;
    KinGenetics::RandomPersonality(*kin);
    kin->Validate();
}

void CGETarget::OnSubnav(s32, s32 option, s32)
{
    if (option != kMaleOption && option != kFemaleOption)
        return;
    const u32 male = option == kMaleOption ? 1 : 0;
    const bool changed = male != childMale;
    // The choice is kept even when nothing is regenerated now, so the next `Generate` makes a
    // child of this sex.
    childMale = male;
    if (!(flags & kMayRegenerate) || !changed || state != kIdle)
        return;
    CallRoot("cgeGenerateBegin");
    SetSlotBit(false);
    ResetChild(male);
    // No parents are involved in a plain change of sex, so the sequence enters at its last job.
    // The state is set before the post because the job reads it to know its work.
    state = kFinishChild;
    PostJob();
}

void CGETarget::Generate()
{
    // A press during a running generation is ignored; the descriptions and the body are in use by
    // then.
    if (state != kIdle)
        return;
    CallRoot("cgeGenerateBegin");
    StartSound(true);
    // From here a change of sex no longer resets the child by itself: `OnSubnav` needs this flag.
    flags &= ~kMayRegenerate;
    // Pictures 0 and 1 are the father's parents and 2 and 3 the mother's. The first two are drawn
    // freely, and the others are drawn against them.
    ChooseIndex(0, s32(Draw() % kDraws));
    ChooseIndex(1, s32(Draw() % kDraws));
    // The two grandfathers differ, and the two grandmothers; a list of fewer than two has no second one to
    // draw, so the rule is skipped there.
    for (u32 k = 2; k < kPictures; ++k) {
        const bool canDiffer = grandparents && grandparents->Count(ListOf(k)) >= 2;
        do {
            // The draw is repeated until picture 2 differs from 0, and 3 from 1. The comparison
            // uses the stored index, after `ChooseIndex` has brought it into range: in a list of
            // two, a draw of 5 counts as 0.
            ChooseIndex(k, s32(Draw() % kDraws));
        } while (canDiffer && grandparentIndex[k] == grandparentIndex[k - 2]);
    }
    // The parents' pictures stay blank until their portraits are made; the work itself starts with
    // the next `Update`.
    for (ERShader* shader : mParentShaders)
        ClearPicture(shader);
    state = kGenerate;
}

void CGETarget::StartSound(bool on)
{
    if (!CurrentGameRegistry().GetOptions().enable_sound || !gAudioDevice || !mSample || !mSampleParameters)
        return;
    // The same parameter block starts and stops the sound: `start` tells which, and the kStart
    // flag goes with both.
    mSampleParameters->start = on ? 1 : 0;
    mSampleParameters->flags |= ESampleParameters::kStart;
    gAudioDevice->UpdateSample(mSample, *mSampleParameters);
}

// ---- The frame ----------------------------------------------------------------------------------------------

bool CGETarget::WaitForJob()
{
    // Nothing signals this event, so it is a short pause that leaves time to the worker. The job
    // is then polled once, and an unfinished one is looked at again in the next frame.
    ETimedEvent wait;
    wait.Sleep(kWaitMilliseconds);
    return JobDone();
}

void CGETarget::Update()
{
    // A generation runs through kGenerate, kBuildFather, kBuildMother, kFinishChild and kDone back
    // to kIdle, at most one step a call. The three middle states each have a background job posted
    // as they are entered.
    switch (state) {
    case kGenerate: {
        // The slot counts as not generated until kDone sets the bit again.
        SetSlotBit(false);
        if (mScreen)
            mScreen->RebuildSlotBody();
        const GrandparentEntry* picks[kPictures] = {};
        bool all = grandparents != nullptr;
        for (u32 k = 0; k < kPictures && all; ++k) {
            // The loop ends at the first missing entry or description, because all four are needed
            // to make the parents.
            picks[k] = grandparents->Get(ListOf(k), u32(grandparentIndex[k]));
            all = picks[k] && picks[k]->description;
        }
        KinDescription* kin = Current();
        if (!all || !kin) {
            state = kIdle;
            break;
        }
        // The parents must exist before the child, which is made from them. The last argument is
        // the sex: 1 for the father, 0 for the mother and the player's choice for the child.
        KinGenetics::MakeChild(*picks[0]->description, *picks[1]->description, father, 1);
        KinGenetics::MakeChild(*picks[2]->description, *picks[3]->description, mother, 0);
        // The child starts as a copy of the current description and is written back whole, once it
        // has been made.
        KinDescription child = *kin;
        KinGenetics::MakeChild(father, mother, child, childMale);
        *kin = child;
        state = kBuildFather;
        PostJob();
        break;
    }
    case kBuildFather:
    case kBuildMother: {
        // Until the job is done, the parent's body belongs to the worker and must not be touched
        // here.
        if (!WaitForJob())
            break;
        const u32 parent = state == kBuildFather ? 0 : 1;
        MakePortrait(parent);
        // The portrait has been taken, so the body is dropped before the next job is posted.
        parentBody.reset();
        // Parent 0 has pictures 0 and 1, parent 1 has 2 and 3. The -1 settles each on its chosen
        // grandparent after the shuffling in `Render`.
        ShowGrandparent(parent * 2, -1);
        ShowGrandparent(parent * 2 + 1, -1);
        // The state moves on before the post, since the job chooses its work by it.
        state = state == kBuildFather ? kBuildMother : kFinishChild;
        PostJob();
        break;
    }
    case kFinishChild:
        if (WaitForJob())
            state = kDone;
        break;
    case kDone:
        // Only a finished generation sets the bit, so that a return to this screen finds the
        // slot's child ready.
        SetSlotBit(true);
        if (mScreen)
            mScreen->ResetUsedPreviewFades();
        CallRoot("cgeEnableDone");
        flags &= ~kReturned;
        StartSound(false);
        state = kIdle;
        CallRoot("cgeGenerateEnd");
        break;
    default: break;
    }
}

void CGETarget::Render(ERenderDevice* renderer)
{
    // The marker is made by `Init`, so nothing is drawn or shuffled before the movie has asked for
    // it.
    if (!marker)
        return;
    // The father's parents are settled by now, so only the mother's keep changing from frame to
    // frame.
    if (state == kBuildMother) {
        ShowGrandparent(2, s32(Draw() % kDraws));
        ShowGrandparent(3, s32(Draw() % kDraws));
    } else if (state == kBuildFather || state == kGenerate) {
        for (u32 k = 0; k < kPictures; ++k)
            ShowGrandparent(k, s32(Draw() % kDraws));
    } else if (state == kFinishChild && renderer) {
        // While the child is being finished the pictures stand still, and the marker is drawn
        // above the child's spot under its own light.
        ELightBlock lights;
        markerLight.ToLightBlock(&lights);
        renderer->SetLights(&lights);
        marker->Draw(renderer);
    }
}

// ---- The background job -------------------------------------------------------------------------------------

void CGETarget::PostJob()
{
    // The flag is cleared before the post. Cleared afterwards, it could wipe out the report of a
    // job that had already finished, and `Update` would wait for ever.
    mJobDone.store(false, std::memory_order_release);
    // The job gets this screen as a plain number and holds no claim on it, which is why the
    // destructor flushes the worker.
    if (gBackgroundWorker && gBackgroundWorker->PostCall1(&CGETarget::Job, reinterpret_cast<uintptr_t>(this)) == 1)
        return;
    ELog("genetics: the Background worker refused the job; it runs here\n");
    // Run here, the job sets the done flag before returning, so `Update` goes on just as it does
    // after a background run.
    RunJob();
}

void CGETarget::Job(uintptr_t self) { reinterpret_cast<CGETarget*>(self)->RunJob(); }

void CGETarget::RunJob()
{
    // The state is steady while a job runs, as far as `Update` goes: it moves on only after the
    // done flag is seen.
    if (state == kBuildFather || state == kBuildMother) {
        KinDescription& parent = state == kBuildFather ? father : mother;
        // The old body is freed before the new one is made, so the two are not held at once.
        parentBody.reset();
        parentBody = std::make_unique<KinBody>();
        parentBody->BuildFromDescription(&parent, 1);
        parentBody->CreatePages(kParentNames[state == kBuildFather ? 0 : 1]);
        parentBody->ApplyAllPartSettings();
        parentBody->SetSkinTexture();
    } else if (state == kFinishChild) {
        // The editor's listeners are the Application thread's too: the post holds the UI host's lock.
        JotViewer* host = JotViewer::Get();
        if (host)
            host->GetLock().Lock();
        if (KinDescription* kin = Current()) {
            // The sex is written before the copy is made, so the description that is posted
            // carries it.
            kin->isMale = childMale;
            const KinDescription copy = *kin;
            Post(CakEventInitKin(copy));
        }
        if (host)
            host->GetLock().Unlock();
    }
    // This comes last and on every path, even without a description, or `Update` would never leave
    // the state. With the release order, a thread that sees true through an acquiring load also
    // sees the body and description written above.
    mJobDone.store(true, std::memory_order_release);
}
