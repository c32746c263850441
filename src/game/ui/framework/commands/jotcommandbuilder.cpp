/*
 * Turns changes to screen elements into tag texts and hands each finished text to the root movie.
 * On the composed path a Begin opens the member text, the setters append to it through
 * AppendTagged, and End closes, sends and frees it; a non-null data pointer is what marks a
 * command as open. The one-shot methods format a payload first, and SendOneShot frames it in a
 * temporary builder. Both paths meet in Send, while SetFocus passes a plain screen name to the
 * host itself and needs a name source to have been set beforehand.
 */
#include "ui/framework/commands/jotcommandbuilder.h"

#include <cstdio>
#include <cstring>

#include "ui/framework/host/jotviewer.h"

namespace {

JotCommandBuilder::ScreenNameSource gScreenNames = nullptr;

// Sized for the longest "%f" of a float: a sign, 39 digits, the point, 6 decimals and the
// terminator make exactly 48 bytes.
constexpr u32 kNumberBytes = 48;
constexpr u32 kScreenNameBytes = 64;

// Only the low byte counts, so callers may pass a whole RGBA value. The division rounds down: 255
// gives 100, 128 gives 50, and 1 or 2 give 0.
u32 AlphaPercent(u32 alpha) { return (alpha & 0xFFu) * 100u / 255u; }

void Send(const char* verb, const char* text)
{
    if (JotViewer* host = JotViewer::Get())
        host->CallMovieFunction(JotCommandBuilder::kFunction, nullptr, nullptr, 2, verb, text);
}

// "0x" and six lower-case hexadecimal digits of the low 24 bits.
void FormatColor(u32 rgb, char* out)
{
    // The mask is needed because the format's 6 is a minimum width: a value with bits above the
    // low 24 would print more digits.
    std::snprintf(out, kNumberBytes, "0x%6.6x", rgb & 0xFFFFFFu);
}

// `id` must not be null; an empty one counts as having no digit. A name that itself starts with 0
// or 1 is taken as already carrying the player's digit.
bool HasDigit(const char* id) { return id[0] == '0' || id[0] == '1'; }

} // namespace

// ---- The growing text -----------------------------------------------------------------------------------

JotCommandBuilder::Text::~Text() { Free(); }

void JotCommandBuilder::Text::Open()
{
    Free();
    data = new char[kGrowStep];
    data[0] = 0;
    capacity = kGrowStep;
    length = 0;
}

void JotCommandBuilder::Text::Append(const char* piece)
{
    if (!data || !piece)
        return;
    const u32 add = u32(std::strlen(piece));
    u32 needed = capacity;
    // The extra 1 is the terminator. At length 4090, a piece of 10 needs 4101 bytes, so the
    // capacity goes from 4096 to 8192.
    while (length + add + 1 > needed)
        needed += kGrowStep;
    if (needed != capacity) {
        // The old buffer is deleted before `piece` is copied, so `piece` must not point into this
        // text.
        char* grown = new char[needed];
        std::memcpy(grown, data, length + 1);
        delete[] data;
        data = grown;
        capacity = needed;
    }
    std::memcpy(data + length, piece, add + 1);
    length += add;
}

void JotCommandBuilder::Text::Free()
{
    // Resetting the fields makes a second Free harmless and turns IsOpen false.
    delete[] data;
    data = nullptr;
    capacity = 0;
    length = 0;
}

// ---- Composed commands ------------------------------------------------------------------------------------

void JotCommandBuilder::SetScreenNameSource(ScreenNameSource source) { gScreenNames = source; }

JotCommandBuilder::~JotCommandBuilder() = default;

void JotCommandBuilder::Append(const char* piece) { mText.Append(piece); }

void JotCommandBuilder::AppendTagged(const char* open, const char* value, const char* close)
{
    // This test is what makes the property setters do nothing on an idle builder. A null value
    // still produces the element, with nothing between its tags.
    if (!IsOpen())
        return;
    Append(open);
    Append(value ? value : "");
    Append(close);
}

void JotCommandBuilder::AppendNumber(const char* open, s32 value, const char* close)
{
    char number[kNumberBytes];
    std::snprintf(number, sizeof number, "%d", value);
    AppendTagged(open, number, close);
}

