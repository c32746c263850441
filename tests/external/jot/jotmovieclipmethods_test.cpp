// MovieClip methods called from scripts through the interpreter's method call on instances of movies that
// the loader loaded from movie sources: attaching by link name, duplicating, frame jumps, loading, script-made
// clips and fields, depths, bounds and hit tests, masks, dragging and points mapped to the stage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotCollector.h"
#include "JotDisplayList.h"
#include "JotLinker.h"
#include "JotMemoryPool.h"
#include "JotNativeHash.h"
#include "JotNativeString.h"
#include "JotObject/JotObject.h"
#include "JotPrimitive.h"
#include "JotValue.h"
#include "jot_serving_host.h"
#include "jot_test_host.h"
#include "movie/JotRelocate.h"

namespace jotmovieclipmethods_test {

// Offset between the depth a script names and the depth an instance stores. Script depth 3 is
// stored as 16387, while a child the movie places at depth 1 stores plain 1, so getDepth answers 1
// - 16384 = -16383 for it.
constexpr s32 kBase = 16384;

// The cast is unchecked: pass only an instance whose data is a timeline, such as a sprite or a
// level root, not a shape or a text field.
JotTimelineInst* Timeline(JotCIH* instance) { return static_cast<JotTimelineInst*>(instance->Data()); }

// Null for a null object, for a value without a hash and for a name that isn't there, so lookups
// can be chained without a check at each step.
JotValue* Member(JotValue* object, const char* name)
{
    JotNativeHash* hash = object ? object->GetNativeHash() : nullptr;
    return hash ? hash->Lookup(JotNativeString(name)) : nullptr;
}

// A name bound to something other than an instance also gives null. A test that expects null here
// therefore says "no such instance", not "no such variable".
JotCIH* Child(JotValue* parent, const char* name)
{
    JotValue* value = Member(parent, name);
    return value && value->IsInstance() ? static_cast<JotCIH*>(value) : nullptr;
}

// A call of a method on the instance at a path, its result stored in the root's variable "result":
// arguments as Push items, first argument first.
std::string Call(const std::string& path, const std::string& method, const std::vector<std::string>& args = {})
{
    // The variable's name goes to the bottom of the stack and stays there until callMethod has
    // left its answer above it; setVariable then takes both.
    std::string push = "push \"result\"\npush";
    // The last argument is pushed first, so the first one ends up next to the count. Path "h",
    // method "hitTest" and arguments {"25", "45"} give: push 45 25 2 "h".
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        push += " " + *it;
    // Arguments go into the source as they are: a string must bring its own quotes, as in "\"b\"",
    // while 1, true and undefined are written bare.
    push += " " + std::to_string(args.size()) + " \"" + path + "\"\n";
    return push + "getVariable\npush \"" + method + "\"\ncallMethod\nsetVariable\n";
}

// The shapes and sprites the cases use: "box" spans (-5, 0)-(5, 10); "holder" shows it; "clip" has three
// frames, the second labelled "b"; "outer" holds a holder "h" at (30, 40) scaled 2.
const char* const kCharacters = R"(
shape box
  fill 0xFF00FF00 -5 0 5 0 5 10 -5 10
end
sprite holder
  frame
    place 1 box
  end
end
sprite clip
  frame
  end
  frame b
  end
  frame
  end
end
sprite outer
  frame
    place 1 holder name h at 30 40 scale 2 2
  end
end
)";

