// A running player whose tests write action scripts in the movie source and run them as the first frame's
// script of a movie on level 0's root (a movie instance with a display list), through the interpreter.
//
// The push of the stream's values (0x96) and a probe (0x01) that notes the top of the stack (its type and
// text, and how many values the run holds above its base) get small handlers here; the host's Trace lines
// are kept. Include it only in test programs that link the player (`external_jot`).
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotDisplayList.h"
#include "JotMemoryPool.h"
#include "JotNativeHash.h"
#include "base/e_endian.h"
#include "jot_character_records.h"
#include "jot_movie_source.h"
#include "jot_test_host.h"
#include "movie/JotRelocate.h"
#include "sdk_memory.h"

namespace jotscript {

constexpr u8 kProbe = 0x01;

struct Noted {
    u32         type;        // 0: nothing above the base
    std::string text;
    u32         above;
};

struct Seen {
    std::vector<Noted>       probes;
    std::vector<std::string> traces;
};
inline Seen& TheSeen()
{
    static Seen seen;
    return seen;
}

inline void PushHandler(JotActionInterpreter& interpreter, JotActionInterpreter::LocalContextT& context)
{
    const u8* words = reinterpret_cast<const u8*>((reinterpret_cast<std::uintptr_t>(context.pc) + 3) & ~std::uintptr_t(3));
    const u32 count = EBE::Read32(words);
    const u8* items = static_cast<const u8*>(FromAddr32(EBE::Read32(words + 4)));
    context.pc = words + 8;
    for (u32 i = 0; i < count; ++i)
        interpreter.Push(static_cast<JotValue*>(FromAddr32(EBE::Read32(items + 4 * i))));
}

inline void ProbeHandler(JotActionInterpreter& interpreter, JotActionInterpreter::LocalContextT&)
{
    Noted noted{0, "", interpreter.Values().Count() - interpreter.StackBase()};
    if (noted.above) {
        JotValue* top = interpreter.Values().Top();
        noted.type = top->GetType();
        JotNativeString text;
        top->toString(text);
        noted.text = text.c_str();
    }
    TheSeen().probes.push_back(noted);
}

inline void HostTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char line[512];
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    TheSeen().traces.push_back(line);
}

class ScriptTest : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        TheSeen() = Seen();
        gJotCallbacks.Trace = HostTrace;
        JotActionInterpreter::SetHandler(0x96, PushHandler);
        JotActionInterpreter::SetHandler(kProbe, ProbeHandler);
        interpreter = JotGetInterpreter();
        level = static_cast<JotCIH*>(JotGetLevel(0));
        level->SetData(JotCharacterInst::Create(9));
        level->SetType(kJotTypeMovie);
        records = std::make_unique<jottest::CharacterRecords>();
    }
    void TearDown() override
    {
        Unload();
        JotActionInterpreter::SetHandler(0x96, nullptr);
        JotActionInterpreter::SetHandler(kProbe, nullptr);
        JotShutdown(0);
        records.reset();
        jottest::PlayerTest::TearDown();
    }

    // Runs `actions` (one action a line) as the first frame's script of a movie on the level's root. Every
    // movie run stays loaded until the case ends, so that functions defined by one script can be called by the
    // next.
    void Run(const std::string& actions)
    {
        jotsource::Parsed parsed;
        const std::string text = "movie\n  frame\n    actions\n" + actions + "\n    end\n  end\nend\n";
        std::string problem;
        ASSERT_TRUE(jotsource::Parse(text, &parsed, &problem)) << problem;
        Loaded loaded;
        loaded.files = jotsource::WriteMovie(parsed.source);
        loaded.size = u32(loaded.files.image.size());
        loaded.image = static_cast<u8*>(JotAlloc(loaded.size));
        std::memcpy(loaded.image, loaded.files.image.data(), loaded.size);
        const JotConstItems items{loaded.files.constFile.data(), u32(loaded.files.constFile.size()),
                                  loaded.files.at.itemTable};
        JotRelocateMovie(loaded.image, loaded.size, loaded.files.at.movieRecord, items, 1);
        movies.push_back(std::move(loaded));
        const Loaded& now = movies.back();
        interpreter->SetHostImage(now.image, now.size);
        interpreter->runStream(now.image + now.files.at.streams.at(0), level);
    }
    void Unload()
    {
        for (Loaded& loaded : movies) {
            JotUnrelocateMovie(loaded.image, loaded.size, loaded.files.at.movieRecord);
            JotFree(loaded.image);
        }
        movies.clear();
    }

public:
    // The probe after `actions`: the top's type and text.
    Noted Result(const std::string& actions)
    {
        TheSeen().probes.clear();
        Run(actions + "\nop 0x01");
        EXPECT_EQ(TheSeen().probes.size(), 1u) << actions;
        return TheSeen().probes.empty() ? Noted{0, "", 0} : TheSeen().probes.back();
    }

protected:

    JotValue* Member(JotValue* object, const char* name)
    {
        JotNativeHash* hash = object ? object->GetNativeHash() : nullptr;
        return hash ? hash->Lookup(JotNativeString(name)) : nullptr;
    }
    JotValue* Variable(const char* name) { return Member(level, name); }
    void      SetVariable(const char* name, JotValue* value) { level->GetNativeHash()->Set(JotNativeString(name), value); }

    JotCIH* PlaceSprite(s32 depth, const char* name)
    {
        const JotNativeString text(name);
        JotPlaceArgs args;
        args.depth = depth;
        args.character = records->Add(5);
        args.parent = level;
        args.name = &text;
        return JotPlace(*level->Data()->DisplayList(), nullptr, args);
    }

    JotActionInterpreter*                      interpreter = nullptr;
    JotCIH*                                    level = nullptr;
    std::unique_ptr<jottest::CharacterRecords> records;
    struct Loaded {
        jotmovie::MovieFiles files;
        u8*                  image = nullptr;
        u32                  size = 0;
    };
    std::vector<Loaded>                        movies;
};

// One script and what its last value should be: its type and text (numbers compared as floats).
struct Case {
    int         version;
    std::string actions;
    u32         type;
    const char* text;
};

inline void RunCases(ScriptTest* test, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        JotSetScriptVersion(c.version);
        SCOPED_TRACE(c.actions + " under version " + std::to_string(c.version));
        const Noted noted = test->Result(c.actions);
        EXPECT_EQ(noted.type, c.type);
        if (c.type == kJotTypeNumber && noted.type == c.type) {
            EXPECT_FLOAT_EQ(std::stof(noted.text), std::stof(c.text));
        } else if (c.type != kJotTypeUndefined) {
            EXPECT_EQ(noted.text, c.text);
        }
    }
}

}   // namespace jotscript
