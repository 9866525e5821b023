// hud: the time display at the top of the game frame. Depends on the car's play time and gamefont.
// Game thread only.
#include "hud.h"

#include <cstdio>

#include "c_player.h"
#include "citymap.h"
#include "zeb.h"

// ---- public functions ----

int PlayTimeText(int playtime, char *text, int size)
{
    return snprintf(text, size, "TIME: %02d:%02d.%02d", playtime / 3600, (playtime / 60) % 60, playtime % 60);
}

void DrawHUD()
{
    char text[64];
    PlayTimeText(player.playtime, text, sizeof text);
    ZEB_DrawCenteredText(10, gamefont, "%s", text);
}