// Fixture that loads a root movie from source, then runs small scripts against its instances. Load
// must come before Run, as Run uses root both as the default target and as the place where
// "result" is stored.
class ClipMethods : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        jotserve::Install();
        // Total and loaded sizes differ so that the two methods can't be mistaken for each other,
        // and a movie with another name gets -1.
        gJotCallbacks.GetBytesTotal = [](const char* movie, int) { return std::string(movie) == "root" ? 4096 : -1; };
        gJotCallbacks.GetBytesLoaded = [](const char* movie, int) { return std::string(movie) == "root" ? 1024 : -1; };
        // The answer depends on x alone and ignores the clip, so a hit test that asks the host can
        // be told from one that compares bounds.
        gJotCallbacks.HitTestShape = [](JotValue*, float x, float) { return x > 100.0f ? 1 : 0; };
    }
    void TearDown() override
    {
        // Each image is unrelocated while its memory still exists and only then freed. Both happen
        // before the base fixture's teardown, since the images came from JotAlloc.
        for (Script& script : mScripts) {
            JotUnrelocateMovie(script.image, script.size, script.files.at.movieRecord);
            JotFree(script.image);
        }
        mScripts.clear();
        jottest::PlayerTest::TearDown();
    }

    // The root movie: the characters above, then the movie's own timeline and exports.
    JotCIH* Load(const std::string& movie, const std::string& extra = "")
    {
        // The shared characters come first, then extra (imports or more characters), then the
        // movie block, so the movie can place and export what stands above it.
        jotserve::ServeSource("root", std::string(kCharacters) + extra + movie);
        // Each Load replaces root. Instance pointers a test took from an earlier Load shouldn't be
        // used after it.
        root = jotserve::LoadLevel("root");
        JotGetPlayerObject()->RunActionQueue();
        return root;
    }

    // Runs the actions for the instance (the root by default), as a script of a movie of their own.
    void Run(const std::string& actions, JotCIH* on = nullptr)
    {
        // The actions are wrapped in a movie with a single frame, so a test writes only the
        // instructions themselves.
        jotsource::Parsed parsed;
        std::string problem;
        // A fatal assertion leaves only this function. After a parse error the test is marked
        // failed, but its body goes on with no new script having run.
        ASSERT_TRUE(jotsource::Parse("movie\n  frame\n    actions\n" + actions + "\n    end\n  end\nend\n", &parsed,
                                     &problem))
            << problem;
        Script script;
        script.files = jotsource::WriteMovie(parsed.source);
        script.size = u32(script.files.image.size());
        // Relocation works on the image in place, so the script runs from its own copy of the
        // written bytes.
        script.image = static_cast<u8*>(JotAlloc(script.size));
        std::memcpy(script.image, script.files.image.data(), script.size);
        const JotConstItems items{script.files.constFile.data(), u32(script.files.constFile.size()),
                                  script.files.at.itemTable};
        // This has to come before the stream is run; TearDown undoes it with the same image, size
        // and movie record offset.
        JotRelocateMovie(script.image, script.size, script.files.at.movieRecord, items, 1);
        // Moving the Script only copies the raw image pointer. The relocated bytes stay at their
        // address.
        mScripts.push_back(std::move(script));
        Again(mScripts.size() - 1, on);
    }
    // Runs the i-th script run so far once more.
    void Again(size_t i, JotCIH* on = nullptr)
    {
        // Each script lives in an image of its own, so the interpreter is told which one before
        // every run, reruns included.
        JotActionInterpreter* interpreter = JotGetInterpreter();
        interpreter->SetHostImage(mScripts.at(i).image, mScripts.at(i).size);
        // The stream is stored as an offset into the image. Stream 0 is the one with the actions
        // Run wrapped.
        interpreter->runStream(mScripts.at(i).image + mScripts.at(i).files.at.streams.at(0), on ? on : root);
    }

    // Null until a script has stored something. A script that doesn't set "result" leaves the
    // previous answer in place.
    JotValue* Result() { return Member(root, "result"); }
    float     Number(JotValue* object, const char* name)
    {
        // The odd fallback makes a missing member fail a comparison, where 0 could pass for a real
        // value.
        JotValue* value = Member(object, name);
        return value ? value->toNumber() : -12345.0f;
    }

    JotCIH* root = nullptr;

private:
    // The image is owned but has no destructor to free it; TearDown does that, so entries must
    // stay in mScripts until then.
    struct Script {
        jotmovie::MovieFiles files;
        u8*                  image = nullptr;
        u32                  size = 0;
    };
    // In the order of the Run calls, which is what Again's index counts: the first Run of a test
    // is 0.
    std::vector<Script> mScripts;
};

// ---- attachMovie and duplicateMovieClip ----------------------------------------------------------------------

