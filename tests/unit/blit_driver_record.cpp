// The blit driver against a recording engine: the record BeginBlit receives,
// the clip enumeration it asks for, the blit calls per clip rectangle, and
// every failure path, including the temporary copy of an overlapping stretch.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

#include "ddi/blit_driver.h"
#include "ddi/module_state.h"
#include "engine/display_engine.h"
#include "engine/engine_surface.h"

namespace {

// What BeginBlit was given, with the rectangles and points copied out.
struct BegunRecord {
    // The pointers in this copy may dangle once the driver call returns. Tests compare them with
    // null or with known addresses and do not follow them; the copied rectangles below are there
    // for reading values.
    BltParams params{};
    RECTL destRect{};
    RECTL sourceRect{};
    RECTL maskRect{};
    POINTL brushOrigin{};
    uint8_t* destBits = nullptr;  // the surfaces' pixels (wrappers do not outlive the call)
    uint8_t* sourceBits = nullptr;
};

// A surface the engine made for the driver; counts its destruction.
class CountedSurface : public EngineSurface {
public:
    // The counter belongs to the engine that made the surface, so the engine has to outlive it.
    CountedSurface(int32_t w, int32_t h, PixelFormat f, int* destroyed)
        : EngineSurface(w, h, f), destroyed_(destroyed) {}
    ~CountedSurface() override { ++*destroyed_; }

private:
    int* destroyed_;
};

// Stands in for the display engine and draws nothing. Each BeginBlit and blit call is appended to
// a vector, and the fail... fields make a chosen call return an error, so a test can steer the
// driver onto one failure path and then read how far it got.
class RecordingEngine : public DisplayEngine {
public:
    // Records first and decides the result last, so a call that is made to fail still counts in
    // beginCalls and still has its entry in `begun`.
    HRESULT BeginBlit(BltParams* params) override {
        ++beginCalls;
        BegunRecord r;
        r.params = *params;
        if (params->destRect) r.destRect = *params->destRect;
        if (params->sourceRect) r.sourceRect = *params->sourceRect;
        if (params->maskRect) r.maskRect = *params->maskRect;
        if (params->brushOrigin) r.brushOrigin = *params->brushOrigin;
        r.destBits = params->dest ? params->dest->bits : nullptr;
        r.sourceBits = params->source ? params->source->bits : nullptr;
        begun.push_back(r);
        // The driver calls back through this pointer for each rectangle it draws, which is how the
        // blits reach the list below.
        params->blitFunction = RecordingBlit;
        // beginCalls was already raised, so it is at least 1 here and a failBeginAt of 0 never
        // matches.
        return beginCalls == failBeginAt ? E_OUTOFMEMORY : S_OK;
    }
    HRESULT EndBlit(BltParams*) override {
        ++endCalls;
        return failEnd ? E_INVALIDARG : S_OK;
    }
    HRESULT PrepareLine(LineParams*, int32_t) override { return S_OK; }
    HRESULT CreateSurface(EngineSurface** surface, int32_t w, int32_t h, PixelFormat f, uint32_t flags) override {
        // Stored before the failure check, so the arguments can be tested even when creation is
        // made to fail.
        createArgs = {w, h, f, static_cast<int32_t>(flags)};
        *surface = nullptr;
        if (failCreate) return E_OUTOFMEMORY;
        *surface = new CountedSurface(w, h, f, &destroyed);
        // Counts successful creations alone, so that created and destroyed are equal exactly when
        // no temporary was leaked.
        ++created;
        return S_OK;
    }
    HRESULT SetCursorShape(EngineSurface*, EngineSurface*, int32_t, int32_t, int32_t, int32_t) override { return S_OK; }
    HRESULT MoveCursor(int32_t, int32_t) override { return S_OK; }
    HRESULT LoadPalette(const PALETTEENTRY*, uint16_t, uint16_t) override { return S_OK; }
    HRESULT QueryMode(ModeInfo*, int32_t) override { return E_INVALIDARG; }
    int32_t ModeCount() override { return 0; }
    HRESULT ApplyMode(int32_t, HPALETTE*) override { return S_OK; }
    int32_t InVerticalBlank() override { return 0; }

    // Each blit call: the rectangles it was given.
    struct BlitCall {
        RECTL destRect;
        RECTL sourceRect;
        bool hasSource;
        bool hasClip;
    };
    // Static because it is stored as a plain function pointer; the engine argument leads back to
    // the recorder. It copies the rectangles, since the driver may reuse their storage for the
    // next clip rectangle.
    static HRESULT RecordingBlit(DisplayEngine* engine, BltParams* params) {
        auto* self = static_cast<RecordingEngine*>(engine);
        BlitCall call{*params->destRect, params->sourceRect ? *params->sourceRect : RECTL{},
                      params->sourceRect != nullptr, params->clipRect != nullptr};
        self->blits.push_back(call);
        // The call number is the size of the list after the push, so the first call is 1. Clearing
        // `blits` therefore also restarts the numbering for failBlitAt.
        return static_cast<int>(self->blits.size()) == self->failBlitAt ? E_INVALIDARG : S_OK;
    }

