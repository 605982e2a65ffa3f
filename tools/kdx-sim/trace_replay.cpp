/*
 * Makes the calls of a recorded trace again on a simulated display driver and checks results,
 * returned records and screen hashes against the recording. A Replayer is started once, given the
 * calls of depth 0 in trace order, and closed; each call's recorded items are turned into host
 * objects, passed to the driver and dropped when the call ends. Device bitmaps and pattern brushes
 * live on between calls and count with the per-call objects against one memory limit. RunReplay
 * compares as it goes and, at the first difference, replays the trace twice more, with the tested
 * and the reference driver, to find and save the screen that differs. TimeDrawing repeats the
 * drawing calls for measurements, and CheckRecordedTrace tells whether a recording was written
 * whole.
 */
#include "tools/kdx-sim/trace_replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "host/host.h"
#include "platform_control.h"
#include "tools/kdx-sim/png_writer.h"
#include "tools/kdx-sim/surface_image.h"
#include "trace/reader/trace_reader.h"

namespace kdxsim {

namespace {

using kdxtrace::Call;
using kdxtrace::Item;
using kdxtrace::Trace;

// The prefix is plain text, so std::uppercase changes the digits alone: 255 gives 0xFF.
std::string Hex(uint64_t v) {
    std::ostringstream s;
    s << "0x" << std::uppercase << std::hex << v;
    return s.str();
}

// The most memory the objects a replay makes from the trace's numbers may
// take at once (bitmaps, device bitmaps, pattern brushes, mode buffers):
// enough for anything the recorder can keep of one call (a record is at most
// 256 MiB) and more, while a small trace naming huge surfaces is refused
// rather than allowed to take the machine's memory.
constexpr uint64_t replayMemoryLimit = uint64_t{512} << 20;

// Rounds up, so a total just past the limit does not print as the limit itself: 512 MiB and one
// byte gives "513 MiB", and a single byte gives "1 MiB".
std::string MiB(uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB"; }

// What one call's replay gave: its result and the outputs the trace also
// records, in the same items.
struct Replayed {
    bool made = true;     // false: the call could not be made (message says why)
    bool skipped = false; // a placeholder: not made, its result not compared
    bool stops = false;   // the replay ends before this call (message says why), and it is no failure
    std::string message;
    // Stays 0 for entries that return nothing.
    uint32_t result = 0;
    // In the order the recorder keeps them, because SameOutputs pairs the two lists by position.
    std::vector<Item> outputs;
    std::vector<std::string> warnings;  // what the trace does not hold of this call
};

// The bytes of a width x height bitmap of `format`, as the host lays it out.
uint64_t BitmapBytes(int64_t width, int64_t height, uint32_t format) {
    // Zero also covers a negative size, which would otherwise wrap to a huge unsigned count.
    // BitmapOf takes 0 to mean that the bitmap cannot be made.
    if (width <= 0 || height <= 0) return 0;
    // Rows are padded to whole 32-bit words. A row of 5 pixels at 8 bits has 40 bits, (40 + 31) /
    // 32 = 2 words, so 8 bytes, and 3 such rows take 24.
    return uint64_t((width * kdxtrace::BitsOfFormat(format) + 31) / 32 * 4) * uint64_t(height);
}

// The bytes are copied, so the item stays valid after the buffer it came from, often a local of
// Make, is gone.
Item BytesItem(const void* data, size_t size) {
    Item item;
    item.kind = kdxtrace::itemBytes;
    const auto* p = static_cast<const uint8_t*>(data);
    item.bytes.assign(p, p + size);
    return item;
}

// A null pointer gives an Item left at its defaults, so an entry that handed back nothing still
// yields one output to compare.
Item WordsItem(const ULONG* words, size_t count) {
    Item item;
    if (!words) return item;
    item.kind = kdxtrace::itemWords;
    item.words.assign(words, words + count);
    return item;
}

// Pattern brushes live across calls, as the subsystem keeps them: the brush,
// its pattern and its translation.
struct PatternBrush {
    // The order of these members matters. They are destroyed from last to first: the brush goes
    // before the translation and pattern it was given pointers to, and the translation before the
    // table its record points into.
    std::unique_ptr<kdxhost::Bitmap> pattern;
    // NewTranslation points the translation's record at this vector's storage, so it must not be
    // resized or reassigned while the translation is in use.
    std::vector<ULONG> table;
    std::unique_ptr<kdxhost::Translation> translation;
    std::unique_ptr<kdxhost::Brush> brush;
};

// Owns one simulated display and all that lives between calls. The order is the registry
// additions, Start, Make for each call, then Close; Make uses the display without checking that
// Start has succeeded. The trace is held by reference and pointed into, so it must outlive the
// Replayer and stay unchanged.
class Replayer {
public:
    // Calls of every depth are searched, since realizations are normally recorded inside the
    // drawing call that needed them. The test for 6 arguments is also what allows BrushOf to index
    // arguments 2 and 4 of a definition without looking again.
    Replayer(const Trace& trace, std::string driverPath) : trace_(trace), driverPath_(std::move(driverPath)) {
        // A pattern brush is defined by the first realization the trace
        // recorded for its number.
        for (const Call& call : trace_.calls)
            if (call.entry == 6 && call.arguments.size() == 6 && call.arguments[0].kind == kdxtrace::itemBrush &&
                call.arguments[0].brush.number && !definitions_.count(call.arguments[0].brush.number))
                definitions_[call.arguments[0].brush.number] = &call;
    }
    // A second Close does nothing, so closing by hand first is fine, and it is the way to learn
    // whether the shut-down was clean.
    ~Replayer() { Close(); }

    // What the trace's set-up could not say, once the display started.
    const std::vector<std::string>& StartWarnings() const { return startWarnings_; }
    bool Start(std::string& error);
    Replayed Make(const Call& call);
    // Brushes and device bitmaps are released while the display still exists. The result is the
    // display's own verdict on its shut-down; with no display, as on a second call, it is true, so
    // only the first call's answer tells anything.
    bool Close() {
        brushes_.clear();
        deviceBitmaps_.clear();
        deviceBitmapBytes_.clear();
        persistentBytes_ = 0;
        if (!display_) return true;
        const bool clean = display_->Close();
        display_.reset();
        return clean;
    }
    uint64_t ScreenHash(const kdxtrace::ScreenHash& mark) const {
        // The hash covers one unbroken run from the start of the frame buffer, sized by the mark:
        // 320 x 240 at 16 bits is 153600 bytes. Negative sizes count as 0.
        const uint8_t* frame = display_ ? display_->FrameBuffer() : nullptr;
        const uint64_t bytes = uint64_t(mark.width < 0 ? 0 : mark.width) * uint64_t(mark.height < 0 ? 0 : mark.height) *
                               mark.bitsPerPixel / 8;
        // The size comes from the trace, so it is held against the video memory before anything is
        // read. The 0 returned here then goes into the comparison like any other hash.
        if (!frame || bytes > display_->Options().videoMemorySize) return 0;
        return kdxtrace::ContentHash(frame, static_cast<size_t>(bytes));
    }
    // After Close there is no display and the image is empty, so a caller that wants the final
    // screen must take it first.
    kdxhost::RgbImage Screen() const { return display_ ? display_->ScreenImage() : kdxhost::RgbImage{}; }
    // Time spent inside the drawing entry points (not in building their
    // arguments), for measurements.
    double DrawingSeconds() const { return drawingSeconds_; }
    // Registry strings set under the display's key before the driver loads.
    void AddRegistryString(std::u16string name, std::u16string value) {
        // Only kept here; Start writes it to the registry, so an addition made after Start has no
        // effect.
        strings_.emplace_back(std::move(name), std::move(value));
    }
    // The same as for strings: it must come before Start.
    void AddRegistryNumber(std::u16string name, uint32_t value) { numbers_.emplace_back(std::move(name), value); }

private:
    // Objects of one call, released after it.
    struct CallObjects {
        std::vector<std::unique_ptr<kdxhost::Bitmap>> bitmaps;
        std::vector<std::unique_ptr<kdxhost::ClipRegion>> clips;
        std::vector<std::unique_ptr<kdxhost::Path>> paths;
        std::vector<std::unique_ptr<kdxhost::LineAttributes>> lines;
        std::vector<std::unique_ptr<kdxhost::Translation>> translations;
        // A deque, because adding at the end leaves earlier elements where they are, and each
        // translation's record points into the storage of one of these tables.
        std::deque<std::vector<ULONG>> tables;
        std::vector<std::unique_ptr<kdxhost::Brush>> brushes;
        std::vector<std::unique_ptr<kdxhost::Palette>> palettes;
        // RectOf hands out the address of an element, and one call can need two rectangles. A
        // vector could move the first when the second is added.
        std::deque<RECTL> rects;
        // A deque for the same reason: DrvAnyBlt can hold pointers to three of these points at
        // once.
        std::deque<POINTL> points;
        std::deque<std::vector<uint8_t>> buffers;
        // The mode buffer of entry 17 is counted here too. The count starts at 0 with each Make
        // and ends with it, so nothing has to be given back.
        uint64_t bytes = 0;  // what the bitmaps above take
        // Make adds these to the call's own warnings once the call has been made.
        std::vector<std::string> warnings;
    };

    // Takes `bytes` more of the replay's memory for this call (or, with
    // persistent, until the object is released); false with the error when
    // that would pass the limit.
    bool Charge(uint64_t bytes, CallObjects& objects, bool persistent, const std::string& what, std::string& error) {
        // What was charged earlier never passes the limit, so this sum can only wrap when `bytes`
        // itself is huge. That is why `bytes` is also tested alone below.
        const uint64_t total = persistentBytes_ + objects.bytes + bytes;
        // Reaching the limit exactly is allowed: with 300 MiB held, 212 more pass and one byte
        // beyond that is refused. A refused charge leaves both counts as they were.
        if (bytes > replayMemoryLimit || total > replayMemoryLimit) {
            error = what + " would take the replay's objects to " + MiB(total) + ", beyond its limit of " +
                    MiB(replayMemoryLimit);
            return false;
        }
        (persistent ? persistentBytes_ : objects.bytes) += bytes;
        return true;
    }

    // A null item is a success with a null reference, since a call may well have had no source or
    // mask. False always comes with the error set.
    bool SurfaceOf(const Item& item, CallObjects& objects, kdxhost::SurfaceRef& ref, std::string& error);
    // The subsystem bitmap a surface item describes, its pixels from its
    // blob; null with the error when it cannot be made.
    std::unique_ptr<kdxhost::Bitmap> BitmapOf(const kdxtrace::SurfaceArg& s, CallObjects& objects, bool persistent,
                                              std::string& error);
    // This and the similar helpers below return null for an item of another kind, so an argument
    // recorded as null reaches the driver as null. The pointers belong to `objects` and are good
    // until Make returns.
    kdxhost::ClipRegion* ClipOf(const Item& item, CallObjects& objects);
    kdxhost::Path* PathOf(const Item& item, CallObjects& objects);
    kdxhost::LineAttributes* LineOf(const Item& item, CallObjects& objects);
    kdxhost::Translation* XlateOf(const Item& item, CallObjects& objects);
    // The record points into `table`, which the caller must keep, unchanged, for as long as the
    // translation.
    std::unique_ptr<kdxhost::Translation> NewTranslation(const kdxtrace::XlateArg& x, std::vector<ULONG>& table);
    // Null means either that the call had no brush or that the brush could not be made. Only
    // `error` tells the two apart, so callers test that and not the pointer.
    kdxhost::Brush* BrushOf(const Item& item, CallObjects& objects, std::string& error);
    RECTL* RectOf(const Item& item, CallObjects& objects);
    // Adds the time spent in `call` to the running total. Arguments are built before the lambda is
    // entered, so their cost stays out of it; `call` must return something that converts to
    // uint32_t.
    template <typename F>
    uint32_t Timed(F call) {
        const auto start = std::chrono::steady_clock::now();
        const uint32_t result = call();
        drawingSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return result;
    }
    POINTL* PointOf(const Item& item, CallObjects& objects);

    const Trace& trace_;
    std::string driverPath_;
    std::unique_ptr<kdxhost::Display> display_;
    // Points at the defining calls inside trace_.calls, by brush number. BrushOf builds from it
    // when a number is first used.
    std::map<uint32_t, const Call*> definitions_;
    // Filled on first use and kept until Close. Map nodes do not move, so pointers between the
    // parts of one entry stay good as others are added.
    std::map<uint32_t, PatternBrush> brushes_;
    // Keyed by the number the recording gave the bitmap, whatever the replay's own handle is, so
    // later calls that name that number find it.
    std::map<uint32_t, std::unique_ptr<kdxhost::DeviceBitmap>> deviceBitmaps_;
    // What each device bitmap was charged, so that the same amount is given back when it is
    // deleted or replaced.
    std::map<uint32_t, uint64_t> deviceBitmapBytes_;
    uint64_t persistentBytes_ = 0;  // device bitmaps' and pattern brushes' share of the memory limit
    std::vector<std::string> startWarnings_;
    // Holds the mode passed to DrvEnablePDEV. The 64-bit elements give it alignment fit for a
    // DEVMODEW, and as a member it remains after the call.
    std::vector<uint64_t> modeStorage_;
    // These two are members so that the records the driver filled stay in place after
    // DrvEnablePDEV returns.
    GDIINFO gdiInfo_{};
    DEVINFO devInfo_{};
    double drawingSeconds_ = 0;
    std::vector<std::pair<std::u16string, std::u16string>> strings_;
    std::vector<std::pair<std::u16string, uint32_t>> numbers_;
};

// The steps depend on each other: the options come from the recorded set-up, then the platform is
// set up, then the registry is filled, and the driver is loaded last so that it finds the values
// in place. On failure the display may be left half set up; the destructor closes it.
bool Replayer::Start(std::string& error) {
    // The platform's state lies outside this object and is wiped here, so two Replayers must not
    // be in use at the same time. RunReplay closes its own before it starts others.
    kdxplatform::ResetAll();
    kdxhost::DisplayOptions options;
    // An empty path keeps the default driver of DisplayOptions.
    if (!driverPath_.empty()) options.driverPath = driverPath_;
    const kdxtrace::Setup& setup = trace_.setup;
    if (setup.hasPath && !setup.path.empty()) options.registryKey = setup.path;
    bool hasVirtual = false, hasPhysical = false;
    for (const kdxtrace::RegistryValueArg& v : setup.values) {
        // Any other type marks a value the recorder failed to read. Its `value` field then holds
        // an error code and must not be used as the setting.
        const bool read = v.type == REG_DWORD;
        // Narrowed character by character, which is enough for showing the name in a warning.
        const std::string name(v.name.begin(), v.name.end());
        if (!read) {
            std::string use = "the replay leaves it unset, so what depends on it may differ";
            // A value that was not read does not change the options, so the address shown is the
            // one the replay will really use.
            if (v.name == u"LCDVirtualFrameBase") use = "the replay maps the frame buffer at " + Hex(options.virtualFrameBase);
            if (v.name == u"LCDPhysicalFrameBase") use = "the replay gives it " + Hex(options.physicalFrameBase);
            startWarnings_.push_back("the recorder could not read \"" + name + "\" (error " + std::to_string(v.value) +
                                     "); " + use);
        }
        // Noted even when the value could not be read: the name was asked for, so the option to
        // set it is turned on below, with the address the options already hold.
        if (v.name == u"LCDVirtualFrameBase") {
            hasVirtual = true;
            if (read) options.virtualFrameBase = v.value;
        }
        if (v.name == u"LCDPhysicalFrameBase") {
            hasPhysical = true;
            if (read) options.physicalFrameBase = v.value;
        }
    }
    // Losses with call 0 belong to no call, so Make, which reports losses by call number, would
    // never mention them.
    for (const kdxtrace::Loss& loss : trace_.losses)
        if (loss.call == 0) startWarnings_.push_back(kdxtrace::DescribeLoss(loss));
    // Without a recorded set-up the defaults of DisplayOptions stand. With one, a frame base is
    // set only if the recording names it.
    if (setup.present) {
        options.setVirtualFrameBase = hasVirtual;
        options.setPhysicalFrameBase = hasPhysical;
        // The memory is registered only at an address on a 4096-byte boundary: base 8192
        // qualifies, while 8200 leaves a remainder of 8 and does not.
        options.registerVideoMemory = hasVirtual && options.virtualFrameBase % 4096 == 0;
    }
    // The options must be complete here, as the display is built from them.
    display_ = std::make_unique<kdxhost::Display>(options);
    if (!display_->SetUpPlatform()) {
        error = "the platform could not be set up: " + display_->Error();
        return false;
    }
    // Each recorded value goes under its own recorded key. Those that were not read are left out,
    // since their number is an error code.
    for (const kdxtrace::RegistryValueArg& v : setup.values)
        if (v.type == REG_DWORD) kdxplatform::RegistrySetDword(v.key, v.name, v.value);
    // The caller's additions go under the display's key, after the recorded values.
    for (const auto& [name, value] : strings_) kdxplatform::RegistrySetString(options.registryKey, name, value);
    for (const auto& [name, value] : numbers_) kdxplatform::RegistrySetDword(options.registryKey, name, value);
    // Everything the driver may look up while loading has to be in place by now.
    if (!display_->Load()) {
        error = "the driver " + display_->Options().driverPath + " could not be loaded: " + display_->Error();
        return false;
    }
    return true;
}

// The size is checked and charged before anything is allocated, then the recorded header fields
// and pixels are put into the new bitmap. Missing pixels are only a warning; a size that cannot be
// made is an error.
std::unique_ptr<kdxhost::Bitmap> Replayer::BitmapOf(const kdxtrace::SurfaceArg& s, CallObjects& objects,
                                                    bool persistent, std::string& error) {
    const std::string what = "a " + std::to_string(s.width) + " x " + std::to_string(s.height) + " bitmap of format " +
                             std::to_string(s.format);
    // Worked out from the recorded numbers alone, so a huge size can be refused without allocating
    // it.
    const uint64_t bytes = BitmapBytes(s.width, s.height, s.format);
    if (bytes == 0) {
        error = what + " cannot be made";
        return nullptr;
    }
    if (!Charge(bytes, objects, persistent, what, error)) return nullptr;
    auto bitmap = std::make_unique<kdxhost::Bitmap>(s.width, s.height, s.format, s.delta < 0);
    // The host reports a bitmap it would not make by leaving its size at 0, so this must be tested
    // before a row is touched.
    if (bitmap->Surface()->cjBits == 0) {
        error = what + " is larger than the simulated subsystem makes";
        return nullptr;
    }
    SURFOBJ* record = bitmap->Surface();
    // The recorded values replace those the host chose, so the driver sees the same surface header
    // as before. That includes iUniq, by which a driver can recognise a surface it has already
    // seen.
    record->iType = s.type;
    record->fjBitmap = s.flags;
    record->iUniq = s.uniq;
    // Hash 0 marks pixels that were not kept. The bitmap is still used, so the call can be made,
    // but what it draws may differ from the recording.
    if (s.hash == 0) {
        objects.warnings.push_back("the recorder did not keep the pixels of " + what +
                                   " (pixels not kept); the replay draws the host's fill pattern in their place");
        return bitmap;
    }
    // The reader checked the blob against the bitmap's size; rows hold as
    // many bytes as the host's rows when the recorded ones are longer.
    const std::vector<uint8_t>& blob = trace_.blobs.at(s.hash);
    // Widened to 64 bits before the sign is changed, since the lowest 32-bit value has no positive
    // counterpart. A delta of -8 gives rows of 8 bytes.
    const size_t recordedRow = s.delta < 0 ? size_t(-int64_t(s.delta)) : size_t(s.delta);
    // The two row lengths may differ in padding. With recorded rows of 12 bytes and host rows of
    // 8, each pass copies 8 bytes but steps 12 through the blob.
    const size_t copy = std::min<size_t>(recordedRow, static_cast<size_t>(bitmap->Stride()));
    // The blob holds the rows from the lowest address up.
    for (size_t i = 0; i < static_cast<size_t>(s.height); ++i) {
        // With a negative delta the lowest address holds the bottom row: for height 3, blob rows
        // 0, 1 and 2 go to rows 2, 1 and 0.
        const int32_t y = s.delta < 0 ? s.height - 1 - static_cast<int32_t>(i) : static_cast<int32_t>(i);
        std::copy_n(blob.data() + i * recordedRow, copy, bitmap->Row(y));
    }
    return bitmap;
}

// The screen and device bitmaps are looked up among what the replay already has, while an ordinary
// bitmap is built anew for each call from its recorded pixels.
bool Replayer::SurfaceOf(const Item& item, CallObjects& objects, kdxhost::SurfaceRef& ref, std::string& error) {
    ref = nullptr;
    if (item.kind == kdxtrace::itemNull) return true;
    if (item.kind != kdxtrace::itemSurface) {
        error = "a surface argument is not a surface";
        return false;
    }
    const kdxtrace::SurfaceArg& s = item.surface;
    switch (s.kind) {
        case kdxtrace::surfaceScreen:
            // The screen exists only once the driver has enabled its surface, so a trace that
            // draws before that gets an error and not a null target.
            ref = display_->Screen();
            if (!ref.Record()) error = "the call names the screen, which the driver has not announced in this replay";
            return ref.Record() != nullptr;
        case kdxtrace::surfaceDeviceBitmap: {
            // A number is missing when its creation was never replayed or gave no bitmap, or when
            // the bitmap has since been deleted.
            auto it = deviceBitmaps_.find(s.number);
            if (it == deviceBitmaps_.end() || !it->second) {
                error = "the call names device bitmap " + std::to_string(s.number) + ", which this replay does not have";
                return false;
            }
            ref = it->second.get();
            return true;
        }
        case kdxtrace::surfaceBitmap: {
            auto bitmap = BitmapOf(s, objects, false, error);
            if (!bitmap) return false;
            // Only the owning pointer moves into the list. The bitmap itself stays put, so the
            // reference holds even if the list grows for the next surface.
            objects.bitmaps.push_back(std::move(bitmap));
            ref = objects.bitmaps.back().get();
            return true;
        }
        default:
            error = "the call names a driver surface the recording never saw announced";
            return false;
    }
}

// The region is built by the constructor that suits its shape, and then its record is overwritten
// with the recorded values.
kdxhost::ClipRegion* Replayer::ClipOf(const Item& item, CallObjects& objects) {
    if (item.kind != kdxtrace::itemClip) return nullptr;
    const kdxtrace::ClipArg& c = item.clip;
    const RECTL bounds{c.bounds.left, c.bounds.top, c.bounds.right, c.bounds.bottom};
    std::unique_ptr<kdxhost::ClipRegion> clip;
    // A single rectangle is described fully by its bounds, so any listed rectangles are not
    // consulted.
    if (c.complexity == DC_RECT) {
        clip = std::make_unique<kdxhost::ClipRegion>(bounds);
    } else if (c.complexity == DC_TRIVIAL && c.rects.empty()) {
        clip = std::make_unique<kdxhost::ClipRegion>();
    } else {
        // Complex regions come here, and so does a trivial one that lists rectangles; its recorded
        // complexity is put back below.
        std::vector<RECTL> rects;
        for (const kdxtrace::RectArg& r : c.rects) rects.push_back(RECTL{r.left, r.top, r.right, r.bottom});
        clip = std::make_unique<kdxhost::ClipRegion>(std::move(rects));
    }
    // Done after construction, so that the driver sees the recorded bounds, complexity and iUniq
    // and not those the host worked out.
    CLIPOBJ* record = clip->Record();
    record->iUniq = c.uniq;
    record->rclBounds = bounds;
    record->iDComplexity = c.complexity;
    record->iFComplexity = c.fComplexity;
    record->iMode = c.mode;
    record->fjOptions = c.options;
    objects.clips.push_back(std::move(clip));
    return objects.clips.back().get();
}

kdxhost::Path* Replayer::PathOf(const Item& item, CallObjects& objects) {
    if (item.kind != kdxtrace::itemPath) return nullptr;
    auto path = std::make_unique<kdxhost::Path>();
    for (const kdxtrace::PathRecordArg& r : item.path.records) {
        std::vector<POINTFIX> points;
        // Coordinates are stored flat as x, y pairs: 10, 20, 30, 40 gives (10, 20) and (30, 40).
        // Testing i + 1 drops a lone last value instead of reading past the end.
        for (size_t i = 0; i + 1 < r.points.size(); i += 2) points.push_back(POINTFIX{r.points[i], r.points[i + 1]});
        path->AddRecord(r.flags, std::move(points));
    }
    // Set after the records are added, so the recorded flags have the last word.
    path->Record()->fl = item.path.fl;
    objects.paths.push_back(std::move(path));
    return objects.paths.back().get();
}

kdxhost::LineAttributes* Replayer::LineOf(const Item& item, CallObjects& objects) {
    if (item.kind != kdxtrace::itemLine) return nullptr;
    const kdxtrace::LineArg& l = item.line;
    std::vector<LONG> style(l.style.begin(), l.style.end());
    auto line = std::make_unique<kdxhost::LineAttributes>(l.fl, std::move(style));
    LINEATTRS* record = line->Record();
    record->fl = l.fl;
    record->iJoin = l.join;
    record->iEndCap = l.endCap;
    // Width and style state are copied through the integer member of their unions, which carries
    // the recorded bits over unchanged.
    record->elWidth.l = l.width;
    // Copies the raw bits, as an assignment would convert the integer to a float. Bits 0x41200000
    // must come out as 10.0, not as about 1.09 billion.
    std::memcpy(&record->eMiterLimit, &l.miterBits, 4);
    // A count is given only when there is a style array, so the driver is not told of entries
    // behind a null pointer.
    if (record->pstyle) record->cstyle = l.cstyle;
    record->elStyleState.l = l.styleState;
    objects.lines.push_back(std::move(line));
    return objects.lines.back().get();
}

std::unique_ptr<kdxhost::Translation> Replayer::NewTranslation(const kdxtrace::XlateArg& x, std::vector<ULONG>& table) {
    auto translation = std::make_unique<kdxhost::Translation>(
        x.sourceType, std::vector<ULONG>(x.sourcePalette.begin(), x.sourcePalette.end()), x.destinationType,
        std::vector<ULONG>(x.destinationPalette.begin(), x.destinationPalette.end()));
    // The table is filled before its address is taken below; filling it later could move the
    // storage.
    table.assign(x.table.begin(), x.table.end());
    XLATEOBJ* record = translation->Record();
    translation->SetUniq(x.uniq);
    translation->SetFlags(x.flags);
    record->cEntries = x.entries;
    // An empty table becomes a null pointer, because data() of an empty vector need not be null.
    record->pulXlate = table.empty() ? nullptr : table.data();
    return translation;
}

kdxhost::Translation* Replayer::XlateOf(const Item& item, CallObjects& objects) {
    if (item.kind != kdxtrace::itemXlate) return nullptr;
    // The table gets its lasting place first, since the new translation will point into it.
    objects.tables.emplace_back();
    objects.translations.push_back(NewTranslation(item.xlate, objects.tables.back()));
    return objects.translations.back().get();
}

// Number 0 is a solid colour, made anew for each call. Any other number is a pattern brush, built
// at its first use from the realization found by the constructor and then shared by all later
// calls that name it.
kdxhost::Brush* Replayer::BrushOf(const Item& item, CallObjects& objects, std::string& error) {
    if (item.kind != kdxtrace::itemBrush) return nullptr;
    const uint32_t number = item.brush.number;
    if (number == 0) {
        objects.brushes.push_back(std::make_unique<kdxhost::Brush>(item.brush.solidColor));
        return objects.brushes.back().get();
    }
    // Looking it up creates an empty entry for a new number, which is why the failure path below
    // has to erase it.
    PatternBrush& entry = brushes_[number];
    if (!entry.brush) {
        auto it = definitions_.find(number);
        SURFOBJ* pattern = nullptr;
        // A number that was never realized in the trace still gets a brush, with no pattern and no
        // translation.
        if (it != definitions_.end()) {
            const Call& realize = *it->second;
            if (realize.arguments[2].kind == kdxtrace::itemSurface &&
                realize.arguments[2].surface.kind == kdxtrace::surfaceBitmap) {
                // Charged as persistent, because the pattern stays with the brush after this
                // call's objects are gone.
                entry.pattern = BitmapOf(realize.arguments[2].surface, objects, true, error);
                if (!entry.pattern) {
                    // After this `entry` refers to nothing, so the function must return at once.
                    brushes_.erase(number);
                    return nullptr;
                }
                pattern = entry.pattern->Surface();
            }
            if (realize.arguments[4].kind == kdxtrace::itemXlate)
                entry.translation = NewTranslation(realize.arguments[4].xlate, entry.table);
        }
        // The brush receives pointers to parts of the same entry, which therefore have to be made
        // first.
        entry.brush = std::make_unique<kdxhost::Brush>(pattern, entry.translation.get());
    }
    return entry.brush.get();
}

RECTL* Replayer::RectOf(const Item& item, CallObjects& objects) {
    if (item.kind != kdxtrace::itemRect) return nullptr;
    objects.rects.push_back(RECTL{item.rect.left, item.rect.top, item.rect.right, item.rect.bottom});
    return &objects.rects.back();
}

POINTL* Replayer::PointOf(const Item& item, CallObjects& objects) {
    if (item.kind != kdxtrace::itemPoint) return nullptr;
    objects.points.push_back(POINTL{item.x, item.y});
    return &objects.points.back();
}

// The argument counts each entry's record holds.
size_t ArgumentCount(uint32_t entry) {
    // The layout has one character for each argument, so its length is the count. An unknown entry
    // counts as 0; with no arguments it passes the count check in Make and is turned down by the
    // switch.
    const kdxtrace::EntryLayout* layout = kdxtrace::LayoutOf(entry);
    return layout ? std::strlen(layout->arguments) : 0;
}

// The device bitmap the recorder lost track of before `call`, 0 when none.
uint32_t LostDeviceBitmapBefore(const Trace& trace, uint32_t call) {
    // Strictly before: a loss during the call itself does not count. If several bitmaps were lost,
    // the first in the list is returned.
    for (const kdxtrace::Loss& loss : trace.losses)
        if (loss.kind == kdxtrace::lossDeviceBitmap && loss.call < call) return loss.detail;
    return 0;
}

// Checks come before work: omitted arguments, a lost surface, a wrong argument count and the
// memory need are each settled before any object is built. The switch then builds the arguments in
// host form, makes the call and stores its result and outputs in the recorder's form.
Replayed Replayer::Make(const Call& call) {
    Replayed o;
    const std::vector<Item>& a = call.arguments;
    // Only losses noted under this very number; those of calls made inside this one are reported
    // by RunReplay.
    for (const kdxtrace::Loss& loss : trace_.losses)
        if (loss.call == call.number) o.warnings.push_back(kdxtrace::DescribeLoss(loss));
    if (call.outputsOmitted)
        o.warnings.push_back("what it handed back was left out (" + kdxtrace::DescribeOmission(call.outputs[0]) +
                             "); it is not compared");
    if (call.argumentsOmitted) {
        // A placeholder: the call is known by its number and entry only.
        o.skipped = true;
        // The recorded values stand in for new ones, though with `skipped` set RunReplay does not
        // compare them.
        o.result = call.result;
        o.outputs = call.outputs;
        o.warnings.push_back("its arguments were left out (" + kdxtrace::DescribeOmission(a[0]) +
                             "); it is not made again");
        return o;
    }
    // A call naming a surface the recorder never saw announced, after it lost
    // track of a device bitmap, most likely names that bitmap: the replay
    // ends before it.
    if (const uint32_t lost = LostDeviceBitmapBefore(trace_, call.number)) {
        // Only surfaces of unknown kind end the replay. A call that uses other surfaces is still
        // made after a loss.
        for (const Item& item : a)
            if (item.kind == kdxtrace::itemSurface && item.surface.kind == kdxtrace::surfaceUnknown) {
                o.stops = true;
                o.message = "call " + std::to_string(call.number) + " (" + kdxtrace::TraceEntryName(call.entry) +
                            ") names a surface the recorder did not keep track of (it lost device bitmap " +
                            std::to_string(lost) + "); the replay ends before it";
                return o;
            }
    }
    // The count must match exactly, because the cases below index the arguments without checking;
    // DrvAnyBlt, for one, reads up to argument 13.
    if (a.size() != ArgumentCount(call.entry) || (call.entry >= 23 && call.entry <= 25)) {
        o.made = false;
        o.message = "call " + std::to_string(call.number) + " (" + kdxtrace::TraceEntryName(call.entry) +
                    ") cannot be made again: " +
                    (call.entry >= 23 && call.entry <= 25 ? "the simulated subsystem has no such request"
                                                          : "its record holds " + std::to_string(a.size()) +
                                                                " arguments");
        return o;
    }
    kdxhost::Display& d = *display_;
    // Lives to the end of Make, so every pointer passed to the driver is good for the length of
    // the call. Whatever has to last longer is kept in members instead.
    CallObjects objects;
    // The bitmaps the call names, all together, before any is made.
    uint64_t bitmapBytes = 0;
    // Charge looks at one bitmap at a time. Summing first means that three bitmaps of 200 MiB are
    // refused together at 600 MiB, before the first two have been allocated.
    for (const Item& item : a)
        if (item.kind == kdxtrace::itemSurface && item.surface.kind == kdxtrace::surfaceBitmap)
            bitmapBytes += BitmapBytes(item.surface.width, item.surface.height, item.surface.format);
    if (persistentBytes_ + bitmapBytes > replayMemoryLimit) {
        o.made = false;
        o.message = "call " + std::to_string(call.number) + " (" + kdxtrace::TraceEntryName(call.entry) +
                    ") cannot be made again: its bitmaps would take the replay's objects to " +
                    MiB(persistentBytes_ + bitmapBytes) + ", beyond its limit of " + MiB(replayMemoryLimit);
        return o;
    }
    // An item of another kind reads as 0, so a flag or number recorded as null behaves like zero.
    auto u32 = [&](size_t i) { return a[i].kind == kdxtrace::itemU32 ? a[i].value : 0u; };
    std::string error;
    kdxhost::SurfaceRef s[3] = {nullptr, nullptr, nullptr};
    // Fills `s` in the order of the list, not by argument index: {1, 2, 3} puts argument 1 into
    // s[0]. Slots not filled stay null, and a list may name at most three.
    auto surfaces = [&](std::initializer_list<size_t> at) {
        size_t k = 0;
        for (size_t i : at)
            if (!SurfaceOf(a[i], objects, s[k++], error)) return false;
        return true;
    };
    // Whoever calls this must have set `error` first, as it becomes the end of the message.
    auto fail = [&]() {
        o.made = false;
        o.message = "call " + std::to_string(call.number) + " (" + kdxtrace::TraceEntryName(call.entry) +
                    ") cannot be made again: " + error;
        return o;
    };
    switch (call.entry) {
        // The path is stored as UTF-16 with the low byte first, so bytes 41 00 make the letter A.
        // Trailing zeros are cut, since c_str() supplies the terminator.
        case kdxtrace::entryDisplayInit: {
            std::u16string path;
            for (size_t i = 0; i + 1 < a[0].bytes.size(); i += 2)
                path += static_cast<char16_t>(a[0].bytes[i] | a[0].bytes[i + 1] << 8);
            while (!path.empty() && path.back() == 0) path.pop_back();
            // A null argument stays a null pointer and is not turned into an empty string.
            o.result = static_cast<uint32_t>(d.DisplayInit(a[0].kind == kdxtrace::itemNull ? nullptr : path.c_str()));
            break;
        }
        case kdxtrace::entryDrvEnableDriver: o.result = static_cast<uint32_t>(d.EnableDriver(u32(0), u32(1))); break;
        case 0: {
            DEVMODEW* mode = nullptr;
            // A record too short for a whole DEVMODEW is passed as null, so the driver cannot read
            // past its end.
            if (a[0].kind == kdxtrace::itemBytes && a[0].bytes.size() >= sizeof(DEVMODEW)) {
                // Rounded up to whole 8-byte elements: 220 bytes need 28 elements, or 224 bytes,
                // with the rest zero.
                modeStorage_.assign((a[0].bytes.size() + 7) / 8, 0);
                std::memcpy(modeStorage_.data(), a[0].bytes.data(), a[0].bytes.size());
                mode = reinterpret_cast<DEVMODEW*>(modeStorage_.data());
            }
            // Cleared first, so fields the driver leaves alone are zero in the outputs and not
            // left over from an earlier call.
            gdiInfo_ = GDIINFO{};
            devInfo_ = DEVINFO{};
            o.result = d.DrvEnablePDEV(mode, reinterpret_cast<ULONG*>(&gdiInfo_), &devInfo_) ? 1 : 0;
            // The palette handle is cleared in a copy, because its value has no meaning from one
            // run to another and would make equal records differ. The member keeps the real
            // handle.
            DEVINFO info = devInfo_;
            info.hpalDefault = nullptr;
            // Limited to the size the caller passed as argument 2, and never more than the
            // structure holds.
            o.outputs.push_back(BytesItem(&gdiInfo_, std::min<size_t>(sizeof(gdiInfo_), u32(2))));
            o.outputs.push_back(BytesItem(&info, sizeof(info)));
            break;
        }
        case 1: d.DisablePDEV(); break;
        case 2: o.result = d.EnableSurface() ? 1 : 0; break;
        case 3: d.DisableSurface(); break;
        case 4: {
            // Charged by the size an ordinary bitmap would have; a zero or negative size charges
            // nothing, and whether to refuse it is left to the driver.
            const uint64_t bytes = BitmapBytes(static_cast<int32_t>(u32(0)), static_cast<int32_t>(u32(1)), u32(2));
            if (!Charge(bytes, objects, true, "a device bitmap of " + std::to_string(static_cast<int32_t>(u32(0))) + " x " +
                                                  std::to_string(static_cast<int32_t>(u32(1))) + " pixels",
                        error))
                return fail();
            auto bitmap = d.CreateDeviceBitmap(static_cast<LONG>(u32(0)), static_cast<LONG>(u32(1)), u32(2));
            const uint32_t recorded = call.result;
            const bool recordedBitmap = recorded != kdxtrace::deviceBitmapNone && recorded != kdxtrace::deviceBitmapRefused;
            if (bitmap) {
                // The recorded number is taken over, so that later calls naming it reach this
                // bitmap. If the recording had none, the result is 1.
                o.result = recordedBitmap ? recorded : 1;
                deviceBitmaps_[o.result] = std::move(bitmap);
                // Gives back what an earlier bitmap of this number was charged, or 0 for a new
                // number. If number 7 held 2 MiB and the new one takes 3, a total of 10 goes to 13
                // and then to 11. The min keeps the count from wrapping below zero.
                persistentBytes_ -= std::min(persistentBytes_, deviceBitmapBytes_[o.result]);
                deviceBitmapBytes_[o.result] = bytes;
            } else {
                // Nothing was made, so the charge is returned.
                persistentBytes_ -= bytes;
                // Where the recording had a bitmap, "none" makes the comparison fail as it must;
                // where it had none either, the recorded value is repeated.
                o.result = recordedBitmap ? kdxtrace::deviceBitmapNone : recorded;
            }
            break;
        }
        case 5: {
            auto it = deviceBitmaps_.find(u32(0));
            if (it != deviceBitmaps_.end()) {
                // The driver is told while the bitmap object still exists, and only then is it
                // erased. A number the replay does not hold is passed over.
                d.DeleteDeviceBitmap(*it->second);
                deviceBitmaps_.erase(it);
                persistentBytes_ -= std::min(persistentBytes_, deviceBitmapBytes_[u32(0)]);
                deviceBitmapBytes_.erase(u32(0));
            }
            break;
        }
        case 6: {
            if (!surfaces({1, 2, 3})) return fail();
            kdxhost::Brush* brush = BrushOf(a[0], objects, error);
            // A null brush can be legitimate, so the error text decides. It is still empty here if
            // all went well, since a failure in `surfaces` would already have returned.
            if (!error.empty()) return fail();
            kdxhost::Translation* xlate = XlateOf(a[4], objects);
            o.result = Timed([&] { return static_cast<uint32_t>(d.DrvRealizeBrush(brush, s[0], s[1], s[2], xlate, u32(5))); });
            break;
        }
        case 7: {
            if (!surfaces({0})) return fail();
            // The trace tells only whether there was a transform, through argument 3, so a zeroed
            // one takes its place.
            XFORMOBJ transform{};
            kdxhost::Path* path = PathOf(a[1], objects);
            kdxhost::ClipRegion* clip = ClipOf(a[2], objects);
            kdxhost::Brush* brush = BrushOf(a[4], objects, error);
            // Only surfaces and brushes can fail; the other helpers have no error to report, so
            // this one test covers all the arguments.
            if (!error.empty()) return fail();
            POINTL* origin = PointOf(a[5], objects);
            kdxhost::LineAttributes* line = LineOf(a[6], objects);
            XFORMOBJ* x = u32(3) ? &transform : nullptr;
            o.result = Timed([&] {
                return static_cast<uint32_t>(d.DrvStrokePath(s[0], path, clip, x, brush, origin, line, u32(7)));
            });
            break;
        }
        case 8: {
            if (!surfaces({0})) return fail();
            kdxhost::Path* path = PathOf(a[1], objects);
            kdxhost::ClipRegion* clip = ClipOf(a[2], objects);
            kdxhost::Brush* brush = BrushOf(a[3], objects, error);
            if (!error.empty()) return fail();
            POINTL* origin = PointOf(a[4], objects);
            o.result = Timed([&] {
                return static_cast<uint32_t>(d.DrvFillPath(s[0], path, clip, brush, origin, u32(5), u32(6)));
            });
            break;
        }
        case 9: {
            if (!surfaces({0})) return fail();
            kdxhost::ClipRegion* clip = ClipOf(a[1], objects);
            kdxhost::Brush* brush = BrushOf(a[2], objects, error);
            if (!error.empty()) return fail();
            POINTL* origin = PointOf(a[3], objects);
            o.result = Timed([&] { return static_cast<uint32_t>(d.DrvPaint(s[0], clip, brush, origin, u32(4))); });
            break;
        }
        case 10: {
            if (!surfaces({0, 1, 2})) return fail();
            kdxhost::ClipRegion* clip = ClipOf(a[3], objects);
            kdxhost::Translation* xlate = XlateOf(a[4], objects);
            RECTL* dest = RectOf(a[5], objects);
            POINTL* source = PointOf(a[6], objects);
            POINTL* maskAt = PointOf(a[7], objects);
            kdxhost::Brush* brush = BrushOf(a[8], objects, error);
            if (!error.empty()) return fail();
            POINTL* origin = PointOf(a[9], objects);
            // The arguments were built above, outside the timed part, in every drawing entry.
            o.result = Timed([&] {
                return static_cast<uint32_t>(
                    d.DrvBitBlt(s[0], s[1], s[2], clip, xlate, dest, source, maskAt, brush, origin, u32(10)));
            });
            break;
        }
        case 11: {
            if (!surfaces({0, 1})) return fail();
            kdxhost::ClipRegion* clip = ClipOf(a[2], objects);
            kdxhost::Translation* xlate = XlateOf(a[3], objects);
            RECTL* dest = RectOf(a[4], objects);
            POINTL* source = PointOf(a[5], objects);
            o.result = Timed([&] { return static_cast<uint32_t>(d.DrvCopyBits(s[0], s[1], clip, xlate, dest, source)); });
            break;
        }
        case 12: {
            if (!surfaces({0, 1, 2})) return fail();
            kdxhost::ClipRegion* clip = ClipOf(a[3], objects);
            kdxhost::Translation* xlate = XlateOf(a[4], objects);
            POINTL* halftone = PointOf(a[5], objects);
            RECTL* dest = RectOf(a[6], objects);
            RECTL* source = RectOf(a[7], objects);
            POINTL* maskAt = PointOf(a[8], objects);
            kdxhost::Brush* brush = BrushOf(a[9], objects, error);
            if (!error.empty()) return fail();
            POINTL* origin = PointOf(a[10], objects);
            o.result = Timed([&] {
                return static_cast<uint32_t>(d.DrvAnyBlt(s[0], s[1], s[2], clip, xlate, halftone, dest, source, maskAt,
                                                         brush, origin, u32(11), u32(12), u32(13)));
            });
            break;
        }
        case 13: {
            if (!surfaces({0, 1})) return fail();
            kdxhost::ClipRegion* clip = ClipOf(a[2], objects);
            kdxhost::Translation* xlate = XlateOf(a[3], objects);
            RECTL* dest = RectOf(a[4], objects);
            RECTL* source = RectOf(a[5], objects);
            o.result = Timed([&] {
                return static_cast<uint32_t>(d.DrvTransparentBlt(s[0], s[1], clip, xlate, dest, source, u32(6)));
            });
            break;
        }
        case 14: {
            kdxhost::Palette* palette = nullptr;
            // Any other kind of item leaves the pointer null, which is not the same as a palette
            // without entries.
            if (a[0].kind == kdxtrace::itemWords) {
                objects.palettes.push_back(
                    std::make_unique<kdxhost::Palette>(std::vector<ULONG>(a[0].words.begin(), a[0].words.end())));
                palette = objects.palettes.back().get();
            }
            o.result = Timed([&] { return static_cast<uint32_t>(d.DrvSetPalette(palette, u32(1), u32(2), u32(3))); });
            break;
        }
        case 15: {
            if (!surfaces({0, 1, 2})) return fail();
            kdxhost::Translation* xlate = XlateOf(a[3], objects);
            RECTL* rect = RectOf(a[8], objects);
            o.result = Timed([&] {
                return d.DrvSetPointerShape(s[0], s[1], s[2], xlate, static_cast<LONG>(u32(4)), static_cast<LONG>(u32(5)),
                                            static_cast<LONG>(u32(6)), static_cast<LONG>(u32(7)), rect, u32(9));
            });
            break;
        }
        case 16: {
            if (!surfaces({0})) return fail();
            RECTL* rect = RectOf(a[3], objects);
            // DrvMovePointer returns nothing, so the lambda supplies a 0 for Timed, and o.result
            // keeps its 0.
            Timed([&] {
                d.DrvMovePointer(s[0], static_cast<LONG>(u32(1)), static_cast<LONG>(u32(2)), rect);
                return 0u;
            });
            break;
        }
        case 17: {
            // Argument 1 says whether the caller gave a buffer. Without one no memory is needed,
            // and the driver gets a null pointer and the recorded size.
            if (u32(1) && !Charge(u32(0), objects, false, "a mode buffer of " + std::to_string(u32(0)) + " bytes", error))
                return fail();
            // One element more than the rounded size: 100 bytes give 13 + 1 elements, and a size
            // of 0 still gives one, so the pointer is not null when the recorded one was not.
            std::vector<uint64_t> buffer(u32(1) ? (uint64_t{u32(0)} + 7) / 8 + 1 : 0);
            auto* modes = u32(1) ? reinterpret_cast<DEVMODEW*>(buffer.data()) : nullptr;
            o.result = d.DrvGetModes(u32(0), modes);
            // Takes the smaller of what the driver says it wrote and the buffer's size, so a
            // larger answer does not cause a read past the end.
            if (modes) o.outputs.push_back(BytesItem(modes, std::min<uint32_t>(o.result, u32(0))));
            break;
        }
        case 18:
        case 20: {
            // A copy, since the driver takes a pointer it may write through and the trace must not
            // change.
            std::vector<ULONG> entries(a[2].words.begin(), a[2].words.end());
            ULONG* p = a[2].kind == kdxtrace::itemWords ? entries.data() : nullptr;
            // An empty vector may have a null data(), while the recorded call had a pointer. One
            // zero entry keeps that difference visible to the driver.
            if (p && entries.empty()) {
                entries.push_back(0);
                p = entries.data();
            }
            o.result = call.entry == 18 ? d.DrvRealizeColor(static_cast<USHORT>(u32(0)), u32(1), p, u32(3))
                                        : d.DrvUnrealizeColor(static_cast<USHORT>(u32(0)), u32(1), p, u32(3));
            break;
        }
        case 19: {
            ULONG* masks = d.DrvGetMasks();
            // The masks' address means nothing in another run, so the result says only whether
            // there were any; the three values themselves go into the outputs.
            o.result = masks ? 1 : 0;
            o.outputs.push_back(WordsItem(masks, 3));
            break;
        }
        case 21: {
            // The driver may change the value in place, so it is recorded after the call. With no
            // recorded pointer, null is passed and the output is an empty item.
            ULONG value = a[1].words.empty() ? 0 : a[1].words[0];
            ULONG* p = a[1].kind == kdxtrace::itemWords ? &value : nullptr;
            o.result = d.DrvContrastControl(u32(0), p);
            o.outputs.push_back(WordsItem(p, 1));
            break;
        }
        case 22: d.DrvPowerHandler(static_cast<BOOL>(u32(0))); break;
        case 26: {
            if (!surfaces({0})) return fail();
            std::vector<uint8_t> input(a[3].bytes), output(a[5].bytes);
            // At least one byte, so a buffer that was recorded with no bytes still has a pointer
            // that is not null.
            input.resize(std::max<size_t>(input.size(), 1));
            output.resize(std::max<size_t>(output.size(), 1));
            o.result = d.DrvEscape(s[0], u32(1), u32(2), a[3].kind == kdxtrace::itemBytes ? input.data() : nullptr,
                                   u32(4), a[5].kind == kdxtrace::itemBytes ? output.data() : nullptr);
            // Only the recorded length is handed back, without the byte added above, or an empty
            // output would never compare equal.
            if (a[5].kind == kdxtrace::itemBytes) o.outputs.push_back(BytesItem(output.data(), a[5].bytes.size()));
            else o.outputs.push_back(Item{});
            break;
        }
        default:
            error = "the entry is unknown";
            return fail();
    }
    // Reached only when the call was made; the failure paths return before it.
    o.warnings.insert(o.warnings.end(), objects.warnings.begin(), objects.warnings.end());
    return o;
}

// Only the kind, the bytes and the words are compared, as Make builds its outputs from those. A
// different number of items counts as a difference.
bool SameOutputs(const std::vector<Item>& recorded, const std::vector<Item>& replayed) {
    if (recorded.size() != replayed.size()) return false;
    for (size_t i = 0; i < recorded.size(); ++i)
        if (recorded[i].kind != replayed[i].kind || recorded[i].bytes != replayed[i].bytes ||
            recorded[i].words != replayed[i].words)
            return false;
    return true;
}

// The result as compared: handles and device bitmap numbers by whether there
// is one.
uint32_t Comparable(const Call& call, uint32_t value) {
    // The replay may hold another number than the recording, so only existence is compared: two
    // different valid numbers both become 1.
    if (call.entry == 4) return value != kdxtrace::deviceBitmapNone && value != kdxtrace::deviceBitmapRefused;
    return value;
}

std::string Output(const ReplayOptions& options, const std::string& name) {
    if (options.outputDirectory.empty()) return name;
    // The form with an error code does not throw. A directory that cannot be made shows up when
    // the file in it is saved.
    std::error_code ec;
    std::filesystem::create_directories(options.outputDirectory, ec);
    return (std::filesystem::path(options.outputDirectory) / name).string();
}

bool Save(const std::string& path, const kdxhost::RgbImage& image, std::ostream& out, std::ostream& err) {
    std::string error;
    if (!SavePng(path, image, error)) {
        err << "kdx-sim: " << error << '\n';
        return false;
    }
    out << "kdx-sim: wrote " << std::filesystem::absolute(path).string() << " (" << image.width << " x " << image.height
        << ")\n";
    return true;
}

// Replays the calls up to call `to` and gives the screen after each call
// (of depth 0) numbered above `from`, with the call's index in the trace.
bool ScreensAfter(const Trace& trace, const std::string& driver, uint32_t from, uint32_t to,
                  std::vector<std::pair<size_t, kdxhost::RgbImage>>& screens, std::string& error) {
    // Starts again from the first call, because the screen after any call depends on everything
    // before it.
    Replayer replayer(trace, driver);
    if (!replayer.Start(error)) return false;
    screens.clear();
    for (size_t i = 0; i < trace.calls.size(); ++i) {
        const Call& call = trace.calls[i];
        // Calls of greater depth were made inside another one and are not made on their own.
        if (call.depth != 0) continue;
        if (call.number > to) break;
        Replayed o = replayer.Make(call);
        if (!o.made) {
            error = o.message;
            return false;
        }
        if (o.stops) break;
        // With `from` 4 and `to` 7 this keeps the screens after calls 5, 6 and 7, or those of them
        // at depth 0. Earlier calls are made but their screens dropped.
        if (call.number > from) screens.emplace_back(i, replayer.Screen());
    }
    replayer.Close();
    return true;
}

// The whole file, or why it cannot be read: missing, a directory, or what
// the system says.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    // Common causes get fixed wording. Other system texts have their first letter lowered, as they
    // follow a colon in the messages.
    auto reason = [](int code) {
        if (code == ENOENT) return std::string("no such file");
        if (code == EACCES) return std::string("permission denied");
        if (code == EISDIR) return std::string("it is a directory");
        std::string text = std::strerror(code);
        if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        return text;
    };
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = reason(errno);
        return false;
    }
    struct stat status {};
    // Opening a directory for reading succeeds, so it is recognised here and gets a plain reason.
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(fd);
        error = reason(EISDIR);
        return false;
    }
    bytes.clear();
    uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        // A signal interrupted the read before any data came, which is no failure, so it is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Taken before close, which may itself change errno.
            error = reason(errno);
            close(fd);
            return false;
        }
        // Reading goes on until the end is reported and does not rely on a size known beforehand.
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    close(fd);
    return true;
}

}  // namespace