// "clip" here comes from another movie ("lib"), which exports nothing the root's movie does: attachMovie
// on it finds "Linked" through its ancestors (the level root's movie), and nothing in another letter case.
TEST_F(ClipMethods, AttachMovieFindsALinkNameThroughTheAncestorsMoviesInItsExactCase)
{
    // Served before Load, because the root movie imports from it while loading.
    jotserve::ServeSource("lib", "sprite inner\n  frame\n  end\nend\nexport Inner inner\n");
    Load("movie\n  frame\n    place 1 lent name clip\n  end\nend\nexport Linked holder\n", "import lent lib Inner\n");
    JotCIH* clip = Child(root, "clip");
    ASSERT_NE(clip, nullptr);
    struct Case {
        const char* link;
        const char* name;
        s32         depth;
        bool        made;
    };
    // Every case has its own name and depth, so an instance made by one case can't satisfy the
    // check of a later one.
    const Case cases[] = {
        {"Linked", "made", 3, true},
        {"linked", "lower", 4, false},
        {"LINKED", "upper", 5, false},
        {"Inner", "again", 6, true},    // the clip's own movie's export
        {"Nothing", "none", 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        Run(Call("clip", "attachMovie", {std::string("\"") + c.link + "\"", std::string("\"") + c.name + "\"",
                                         std::to_string(c.depth)}));
        JotCIH* made = Child(clip, c.name);
        EXPECT_EQ(made != nullptr, c.made);
        ASSERT_NE(Result(), nullptr);
        // Covers both outcomes: on success the method answers the new instance itself; on failure
        // made is null while the result is an undefined value, so the two differ.
        EXPECT_EQ(Result() == made, c.made);
        EXPECT_EQ(Result()->GetType(), c.made ? u32(kJotTypeSprite) : u32(kJotTypeUndefined));
        if (made) {
            // Script depth 3 is stored as 3 + 16384 = 16387.
            EXPECT_EQ(made->Depth(), c.depth + kBase);
            EXPECT_EQ(made->Parent(), clip);
            EXPECT_EQ(Timeline(made)->currentFrame, 0);   // its first update ran at once
        }
    }
    // The attached holder shows the root's box: its bounds are the box's.
    float r[4];
    // An attached holder has no scale, so the box's left edge -5 and bottom edge 10 come back
    // unchanged.
    JotCIH::GetBounds(Child(clip, "made"), r);
    EXPECT_FLOAT_EQ(r[0], -5.0f);
    EXPECT_FLOAT_EQ(r[3], 10.0f);
}

TEST_F(ClipMethods, AttachMovieCopiesTheInitObjectAndNeedsThreeArgumentsAndATimeline)
{
    Load("movie\n  frame\n    place 1 clip name clip\n  end\nend\nexport Linked holder\n");
    // Built in C++ and bound to a root variable, so the script can fetch it by name.
    JotObject* init = JotObject::Create();
    init->GetNativeHash()->Set(JotNativeString("speed"), JotInteger::Create(7));
    root->GetNativeHash()->Set(JotNativeString("init"), init);
    // Written by hand because the fourth argument has to be fetched with getVariable, and Call can
    // only push literals. Read back from the count 4, the arguments are "Linked", "b", depth 1 and
    // the init object.
    Run("push \"result\"\npush \"init\"\ngetVariable\npush 1 \"b\" \"Linked\" 4 \"clip\"\ngetVariable\n"
        "push \"attachMovie\"\ncallMethod\nsetVariable\n");
    JotCIH* b = Child(Child(root, "clip"), "b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Number(b, "speed"), 7.0f);
    // With only a link name and an instance name nothing is attached, and the answer is undefined.
    Run(Call("clip", "attachMovie", {"\"Linked\"", "\"c\""}));
    EXPECT_EQ(Child(Child(root, "clip"), "c"), nullptr);
    EXPECT_EQ(Result()->GetType(), u32(kJotTypeUndefined));
}

// ---- Frames -------------------------------------------------------------------------------------------------

TEST_F(ClipMethods, FrameJumpsMoveAndStopAsTheirArgumentsSay)
{
    Load("movie\n  frame\n    place 1 clip name clip\n  end\nend\n");
    JotCIH* clip = Child(root, "clip");
    ASSERT_NE(clip, nullptr);
    struct Case {
        s32                      fromFrame;
        bool                     fromPlaying;
        const char*              method;
        std::vector<std::string> args;
        s32                      frame;
        bool                     playing;
    };
    // Scripts count frames from 1 and currentFrame counts from 0: gotoAndStop 3 ends at 2, and
    // label "b" on the second frame ends at 1. Each row gives the starting state, the call and the
    // state expected after it.
    const std::vector<Case> cases = {
        {0, false, "gotoAndPlay", {"\"nope\""}, 0, false},   // a missing label changes nothing
        {0, true, "gotoAndStop", {"\"nope\""}, 0, true},
        {0, false, "gotoAndPlay", {"\"b\""}, 1, true},
        {0, true, "gotoAndStop", {"1"}, 0, false},           // already there: only the playing bit
        {0, true, "gotoAndStop", {"3"}, 2, false},
        {2, false, "gotoAndPlay", {"0"}, 2, false},          // frame 0 and below do nothing
        {2, false, "gotoAndPlay", {"-1"}, 2, false},
        {2, true, "gotoAndStop", {}, 2, true},               // no argument
        {0, true, "prevFrame", {}, 0, false},                // the first frame: it stops all the same
        {0, true, "nextFrame", {}, 1, false},
        {2, true, "prevFrame", {}, 1, false},
        {2, false, "play", {}, 2, true},
        {1, true, "stop", {}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " from " + std::to_string(c.fromFrame));
        // The frame is set first and the playing bit after it, so the starting bit is the row's,
        // whatever GotoFrame did to it. The other flags are kept.
        clip->GotoFrame(c.fromFrame);
        Timeline(clip)->flags = (Timeline(clip)->flags & ~kJotTimelinePlaying) | (c.fromPlaying ? kJotTimelinePlaying : 0);
        Run(Call("clip", c.method, c.args));
        EXPECT_EQ(Timeline(clip)->currentFrame, c.frame);
        EXPECT_EQ((Timeline(clip)->flags & kJotTimelinePlaying) != 0, c.playing);
        EXPECT_EQ(Result()->GetType(), u32(kJotTypeUndefined));
    }
}

// ---- Loading ------------------------------------------------------------------------------------------------

TEST_F(ClipMethods, LoadMovieTakesOnlyMovieNamesAndTheEmptyNameUnloads)
{
    struct Case {
        const char* name;
        bool        cleared;     // the clip became a placeholder
        const char* requested;   // the movie asked of the host, or ""
    };
    // The name must end in ".swf" in either letter case, and the host is asked for it without that
    // ending: "menu.SWF" asks for "menu". A bare "swf" has no dot and is ignored. The empty name
    // clears the clip but asks for nothing.
    const Case cases[] = {
        {"\"menu.SWF\"", true, "menu"},
        {"\"other.swf\"", true, "other"},
        {"\"menu.txt\"", false, ""},
        {"\"swf\"", false, ""},
        {"\"\"", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh movie for each case, since a case that clears the clip leaves a placeholder
        // under its name.
        Load("movie\n  frame\n    place 1 clip name clip\n  end\nend\n");
        Run(Call("clip", "loadMovie", {c.name}));
        // The outcome is looked at only after the loader has had an update following the script's
        // call.
        JotUpdateLoader();
        // Read with Member rather than Child, so that the type can be checked whatever kind of
        // value now has the name.
        JotValue* clip = Member(root, "clip");
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetType() == kJotTypeLevelPlaceholder, c.cleared) << clip->GetType();
        bool asked = false;
        for (const auto& [movie, record] : jotserve::TheServed().waiting)
            asked = asked || movie == c.requested;
        // An empty requested name means that no request may be waiting; otherwise the named movie
        // must be among them.
        EXPECT_EQ(asked, *c.requested != 0);
        // The requests are never answered here. They are dropped and the linker is destroyed so
        // that the next case doesn't start with them.
        jotserve::TheServed().waiting.clear();
        JotLinker::Destroy();
    }
}

// The same end state as loadMovie with an empty name: a placeholder, with no request to the host.
TEST_F(ClipMethods, UnloadMovieClearsTheClip)
{
    Load("movie\n  frame\n    place 1 clip name clip\n  end\nend\n");
    Run(Call("clip", "unloadMovie"));
    JotUpdateLoader();
    EXPECT_EQ(Member(root, "clip")->GetType(), u32(kJotTypeLevelPlaceholder));
    EXPECT_TRUE(jotserve::TheServed().waiting.empty());
}

// The clip's 0 can't have come from the host's callbacks, as they answer -1 for any movie but
// "root".
TEST_F(ClipMethods, BytesComeFromTheHostForALevelAndAreZeroElsewhere)
{
    Load("movie\n  frame\n    place 1 clip name clip\n  end\nend\n");
    const struct {
        const char* path;
        const char* method;
        float       bytes;
    } cases[] = {
        {"_level0", "getBytesTotal", 4096}, {"_level0", "getBytesLoaded", 1024},
        {"clip", "getBytesTotal", 0},       {"clip", "getBytesLoaded", 0},
    };
    for (const auto& c : cases) {
        Run(Call(c.path, c.method));
        ASSERT_NE(Result(), nullptr);
        EXPECT_EQ(Result()->GetType(), u32(kJotTypeNumber)) << c.path << c.method;
        EXPECT_EQ(Result()->toNumber(), c.bytes) << c.path << c.method;
    }
}

// ---- Script-made clips and fields ---------------------------------------------------------------------------

TEST_F(ClipMethods, CreateTextFieldWantsSixArgumentsAndAnswersUndefined)
{
    Load("movie\n  frame\n  end\nend\n");
    // One argument short, without the height: no field is made.
    Run(Call("_level0", "createTextField", {"\"five\"", "3", "10", "20", "100"}));
    EXPECT_EQ(Member(root, "five"), nullptr);
    // The arguments are name, depth, x, y, width and height.
    Run(Call("_level0", "createTextField", {"\"six\"", "3", "10", "20", "100", "30"}));
    EXPECT_EQ(Result()->GetType(), u32(kJotTypeUndefined));
    JotCIH* field = Child(root, "six");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetType(), u32(kJotTypeTextField));
    EXPECT_EQ(field->Depth(), 3 + kBase);
    // Properties 0 and 1 read back the x and y arguments.
    EXPECT_FLOAT_EQ(field->GetProperty(0), 10.0f);
    EXPECT_FLOAT_EQ(field->GetProperty(1), 20.0f);
    EXPECT_FALSE(field->Flags() & kJotFlagScriptTransform);   // its timeline may still move it
    const JotTextFieldInst* data = static_cast<JotTextFieldInst*>(field->Data());
    // The rectangle holds the size without the position: 100 and not 10 + 100, because x and y are
    // in the field's transform.
    EXPECT_FLOAT_EQ(data->rectangle[2], 100.0f);
    EXPECT_FLOAT_EQ(data->rectangle[3], 30.0f);
    EXPECT_FLOAT_EQ(data->fontHeight, 12.0f);
    EXPECT_EQ(data->font, -1);   // the movie has no font
    EXPECT_EQ(data->borderColour, 0xFF000000u);
    EXPECT_EQ(data->backgroundColour, 0xFFFFFFFFu);
    // The field is the single owner of the record made for it.
    EXPECT_EQ(JotRecordOwners(data->ownedRecord), 1u);
}

TEST_F(ClipMethods, CreateEmptyMovieClipMakesAnEmptyClipThatStaysOnItsFrame)
{
    Load("movie\n  frame\n  end\nend\n");
    Run(Call("_level0", "createEmptyMovieClip", {"\"e\"", "6"}));
    JotCIH* e = Child(root, "e");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Result(), e);
    EXPECT_EQ(Timeline(e)->createdEmpty, 1u);
    // getDepth takes the offset off again: 16390 - 16384 = 6.
    Run(Call("e", "getDepth"));
    EXPECT_EQ(Result()->GetType(), u32(kJotTypeInteger));
    EXPECT_EQ(Result()->toInteger(), 6);
    EXPECT_EQ(e->Depth(), 16390);
    // Ticking the root several times must not move the clip off its first frame.
    for (int i = 0; i < 3; ++i)
        root->Tick();
    EXPECT_EQ(Timeline(e)->currentFrame, 0);
    // A third argument is refused as well: no clip is made and the answer is undefined.
    Run(Call("_level0", "createEmptyMovieClip", {"\"f\"", "7", "8"}));
    EXPECT_EQ(Child(root, "f"), nullptr);
    EXPECT_EQ(Result()->GetType(), u32(kJotTypeUndefined));
}

