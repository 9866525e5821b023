// hud: the time display of the head-up display, and the play-time text it shares with the end screen.
// The gauges are drawn by the car (c_player). Game thread only.
#pragma once

// "TIME: mm:ss.ff" for playtime game frames into text (size bytes, always terminated): whole minutes of
// 3600 frames (at least two digits), seconds of 60 frames within the minute, and the frame within the
// second (00..59). Returns the length snprintf reports.
int PlayTimeText(int playtime, char *text, int size);

// Draws the play time of the player's car centred at y 10 in gamefont; the last drawing of a game frame.
void DrawHUD();