// Picks out of the debug log the recorder's complaints about writing its trace and joins them with
// "; ". An empty result means that there were none.
std::string RecorderTrouble(const std::string& debugLog) {
    std::string trouble;
    std::istringstream lines(debugLog);
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        static const char* const writing[] = {"kdxtrace: cannot create the trace file", "kdxtrace: cannot write the trace file",
                                              "kdxtrace: cannot flush the trace file", "kdxtrace: no memory for the trace buffer"};
        bool about = false;
        // rfind from position 0 can match only at the start of the line, so the same words further
        // along do not count.
        for (const char* start : writing) about = about || line.rfind(start, 0) == 0;
        if (!about) continue;
        if (!trouble.empty()) trouble += "; ";
        // Drops the 10 characters of "kdxtrace: ", which each of the prefixes above begins with,
        // leaving for example "cannot write the trace file".
        trouble += line.substr(10);
    }
    return trouble;
}

// Both sources must agree that all is well: the file has to read as complete and the log must hold
// no complaint. A complaint alone fails the check even when the file looks whole.
bool CheckRecordedTrace(const std::string& path, const std::string& debugLog, std::string& problem) {
    const std::string trouble = RecorderTrouble(debugLog);
    const std::string says = trouble.empty() ? "" : " (the recording driver says: " + trouble + ")";
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!ReadWholeFile(path, bytes, reason)) {
        problem = "kdx-sim: the trace " + path + " was not written: " + reason + says;
        return false;
    }
    Trace trace;
    const kdxtrace::ReadResult read = kdxtrace::ReadTrace(bytes.data(), bytes.size(), trace);
    // Stricter than the replay, which also accepts a truncated trace.
    if (read.status != kdxtrace::ReadStatus::Complete || !trouble.empty()) {
        problem = "kdx-sim: the trace " + path + " was not written whole: " +
                  (read.status == kdxtrace::ReadStatus::Complete ? trouble : read.message + says);
        return false;
    }
    return true;
}

