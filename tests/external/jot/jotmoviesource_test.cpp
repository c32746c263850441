// Movie sources: a readable source with each construct becomes a movie the player's check accepts, read back
// through relocation as written (characters, frames, labels, items, streams), every jump landing on its
// label, Push items naming their constant items; its shapes become the host's geometry; a malformed source
// is refused naming its line. The sample disc's root movie source is one of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Jot.h"
#include "JotNativeHash.h"
#include "JotValue.h"
#include "movie/JotMovieCheck.h"
#include "movie/JotRelocate.h"
#include "movie/JotStreamLayout.h"
#include "jot_movie_source.h"
#include "jot_test_host.h"
#include "sdk_memory.h"
#include "tree_paths.h"

namespace jotmoviesource_test {

using MovieSource = jottest::PlayerTest;

// Reads four bytes with the most significant first, whatever the byte order of the machine running
// the test: 00 00 01 40 gives 0x140, or 320. The caller keeps at + 3 inside the buffer, since
// nothing is checked here.
u32 Get32(const u8* b, u32 at) { return u32(b[at]) << 24 | u32(b[at + 1]) << 16 | u32(b[at + 2]) << 8 | b[at + 3]; }

// The tests below count on the order of this text. Characters are numbered as they are declared
// (box 1, label 2, spinner 3, press 4), and the expected jumps and block lengths name actions by
// their position in a stream. Inserting an action or a character here moves those numbers.
const char* const kEveryConstruct = R"(# every construct of the source
stage 320 240 25 0xFF102030
shape box
  fill 0xFFFF0000 0 0 10 0 10 5 0 5     # a quad: two triangles
  fill 0x8000FF00 -2 -1 3 -1 0 4
end
text label
  bounds 0 0 100 20
  initial "Hello there"
  variable score
  size 12.5
  colour 0xFFF0C040
  align center
end
sprite spinner
  frame one
    place 1 box name inner at 5 6 scale 2 3
    actions
      push "frame" 2 1.5 true false undefined r:1 c:0
      pop
    end
  end
  frame
    remove 1
  end
end
movie
  frame start
    place 1 spinner name spin at 16 16
    clip 0x40 key 13
      push "key"
      trace
    end
    place 2 label colour 255 128 255 255 0 16 0 0
    actions
      constants "alpha" "beta"
      push c:1
      top:
      push 1
      if done
      gotoFrame 3
      gotoLabel "start"
      storeRegister 2
      op 0xB5 0x07
      jump top
      done:
      stop
    end
  end
  frame last
    actions
      play
      branchIfFalse end
      trace
      with
        push 1
        pop
      endwith
      function f a b
        push r:1
        return
      endfunction
      function2 g 3 1:x 2:y
        return
      endfunction
      try
        push 1
      catch err
        pop
      finally
        stop
      endtry
      try
        push 2
      catch r:3
      endtry
      end:
    end
  end
end
button press
  state 1 box
  state 14 box at 1 2
  on 0x08
    push "pressed"
    trace
  end
end
export spin spinner
)";

