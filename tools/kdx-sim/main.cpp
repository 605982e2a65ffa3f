// kdx-sim: starts the display as the device does (registry, video memory,
// driver load, device and screen enabled) and writes the panel as a PNG file.
//
//   kdx-sim [-o FILE]     FILE defaults to panel.png
//
// Exits 0 when the image was written; 1 with a message when the driver could
// not be started or the file not written; 2 for a bad command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "host/display.h"
#include "host/png_image.h"

namespace {

void Usage() { std::fprintf(stderr, "usage: kdx-sim [-o FILE]\n"); }

}  // namespace

int main(int argc, char** argv) {
    std::string output = "panel.png";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            output = argv[++i];
        } else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            Usage();
            return 0;
        } else {
            Usage();
            return 2;
        }
    }

    kdxhost::Display display;
    if (!display.Open()) {
        std::fprintf(stderr, "kdx-sim: the display could not be started: %s\n", display.Error().c_str());
        return 1;
    }
    const kdxhost::RgbImage panel = display.ScreenImage();
    if (!kdxhost::WritePng(output, panel)) {
        std::fprintf(stderr, "kdx-sim: cannot write %s\n", output.c_str());
        return 1;
    }
    if (!display.Close()) {
        std::fprintf(stderr, "kdx-sim: the driver did not shut down cleanly: %s\n", display.Error().c_str());
        return 1;
    }
    std::printf("kdx-sim: wrote the %dx%d panel to %s\n", panel.width, panel.height, output.c_str());
    return 0;
}
