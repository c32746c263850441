// The list of object types without value (see valuedtypes.h).
#include "simulator/objectdata/valuedtypes.h"

#include <algorithm>

namespace {
std::vector<u32>& UnvaluedTypeIds()
{
    static std::vector<u32> ids;
    return ids;
}
} // namespace

bool IsValuedTypeId(u32 typeId)
{
    const std::vector<u32>& ids = UnvaluedTypeIds();
    return std::find(ids.begin(), ids.end(), typeId) == ids.end();
}

void SetUnvaluedTypeIds(const std::vector<u32>& typeIds) { UnvaluedTypeIds() = typeIds; }