// A parsed, written and relocated source, its image in console memory.
struct Written {
    // Parses, writes the movie, then copies the image into memory from JotAlloc, because
    // relocation works with 32-bit console addresses. A parse error is recorded with ADD_FAILURE,
    // since gtest's fatal assertions cannot be used in a constructor. The image then stays null,
    // so a test must assert parsedOk before it calls Check, Word or Relocate.
    explicit Written(const char* text)
    {
        std::string problem;
        parsedOk = jotsource::Parse(text, &parsed, &problem);
        if (!parsedOk) {
            ADD_FAILURE() << problem;
            return;
        }
        files = jotsource::WriteMovie(parsed.source);
        image = static_cast<u8*>(JotAlloc(Size()));
        std::memcpy(image, files.image.data(), Size());
    }
    ~Written()
    {
        // Relocation is undone while the image still exists, so this has to come before JotFree. A
        // source that failed to parse has neither step to do.
        if (relocated)
            JotUnrelocateMovie(image, Size(), files.at.movieRecord);
        if (image)
            JotFree(image);
    }
    u32  Size() const { return u32(files.image.size()); }
    // Runs the player's check over the image with a scratch buffer of the image's own size. A
    // refusal is reported with its fault text and offset, and the result is also returned so that
    // the caller can stop there. The tests call it before Relocate, while the image still holds
    // offsets.
    bool Check() const
    {
        std::vector<u8> scratch(Size());
        JotMovieCheckResult result;
        const bool ok = JotCheckMovie(image, Size(), files.constFile.data(), u32(files.constFile.size()),
                                      scratch.data(), &result);
        EXPECT_TRUE(ok) << JotMovieFaultText(result.fault) << " at " << result.offset;
        return ok;
    }
    // Rewrites the image in place, so the order of reads in a test matters. Before this call a
    // reference word is an offset from the start of the image and can be passed straight to Word;
    // afterwards it is a console address and has to go through Offset or FromAddr32.
    void Relocate()
    {
        const JotConstItems items = {files.constFile.data(), u32(files.constFile.size()), files.at.itemTable};
        JotRelocateMovie(image, Size(), files.at.movieRecord, items, 1);
        relocated = true;
    }
    u32 Word(u32 at) const { return Get32(image, at); }
    // Turns a relocated address back into an image offset by subtracting the image's base address.
    // A null address stays 0 instead of wrapping round to a huge offset.
    u32 Offset(u32 address) const { return address ? address - ToAddr32(image) : 0; }
    // The constant item `index` of the constant file: kind and value.
    std::pair<u32, u32> ConstItem(u32 index) const
    {
        // Items are 8 bytes each, the kind word followed by the value word, so item 3 starts 24
        // bytes into the table.
        const u32 at = files.at.itemTable + 8 * index;
        return {Get32(files.constFile.data(), at), Get32(files.constFile.data(), at + 4)};
    }
    // For a string item the value is an offset into the constant file, where the text ends in a
    // zero byte. For the other kinds the value is not an offset and must not be passed here.
    const char* ConstText(u32 value) const { return reinterpret_cast<const char*>(files.constFile.data() + value); }

    jotsource::Parsed    parsed;
    bool                 parsedOk = false;
    // Keeps the movie as written, next to the places the writer reports in `at`. Relocate changes
    // the separate copy in `image`, so offsets and action bytes read from files.image stay in
    // stored form throughout.
    jotmovie::MovieFiles files;
    u8*                  image = nullptr;
    bool                 relocated = false;
};

// The offsets of the actions of a stream in the stored image, in order, and of its 0x00.
std::vector<u32> Actions(const std::vector<u8>& image, u32 stream)
{
    std::vector<u32> at;
    u32 i = stream;
    // The at() call throws if a stream runs past the image without its closing 0x00, which ends
    // the test instead of reading beyond the buffer.
    while (image.at(i) != 0) {
        at.push_back(i);
        const JotOperandShape shape = JotOperandShapeOf(image[i]);
        // The step depends on the operands: one byte for a bare action, the action byte plus its
        // operand bytes for kBytes, and otherwise the words that begin at WordStart, 4 bytes each.
        // Bodies of with, function and try lie inline, so their actions are counted in the same
        // list as those around them.
        i = shape.kind == JotOperandKind::kBytes ? i + 1 + shape.bytes
          : shape.kind == JotOperandKind::kNone  ? i + 1
                                                  : JotStream::WordStart(i) + 4 * shape.words;
    }
    // The closing 0x00 gets an entry too, so a label or block that ends with the stream has a
    // position to compare with. The second script has 17 actions, and its `end` label is entry 17.
    at.push_back(i);
    return at;
}

