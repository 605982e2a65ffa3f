// DrvFillPath against a recording engine and scripted callbacks: the blit
// record it prepares (brush, colour, raster operation), how it walks the clip
// batches, and what it does when a span cannot be drawn.
#include <gtest/gtest.h>

#include <vector>

#include "ddi/module_state.h"
#include "line_test_support.h"
#include "ddi/path_entries.h"
#include "raster/edge_table.h"
#include "scripted_path_clip.h"

using namespace linetest;
using namespace scripted;

namespace {

// The subsystem's side of one fill and an engine whose blit function records
// every span.
class FillRig {
public:
    class Engine : public TestEngine {
    public:
        HRESULT BeginBlit(BltParams* params) override {
            atBegin.push_back(*params);
            params->blitFunction = &FillRig::RecordSpan;
            return beginStatus;
        }
        HRESULT EndBlit(BltParams*) override {
            ++ends;
            return endStatus;
        }
        std::vector<BltParams> atBegin;
        int ends = 0;
        HRESULT beginStatus = S_OK;
        HRESULT endStatus = S_OK;
    };

    FillRig() {
        active = this;
        engineCallbacks = ENGCALLBACKS{};
        engineCallbacks.PATHOBJ_vEnumStart = [](PATHOBJ*) {
            active->nextRecord = 0;
            ++active->pathStarts;
        };
        engineCallbacks.PATHOBJ_bEnum = [](PATHOBJ*, PATHDATA* data) -> BOOL {
            return NextRecord(active->records, active->nextRecord, data);
        };
        engineCallbacks.CLIPOBJ_bEnum = [](CLIPOBJ*, ULONG size, ULONG* buffer) -> BOOL {
            FillRig& r = *active;
            EXPECT_EQ(size, sizeof(ENUMRECTS));
            ++r.batchesRead;
            return NextBatch(r.batches, r.nextBatch, reinterpret_cast<ENUMRECTS*>(buffer));
        };
        engineCallbacks.BRUSHOBJ_pvGetRbrush = [](BRUSHOBJ*) -> PVOID {
            ++active->realizations;
            return active->realized;
        };
        surface.dhpdev = reinterpret_cast<DHPDEV>(&engine);
        surface.sizlBitmap = SIZEL{target.width(), target.height()};
        surface.pvBits = surface.pvScan0 = target.bits();
        surface.lDelta = target.stride();
        surface.iBitmapFormat = BMF_8BPP;
        brush.iSolidColor = 0x42;
        clip.iDComplexity = DC_COMPLEX;
    }
    ~FillRig() {
        engineCallbacks = ENGCALLBACKS{};
        active = nullptr;
    }

    BOOL Fill(CLIPOBJ* clipObject, MIX mix = 0x0D0D, POINTL* origin = nullptr) {
        return DrvFillPath(&surface, &path, clipObject, &brush, origin, mix, 0);
    }

    static HRESULT RecordSpan(DisplayEngine*, BltParams* params) {
        FillRig& r = *active;
        r.spans.push_back(*params->destRect);
        r.brushes.push_back(params->brush);
        return r.failAt >= 0 && static_cast<int>(r.spans.size()) == r.failAt + 1 ? E_INVALIDARG : S_OK;
    }

    static inline FillRig* active = nullptr;

