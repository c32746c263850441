// Flow requests from game code (see ui/base/uiflowrequest.h).
#include "ui/base/uiflowrequest.h"

#include "ui/base/uiframework.h"

void UIRequestFlowChange(const char* flow)
{
    const UIFramework& framework = UIFrameworkCalls();
    if (framework.setRootVariable && flow)
        framework.setRootVariable("flowGoto", flow);
}
