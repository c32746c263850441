// The readable source of a vector-UI movie (tools/sample_disc/movies/NAME.txt) and what it becomes: a movie
// description for the movie writer (jot_movie_builder.h), with its jumps resolved once the writer has placed
// the streams, and the shape geometry the host draws (NAME.geo). No test framework here, so that the sample
// disc's generator and the tests share it.
//
// The source, one statement a line; '#' starts a comment; words are separated by blanks; a text in double
// quotes may hold blanks (no escapes). Blocks end with "end".
//   stage WIDTH HEIGHT FPS COLOUR      the stage size, frame rate and background colour (0xAARRGGBB)
//   shape NAME                         a shape character: filled polygons, each with its colour
//     fill COLOUR X Y X Y X Y ...      a convex polygon of three or more points, fanned into triangles
//     bitmapfill BITMAP COLOUR LEFT TOP RIGHT BOTTOM [S0 T0 S1 T1]   a rectangle showing a bitmap's picture,
//                                      (S0, T0) at its top-left corner and (S1, T1) at its bottom-right
//                                      (0 0 1 1: the whole picture once); COLOUR tints it (0xFFFFFFFF: none)
//     line COLOUR X0 Y0 X1 Y1 ...      line segments, four numbers each
//   bitmap NAME WIDTH HEIGHT           a bitmap character and its picture (at most 256 colours, 1024 x 1024)
//     row COLOUR ...                   a row of WIDTH colours (0xAARRGGBB), HEIGHT rows from the top
//   end
//   text NAME                          an edit-text character
//     bounds XMIN YMIN XMAX YMAX
//     initial "TEXT"
//     variable NAME
//     multiline N | wordWrap N         the character's words (on when non-zero), shared by its fields
//     size SIZE                        the font's size in movie units (none: 0, and the field shows nothing)
//     colour COLOUR                    the text's colour, 0xAARRGGBB (none: 0)
//     align left|right|center          the text's alignment in its bounds (none: left)
//     font FONT                        a font character of the movie (none: the host's own font)
//   sprite NAME                        a sprite character and its frames
//     frame [LABEL]                    a frame, optionally labelled
//       place DEPTH CHARACTER [name NAME] [at X Y] [scale SX SY] [colour MA MR MG MB OA OR OG OB]
//             [mask CLIPDEPTH] [ratio R]   a mask covers the depths after it up to CLIPDEPTH; R a morph's ratio
//       clip EVENTS [key CODE]           clip actions of the last place above: an action script; EVENTS is
//                                        a mask or event names joined by '+' (load, enterFrame, unload,
//                                        mouseMove, mouseDown, mouseUp, keyDown, keyUp, data, placed, press,
//                                        release, releaseOutside, rollOver, rollOut, dragOver, dragOut,
//                                        keyPress, constructed, mouseWheel)
//         ...
//       end
//       move DEPTH [at X Y] [scale SX SY] [colour ...]   moves what is at the depth (flag 0x01 alone, with
//                                        the matrix and the colour only when given)
//       remove DEPTH
//       background COLOUR              a background-colour item (the stage's colour is frame 0's first item)
//       init CHARACTER                 init actions of a sprite (an action script, as actions below)
//       actions                        an action script, one action a line:
//         LABEL:                         a jump target
//         push ITEM ...                  "text", 12, 1.5, true, false, undefined, r:N (register), c:N (pool)
//         constants "TEXT" ...           the constant pool of the stream
//         jump LABEL | if LABEL | branchIfFalse LABEL
//         gotoFrame N | gotoFrame2 PLAY | storeRegister N
//         gotoLabel "TEXT" | setTarget "PATH" | getURL "URL" "TARGET"
//         pushText | getNamed | getNamedMember | setToText | setMemberToText "TEXT"   the compact text actions
//         op 0xNN [0xBB ...]             any other action by its opcode, with its operand bytes
//         NAME                           an action without operands by name (stop, play, trace, ...)
//         with ... endwith               a With block
//         function NAME [PARAM ...] ... endfunction            a DefineFunction block ("" names none)
//         function2 NAME FLAGS [REGISTER:PARAM ...] ... endfunction   a DefineFunction2 block
//         try ... [catch NAME | catch r:N ...] [finally ...] endtry   a Try block with its catch and finally
//       end
//   button NAME                        a button character
//     state STATES CHARACTER [at X Y]  a state record: the state bits (1 up, 2 over, 4 down, 8 hit)
//     on CONDITION [key CODE]          a condition action: its condition word (a number, or state changes
//                                      joined by '+': rollOver, rollOut, press, release, dragOut, dragOver,
//                                      releaseOutside; "key" alone for none) and a key code, then an action script
//       ...
//     end
//   font NAME SHAPE ...                a font character: its glyphs' shapes, glyph 0 first
//   morph NAME START END               a morph character between two shapes
//   statictext NAME                    a static-text character: its text records
//     record FONT X Y SCALE GLYPH:ADVANCE ...   glyph indices into the font, advances in 1/20 units
//   end
//   movie                              the movie's own timeline (frames as in a sprite)
//   export NAME CHARACTER              exports a character under a name
//   import NAME MOVIE EXPORT           a character index taken by another movie's export (no record here)
// Characters are named where they are defined and referred to by name; their indices follow the order of
// definition from 1. A problem names the source line.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "jot_movie_builder.h"

namespace jotsource {

using jotmovie::Bytes;

struct Fill {
    static constexpr u32 kSolid = 1, kBitmap = 4, kLines = 6;   // the geometry's item kinds

