// Everything the driver needs from the platform: base types, the
// display-driver interface and the core services.
#pragma once

#include "platform_types.h"
#include "platform_ddi.h"
#include "platform_services.h"