bool TimeDrawing(const std::string& tracePath, const std::string& driverPath,
                 const std::vector<std::pair<std::u16string, std::u16string>>& registryStrings,
                 const std::vector<std::pair<std::u16string, uint32_t>>& registryNumbers, int rounds,
                 std::vector<double>& roundSeconds, std::string& error) {
    std::vector<uint8_t> bytes;
    Trace trace;
    if (!ReadWholeFile(tracePath, bytes, error)) {
        error = "cannot read the trace " + tracePath + ": " + error;
        return false;
    }
    // The status alone is used; a truncated trace can still be timed.
    if (!kdxtrace::Usable(kdxtrace::ReadTrace(bytes.data(), bytes.size(), trace).status)) {
        error = "cannot read the trace " + tracePath;
        return false;
    }
    Replayer replayer(trace, driverPath);
    // Added before Start, which writes them just ahead of loading the driver.
    for (const auto& [name, value] : registryStrings) replayer.AddRegistryString(name, value);
    for (const auto& [name, value] : registryNumbers) replayer.AddRegistryNumber(name, value);
    if (!replayer.Start(error)) return false;
    roundSeconds.clear();
    for (int round = 0; round < rounds; ++round) {
        // The replayer keeps one running total, so a round's time is the difference between two
        // readings.
        const double before = replayer.DrawingSeconds();
        for (const Call& call : trace.calls) {
            if (call.depth != 0) continue;
            // The start-up and device bitmaps once; never the shut-down.
            const bool once = call.entry == kdxtrace::entryDisplayInit || call.entry == kdxtrace::entryDrvEnableDriver ||
                              call.entry == 0 || call.entry == 2 || call.entry == 4 || call.entry == 17 ||
                              call.entry == 19;
            // Entries 1 and 3 would shut the display down, and entry 5 would delete device bitmaps
            // that later rounds still draw with, since entry 4 runs in the first round alone.
            if ((once && round > 0) || call.entry == 1 || call.entry == 3 || call.entry == 5) continue;
            const Replayed o = replayer.Make(call);
            if (!o.made) {
                error = o.message;
                return false;
            }
            // Ends this round only; later rounds run up to the same call.
            if (o.stops) break;
        }
        roundSeconds.push_back(replayer.DrawingSeconds() - before);
    }
    // The times are already filled in, but a shut-down that is not clean still makes the whole
    // measurement fail.
    return replayer.Close();
}