    Engine engine;
    GuardedSurface target{64, 64, Format8Bpp};
    SURFOBJ surface{};
    PATHOBJ path{};
    CLIPOBJ clip{};
    BRUSHOBJ brush{};
    std::vector<Record> records;
    std::vector<Batch> batches;
    size_t nextRecord = 0;
    size_t nextBatch = 0;
    int batchesRead = 0;
    int pathStarts = 0;
    int realizations = 0;
    PVOID realized = nullptr;
    std::vector<RECTL> spans;
    std::vector<EngineSurface*> brushes;
    int failAt = -1;
};

// A square of whole pixels, one record.
Record Square(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return {PD_BEGINSUBPATH | PD_ENDSUBPATH, {Px(left, top), Px(right, top), Px(right, bottom), Px(left, bottom)}};
}

// One-row clip rectangles, rows 0 to n - 1.
std::vector<RECTL> Rows(int n) {
    std::vector<RECTL> rows;
    for (int i = 0; i < n; ++i) rows.push_back(RECTL{0, i, 64, i + 1});
    return rows;
}

TEST(FillPathEntry, SolidBrushRecordCarriesColourRopAndOriginWithoutBrush) {
    FillRig rig;
    rig.records = {Square(2, 3, 6, 5)};
    POINTL origin{7, -3};
    ASSERT_EQ(rig.Fill(nullptr, 0x0707, &origin), TRUE);
    ASSERT_EQ(rig.engine.atBegin.size(), 1u);
    const BltParams& p = rig.engine.atBegin[0];
    ASSERT_NE(p.dest, nullptr);
    EXPECT_EQ(p.dest->bits, rig.target.bits());
    EXPECT_EQ(p.fillColor, 0x42u);
    EXPECT_EQ(p.rop4, 0x5A5Au);
    EXPECT_EQ(p.brushOrigin, &origin);
    EXPECT_EQ(p.brush, nullptr);
    EXPECT_EQ(p.source, nullptr);
    EXPECT_EQ(p.mask, nullptr);
    EXPECT_EQ(p.destRect, nullptr);
    EXPECT_EQ(p.clipRect, nullptr);
    EXPECT_EQ(p.maskRect, nullptr);
    EXPECT_EQ(p.lookupTable, nullptr);
    EXPECT_EQ(p.convertFunction, nullptr);
    EXPECT_EQ(p.flags, 0u);
    EXPECT_EQ(p.leftToRight, TRUE);
    EXPECT_EQ(p.topToBottom, TRUE);
    EXPECT_EQ(rig.realizations, 0);
    EXPECT_EQ(rig.engine.ends, 1);
    const std::vector<RECTL> rows = {{2, 3, 6, 4}, {2, 4, 6, 5}};
    ASSERT_EQ(rig.spans.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rig.spans[i].left, rows[i].left);
        EXPECT_EQ(rig.spans[i].top, rows[i].top);
        EXPECT_EQ(rig.spans[i].right, rows[i].right);
        EXPECT_EQ(rig.spans[i].bottom, rows[i].bottom);
        EXPECT_EQ(rig.brushes[i], nullptr);
    }
}

