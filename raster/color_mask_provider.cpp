/*
 * One file-local pointer carries the provider from setter to getter.
 */
#include "raster/color_mask_provider.h"

namespace {

ColorMaskProvider registeredProvider = nullptr;

}  // namespace

int32_t SetColorMaskProvider(ColorMaskProvider provider) {
    // Passing null clears the registration.
    registeredProvider = provider;
    return 1;
}

ColorMaskProvider RegisteredColorMaskProvider() { return registeredProvider; }
