// Loads the installed driver through the installed host, fills a rectangle
// of the panel and reads pixels back. Prints the driver it loaded and the
// pixels; exits 0 only when the panel shows exactly the rectangle.
#include <cstdio>
#include <string>

#include "host/host.h"
#include "platform_control.h"

int main() {
    kdxhost::Display display;  // the host's default driver: the kit's own
    if (display.Options().driverPath != KDX_INSTALLED_DRIVER) {
        std::printf("consumer: the host would load %s, not %s\n", display.Options().driverPath.c_str(),
                    KDX_INSTALLED_DRIVER);
        return 1;
    }
    if (!display.Open()) {
        std::printf("consumer: cannot start the display: %s\n", display.Error().c_str());
        return 1;
    }
    constexpr ULONG red = 0xF800;  // RGB 5-6-5
    kdxhost::Brush brush(red);
    kdxhost::ClipRegion clip(RECTL{10, 20, 30, 40});
    const BOOL painted = display.DrvPaint(display.Screen(), &clip, &brush, nullptr, 13 | 13 << 8);

    int wrong = 0;
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 20 && y < 40;
            if (display.ScreenPixel(x, y) != (inside ? red : 0u)) ++wrong;
        }
    std::printf("driver %s\n", display.Options().driverPath.c_str());
    std::printf("DrvPaint %d, pixel (10,20) %04X, pixel (30,40) %04X, %d pixels wrong\n", painted,
                display.ScreenPixel(10, 20), display.ScreenPixel(30, 40), wrong);
    const bool closed = display.Close();
    if (!closed) std::printf("consumer: %s\n", display.Error().c_str());
    return painted && wrong == 0 && closed && kdxplatform::LiveAllocations() == 0 ? 0 : 1;
}
