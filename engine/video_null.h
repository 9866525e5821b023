// video_null: what the null renderer recorded, for headless tests. Textures are numbered from 1 in order of
// creation, tiles included; every quad that reaches the renderer (a tiled texture's quad as one quad per
// tile) is appended to a list of up to 4096 (later ones are counted, not kept).
#pragma once

#define ZEB_NULLMAXQUADS 4096
#define ZEB_NULLMAXTEXTURE 16384 // the largest texture side, as Mesa's software renderer has it

// One drawn quad as the backend saw it.
struct s_nullquad {
    int texture;              // the renderer texture bound (a tile of a tiled texture); 0 for none
    float x, y, w, h;         // pixels of the render target
    float tx1, ty1, tx2, ty2; // texture coordinates
    float angle;              // degrees clockwise; 0 for an upright quad
    int rotated;              // 1 for ZEB_DrawRotatedQuad
    int renderstate;          // ZEB_RS_ bits at the time
    int target;               // index of the current render target; -1 for the window (a present)
    float corners[8];         // the corners drawn, clockwise from the top-left, before the model-view
    float colour[4];          // the colour the texture is modulated by (r, g, b, a)
};

extern s_nullquad zeb_nullquads[ZEB_NULLMAXQUADS];
extern int zeb_numnullquads;       // quads drawn since the last reset, kept or not; at most INT_MAX
extern int zeb_nulltextures;       // textures created since the start
extern int zeb_nulluploads;        // pixel uploads (creation with pixels, updates, blocks)
extern int zeb_nullpresents;       // window swaps: ZEB_SwapBuffers and ZEB_SwapBuffers2 calls
extern int zeb_nullrefuseuploads;  // 1: uploads of updates, tiles and blocks report a refusal
extern int zeb_nullrefusetargets;  // 1: render targets cannot be made, as when memory runs out
extern int zeb_nulllargesttexture; // the largest texture side reported; ZEB_NULLMAXTEXTURE at start

void video_null_reset(); // empties the quad list and zeroes the upload and present counters