    int beginCalls = 0;
    int endCalls = 0;
    int failBeginAt = 0;  // the n-th BeginBlit fails
    bool failEnd = false;
    int failBlitAt = 0;  // the n-th blit call fails
    bool failCreate = false;
    int created = 0;
    int destroyed = 0;
    std::vector<int32_t> createArgs;
    std::vector<BegunRecord> begun;
    std::vector<BlitCall> blits;
};

// The clip enumeration callbacks serve one list of rectangles, 50 at a time
// or as many as a batch is told to hold, optionally with a false count.
struct FakeClip {
    // All rectangles the clip consists of, across batches. The object is global because the
    // callbacks are plain functions that carry no test context; SetUp resets it for each test.
    std::vector<RECTL> rects;
    size_t next = 0;
    size_t batchSize = ENUMRECTS_MAX;
    // When set, FakeEnum reports reportedCount instead of the number of rectangles it wrote.
    bool lie = false;
    ULONG reportedCount = 0;
    int starts = 0;
    int enums = 0;
    // The CD_ codes run from 0 to 4, so 99 remains visible if the enumeration was never started.
    ULONG direction = 99;
} fakeClip;

// Rewinds the list, so several driver calls in one test can each walk the same rectangles. The
// direction is only noted; the rectangles always come in list order.
ULONG FakeEnumStart(CLIPOBJ*, BOOL, ULONG, ULONG direction, ULONG) {
    ++fakeClip.starts;
    fakeClip.direction = direction;
    fakeClip.next = 0;
    return static_cast<ULONG>(fakeClip.rects.size());
}

// Fills one batch and returns TRUE while rectangles are left. With 121 rectangles the batches hold
// 50, 50 and 21, and the third returns FALSE. Exactly 50 rectangles end with the first call,
// without an empty batch after it.
BOOL FakeEnum(CLIPOBJ*, ULONG, ULONG* buffer) {
    ++fakeClip.enums;
    auto* batch = reinterpret_cast<ENUMRECTS*>(buffer);
    size_t n = 0;
    while (n < fakeClip.batchSize && fakeClip.next < fakeClip.rects.size())
        batch->arcl[n++] = fakeClip.rects[fakeClip.next++];
    // A false count changes this number alone; the slots beyond the n written ones are left as the
    // caller prepared them.
    batch->c = fakeClip.lie ? fakeClip.reportedCount : static_cast<ULONG>(n);
    return fakeClip.next < fakeClip.rects.size();
}

void* realizedBrush = nullptr;
int getRbrushCalls = 0;
// Returns the preset pointer without storing it in the brush object, so a brush whose pvRbrush is
// null is asked for again on the next blit. A null realizedBrush plays a failed realization.
PVOID FakeGetRbrush(BRUSHOBJ*) {
    ++getRbrushCalls;
    return realizedBrush;
}

// An 8-bpp subsystem bitmap record over its own memory.
struct BitmapRecord {
    // Reserves four bytes per pixel whatever the format code says. The code can thus be set to any
    // value, including ones the driver must refuse, without changing the size of the memory.
    BitmapRecord(RecordingEngine* engine, LONG w, LONG h, ULONG code = BMF_8BPP) : memory(size_t(w) * h * 4) {
        // The tests hand the engine to the driver through this handle alone, so every record used
        // as a destination has to carry it.
        record.dhpdev = reinterpret_cast<DHPDEV>(engine);
        record.sizlBitmap = SIZEL{w, h};
        // Points into this object's own vector. A copy of the record would still point at the
        // original's memory, so pass it by address.
        record.pvBits = record.pvScan0 = memory.data();
        record.lDelta = w * 4;
        record.iBitmapFormat = code;
    }
    std::vector<uint8_t> memory;
    SURFOBJ record{};
};

// DC_COMPLEX makes the driver enumerate rectangles, and those come from fakeClip.rects, not from
// this object. A test must fill both, with bounds that suit the list.
CLIPOBJ ComplexClip(const RECTL& bounds) {
    CLIPOBJ clip{};
    clip.iDComplexity = DC_COMPLEX;
    clip.rclBounds = bounds;
    return clip;
}

class BlitDriverRecord : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the whole table, then sets the three callbacks these tests need. The other
        // entries stay null, so a driver path that starts using another callback needs a fake
        // here.
        engineCallbacks = ENGCALLBACKS{};
        engineCallbacks.CLIPOBJ_cEnumStart = FakeEnumStart;
        engineCallbacks.CLIPOBJ_bEnum = FakeEnum;
        engineCallbacks.BRUSHOBJ_pvGetRbrush = FakeGetRbrush;
        fakeClip = FakeClip{};
    }
    // Declared before the bitmap records because they hold its address: it is built first and
    // destroyed last. googletest makes a new fixture for each test, so its counters and lists
    // start empty.
    RecordingEngine engine;
    BitmapRecord surface{&engine, 64, 64};
    BitmapRecord other{&engine, 64, 64};
};

bool SameRect(const RECTL& a, const RECTL& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Copies within one surface: flags and enumeration direction from where the
// source lies relative to the destination.
struct OverlapCase {
    const char* name;
    POINTL source;
    POINTL dest;
    bool otherSurface;
    BOOL leftToRight;
    BOOL topToBottom;
    // The CD_ code CLIPOBJ_cEnumStart is expected to receive.
    ULONG direction;
};
// Lets googletest print the case's name in its messages instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const OverlapCase& c) { return out << c.name; }

class OverlapRecord : public BlitDriverRecord, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlapRecord, FlagsAndDirectionFollowTheMove) {
    const OverlapCase& c = GetParam();
    // The areas are 20 by 20, so the shifts of 2 in the table below leave source and destination
    // overlapping.
    RECTL dest{c.dest.x, c.dest.y, c.dest.x + 20, c.dest.y + 20};
    POINTL source = c.source;
    // One rectangle covering the surface leaves the copy whole, but the complex clip still forces
    // an enumeration, without which there would be no direction to look at.
    fakeClip.rects = {RECTL{0, 0, 64, 64}};
    CLIPOBJ clip = ComplexClip(RECTL{0, 0, 64, 64});
    SURFOBJ* from = c.otherSurface ? &other.record : &surface.record;
    ASSERT_TRUE(
        DrvBitBlt(&surface.record, from, nullptr, &clip, nullptr, &dest, &source, nullptr, nullptr, nullptr, 0xCCCC));
    ASSERT_EQ(engine.begun.size(), 1u);
    EXPECT_EQ(engine.begun[0].params.leftToRight, c.leftToRight);
    EXPECT_EQ(engine.begun[0].params.topToBottom, c.topToBottom);
    EXPECT_EQ(fakeClip.direction, c.direction);
    EXPECT_EQ(engine.blits.size(), 1u);
}

