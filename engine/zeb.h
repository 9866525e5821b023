// zeb: the engine's whole interface for a game, one include.
#pragma once

#include "coredebug.h"
#include "coremem.h"
#include "corefile.h"
#include "bitmap.h"
#include "video_sdl.h"
#include "driver_sdl.h"
#include "input_sdl.h"
#include "controllers.h"
#include "joystick_sdl.h"
#include "bitmap_tga.h"
#include "sprite.h"
#include "font.h"
#include "coresound.h"
#include "audiodriver.h"
#include "loadwav.h"