// The copy shares its source's record; each owns a share, and the record goes with the last of them.
TEST_F(ClipMethods, ACopyOfAnEmptyClipAndTheClipFreeTheirSharedRecordOnce)
{
    Load("movie\n  frame\n  end\nend\n");
    // Overwrites "result", which would otherwise go on holding the instance that
    // duplicateMovieClip returned and so keep its memory in the count.
    const std::string clear = "push \"result\"\npush undefined\nsetVariable\n";
    // A first round loads the scripts and makes what stays for the run (the methods' values, the names).
    Run(Call("_level0", "createEmptyMovieClip", {"\"e\"", "1"}) + Call("e", "duplicateMovieClip", {"\"copy\"", "2"}) +
        clear);
    // This is script 1 and the next Run is script 2; script 0 made both clips. The second round
    // below replays them by these numbers.
    Run(Call("e", "removeMovieClip"));
    Run(Call("copy", "removeMovieClip") + clear);
    // The temporary list is emptied before the collection, so that values it still holds don't
    // count as live.
    gJotTempList->Flush();
    JotCollectGarbage();
    // Taken after the first round, when the script images are already allocated. The second round
    // uses Again and not Run, as Run would allocate another image and raise the count.
    const u64 before = JotPoolLiveBytes();

    Again(0);
    JotCIH* e = Child(root, "e");
    JotCIH* copy = Child(root, "copy");
    ASSERT_NE(e, nullptr);
    ASSERT_NE(copy, nullptr);
    // The pointer is kept from before the removals, since e can't be asked for it once it is gone.
    u8* record = e->Data()->ownedRecord;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(copy->Data()->ownedRecord, record);
    EXPECT_EQ(copy->Data()->character, record);
    EXPECT_EQ(Timeline(copy)->createdEmpty, 1u);
    EXPECT_EQ(JotRecordOwners(record), 2u);
    // Removing the source drops one of the two shares. The copy still holds the other, so the
    // record can still be read on the next lines.
    Again(1);
    EXPECT_EQ(Child(root, "e"), nullptr);
    EXPECT_EQ(JotRecordOwners(record), 1u);
    // The last share goes here. From now on record must not be read, and only the pool's count
    // tells whether it was freed.
    Again(2);
    EXPECT_EQ(Child(root, "copy"), nullptr);
    gJotTempList->Flush();
    JotCollectGarbage();
    EXPECT_EQ(JotPoolLiveBytes(), before);
}