// Pixels must be read before the copy overwrites them. Right moves x from 10 to 12 on the same
// rows, so it runs right to left. Moves down run bottom to top; DownRight keeps leftToRight at 1,
// since the row order alone protects it. For overlapping areas the enumeration code says RIGHT
// only when the move goes left, otherwise LEFT, and DOWN only when it goes up, otherwise UP. Apart
// and OtherSurface cannot overwrite their source, so any order will do.
INSTANTIATE_TEST_SUITE_P(Moves, OverlapRecord,
                         ::testing::Values(OverlapCase{"Right", {10, 10}, {12, 10}, false, 0, 1, CD_LEFTUP},
                                           OverlapCase{"Up", {10, 12}, {10, 10}, false, 1, 1, CD_LEFTDOWN},
                                           OverlapCase{"DownLeft", {12, 10}, {10, 12}, false, 1, 0, CD_RIGHTUP},
                                           OverlapCase{"UpLeft", {12, 12}, {10, 10}, false, 1, 1, CD_RIGHTDOWN},
                                           OverlapCase{"Left", {12, 10}, {10, 10}, false, 1, 1, CD_RIGHTUP},
                                           OverlapCase{"Down", {10, 10}, {10, 12}, false, 1, 0, CD_LEFTUP},
                                           OverlapCase{"DownRight", {10, 10}, {12, 12}, false, 1, 0, CD_LEFTUP},
                                           OverlapCase{"UpRight", {12, 12}, {14, 10}, false, 1, 1, CD_LEFTDOWN},
                                           OverlapCase{"Apart", {0, 0}, {30, 30}, false, 1, 1, CD_ANY},
                                           OverlapCase{"OtherSurface", {10, 10}, {12, 10}, true, 1, 1, CD_ANY}),
                         [](const auto& info) { return std::string(info.param.name); });

// 0xF0F0 reads the brush alone: both bytes are equal, so no mask, and neither depends on the
// source. A solid brush has no pattern to align, so its origin is dropped although the caller
// passed one.
TEST_F(BlitDriverRecord, SolidBrushGoesIntoFillColor) {
    RECTL dest{1, 2, 9, 7};
    POINTL origin{3, 4};
    BRUSHOBJ brush{0x1234, nullptr};
    ASSERT_TRUE(DrvBitBlt(&surface.record, nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, &brush, &origin,
                          0xF0F0));
    ASSERT_EQ(engine.begun.size(), 1u);
    const BltParams& p = engine.begun[0].params;
    EXPECT_EQ(p.fillColor, 0x1234u);
    EXPECT_EQ(p.brush, nullptr);
    EXPECT_EQ(p.brushOrigin, nullptr);
    EXPECT_EQ(p.source, nullptr);
    EXPECT_EQ(p.sourceRect, nullptr);
    EXPECT_EQ(p.mask, nullptr);
    EXPECT_EQ(p.maskRect, nullptr);
    EXPECT_EQ(p.lookupTable, nullptr);
    EXPECT_EQ(p.convertFunction, nullptr);
    EXPECT_EQ(p.rop4, 0xF0F0u);
    EXPECT_EQ(p.flags, 0u);
    EXPECT_TRUE(SameRect(engine.begun[0].destRect, dest));
    EXPECT_EQ(engine.endCalls, 1);
}

TEST_F(BlitDriverRecord, PatternBrushIsTheRealizedOneWithItsOrigin) {
    // A realized brush as DrvRealizeBrush lays it out for the 8-bit surface:
    // its surface object, then its pixels.
    alignas(8) uint8_t realized[sizeof(EngineSurface) + 64] = {};
    // Builds the surface object at the start of the buffer with its pixels right behind it. 8 rows
    // of 8 one-byte pixels take exactly the 64 bytes added to the array; the array's alignas
    // serves this object.
    new (realized) EngineSurface(8, 8, realized + sizeof(EngineSurface), 8, Format8Bpp);
    RECTL dest{1, 2, 9, 7};
    POINTL origin{-3, 40};
    // 0xFFFFFFFF as the solid colour marks a brush that is not solid; the driver must then use
    // pvRbrush.
    BRUSHOBJ brush{0xFFFFFFFF, realized};
    ASSERT_TRUE(DrvBitBlt(&surface.record, nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, &brush, &origin,
                          0x5A5A));
    ASSERT_EQ(engine.begun.size(), 1u);
    EXPECT_EQ(static_cast<void*>(engine.begun[0].params.brush), static_cast<void*>(realized));
    EXPECT_EQ(engine.begun[0].params.fillColor, NoSolidColor);
    // The caller's own pointer is passed on, not a copy of the point.
    EXPECT_EQ(engine.begun[0].params.brushOrigin, &origin);
    // pvRbrush was already set, so the driver had no reason to ask for a realization.
    EXPECT_EQ(getRbrushCalls, 0);

    // Not yet realized: asked for; when that fails, the blit fails before
    // BeginBlit.
    brush.pvRbrush = nullptr;
    realizedBrush = realized;
    ASSERT_TRUE(DrvBitBlt(&surface.record, nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, &brush, &origin,
                          0x5A5A));
    EXPECT_EQ(getRbrushCalls, 1);
    EXPECT_EQ(static_cast<void*>(engine.begun.back().params.brush), static_cast<void*>(realized));
    realizedBrush = nullptr;
    EXPECT_FALSE(DrvBitBlt(&surface.record, nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, &brush,
                           &origin, 0x5A5A));
    // Still the two successful blits; the failed realization did not reach the engine.
    EXPECT_EQ(engine.beginCalls, 2);
    // A pattern operation without any brush fails too.
    EXPECT_FALSE(DrvBitBlt(&surface.record, nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, nullptr,
                           nullptr, 0xF0F0));
    EXPECT_EQ(engine.beginCalls, 2);
}

