// Internal interface of the pixel pipeline's texturing half: the texture maps a draw samples (decoded from
// the GX texel and colour-table layouts, sub_rastertex.cpp) and the texture environment that combines
// rasterised colour, texels, registers and konst colours per pixel (sub_rastertev.cpp).
//
// Colour arithmetic keeps one rounding rule, the one below: a product of a value and an 8-bit factor
// widens the factor so that 255 acts as 1.0 (v * 255 gives v exactly, v * 0 gives 0), then rounds to the
// nearest. Every stage and the bilinear filter go through it.
#pragma once

#include <atomic>
#include <vector>

#include "sdk_gxregs.h"

// Hosts with SSE2 (every x86-64) work the pixel pipeline's integer and float steps four lanes at a time where
// the result is the same; others take the one-lane forms.
#if defined(__SSE2__)
#include <emmintrin.h>
#define SUB_RASTER_SSE2 1
#else
#define SUB_RASTER_SSE2 0
#endif

// x86-64 hosts whose CPU has AVX2 (asked at run time) work the rows drawn most eight pixels at a time:
// the functions that do are built for AVX2 alone (SUB_AVX2) and called only when SubRasterWide() says so, so the
// program runs on any x86-64. The eight-pixel forms are the four-pixel ones lane for lane: the same integer steps
// and the same float operations in the same order, so the same results.
#if SUB_RASTER_SSE2 && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SUB_RASTER_AVX2 1
#define SUB_AVX2 __attribute__((target("avx2")))
#else
#define SUB_RASTER_AVX2 0
#define SUB_AVX2
#endif

bool SubRasterWideAvailable();       // the host's CPU has AVX2 (and the build its forms)
void SubRasterSetWide(bool on);      // on (the default, and at the start of each test case): where available
bool SubRasterWide();                // the eight-pixel forms are taken: switched on and available

// v * f / 255 for a factor f of 0..255, with 255 exactly 1.0; v may be signed (the 11-bit TEV range).
inline s32 SubColourScale(s32 v, u32 f)
{
    const s32 w = s32(f + (f >> 7));      // 0..256
    return (v * w + 128) >> 8;
}

// (1 - f) a + f b for a factor f of 0..255 under the same rule, rounded once.
inline s32 SubColourLerp(s32 a, s32 b, u32 f)
{
    const s32 w = s32(f + (f >> 7));
    return (a * (256 - w) + b * w + 128) >> 8;
}

// A block of texels the decodings made: an image's bytes as they compared or took them (`bytes`), or its decoded
// words (`words`). Its texels never change once it is handed out: a decoding that takes other bytes, or decodes
// again, makes a new block unless it is the block's only holder. A block goes when its last holder lets it go, so
// that a draw that samples a block after its call has returned (a queued draw) holds it until it is drawn, whatever
// the decodings do meanwhile. Holding and letting go may happen on any thread.
struct SubTexBlock {
    mutable std::atomic<u32> holders{1};   // the decodings' own hold, then one a holder
    mutable u64      heldBy = 0;           // the holder's own tag of its last hold (the queue's batch of draws)
    std::vector<u8>  bytes;
    std::vector<u64> words;
};

void   SubTexHold(const SubTexBlock* block);     // another holder of the block (null: nothing)
void   SubTexLetGo(const SubTexBlock* block);    // a holder lets go; the last one frees it
size_t SubTexBlockBytes(const SubTexBlock& block);   // the bytes of its texels

// The decodings' blocks a map's texels were found in at its draw (SubTexDecodedLanes): its image's bytes, and its
// decoded words where it has them. Valid as long as the words are; a caller that samples them later holds them.
struct SubTexKept {
    const SubTexBlock* bytes = nullptr;
    const SubTexBlock* words = nullptr;
};

// One texture map as a draw samples it: the image and its colour table checked once at the draw.
struct SubTexMap {
    const u8*  image = nullptr;   // null: samples black (never loaded, or its size does not fit)
    u32        width = 0, height = 0, format = 0;
    u32        wrapS = 0, wrapT = 0;
    bool       bilinear = true;
    const u16* tlut = nullptr;    // the colour table's entries, for the indexed formats
    const u32* tlutColours = nullptr;   // the same entries decoded (SubTexDecodeTlut); null: decoded a sample
    u32        tlutEntries = 0, tlutFormat = 0;
    const u64* lanes = nullptr;   // level 0 decoded (SubTexDecodeLanes), row by row; null: decoded a sample
    SubTexKept kept;              // the decodings' blocks holding the image's bytes and lanes at the draw
    mutable bool indexOutside = false;   // an index beyond the table was sampled (as black)
};

