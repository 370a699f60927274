// The window host's choice between the renderer and the processor's surface
// rests on this: whether a renderer's pictures are drawn in software.
#pragma once

struct SDL_Renderer;

// True when the renderer's pictures are drawn by the processor: SDL's own
// software renderer, or OpenGL by a software rasteriser (Mesa's llvmpipe,
// softpipe and swrast, as under Xvfb).
bool DrawsInSoftware(SDL_Renderer* renderer);