// An operation without the source drops the stretch flag and normalises an
// inverted rectangle in place; other flag bits are carried.
TEST_F(BlitDriverRecord, NoSourceMeansNoStretch) {
    RECTL dest{20, 15, 4, 3};
    // The source is 5 by 5 and the destination 16 by 12. With an operation that reads the source
    // this would be a stretch; 0xF0F0 does not, so the sizes are not compared.
    RECTL source{0, 0, 5, 5};
    BRUSHOBJ brush{7, nullptr};
    ASSERT_TRUE(DrvAnyBlt(&surface.record, nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &source, nullptr, &brush,
                          nullptr, 0xF0F0, 0, BltStretch | 0x100));
    ASSERT_EQ(engine.begun.size(), 1u);
    EXPECT_EQ(engine.begun[0].params.flags, 0x100u);
    EXPECT_TRUE(SameRect(engine.begun[0].destRect, RECTL{4, 3, 20, 15}));
    // The caller's own rectangle was swapped, not just the one the engine saw. Callers must expect
    // their argument to change.
    EXPECT_TRUE(SameRect(dest, RECTL{4, 3, 20, 15}));
}

TEST_F(BlitDriverRecord, DifferentSizesWithTheSourceAreAStretch) {
    RECTL dest{0, 0, 10, 10};
    // Only the width differs, 5 against 10, which is enough. The caller passes 0x100 without
    // BltStretch, so the stretch bit seen below was added by the driver.
    RECTL source{0, 0, 5, 10};
    ASSERT_TRUE(DrvAnyBlt(&surface.record, &other.record, nullptr, nullptr, nullptr, nullptr, &dest, &source, nullptr,
                          nullptr, nullptr, 0xCCCC, 0, 0x100));
    ASSERT_EQ(engine.begun.size(), 1u);
    EXPECT_EQ(engine.begun[0].params.flags, 0x100u | BltStretch);
    // A stretch gets its clip rectangle itself and is not cut by the driver.
    RECTL clipBounds{2, 2, 6, 6};
    CLIPOBJ clip{};
    clip.iDComplexity = DC_RECT;
    clip.rclBounds = clipBounds;
    ASSERT_TRUE(DrvAnyBlt(&surface.record, &other.record, nullptr, &clip, nullptr, nullptr, &dest, &source, nullptr,
                          nullptr, nullptr, 0xCCCC, 0, 0));
    // One blit from each of the two calls; index 1 is the clipped one.
    ASSERT_EQ(engine.blits.size(), 2u);
    // The whole 10 by 10 destination is handed over although the clip is {2, 2, 6, 6}. Cutting a
    // stretch would need fractional source positions, so the blit function receives the clip and
    // has to honour it.
    EXPECT_TRUE(SameRect(engine.blits[1].destRect, dest));
    EXPECT_TRUE(engine.blits[1].hasClip);
}

// The mask rectangle: at the mask point with the destination's size, or the
// source rectangle; neither is a failure when the mask is used.
TEST_F(BlitDriverRecord, MaskRectangle) {
    BitmapRecord mask(&engine, 64, 64, BMF_1BPP);
    RECTL dest{5, 6, 15, 12};
    POINTL maskPoint{3, 1};
    BRUSHOBJ brush{9, nullptr};
    // The bytes of 0xAAF0 differ, which is what makes the mask part of the operation. The
    // destination is 10 by 6, so the mask point {3, 1} gives {3, 1, 13, 7}.
    ASSERT_TRUE(DrvBitBlt(&surface.record, nullptr, &mask.record, nullptr, nullptr, &dest, nullptr, &maskPoint, &brush,
                          nullptr, 0xAAF0));
    ASSERT_EQ(engine.begun.size(), 1u);
    EXPECT_NE(engine.begun[0].params.mask, nullptr);
    EXPECT_TRUE(SameRect(engine.begun[0].maskRect, RECTL{3, 1, 13, 7}));

    RECTL source{20, 21, 30, 27};
    // No mask point this time, so the source rectangle serves the mask, even though there is no
    // source surface.
    ASSERT_TRUE(DrvAnyBlt(&surface.record, nullptr, &mask.record, nullptr, nullptr, nullptr, &dest, &source, nullptr,
                          &brush, nullptr, 0xAAF0, 0, 0));
    EXPECT_TRUE(SameRect(engine.begun[1].maskRect, source));

    EXPECT_FALSE(DrvAnyBlt(&surface.record, nullptr, &mask.record, nullptr, nullptr, nullptr, &dest, nullptr, nullptr,
                           &brush, nullptr, 0xAAF0, 0, 0));
    // Two calls so far reached the engine; the one without a mask point and source rectangle was
    // refused before BeginBlit.
    EXPECT_EQ(engine.beginCalls, 2);
    // Without the mask in the operation the missing rectangles do not matter.
    EXPECT_TRUE(DrvAnyBlt(&surface.record, nullptr, &mask.record, nullptr, nullptr, nullptr, &dest, nullptr, nullptr,
                          &brush, nullptr, 0xF0F0, 0, 0));
    // Both bytes of 0xF0F0 are equal, so the mask surface is dropped although the caller passed
    // one.
    EXPECT_EQ(engine.begun[2].params.mask, nullptr);
    EXPECT_EQ(engine.begun[2].params.maskRect, nullptr);
}

