// The messages of script lines that cannot be carried out, after
// "command: ". The parser gives them for what the script's own numbers show
// before anything runs; the handlers give the same ones for what is known
// only when the line runs (the size of a loaded image, the rendered text),
// so that a line reads the same whichever finds it.
#pragma once

#include <cstdint>
#include <string>

#include "host/surface_clipping.h"

namespace kdxsim {

// A surface as messages name it: "icon (16 x 16, 4 bpp)", or "photo (24 bpp)"
// when its size is not known yet (width or height below 0).
std::string SurfaceDescription(const std::string& name, int64_t width, int64_t height, int bitsPerPixel);

//   expected a rectangle whose width and height fit in 32 bits, found (l, t) to (r, b)
std::string DestinationTooLarge(const kdxhost::Area& area);
//   expected a source area inside src (8 x 8), found (0, 9) to (8, 17)
std::string AreaOutside(const std::string& what, const std::string& surface, int64_t width, int64_t height,
                        const kdxhost::Area& area);
//   expected pixels inside b (4 x 4, 8 bpp), found pixel (4, 0)
//   expected pixels inside b (4 x 4, 8 bpp), found pixels (2, 0) to (6, 1)
std::string PixelsOutside(const std::string& surface, int64_t left, int64_t top, int64_t right, int64_t bottom);
//   expected a pixel value from 0 to 255 for b (4 x 4, 8 bpp), found 256
std::string PixelValueTooLarge(uint32_t limit, const std::string& surface, uint32_t value);
//   expected digits from 0 to 3 for b (4 x 1, 2 bpp), found "4"
std::string PixelDigitTooLarge(uint32_t limit, const std::string& surface, char digit);
//   b is a run-length bitmap; its bytes are not pixels
//   b has no pixels (format code 0)
std::string SurfaceWithoutPixels(const std::string& name, uint32_t formatCode);
//   expected an image of at most 67108864 pixels (width x height x scale x scale), found 320 x 240 x 64 x 64
std::string ImageTooLarge(int64_t width, int64_t height, int64_t scale);

}  // namespace kdxsim
