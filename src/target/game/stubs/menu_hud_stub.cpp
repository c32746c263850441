// Stand-in HUD action menu (see stubs/menu_hud_stub.h).
#include "stubs/menu_hud_stub.h"

// Turns each menu call into an Entry appended to one list, so calls shows how levels, items and
// the final open were interleaved. Make fills the fields common to all four calls, and AddMenuItem
// adds the action and flag. Text and action are copied, while object and icon stay plain pointers.
HUDTarget* gHUDTarget = nullptr;

namespace {

HUDTarget::Entry Make(HUDTarget::Call call, s32 player, WorldObjectImpl* object, const RefWString* text, u32 iconId,
                      ERShader* icon)
{
    HUDTarget::Entry entry;
    entry.call = call;
    entry.player = player;
    entry.object = object;
    // Popping and opening pass no text, which leaves the entry's string empty.
    if (text)
        entry.text.assign(text->CStr(), text->Length());
    entry.iconId = iconId;
    entry.iconResource = icon;
    return entry;
}

} // namespace

void HUDTarget::PushMenuLevel(s32 player, WorldObjectImpl* object, const RefWString& name, u32 iconId, ERShader* icon)
{
    calls.push_back(Make(Call::kPushLevel, player, object, &name, iconId, icon));
}

void HUDTarget::AddMenuItem(s32 player, WorldObjectImpl* object, const Action& action, const RefWString& text,
                            u32 iconId, ERShader* icon, u32, u32 flag)
{
    Entry entry = Make(Call::kAddItem, player, object, &text, iconId, icon);
    entry.action = action;
    entry.flag = flag;
    calls.push_back(entry);
}

void HUDTarget::PopMenuLevel(s32 player) { calls.push_back(Make(Call::kPopLevel, player, nullptr, nullptr, 0, nullptr)); }

void HUDTarget::OpenActionMenu(s32 player) { calls.push_back(Make(Call::kOpen, player, nullptr, nullptr, 0, nullptr)); }
