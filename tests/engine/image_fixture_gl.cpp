// image_fixture_gl: the render target read back and cleared through OpenGL, for the programs linked with
// the OpenGL backend.
#include "image_fixture.h"

#include <GL/glew.h>

#include <algorithm>

namespace imagetest
{

Picture readTarget()
{
    Picture picture;
    picture.width = ZEB_FrameBuffer->width;
    picture.height = ZEB_FrameBuffer->height;
    std::vector<uint32_t> bottomup((size_t)picture.width * picture.height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, picture.width, picture.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomup.data());
    picture.pixels.resize(bottomup.size());
    for (int y = 0; y < picture.height; y++) {
        std::copy_n(&bottomup[(size_t)(picture.height - 1 - y) * picture.width], picture.width,
                    &picture.pixels[(size_t)y * picture.width]);
    }
    return picture;
}

void clearTarget()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

} // namespace imagetest
