// Stand-in simulation objects and interpreter globals (see stubs/world_treeobject_stub.h).
#include "stubs/world_treeobject_stub.h"

u32 TreeInterruptFlag = 0;
u32 DialogPrimitiveMode = 0;

void TreeRunner::SetErrorCode(s16 code, s32 detail, const char* tableName)
{
    mErrorCode = code;
    mErrorDetail = detail;
    mErrorTable = tableName != nullptr ? tableName : "";
}

u32 WorldObjectImpl::TickTree(u32 tickCounter)
{
    ticks.push_back(tickCounter);
    return onTick ? onTick(*this, tickCounter) : 1;
}

void WorldObjectImpl::ReportTreeError() { ++treeErrorReports; }

void WorldObjectImpl::ReportTreeAssert() { ++treeAssertReports; }
