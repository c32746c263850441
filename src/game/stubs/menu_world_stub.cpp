// Stand-in placement questions (see stubs/menu_world_stub.h).
#include "stubs/menu_world_stub.h"

namespace PersonRouting {

// Answers two placement questions from preset flags. Each question is recorded before the answer
// is given, so refused points are listed too, and neither the point nor the object affects the
// answer.
bool sCanQuery = true;
ERing<PlacementQuestion> sQueries;

bool CanQueryAt(WorldObjectImpl* person, s16 fineX, s16 fineY, s32 level)
{
    sQueries.push_back({person, fineX, fineY, level});
    return sCanQuery;
}

} // namespace PersonRouting

namespace ObjectPlacement {

bool sAccepts = true;
ERing<PlacementQuestion> sQuestions;

bool Accepts(WorldObjectImpl* object, s16 fineX, s16 fineY, s32 level)
{
    sQuestions.push_back({object, fineX, fineY, level});
    return sAccepts;
}

} // namespace ObjectPlacement