void JotCommandBuilder::AppendId(const char* id, u32 player, bool alwaysDigit)
{
    if (!id)
        id = "";
    const char digit[2] = {player != 0 ? '1' : '0', 0};
    Append("<id>");
    // For player 1 and the id "0title", a composed command keeps "0title", while a one-shot writes
    // "10title". Any player other than 0 gets the digit 1.
    if (alwaysDigit || !HasDigit(id))
        Append(digit);
    Append(id);
    Append("</id>");
}

void JotCommandBuilder::BeginReflow()
{
    if (IsOpen())
        return;
    // Must come before the first Append, which drops its piece while there is no buffer.
    mText.Open();
    Append("<reflow>");
}

void JotCommandBuilder::BeginTween(const char* id, s32 duration, s32 method, const char* callback, u32 player)
{
    if (IsOpen())
        return;
    mText.Open();
    Append("<tween>");
    AppendId(id, player, false);
    AppendNumber("<dur>", duration, "</dur>");
    AppendNumber("<method>", method, "</method>");
    if (!callback)
        callback = "";
    Append("<cb>");
    // The digit is written even without a callback: null for player 0 gives "<cb>0</cb>".
    if (!HasDigit(callback))
        Append(player != 0 ? "1" : "0");
    Append(callback);
    Append("</cb>");
}

// The builder does not record which Begin opened the text, so the caller must pair EndReflow with
// BeginReflow and EndTween with BeginTween.
void JotCommandBuilder::End(const char* closing, const char* verb)
{
    if (!IsOpen())
        return;
    Append(closing);
    Send(verb, mText.data);
    mText.Free();
}

void JotCommandBuilder::EndReflow() { End("</reflow>", "Reflow"); }
void JotCommandBuilder::EndTween() { End("</tween>", "Tween"); }

void JotCommandBuilder::AddId(const char* id, u32 player)
{
    if (IsOpen())
        AppendId(id, player, false);
}

void JotCommandBuilder::SetX(s32 x) { AppendNumber("<x>", x, "</x>"); }
void JotCommandBuilder::SetY(s32 y) { AppendNumber("<y>", y, "</y>"); }
void JotCommandBuilder::SetZ(s32 z) { AppendNumber("<z>", z, "</z>"); }
void JotCommandBuilder::SetHeight(s32 height) { AppendNumber("<h>", height, "</h>"); }
void JotCommandBuilder::SetWidth(s32 width) { AppendNumber("<w>", width, "</w>"); }
void JotCommandBuilder::SetFont(s32 font) { AppendNumber("<fnt>", font, "</fnt>"); }

void JotCommandBuilder::SetXScale(f32 factor)
{
    char number[kNumberBytes];
    // A factor of 0.5 is written as "50.000000".
    std::snprintf(number, sizeof number, "%f", double(factor * 100.0f));
    AppendTagged("<xs>", number, "</xs>");
}

void JotCommandBuilder::SetYScale(f32 factor)
{
    char number[kNumberBytes];
    std::snprintf(number, sizeof number, "%f", double(factor * 100.0f));
    AppendTagged("<ys>", number, "</ys>");
}

void JotCommandBuilder::SetRotation(f32 degrees)
{
    char number[kNumberBytes];
    std::snprintf(number, sizeof number, "%0.1f", double(degrees));
    AppendTagged("<rot>", number, "</rot>");
}

void JotCommandBuilder::SetVisible(bool visible) { AppendTagged("<vis>", visible ? "1" : "0", "</vis>"); }
void JotCommandBuilder::SetAlpha(u32 alpha) { AppendNumber("<alpha>", s32(AlphaPercent(alpha)), "</alpha>"); }
void JotCommandBuilder::SetStringVar(const char* textName) { AppendTagged("<strvar>", textName, "</strvar>"); }

void JotCommandBuilder::SetColor(u32 rgb)
{
    char colour[kNumberBytes];
    FormatColor(rgb, colour);
    AppendTagged("<clr>", colour, "</clr>");
}

void JotCommandBuilder::SetColorAlpha(u32 rgba)
{
    // 0x11223380 becomes the colour "0x112233" and, from its low byte 128, an alpha of 50.
    SetColor(rgba >> 8);
    SetAlpha(rgba & 0xFFu);
}

void JotCommandBuilder::SetMovieAnimation(const char* label) { AppendTagged("<swfAnim>", label, "</swfAnim>"); }
void JotCommandBuilder::SetMovieFunction(const char* fileName) { AppendTagged("<swffn>", fileName, "</swffn>"); }

// ---- One-shot commands -------------------------------------------------------------------------------------

