/*
 * Gives the shared frame buffer address its single definition.
 */
#include "device/kaveltadisp.h"

// Stays 0 until InitializeHardware reads the registry value.
uint32_t frameBase = 0;