// Decodes `count` colour-table entries of table format `format` (GX_TL_*) into their colours, each the four
// bytes red, green, blue, alpha in memory order: what a sample of an index reads.
void SubTexDecodeTlut(u32 format, const u16* entries, u32 count, u32* colours);

// Whether every index an indexed map's image holds (its tiles' padding too) lies inside its colour table: then
// no sample of it finds an index beyond the table. True for a map without a table.
bool SubTexIndicesInsideTable(const SubTexMap& map);

// The bytes a texture of this size and format takes in the tiled layout; 0 for a format not known.
u32 SubTexImageBytes(u32 width, u32 height, u32 format);

// Sets `map` up from texture map `index` of the register model. Returns "" or the finding code of why it
// samples black ("tex-unloaded", "tex-format", "tex-size", "tlut-unloaded").
const char* SubTexPrepare(const SubGxRegisterModel& r, u32 index, SubTexMap* map);

// The texel at integer coordinates inside the map (0 <= x < width, 0 <= y < height) as red, green, blue,
// alpha 0..255.
void SubTexTexel(const SubTexMap& map, u32 x, u32 y, u8 rgba[4]);

// The four texels a bilinear sample of one map last read, by their places: the next sample that falls
// between the same four reads them from here. One map only; a caller keeps one a map (and a thread).
struct SubTexCache {
    bool valid = false;
    u32  xa = 0, xb = 0, ya = 0, yb = 0;
    u8   texels[4][4] = {};
};

// Samples the map at normalised coordinates (s, t) under its wrap modes and filter; with a cache, the
// texels come from it when they are the ones it holds (the result is the same either way).
void SubTexSample(const SubTexMap& map, f32 s, f32 t, u8 rgba[4], SubTexCache* cache = nullptr);

// SubTexSample for maps of one format, with that format's texel decoding built in: the same samples.
using SubTexSampler = void (*)(const SubTexMap& map, f32 s, f32 t, u8 rgba[4], SubTexCache* cache);
SubTexSampler SubTexSamplerOf(u32 format);

// The sampler of a map: the one that reads its decoded texels when it has them (map.lanes), else its format's.
SubTexSampler SubTexSamplerOf(const SubTexMap& map);

// The sample of a map with decoded texels (map.lanes set) as four 16-bit lanes, red in the lowest: the sample
// SubTexSample makes.
u64 SubTexSampleLanes(const SubTexMap& map, f32 s, f32 t);

// SubTexSampleLanes at four points (s[i], t[i]) of one map with decoded texels: where every point is finite
// and the filter bilinear, the points are worked out four at a time by the same float operations in the same
// order (so the same texels and weights); the same four samples either way.
void SubTexSampleLanes4(const SubTexMap& map, const f32 s[4], const f32 t[4], u64 out[4]);

#if SUB_RASTER_SSE2
// SubTexSampleLanes4's four samples as two pairs of pixels' lanes: 0 and 1 in out[0], 2 and 3 in out[1], each
// sample's four lanes in the low half for the first pixel of a pair.
void SubTexSampleLanes4(const SubTexMap& map, const f32 s[4], const f32 t[4], __m128i (&out)[2]);

// The same with the four points' coordinates in lanes (s[i] and t[i] in lane i), as a row drawer works them out:
// they need not go through memory on the way in.
void SubTexSampleLanes4(const SubTexMap& map, __m128 s, __m128 t, __m128i (&out)[2]);
#endif

// Whether a map's level 0 may be decoded once a draw (SubTexDecodeLanes): an image of at most 256 x 256 texels
// in a format with a layout; an indexed one only with its colour table and every index inside it (an index
// beyond the table is a finding of the sample that reads it).
bool SubTexDecodable(const SubTexMap& map);

