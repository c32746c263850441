// Drawing marked-up text: a style's look for this frame, the passes of a word (outline, searchlight, drop
// shadow, the word) and the controller-button pictures (see ui/framework/text/jottextmarkup.h).
//
// Every animated value is a function of the engine clock (EClock::Now, one value all through a frame), the
// style's fields and the few state fields the style keeps (rotation start, effect start, the effect's bytes,
// the searchlight angle). Drawing parses and allocates nothing but a word's particle emitters, made at the
// first draw that finds their resources (jottextparticles.cpp).
#include <cmath>
#include <cstring>

#include "graphics/e_renderdevice.h"
#include "material/e_rshader.h"
#include "math/e_matrix.h"
#include "registry/sharedcolours.h"
#include "threads/e_frameclock.h"
#include "ui/framework/registries/uiinlineiconset.h"
#include "ui/framework/text/jottextfont.h"
#include "ui/framework/text/jottextmarkup.h"
#include "ui/framework/text/uitextfont.h"

namespace jottextdraw {

constexpr f32 kPi = 3.14159265358979f;
constexpr f32 kButtonAspect = 0.93333334f;
constexpr f32 kBlinkLow = 0.18f;
constexpr f32 kShadowOffset = 2.0f;
constexpr f32 kOutlineOffset = 2.5f;

// The transform a rock or rotate word found, put back by its restore style.
EMatrix4 gSavedTransform;

f32 Now() { return f32(EClock::Now()); }

bool ValidTimes(const f32 t[4])
{
    for (u32 i = 0; i < 4; ++i)
        if (t[i] == 0.0f || (i > 0 && t[i] <= t[i - 1]))
            return false;
    return true;
}

// The angle as the glyph effect carries it: angle x 32767 in signed 16 bits over its second and third bytes.
// A rock of up to 255 degrees and a turn of up to two pi reach past one radian: the field holds at its ends
// (-32768, 32767) rather than wrap into a turn the other way.
void SetAngle(EFontEffect& effect, f32 angle)
{
    const f32 scaled = angle * 32767.0f;
    const s32 field = std::isnan(scaled) ? 0 : scaled <= -32768.0f ? -32768 : scaled >= 32767.0f ? 32767 : s32(scaled);
    const u16 bits = u16(s16(field));
    effect.p2 = u8(bits >> 8);
    effect.p3 = u8(bits);
}

void Translate(EMatrix4* transform, f32 x, f32 y)
{
    transform->m[12] += x;
    transform->m[13] += y;
}

} // namespace jottextdraw

namespace jd = jottextdraw;

