// The module state shared by the entry points, as it stands when the library
// has just been loaded.
#include "ddi/module_state.h"

WCHAR registryPath[registryPathLength] = u"Drivers\\Display\\KAVELTA\\CONFIG";

ENGCALLBACKS engineCallbacks = {};

ULONG screenColorMasks[3] = {0xF800, 0x07E0, 0x001F};

int32_t maskQueryRegistered = 0;

uint32_t firstEnablePending = 1;
uint32_t textModeQualified = 0;
uint32_t driverCaps = 0;