// Decodes a decodable map's level 0 into width x height words, row by row, each texel as four 16-bit lanes
// (red in the lowest, alpha in the highest): the texels SubTexTexel reads, for a sampler that reads each once a
// draw instead of once a sample.
void SubTexDecodeLanes(const SubTexMap& map, u64* lanes);

// The decoded texels of a decodable map, from decodings kept from draw to draw: a map whose image holds the
// same bytes (at the same place, in the same format and size, with the same colour table) as one decoded before
// takes that decoding. An image of more than 64 x 64 texels is decoded only when asked for again with the same
// bytes (null the first time). The words stay valid while fewer than 8 other images have been asked for after
// this one (a draw samples 8 maps at most); null for a map not decodable. One thread at a time (the one that hands
// the draws to the pipeline).
// With `mark`, it also gives the mark of the bytes it compared the image with (or took from it) now: two calls
// that give the same mark found the same bytes at the same place, in the same size and format, with the same
// colour table, and a mark is never given to other bytes after. 0 when none are kept (a map not decodable).
// With `kept`, the blocks that hold those bytes and the words given (SubTexKept; null where none). An indexed
// image is kept only while every index it holds lies inside its colour table.
const u64* SubTexDecodedLanes(const SubTexMap& map, u64* mark = nullptr, SubTexKept* kept = nullptr);

// One stage as a pixel runs it, worked out once a draw: what it samples, where each of its inputs comes from
// in the pixel's values (SubTevStage::kValues), its konst colour and its combiners.
struct SubTevStage {
    // The pixel's values an input reads: registers previous, 0, 1, 2 (four channels each), then the stage's
    // texel, rasterised colour and konst colour, then the constants 255, 128 and 0.
    static constexpr u8 kTexel = 16, kRaster = 20, kKonst = 24, kOne = 28, kHalf = 29, kZero = 30, kValues = 31;
    u32  map = GX_TEXMAP_NULL, coordinate = GX_TEXCOORD_NULL;
    u8   texelSource[4] = {0, 1, 2, 3};     // the sampled texel's channel each texel input reads (swapped)
    u8   rasterSource[4] = {0, 1, 2, 3};    // the rasterised colour's channel each raster input reads (swapped)
    bool rasterOn[4] = {};                  // false: the raster input is 0 (no channel, or the other half's)
    s32  konst[4] = {};
    u8   colourIn[4][3] = {};               // a, b, c, d of the colour combiner, a value a channel
    u8   alphaIn[4] = {};                   // a, b, c, d of the alpha combiner
    u32  colourOp[4] = {}, alphaOp[4] = {}; // op, bias, scale, output
    bool colourClamp = true, alphaClamp = true;
};

// The texture environment worked in four 16-bit integer lanes (red, green, blue, alpha) at once, with the
// stages' combiners in the same integer steps as SubTevRun's, so that its results are SubTevRun's. Each value
// a stage reads (a register, its texel, its rasterised colour, its konst colour or a constant) is one group of
// four lanes; an input takes its colour lanes from one group (or that group's alpha in all three) and its
// alpha lane from another. Worked out once a draw; a program with a compare operation has no lane form.
struct SubTevLaneStage {
    // The groups: registers previous, 0, 1, 2, then the texel, the rasterised colour, the konst colour and the
    // constants 255, 128 and 0.
    static constexpr u8 kTexel = 4, kRaster = 5, kKonst = 6, kOne = 7, kHalf = 8, kZero = 9, kGroups = 10;
    u8   colourGroup[4] = {}, alphaGroup[4] = {};   // a, b, c, d
    bool colourBroadcast[4] = {};                   // the colour lanes read the group's alpha
    bool rasterIdentity = true;                     // the rasterised colour as it is (no swap, every lane on)
    bool texelIdentity = true;                      // the texel as it is sampled (no swap)
    // Each of the four lanes twice over, so that two pixels side by side read them in one load.
    s16  konst[8] = {}, sign[8] = {}, bias[8] = {}, scale[8] = {}, half[8] = {}, low[8] = {}, high[8] = {};
    u8   colourOut = 0, alphaOut = 0;
    SubTexSampler sample = nullptr;                 // the sampler of the stage's map's format
};
// A program of one stage whose map (if it samples one) has decoded texels, with no swap of either colour, in the
// form SubTevRunOneStage works: each input is the texel, its alpha in every lane, the rasterised colour, its
// alpha in every lane, or a value the draw fixes (a register as the pixel starts, the konst colour, a
// constant), a lane at a time. An input's lanes are (texel & texel mask) | (texel alpha & texel alpha mask) |
// (colour & colour mask) | (colour alpha & colour alpha mask) | fixed: no value a pixel reads by its place.
struct SubTevOneStage {
    enum Source { kTexel, kTexelAlpha, kRaster, kRasterAlpha, kSources };
    // Each of the four lanes twice over, as SubTevLaneStage's, for two pixels side by side.
    s16 mask[4][kSources][8] = {};   // a, b, c, d: the lanes each source gives
    s16 fixed[4][8] = {};            // a, b, c, d: the lanes no source gives
    u8  sources[4] = {};             // a, b, c, d: the sources it reads, a bit each (1 << Source)
};
// A stage that multiplies two values and nothing else (a and d zero, added, no bias, scaled by 1, 2 or 4): in
// each lane b is one of the two operands its compiled form names and c the other (a texel's lanes with no
// swap, the rasterised colour's, the previous stage's result or the konst colour, never an alpha in the colour
// lanes), so that the lane's result is (b (c + c / 128) + 128) / 256 times the scale.
struct SubTevProduct {
    s16 firstIsB[8] = {};   // -1: the lane's b is the form's first operand, c its second; 0: the other way round
    s16 scale[8] = {};
};