TEST_F(MovieSource, EveryConstructReadsBackAsWritten)
{
    Written w(kEveryConstruct);
    ASSERT_TRUE(w.parsedOk);
    ASSERT_TRUE(w.Check());
    const jotmovie::Written& at = w.files.at;
    const u32 movie = at.movieRecord;
    EXPECT_EQ(w.Word(movie + 0x1c), 320u);
    EXPECT_EQ(w.Word(movie + 0x20), 240u);
    // The source gives a rate and the record holds the time of one frame in milliseconds: 1000 /
    // 25 = 40.
    EXPECT_EQ(w.Word(movie + 0x24), 40u);   // 25 frames a second
    ASSERT_EQ(w.Word(movie + 0x14), 5u);     // the movie and four characters
    EXPECT_EQ(w.Word(at.characters[1]), 1u);
    EXPECT_EQ(w.Word(at.characters[2]), 2u);
    EXPECT_EQ(w.Word(at.characters[3]), 5u);
    // The shape's bounds cover both fills.
    const float bounds[4] = {-2, -1, 10, 5};
    for (u32 i = 0; i < 4; ++i) {
        // Floats are stored as their bit patterns, so the word is copied into a float before
        // comparing. The quad spans 0..10 by 0..5 and the triangle -2..3 by -1..4, which together
        // give -2, -1, 10, 5 as minimum x, minimum y, maximum x, maximum y.
        u32 bits = w.Word(at.characters[1] + 8 + 4 * i);
        float f;
        std::memcpy(&f, &bits, 4);
        EXPECT_EQ(f, bounds[i]) << i;
    }

    // Jumps: every branch word leads from the end of its word to its label's action (or the stream's end).
    ASSERT_EQ(at.streams.size(), 5u);   // the movie's clip actions and two scripts, the sprite's, the button's
    struct Jump { u32 stream; u32 action; u32 target; };
    // Each entry is a stream, the branching action and the action it lands on, counted from 0. In
    // stream 1 `if done` is action 3 and `stop` after `done:` is action 9; `jump top` is action 8
    // and goes back to `push 1`, action 2. Labels take no place in the count.
    const Jump jumps[] = {{1, 3, 9}, {1, 8, 2}, {2, 1, 17}};
    for (const Jump& j : jumps) {
        const std::vector<u32> actions = Actions(w.files.image, at.streams[j.stream]);
        const u32 word = JotStream::WordStart(actions[j.action]);
        // The offset is signed, as `jump top` leads backwards, and it counts from the end of its
        // own word, hence the word + 4 below.
        const s32 offset = s32(w.Word(word));
        EXPECT_EQ(word + 4 + u32(offset), actions[j.target]) << "stream " << j.stream << " action " << j.action;
    }
    // Blocks: each length word spans its block, from its first action to the action after it.
    {
        // The positions in this stream are play 0, branchIfFalse 1, trace 2, with 3, its push and
        // pop 4 and 5, function 6 with its body 7 and 8, function2 9 with its body 10, try 11 with
        // its three blocks 12 to 14, the second try 15 with its push 16, and the end 17.
        const std::vector<u32> a = Actions(w.files.image, at.streams[2]);
        ASSERT_EQ(a.size(), 18u);
        auto word = [&](u32 action, u32 i) { return w.Word(JotStream::WordStart(a[action]) + 4 * i); };
        EXPECT_EQ(w.files.image[a[3]], 0x94);
        EXPECT_EQ(word(3, 0), a[6] - a[4]);                  // With
        EXPECT_EQ(word(6, 1), 2u);                           // DefineFunction: two parameters, body
        EXPECT_EQ(word(6, 3), a[9] - a[7]);
        EXPECT_EQ(word(9, 2), 3u);                           // DefineFunction2: preload flags, body
        EXPECT_EQ(word(9, 4), a[11] - a[10]);
        EXPECT_EQ(word(11, 0), a[13] - a[12]);               // Try: try, catch and finally blocks
        EXPECT_EQ(word(11, 1), a[14] - a[13]);
        EXPECT_EQ(word(11, 2), a[15] - a[14]);
        // The top byte holds flags: 1 for a catch block, 2 for a finally block and 4 for catching
        // into a register. This try has catch and finally, so 1 + 2 = 3. The second one has a
        // catch into a register and no finally, so 1 + 4 = 5, with register 3 in the low byte.
        EXPECT_EQ(word(11, 3), 3u << 24);
        // When the catch names a variable, the fifth word is the offset of that name in the stored
        // image.
        EXPECT_STREQ(reinterpret_cast<const char*>(w.files.image.data() + word(11, 4)), "err");
        EXPECT_EQ(word(15, 0), a[17] - a[16]);               // a Try catching into register 3
        // `catch r:3` is followed directly by `endtry`, so its block is empty and its length is 0.
        EXPECT_EQ(word(15, 1), 0u);
        EXPECT_EQ(word(15, 3), (5u << 24) | 3u);
    }
    // The button: its state records and its condition action.
    const u32 button = at.characters[4];
    EXPECT_EQ(w.Word(button), 4u);
    ASSERT_EQ(w.Word(button + 0x2c), 2u);
    const u32 records = w.Word(button + 0x30);
    EXPECT_EQ(w.Word(records), 1u);
    EXPECT_EQ(w.Word(records + 4), 1u);
    // State records are 68 bytes apart, so this is the first word of the second record, the 14 of
    // `state 14 box at 1 2`.
    EXPECT_EQ(w.Word(records + 68), 14u);
    ASSERT_EQ(w.Word(button + 0x34), 1u);
    const u32 conditions = w.Word(button + 0x38);
    EXPECT_EQ(w.Word(conditions), 8u);
    EXPECT_EQ(w.Word(conditions + 4), at.streams[4]);

    // Push items name their constant items: the sprite's push holds eight of each kind.
    const std::vector<u32> spriteActions = Actions(w.files.image, at.streams[3]);
    ASSERT_EQ(w.files.image[spriteActions[0]], 0x96);
    const u32 pushWords = JotStream::WordStart(spriteActions[0]);
    ASSERT_EQ(w.Word(pushWords), 8u);
    // The action holds a count and the offset of a list kept elsewhere in the image. Each list
    // word is an index into the constant item table, so a value is reached in two steps: list
    // word, then ConstItem.
    const u32 list = w.Word(pushWords + 4);
    // Kind and value in the order of the source's push: string, integer 2, float 1.5 (bits
    // 0x3FC00000), true, false, undefined, register 1 and constant 0. The 0 beside the string is a
    // placeholder, because that item's value is a text offset and is compared as text below.
    const std::pair<u32, u32> expected[] = {{1, 0}, {7, 2}, {6, 0x3FC00000}, {5, 1}, {5, 0}, {3, 0}, {4, 1}, {8, 0}};
    for (u32 i = 0; i < 8; ++i) {
        const std::pair<u32, u32> item = w.ConstItem(w.Word(list + 4 * i));
        EXPECT_EQ(item.first, expected[i].first) << i;
        if (i == 0) {
            EXPECT_STREQ(w.ConstText(item.second), "frame");
        } else {
            EXPECT_EQ(item.second, expected[i].second) << i;
        }
    }

    // Read back through relocation: frames, labels, items.
    w.Relocate();
    // After relocation this word is the address of a native hash that maps label names to frame
    // numbers counted from 0, so "last" on the second frame gives 1.
    JotNativeHash* labels = static_cast<JotNativeHash*>(FromAddr32(w.Word(movie + 0x10)));
    EXPECT_EQ(labels->Lookup(JotNativeString("start"))->toInteger(), 0);
    EXPECT_EQ(labels->Lookup(JotNativeString("last"))->toInteger(), 1);
    JotNativeHash* spriteLabels = static_cast<JotNativeHash*>(FromAddr32(w.Word(at.characters[3] + 0x10)));
    EXPECT_EQ(spriteLabels->Lookup(JotNativeString("one"))->toInteger(), 0);
    ASSERT_EQ(w.Word(movie + 0x08), 2u);
    const u32 frames = w.Offset(w.Word(movie + 0x0c));
    ASSERT_EQ(w.Word(frames), 5u);   // background, label, two places, actions
    // A frame is an item count followed by the address of an array of item addresses. In that
    // array the background is at 0, the label at 4, the two places at 8 and 12, and the actions at
    // 16.
    const u32 items = w.Offset(w.Word(frames + 4));
    const u32 background = w.Offset(w.Word(items));
    // The stage line's colour becomes a background item at the head of the first frame, though the
    // source's frame does not mention it.
    EXPECT_EQ(w.Word(background), 5u);
    EXPECT_EQ(w.Word(background + 4), 0xFF102030u);
    const u32 place = w.Offset(w.Word(items + 8));
    EXPECT_EQ(w.Word(place), 3u);
    // The 0x20 flag marks a place that carries a name, and the address of that name is read at
    // 0x34 below. The 0x08 flag tested further down marks a colour transform in the same way.
    EXPECT_EQ(w.Word(place + 0x04) & 0x20u, 0x20u);
    EXPECT_EQ(w.Word(place + 0x0c), 3u);      // the sprite's index
    EXPECT_STREQ(static_cast<const char*>(FromAddr32(w.Word(place + 0x34))), "spin");
    // Its clip action: the key-down event for key 13, its stream the first the writer placed.
    const u32 clip = w.Offset(w.Word(place + 0x3c));
    ASSERT_EQ(w.Word(clip), 1u);
    const u32 clipRecord = w.Offset(w.Word(clip + 4));
    EXPECT_EQ(w.Word(clipRecord), 0x40u);
    EXPECT_EQ(w.Word(clipRecord + 4), 13u);
    EXPECT_EQ(w.Offset(w.Word(clipRecord + 8)), at.streams[0]);
    // The label's place carries its colour transform.
    const u32 tinted = w.Offset(w.Word(items + 12));
    EXPECT_EQ(w.Word(tinted + 0x04) & 0x08u, 0x08u);
    // The four multipliers 255 128 255 255 are packed one byte each in source order, the first in
    // the top byte: FF 80 FF FF. The four added values 0 16 0 0 follow in the next word in the
    // same way, as 00 10 00 00.
    EXPECT_EQ(w.Word(tinted + 0x28), 0xFF80FFFFu);
    EXPECT_EQ(w.Word(tinted + 0x2c), 0x00100000u);
    const u32 text = at.characters[2];
    EXPECT_STREQ(static_cast<const char*>(FromAddr32(w.Word(text + 0x34))), "Hello there");
    EXPECT_STREQ(static_cast<const char*>(FromAddr32(w.Word(text + 0x38))), "score");
    EXPECT_EQ(w.Word(text + 0x18), 0xFFFFFFFFu);   // no font character: the host's own font
    EXPECT_EQ(w.Word(text + 0x1c), 2u);            // centred
    EXPECT_EQ(w.Word(text + 0x20), 0xFFF0C040u);
    EXPECT_EQ(w.Word(text + 0x24), 0x41480000u);   // 12.5
    const u32 exports = w.Offset(w.Word(movie + 0x34));
    ASSERT_EQ(w.Word(movie + 0x30), 1u);
    EXPECT_STREQ(static_cast<const char*>(FromAddr32(w.Word(exports))), "spin");
    // An export pairs its name with a character index, and spinner is the third character
    // declared.
    EXPECT_EQ(w.Word(exports + 4), 3u);
}