// ---- Depths -------------------------------------------------------------------------------------------------

TEST_F(ClipMethods, SwapDepthsMovesToAnEmptyDepthOrExchangesWithASibling)
{
    Load("movie\n  frame\n    place 1 clip name a\n    place 2 clip name b\n  end\nend\n");
    JotCIH* a = Child(root, "a");
    JotCIH* b = Child(root, "b");
    struct Case {
        std::string arg;
        s32         a;
        s32         b;
    };
    // The cases run in order on the same two clips, each starting from the depths the one before
    // left; a starts at 1 and b at 2. In the third, -16382 + 16384 = 2 is the depth a already has.
    const Case cases[] = {
        {"5", 5 + kBase, 2},              // nothing at script depth 5: a moves alone
        {"\"b\"", 2, 5 + kBase},          // a sibling's name: the two exchange
        {"-16382", 2, 5 + kBase},         // a's own depth: nothing
        {"\"nobody\"", 2, 5 + kBase},     // a name that finds nothing
        {"5", 5 + kBase, 2},              // the sibling's depth by number: they exchange
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        Run(Call("a", "swapDepths", {c.arg}));
        EXPECT_EQ(a->Depth(), c.a);
        EXPECT_EQ(b->Depth(), c.b);
        // The list stays ordered by depth.
        JotDisplayListState* list = Timeline(root)->list.State();
        // The comparison is strict, so two siblings at the same depth would fail too.
        for (JotCIH* i = list->First(); i && i->Next(); i = i->Next())
            EXPECT_LT(i->Depth(), i->Next()->Depth());
    }
    // By the instance itself.
    Run("push \"b\"\ngetVariable\npush 1 \"a\"\ngetVariable\npush \"swapDepths\"\ncallMethod\npop\n");
    // The last case left a at 16389 and b at 2, so passing b itself exchanges them once more.
    EXPECT_EQ(a->Depth(), 2);
    EXPECT_EQ(b->Depth(), 5 + kBase);
}