struct SubTevProgram;
#if SUB_RASTER_SSE2
// Four pixels' results from their rasterised colours and each stage's samples: SubTevRunLanes4's form.
using SubTevRun4 = __m128i (*)(const SubTevProgram& program, const __m128i (&raster)[2], const __m128i (*texels)[2]);
#endif

struct SubTevLanes {
    bool            usable = false;   // false: a compare operation (or a host without SSE2): SubTevRun runs it
    bool            oneStage = false; // the program has its one-stage form (one)
    bool            fourPixels = false; // more than one stage, each sampling a map with decoded texels or none
                                        // (SubTevRunLanes4)
    s16             registers[16] = {};
    SubTevLaneStage stage[GX_MAX_TEVSTAGE];
    SubTevOneStage  one;
    // The compiled forms of the programs drawn most, chosen once a draw (SubTevSpecialise): a texel times the
    // rasterised colour, alone or followed by the result times the konst colour.
    SubTevProduct   product[2];
#if SUB_RASTER_SSE2
    SubTevRun4      run4 = nullptr;   // the four-pixel form the drawers call (oneStage or fourPixels set)
#endif
    // The eight-pixel form of a compiled program, where SubRasterWide() was on as the draw was specialised.
    enum class Wide : u8 { kNone, kModulate, kModulateKonst, kLanes };
    Wide            wide = Wide::kNone;
};

// The texture environment of one draw, read once from the register model.
struct SubTevProgram {
    const SubGxRegisterModel* r = nullptr;
    u32       stages = 1;
    SubTexMap maps[GX_MAX_TEXMAP];
    bool      passThrough = true;   // one stage passing the rasterised colour: no per-pixel work
    bool      usesCoord[GX_MAX_TEXCOORD] = {};
    SubTevStage stage[GX_MAX_TEVSTAGE];
    s32       registers[16] = {};   // the registers' values as each pixel starts
    SubTevLanes lanes;              // the stages' lane form (SubTevSetUpStages works it out)
};

// Builds the program and records the validator findings of its maps (the caller must not hold the GX lock).
void SubTevPrepare(const SubGxRegisterModel& r, SubTevProgram* program);

// Works out the program's stages (`stages` of them), starting registers and lane form from its register model
// `r` and its maps: SubTevPrepare does it; a program put together by hand calls it, once its maps are set,
// before running.
void SubTevSetUpStages(SubTevProgram* program);

// Works out what the specialised drawers run a program with: its maps' decoded texels where a map is decodable
// (SubTexDecodedLanes), its stages' lane form sampling them, its one-stage form where it has one, and the
// four-pixel form (lanes.run4: a compiled one where the program is one of those, else the general one). The same
// results; the program samples through the decodings' words, which stay valid through this draw.
void SubTevSpecialise(SubTevProgram* program);

