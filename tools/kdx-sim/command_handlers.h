// The handlers of the script commands, one per form (command_set.cpp binds
// them to names). Each runs one checked command against the session.
#pragma once

#include "tools/kdx-sim/command_set.h"

namespace kdxsim {

// Settings (settings_commands.cpp)
Outcome RunRegistry(Session&, const Command&);
Outcome RunFont(Session&, const Command&);
Outcome RunPrint(Session&, const Command&);

// Bitmaps and pixel writes (bitmap_commands.cpp)
Outcome RunBitmap(Session&, const Command&);
Outcome RunDeviceBitmap(Session&, const Command&);
Outcome RunLoad(Session&, const Command&);
Outcome RunLoadPointer(Session&, const Command&);
Outcome RunPixel(Session&, const Command&);
Outcome RunPixels(Session&, const Command&);
Outcome RunPixelRect(Session&, const Command&);
Outcome RunPixelFill(Session&, const Command&);

// Palettes, translations, brushes, clips, paths, line styles (object_commands.cpp)
Outcome RunPalette(Session&, const Command&);
Outcome RunTranslationTrivial(Session&, const Command&);
Outcome RunTranslationTable(Session&, const Command&);
Outcome RunTranslationToMono(Session&, const Command&);
Outcome RunTranslationConvert(Session&, const Command&);
Outcome RunBrushSolid(Session&, const Command&);
Outcome RunBrushPattern(Session&, const Command&);
Outcome RunClipNone(Session&, const Command&);
Outcome RunClipRect(Session&, const Command&);
Outcome RunClipRects(Session&, const Command&);
Outcome RunPath(Session&, const Command&);
Outcome RunMove(Session&, const Command&);
Outcome RunLine(Session&, const Command&);
Outcome RunClose(Session&, const Command&);
Outcome RunRecord(Session&, const Command&);
Outcome RunLineStyle(Session&, const Command&);

// Drawing entry points (drawing_commands.cpp)
Outcome RunBitBlt(Session&, const Command&);
Outcome RunAnyBlt(Session&, const Command&);
Outcome RunTransparentBlt(Session&, const Command&);
Outcome RunPaint(Session&, const Command&);
Outcome RunCopyBits(Session&, const Command&);
Outcome RunStrokePath(Session&, const Command&);
Outcome RunFillPath(Session&, const Command&);

// Text (text_command.cpp)
Outcome RunText(Session&, const Command&);

// Pointer, palette and control entry points (control_commands.cpp)
Outcome RunPointer(Session&, const Command&);
Outcome RunMovePointer(Session&, const Command&);
Outcome RunSetPalette(Session&, const Command&);
Outcome RunEscape(Session&, const Command&);
Outcome RunContrast(Session&, const Command&);
Outcome RunPower(Session&, const Command&);

// Snapshots, dumps and expectations (output_commands.cpp)
Outcome RunSnapshot(Session&, const Command&);
Outcome RunDump(Session&, const Command&);
Outcome RunExpect(Session&, const Command&);
Outcome RunExpectPixel(Session&, const Command&);

}  // namespace kdxsim