void JotTextStyle::Apply(EMatrix4* transform, const f32* multiply, const f32* add)
{
    JotTextFont* font = JotGetTextFont();
    if (!font)
        return;
    if (hasSize)
        font->SetSize(size);
    if (!enabled)
        return;
    const f32 now = jd::Now();
    if (hasColour) {
        f32 c[4] = {colour[0], colour[1], colour[2], colour[3]};
        if (multiply && add)
            c[3] = c[3] * multiply[3] + add[3];
        font->SetColour(c);
    }
    if (pulse && jd::ValidTimes(pulseTimes)) {
        const f32* t = pulseTimes;
        const f32 p = std::fmod(now, t[3]);
        if (p < t[0])
            font->SetSize(size);
        else if (p < t[1])
            font->SetSize(size - (p - t[0]) / (t[1] - t[0]) * (size - restSize));
        else if (p >= t[2])
            font->SetSize(restSize + (p - t[2]) / (t[3] - t[2]) * (size - restSize));
    }
    if (blink && jd::ValidTimes(blinkTimes)) {
        const f32* t = blinkTimes;
        const f32 p = std::fmod(now, t[3]);
        f32 c[4];
        std::memcpy(c, font->GetColour(), sizeof c);
        if (p >= t[0]) {
            if (p < t[1])
                c[3] = 1.0f - (p - t[0]) / (t[1] - t[0]) * (1.0f - jd::kBlinkLow);
            else if (p < t[2])
                c[3] = jd::kBlinkLow;
            else
                c[3] = (p - t[2]) / (t[3] - t[2]) * (1.0f - jd::kBlinkLow) + jd::kBlinkLow;
            font->SetColour(c);
        }
    }
    if (rotationMode != 0 && transform) {
        if (rotationStart == 0.0f)
            rotationStart = now;
        const f32 t = now - rotationStart;
        if (rotationMode >= 1 && rotationMode <= 3)
            jd::gSavedTransform = *transform;
        if (rotationMode == 1 || rotationMode == 2) {
            EFontEffect& effect = Effect();
            effect.kind = rotationMode == 1 ? 8 : 7;
            jd::SetAngle(effect, std::sin(t * rotationSpeed) * rotationAmount);
        } else if (rotationMode == 3) {
            EFontEffect& effect = Effect();
            const f32 duration = rotationSpeed;
            const f32 period = rotationAmount;
            const f32 q = period > 0.0f ? std::fmod(t, period) : 0.0f;
            if (duration > 0.0f && q < duration) {
                f32 angle = (0.5f - 0.5f * std::cos(q / duration * jd::kPi)) * 2.0f * jd::kPi;
                if (std::fmod(t, 2.0f * period) >= period)
                    angle = 2.0f * jd::kPi - angle;   // every other period turns back
                effect.kind = 7;
                jd::SetAngle(effect, angle);
            } else {
                effect.kind = 0;
                effect.p2 = effect.p3 = 0;
            }
        } else if (rotationMode == 4) {
            *transform = jd::gSavedTransform;
        }
    }
    if (!glyphEffect)
        return;
    EFontEffect& e = *glyphEffect;
    const u32 length = owner && owner->text && owner->text[0] ? owner->TextLength() : 1;
    switch (e.kind) {
    case 1:   // jitter: a new pattern C times a second
        if (e.p3 != 0 && now - effectStart > 1.0f / f32(e.p3)) {
            effectStart = now;
            e.p1 = u8(s32(std::fmod(now, 1.0f) * 256.0f));
        }
        break;
    case 2:   // wave
        e.p1 = u8(s32(std::fmod((now - effectStart) * 560.0f, 256.0f)));
        break;
    case 3: {   // bulge: to and fro over the word at 15 glyphs a second
        const s32 n = s32((now - effectStart) * 15.0f);
        s32 m = n % s32(2 * length);
        if (m > s32(length) - 1)
            m = s32(2 * length) - (m + 1);
        e.p3 = u8(m < 127 ? m : 127);
        break;
    }
    case 4: {   // tipsy: the frame counter
        const u32 v = u32(s32((now - effectStart) * 60.0f));
        e.p2 = u8(v);
        e.p3 = u8(v >> 8);
        break;
    }
    case 5: {   // reveal: glyph by glyph, then a pause, then again
        s32 n = s32((now - effectStart) * 5.0f * f32(e.p1) / 128.0f);
        if (n >= s32(length) + s32(e.p2)) {
            effectStart = now;
            n = 0;
        }
        e.p3 = u8(n < 127 ? n : 127);
        break;
    }
    default:
        break;
    }
}

void JotTextRun::Draw(ERenderDevice* device, EMatrix4* transform, const f32* multiply, const f32* add)
{
    JotTextFont* font = JotGetTextFont();
    if (!font || !transform || !text)
        return;
    const EVector2 position{centreX, centreY};
    u32 placement = 1;
    const EFontEffect* effect = nullptr;
    bool restoreTookColour = false;
    if (style && restore) {
        if (style->hasColour || style->blink) {
            std::memcpy(restore->colour, font->GetColour(), sizeof restore->colour);
            restore->hasColour = true;
            restoreTookColour = true;
        }
        style->Apply(transform, multiply, add);
        if (style->hasParticles)
            style->DrawParticles(device, transform, centreX, centreY, width, height, multiply ? multiply[3] : 1.0f,
                                 add ? add[3] : 0.0f);
        if (style->rotationMode == 2 || style->rotationMode == 3)
            placement = 0;
        effect = style->glyphEffect;
    }

    f32 saved[4];
    std::memcpy(saved, font->GetColour(), sizeof saved);
    if (style && style->outline) {
        static const EFontEffect kOutline{6, 0, 0, 0};
        const f32 c[4] = {style->outlineColour[0], style->outlineColour[1], style->outlineColour[2], saved[3]};
        font->SetColour(c);
        font->DrawCentred(device, text, position, *transform, placement, &kOutline);
        font->DrawCentred(device, text, EVector2{position.x + jd::kOutlineOffset, position.y}, *transform, placement,
                          &kOutline);
        font->SetColour(saved);
    }
    if (style && style->searchlight) {
        const f32 a = style->searchlightAngle;
        const f32 vx = 2.0f * std::cos(a), vy = std::sin(a);
        const f32 c45 = std::cos(jd::kPi / 4.0f), s45 = std::sin(jd::kPi / 4.0f);
        const f32 x = vx * c45 - vy * s45, y = vx * s45 + vy * c45;
        const f32 length = std::sqrt(x * x + y * y);
        if (length > 0.0f)
            style->searchlightAngle += 4.0f * EFrameClock::sFrameTime / length;
        jd::Translate(transform, 2.0f * x, 2.0f * y);
        const f32 c[4] = {style->searchlightColour[0], style->searchlightColour[1], style->searchlightColour[2],
                          saved[3]};
        font->SetColour(c);
        font->DrawCentred(device, text, position, *transform, placement, effect);
        font->SetColour(saved);
        jd::Translate(transform, -2.0f * x, -2.0f * y);
    } else if (saved[0] > 0.5f && saved[1] > 0.5f && saved[2] > 0.5f) {
        // A light word gets a black copy behind it, down and to the right, at the word's own alpha.
        const f32 black[4] = {SharedColours::kBlack[0], SharedColours::kBlack[1], SharedColours::kBlack[2], saved[3]};
        font->SetColour(black);
        jd::Translate(transform, jd::kShadowOffset, jd::kShadowOffset);
        font->DrawCentred(device, text, position, *transform, placement, effect);
        jd::Translate(transform, -jd::kShadowOffset, -jd::kShadowOffset);
        font->SetColour(saved);
    }
    font->DrawCentred(device, text, position, *transform, placement, effect);

    if (style && restore) {
        restore->Apply(transform, multiply, add);
        if (restoreTookColour)
            font->SetColour(restore->colour);   // as taken: not through the multiplier and offset
    }
}

