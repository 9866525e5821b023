// zebnullapp: a bitmap drawn into, read back and released on the null backends. Status 0 when the pixel
// reads back as written.
#include <cstdio>

#include "zeb.h"

int main()
{
    s_bitmap bitmap;
    ZEB_CreateBitmap(8, 8, &bitmap);
    ZEB_DrawPixel(3, 4, (int)0xFF123456, bitmap);
    unsigned int pixel = ZEB_GetPixel(3, 4, bitmap);
    ZEB_FlushGraphics();
    std::printf("pixel %08X\n", pixel);
    return pixel == 0xFF123456u ? 0 : 1;
}
