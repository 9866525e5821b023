// pictures: the page reads which city pictures the settings page chose (1 SD, 2 HD) to fetch their pack.
#include <emscripten.h>

#include "citymap.h"

extern "C" EMSCRIPTEN_KEEPALIVE int web_pictures() { return bgsettings; }
