// The panel's one mode record, made by hand as the graphics subsystem would
// keep it, for calls that need a record without asking the driver first.
#pragma once

#include <cstring>

#include "host/display.h"

inline kdxhost::ModeRecord LcdModeRecord() {
    kdxhost::ModeRecord record{};
    std::memcpy(record.devmode.dmDeviceName, u"KDX", sizeof(u"KDX"));
    record.devmode.dmSize = sizeof(DEVMODEW);
    record.devmode.dmDriverExtra = 24;
    record.devmode.dmFields = 0x7C0000;
    record.devmode.dmBitsPerPel = 16;
    record.devmode.dmPelsWidth = 320;
    record.devmode.dmPelsHeight = 240;
    record.devmode.dmDisplayFrequency = 60;
    record.modeId = 0;
    record.width = 320;
    record.height = 240;
    record.bitsPerPixel = 16;
    record.frequency = 60;
    record.format = 4;  // Format16Bpp
    return record;
}
