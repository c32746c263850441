// The script Sound: attachSound picks an exported sound of the movie that defines the instance the Sound was
// made for (the name in any letter case), start hands the sound's game handle and export name to the host's
// SoundCommand, stop does nothing. The movies are served through the player's loader and their frame scripts
// make and use the Sound objects.
#include <gtest/gtest.h>

#include <string>

#include "JotCIH.h"
#include "JotSound.h"
#include "jot_host_answers.h"
#include "jot_movie_source.h"
#include "jot_serving_host.h"
#include "jot_test_host.h"

namespace jotsound_test {

using jothost::TheAnswers;

u32 ResolveSound(u32, int character, const char*) { return 700 + u32(character); }

class Sounds : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        jotserve::Install();
        jothost::Install();
        gJotCallbacks.ResolveSound = ResolveSound;
    }

    // Serves a movie whose first frame runs `actions`, with the sprite "clip" exported as "Clip" and a sound
    // character exported as "Boom"; answers the sound's character index.
    u32 ServeWithSounds(const std::string& actions, const std::string& items = "")
    {
        const std::string text = "stage 640 448 25 0xFF000000\nsprite clip\n  frame\n  end\nend\n"
                                 "movie\n  frame\n" + items + "\n    actions\n" + actions +
                                 "\n    end\n  end\nend\nexport Clip clip\n";
        jotsource::Parsed parsed;
        std::string problem;
        EXPECT_TRUE(jotsource::Parse(text, &parsed, &problem)) << problem;
        jotmovie::Character sound;
        sound.type = 6;
        const u32 index = u32(parsed.source.movie.characters.size()) + 1;   // indices count from 1
        parsed.source.movie.characters.push_back(sound);
        parsed.source.movie.exports.push_back({"Boom", index});
        jotserve::TheServed().movies["root"] = jotsource::WriteMovie(parsed.source);
        return index;
    }
};

// `s.method (args)` with its result dropped.
std::string Call(const std::string& method, const std::string& args = "", int count = 0)
{
    return (count ? "push " + args + "\n" : std::string()) + "push " + std::to_string(count) +
           "\npush \"s\"\ngetVariable\npush \"" + method + "\"\ncallMethod\npop\n";
}
const std::string kMake = "push \"s\" 0 \"Sound\"\nnewObject\nsetVariable\n";

TEST_F(Sounds, StartPlaysTheAttachedSoundByItsHandleAndExportName)
{
    const u32 index = ServeWithSounds(kMake + Call("start") + Call("stop") +         // nothing attached yet
                                      Call("attachSound", "\"bOOM\"", 1) + Call("start", "3 2", 2) +
                                      Call("attachSound", "\"CLIP\"", 1) + Call("start") +   // a sprite: kept
                                      Call("attachSound", "\"nothing\"", 1) + Call("start") +
                                      Call("attachSound") + Call("stop") + Call("start"));
    jotserve::LoadLevel("root");
    const u32 handle = 700 + index;
    ASSERT_EQ(TheAnswers().sounds.size(), 4u);
    for (const jothost::SoundCall& call : TheAnswers().sounds) {
        EXPECT_EQ(call.sound, handle);
        EXPECT_EQ(call.exportName, "Boom");   // the export's own spelling
    }
}

TEST_F(Sounds, AreObjectsOfTheirOwnThatAnswerOnlyOnASound)
{
    ServeWithSounds(kMake + "push \"o\" 0 \"Object\"\nnewObject\nsetVariable\n"
                            // o.play = s.start; o.play ()
                            "push \"o\"\ngetVariable\npush \"play\"\npush \"s\"\ngetVariable\npush \"start\"\n"
                            "getMember\nsetMember\n" +
                    Call("attachSound", "\"Boom\"", 1) +
                    "push 0\npush \"o\"\ngetVariable\npush \"play\"\ncallMethod\npop\n"
                    "push \"s\"\ngetVariable\ntoString\ntrace\n"
                    "push \"s\"\ngetVariable\npush \"x\" 4\nsetMember\npush \"s\"\ngetVariable\npush \"x\"\ngetMember\ntrace\n"
                    "push \"s\"\ngetVariable\npush \"Start\"\ngetMember\ntypeOf\ntrace\n");
    JotCIH* root = jotserve::LoadLevel("root");
    EXPECT_TRUE(TheAnswers().sounds.empty());   // start on a plain object plays nothing
    EXPECT_EQ(jotserve::TheServed().traces, (std::vector<std::string>{"JotTrace: [sound]\n", "JotTrace: 4\n", "JotTrace: undefined\n"}));
    JotValue* sound = root->GetNativeHash()->Lookup(JotNativeString("s"));
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->GetType(), u32(kJotTypeSound));
    JotSound* s = static_cast<JotSound*>(sound);
    EXPECT_EQ(s->Target(), root);
    EXPECT_TRUE(s->Attached());
    EXPECT_STREQ(s->ExportName().c_str(), "Boom");
    EXPECT_EQ(s->objectMemberLookup(JotNativeString("start")), s->objectMemberLookup(JotNativeString("start")));
}

// A Sound made for a placed sprite searches the exports of the sprite's movie, and plays nothing once the
// sprite was removed.
TEST_F(Sounds, SearchTheMovieOfTheirInstanceWhileItLives)
{
    ServeWithSounds("push 1\npop", "    place 1 clip name c");
    JotCIH* root = jotserve::LoadLevel("root");
    JotValue* clip = root->GetNativeHash()->Lookup(JotNativeString("c"));
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->GetType(), u32(kJotTypeSprite));
    JotSound* s = JotSound::Create(clip);
    s->AddRef(JOT_HERE);
    s->Attach(JotNativeString("boom"));
    s->Start();
    ASSERT_EQ(TheAnswers().sounds.size(), 1u);
    EXPECT_EQ(TheAnswers().sounds[0].exportName, "Boom");
    static_cast<JotCIH*>(clip)->Remove();
    s->Start();
    s->Attach(JotNativeString("Boom"));
    EXPECT_EQ(TheAnswers().sounds.size(), 1u);
    s->Release(JOT_HERE);

    JotSound* unbound = JotSound::Create(nullptr);
    unbound->Attach(JotNativeString("Boom"));
    unbound->Start();
    EXPECT_FALSE(unbound->Attached());
    EXPECT_EQ(TheAnswers().sounds.size(), 1u);
}

}   // namespace jotsound_test