TEST_F(ClipMethods, GetDepthOfATimelineClipAndOfScriptDepths)
{
    Load("movie\n  frame\n    place 1 clip name clip\n  end\nend\nexport Linked holder\n");
    Run(Call("clip", "getDepth"));
    EXPECT_EQ(Result()->toInteger(), 1 - kBase);
    // Script depth 0 is a valid depth of its own, stored as exactly 16384.
    Run(Call("_level0", "attachMovie", {"\"Linked\"", "\"z\"", "0"}) + Call("z", "getDepth"));
    EXPECT_EQ(Result()->GetType(), u32(kJotTypeInteger));
    EXPECT_EQ(Result()->toInteger(), 0);
    EXPECT_EQ(Child(root, "z")->Depth(), kBase);
}

// ---- Bounds, hits and points --------------------------------------------------------------------------------

TEST_F(ClipMethods, GetBoundsIsInTheParentsSpaceLessTheTargetsPosition)
{
    Load("movie\n  frame\n    place 1 holder name h at 30 40 scale 2 2\n    place 2 clip name c at 100 50\n"
         "  end\nend\n");
    struct Case {
        std::string                 script;
        float                       xMin, xMax, yMin, yMax;
    };
    // The box is -5 to 5 by 0 to 10. Scaled by 2 and moved to (30, 40) it covers x 20 to 40 and y
    // 40 to 60 in the parent. Without a target h's own position is taken off: -10 to 10 and 0 to
    // 20. With c at (100, 50) it becomes -80 to -60 and -10 to 10.
    const Case cases[] = {
        {Call("h", "getBounds"), -10, 10, 0, 20},
        {"push \"result\"\npush \"_level0\"\ngetVariable\npush 1 \"h\"\ngetVariable\npush \"getBounds\"\n"
         "callMethod\nsetVariable\n", 20, 40, 40, 60},
        {"push \"result\"\npush \"c\"\ngetVariable\npush 1 \"h\"\ngetVariable\npush \"getBounds\"\n"
         "callMethod\nsetVariable\n", -80, -60, -10, 10},
    };
    for (const Case& c : cases) {
        Run(c.script);
        JotValue* r = Result();
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->GetType(), u32(kJotTypeObject));
        EXPECT_FLOAT_EQ(Number(r, "xMin"), c.xMin);
        EXPECT_FLOAT_EQ(Number(r, "xMax"), c.xMax);
        EXPECT_FLOAT_EQ(Number(r, "yMin"), c.yMin);
        EXPECT_FLOAT_EQ(Number(r, "yMax"), c.yMax);
    }
    // An argument that is no instance gives undefined, not the bounds without a target; so do two
    // arguments.
    Run(Call("h", "getBounds", {"undefined"}));
    EXPECT_EQ(Result()->GetType(), u32(kJotTypeUndefined));
    Run(Call("h", "getBounds", {"1", "2"}));
    EXPECT_EQ(Result()->GetType(), u32(kJotTypeUndefined));
}

