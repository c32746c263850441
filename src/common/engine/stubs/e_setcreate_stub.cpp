// Stand-ins for the Create of the resource sets whose resource kinds are not built yet. Each makes nothing,
// so a load of such a set answers null. The work that builds a kind defines its set's Create with the kind
// and deletes the stand-in here.
#include "resource/e_resourcesets.h"

EResource* EShaderSet::Create(EStream*, u32, u32) { return nullptr; }            // ERShader
EResource* ETextureSet::Create(EStream*, u32, u32) { return nullptr; }           // ERTexture
EResource* EAnimationSet::Create(EStream*, u32, u32) { return nullptr; }         // ERAnim
EResource* EModelSet::Create(EStream*, u32, u32) { return nullptr; }             // ERModel
EResource* ECharacterSet::Create(EStream*, u32, u32) { return nullptr; }         // ERCharacter
EResource* EDatasetSet::Create(EStream*, u32, u32) { return nullptr; }           // ERDataset
EResource* EFlashSet::Create(EStream*, u32, u32) { return nullptr; }             // ERFlash
EResource* EEmitterSet::Create(EStream*, u32, u32) { return nullptr; }           // RParticle
EResource* EEffectsAttachmentSet::Create(EStream*, u32, u32) { return nullptr; } // REffectsAttachment
EResource* EEffectsEmitterSet::Create(EStream*, u32, u32) { return nullptr; }    // REffectsEmitter
EResource* EEffectsSequencerSet::Create(EStream*, u32, u32) { return nullptr; }  // REffectsSequencer
EResource* EFontSet::Create(EStream*, u32, u32) { return nullptr; }              // ERFont
EResource* EQuillTreeSetSet::Create(EStream*, u32, u32) { return nullptr; }      // ERQuillTreeSet
EResource* EBinarySet::Create(EStream*, u32, u32) { return nullptr; }            // ERBinary
EResource* EAmbientScoreSet::Create(EStream*, u32, u32) { return nullptr; }      // ERAmbientScore
EResource* ESoundTrackDataSet::Create(EStream*, u32, u32) { return nullptr; }    // ERSoundTrackData
EResource* ESoundEventSet::Create(EStream*, u32, u32) { return nullptr; }        // ERSoundEvent
