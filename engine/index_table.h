// The lookup table of a translation from an indexed source: one destination
// pixel value for each source palette index.
#pragma once

#include "engine/channel_layout.h"
#include "platform.h"

struct IndexTable {
    ChannelLayout destination;
    ULONG values[256];
};

// Fills the table for a translation whose source is indexed: each source
// palette entry (up to 256) translated to the destination's type. Values past
// the source palette's length are 0. False when a palette cannot be read
// (the table then holds zeros).
bool BuildIndexTable(IndexTable* table, XLATEOBJ* xlate);
