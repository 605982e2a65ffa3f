/*
 * Puts refusal messages together from names and numbers the caller has already found to be wrong.
 * The functions keep no state and return plain text, without "command: " or a place in the script.
 * SurfaceDescription supplies the phrase that several of the others take as their surface
 * argument.
 */
#include "tools/kdx-sim/refusal_messages.h"

#include "host/pixel_view.h"
#include "tools/kdx-sim/script_parser.h"
#include "tools/kdx-sim/source_location.h"

namespace kdxsim {

std::string SurfaceDescription(const std::string& name, int64_t width, int64_t height, int bitsPerPixel) {
    const std::string depth = std::to_string(bitsPerPixel) + " bpp";
    // One negative side drops the whole size. A side of 0 counts as known and is printed, as in
    // "icon (0 x 5, 4 bpp)".
    if (width < 0 || height < 0) return name + " (" + depth + ")";
    return name + " (" + std::to_string(width) + " x " + std::to_string(height) + ", " + depth + ")";
}

std::string DestinationTooLarge(const kdxhost::Area& area) {
    return "expected a rectangle whose width and height fit in 32 bits, found " + kdxhost::DescribeArea(area);
}

std::string AreaOutside(const std::string& what, const std::string& surface, int64_t width, int64_t height,
                        const kdxhost::Area& area) {
    // The size is added here, so surface has to be the bare name; a SurfaceDescription would show
    // the size twice.
    return "expected a " + what + " area inside " + surface + " (" + std::to_string(width) + " x " +
           std::to_string(height) + "), found " + kdxhost::DescribeArea(area);
}

std::string PixelsOutside(const std::string& surface, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    // right and bottom lie one past the last pixel: (4, 0) to (5, 1) is the single pixel (4, 0),
    // while (2, 0) to (6, 1) covers four pixels and is printed with those outer edges.
    const std::string what = right - left == 1 && bottom - top == 1
                                 ? "pixel (" + std::to_string(left) + ", " + std::to_string(top) + ")"
                                 : "pixels (" + std::to_string(left) + ", " + std::to_string(top) + ") to (" +
                                       std::to_string(right) + ", " + std::to_string(bottom) + ")";
    return "expected pixels inside " + surface + ", found " + what;
}

std::string PixelValueTooLarge(uint32_t limit, const std::string& surface, uint32_t value) {
    return "expected a pixel value from 0 to " + std::to_string(limit) + " for " + surface + ", found " +
           std::to_string(value);
}

std::string PixelDigitTooLarge(uint32_t limit, const std::string& surface, char digit) {
    return "expected digits from 0 to " + std::to_string(limit) + " for " + surface + ", found " +
           Found(std::string(1, digit));
}

std::string SurfaceWithoutPixels(const std::string& name, uint32_t formatCode) {
    // Run-length formats are told apart first because such a bitmap does hold bytes; other formats
    // are named by their code.
    if (kdxhost::IsRunLengthFormat(formatCode)) return name + " is a run-length bitmap; its bytes are not pixels";
    return name + " has no pixels (format code " + std::to_string(formatCode) + ")";
}

std::string ImageTooLarge(int64_t width, int64_t height, int64_t scale) {
    // The factors are printed and not multiplied, so a size whose product would overflow 64 bits
    // still reads correctly.
    return "expected an image of at most " + std::to_string(maxImagePixels) +
           " pixels (width x height x scale x scale), found " + std::to_string(width) + " x " +
           std::to_string(height) + " x " + std::to_string(scale) + " x " + std::to_string(scale);
}

}  // namespace kdxsim