TEST_F(MovieSource, ShapesBecomeSolidTrianglesInTheGeometry)
{
    jotsource::Parsed parsed;
    std::string problem;
    ASSERT_TRUE(jotsource::Parse(kEveryConstruct, &parsed, &problem)) << problem;
    const jotmovie::Bytes g = jotsource::Geometry(parsed.source);
    // The smallest file with one shape record: a 24-byte signature, a count, one record offset and
    // a record of three words, 24 + 4 + 4 + 12 = 44.
    ASSERT_GE(g.size(), 44u);
    // The comparison covers 24 bytes: 22 of text, the 0x1A and the string's terminating zero.
    EXPECT_EQ(std::memcmp(g.data(), "Jot PCGL geometry file\x1A", 24), 0);
    ASSERT_EQ(Get32(g.data(), 24), 1u);
    const u32 record = Get32(g.data(), 28);
    EXPECT_EQ(Get32(g.data(), record), 1u);         // character 1
    ASSERT_EQ(Get32(g.data(), record + 4), 2u);     // two fills
    const u32 table = Get32(g.data(), record + 8);
    struct Want { u32 triangles; u32 colour; float second[2]; };
    // The four-point fill is cut into two triangles and the three-point fill stays one. The pair
    // of floats is the second point of each fill as written in the source.
    const Want want[] = {{2, 0xFFFF0000, {10, 0}}, {1, 0x8000FF00, {3, -1}}};
    for (u32 i = 0; i < 2; ++i) {
        const u32 item = Get32(g.data(), table + 4 * i);
        EXPECT_EQ(Get32(g.data(), item), 1u);
        EXPECT_EQ(Get32(g.data(), item + 4), want[i].triangles);
        EXPECT_EQ(Get32(g.data(), item + 12), want[i].colour);
        const u32 vertices = Get32(g.data(), item + 8);
        // A vertex is two floats, 8 bytes, so a triangle takes 24. The extent is asserted before
        // the corner is read, because Get32 does not check its bounds.
        ASSERT_LE(vertices + 24 * want[i].triangles, g.size());
        for (u32 c = 0; c < 2; ++c) {
            const u32 bits = Get32(g.data(), vertices + 8 + 4 * c);   // the first triangle's second corner
            float f;
            std::memcpy(&f, &bits, 4);
            EXPECT_EQ(f, want[i].second[c]);
        }
    }
}

