// Stand-in money text of the UI framework (see stubs/ui_money_stub.h).
#include "stubs/ui_money_stub.h"

#include "simulator/primitives/tokenexpansion.h"

void UIFormatMoney(s32 amount, FixedWString& out, u32 withSymbol)
{
    const TextTokenHooks& hooks = TextTokens::GetHooks();
    if (hooks.formatMoney) {
        hooks.formatMoney(amount, out, withSymbol);
        return;
    }
    out.Clear();
    out.AppendInt(amount);
}
