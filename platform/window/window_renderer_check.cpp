// Whether a renderer draws in software (see window_renderer_check.h).
#include "platform/window/window_renderer_check.h"

#include <SDL.h>

#include <cstring>
#include <initializer_list>

// True when the renderer's pictures are drawn by the processor: SDL's own
// software renderer, or OpenGL by a software rasteriser (Mesa's llvmpipe,
// softpipe and swrast, as under Xvfb).
bool DrawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED)) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  // The renderer's context is current after its creation.
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
  if (!name) return false;
  const char* text = reinterpret_cast<const char*>(name);
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (std::strstr(text, soft)) return true;
  return false;
}