// Failures to read or write a file, driver failures and differences from the recording have
// separate exit codes. Only the first difference is reported, after which the function returns.
ExitCode RunReplay(const ReplayOptions& options, std::ostream& out, std::ostream& err) {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!ReadWholeFile(options.trace, bytes, reason)) {
        err << "kdx-sim: cannot read the trace " << options.trace << ": " << reason << '\n';
        return ExitCode::FileError;
    }
    Trace trace;
    const kdxtrace::ReadResult read = kdxtrace::ReadTrace(bytes.data(), bytes.size(), trace);
    if (!kdxtrace::Usable(read.status)) {
        err << "kdx-sim: " << options.trace << ": refused (" << kdxtrace::StatusName(read.status)
            << ", status " << static_cast<int>(read.status) << "): " << read.message << '\n';
        return ExitCode::FileError;
    }
    // A truncated trace is still replayed, as far as its calls go.
    if (read.status == kdxtrace::ReadStatus::Truncated)
        err << "kdx-sim: " << options.trace << ": warning: " << read.message << '\n';

    Replayer replayer(trace, options.driverPath);
    std::string error;
    if (!replayer.Start(error)) {
        err << "kdx-sim: replay: " << error << '\n';
        return ExitCode::DriverFailed;
    }
    for (const std::string& warning : replayer.StartWarnings()) err << "kdx-sim: replay: warning: " << warning << '\n';
    // The first screen hash not yet checked. It only moves forward, so the marks have to be in the
    // order of their calls.
    size_t nextHash = 0;
    uint32_t lastCall = 0;
    uint32_t lastGood = 0;  // the call of the last screen hash that matched
    for (size_t i = 0; i < trace.calls.size(); ++i) {
        const Call& call = trace.calls[i];
        if (call.depth != 0) continue;
        // An `until` of 0 means no limit.
        if (options.until && call.number > options.until) break;
        Replayed o = replayer.Make(call);
        for (const std::string& warning : o.warnings)
            err << "kdx-sim: replay: warning: call " << call.number << " (" << kdxtrace::TraceEntryName(call.entry)
                << "): " << warning << '\n';
        if (!o.made) {
            err << "kdx-sim: replay: " << o.message << '\n';
            return ExitCode::DriverFailed;
        }
        if (o.stops) {
            err << "kdx-sim: replay: warning: " << o.message << '\n';
            break;
        }
        // The calls this one made inside it (brush realizations) belong to it.
        size_t j = i + 1;
        while (j < trace.calls.size() && trace.calls[j].depth != 0) ++j;
        // With call 5 at depth 0, calls 6 and 7 inside it and call 8 next, this gives 7. The index
        // used for losses below counts on the same thing: numbers that run on without gaps in
        // trace order.
        lastCall = j < trace.calls.size() ? trace.calls[j].number - 1 : trace.calls.back().number;
        // What the recorder lost in the calls made inside this one.
        for (const kdxtrace::Loss& loss : trace.losses)
            if (loss.call > call.number && loss.call <= lastCall)
                err << "kdx-sim: replay: warning: call " << loss.call << " ("
                    << kdxtrace::TraceEntryName(trace.calls[i + (loss.call - call.number)].entry) << ", inside call "
                    << call.number << "): " << kdxtrace::DescribeLoss(loss) << '\n';

        std::string difference;
        // Omitted outputs are left out of the comparison, but the result is still compared.
        // Handles are reduced by Comparable first.
        const bool resultDiffers =
            options.compare && !o.skipped &&
            (Comparable(call, call.result) != Comparable(call, o.result) ||
             (!call.outputsOmitted && !SameOutputs(call.outputs, o.outputs)));
        if (resultDiffers)
            difference = "recorded result " + std::to_string(call.result) + " (" + Hex(call.result) + "), new result " +
                         std::to_string(o.result) + " (" + Hex(o.result) + ")" +
                         (SameOutputs(call.outputs, o.outputs) ? "" : "; the records it returns differ");
        // Takes every mark up to the end of this call, including those made during calls inside
        // it.
        while (nextHash < trace.hashes.size() && trace.hashes[nextHash].afterCall <= lastCall) {
            const kdxtrace::ScreenHash& mark = trace.hashes[nextHash++];
            const uint64_t now = replayer.ScreenHash(mark);
            // Only the first difference is kept. Once one is known, further marks are passed over
            // and lastGood stays where it is.
            if (options.compare && difference.empty() && now != mark.hash)
                difference = "the screen hash differs: recorded " + Hex(mark.hash) + ", new " + Hex(now);
            else if (difference.empty())
                lastGood = mark.afterCall;
        }
        // With comparing off no difference is ever noted, so every call ends here.
        if (difference.empty()) continue;
        // The call to show: this one when its result differs; when a screen
        // hash does, the first call since the last matching hash whose screen
        // differs from the reference driver's.
        replayer.Close();
        // The main replay is closed by now, because each of the two that follow resets the
        // platform and starts its own display.
        std::vector<std::pair<size_t, kdxhost::RgbImage>> actual, expected;
        // A differing result needs just this call's screen. For a hash, every call since the last
        // match is suspect: with lastGood 12 and a mismatch at call 20, the screens after calls 13
        // to 20 are compared.
        const uint32_t from = resultDiffers ? call.number - 1 : lastGood;
        // The two lists are compared position by position, so they must be of equal length and not
        // empty.
        if (!ScreensAfter(trace, options.driverPath, from, call.number, actual, error) ||
            !ScreensAfter(trace, options.referencePath, from, call.number, expected, error) || actual.empty() ||
            actual.size() != expected.size()) {
            err << "kdx-sim: replay: call " << call.number << " differs: " << kdxtrace::DescribeCall(call) << ": "
                << difference << '\n'
                << "kdx-sim: replay: the reference screen could not be drawn: " << error << '\n';
            return ExitCode::ExpectationFailed;
        }
        // If no pair of screens differs, the last one is shown, as when only the returned result
        // is different.
        size_t shown = actual.size() - 1;
        for (size_t k = 0; k < actual.size(); ++k)
            if (CompareImages(expected[k].second, actual[k].second).differing) {
                shown = k;
                break;
            }
        // The list carries the index into the trace, not the call number, so the call is found
        // directly.
        const Call& first = trace.calls[actual[shown].first];
        err << "kdx-sim: replay: call " << first.number << " differs: " << kdxtrace::DescribeCall(first) << ": ";
        if (first.number == call.number) err << difference << '\n';
        else err << "its screen differs from the reference driver's (" << difference << " after call " << lastCall << ")\n";
        const ImageDifference d = CompareImages(expected[shown].second, actual[shown].second);
        const std::string base = "call-" + std::to_string(first.number);
        err << "kdx-sim: replay: " << d.differing << " pixels differ from the reference driver's screen";
        if (d.differing)
            err << ", the first at (" << d.firstX << ", " << d.firstY << "): expected " << RgbText(d.expected)
                << ", found " << RgbText(d.actual);
        err << '\n';
        // Whether the pictures could be written does not change the exit code; Save reports a
        // failure itself.
        Save(Output(options, base + ".expected.png"), expected[shown].second, out, err);
        Save(Output(options, base + ".actual.png"), actual[shown].second, out, err);
        Save(Output(options, base + ".diff.png"), DifferenceImage(expected[shown].second, actual[shown].second), out,
             err);
        return ExitCode::ExpectationFailed;
    }
    // Taken before Close, after which Screen gives an empty image.
    const kdxhost::RgbImage panel = replayer.Screen();
    const bool clean = replayer.Close();
    const std::string name = options.until ? "call-" + std::to_string(options.until) + ".png" : "replay.png";
    // The picture is written before the shut-down is judged, so it exists even when the driver
    // closes badly.
    if (!Save(Output(options, name), panel, out, err)) return ExitCode::FileError;
    // lastCall counts nested calls as well, being the highest call number covered, and nextHash
    // equals the number of marks checked.
    if (options.compare) out << "kdx-sim: replay: " << lastCall << " calls and " << nextHash << " screen hashes match\n";
    if (!clean) {
        err << "kdx-sim: replay: the driver did not shut down cleanly\n";
        return ExitCode::DriverFailed;
    }
    return ExitCode::Success;
}

}  // namespace kdxsim
