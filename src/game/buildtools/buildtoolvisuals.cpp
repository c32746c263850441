// What the build tools' cursor visuals share (see buildtools/buildtoolvisuals.h).
#include "buildtools/buildtoolvisuals.h"

#include "interactors/cursorvisuals.h"
#include "interactors/interactormanager.h"
#include "math/e_matrix.h"

void BuildToolVisuals::Attach(const Interactor* tool, std::initializer_list<u32> models)
{
    CursorVisuals* visuals = InteractorManager::Instance()->GetCursorVisuals();
    // The models are added only if AddSet reports success, so a refused set doesn't get them a
    // second time.
    if (visuals && visuals->AddSet(tool))
        for (u32 id : models)
            visuals->AddModelTo(tool, id);
}

void BuildToolVisuals::Detach(const Interactor* tool)
{
    if (CursorVisuals* visuals = InteractorManager::Instance()->GetCursorVisuals())
        visuals->RemoveSet(tool);
}

void BuildToolVisuals::DrawModel(CursorVisuals* visuals, const Interactor* tool, u32 model, const f32 at[3],
                                 f32 turn, const f32 colour[3])
{
    EMatrix4 matrix;
    EMatrix4::SetRotationZ(matrix, turn);
    // The point goes into row 3, the translation, after the rotation is set. The model thus turns
    // about its own origin and is then moved to the point.
    matrix.At(3, 0) = at[0], matrix.At(3, 1) = at[1], matrix.At(3, 2) = at[2];
    visuals->DrawModel(tool, model, colour, matrix);
}
