// The handheld's skins: nineteen records (skins 0..18) of eight texture name ids. Word 0 is the skin's
// thumbnail (the cells of the skins screen), words 1..6 the textures the shell binds to the player's six skin
// shader names, word 7 is not used.
#pragma once

#include "base/e_types.h"

namespace PdaSkins {

constexpr s32 kSkins = 19;
constexpr s32 kWords = 8;

// Skin 0 is the handheld's own; skins 1..18 are the CRC-32 name ids of the project's skin textures
// ("pda_skin_<n>_thumb", "pda_skin_<n>_0" .. "_5"), which the sample disc's generator writes.
inline constexpr u32 kTable[kSkins][kWords] = {
    {0x9dec5a21, 0x0691c68a, 0x9f989730, 0xe89fa7a6, 0x76fb3205, 0x01fc0293, 0x98f55329, 0},
    {0x07d19a9c, 0x02a09d79, 0x75a7adef, 0xecaefc55, 0x9ba9ccc3, 0x05cd5960, 0x72ca69f6, 0},   // pda_skin_1
    {0x36398001, 0x00e62320, 0x77e113b6, 0xeee8420c, 0x99ef729a, 0x078be739, 0x708cd7af, 0},   // pda_skin_2
    {0x904e8bb5, 0x01244917, 0x76237981, 0xef2a283b, 0x982d18ad, 0x06498d0e, 0x714ebd98, 0},   // pda_skin_3
    {0x55e9b53b, 0x046b5f92, 0x736c6f04, 0xea653ebe, 0x9d620e28, 0x03069b8b, 0x7401ab1d, 0},   // pda_skin_4
    {0xf39ebe8f, 0x05a935a5, 0x72ae0533, 0xeba75489, 0x9ca0641f, 0x02c4f1bc, 0x75c3c12a, 0},   // pda_skin_5
    {0xc276a412, 0x07ef8bfc, 0x70e8bb6a, 0xe9e1ead0, 0x9ee6da46, 0x00824fe5, 0x77857f73, 0},   // pda_skin_6
    {0x6401afa6, 0x062de1cb, 0x712ad15d, 0xe82380e7, 0x9f24b071, 0x014025d2, 0x76471544, 0},   // pda_skin_7
    {0x9249df4f, 0x0d71a6f6, 0x7a769660, 0xe37fc7da, 0x9478f74c, 0x0a1c62ef, 0x7d1b5279, 0},   // pda_skin_8
    {0x343ed4fb, 0x0cb3ccc1, 0x7bb4fc57, 0xe2bdaded, 0x95ba9d7b, 0x0bde08d8, 0x7cd9384e, 0},   // pda_skin_9
    {0x369916cd, 0x7cee4d51, 0x0be97dc7, 0x92e02c7d, 0xe5e71ceb, 0x7b838948, 0x0c84b9de, 0},   // pda_skin_10
    {0x90ee1d79, 0x7d2c2766, 0x0a2b17f0, 0x9322464a, 0xe42576dc, 0x7a41e37f, 0x0d46d3e9, 0},   // pda_skin_11
    {0xa10607e4, 0x7f6a993f, 0x086da9a9, 0x9164f813, 0xe663c885, 0x78075d26, 0x0f006db0, 0},   // pda_skin_12
    {0x07710c50, 0x7ea8f308, 0x09afc39e, 0x90a69224, 0xe7a1a2b2, 0x79c53711, 0x0ec20787, 0},   // pda_skin_13
    {0xc2d632de, 0x7be7e58d, 0x0ce0d51b, 0x95e984a1, 0xe2eeb437, 0x7c8a2194, 0x0b8d1102, 0},   // pda_skin_14
    {0x64a1396a, 0x7a258fba, 0x0d22bf2c, 0x942bee96, 0xe32cde00, 0x7d484ba3, 0x0a4f7b35, 0},   // pda_skin_15
    {0x554923f7, 0x786331e3, 0x0f640175, 0x966d50cf, 0xe16a6059, 0x7f0ef5fa, 0x0809c56c, 0},   // pda_skin_16
    {0xf33e2843, 0x79a15bd4, 0x0ea66b42, 0x97af3af8, 0xe0a80a6e, 0x7ecc9fcd, 0x09cbaf5b, 0},   // pda_skin_17
    {0x057658aa, 0x72fd1ce9, 0x05fa2c7f, 0x9cf37dc5, 0xebf44d53, 0x7590d8f0, 0x0297e866, 0},   // pda_skin_18
};

} // namespace PdaSkins
