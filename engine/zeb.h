// zeb: the engine's interface for a game, one include: the core services, the resource root and its files,
// the program's own files saved safely, the video surface, bitmaps, TGA pictures, sprites and fonts, the
// frame functions and the program's end, the shell, the key mask, mouse and controllers, and the sound
// system. Engine internals and test hooks live in each module's *_local.h; what a platform backend supplies
// is listed in driver_local.h, video_local.h, sound_local.h and filesys.h.
#pragma once

#include "coredebug.h"
#include "coremem.h"

#include "corefile.h"
#include "zeb_file.h"

#include "controllers.h"
#include "driver.h"
#include "input.h"

#include "bitmap.h"
#include "bitmap_tga.h"
#include "font.h"
#include "sprite.h"
#include "video.h"
#include "zeb_frame.h"

#include "coresound.h"
#include "loadwav.h"
