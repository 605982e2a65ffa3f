// How DrvGetModes describes a mode: the platform's mode description followed
// by the driver's own 24 bytes, which are the mode's ModeInfo.
#pragma once

#include "engine/mode_info.h"
#include "platform.h"

struct ModeRecord {
    DEVMODEW devmode;
    ModeInfo mode;  // the dmDriverExtra bytes
};
static_assert(sizeof(ModeRecord) == 216, "a mode record is 192 bytes of description and 24 of driver data");
static_assert(offsetof(ModeRecord, mode) == sizeof(DEVMODEW), "the driver data follows the description");

constexpr ULONG modeRecordSize = sizeof(ModeRecord);
constexpr WORD modeDriverExtra = sizeof(ModeInfo);

// The fields DrvGetModes fills: bits per pixel, width, height, display flags
// and display frequency.
constexpr DWORD modeRecordFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
static_assert(modeRecordFields == 0x7C0000);

// The device name every mode record carries.
inline constexpr WCHAR modeDeviceName[] = u"KDX";
