// The System object: engine start-up and shutdown order, the frame semaphore and the frame clock.
#include "e_system.h"

#include "anim/e_ranim.h"
#include "audio/e_audiodevice.h"
#include "audio/e_rambientscore.h"
#include "audio/e_rsoundevent.h"
#include "data/e_movie.h"
#include "data/e_quickdata.h"
#include "data/e_rbinary.h"
#include "data/e_rcharacter.h"
#include "data/e_rdataset.h"
#include "data/e_rflash.h"
#include "data/e_rquilltreeset.h"
#include "effects/e_reffectsattachment.h"
#include "effects/e_reffectsemitter.h"
#include "effects/e_rparticle.h"
#include "e_application.h"
#include "effects/e_particles.h"
#include "graphics/e_renderer.h"
#include "input/e_cameradevice.h"
#include "input/e_controllermanager.h"
#include "font/e_rfont.h"
#include "io/e_filesystem.h"
#include "io/e_memorycard.h"
#include "io/e_tweakables.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "memory/e_arena.h"
#include "memory/e_heap.h"
#include "model/e_rmodel.h"
#include "resource/e_archivecopier.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourceset.h"
#include "resource/e_resourcesets.h"
#include "resource/e_resprefetch.h"
#include "scene/e_level.h"
#include "threads/e_backgroundworker.h"

ESystem* gSystem;

f32          ESystem::sIdentity[16];
f32          ESystem::sOrigins[4][4];

namespace {

// The sets in the order they are initialised at start-up; the audio system's sample set follows "models".
struct NamedSet {
    EResourceSet* set;
    const char*   name;
};
const NamedSet kSetsBeforeSamples[] = {
    {&gShaderSet, "shaders"}, {&gTextureSet, "textures"}, {&gAnimationSet, "animations"}, {&gModelSet, "models"},
};
const NamedSet kSetsAfterSamples[] = {
    {&gCharacterSet, "characters"},
    {&gDatasetSet, "datasets"},
    {&gQuickDataSet, "quickdatas"},
    {&gFlashSet, "flashes"},
    {&gEmitterSet, "emitters"},
    {&gEffectsAttachmentSet, "effectsAttachments"},
    {&gEffectsEmitterSet, "effectsEmitters"},
    {&gEffectsSequencerSet, "effectsSequencers"},
    {&gFontSet, "fonts"},
    {&gQuillTreeSetSet, "quilltreesets"},
    {&gAudioStreamSet, "audiostreams"},
    {&gMovieSet, "movies"},
    {&gBinarySet, "binaries"},
    {&gAmbientScoreSet, "ambientscores"},
    {&gSoundTrackDataSet, "soundtrackdatas"},
    {&gSoundEventSet, "soundevents"},
};

// The sets in the order they are shut down (the sample set after "datasets"). "emitters" and
// "quilltreesets" are left to their destructors.
EResourceSet* const kSetsShutdownFirst[] = {&gFlashSet, &gDatasetSet};
EResourceSet* const kSetsShutdownLast[] = {
    &gAudioStreamSet, &gQuickDataSet, &gBinarySet, &gMovieSet, &gAnimationSet, &gCharacterSet,
    &gModelSet, &gFontSet, &gShaderSet, &gTextureSet, &gAmbientScoreSet, &gSoundTrackDataSet,
    &gSoundEventSet, &gEffectsAttachmentSet, &gEffectsEmitterSet, &gEffectsSequencerSet,
};

f32 Clamp(f32 v, f32 hi) { return v > hi ? hi : v; }

void ConsolidateHeapsAndAdvanceEpoch()
{
    EHeap::ConsolidateAll();
    EHeap::AdvanceEpoch();
}

} // namespace