TEST_F(MovieSource, AMalformedSourceIsRefusedNamingItsLine)
{
    struct Case { const char* text; const char* line; };
    const Case cases[] = {
        {"stage 640 448\n", "line 1:"},
        {"\nshape a\n  fill 0xFF000000 0 0 1 1\nend\n", "line 3:"},
        {"movie\n  frame\n    place 1 nothing\n  end\nend\n", "line 3:"},
        {"movie\n  frame\n    actions\n      jump nowhere\n    end\n  end\nend\n", "line 4:"},
        {"movie\n  frame\n    actions\n      push \"open\n    end\n  end\nend\n", "line 4:"},
        {"movie\n  frame\n    actions\n      op 0x96\n    end\n  end\nend\n", "line 4:"},
        {"movie\n  frame\n    actions\n      dance\n    end\n  end\nend\n", "line 4:"},
        {"shape a\nend\nshape a\nend\n", "line 3:"},
        {"movie\n  frame\n", "line 2:"},
        {"movie\n  frame\n    actions\n      with\n        pop\n    end\n  end\nend\n", "line 6:"},
        {"movie\n  frame\n    actions\n      try\n      catch a b\n      endtry\n    end\n  end\nend\n", "line 5:"},
        {"movie\n  frame\n    actions\n      function2 g 0 x\n      endfunction\n    end\n  end\nend\n",
         "line 4:"},
        {"button b\n  state 1 nothing\nend\n", "line 2:"},
        {"text t\n  size 0\nend\n", "line 2:"},
        {"text t\n  colour red\nend\n", "line 2:"},
        {"text t\n  align middle\nend\n", "line 2:"},
        {"text t\n  font nothing\nend\n", "line 2:"},
    };
    for (const Case& c : cases) {
        jotsource::Parsed parsed;
        std::string problem;
        EXPECT_FALSE(jotsource::Parse(c.text, &parsed, &problem)) << c.text;
        EXPECT_EQ(problem.rfind(c.line, 0), 0u) << c.text << " gave: " << problem;
    }
}

