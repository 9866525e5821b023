// zeb: the engine's whole interface for a game, one include.
#pragma once

#include "coredebug.h"
#include "coremem.h"
#include "corefile.h"
#include "coresound.h"
#include "audiodriver.h"
#include "loadwav.h"
