// Hands the game the front end's in-game screens: the makers of the pause menu and its options screen, which
// the in-game state (below the front end) makes through modes/pausescreens.h. Called once at start-up, as the
// main menu's maker is installed. Application thread only.
#pragma once

void InstallFrontEndScreens();