// Clip actions by event name (one or several joined by '+', or a mask) and button conditions by state change
// and key code each become the words the player reads; unknown names and out-of-range key codes are refused.
TEST_F(MovieSource, ClipEventsAndButtonConditionsMayBeNamed)
{
    struct ClipCase { const char* events; const char* key; u32 mask; u32 code; };
    // Names joined by '+' are combined bit by bit: load 0x1, enterFrame 0x2 and unload 0x4 give
    // 0x7. A key code is kept apart from the mask, and is 0 when the source gives none.
    const ClipCase clips[] = {
        {"load", "", 0x1, 0},
        {"enterFrame", "", 0x2, 0},
        {"load+enterFrame+unload", "", 0x7, 0},
        {"mouseDown+mouseUp+mouseMove", "", 0x38, 0},
        {"keyDown+keyUp+data", "", 0x1C0, 0},
        {"placed+constructed", "", 0x40200, 0},
        {"press+release+releaseOutside", "", 0x1C00, 0},
        {"rollOver+rollOut+dragOver+dragOut", "", 0x1E000, 0},
        {"keyPress", " key 13", 0x20000, 13},
        {"mouseWheel", "", 0x80000, 0},
        {"0x40", " key 27", 0x40, 27},
    };
    for (const ClipCase& c : clips) {
        const std::string text = std::string("sprite s\n  frame\n  end\nend\nmovie\n  frame\n    place 1 s\n") +
                                 "    clip " + c.events + c.key + "\n      stop\n    end\n  end\nend\n";
        jotsource::Parsed parsed;
        std::string problem;
        ASSERT_TRUE(jotsource::Parse(text, &parsed, &problem)) << c.events << ": " << problem;
        const jotmovie::FrameItem* place = nullptr;
        // The frame may hold items of other kinds, so the place is picked out by its kind, 3. The
        // pointer leads into `parsed` and is used within the same pass of the loop.
        for (const jotmovie::FrameItem& item : parsed.source.movie.frames.at(0))
            if (item.kind == 3)
                place = &item;
        ASSERT_NE(place, nullptr);
        ASSERT_EQ(place->clipActions.size(), 1u);
        EXPECT_EQ(place->clipActions[0].events, c.mask) << c.events;
        EXPECT_EQ(place->clipActions[0].key, c.code) << c.events;
    }

    struct ButtonCase { const char* condition; u32 word; };
    // A button keeps its state changes and its key code in one word, with the key starting at bit
    // 9. Key 13 is 13 << 9 = 0x1A00, so release (0x08) with key 13 is 0x1A08, the same word the
    // last case gives as a plain mask.
    const ButtonCase buttons[] = {
        {"rollOver", 0x01}, {"rollOut", 0x02}, {"press", 0x04}, {"release", 0x08}, {"dragOut", 0x10},
        {"dragOver", 0x20}, {"releaseOutside", 0x40}, {"press+release", 0x0C},
        {"key 13", 13u << 9}, {"release key 14", 0x08 | 14u << 9}, {"0x1A08", 0x1A08},
    };
    for (const ButtonCase& c : buttons) {
        const std::string text = std::string("shape a\n  fill 0xFF000000 0 0 1 0 1 1\nend\nbutton b\n") +
                                 "  state 1 a\n  on " + c.condition + "\n    stop\n  end\nend\n";
        jotsource::Parsed parsed;
        std::string problem;
        ASSERT_TRUE(jotsource::Parse(text, &parsed, &problem)) << c.condition << ": " << problem;
        // The parsed list leaves out the movie itself and counts from 0, while character indices
        // count from 1. Button b has index 2 and is therefore found at 1.
        const jotmovie::Character& button = parsed.source.movie.characters.at(1);
        ASSERT_EQ(button.buttonActions.size(), 1u);
        EXPECT_EQ(button.buttonActions[0].condition, c.word) << c.condition;
    }

    // An unknown event name, a '+' with nothing after it, an unknown condition, and key codes on
    // either side of the range: 0 and 128 are refused. These cases check the refusal alone, not
    // the line it names.
    const char* const refused[] = {
        "sprite s\n  frame\n  end\nend\nmovie\n  frame\n    place 1 s\n    clip landing\n    end\n  end\nend\n",
        "sprite s\n  frame\n  end\nend\nmovie\n  frame\n    place 1 s\n    clip load+\n    end\n  end\nend\n",
        "shape a\nend\nbutton b\n  on hover\n  end\nend\n",
        "shape a\nend\nbutton b\n  on key 128\n  end\nend\n",
        "shape a\nend\nbutton b\n  on press key 0\n  end\nend\n",
    };
    for (const char* text : refused) {
        jotsource::Parsed parsed;
        std::string problem;
        EXPECT_FALSE(jotsource::Parse(text, &parsed, &problem)) << text;
    }
}

