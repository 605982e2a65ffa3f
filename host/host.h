// The simulated graphics subsystem: everything a test or tool needs to drive
// the display driver as the device's graphics subsystem does.
#pragma once

#include "host/bitmap.h"
#include "host/brush.h"
#include "host/callback_log.h"
#include "host/clip_region.h"
#include "host/device_bitmap.h"
#include "host/display.h"
#include "host/driver_library.h"
#include "host/engine_callbacks.h"
#include "host/palette.h"
#include "host/path.h"
#include "host/pixel_view.h"
#include "host/png_image.h"
#include "host/subsystem.h"
#include "host/surface_image.h"
#include "host/surface_ref.h"
#include "host/translation.h"