// The last pixel a run of one program combined: its rasterised colour, the texel each stage sampled and the
// result. Neighbouring pixels of a draw often meet the stages with the same inputs (a flat colour over a
// texture's even stretches); they take the result without combining again. A memo serves one program only:
// a caller keeps one a draw (and a thread) and starts it empty.
struct SubTevMemo {
    bool valid = false;
    u8   raster[4] = {};
    u8   texels[GX_MAX_TEVSTAGE][4] = {};
    u8   out[4] = {};
    SubTexCache fetched[GX_MAX_TEVSTAGE];   // each stage's last four texels
};

// Runs the stages for one pixel: rasterised colour 0..255 a channel (colour channel 0), texture
// coordinates (s, t) per set after the divide. Writes the final colour and alpha, 0..255. With a memo, the
// stages are combined only when the rasterised colour or a sampled texel differs from the memo's pixel; the
// result is the same either way.
void SubTevRun(const SubTevProgram& program, const u8 raster[4], const f32 (*coords)[2], u8 out[4],
               SubTevMemo* memo = nullptr);

// SubTevRun through the program's lane form (lanes.usable must be true), with a texel cache a stage, which it
// keeps.
void SubTevRunLanes(const SubTevProgram& program, const u8 raster[4], const f32 (*coords)[2], u8 out[4],
                    SubTexCache* caches);

// SubTevRunLanes for a program with its one-stage form (lanes.oneStage must be true): the same result.
void SubTevRunOneStage(const SubTevProgram& program, const u8 raster[4], const f32 (*coords)[2], u8 out[4]);

#if SUB_RASTER_SSE2
// Four pixels' rasterised colours, given as their channels (red, green, blue and alpha of the four pixels, each
// 0..255 in a 32-bit lane), as the four-pixel runs below take them: pixels 0 and 1 in [0], 2 and 3 in [1], each
// pixel's red, green, blue and alpha in four 16-bit lanes.
inline void SubTevRasterPairs(const __m128i (&channel)[4], __m128i (&pairs)[2])
{
    const __m128i redGreen = _mm_packs_epi32(channel[0], channel[1]), blueAlpha = _mm_packs_epi32(channel[2], channel[3]);
    const __m128i redBlue = _mm_unpacklo_epi16(redGreen, blueAlpha), greenAlpha = _mm_unpackhi_epi16(redGreen, blueAlpha);
    pairs[0] = _mm_unpacklo_epi16(redBlue, greenAlpha);
    pairs[1] = _mm_unpackhi_epi16(redBlue, greenAlpha);
}

// SubTevRunLanes for four pixels of a program with lanes.fourPixels set, given their rasterised colours
// (SubTevRasterPairs) and each stage's four samples (texels[stage], SubTexSampleLanes4 of the pixels' coordinates
// of that stage's set; anything for a stage that samples no map): the same four results, two pixels worked at
// once, as the EFB's words (alpha in the top byte, then red, green and blue).
__m128i SubTevRunLanes4(const SubTevProgram& program, const __m128i (&raster)[2], const __m128i (*texels)[2]);

// SubTevRunOneStage for four pixels of a program with its one-stage form whose stage samples a map, given their
// rasterised colours (SubTevRasterPairs) and the four samples (as pairs, SubTexSampleLanes4's): the same
// results, as SubTevRunLanes4's words.
__m128i SubTevRunOneStage4(const SubTevProgram& program, const __m128i (&raster)[2], const __m128i (&texels)[2]);

// The compiled four-pixel forms, for programs SubTevSpecialise finds them for (lanes.product set up): one stage, a
// texel times the rasterised colour; and that stage followed by one of its result times the konst colour. Each
// gives SubTevRunLanes4's words.
__m128i SubTevRunModulate4(const SubTevProgram& program, const __m128i (&raster)[2], const __m128i (*texels)[2]);
__m128i SubTevRunModulateKonst4(const SubTevProgram& program, const __m128i (&raster)[2],
                                const __m128i (*texels)[2]);
#endif