ESystem::ESystem()
    : mVariableStep(0), mResetAllowed(1), mFrameTimer{}, mBusyTimer{}, mCurrentLevel(nullptr), mHistory{},
      mHistoryStarted(false), mPostLoad(0)
{
    gSystem = this;
    ERenderer::sRequestFrameSemaphore = [] {
        if (gSystem)
            gSystem->HandFrameSemaphore();
    };
    // The prefetcher's sizes are the application's (its slots 10 and 9).
    EPrefetchBuffer::sApplicationBufferSize = [] {
        return gApplication ? gApplication->GetPrefetchBufferSize() : 0u;
    };
    EResourcePrefetcher::sApplicationStepSize = [] {
        return gApplication ? gApplication->GetPrefetchStepSize() : 0u;
    };
    mFrameSemaphore.Init(2, 0);
    for (int i = 0; i < 16; ++i)
        sIdentity[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    for (auto& origin : sOrigins) {
        origin[0] = origin[1] = origin[2] = 0.0f;
        origin[3] = 1.0f;
    }
    sFrameTimeMax30 = Clamp(sFrameTime, 1.0f / 30.0f);
    sFrameTimeMax20 = Clamp(sFrameTime, 0.05f);
    sFrameTimeMax15 = Clamp(sFrameTime, 1.0f / 15.0f);
    Register(this, 5);
}

ESystem::~ESystem()
{
    if (!IsShutDown())
        ShutdownAll();
    // The renderer hands this semaphore to the display at every present: a System that goes takes it back,
    // or a later present would signal freed memory.
    if (gRenderer && gRenderer->GetFrameSemaphore() == &mFrameSemaphore)
        gRenderer->SetFrameSemaphore(nullptr);
    mFrameSemaphore.Invalidate();
    if (gSystem == this)
        gSystem = nullptr;
}

void ESystem::Shutdown()
{
    if (gSystem == this)
        gSystem = nullptr;
}

int ESystem::InitSystem()
{
    ConsolidateHeapsAndAdvanceEpoch();
    if (!SetupHeaps())
        return 0;
    gTimer->Reset(&sClock);
    gTimer->Reset(&mFrameTimer);
    // Two frames may be begun before the first has been shown.
    mFrameSemaphore.Signal();
    mFrameSemaphore.Signal();
    return 1;
}

int ESystem::SetupHeaps()
{
    if (!InitFileSystem())
        return 0;
    if (!gRenderer || !gRenderer->InitGraphics())
        return 0;
    EPrefetchBuffer::Allocate();
    if (!RegisterResourceSets())
        return 0;
    EParticleManager::StartUp();
    if (!gControllerManager || !gControllerManager->Init())
        return 0;
    if (!gMemoryCard || gMemoryCard->Init() != 1)
        return 0;
    if (gAudioDevice)
        gAudioDevice->Init();
    EParticleSystem::InitSystems();
    ConsolidateHeapsAndAdvanceEpoch();
    // No camera driver on this console: the answer (0) changes nothing here.
    CameraDevice::Init(kVideo50Hz ? 50 : 60, 1, 0);
    return 1;
}

int ESystem::InitFileSystem()
{
    const int result = gFileSystem.Init(0x80000000u);
    EArchiveCopier::RegisterCopyDevice();
    return result;
}

int ESystem::RegisterResourceSets()
{
    // Every resource kind built above the resource system installs its set's reader (EKindSet::SetReader)
    // here, before any set can load.
    ERAnim::InstallReader();
    ERSoundEvent::InstallReaders();
    ERAmbientScore::InstallReader();
    ERDataset::InstallReader();
    ERQuillTreeSet::InstallReader();
    ERBinary::InstallReader();
    ERCharacter::InstallReader();
    ERFlash::InstallReader();
    REffectsAttachment::InstallReader();
    REffectsEmitter::InstallReaders();
    RParticle::InstallReader();
    ERShader::InstallReader();
    ERTexture::InstallReader();
    ERModel::InstallReader();
    ERQuickData::InstallReader();
    ERMovie::InstallReader();
    ERFont::InstallReader();
    ERLevel::InstallReader();
    gResourceLoader->Start();
    // An index file on the disc that cannot be used leaves every set without its resources: start-up
    // stops there, saying which file and why.
    for (u32 number = 0; number < EResourceLoader::kIndexFileCount; ++number)
        if (const char* problem = gResourceLoader->IndexProblem(number))
            OSFatal("%s", problem);
    if (gBackgroundWorker)
        gBackgroundWorker->Start();
    for (const NamedSet& entry : kSetsBeforeSamples)
        entry.set->Init(entry.name);
    if (gSampleSet)
        gSampleSet->Init("samples");
    for (const NamedSet& entry : kSetsAfterSamples)
        entry.set->Init(entry.name);
    gResourcePrefetcher->Start();
    return 1;
}

void ESystem::ShutdownResourceSets()
{
    CameraDevice::Shutdown();
    gResourcePrefetcher->Stop();
    for (EResourceSet* set : kSetsShutdownFirst)
        set->Shutdown();
    if (gSampleSet)
        gSampleSet->Shutdown();
    for (EResourceSet* set : kSetsShutdownLast)
        set->Shutdown();
    if (gBackgroundWorker)   // Stop clears the pointer
        gBackgroundWorker->Stop();
    gResourceLoader->Stop();
}

void ESystem::Shutdown(int full)
{
    if (gControllerManager)
        gControllerManager->Shutdown();
    if (gAudioDevice)
        gAudioDevice->Shutdown();
    EParticleManager::ShutDown();
    ShutdownResourceSets();
    if (full)
        FinalShutdown();
}

void ESystem::BeginMovie()
{
    CameraDevice::Suspend();
    gResourceLoader->Pause();
}

void ESystem::EndMovie()
{
    gResourceLoader->Resume();
    CameraDevice::Resume();
}

void ESystem::FrameBegin()
{
    mFrameSemaphore.Wait(-1);
    gTimer->Reset(&mBusyTimer);
    sFrameParity ^= 1;
    ++sFrameCount;

    f32 dt = gTimer->Elapsed(&mFrameTimer);
    gTimer->Reset(&mFrameTimer);
    sTotalTime += dt;

    f32 nominal = sNominalFrameTime;
    f32 basis = dt;
    if (mVariableStep)
        basis = sBusyTime[0] > sBusyTime[1] ? sBusyTime[0] : sBusyTime[1];
    s32 steps = s32(basis / nominal + 0.5f);
    if (steps < 1)
        steps = 1;
    if (steps > 15)
        steps = 15;
    sFrameSteps = steps;
    sTotalSteps += steps;

    if (!mVariableStep) {
        sFrameTime = f32(steps) * nominal;
    } else {
        f32 d = dt < nominal ? nominal : dt > 15.0f * nominal ? 15.0f * nominal : dt;
        if (!mHistoryStarted) {
            mHistory[0] = mHistory[1] = nominal;
            mHistoryStarted = true;
        }
        sFrameTime = (d + mHistory[0] + mHistory[1]) / 3.0f;
        mHistory[1] = mHistory[0];
        mHistory[0] = d;
    }
    sFrameTimeMax30 = Clamp(sFrameTime, 1.0f / 30.0f);
    sFrameTimeMax20 = Clamp(sFrameTime, 0.05f);
    sFrameTimeMax15 = Clamp(sFrameTime, 1.0f / 15.0f);
    sFrameRate = sFrameTime != 0.0f ? 1.0f / sFrameTime : 0.0f;
    sAnimTimeStep = sFrameTime;
    sParticleTimeStep = sFrameTime;
    sRealFrameDelta = dt;

    gFrameArenas.Flip();
    if (gControllerManager)
        gControllerManager->Update();
    CameraDevice::Tick(nominal);
    if (gRenderer)
        gRenderer->BeginFrame();
    gTweakables.Poll();
    // Particles draw from a fresh random table every frame; the finished emitters of the level's systems
    // age out and are released.
    EParticleManager::Get()->RefreshRandomTable();
    EParticleSystem::UpdateFrameSystems(sFrameTime);
    if (gBackgroundWorker)
        gBackgroundWorker->FrameHook();
    gResourceLoader->FrameHook();
}

void ESystem::FrameEnd()
{
    if (gRenderer) {
        gRenderer->DrawStatsOverlay();
        gRenderer->EndFrame();
    }
    sBusyTime[2] = sBusyTime[1];
    sBusyTime[1] = sBusyTime[0];
    sBusyTime[0] = gTimer->Elapsed(&mBusyTimer);
}

void ESystem::Idle()
{
    // The idle thread never works again: it sleeps on a queue of its own that nothing wakes, and the OS
    // runs the interrupts while no thread is ready. Waiting for interrupts instead, it was woken after every
    // one (the disc monitor's alarm, the retrace, the audio DMA) only to wait again at once, and each of
    // those wake-ups was a switch of threads.
    static OSThreadQueue never;
    OSInitThreadQueue(&never);
    for (;;)
        OSSleepThread(&never);
}

void ESystem::HandFrameSemaphore()
{
    if (gRenderer)
        gRenderer->SetFrameSemaphore(&mFrameSemaphore);
}

s32 ESystem::GetStepsOrOne() { return gSystem && gSystem->mVariableStep ? sFrameSteps : 1; }

void ESystem::ReleaseLevel(void* level)
{
    if (mCurrentLevel == level)
        mCurrentLevel = nullptr;
}

namespace {
void Describe(EMemoryRegionInfo* out, const char* name, u32 flag)
{
    out->name = name;
    out->flag = flag;
    out->word2 = out->word3 = out->size = 0;
}
} // namespace

void ESystem::DescribeDmaPages(EMemoryRegionInfo* out) { Describe(out, "DMA Pages", 1); }
void ESystem::DescribeSystemHeap(EMemoryRegionInfo* out) { Describe(out, "System Heap", 1); }
void ESystem::DescribeDmaRing(EMemoryRegionInfo* out) { Describe(out, "DMA Ring", 0); }
void ESystem::DescribeTextureRing(EMemoryRegionInfo* out) { Describe(out, "Texture Ring", 0); }
void ESystem::DescribeMatrixRing(EMemoryRegionInfo* out) { Describe(out, "Matrix Ring", 0); }