// A pattern brush passes its realization: the one it already has, or the one
// the subsystem makes on request; without one nothing is drawn. It is
// realized also when the raster operation ignores the pattern.
TEST(FillPathEntry, PatternBrushPassesItsRealization) {
    EngineSurface pattern(8, 8, nullptr, 8, Format8Bpp);
    EngineSurface requested(8, 8, nullptr, 8, Format8Bpp);
    const struct {
        const char* name;
        void* held;       // pvRbrush before the call
        void* onRequest;  // what BRUSHOBJ_pvGetRbrush gives
        MIX mix;
        BOOL result;
        int realizations;
        EngineSurface* passed;
    } cases[] = {
        {"held", &pattern, &requested, 0x0D0D, TRUE, 0, &pattern},
        {"requested", nullptr, &requested, 0x0D0D, TRUE, 1, &requested},
        {"requested for a rop without pattern", nullptr, &requested, 0x0606, TRUE, 1, &requested},
        {"not realizable", nullptr, nullptr, 0x0D0D, FALSE, 1, nullptr},
        {"not realizable, rop without pattern", nullptr, nullptr, 0x0B0B, FALSE, 1, nullptr},
    };
    for (const auto& c : cases) {
        FillRig rig;
        rig.records = {Square(0, 0, 4, 4)};
        rig.brush.iSolidColor = NoSolidColor;
        rig.brush.pvRbrush = c.held;
        rig.realized = c.onRequest;
        EXPECT_EQ(rig.Fill(nullptr, c.mix), c.result) << c.name;
        EXPECT_EQ(rig.realizations, c.realizations) << c.name;
        if (!c.passed) {
            EXPECT_TRUE(rig.engine.atBegin.empty()) << c.name;
            EXPECT_EQ(rig.engine.ends, 0) << c.name;
            EXPECT_TRUE(rig.spans.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(rig.engine.atBegin.size(), 1u) << c.name;
        EXPECT_EQ(rig.engine.atBegin[0].brush, c.passed) << c.name;
        EXPECT_EQ(rig.engine.atBegin[0].fillColor, NoSolidColor) << c.name;
        ASSERT_EQ(rig.spans.size(), 4u) << c.name;
        for (EngineSurface* b : rig.brushes) EXPECT_EQ(b, c.passed) << c.name;
    }
}

// A batch is read into an 804-byte buffer; a count above 50 uses the 50
// rectangles the buffer holds, an empty batch is passed over, and the
// enumeration goes on while the subsystem says more follow.
TEST(FillPathEntry, ClipBatchesUseAtMostFiftyRectanglesEach) {
    FillRig rig;
    rig.records = {Square(0, 0, 64, 64)};
    Batch overfull{Rows(50), TRUE};
    overfull.reportedCount = 1000;
    rig.batches = {overfull, Batch{{}, TRUE}, Batch{{RECTL{3, 60, 9, 62}}, FALSE}};
    ASSERT_EQ(rig.Fill(&rig.clip), TRUE);
    EXPECT_EQ(rig.batchesRead, 3);
    ASSERT_EQ(rig.spans.size(), 52u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(rig.spans[i].top, i);
        EXPECT_EQ(rig.spans[i].left, 0);
        EXPECT_EQ(rig.spans[i].right, 64);
    }
    EXPECT_EQ(rig.spans[50].top, 60);
    EXPECT_EQ(rig.spans[51].top, 61);
    EXPECT_EQ(rig.spans[51].left, 3);
    EXPECT_EQ(rig.spans[51].right, 9);
}

// A span that cannot be drawn ends the fill: no further rectangle or batch
// is read, the cursor gate is closed and the call fails.
TEST(FillPathEntry, FailingSpanStopsTheClipEnumeration) {
    FillRig rig;
    rig.records = {Square(0, 0, 64, 64)};
    rig.batches = {Batch{Rows(50), TRUE}, Batch{Rows(10), FALSE}};
    rig.failAt = 4;
    EXPECT_EQ(rig.Fill(&rig.clip), FALSE);
    EXPECT_EQ(rig.spans.size(), 5u);
    EXPECT_EQ(rig.batchesRead, 1);
    EXPECT_EQ(rig.engine.ends, 1);
}

// The cursor gate: when it cannot be opened nothing is read or drawn and it
// is not closed; once open it is closed after the fill, and a failure to
// close it fails the call.
TEST(FillPathEntry, GateFailuresFailTheCall) {
    const struct {
        const char* name;
        HRESULT begin;
        HRESULT end;
        int pathStarts;
        size_t spans;
        int ends;
    } cases[] = {
        {"BeginBlit fails", E_OUTOFMEMORY, S_OK, 0, 0, 0},
        {"EndBlit fails", S_OK, E_INVALIDARG, 1, 3, 1},
    };
    for (const auto& c : cases) {
        FillRig rig;
        rig.records = {Square(0, 0, 5, 3)};
        rig.engine.beginStatus = c.begin;
        rig.engine.endStatus = c.end;
        EXPECT_EQ(rig.Fill(nullptr), FALSE) << c.name;
        EXPECT_EQ(rig.pathStarts, c.pathStarts) << c.name;
        EXPECT_EQ(rig.spans.size(), c.spans) << c.name;
        EXPECT_EQ(rig.engine.ends, c.ends) << c.name;
    }
}

// A single rectangle is taken from the bounds and nothing is enumerated; a
// trivial clip fills unclipped.
TEST(FillPathEntry, RectangleAndTrivialClipsAreNotEnumerated) {
    for (const BYTE complexity : {DC_RECT, DC_TRIVIAL}) {
        FillRig rig;
        rig.records = {Square(0, 0, 10, 10)};
        rig.batches = {Batch{Rows(3), FALSE}};
        rig.clip.iDComplexity = complexity;
        rig.clip.rclBounds = RECTL{2, 4, 5, 6};
        ASSERT_EQ(rig.Fill(&rig.clip), TRUE);
        EXPECT_EQ(rig.batchesRead, 0);
        if (complexity == DC_RECT) {
            ASSERT_EQ(rig.spans.size(), 2u);
            EXPECT_EQ(rig.spans[0].left, 2);
            EXPECT_EQ(rig.spans[0].right, 5);
            EXPECT_EQ(rig.spans[0].top, 4);
            EXPECT_EQ(rig.spans[1].top, 5);
        } else {
            EXPECT_EQ(rig.spans.size(), 10u);
        }
    }
}

}  // namespace
