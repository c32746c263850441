// The genetics screen of create-a-character (screen 3, movie "CGE"): a new character's start.
//
// Four grandparents are drawn from the grandparent table (two lists: list 1 the grandfathers, list 0 the
// grandmothers), combined into a father and a mother, and those into the child, the description being
// edited. While the parents' bodies are built on the Background worker the grandparent pictures shuffle; then
// each parent is portrayed (128 x 128, 8 bits, the textures "parent_dad" and "parent_mom") and the child is
// handed to the editor. The player picks the child's gender (options 4 male and 6 female), regenerates or
// goes on. A marker spins over the child while it is being finished, and a looping sound plays during a
// generation.
//
// The generation runs 0 idle → 3 generate → 1 father's body → 2 mother's body → 4 child → 5 done → 0; a
// gender reset runs 0 → 4 → 5 → 0. Only one background job runs at a time; the Application thread waits
// 16 ms a frame on it and does not move on until the job reports done. A job the worker refuses runs on the
// calling thread, so that a generation never waits for a job that will not come.
//
// Owned by the create-a-character screen, which calls `Update` from its update and `Render` from its render
// while a genetics focus is current. Application thread only, but for the jobs.
#pragma once

#include <atomic>
#include <memory>

#include "body/kinlightset.h"
#include "description/kindescription.h"
#include "ui/cak/caksubscreen.h"

class BeaconModel;
class EAudioSample;
class ERShader;
class ERTexture;
class GrandparentTable;
class KinBody;
struct ESampleParameters;

class CGETarget : public CakSubScreen {
public:
    static constexpr u32 kPictures = 4;               // 0 father's father, 1 father's mother, 2 and 3 the mother's
    static constexpr u32 kGrandparentShaders[kPictures] = {0x52C90039, 0xD8DA95AF, 0xCBC05183, 0x41D3C415};
    static constexpr u32 kParentShaders[2] = {0x5422D29F, 0x28D0D32F};
    static constexpr u32 kBlankTexture = 0x04353B57;
    static constexpr u32 kGenerationSound = 0x2F127D7A;
    static constexpr u32 kSoundKind = 15;
    static constexpr u32 kDraws = 26;                 // grandparent draws are taken modulo this
    static constexpr s32 kPortraitSize = 128;
    static constexpr s32 kPortraitBits = 8;
    static constexpr u32 kWaitMilliseconds = 16;
    static constexpr const char* kTargetName = "CGETarget";
    // The names the movie's pictures go by: the parents' are their portraits' texture names.
    static constexpr const char* kParentNames[2] = {"parent_dad", "parent_mom"};
    static constexpr const char* kGrandparentPictureNames[kPictures] = {"CGE_grandparent0", "CGE_grandparent1",
                                                                         "CGE_grandparent2", "CGE_grandparent3"};

    // Flag bits: 0..3 picture k draws from list 1 (else list 0); these two.
    static constexpr u32 kMayRegenerate = 1u << 4;    // a gender highlight resets the child
    static constexpr u32 kReturned = 1u << 5;         // came back from the main screen: regenerating asks first
    static constexpr u32 kStartFlags = 0x1 | 0x4 | kMayRegenerate;

    enum State : s32 { kIdle = 0, kBuildFather = 1, kBuildMother = 2, kGenerate = 3, kFinishChild = 4, kDone = 5 };

    explicit CGETarget(CAKTarget* screen);
    ~CGETarget() override;

    char* GetVariable(const char* name) override;              // "CGE_exists": "loaded"
    void  SetVariable(const char* name, const char* value) override;   // "CGE_Init"
    void  Update() override;                                   // the generation's step
    void  Render(ERenderDevice* renderer) override;            // the shuffling pictures, the marker
    void  OnSubnav(s32 screen, s32 option, s32 change) override;   // the gender options 4 and 6
    void  Init();
    void  Generate();                                          // only while idle
    void  LoadPortraitTextures();                              // both grandparent lists'

    // Picture k's index i, wrapped into its list (below 0 the last, past the end the first); nothing for an
    // empty list.
    void  ChooseIndex(u32 picture, s32 index);
    // Picture k shows grandparent i of its list (-1: its stored index).
    void  ShowGrandparent(u32 picture, s32 index);
    u32   ListOf(u32 picture) const { return (flags >> picture) & 1u; }
    ERShader* GrandparentShader(u32 picture) const { return picture < kPictures ? mGrandparentShaders[picture] : nullptr; }
    ERShader* ParentShader(u32 parent) const { return parent < 2 ? mParentShaders[parent] : nullptr; }
    EAudioSample* GetSample() const { return mSample; }
    const ESampleParameters& GetSampleParameters() const { return *mSampleParameters; }
    bool  JobDone() const { return mJobDone.load(std::memory_order_acquire); }

    // Where the draws come from: the game's generator unless a test installs its own.
    static void SetRandomSource(u32 (*source)()) { sRandom = source; }

    std::unique_ptr<GrandparentTable> grandparents;
    s32            grandparentIndex[kPictures] = {0, 0, 0, 0};
    KinDescription father;
    KinDescription mother;
    u32            childMale = 1;
    std::unique_ptr<BeaconModel> marker;
    std::unique_ptr<KinBody>     parentBody;
    u32            flags = kStartFlags;
    KinLightSet    markerLight;
    s32            state = kIdle;

private:
    void ClearPicture(ERShader* shader);
    void ResetChild(u32 male);
    void MakePortrait(u32 parent);
    void PostJob();
    void RunJob();
    static void Job(uintptr_t self);
    bool WaitForJob();                                         // 16 ms, then the done flag
    void SetSlotBit(bool on);
    void StartSound(bool on);
    void CallRoot(const char* function) const;
    static u32 Draw();

    ERShader*          mGrandparentShaders[kPictures] = {};
    ERShader*          mParentShaders[2] = {};
    EAudioSample*      mSample = nullptr;
    std::unique_ptr<ESampleParameters> mSampleParameters;
    std::atomic<bool>  mJobDone{true};

    static u32 (*sRandom)();
};
