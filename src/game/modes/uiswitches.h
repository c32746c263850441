// The two switches of the game's vector-UI host that the states and the in-game mode set: the first gates
// its update, the second its rendering (the application reads both once a frame). Application thread only.
#pragma once

extern bool gUIUpdateSwitch;
extern bool gUIRenderSwitch;

// Both switches on: the UI is drawn and takes input again.
inline void SwitchUIOn()
{
    gUIUpdateSwitch = true;
    gUIRenderSwitch = true;
}

// Both switches off: the UI is neither drawn nor updated.
inline void SwitchUIOff()
{
    gUIUpdateSwitch = false;
    gUIRenderSwitch = false;
}