void JotCommandBuilder::SendOneShot(const char* id, u32 player, const char* payload)
{
    // All the Reflow methods below pass through here, so this one test blocks them while a command
    // is open.
    if (IsOpen())
        return;
    // Built in a scratch text of its own: the builder stays idle.
    JotCommandBuilder shot;
    shot.mText.Open();
    shot.Append("<reflow>");
    shot.AppendId(id, player, true);
    shot.Append(payload);
    shot.Append("</reflow>");
    // The scratch text is still owned by `shot` and is freed when it goes out of scope, after the
    // call.
    Send("Reflow", shot.mText.data);
}

void JotCommandBuilder::ReflowSize(const char* id, s32 height, s32 width, u32 player)
{
    char payload[2 * kNumberBytes];
    std::snprintf(payload, sizeof payload, "<h>%d</h><w>%d</w>", height, width);
    SendOneShot(id, player, payload);
}

void JotCommandBuilder::ReflowPosition(const char* id, s32 x, s32 y, u32 player)
{
    char payload[2 * kNumberBytes];
    std::snprintf(payload, sizeof payload, "<x>%d</x><y>%d</y>", x, y);
    SendOneShot(id, player, payload);
}

void JotCommandBuilder::ReflowDepth(const char* id, s32 z, u32 player)
{
    char payload[kNumberBytes];
    std::snprintf(payload, sizeof payload, "<z>%d</z>", z);
    SendOneShot(id, player, payload);
}

void JotCommandBuilder::ReflowVisible(const char* id, s32 visible, u32 player)
{
    // The number is written as given, not reduced to 0 or 1 as in SetVisible.
    char payload[kNumberBytes];
    std::snprintf(payload, sizeof payload, "<vis>%d</vis>", visible);
    SendOneShot(id, player, payload);
}

void JotCommandBuilder::ReflowAlpha(const char* id, u32 alpha, u32 player)
{
    char payload[kNumberBytes];
    std::snprintf(payload, sizeof payload, "<alpha>%u</alpha>", AlphaPercent(alpha));
    SendOneShot(id, player, payload);
}

void JotCommandBuilder::ReflowColor(const char* id, u32 rgba, u32 player)
{
    char colour[kNumberBytes];
    FormatColor(rgba >> 8, colour);
    char payload[3 * kNumberBytes];
    std::snprintf(payload, sizeof payload, "<clr>%s</clr><alpha>%u</alpha>", colour, AlphaPercent(rgba));
    SendOneShot(id, player, payload);
}

void JotCommandBuilder::ReflowFont(const char* id, s32 font, u32 player)
{
    char payload[kNumberBytes];
    std::snprintf(payload, sizeof payload, "<fnt>%d</fnt>", font);
    SendOneShot(id, player, payload);
}

// The texts of any length: framed piece by piece.
void JotCommandBuilder::ReflowStringVar(const char* id, const char* textName, u32 player)
{
    // Held on the heap because the name has no length limit here. SendOneShot copies the payload
    // into its own text, and this one is freed on return.
    Text payload;
    payload.Open();
    payload.Append("<strvar>");
    payload.Append(textName ? textName : "");
    payload.Append("</strvar>");
    SendOneShot(id, player, payload.data);
}

void JotCommandBuilder::ReflowMovieAnimation(const char* id, const char* label, u32 player)
{
    Text payload;
    payload.Open();
    payload.Append("<swfAnim>");
    payload.Append(label ? label : "");
    payload.Append("</swfAnim>");
    SendOneShot(id, player, payload.data);
}

void JotCommandBuilder::ReflowMovieFunction(const char* id, const char* fileName, u32 player)
{
    Text payload;
    payload.Open();
    payload.Append("<swffn>");
    payload.Append(fileName ? fileName : "");
    payload.Append("</swffn>");
    SendOneShot(id, player, payload.data);
}

void JotCommandBuilder::SetFocus(s32 screenId)
{
    if (IsOpen() || !gScreenNames)
        return;
    char name[kScreenNameBytes] = {};
    if (!gScreenNames(screenId, name, sizeof name) || name[0] == 0)
        return;
    // Guarantees a terminator even if the source filled all 64 bytes.
    name[sizeof name - 1] = 0;
    if (JotViewer* host = JotViewer::Get())
        host->CallMovieFunction(kFunction, nullptr, nullptr, 2, "SetFocus", name);
}