// An import takes a character index with no record of its own, and its movie and export name.
TEST_F(MovieSource, AnImportTakesAnEmptyIndex)
{
    jotsource::Parsed parsed;
    std::string problem;
    ASSERT_TRUE(jotsource::Parse("shape a\n  fill 0xFF000000 0 0 1 0 1 1\nend\nimport inner lib Inner\n"
                                 "movie\n  frame\n    place 1 inner\n  end\nend\n",
                                 &parsed, &problem))
        << problem;
    ASSERT_EQ(parsed.source.movie.imports.size(), 1u);
    EXPECT_STREQ(parsed.source.movie.imports[0].movie, "lib");
    EXPECT_STREQ(parsed.source.movie.imports[0].name, "Inner");
    // The shape takes index 1 and the import index 2, so `place 1 inner` has a character to refer
    // to. Its entry in the list stays there with type 0, which keeps the numbers of later
    // characters in step with their positions.
    EXPECT_EQ(parsed.source.movie.imports[0].index, 2u);
    EXPECT_EQ(parsed.source.movie.characters.at(1).type, 0u);
}

// A text may name a font character of its movie (by its index) and align right; without the words its font
// is none and its size and colour 0.
TEST_F(MovieSource, ATextNamesItsFontCharacterAndAlignment)
{
    jotsource::Parsed parsed;
    std::string problem;
    ASSERT_TRUE(jotsource::Parse("shape a\n  fill 0xFF000000 0 0 1 0 1 1\nend\nfont f a\n"
                                 "text t\n  font f\n  align right\nend\ntext plain\nend\n",
                                 &parsed, &problem))
        << problem;
    const jotmovie::Character& named = parsed.source.movie.characters.at(2);
    // The font is declared second, so its index is 2, while the text that uses it is third and
    // found at position 2. The value -1 below stands for no font, and is the 0xFFFFFFFF seen in a
    // written text record.
    EXPECT_EQ(named.font, 2);
    EXPECT_EQ(named.alignment, 1);
    const jotmovie::Character& plain = parsed.source.movie.characters.at(3);
    EXPECT_EQ(plain.font, -1);
    EXPECT_EQ(plain.alignment, 0);
    EXPECT_EQ(plain.fontHeight, 0.0f);
    EXPECT_EQ(plain.textColour, 0u);
}