// Refusals before anything is drawn: a source the operation reads that is
// missing, and surfaces without a drawable depth.
struct RefusalCase {
    // Each case spoils one operand and leaves the others usable, with a rop4 for which that
    // operand matters. A new row should do the same, or the refusal could come from somewhere
    // else.
    const char* name;
    ULONG destCode;
    bool withSource;
    ULONG sourceCode;
    bool withSourceRect;
    ULONG maskCode;
    ROP4 rop4;
};
std::ostream& operator<<(std::ostream& out, const RefusalCase& c) { return out << c.name; }

class BlitRefusal : public BlitDriverRecord, public ::testing::WithParamInterface<RefusalCase> {};

// The mask point and the brush are supplied in every case, so neither can be the cause of a
// refusal.
TEST_P(BlitRefusal, FailsWithoutBeginningTheBlit) {
    const RefusalCase& c = GetParam();
    BitmapRecord dest(&engine, 16, 16, c.destCode);
    BitmapRecord source(&engine, 16, 16, c.sourceCode);
    BitmapRecord mask(&engine, 16, 16, c.maskCode);
    RECTL destRect{1, 1, 9, 9};
    RECTL sourceRect{2, 2, 10, 10};
    POINTL maskPoint{0, 0};
    BRUSHOBJ brush{3, nullptr};
    EXPECT_FALSE(DrvAnyBlt(&dest.record, c.withSource ? &source.record : nullptr, &mask.record, nullptr, nullptr,
                           nullptr, &destRect, c.withSourceRect ? &sourceRect : nullptr, &maskPoint, &brush, nullptr,
                           c.rop4, 0, 0));
    EXPECT_EQ(engine.beginCalls, 0);
    // EndBlit belongs to a successful BeginBlit and must not run on its own.
    EXPECT_EQ(engine.endCalls, 0);
}

// The destination is checked for any operation, as 0x5555, which reads neither source nor brush,
// shows. Source cases use operations such as 0xCCCC or 0x8888 that read the source; mask cases use
// 0xAAF0 or 0xCCAA, whose unequal bytes bring in the mask.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlitRefusal,
    ::testing::Values(RefusalCase{"NoSourceRecord", BMF_8BPP, false, BMF_8BPP, true, BMF_1BPP, 0xCCCC},
                      RefusalCase{"NoSourceRectangle", BMF_8BPP, true, BMF_8BPP, false, BMF_1BPP, 0x6666},
                      RefusalCase{"DestFormatNone", 0, true, BMF_8BPP, true, BMF_1BPP, 0xF0F0},
                      RefusalCase{"DestRunLength4", BMF_4RLE, true, BMF_8BPP, true, BMF_1BPP, 0x5555},
                      RefusalCase{"DestRunLength8", BMF_8RLE, true, BMF_8BPP, true, BMF_1BPP, 0xCCCC},
                      RefusalCase{"SourceFormatNone", BMF_8BPP, true, 0, true, BMF_1BPP, 0xCCCC},
                      RefusalCase{"SourceRunLength4", BMF_8BPP, true, BMF_4RLE, true, BMF_1BPP, 0x8888},
                      RefusalCase{"SourceRunLength8", BMF_8BPP, true, BMF_8RLE, true, BMF_1BPP, 0xCCCC},
                      RefusalCase{"MaskFormatNone", BMF_8BPP, true, BMF_8BPP, true, 0, 0xAAF0},
                      RefusalCase{"MaskRunLength4", BMF_8BPP, true, BMF_8BPP, true, BMF_4RLE, 0xCCAA},
                      RefusalCase{"MaskRunLength8", BMF_8BPP, true, BMF_8BPP, true, BMF_8RLE, 0xAAF0}),
    [](const auto& info) { return std::string(info.param.name); });

// Surfaces the operation does not read may be anything.
TEST_F(BlitDriverRecord, UnusedOperandsAreNotChecked) {
    // This format and the mask's format 0 are both refused in the cases above when the operation
    // reads them. 0xF0F0 reads neither, so the engine gets null for both.
    BitmapRecord source(&engine, 16, 16, BMF_8RLE);
    BitmapRecord mask(&engine, 16, 16, 0);
    RECTL destRect{1, 1, 9, 9};
    BRUSHOBJ brush{3, nullptr};
    EXPECT_TRUE(DrvBitBlt(&surface.record, &source.record, &mask.record, nullptr, nullptr, &destRect, nullptr, nullptr,
                          &brush, nullptr, 0xF0F0));
    EXPECT_EQ(engine.begun[0].params.source, nullptr);
    EXPECT_EQ(engine.begun[0].params.mask, nullptr);
}