    u32                kind = kSolid;
    u32                colour = 0;
    std::vector<float> points;       // x, y pairs; a bitmap fill's rectangle left, top, right, bottom; a line
                                     // fill's segments x0, y0, x1, y1
    u32                bitmap = 0;   // a bitmap fill's bitmap character
    float              texture[4] = {0.0f, 0.0f, 1.0f, 1.0f};   // S0 T0 S1 T1
};
struct Shape {
    u32               character = 0;
    std::vector<Fill> fills;
};

// A word waiting for the writer's layout: in the `stream`-th stream (writing order), word `word` of the
// action `action` becomes the byte distance from the action `from` to the action `to` (an index equal to the
// stream's action count is its end). A jump counts from the action after it to its label; a block's length
// from its first action to the action after it.
struct Branch {
    u32 stream;
    u32 action;
    u32 word;
    u32 from;
    u32 to;
};

// A bitmap character's picture, its colours 0xAARRGGBB row by row from the top.
struct Bitmap {
    u32              character = 0;
    u32              width = 0, height = 0;
    std::vector<u32> colours;
};

struct Source {
    jotmovie::Movie                 movie;
    std::vector<Shape>              shapes;
    std::vector<Bitmap>             bitmaps;
    std::map<std::string, u32>      characters;   // by name
    std::vector<Branch>             branches;
    std::vector<u32>                streamLengths;  // actions per stream, writing order
    u32                             background = 0xFFFFFFFF;
};

namespace detail {

inline std::vector<std::string> Words(const std::string& line, bool* ok)
{
    std::vector<std::string> words;
    *ok = true;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        if (line[i] == '#')
            break;
        if (line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos) {
                *ok = false;
                return words;
            }
            words.push_back(line.substr(i, close - i + 1));
            i = close + 1;
            continue;
        }
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '#')
            ++end;
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

inline bool Number(const std::string& w, double* out)
{
    if (w.empty())
        return false;
    char* end = nullptr;
    const double v = (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) ? double(std::strtoull(w.c_str(), &end, 16))
                                                                                 : std::strtod(w.c_str(), &end);
    if (!end || *end != 0 || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

inline bool Whole(const std::string& w, double low, double high, u32* out)
{
    double v = 0;
    if (!Number(w, &v) || v != std::floor(v) || v < low || v > high)
        return false;
    *out = v < 0 ? u32(s32(v)) : u32(v);
    return true;
}

inline bool Quoted(const std::string& w) { return w.size() >= 2 && w.front() == '"' && w.back() == '"'; }

inline u32 FloatBits(float f)
{
    u32 bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// The named actions without operands.
inline bool NamedOpcode(const std::string& name, u8* opcode)
{
    static const std::pair<const char*, u8> kNames[] = {
        {"nextFrame", 0x04}, {"prevFrame", 0x05}, {"play", 0x06}, {"stop", 0x07}, {"add", 0x0A},
        {"subtract", 0x0B}, {"multiply", 0x0C}, {"divide", 0x0D}, {"equals", 0x0E}, {"less", 0x0F},
        {"and", 0x10}, {"or", 0x11}, {"not", 0x12}, {"pop", 0x17}, {"getVariable", 0x1C},
        {"setVariable", 0x1D}, {"stringAdd", 0x21}, {"getProperty", 0x22}, {"setProperty", 0x23},
        {"removeSprite", 0x25}, {"trace", 0x26}, {"callFunction", 0x3D}, {"return", 0x3E}, {"add2", 0x47},
        {"equals2", 0x49}, {"getMember", 0x4E}, {"setMember", 0x4F}, {"callMethod", 0x52},
        {"toggleQuality", 0x08}, {"stopSounds", 0x09}, {"stringEquals", 0x13}, {"stringLength", 0x14},
        {"stringExtract", 0x15}, {"toInteger", 0x18}, {"stringLess", 0x29}, {"randomNumber", 0x30},
        {"asciiToChar", 0x33}, {"getTime", 0x34}, {"modulo", 0x3F}, {"typeOf", 0x44}, {"setTarget2", 0x20},
        {"delete", 0x3A}, {"delete2", 0x3B}, {"defineLocal", 0x3C}, {"newObject", 0x40}, {"defineLocal2", 0x41},
        {"initObject", 0x43}, {"initArray", 0x42},
        {"targetPath", 0x45}, {"enumerate", 0x46}, {"less2", 0x48}, {"toNumber", 0x4A}, {"toString", 0x4B},
        {"pushDuplicate", 0x4C}, {"stackSwap", 0x4D}, {"increment", 0x50}, {"decrement", 0x51},
        {"enumerate2", 0x55}, {"bitAnd", 0x60}, {"bitOr", 0x61}, {"bitXor", 0x62}, {"bitLShift", 0x63},
        {"bitRShift", 0x64}, {"bitURShift", 0x65}, {"strictEquals", 0x66}, {"greater", 0x67},
        {"waitForFrame", 0x8A}, {"getURL2", 0x9A}, {"call", 0x9E}, {"throw", 0x2A},
        {"newMethod", 0x53}, {"instanceOf", 0x54}, {"extends", 0x69}, {"castOp", 0x2B}, {"implementsOp", 0x2C},
        {"cloneSprite", 0x24}, {"startDrag", 0x27}, {"stopDrag", 0x28},
    };
    for (const auto& n : kNames)
        if (name == n.first) {
            *opcode = n.second;
            return true;
        }
    return false;
}

class Reader {
public:
    Reader(Source* out, std::string* problem) : mOut(out), mProblem(problem) {}

    bool Read(const std::string& text)
    {
        std::istringstream in(text);
        std::string line;
        std::vector<std::vector<std::string>> lines;
        while (std::getline(in, line)) {
            bool ok = true;
            mLines.push_back(Words(line, &ok));
            if (!ok) {
                mAt = mLines.size();
                return Fail("a text without its closing quote");
            }
        }
        // Names first: a place may name a character defined further down.
        u32 next = 1;
        for (size_t i = 0; i < mLines.size(); ++i) {
            const std::vector<std::string>& w = mLines[i];
            if ((w.size() == 2 && (w[0] == "shape" || w[0] == "text" || w[0] == "sprite" || w[0] == "button" ||
                                   w[0] == "statictext")) ||
                (w.size() >= 3 && w[0] == "font") ||
                (w.size() == 4 && (w[0] == "morph" || w[0] == "import" || w[0] == "bitmap"))) {
                mAt = i + 1;
                if (mOut->characters.count(w[1]))
                    return Fail("the character \"" + w[1] + "\" is defined twice");
                mOut->characters[w[1]] = next++;
            }
        }
        mAt = 0;
        mOut->movie.characters.resize(next - 1);
        while (mAt < mLines.size()) {
            const std::vector<std::string>& w = mLines[mAt++];
            if (w.empty())
                continue;
            if (w[0] == "stage" && w.size() == 5) {
                u32 width, height, fps;
                if (!Whole(w[1], 1, 8192, &width) || !Whole(w[2], 1, 8192, &height) || !Whole(w[3], 1, 240, &fps) ||
                    !Whole(w[4], 0, 4294967295.0, &mOut->background))
                    return Fail("stage wants WIDTH HEIGHT FPS COLOUR");
                mOut->movie.width = width;
                mOut->movie.height = height;
                mOut->movie.framePeriod = u32(std::lround(1000.0 / fps));
            } else if (w[0] == "shape" && w.size() == 2) {
                if (!ShapeBlock(mOut->characters[w[1]]))
                    return false;
            } else if (w[0] == "bitmap" && w.size() == 4) {
                if (!BitmapBlock(mOut->characters[w[1]], w[2], w[3]))
                    return false;
            } else if (w[0] == "text" && w.size() == 2) {
                if (!TextBlock(mOut->characters[w[1]]))
                    return false;
            } else if (w[0] == "sprite" && w.size() == 2) {
                jotmovie::Character& c = mOut->movie.characters[mOut->characters[w[1]] - 1];
                c.type = 5;
                mSprites.push_back(mOut->characters[w[1]]);
                if (!Frames(&mSpriteFrames[mOut->characters[w[1]]]))
                    return false;
            } else if (w[0] == "button" && w.size() == 2) {
                if (!ButtonBlock(mOut->characters[w[1]]))
                    return false;
            } else if (w[0] == "font" && w.size() >= 3) {
                jotmovie::Character& c = mOut->movie.characters[mOut->characters[w[1]] - 1];
                c.type = 3;
                for (size_t i = 2; i < w.size(); ++i) {
                    u32 glyph = 0;
                    if (!Character(w[i], &glyph))
                        return false;
                    c.glyphs.push_back(glyph);
                }
            } else if (w[0] == "morph" && w.size() == 4) {
                jotmovie::Character& c = mOut->movie.characters[mOut->characters[w[1]] - 1];
                c.type = 8;
                if (!Character(w[2], &c.morphStart) || !Character(w[3], &c.morphEnd))
                    return false;
            } else if (w[0] == "statictext" && w.size() == 2) {
                if (!StaticTextBlock(mOut->characters[w[1]]))
                    return false;
            } else if (w[0] == "movie" && w.size() == 1) {
                if (!Frames(&mMovieFrames))
                    return false;
            } else if (w[0] == "import" && w.size() == 4) {
                mOut->movie.imports.push_back({Keep(w[2]), Keep(w[3]), mOut->characters[w[1]]});
            } else if (w[0] == "export" && w.size() == 3) {
                u32 index = 0;
                if (!Character(w[2], &index))
                    return false;
                mNames.push_back(w[1]);
                mExports.push_back(index);
            } else {
                return Fail("\"" + w[0] + "\" is no statement here");
            }
        }
        // The streams in the order the writer places them: the movie's frames, then the characters by index.
        mOut->movie.frames = Place(mMovieFrames);
        for (u32 index = 1; index <= mOut->movie.characters.size(); ++index) {
            if (mSpriteFrames.count(index))
                mOut->movie.characters[index - 1].frames = Place(mSpriteFrames[index]);
            const std::vector<jotmovie::ButtonAction>& actions = mOut->movie.characters[index - 1].buttonActions;
            for (size_t i = 0; i < actions.size(); ++i)
                NumberStream(mButtonBranches[index][i], u32(actions[i].stream.size()));
        }
        if (mOut->movie.frames.empty())
            mOut->movie.frames.push_back({});
        jotmovie::FrameItem background;
        background.kind = 5;
        background.word = mOut->background;
        mOut->movie.frames[0].insert(mOut->movie.frames[0].begin(), background);
        for (size_t i = 0; i < mExports.size(); ++i)
            mOut->movie.exports.push_back({mNames[i].c_str(), mExports[i]});
        return true;
    }

    std::vector<std::string> mNames;   // export names (the description points at them)

private:
    struct PendingFrame {
        std::string                     label;
        std::vector<jotmovie::FrameItem> items;
        // Per item, the fix-ups of each of its streams (an actions item's one, a place item's clip
        // actions'), stream numbers filled at placing.
        std::map<size_t, std::vector<std::vector<Branch>>> branches;
    };

    bool Fail(const std::string& what)
    {
        *mProblem = "line " + std::to_string(mAt) + ": " + what;
        return false;
    }

    bool Character(const std::string& name, u32* index)
    {
        auto it = mOut->characters.find(name);
        if (it == mOut->characters.end())
            return Fail("no character is named \"" + name + "\"");
        *index = it->second;
        return true;
    }

    bool ShapeBlock(u32 index)
    {
        jotmovie::Character& c = mOut->movie.characters[index - 1];
        c.type = 1;
        Shape shape;
        shape.character = index;
        bool any = false;
        while (mAt < mLines.size()) {
            const std::vector<std::string>& w = mLines[mAt++];
            if (w.empty())
                continue;
            if (w[0] == "end") {
                mOut->shapes.push_back(shape);
                return true;
            }
            Fill fill;
            if (!ShapeFill(w, &fill))
                return false;
            // The character's bounds take every point of the fill.
            for (size_t i = 0; i + 1 < fill.points.size(); i += 2)
                for (size_t k = 0; k < 2; ++k) {
                    const float f = fill.points[i + k];
                    float* lo = &c.bounds[k];
                    float* hi = &c.bounds[2 + k];
                    if (!any || f < *lo)
                        *lo = f;
                    if (!any || f > *hi)
                        *hi = f;
                    any = any || k == 1;
                }
            shape.fills.push_back(fill);
        }
        return Fail("a shape without its end");
    }

    // Numbers from w[first] on into `out`; false (with the problem) when one is no number.
    bool Numbers(const std::vector<std::string>& w, size_t first, std::vector<float>* out)
    {
        for (size_t i = first; i < w.size(); ++i) {
            double v = 0;
            if (!Number(w[i], &v))
                return Fail("\"" + w[i] + "\" is no number");
            out->push_back(float(v));
        }
        return true;
    }

    bool ShapeFill(const std::vector<std::string>& w, Fill* fill)
    {
        if (w[0] == "fill") {
            if (w.size() < 8 || (w.size() - 2) % 2 != 0 || !Whole(w[1], 0, 4294967295.0, &fill->colour))
                return Fail("a fill wants COLOUR X Y X Y X Y ...");
            return Numbers(w, 2, &fill->points);
        }
        if (w[0] == "line") {
            fill->kind = Fill::kLines;
            if (w.size() < 6 || (w.size() - 2) % 4 != 0 || !Whole(w[1], 0, 4294967295.0, &fill->colour))
                return Fail("a line wants COLOUR X0 Y0 X1 Y1 ...");
            return Numbers(w, 2, &fill->points);
        }
        if (w[0] == "bitmapfill") {
            fill->kind = Fill::kBitmap;
            if ((w.size() != 7 && w.size() != 11) || !Whole(w[2], 0, 4294967295.0, &fill->colour))
                return Fail("a bitmapfill wants BITMAP COLOUR LEFT TOP RIGHT BOTTOM [S0 T0 S1 T1]");
            if (!Character(w[1], &fill->bitmap))
                return false;
            std::vector<float> numbers;
            if (!Numbers(w, 3, &numbers))
                return false;
            fill->points.assign(numbers.begin(), numbers.begin() + 4);
            if (numbers.size() == 8)
                std::copy(numbers.begin() + 4, numbers.end(), fill->texture);
            return true;
        }
        return Fail("a shape holds fills: fill, bitmapfill or line");
    }

    bool BitmapBlock(u32 index, const std::string& width, const std::string& height)
    {
        jotmovie::Character& c = mOut->movie.characters[index - 1];
        c.type = 7;
        Bitmap bitmap;
        bitmap.character = index;
        if (!Whole(width, 1, 1024, &bitmap.width) || !Whole(height, 1, 1024, &bitmap.height))
            return Fail("bitmap wants NAME WIDTH HEIGHT, each 1 to 1024");
        while (mAt < mLines.size()) {
            const std::vector<std::string>& w = mLines[mAt++];
            if (w.empty())
                continue;
            if (w[0] == "end") {
                if (bitmap.colours.size() != size_t(bitmap.width) * bitmap.height)
                    return Fail("the bitmap has " + std::to_string(bitmap.colours.size() / bitmap.width) + " rows of " +
                                std::to_string(bitmap.height));
                std::vector<u32> distinct(bitmap.colours);
                std::sort(distinct.begin(), distinct.end());
                if (std::unique(distinct.begin(), distinct.end()) - distinct.begin() > 256)
                    return Fail("the bitmap has more than 256 colours");
                mOut->bitmaps.push_back(bitmap);
                return true;
            }
            if (w[0] != "row" || w.size() != bitmap.width + 1)
                return Fail("a bitmap holds rows: row COLOUR ... (" + std::to_string(bitmap.width) + " colours)");
            for (size_t i = 1; i < w.size(); ++i) {
                u32 colour = 0;
                if (!Whole(w[i], 0, 4294967295.0, &colour))
                    return Fail("\"" + w[i] + "\" is no colour");
                bitmap.colours.push_back(colour);
            }
            if (bitmap.colours.size() > size_t(bitmap.width) * bitmap.height)
                return Fail("the bitmap has more than " + std::to_string(bitmap.height) + " rows");
        }
        return Fail("a bitmap without its end");
    }

    bool TextBlock(u32 index)
    {
        jotmovie::Character& c = mOut->movie.characters[index - 1];
        c.type = 2;
        while (mAt < mLines.size()) {
            const std::vector<std::string>& w = mLines[mAt++];
            if (w.empty())
                continue;
            if (w[0] == "end")
                return true;
            if (w[0] == "bounds" && w.size() == 5) {
                for (int i = 0; i < 4; ++i) {
                    double v = 0;
                    if (!Number(w[1 + i], &v))
                        return Fail("bounds wants four numbers");
                    c.bounds[i] = float(v);
                }
            } else if (w[0] == "initial" && w.size() == 2 && Quoted(w[1])) {
                c.initialText = Keep(w[1].substr(1, w[1].size() - 2));
            } else if (w[0] == "variable" && w.size() == 2) {
                c.variable = Keep(w[1]);
            } else if ((w[0] == "multiline" || w[0] == "wordWrap") && w.size() == 2) {
                if (!Whole(w[1], -2147483648.0, 4294967295.0, w[0] == "multiline" ? &c.multiline : &c.wordWrap))
                    return Fail("multiline and wordWrap want a whole number");
            } else if (w[0] == "size" && w.size() == 2) {
                double v = 0;
                if (!Number(w[1], &v) || !(v > 0))
                    return Fail("size wants a number above 0");
                c.fontHeight = float(v);
            } else if (w[0] == "colour" && w.size() == 2) {
                if (!Whole(w[1], 0, 4294967295.0, &c.textColour))
                    return Fail("colour wants 0xAARRGGBB");
            } else if (w[0] == "align" && w.size() == 2) {
                static const char* const kAlignments[] = {"left", "right", "center"};
                const auto found = std::find(std::begin(kAlignments), std::end(kAlignments), w[1]);
                if (found == std::end(kAlignments))
                    return Fail("align wants left, right or center");
                c.alignment = s32(found - std::begin(kAlignments));
            } else if (w[0] == "font" && w.size() == 2) {
                u32 font = 0;
                if (!Character(w[1], &font))
                    return false;
                c.font = s32(font);
            } else {
                return Fail("a text holds bounds, initial, variable, multiline, wordWrap, size, colour, align and font");
            }
        }
        return Fail("a text without its end");
    }

    bool StaticTextBlock(u32 index)
    {
        jotmovie::Character& c = mOut->movie.characters[index - 1];
        c.type = 10;
        while (mAt < mLines.size()) {
            const std::vector<std::string>& w = mLines[mAt++];
            if (w.empty())
                continue;
            if (w[0] == "end")
                return true;
            jotmovie::TextRecord record;
            double x = 0, y = 0, scale = 0;
            if (w[0] != "record" || w.size() < 5 || !Character(w[1], &record.font) || !Number(w[2], &x) ||
                !Number(w[3], &y) || !Number(w[4], &scale))
                return Fail("a static text holds records: record FONT X Y SCALE GLYPH:ADVANCE ...");
            record.x = float(x);
            record.y = float(y);
            record.scale = float(scale);
            for (size_t i = 5; i < w.size(); ++i) {
                const size_t colon = w[i].find(':');
                u32 glyph = 0, advance = 0;
                if (colon == std::string::npos || !Whole(w[i].substr(0, colon), 0, 32767, &glyph) ||
                    !Whole(w[i].substr(colon + 1), -32768, 32767, &advance))
                    return Fail("a glyph is GLYPH:ADVANCE");
                record.glyphs.push_back({s16(glyph), s16(advance)});
            }
            c.textRecords.push_back(record);
        }
        return Fail("a static text without its end");
    }

    bool Frames(std::vector<PendingFrame>* frames)
    {
        while (mAt < mLines.size()) {
            const std::vector<std::string>& w = mLines[mAt++];
            if (w.empty())
                continue;
            if (w[0] == "end")
                return true;
            if (w[0] != "frame" || w.size() > 2)
                return Fail("a timeline holds frames: frame [LABEL]");
            PendingFrame frame;
            if (w.size() == 2)
                frame.label = w[1];
            if (!FrameBlock(&frame))
                return false;
            frames->push_back(std::move(frame));
        }
        return Fail("a timeline without its end");
    }

    bool FrameBlock(PendingFrame* frame)
    {
        if (!frame->label.empty())
            frame->items.push_back(jotmovie::Label(Keep(frame->label)));
        while (mAt < mLines.size()) {
            const std::vector<std::string>& w = mLines[mAt++];
            if (w.empty())
                continue;
            if (w[0] == "end")
                return true;
            if (w[0] == "remove" && w.size() == 2) {
                u32 depth = 0;
                if (!Whole(w[1], 0, 65535, &depth))
                    return Fail("remove wants a depth");
                frame->items.push_back(jotmovie::Remove(s32(depth)));
            } else if ((w[0] == "place" && w.size() >= 3) || (w[0] == "move" && w.size() >= 2)) {
                const bool move = w[0] == "move";
                u32 depth = 0, index = 0;
                if (!Whole(w[1], 0, 65535, &depth))
                    return Fail(w[0] + " wants a depth");
                if (!move && !Character(w[2], &index))
                    return false;
                jotmovie::FrameItem item = jotmovie::Place(s32(depth), move ? -1 : s32(index));
                if (move)
                    item.flags = 0x01;   // the matrix and colour only when given
                for (size_t i = move ? 2 : 3; i < w.size();) {
                    double a = 0, b = 0;
                    if (w[i] == "name" && i + 1 < w.size()) {
                        item.name = Keep(w[i + 1]);
                        item.flags |= 0x20;
                        i += 2;
                    } else if (w[i] == "colour" && i + 8 < w.size()) {
                        for (u32 c = 0; c < 8; ++c) {
                            u32 byte = 0;
                            if (!Whole(w[i + 1 + c], 0, 255, &byte))
                                return Fail("colour wants eight bytes: multipliers then offsets, alpha first");
                            item.colour[c] = u8(byte);
                        }
                        item.flags |= 0x08;
                        i += 9;
                    } else if (w[i] == "mask" && i + 1 < w.size()) {
                        u32 clipDepth = 0;
                        if (!Whole(w[i + 1], 0, 65535, &clipDepth))
                            return Fail("mask wants the deepest depth it covers");
                        item.clipDepth = s32(clipDepth);
                        i += 2;
                    } else if (w[i] == "ratio" && i + 1 < w.size() && Number(w[i + 1], &a) && a >= 0 && a <= 1) {
                        item.ratio = float(a);
                        item.flags |= 0x10;
                        i += 2;
                    } else if ((w[i] == "at" || w[i] == "scale") && i + 2 < w.size() && Number(w[i + 1], &a) &&
                               Number(w[i + 2], &b)) {
                        if (w[i] == "at") {
                            item.matrix[4] = float(a);
                            item.matrix[5] = float(b);
                        } else {
                            item.matrix[0] = float(a);
                            item.matrix[3] = float(b);
                        }
                        item.flags |= 0x04;
                        i += 3;
                    } else {
                        return Fail("place takes name NAME, at X Y, scale SX SY, colour with eight bytes, mask "
                                    "CLIPDEPTH and ratio R");
                    }
                }
                frame->items.push_back(item);
            } else if (w[0] == "background" && w.size() == 2) {
                jotmovie::FrameItem item;
                item.kind = 5;
                if (!Whole(w[1], 0, 4294967295.0, &item.word))
                    return Fail("background wants a colour");
                frame->items.push_back(item);
            } else if ((w[0] == "actions" && w.size() == 1) || (w[0] == "init" && w.size() == 2)) {
                jotmovie::FrameItem item;
                item.kind = 1;
                if (w[0] == "init") {
                    item.kind = 8;
                    if (!Character(w[1], &item.word))
                        return false;
                }
                std::vector<Branch> branches;
                if (!Script(&item.stream, &branches))
                    return false;
                frame->branches[frame->items.size()].push_back(std::move(branches));
                frame->items.push_back(std::move(item));
            } else if (w[0] == "clip" && (w.size() == 2 || w.size() == 4)) {
                // Clip actions of the frame's last place item.
                jotmovie::ClipAction clip;
                if (!ClipEvents(w[1], &clip.events) ||
                    (w.size() == 4 && (w[2] != "key" || !Whole(w[3], 0, 255, &clip.key))))
                    return Fail("clip wants EVENTS [key CODE]");
                size_t place = frame->items.size();
                while (place > 0 && frame->items[place - 1].kind != 3)
                    --place;
                if (place == 0)
                    return Fail("clip actions follow a place");
                std::vector<Branch> branches;
                if (!Script(&clip.stream, &branches))
                    return false;
                frame->items[place - 1].clipActions.push_back(std::move(clip));
                frame->branches[place - 1].push_back(std::move(branches));
            } else {
                return Fail("a frame holds place, move, remove, background, actions and init");
            }
        }
        return Fail("a frame without its end");
    }

    bool Item(const std::string& w, u32* index)
    {
        jotmovie::ConstItem item;
        double v = 0;
        u32 n = 0;
        if (Quoted(w)) {
            item.kind = 1;
            item.text = Keep(w.substr(1, w.size() - 2));
        } else if (w == "true" || w == "false") {
            item.kind = 5;
            item.value = w == "true";
        } else if (w == "undefined") {
            item.kind = 3;
        } else if (w.size() > 2 && w[1] == ':' && (w[0] == 'r' || w[0] == 'c') && Whole(w.substr(2), 0, 65535, &n)) {
            item.kind = w[0] == 'r' ? 4 : 8;
            item.value = n;
        } else if (Number(w, &v)) {
            const bool whole = v == std::floor(v) && v >= -2147483648.0 && v <= 2147483647.0 &&
                               w.find('.') == std::string::npos;
            item.kind = whole ? 7 : 6;
            item.value = whole ? u32(s32(v)) : FloatBits(float(v));
        } else {
            return Fail("\"" + w + "\" is no push item");
        }
        *index = u32(mOut->movie.items.size());
        mOut->movie.items.push_back(item);
        return true;
    }

    // One action script up to "end" (or, inside a block, up to the block's closing word, answered in
    // `closer`): its actions, labels and jumps, and the lengths of its blocks.
    bool Script(jotmovie::Stream* stream, std::vector<Branch>* branches)
    {
        std::map<std::string, u32> labels;
        std::vector<Jump> jumps;
        std::string closer;
        if (!Actions(stream, branches, &labels, &jumps, "end", &closer))
            return false;
        for (const Jump& j : jumps) {
            auto it = labels.find(j.label);
            if (it == labels.end()) {
                mAt = j.line;
                return Fail("the script jumps to \"" + j.label + "\", which it does not define");
            }
            branches->push_back({0, j.action, 0, j.action + 1, it->second});
        }
        return true;
    }

    struct Jump {
        std::string label;
        u32         action;
        size_t      line;
    };

    // Actions until one of the closing words in `closers` (blank-separated); the one met goes to `closer`.
    bool Actions(jotmovie::Stream* stream, std::vector<Branch>* branches, std::map<std::string, u32>* labels,
                 std::vector<Jump>* jumps, const std::string& closers, std::string* closer)
    {
        while (mAt < mLines.size()) {
            const std::vector<std::string>& w = mLines[mAt++];
            if (w.empty())
                continue;
            const std::string& a = w[0];
            const bool closes = (" " + closers + " ").find(" " + a + " ") != std::string::npos;
            if (closes && (a == "catch" || a == "finally")) {
                *closer = a;
                --mAt;   // the Try block reads the line again (a catch names its variable)
                return true;
            }
            if (closes && w.size() == 1) {
                *closer = a;
                return true;
            }
            u8 opcode = 0;
            u32 n = 0;
            if (w.size() == 1 && a.size() > 1 && a.back() == ':') {
                if (!labels->emplace(a.substr(0, a.size() - 1), u32(stream->size())).second)
                    return Fail("the label \"" + a + "\" is defined twice");
            } else if ((a == "push" || a == "constants") && w.size() >= 2) {
                std::vector<u32> items;
                for (size_t i = 1; i < w.size(); ++i) {
                    u32 index = 0;
                    if (a == "constants" && !Quoted(w[i]))
                        return Fail("constants are texts");
                    if (!Item(w[i], &index))
                        return false;
                    items.push_back(index);
                }
                stream->push_back(a == "push" ? jotmovie::Push(items) : jotmovie::ConstantPool(items));
            } else if ((a == "jump" || a == "if" || a == "branchIfFalse") && w.size() == 2) {
                jumps->push_back({w[1], u32(stream->size()), mAt});
                const u8 op = a == "jump" ? 0x99 : a == "if" ? 0x9D : 0xB8;
                stream->push_back(jotmovie::OpWords(op, {jotmovie::Value(0)}));
            } else if ((a == "gotoFrame" || a == "gotoFrame2" || a == "storeRegister") && w.size() == 2 &&
                       Whole(w[1], 0, 4294967295.0, &n)) {
                const u8 op = a == "gotoFrame" ? 0x81 : a == "gotoFrame2" ? 0x9F : 0x87;
                stream->push_back(jotmovie::OpWords(op, {jotmovie::Value(n)}));
            } else if ((a == "gotoLabel" || a == "setTarget") && w.size() == 2 && Quoted(w[1])) {
                stream->push_back(jotmovie::OpWords(a == "gotoLabel" ? 0x8C : 0x8B,
                                                    {jotmovie::Text(Keep(w[1].substr(1, w[1].size() - 2)))}));
            } else if (a == "getURL" && w.size() == 3 && Quoted(w[1]) && Quoted(w[2])) {
                stream->push_back(jotmovie::OpWords(0x83, {jotmovie::Text(Keep(w[1].substr(1, w[1].size() - 2))),
                                                           jotmovie::Text(Keep(w[2].substr(1, w[2].size() - 2)))}));
            } else if ((a == "pushText" || a == "getNamed" || a == "getNamedMember" || a == "setToText" ||
                        a == "setMemberToText") && w.size() == 2 && Quoted(w[1])) {
                const u8 op = a == "pushText" ? 0xA1 : a == "getNamed" ? 0xA4 : a == "getNamedMember" ? 0xA5
                            : a == "setToText" ? 0xA6 : 0xA7;
                stream->push_back(jotmovie::OpWords(op, {jotmovie::Text(Keep(w[1].substr(1, w[1].size() - 2)))}));
            } else if (a == "with" && w.size() == 1) {
                const u32 at = u32(stream->size());
                stream->push_back(jotmovie::OpWords(0x94, {jotmovie::Value(0)}));
                std::string end;
                if (!Actions(stream, branches, labels, jumps, "endwith", &end))
                    return false;
                branches->push_back({0, at, 0, at + 1, u32(stream->size())});
            } else if (a == "function" && w.size() >= 2) {
                std::vector<const char*> names;
                for (size_t i = 2; i < w.size(); ++i)
                    names.push_back(Keep(w[i]));
                const u32 at = u32(stream->size());
                stream->push_back(jotmovie::OpWords(0x9B, {jotmovie::Text(Keep(FunctionName(w[1]))), jotmovie::Value(u32(names.size())),
                                                           jotmovie::Names(names), jotmovie::Value(0),
                                                           jotmovie::Value(0), jotmovie::Value(0)}));
                std::string end;
                if (!Actions(stream, branches, labels, jumps, "endfunction", &end))
                    return false;
                branches->push_back({0, at, 3, at + 1, u32(stream->size())});
            } else if (a == "function2" && w.size() >= 3 && Whole(w[2], 0, 65535, &n)) {
                std::vector<u32> registers;
                std::vector<const char*> names;
                for (size_t i = 3; i < w.size(); ++i) {
                    const size_t colon = w[i].find(':');
                    u32 r = 0;
                    if (colon == std::string::npos || !Whole(w[i].substr(0, colon), 0, 255, &r))
                        return Fail("a DefineFunction2 parameter is REGISTER:NAME");
                    registers.push_back(r);
                    names.push_back(Keep(w[i].substr(colon + 1)));
                }
                const u32 at = u32(stream->size());
                stream->push_back(jotmovie::OpWords(0x8E, {jotmovie::Text(Keep(FunctionName(w[1]))), jotmovie::Value(u32(names.size())),
                                                           jotmovie::Value(n), jotmovie::Records(registers, names),
                                                           jotmovie::Value(0), jotmovie::Value(0), jotmovie::Value(0)}));
                std::string end;
                if (!Actions(stream, branches, labels, jumps, "endfunction", &end))
                    return false;
                branches->push_back({0, at, 4, at + 1, u32(stream->size())});
            } else if (a == "try" && w.size() == 1) {
                const u32 at = u32(stream->size());
                stream->push_back(jotmovie::OpWords(0x8F, {jotmovie::Value(0), jotmovie::Value(0), jotmovie::Value(0),
                                                           jotmovie::Value(0), jotmovie::Value(0)}));
                // try, then optionally catch, then optionally finally; each block's length is patched.
                std::string end;
                u32 start = at + 1;
                if (!Actions(stream, branches, labels, jumps, "catch finally endtry", &end))
                    return false;
                branches->push_back({0, at, 0, start, u32(stream->size())});
                u32 flags = 0, reg = 0;
                const char* catchName = nullptr;
                if (end == "catch") {
                    const std::vector<std::string>& c = mLines[mAt++];
                    flags |= 1;
                    if (c.size() == 2 && c[1].size() > 2 && c[1][0] == 'r' && c[1][1] == ':' &&
                        Whole(c[1].substr(2), 0, 255, &reg))
                        flags |= 4;
                    else if (c.size() == 2)
                        catchName = Keep(c[1]);
                    else
                        return Fail("catch wants a NAME or r:N");
                    start = u32(stream->size());
                    if (!Actions(stream, branches, labels, jumps, "finally endtry", &end))
                        return false;
                    branches->push_back({0, at, 1, start, u32(stream->size())});
                }
                if (end == "finally") {
                    const std::vector<std::string>& f = mLines[mAt++];
                    if (f.size() != 1)
                        return Fail("finally stands alone");
                    flags |= 2;
                    start = u32(stream->size());
                    if (!Actions(stream, branches, labels, jumps, "endtry", &end))
                        return false;
                    branches->push_back({0, at, 2, start, u32(stream->size())});
                }
                jotmovie::Action& op = (*stream)[at];
                op.words[3] = jotmovie::Value((flags << 24) | reg);
                if (catchName)
                    op.words[4] = jotmovie::Text(catchName);
            } else if (a == "op" && w.size() >= 2 && Whole(w[1], 1, 255, &n)) {
                // Only the actions whose operands are bytes can be written this way; the others have names.
                const bool bytes = n < 0x80 || n == 0xA2 || n == 0xA3 || (n >= 0xAE && n <= 0xB7 && n != 0xB8);
                if (!bytes)
                    return Fail("the action 0x" + w[1] + " has word operands: write it by name");
                jotmovie::Bytes operand;
                for (size_t i = 2; i < w.size(); ++i) {
                    u32 b = 0;
                    if (!Whole(w[i], 0, 255, &b))
                        return Fail("\"" + w[i] + "\" is no byte");
                    operand.push_back(u8(b));
                }
                stream->push_back(jotmovie::OpBytes(u8(n), operand));
            } else if (w.size() == 1 && NamedOpcode(a, &opcode)) {
                stream->push_back(jotmovie::Op(opcode));
            } else {
                return Fail("\"" + a + "\" is no action");
            }
        }
        return Fail("a script without its " + closers);
    }

    bool ButtonBlock(u32 index)
    {
        jotmovie::Character& c = mOut->movie.characters[index - 1];
        c.type = 4;
        std::vector<std::vector<Branch>>& scripts = mButtonBranches[index];
        while (mAt < mLines.size()) {
            const std::vector<std::string>& w = mLines[mAt++];
            if (w.empty())
                continue;
            if (w[0] == "end")
                return true;
            u32 states = 0, condition = 0, character = 0;
            double x = 0, y = 0;
            if (w[0] == "state" && (w.size() == 3 || w.size() == 6) && Whole(w[1], 1, 255, &states)) {
                if (!Character(w[2], &character))
                    return false;
                jotmovie::ButtonRecord record;
                record.states = states;
                record.character = character;
                if (w.size() == 6) {
                    if (w[3] != "at" || !Number(w[4], &x) || !Number(w[5], &y))
                        return Fail("state takes at X Y");
                    record.matrix[4] = float(x);
                    record.matrix[5] = float(y);
                }
                c.buttonRecords.push_back(record);
            } else if (w[0] == "on" && ButtonCondition(w, &condition)) {
                jotmovie::ButtonAction action;
                action.condition = condition;
                std::vector<Branch> branches;
                if (!Script(&action.stream, &branches))
                    return false;
                c.buttonActions.push_back(std::move(action));
                scripts.push_back(std::move(branches));
            } else {
                return Fail("a button holds state and on");
            }
        }
        return Fail("a button without its end");
    }

    // The next stream in writing order: its fix-ups get its number.
    void NumberStream(const std::vector<Branch>& script, u32 actions)
    {
        for (Branch b : script) {
            b.stream = u32(mOut->streamLengths.size());
            mOut->branches.push_back(b);
        }
        mOut->streamLengths.push_back(actions);
    }

    // The frames as the writer takes them; each script's branches get its stream number.
    std::vector<jotmovie::Frame> Place(std::vector<PendingFrame>& frames)
    {
        std::vector<jotmovie::Frame> out;
        for (PendingFrame& f : frames) {
            for (size_t i = 0; i < f.items.size(); ++i) {
                const jotmovie::FrameItem& item = f.items[i];
                if (item.kind == 1 || item.kind == 8)
                    NumberStream(f.branches[i][0], u32(item.stream.size()));
                for (size_t c = 0; item.kind == 3 && c < item.clipActions.size(); ++c)
                    NumberStream(f.branches[i][c], u32(item.clipActions[c].stream.size()));
            }
            out.push_back(f.items);
        }
        return out;
    }

    // A function's name: "" (in quotes) for an anonymous one.
    static std::string FunctionName(const std::string& word) { return Quoted(word) ? word.substr(1, word.size() - 2) : word; }

    // A mask, or names joined by '+' (each name's bit from the table).
    static bool NamedBits(const std::string& text, const std::pair<const char*, u32>* names, size_t count, u32* bits)
    {
        if (!text.empty() && text[0] >= '0' && text[0] <= '9')
            return Whole(text, 0, 4294967295.0, bits);
        *bits = 0;
        size_t start = 0;
        while (start <= text.size()) {
            size_t plus = text.find('+', start);
            if (plus == std::string::npos)
                plus = text.size();
            const std::string name = text.substr(start, plus - start);
            bool known = false;
            for (size_t i = 0; i < count; ++i)
                if (name == names[i].first) {
                    *bits |= names[i].second;
                    known = true;
                }
            if (!known)
                return false;
            start = plus + 1;
        }
        return true;
    }

    bool ClipEvents(const std::string& text, u32* events)
    {
        static const std::pair<const char*, u32> kEvents[] = {
            {"load", 0x1}, {"enterFrame", 0x2}, {"unload", 0x4}, {"mouseMove", 0x8}, {"mouseDown", 0x10},
            {"mouseUp", 0x20}, {"keyDown", 0x40}, {"keyUp", 0x80}, {"data", 0x100}, {"placed", 0x200},
            {"press", 0x400}, {"release", 0x800}, {"releaseOutside", 0x1000}, {"rollOver", 0x2000},
            {"rollOut", 0x4000}, {"dragOver", 0x8000}, {"dragOut", 0x10000}, {"keyPress", 0x20000},
            {"constructed", 0x40000}, {"mouseWheel", 0x80000},
        };
        return NamedBits(text, kEvents, std::size(kEvents), events) && *events != 0;
    }

    // on CONDITION [key CODE]: the state changes in the low bits, the key code in bits 9 to 15.
    bool ButtonCondition(const std::vector<std::string>& w, u32* condition)
    {
        static const std::pair<const char*, u32> kChanges[] = {
            {"rollOver", 0x01}, {"rollOut", 0x02}, {"press", 0x04}, {"release", 0x08},
            {"dragOut", 0x10},  {"dragOver", 0x20}, {"releaseOutside", 0x40},
        };
        if (w.size() == 2)
            return NamedBits(w[1], kChanges, std::size(kChanges), condition);
        u32 code = 0;
        const bool keyOnly = w.size() == 3 && w[1] == "key" && Whole(w[2], 1, 127, &code);
        const bool withKey = w.size() == 4 && w[2] == "key" && Whole(w[3], 1, 127, &code) &&
                             NamedBits(w[1], kChanges, std::size(kChanges), condition) && *condition < 0x200;
        if (keyOnly)
            *condition = 0;
        if (!keyOnly && !withKey)
            return false;
        *condition |= code << 9;
        return true;
    }

    const char* Keep(const std::string& text)
    {
        mTexts.push_back(text);
        return mTexts.back().c_str();
    }

    Source*                                    mOut;
    std::string*                               mProblem;
    std::vector<std::vector<std::string>>      mLines;
    size_t                                     mAt = 0;
    std::vector<PendingFrame>                  mMovieFrames;
    std::map<u32, std::vector<PendingFrame>>   mSpriteFrames;
    std::vector<u32>                           mSprites;
    std::vector<u32>                           mExports;
    std::map<u32, std::vector<std::vector<Branch>>> mButtonBranches;

public:
    std::deque<std::string>                    mTexts;   // every text the description points at
};

}   // namespace detail

// A parsed source with the texts its description points at.
struct Parsed {
    Source                   source;
    std::deque<std::string>  texts;
    std::vector<std::string> exportNames;
};

// False with "line N: why" in `problem` when the source is malformed.
inline bool Parse(const std::string& text, Parsed* out, std::string* problem)
{
    detail::Reader reader(&out->source, problem);
    const bool ok = reader.Read(text);
    out->texts = std::move(reader.mTexts);
    out->exportNames = std::move(reader.mNames);
    // The export names moved with the reader's list: point the description at the kept copies.
    for (size_t i = 0; i < out->source.movie.exports.size(); ++i)
        out->source.movie.exports[i].name = out->exportNames[i].c_str();
    return ok;
}

// The operand bytes or words an opcode the source writes has.
struct JotOperandSize {
    u32 bytes;
    u32 words;
};
inline JotOperandSize OperandSize(u8 op)
{
    switch (op) {
    case 0x83: case 0x88: case 0x96: return {0, 2};
    case 0x8E: return {0, 7};
    case 0x8F: return {0, 5};
    case 0x9B: return {0, 6};
    case 0xA2: case 0xAE: case 0xAF: case 0xB0: case 0xB1: case 0xB2: case 0xB3: case 0xB5: return {1, 0};
    case 0xA3: case 0xB6: return {2, 0};
    case 0xB4: case 0xB7: return {4, 0};
    default: return op >= 0x80 ? JotOperandSize{0, 1} : JotOperandSize{0, 0};
    }
}

// The movie files of a parsed source: written by the movie writer, then every jump given the byte offset from
// the end of its word to its label's action (the writer decides where the streams and their padding land).
inline jotmovie::MovieFiles WriteMovie(const Source& source)
{
    jotmovie::MovieFiles files = jotmovie::WriteMovie(source.movie);
    // Every action's offset, by stream in writing order.
    std::vector<std::vector<u32>> actions;
    size_t next = 0;
    for (u32 length : source.streamLengths) {
        actions.emplace_back(files.at.actions.begin() + long(next), files.at.actions.begin() + long(next + length));
        next += length;
    }
    // The offset of action i of a stream; its action count gives the end (its 0x00), just past the last
    // action and its operands.
    auto offset = [&files](const std::vector<u32>& stream, u32 i, u32 start) -> u32 {
        if (i < stream.size())
            return stream[i];
        if (stream.empty())
            return start;
        const u32 last = stream.back();
        const JotOperandSize size = OperandSize(files.image[last]);
        return size.words ? ((last + 1 + 3) & ~3u) + 4 * size.words : last + 1 + size.bytes;
    };
    for (const Branch& b : source.branches) {
        const std::vector<u32>& stream = actions[b.stream];
        const u32 start = files.at.streams[b.stream];
        const u32 word = ((stream[b.action] + 1 + 3) & ~3u) + 4 * b.word;
        const s32 distance = s32(offset(stream, b.to, start)) - s32(offset(stream, b.from, start));
        for (int i = 0; i < 4; ++i)
            files.image[word + u32(i)] = u8(u32(distance) >> (24 - 8 * i));
    }
    return files;
}

// The shape geometry the host draws: the header text, the shape records, each shape's items one a fill (solid
// triangles fanned from a fill's first point, kind 1; a bitmap fill's rectangle as two triangles in the order
// the host's texture pattern names their corners, kind 4, with its bitmap character and texture floats; line
// segments, kind 6), the pair table naming each bitmap character's bitmap number (its character index: the
// package holds its picture as "NNN.tgq") and the bitmap cache (-1 words up to the largest number);
// big-endian offsets from the file's start.
inline Bytes Geometry(const Source& source)
{
    static const char kText[] = "Jot PCGL geometry file\x1A";
    Bytes g(kText, kText + sizeof kText);   // the text, 0x1A and the zero byte: 24 bytes
    auto put = [&g](u32 at, u32 v) {
        for (int i = 0; i < 4; ++i)
            g[at + u32(i)] = u8(v >> (24 - 8 * i));
    };
    auto reserve = [&g](u32 bytes) {
        const u32 at = u32(g.size());
        g.resize(at + bytes, 0);
        return at;
    };
    reserve(20);
    const u32 records = reserve(12 * u32(source.shapes.size()));
    put(24, u32(source.shapes.size()));
    put(28, source.shapes.empty() ? 0 : records);
    for (size_t s = 0; s < source.shapes.size(); ++s) {
        const Shape& shape = source.shapes[s];
        const u32 record = records + 12 * u32(s);
        const u32 table = reserve(4 * u32(shape.fills.size()));
        put(record, shape.character);
        put(record + 4, u32(shape.fills.size()));
        put(record + 8, shape.fills.empty() ? 0 : table);
        for (size_t f = 0; f < shape.fills.size(); ++f) {
            const Fill& fill = shape.fills[f];
            // The vertex run: x, y pairs of the triangles' corners, or the segments' ends.
            std::vector<float> run;
            u32 count = 0;
            if (fill.kind == Fill::kLines) {
                run = fill.points;
                count = u32(run.size() / 4);
            } else if (fill.kind == Fill::kBitmap) {
                const float l = fill.points[0], t = fill.points[1], r = fill.points[2], b = fill.points[3];
                // Bottom-left, top-left, top-right, then top-right, bottom-right, bottom-left.
                run = {l, b, l, t, r, t, r, t, r, b, l, b};
                count = 2;
            } else {
                const u32 points = u32(fill.points.size() / 2);
                count = points >= 3 ? points - 2 : 0;
                for (u32 t = 0; t < count; ++t)
                    for (u32 corner : {0u, t + 1, t + 2})
                        run.insert(run.end(), {fill.points[2 * corner], fill.points[2 * corner + 1]});
            }
            const u32 item = reserve(104);
            put(table + 4 * u32(f), item);
            put(item, fill.kind);
            put(item + 4, count);
            put(item + 12, fill.colour);
            if (fill.kind == Fill::kBitmap) {
                put(item + 80, fill.bitmap);
                for (u32 k = 0; k < 4; ++k)
                    put(item + 88 + 4 * k, detail::FloatBits(fill.texture[k]));
            }
            const u32 vertices = reserve(4 * u32(run.size()));
            put(item + 8, run.empty() ? 0 : vertices);
            for (size_t k = 0; k < run.size(); ++k)
                put(vertices + 4 * u32(k), detail::FloatBits(run[k]));
        }
    }
    u32 largest = 0;
    for (const Bitmap& bitmap : source.bitmaps)
        largest = bitmap.character > largest ? bitmap.character : largest;
    if (!source.bitmaps.empty()) {
        const u32 pairs = reserve(8 * u32(source.bitmaps.size()));
        put(32, u32(source.bitmaps.size()));
        put(36, pairs);
        for (size_t i = 0; i < source.bitmaps.size(); ++i) {
            put(pairs + 8 * u32(i), source.bitmaps[i].character);
            put(pairs + 8 * u32(i) + 4, source.bitmaps[i].character);
        }
        const u32 cache = reserve(4 * (largest + 1));
        put(40, cache);
        for (u32 k = 0; k <= largest; ++k)
            put(cache + 4 * k, 0xFFFFFFFFu);
    }
    return g;
}

// A bitmap's picture as the movie package stores it ("NNN.tgq"): a word, the texture descriptor with its
// multi-byte fields little-endian (8-bit colour indices, 256 palette entries of 32 bits, one level, clamped),
// the indices row by row, the palette (each entry red, green, blue, alpha) and two words of 0. The colours
// take palette entries in the order they first appear.
inline Bytes BitmapFile(const Bitmap& bitmap)
{
    auto le16 = [](Bytes& b, size_t at, u32 v) { b[at] = u8(v), b[at + 1] = u8(v >> 8); };
    Bytes b(36, 0);
    le16(b, 20, bitmap.width);
    le16(b, 22, bitmap.height);
    le16(b, 24, 256);
    le16(b, 26, 1);
    b[28] = 0;    // the format of colour indices into 32-bit entries
    b[29] = 1;    // with a palette
    b[30] = 8;    // bits a texel
    b[31] = 32;   // bits a palette entry
    std::vector<u32> palette;
    for (u32 colour : bitmap.colours) {
        size_t index = std::find(palette.begin(), palette.end(), colour) - palette.begin();
        if (index == palette.size())
            palette.push_back(colour);
        b.push_back(u8(index));
    }
    palette.resize(256, 0);
    for (u32 colour : palette)
        b.insert(b.end(), {u8(colour >> 16), u8(colour >> 8), u8(colour), u8(colour >> 24)});
    b.resize(b.size() + 8, 0);
    return b;
}

// The package entries of a source's bitmaps: name ("NNN.tgq", NNN the character index) and bytes.
inline std::vector<std::pair<std::string, Bytes>> BitmapFiles(const Source& source)
{
    std::vector<std::pair<std::string, Bytes>> files;
    for (const Bitmap& bitmap : source.bitmaps) {
        char name[16];
        std::snprintf(name, sizeof name, "%03u.tgq", bitmap.character);
        files.emplace_back(name, BitmapFile(bitmap));
    }
    return files;
}

}   // namespace jotsource