TEST_F(MovieSource, TheSampleRootMovieIsASoundMovieWithItsTitleCard)
{
    std::ifstream file(treepaths::SampleDiscSources() + "/movies/q7x_root.txt");
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    Written w(text.str().c_str());
    ASSERT_TRUE(w.parsedOk);
    ASSERT_TRUE(w.Check());
    EXPECT_EQ(w.Word(w.files.at.movieRecord + 0x1c), 640u);
    EXPECT_EQ(w.Word(w.files.at.movieRecord + 0x20), 448u);
    // A title card: a sprite of shapes placed on the movie's first frame, in the top-left corner.
    ASSERT_FALSE(w.parsed.source.shapes.empty());
    const auto card = w.parsed.source.characters.find("title_card");
    ASSERT_NE(card, w.parsed.source.characters.end());
    // The name map gives the character's index, counted from 1, so one is taken off to reach its
    // entry in the list. Type 5 is the sprite type.
    EXPECT_EQ(w.parsed.source.movie.characters[card->second - 1].type, 5u);
    bool placed = false;
    for (const jotmovie::FrameItem& item : w.parsed.source.movie.frames.at(0))
        if (item.kind == 3 && item.character == s32(card->second)) {
            placed = true;
            // Elements 4 and 5 of the matrix are the x and y position. The limits are half the
            // stage size, 640 / 2 = 320 and 448 / 2 = 224, so the card's origin must lie in the
            // top-left quarter.
            EXPECT_LT(item.matrix[4], 320.0f);
            EXPECT_LT(item.matrix[5], 224.0f);
        }
    EXPECT_TRUE(placed);
    // Takes the sample through relocation as well; the destructor then undoes it before freeing
    // the image.
    w.Relocate();
}

}   // namespace jotmoviesource_test