void JotButtonGlyphRun::Draw(ERenderDevice* device, EMatrix4* transform, const f32* multiply, const f32* add)
{
    JotTextFont* font = JotGetTextFont();
    ERShader* picture = static_cast<ERShader*>(UIInlineIconSet::GetIconTexture(u32(buttonIndex)));
    if (!font || !picture || !transform)
        return;
    if (style)
        style->Apply(transform, multiply, add);
    f32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (multiply && add)
        colour[3] = colour[3] * multiply[3] + add[3];
    f32 h = font->Measure(u"").y;
    const f32 least = UIInlineIconSet::GetIconMinSize(u32(buttonIndex));
    if (h < least)
        h = least;
    const f32 w = h / jd::kButtonAspect;
    if (device) {
        // The picture's corners: its centre through the whole transform, its extent through the linear part.
        const EMatrix4& m = *transform;
        const f32 px = centreX - spaceWidth / 2.0f, py = centreY;
        const f32 cx = px * m.m[0] + py * m.m[4] + m.m[12];
        const f32 cy = px * m.m[1] + py * m.m[5] + m.m[13];
        EMatrix4 screen;
        UIStageToScreen(screen);
        f32 low[2] = {1e30f, 1e30f}, high[2] = {-1e30f, -1e30f};
        for (u32 k = 0; k < 4; ++k) {
            const f32 qx = (k & 1) ? w / 2.0f : -w / 2.0f;
            const f32 qy = (k & 2) ? h / 2.0f : -h / 2.0f;
            const f32 sx = cx + qx * m.m[0] + qy * m.m[4];
            const f32 sy = cy + qx * m.m[1] + qy * m.m[5];
            const f32 ux = sx * screen.m[0] + sy * screen.m[4] + screen.m[12];
            const f32 uy = sx * screen.m[1] + sy * screen.m[5] + screen.m[13];
            low[0] = ux < low[0] ? ux : low[0];
            low[1] = uy < low[1] ? uy : low[1];
            high[0] = ux > high[0] ? ux : high[0];
            high[1] = uy > high[1] ? uy : high[1];
        }
        const f32 uv0[2] = {0.0f, 1.0f};
        const f32 uv1[2] = {1.0f, 0.0f};
        picture->ApplyPass(device);
        device->DrawRect(low, high, uv0, uv1, colour, 0.0f);
        font->Prepare();   // the font's pages are bound again for the next word
    }
    if (restore)
        restore->Apply(nullptr, multiply, add);
}

void JotTextMarkup::Draw(ERenderDevice* device, EMatrix4* transform, const f32* multiply, const f32* add)
{
    for (JotTextLine* line = lines; line; line = line->next)
        for (JotTextRun* run = line->runs; run; run = run->next)
            run->Draw(device, transform, multiply, add);
}