#if SUB_RASTER_AVX2
// The eight-pixel forms, for a CPU with AVX2: each register holds four pixels, each of its halves the pair the
// four-pixel forms take in that place (pixels 0, 1 | 4, 5 in [0] and 2, 3 | 6, 7 in [1]), and each half is worked
// by the four-pixel form's steps. Built into the row drawers that call them.

// Two 128-bit halves as one register, `low` in the low half.
SUB_AVX2 inline __m256i SubHalves(__m128i low, __m128i high)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// SubTevRasterPairs of eight pixels' channels (pixels 0..3 in the low half of each).
SUB_AVX2 inline void SubTevRasterQuads(const __m256i (&channel)[4], __m256i (&quads)[2])
{
    const __m256i redGreen = _mm256_packs_epi32(channel[0], channel[1]);
    const __m256i blueAlpha = _mm256_packs_epi32(channel[2], channel[3]);
    const __m256i redBlue = _mm256_unpacklo_epi16(redGreen, blueAlpha);
    const __m256i greenAlpha = _mm256_unpackhi_epi16(redGreen, blueAlpha);
    quads[0] = _mm256_unpacklo_epi16(redBlue, greenAlpha);
    quads[1] = _mm256_unpackhi_epi16(redBlue, greenAlpha);
}

// A stage's per-lane constants (each of the four lanes twice over) for both halves.
SUB_AVX2 inline __m256i SubTevStageQuads(const s16* v)
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)));
}

// A product stage (SubTevProduct) on four pixels' lanes: b (c + c / 128) / 256 rounded, scaled.
SUB_AVX2 inline __m256i SubTevProduct8(const SubTevProduct& f, __m256i first, __m256i second)
{
    const __m256i firstIsB = SubTevStageQuads(f.firstIsB);
    const __m256i b = _mm256_or_si256(_mm256_and_si256(firstIsB, first), _mm256_andnot_si256(firstIsB, second));
    const __m256i c = _mm256_xor_si256(_mm256_xor_si256(first, second), b);
    const __m256i w = _mm256_add_epi16(c, _mm256_srli_epi16(c, 7));
    const __m256i times = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(b, w), _mm256_set1_epi16(128)), 8);
    return _mm256_mullo_epi16(times, SubTevStageQuads(f.scale));
}

// Two registers of results as eight EFB words, pixels 0..3 in the low half: clamped, red and blue changed round,
// packed to bytes.
SUB_AVX2 inline __m256i SubTevWords8(__m256i first, __m256i second)
{
    constexpr int kBlueGreenRedAlpha = 2 | 1 << 2 | 0 << 4 | 3 << 6;
    return _mm256_packus_epi16(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(first, kBlueGreenRedAlpha), kBlueGreenRedAlpha),
                               _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(second, kBlueGreenRedAlpha), kBlueGreenRedAlpha));
}

// SubTevRunLanes4 on eight pixels (each stage's samples in texels[stage]): the EFB's words, pixels 0..3 in the low
// half.
SUB_AVX2 void SubTevRunLanes8(const SubTevProgram& program, const __m256i (&raster)[2], const __m256i (*texels)[2],
                              __m256i& words);

// SubTevRunModulate4 and SubTevRunModulateKonst4 on eight pixels (the stage's samples in `texels`).
SUB_AVX2 inline __m256i SubTevRunModulate8(const SubTevProgram& p, const __m256i (&raster)[2], const __m256i (&texels)[2])
{
    const SubTevProduct& f = p.lanes.product[0];
    return SubTevWords8(SubTevProduct8(f, raster[0], texels[0]), SubTevProduct8(f, raster[1], texels[1]));
}

SUB_AVX2 inline __m256i SubTevRunModulateKonst8(const SubTevProgram& p, const __m256i (&raster)[2],
                                                const __m256i (&texels)[2])
{
    const SubTevProduct &first = p.lanes.product[0], &second = p.lanes.product[1];
    const __m256i        konst = SubTevStageQuads(p.lanes.stage[1].konst), byteHigh = _mm256_set1_epi16(255);
    __m256i              out[2];
    for (int k = 0; k < 2; ++k)
        out[k] = SubTevProduct8(second, _mm256_min_epi16(SubTevProduct8(first, raster[k], texels[k]), byteHigh), konst);
    return SubTevWords8(out[0], out[1]);
}
#endif