// 0xAAAA uses no operand, yet the blit function runs once per clip rectangle
// that meets the destination; rectangles that miss are passed over as
// success. Rectangles come 50 at a time.
TEST_F(BlitDriverRecord, OneBlitPerClipRectangleThatMeets) {
    // 12 columns by 10 rows of 5 by 5 tiles, which cover the 60 by 50 destination exactly. Tile
    // 13, for example, is {5, 5, 10, 10}. No tile is cut, so each blit's rectangle can be compared
    // with the tile itself.
    for (LONG i = 0; i < 120; ++i)
        fakeClip.rects.push_back(RECTL{i % 12 * 5, i / 12 * 5, i % 12 * 5 + 5, i / 12 * 5 + 5});
    fakeClip.rects.push_back(RECTL{100, 100, 110, 110});  // misses
    RECTL dest{0, 0, 60, 50};
    CLIPOBJ clip = ComplexClip(RECTL{0, 0, 110, 110});
    ASSERT_TRUE(DrvBitBlt(&surface.record, nullptr, nullptr, &clip, nullptr, &dest, nullptr, nullptr, nullptr, nullptr,
                          0xAAAA));
    EXPECT_EQ(fakeClip.starts, 1);
    // 121 rectangles arrive as 50, 50 and 21.
    EXPECT_EQ(fakeClip.enums, 3);
    ASSERT_EQ(engine.blits.size(), 120u);
    for (size_t i = 0; i < 120; ++i) {
        EXPECT_TRUE(SameRect(engine.blits[i].destRect, fakeClip.rects[i])) << i;
        // Without a stretch the driver cuts the rectangle itself, so the blit function needs no
        // clip.
        EXPECT_FALSE(engine.blits[i].hasClip);
    }

    // Only missing rectangles: no blit at all, and success.
    fakeClip.rects = {RECTL{100, 100, 110, 110}, RECTL{60, 0, 70, 50}};
    engine.blits.clear();
    EXPECT_TRUE(DrvBitBlt(&surface.record, nullptr, nullptr, &clip, nullptr, &dest, nullptr, nullptr, nullptr, nullptr,
                          0xAAAA));
    EXPECT_TRUE(engine.blits.empty());
    CLIPOBJ single{};
    single.iDComplexity = DC_RECT;
    // Touches the bottom edge at y = 50 in the same way, now through a single-rectangle clip that
    // needs no enumeration.
    single.rclBounds = RECTL{0, 50, 60, 70};
    EXPECT_TRUE(DrvBitBlt(&surface.record, nullptr, nullptr, &single, nullptr, &dest, nullptr, nullptr, nullptr,
                          nullptr, 0xAAAA));
    EXPECT_TRUE(engine.blits.empty());
    // Every one of the three calls began a blit and so has to end it, even those that drew
    // nothing.
    EXPECT_EQ(engine.endCalls, 3);
}

// Clipping moves the source rectangle with the destination's edges.
TEST_F(BlitDriverRecord, ClippedSourceMovesWithTheDestination) {
    // The source lies 20 to the right of and 25 below the destination. The first rectangle is cut
    // to {12, 13, 16, 20}, giving the source {32, 38, 36, 45}. The second gives {10, 10, 20, 11}
    // and {30, 35, 40, 36}: each cut starts from the full destination, not from the previous
    // result.
    fakeClip.rects = {RECTL{12, 13, 16, 40}, RECTL{0, 0, 64, 11}};
    RECTL dest{10, 10, 20, 20};
    POINTL source{30, 35};
    CLIPOBJ clip = ComplexClip(RECTL{0, 0, 64, 40});
    ASSERT_TRUE(DrvBitBlt(&surface.record, &other.record, nullptr, &clip, nullptr, &dest, &source, nullptr, nullptr,
                          nullptr, 0xCCCC));
    ASSERT_EQ(engine.blits.size(), 2u);
    EXPECT_TRUE(SameRect(engine.blits[0].destRect, RECTL{12, 13, 16, 20}));
    EXPECT_TRUE(SameRect(engine.blits[0].sourceRect, RECTL{32, 38, 36, 45}));
    EXPECT_TRUE(SameRect(engine.blits[1].destRect, RECTL{10, 10, 20, 11}));
    EXPECT_TRUE(SameRect(engine.blits[1].sourceRect, RECTL{30, 35, 40, 36}));
}

// A batch that claims more rectangles than the buffer holds is read up to
// the buffer's 50; slots it did not fill are empty.
struct LyingBatch {
    const char* name;
    // Rectangles really written into the batch; `reported` is the count the batch claims.
    size_t rects;
    ULONG reported;
    size_t expectedBlits;
};
std::ostream& operator<<(std::ostream& out, const LyingBatch& c) { return out << c.name; }

class ClipBatchCount : public BlitDriverRecord, public ::testing::WithParamInterface<LyingBatch> {};

TEST_P(ClipBatchCount, NeverMoreThanFiftyRectangles) {
    const LyingBatch& c = GetParam();
    for (size_t i = 0; i < c.rects; ++i) {
        // Unit squares, ten to a row, without overlap and well inside the destination, so every
        // real rectangle yields exactly one blit.
        const LONG x = static_cast<LONG>(i % 10);
        const LONG y = static_cast<LONG>(i / 10);
        fakeClip.rects.push_back(RECTL{x, y, x + 1, y + 1});
    }
    fakeClip.lie = true;
    fakeClip.reportedCount = c.reported;
    RECTL dest{0, 0, 64, 64};
    CLIPOBJ clip = ComplexClip(RECTL{0, 0, 64, 64});
    EXPECT_TRUE(DrvBitBlt(&surface.record, nullptr, nullptr, &clip, nullptr, &dest, nullptr, nullptr, nullptr, nullptr,
                          0xAAAA));
    EXPECT_EQ(engine.blits.size(), c.expectedBlits);
}