TEST_F(ClipMethods, HitTestComparesWithTheBoundsInTheParentsSpace)
{
    Load("movie\n  frame\n    place 1 holder name h at 30 40 scale 2 2\n    place 2 holder name near at 45 50\n"
         "    place 3 holder name far at 200 200\n  end\nend\n");
    struct Case {
        std::string script;
        s32         hit;
    };
    // In the parent's space h covers x 20 to 40 and y 40 to 60. near covers x 40 to 50 and y 50 to
    // 60, so they meet only along x = 40, which counts as a hit; far starts at x 195. With the
    // shape flag the bounds play no part: (150, 0) lies outside them but hits, and (25, 45) lies
    // inside but misses.
    const Case cases[] = {
        {Call("h", "hitTest", {"25", "45"}), 1},
        {Call("h", "hitTest", {"20", "40"}), 1},   // edges count
        {Call("h", "hitTest", {"40", "60"}), 1},
        {Call("h", "hitTest", {"5", "5"}), 0},     // inside in the clip's own space, not in its parent's
        {Call("h", "hitTest", {"41", "50"}), 0},
        {Call("h", "hitTest", {"150", "0", "1"}), 1},   // the shape flag asks the host
        {Call("h", "hitTest", {"25", "45", "1"}), 0},
        {Call("h", "hitTest"), 0},
        {Call("h", "hitTest", {"\"near\""}), 0},   // a single argument that is no instance
        {"push \"result\"\npush \"near\"\ngetVariable\npush 1 \"h\"\ngetVariable\npush \"hitTest\"\ncallMethod\n"
         "setVariable\n", 1},
        {"push \"result\"\npush \"far\"\ngetVariable\npush 1 \"h\"\ngetVariable\npush \"hitTest\"\ncallMethod\n"
         "setVariable\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Run(c.script);
        ASSERT_NE(Result(), nullptr);
        // Every call answers an integer 0 or 1, even without arguments or with one of the wrong
        // kind; none answers undefined.
        EXPECT_EQ(Result()->GetType(), u32(kJotTypeInteger));
        EXPECT_EQ(Result()->toInteger(), c.hit);
    }
}

TEST_F(ClipMethods, LocalToGlobalMapsThroughTheClipAndEachAncestor)
{
    Load("movie\n  frame\n    place 1 outer name o at 100 0\n  end\nend\n");
    // The method writes its answer into the object it is given, so the test keeps this pointer and
    // reads the point from it afterwards.
    JotObject* point = JotObject::Create();
    point->GetNativeHash()->Set(JotNativeString("x"), JotInteger::Create(5));   // an integer is used as a number
    point->GetNativeHash()->Set(JotNativeString("y"), JotNumber::Create(5.0f));
    root->GetNativeHash()->Set(JotNativeString("p"), point);
    Run("push \"p\"\ngetVariable\npush 1 \"o.h\"\ngetVariable\npush \"localToGlobal\"\ncallMethod\npop\n");
    // Through h: 5 * 2 + 30 = 40 and 5 * 2 + 40 = 50. Through o at (100, 0): 140 and 50.
    EXPECT_FLOAT_EQ(Number(point, "x"), 140.0f);
    EXPECT_FLOAT_EQ(Number(point, "y"), 50.0f);
    // x went in as an integer and is replaced by a number value.
    EXPECT_EQ(Member(point, "x")->GetType(), u32(kJotTypeNumber));
}

// ---- Masks and dragging -------------------------------------------------------------------------------------

TEST_F(ClipMethods, SetMaskTakesTheMasksDepthOrStopsMaskingForUndefined)
{
    Load("movie\n  frame\n    place 1 clip name c\n    place 4 holder name m\n  end\nend\n");
    JotCIH* c = Child(root, "c");
    JotCIH* m = Child(root, "m");
    // The answer is popped, so "result" is first set by the setMask call with undefined further
    // down.
    Run("push \"m\"\ngetVariable\npush 1 \"c\"\ngetVariable\npush \"setMask\"\ncallMethod\npop\n");
    EXPECT_EQ(m->Depth(), 1);              // only its depth word changed
    // c was placed at depth 1 and m at 4. After the call m has c's depth, and c's clipDepth is 5,
    // one above m's old depth.
    EXPECT_EQ(c->Data()->clipDepth, 5);    // masks up to the mask's former depth
    Run(Call("c", "setMask", {"undefined"}));
    // -1 is the state of a clip that masks nothing.
    EXPECT_EQ(c->Data()->clipDepth, -1);
    EXPECT_EQ(Result()->GetType(), u32(kJotTypeUndefined));
    Run(Call("c", "setMask", {"3"}));          // neither an instance nor undefined: nothing
    EXPECT_EQ(c->Data()->clipDepth, -1);
}

TEST_F(ClipMethods, StartDragSetsTheDragRecordFromItsArguments)
{
    Load("movie\n  frame\n    place 1 clip name c at 30 40\n  end\nend\n");
    JotAnimationPoolData* player = JotGetPlayerObject();
    // The pointer at (50, 70) and the clip at (30, 40) give the offset 20, 30 that the unlocked
    // cases expect.
    player->SetPointer(50, 70);
    struct Case {
        std::vector<std::string> args;
        float                    left, top, right, bottom, offsetX, offsetY;
    };
    // The first argument is the lock: true or 1 makes the offset 0, 0. The next four are left,
    // top, right and bottom. If none is given all four are -9999; if some are, the missing ones
    // are 0, so {"0", "10"} sets left to 10 and the rest to 0.
    const Case cases[] = {
        {{}, -9999, -9999, -9999, -9999, 20, 30},
        {{"true"}, -9999, -9999, -9999, -9999, 0, 0},
        {{"0", "10"}, 10, 0, 0, 0, 20, 30},
        {{"false", "0", "0", "100", "100"}, 0, 0, 100, 100, 20, 30},
        {{"1", "5", "6", "7"}, 5, 6, 7, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Filled with 1, which no case expects, so a field that startDrag left unwritten would
        // fail its check.
        player->Drag() = JotDragRecord{1, 1, 1, 1, 1, 1};
        player->SetDragTarget(nullptr);
        Run(Call("c", "startDrag", c.args));
        EXPECT_EQ(player->DragTarget(), Child(root, "c"));
        const JotDragRecord& d = player->Drag();
        EXPECT_EQ(d.left, c.left);
        EXPECT_EQ(d.top, c.top);
        EXPECT_EQ(d.right, c.right);
        EXPECT_EQ(d.bottom, c.bottom);
        EXPECT_EQ(d.offsetX, c.offsetX);
        EXPECT_EQ(d.offsetY, c.offsetY);
    }
    // The player shouldn't go on holding the clip as its drag target when the fixture tears the
    // movie down.
    player->SetDragTarget(nullptr);
}

// ---- Instances without what a method needs ------------------------------------------------------------------

TEST_F(ClipMethods, MethodsOnInstancesWithoutTheirDataDoNothing)
{
    Load("movie\n  frame\n    place 1 holder name h\n  end\nend\nexport Linked holder\n");
    JotCIH* h = Child(root, "h");
    // The movie gives the box no name, so it is taken from h's display list and bound to "s" on
    // the root to let scripts reach it.
    JotCIH* shape = h->Data()->DisplayList()->State()->First();
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetType(), u32(kJotTypeShape));
    root->GetNativeHash()->Set(JotNativeString("s"), shape);
    // A shape has no list of its own to attach into; a level root has no parent to swap or be removed in.
    Run(Call("s", "attachMovie", {"\"Linked\"", "\"x\"", "1"}) + Call("s", "createEmptyMovieClip", {"\"y\"", "2"}) +
        Call("s", "createTextField", {"\"t\"", "3", "0", "0", "10", "10"}));
    // All three calls store to "result", so this is the answer of the last one, createTextField.
    EXPECT_EQ(Result()->GetType(), u32(kJotTypeUndefined));
    EXPECT_EQ(Member(shape, "x"), nullptr);
    EXPECT_EQ(Member(shape, "y"), nullptr);
    // Both calls must leave the level as it was: still registered as level 0, still defined and
    // still at depth 0.
    Run(Call("_level0", "swapDepths", {"3"}) + Call("_level0", "removeMovieClip"));
    EXPECT_EQ(JotGetLevel(0), root);
    EXPECT_TRUE(root->IsDefined());
    EXPECT_EQ(root->Depth(), 0);
    // A shape's methods still work where they need nothing more.
    Run(Call("s", "getDepth"));
    // The box is placed at depth 1 inside holder, so the answer is 1 - 16384, as for a sprite on a
    // timeline.
    EXPECT_EQ(Result()->toInteger(), 1 - kBase);
    // getURL is in the table but has no method; the text-format methods answer undefined for now.
    Run(Call("h", "getURL", {"\"x\""}) + Call("h", "getTextFormat"));
    EXPECT_EQ(Result()->GetType(), u32(kJotTypeUndefined));
    // Reads the method as a member instead of calling it: getURL gives undefined, where play below
    // gives a native function.
    Run("push \"result\"\npush \"h\"\ngetVariable\npush \"getURL\"\ngetMember\nsetVariable\n");
    EXPECT_EQ(Result()->GetType(), u32(kJotTypeUndefined));
    Run("push \"result\"\npush \"h\"\ngetVariable\npush \"play\"\ngetMember\nsetVariable\n");
    EXPECT_EQ(Result()->GetType(), u32(kJotTypeNativeFunction));
}

TEST_F(ClipMethods, RemoveMovieClipRemovesTimelineAndScriptChildren)
{
    Load("movie\n  frame\n    place 1 clip name clip\n  end\nend\nexport Linked holder\n");
    Run(Call("_level0", "attachMovie", {"\"Linked\"", "\"made\"", "2"}));
    ASSERT_NE(Child(root, "made"), nullptr);
    // Both names are tried on sprites: removeMovieClip on the attached one and removeTextField on
    // the one the timeline placed. Either removes its instance.
    Run(Call("made", "removeMovieClip") + Call("clip", "removeTextField"));
    EXPECT_EQ(Child(root, "made"), nullptr);
    EXPECT_EQ(Child(root, "clip"), nullptr);
    // The names being gone isn't enough: the root's display list has to be empty as well.
    EXPECT_EQ(Timeline(root)->list.State()->First(), nullptr);
}

}   // namespace jotmovieclipmethods_test
