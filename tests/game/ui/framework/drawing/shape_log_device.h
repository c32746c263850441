// A render device that writes the calls shape drawing makes as short lines ("depth 1 1 0", "write 2 0 1",
// "strip 3 z 10", "lines 40 z 30", "rect", "quad z 0.5", "lights 3"), keeping the vertices of every strip and
// line draw, the last sprite quad and the last light block ("texture" or "no texture" for stage binds, "pass" for
// a pass state), so a test reads the sequence as the rules state it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/e_rendercommand.h"
#include "graphics/e_renderdevice.h"

class ShapeLogDevice : public ERenderDevice {
public:
    void SetDepthState(u8 enable, u8 compare, u8 writeDisable) override
    {
        Add("depth %u %u %u", enable, compare, writeDisable);
    }
    void SetBlendMode(u8 writeMask, u8 mode, u8 destinationAlpha) override
    {
        Add("write %u %u %u", writeMask, mode, destinationAlpha);
    }
    void DrawVertexStrip(const void* vertices, u32 count) override
    {
        const auto* v = static_cast<const ERenderVertex*>(vertices);
        strips.emplace_back(v, v + count);
        Add("strip %u z %g", count, double(v[0].position[2]));
    }
    void DrawVertexLines(const void* vertices, u32 count) override
    {
        const auto* v = static_cast<const ERenderVertex*>(vertices);
        lines.emplace_back(v, v + count);
        Add("lines %u z %g", count, double(v[0].position[2]));
    }
    void DrawRect(const f32* corner0, const f32* corner1, const f32*, const f32*, const f32* colour,
                  f32 depth) override
    {
        for (u32 i = 0; i < 2; ++i)
            quad[i] = corner0[i], quad[2 + i] = corner1[i];
        for (u32 i = 0; i < 4; ++i)
            quadColour[i] = colour[i];
        Add("rect z %g", double(depth));
    }
    void SetLights(const ELightBlock* block) override
    {
        if (block)
            lights = *block;
        Add("lights %d", block ? block->count : -1);
    }
    void SetViewport(const f32*) override { Add("viewport"); }
    void SetTexture(ETexture* texture, u32 stage) override
    {
        Add(texture ? "texture" : "no texture");
        if (stage == 0)
            bound = texture;
    }
    void SetPassState(const EShaderPass* pass, u32) override { Add(pass ? "pass" : "no pass"); }

    // The lines that start with one of the given words, in order.
    std::vector<std::string> Only(const std::vector<std::string>& words) const
    {
        std::vector<std::string> out;
        for (const std::string& line : log)
            for (const std::string& w : words)
                if (line.rfind(w, 0) == 0) {
                    out.push_back(line);
                    break;
                }
        return out;
    }

    std::vector<std::string>                log;
    std::vector<std::vector<ERenderVertex>> strips;
    std::vector<std::vector<ERenderVertex>> lines;
    f32                                     quad[4] = {};
    f32                                     quadColour[4] = {};
    ELightBlock                             lights{};
    ETexture*                               bound = nullptr;   // stage 0's last texture

private:
    template <typename... Args> void Add(const char* format, Args... args)
    {
        char text[64];
        std::snprintf(text, sizeof text, format, unsigned(args)...);
        log.emplace_back(text);
    }
    void Add(const char* text) { log.emplace_back(text); }
    void Add(const char* format, u32 count, double z)
    {
        char text[64];
        std::snprintf(text, sizeof text, format, count, z);
        log.emplace_back(text);
    }
    void Add(const char* format, double z)
    {
        char text[64];
        std::snprintf(text, sizeof text, format, z);
        log.emplace_back(text);
    }
    void Add(const char* format, s32 count)
    {
        char text[64];
        std::snprintf(text, sizeof text, format, count);
        log.emplace_back(text);
    }
};