// In the short batch 7 slots are written and 1000 claimed. The driver may look at up to 50, and
// the 43 unwritten ones must come out empty. The test thus holds the driver to preparing the
// buffer before the callback fills it.
INSTANTIATE_TEST_SUITE_P(Counts, ClipBatchCount,
                         ::testing::Values(LyingBatch{"FullBatchClaimsAll", 50, 0xFFFFFFFF, 50},
                                           LyingBatch{"FullBatchClaimsFiftyOne", 50, 51, 50},
                                           LyingBatch{"ShortBatchClaimsThousand", 7, 1000, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failing blit function ends the enumeration at once; EndBlit still runs.
TEST_F(BlitDriverRecord, FailingBlitStopsTheEnumeration) {
    // 80 rectangles need two batches. The third blit fails within the first batch, so a single
    // enumeration call proves that the second batch was never requested.
    for (LONG i = 0; i < 80; ++i) fakeClip.rects.push_back(RECTL{i % 8, i / 8, i % 8 + 1, i / 8 + 1});
    engine.failBlitAt = 3;
    RECTL dest{0, 0, 64, 64};
    CLIPOBJ clip = ComplexClip(RECTL{0, 0, 64, 64});
    EXPECT_FALSE(DrvBitBlt(&surface.record, nullptr, nullptr, &clip, nullptr, &dest, nullptr, nullptr, nullptr, nullptr,
                           0x5555));
    EXPECT_EQ(engine.blits.size(), 3u);
    EXPECT_EQ(fakeClip.enums, 1);
    EXPECT_EQ(engine.endCalls, 1);

    // Without a clip: one call, its failure is the result.
    engine.blits.clear();
    engine.failBlitAt = 1;
    EXPECT_FALSE(DrvBitBlt(&surface.record, nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, nullptr,
                           nullptr, 0x5555));
    EXPECT_EQ(engine.endCalls, 2);
}

TEST_F(BlitDriverRecord, BeginAndEndFailures) {
    RECTL dest{0, 0, 8, 8};
    engine.failBeginAt = 1;
    EXPECT_FALSE(DrvBitBlt(&surface.record, nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, nullptr,
                           nullptr, 0x5555));
    // A BeginBlit that failed has nothing to end.
    EXPECT_EQ(engine.endCalls, 0);
    EXPECT_TRUE(engine.blits.empty());
    // failBeginAt is still 1, but the next BeginBlit is the second, so it succeeds. The blit then
    // runs, and the error from EndBlit alone makes the whole call fail.
    engine.failEnd = true;
    EXPECT_FALSE(DrvBitBlt(&surface.record, nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, nullptr,
                           nullptr, 0x5555));
    EXPECT_EQ(engine.endCalls, 1);
    EXPECT_EQ(engine.blits.size(), 1u);
}

// The overlapping stretch reads a temporary copy of its source area, which
// is freed whatever happens after it was made.
struct TemporaryCase {
    const char* name;
    // 1 hits the copy into the temporary, 2 the stretch that reads from it, 0 neither.
    int failBeginAt;
    bool failCreate;
    bool result;
    int beginCalls;
    int created;
};
std::ostream& operator<<(std::ostream& out, const TemporaryCase& c) { return out << c.name; }

class OverlappingStretch : public BlitDriverRecord, public ::testing::WithParamInterface<TemporaryCase> {};

TEST_P(OverlappingStretch, TemporaryIsFreedOnEveryPath) {
    const TemporaryCase& c = GetParam();
    engine.failBeginAt = c.failBeginAt;
    engine.failCreate = c.failCreate;
    // 40 by 20, filled from a 20 by 10 source that lies entirely inside it, so a direct stretch
    // would overwrite pixels it has yet to read.
    RECTL dest{10, 10, 50, 30};
    RECTL source{20, 12, 40, 22};
    EXPECT_EQ(DrvAnyBlt(&surface.record, &surface.record, nullptr, nullptr, nullptr, nullptr, &dest, &source, nullptr,
                        nullptr, nullptr, 0xCCCC, 0, 0),
              c.result ? TRUE : FALSE);
    EXPECT_EQ(engine.created, c.created);
    // Every temporary that was made is gone by the time the driver returns, on the failing paths
    // as well.
    EXPECT_EQ(engine.destroyed, c.created);
    EXPECT_EQ(engine.beginCalls, c.beginCalls);
    // The temporary has the source's size, not the destination's, and the surface's format. This
    // also holds for CreateFails, because the arguments are stored before the failure.
    EXPECT_EQ(engine.createArgs, (std::vector<int32_t>{20, 10, Format8Bpp, int32_t(SurfaceSystemMemory)}));
    if (!c.result) return;
    // The copy into the temporary, then the stretch from it.
    ASSERT_EQ(engine.begun.size(), 2u);
    const BegunRecord& copy = engine.begun[0];
    EXPECT_EQ(copy.params.rop4, 0xCCCCu);
    EXPECT_TRUE(SameRect(copy.destRect, RECTL{0, 0, 20, 10}));
    EXPECT_TRUE(SameRect(copy.sourceRect, source));
    // The copy is made at equal size, so it carries no stretch flag.
    EXPECT_EQ(copy.params.flags, 0u);
    const BegunRecord& stretch = engine.begun[1];
    EXPECT_EQ(copy.sourceBits, surface.memory.data());
    EXPECT_EQ(stretch.destBits, surface.memory.data());
    // Compared by pixel address because the surface objects no longer exist. The stretch reads the
    // very memory the copy wrote.
    EXPECT_EQ(stretch.sourceBits, copy.destBits);
    EXPECT_NE(stretch.params.source, stretch.params.dest);
    // The temporary holds the source area alone, so its corner {20, 12} becomes {0, 0}.
    EXPECT_TRUE(SameRect(stretch.sourceRect, RECTL{0, 0, 20, 10}));
    EXPECT_EQ(stretch.params.flags, BltStretch);
    // The stretch reads other memory than it writes, so the normal order is used despite the
    // overlap on the surface.
    EXPECT_EQ(stretch.params.leftToRight, TRUE);
    EXPECT_EQ(stretch.params.topToBottom, TRUE);
}

// The last two columns show how far each path got: CreateFails stops before any BeginBlit,
// CopyFails has made the temporary and tried one, and BeginBlitFails reached the second.
INSTANTIATE_TEST_SUITE_P(Paths, OverlappingStretch,
                         ::testing::Values(TemporaryCase{"Succeeds", 0, false, true, 2, 1},
                                           TemporaryCase{"CopyFails", 1, false, false, 1, 1},
                                           TemporaryCase{"BeginBlitFails", 2, false, false, 2, 1},
                                           TemporaryCase{"CreateFails", 0, true, false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stretch on one surface whose areas do not overlap reads the surface
// itself.
TEST_F(BlitDriverRecord, StretchWithoutOverlapNeedsNoTemporary) {
    RECTL dest{40, 40, 60, 60};
    RECTL source{0, 0, 10, 10};
    ASSERT_TRUE(DrvAnyBlt(&surface.record, &surface.record, nullptr, nullptr, nullptr, nullptr, &dest, &source, nullptr,
                          nullptr, nullptr, 0xCCCC, 0, 0));
    EXPECT_EQ(engine.created, 0);
    ASSERT_EQ(engine.begun.size(), 1u);
    // One surface object serves as both source and destination, which shows that no copy came
    // between.
    EXPECT_EQ(engine.begun[0].params.source, engine.begun[0].params.dest);
}

// DrvPaint: the mix's two ROP2 codes become the ROP4; the area is the clip's
// bounds.
TEST_F(BlitDriverRecord, PaintRopFromMix) {
    struct Case {
        MIX mix;
        ULONG rop4;
    };
    // The low byte of the mix is the foreground ROP2 and gives the low byte of the ROP4; the high
    // byte is the background and gives the high one. In the second case 16 (white) becomes 0xFF
    // and 6 (invert) becomes 0x55, hence 0x55FF. In the last, 0x0B (no operation) becomes 0xAA in
    // both.
    const Case cases[] = {{13 | 13 << 8, 0xF0F0}, {16 | 6 << 8, 0x55FF}, {1 | 16 << 8, 0xFF00}, {0x0B0B, 0xAAAA}};
    CLIPOBJ clip{};
    clip.iDComplexity = DC_RECT;
    clip.rclBounds = RECTL{3, 4, 20, 30};
    BRUSHOBJ brush{5, nullptr};
    for (const Case& c : cases) {
        engine.begun.clear();
        DrvPaint(&surface.record, &clip, &brush, nullptr, c.mix);
        ASSERT_EQ(engine.begun.size(), 1u);
        EXPECT_EQ(engine.begun[0].params.rop4, c.rop4) << std::hex << c.mix;
        // Compares addresses: the clip object's own bounds are passed as destination and as clip,
        // not copies of them.
        EXPECT_EQ(engine.begun[0].params.destRect, &clip.rclBounds);
        EXPECT_EQ(engine.begun[0].params.clipRect, &clip.rclBounds);
    }
    engine.begun.clear();
    // The clip is the only source of the area to paint, so without one the call fails before
    // reaching the engine.
    EXPECT_FALSE(DrvPaint(&surface.record, nullptr, &brush, nullptr, 13 | 13 << 8));
    EXPECT_TRUE(engine.begun.empty());
}

TEST_F(BlitDriverRecord, TransparentBlitCarriesTheKey) {
    RECTL dest{0, 0, 10, 10};
    // The same size as the destination, so the flags below hold BltTransparent without the stretch
    // bit.
    RECTL source{5, 5, 15, 15};
    ASSERT_TRUE(DrvTransparentBlt(&surface.record, &other.record, nullptr, nullptr, &dest, &source, 0x42));
    ASSERT_EQ(engine.begun.size(), 1u);
    const BltParams& p = engine.begun[0].params;
    EXPECT_EQ(p.rop4, 0xCCCCu);
    EXPECT_EQ(p.flags, BltTransparent);
    // The key travels in the field a solid brush otherwise uses; the operation is a plain source
    // copy, so no brush competes for it.
    EXPECT_EQ(p.fillColor, 0x42u);
    EXPECT_EQ(p.brush, nullptr);
    EXPECT_EQ(p.brushOrigin, nullptr);
    EXPECT_EQ(p.mask, nullptr);
}

// The arguments describe an ordinary copy between two valid surfaces, so the FALSE does not depend
// on bad input, and the engine is not touched.
TEST_F(BlitDriverRecord, CopyBitsRefuses) {
    RECTL dest{0, 0, 10, 10};
    POINTL source{0, 0};
    EXPECT_EQ(DrvCopyBits(&surface.record, &other.record, nullptr, nullptr, &dest, &source), FALSE);
    EXPECT_EQ(engine.beginCalls, 0);
}

}  // namespace
