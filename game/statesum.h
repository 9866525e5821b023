// statesum: a 32-bit checksum of the play state that decides what the next passes do: the screen and its
// flags, the story, the car (but the displacement each step sets afresh) with its bullets, the enemy cars,
// the game-wide bullet, the menus' selection, page and guard, the scroll, the city pictures chosen and the
// input's last key mask. Recordings carry it so that a playback finds the first pass where a game plays
// differently. Every value goes in as its little-endian bits, so the same state gives the same sum on every
// target. Game thread only.
#pragma once

#include <cstdint>

// The logic version: a change of what any pass does with its key mask bumps it, so recordings of the
// earlier behaviour are refused by name rather than drifting. Comments, drawing and sound leave it alone.
static const uint32_t GAME_LOGICVERSION = 1;

// FNV-1a over the state as it stands between two passes.
uint32_t GameStateSum();
