// The specialised blit loops for 8-bit and 16-bit destinations. Each has the
// blit-function form of the blit record: it draws the record's destination
// rectangle (already clipped and normalised, with sourceRect and maskRect
// moved along so that their top-left corners belong to the destination's
// top-left pixel) and returns 0. The engine argument is not read.
#pragma once

#include "engine/blt_params.h"

class DisplayEngine;

// Destination-only and solid-colour loops.
HRESULT FillSolid8(DisplayEngine* engine, BltParams* params);    // D = P, a byte fill per row
HRESULT FillSolid16(DisplayEngine* engine, BltParams* params);   // D = P
HRESULT InvertDest8(DisplayEngine* engine, BltParams* params);   // D = NOT D, four pixels per word
HRESULT InvertDest16(DisplayEngine* engine, BltParams* params);  // D = NOT D
HRESULT XorSolid8(DisplayEngine* engine, BltParams* params);     // D = D XOR P, four pixels per word

// Brush-pattern loops (8-bit brushes on 8-bit destinations).
HRESULT CopyPattern8(DisplayEngine* engine, BltParams* params);  // D = brush pixel, block copies
HRESULT XorPattern8(DisplayEngine* engine, BltParams* params);   // D = D XOR brush pixel

// Loops over a source of the destination's format, in the record's directions.
HRESULT CopySource8(DisplayEngine* engine, BltParams* params);  // D = S, one row move per row
HRESULT CopySource16(DisplayEngine* engine, BltParams* params);
HRESULT OrSource8(DisplayEngine* engine, BltParams* params);  // D = D OR S
HRESULT OrSource16(DisplayEngine* engine, BltParams* params);
HRESULT AndSource8(DisplayEngine* engine, BltParams* params);  // D = D AND S
HRESULT AndSource16(DisplayEngine* engine, BltParams* params);
HRESULT XorSource8(DisplayEngine* engine, BltParams* params);  // D = D XOR S
HRESULT XorSource16(DisplayEngine* engine, BltParams* params);
HRESULT MergeSolidBySource8(DisplayEngine* engine, BltParams* params);  // D = (P AND NOT S) OR (S AND D)
HRESULT MergeSolidBySource16(DisplayEngine* engine, BltParams* params);

// Copies that expand a 1-bit or 4-bit source through a colour table built
// once per call.
HRESULT Expand1To8(DisplayEngine* engine, BltParams* params);
HRESULT Expand1To16(DisplayEngine* engine, BltParams* params);
HRESULT Expand4To8(DisplayEngine* engine, BltParams* params);
HRESULT Expand4To16(DisplayEngine* engine, BltParams* params);

// Solid colour where a 1-bit mask is set, destination kept where it is clear.
HRESULT MaskedSolid8(DisplayEngine* engine, BltParams* params);
HRESULT MaskedSolid16(DisplayEngine* engine, BltParams* params);
