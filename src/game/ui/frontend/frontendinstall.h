// Hands the game the front end's screens that lower layers make: the pause menu and its options screen,
// which the in-game state makes through modes/pausescreens.h, and the free-play screen, which the player-name
// state makes through the game flow. Called once at start-up, as the main menu's maker is installed.
// Application thread only.
#pragma once

void InstallFrontEndScreens();
