// Turning the graphics subsystem's colour translation into the translation
// fields of a blit record, with small caches of the tables and states that
// take long to build.
#pragma once

#include "engine/blt_params.h"
#include "engine/color_convert.h"
#include "engine/index_table.h"
#include "engine/lru_cache.h"
#include "engine/nearest_colour_map.h"
#include "platform.h"

// Capacities of the module's colour caches.
constexpr int16_t bitfieldConverterSlots = 10;
constexpr int16_t nearestColourMapSlots = 2;
constexpr int16_t toMonoColourSlots = 10;
constexpr int16_t indexTableSlots = 4;

// The caches' bookkeeping, module data: empty at load, arrays made by
// CreateColorCaches. The first three are keyed by the translation's iUniq,
// the to-mono cache by the background colour itself.
extern LruCache bitfieldConverterCache;
extern LruCache nearestColourMapCache;
extern LruCache toMonoColourCache;
extern LruCache indexTableCache;

// Sets exactly one of the three outputs, or none: nothing for no translation,
// a trivial one, or one with a type that is not a palette type; the
// translation's own table for XO_TABLE; otherwise a convert function with its
// state, or a lookup table of 256 values, that stay valid until their cache
// slot is recycled by a later set-up of the same kind. A translation whose
// iUniq is 0 has no identity: it is built afresh into a spare entry each time,
// as is everything when the caches could not be created.
//
// False, with all three outputs empty, when the translation needs a palette
// that cannot be read: a translation that cannot be built. Its cache entry
// is built again at the next set-up of the same identity.
bool SetupColorTranslation(XLATEOBJ* xlate, void** converterState, ConvertFunction* convertFunction,
                           ULONG** lookupTable);

// Creates the bit-field converter, nearest-colour, to-mono and index-table
// caches and the recent-value caches of the two nearest-colour maps, in this
// order; false at the first allocation that fails (what was made stays until
// DestroyColorCaches).
bool CreateColorCaches();

// Frees every cache array, in the order of creation.
void DestroyColorCaches();
