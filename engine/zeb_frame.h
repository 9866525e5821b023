// zeb_frame: the functions of zeb.cpp: frame pacing on the millisecond clock, the frame-rate counter, the
// render statistics, the graphics memory report, the bulk release of a screen's graphics and the program's
// end. Portable; game thread only.
#pragma once

extern int ZEB_video_updatespeed;   // tick period, milliseconds
extern unsigned int ZEB_video_time; // clock at the end of the last wait
extern int ZEB_video_numframes;     // ticks waited since the frame-rate window opened
extern unsigned int ZEB_video_oldtime;
extern int ZEB_video_fps;

void ZEB_SetRefreshRate(int rate); // rate < 0: period -rate ms; else 1000 / (rate * 1.1) ms, at least 1
float ZEB_WaitRefresh();           // waits for the next tick; elapsed time since the last tick / period
int ZEB_GetFPS();                  // ticks per second over windows of at least one second
// The counters since the last present: triangles, texture binds, render-state switches.
void ZEB_GetRenderStatus(int *triangles, int *texturebinds, int *stateswitches);

// The graphics memory report: bitmaps, sprites, fonts and render targets in use against their limits.
void ZEB_ShowGraphicsMemory();
// Releases every listed sprite copy and bitmap and empties the sprite, bitmap and font lists. Render
// targets, shaders and the scanline bitmap stay.
void ZEB_FlushGraphics();
void ZEB_PushGraphics(); // no effect
void ZEB_PopGraphics();  // no effect

// Ends the program with status once stdout is flushed, without the shell's quit hook; does not return. The
// driver backend decides what ending means (driver_exit: the desktop ends the process at once).
[[noreturn]] void ZEB_Exit(int status);
