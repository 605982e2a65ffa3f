/*
 * Decodes a recorded trace held in memory into a Trace, and turns single calls into text for
 * reports. ReadTrace checks the header and walks the chunks in order; a chunk must pass its length
 * limit and check value before a Cursor is laid over its payload and the item readers take it
 * apart. A call and its result come in separate chunks, paired through a stack of open calls, so a
 * nested call must finish before the one it ran in. After the walk, calls left without a result
 * and screen hashes beyond the last whole call are dropped.
 */
#include "trace/reader/trace_reader.h"

#include <cstring>
#include <sstream>

namespace kdxtrace {

namespace {

// Indexed by the entry number that the recorders pass to BeginCall, so the order is part of the
// format: index 10 is DrvBitBlt, the number RecBitBlt uses. The size 28 is repeated in
// TraceEntryName and must change together with it.
const char* const tableEntryNames[28] = {
    "DrvEnablePDEV",      "DrvDisablePDEV",    "DrvEnableSurface",  "DrvDisableSurface", "DrvCreateDeviceBitmap",
    "DrvDeleteDeviceBitmap", "DrvRealizeBrush", "DrvStrokePath",    "DrvFillPath",       "DrvPaint",
    "DrvBitBlt",          "DrvCopyBits",       "DrvAnyBlt",         "DrvTransparentBlt", "DrvSetPalette",
    "DrvSetPointerShape", "DrvMovePointer",    "DrvGetModes",       "DrvRealizeColor",   "DrvGetMasks",
    "DrvUnrealizeColor",  "DrvContrastControl", "DrvPowerHandler",  "DrvEndDoc",         "DrvStartDoc",
    "DrvStartPage",       "DrvEscape",         "Reserved",
};

// Bounds-checked little-endian reading of one chunk's payload. The first
// failure sticks: every later read gives 0.
class Cursor {
public:
    // Borrows the bytes without copying them, so the buffer must outlive the cursor.
    Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Ok() const { return ok_; }
    // Gives 0 after a failure as well as at the true end, so Left() == 0 proves a fully used
    // payload only together with Ok() or another sign that the reads succeeded.
    size_t Left() const { return ok_ ? size_ - at_ : 0; }
    bool Need(uint64_t bytes) {
        // at_ never passes size_, so the subtraction cannot wrap. Comparing at_ + bytes with size_
        // instead could overflow for a huge request.
        if (!ok_ || bytes > size_ - at_) ok_ = false;
        return ok_;
    }
    // A count of items of at least `each` bytes that must fit in what is left.
    uint32_t Count(size_t each) {
        const uint32_t n = U32();
        // The product is taken in 64 bits so a large count cannot wrap to a small one. With 20
        // bytes left, 5 items of 4 bytes pass, while 6 fail and give 0. Callers size their
        // containers from this result, so a false count never leads to an allocation that the
        // payload does not back.
        if (!Need(uint64_t{n} * each)) return 0;
        return n;
    }
    uint8_t U8() { return Need(1) ? data_[at_++] : 0; }
    uint16_t U16() {
        if (!Need(2)) return 0;
        const uint16_t v = static_cast<uint16_t>(data_[at_] | data_[at_ + 1] << 8);
        at_ += 2;
        return v;
    }
    uint32_t U32() {
        if (!Need(4)) return 0;
        // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
        // more would be shifted into the sign bit.
        const uint32_t v = uint32_t(data_[at_]) | uint32_t(data_[at_ + 1]) << 8 | uint32_t(data_[at_ + 2]) << 16 |
                           uint32_t(data_[at_ + 3]) << 24;
        at_ += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint64_t U64() {
        // The low half is read in a statement of its own because C++ does not fix the order of two
        // U32 calls inside one expression.
        const uint64_t low = U32();
        return low | uint64_t{U32()} << 32;
    }
    // Gives a pointer into the payload, not a copy. Null means failure: Take(0) on a good cursor
    // still gives a valid position, which lets an empty blob pass the test in ReadTrace.
    const uint8_t* Take(size_t n) {
        if (!Need(n)) return nullptr;
        const uint8_t* p = data_ + at_;
        at_ += n;
        return p;
    }
    void Fail() { ok_ = false; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool ok_ = true;
};

RectArg ReadRect(Cursor& c) {
    RectArg r;
    r.left = c.I32();
    r.top = c.I32();
    r.right = c.I32();
    r.bottom = c.I32();
    return r;
}

std::vector<uint32_t> ReadWordList(Cursor& c) {
    const uint32_t n = c.Count(4);
    std::vector<uint32_t> words(n);
    for (uint32_t i = 0; i < n; ++i) words[i] = c.U32();
    return words;
}

std::u16string ReadWide(Cursor& c) {
    const uint32_t n = c.Count(2);
    std::u16string text(n, u'\0');
    // Units are assembled one at a time, so neither the payload's alignment nor the host's byte
    // order matters.
    for (uint32_t i = 0; i < n; ++i) text[i] = static_cast<char16_t>(c.U16());
    return text;
}

// Fills only the fields that belong to the item's kind; the others keep their defaults. Items
// carry no length of their own, so an unknown kind cannot be stepped over and fails the whole
// chunk.
bool ReadItem(Cursor& c, Item& item) {
    item.kind = c.U8();
    switch (item.kind) {
        case itemNull: break;
        case itemU32: item.value = c.U32(); break;
        case itemRect: item.rect = ReadRect(c); break;
        case itemPoint:
            item.x = c.I32();
            item.y = c.I32();
            break;
        case itemSurface: {
            SurfaceArg& s = item.surface;
            s.kind = c.U8();
            // A known kind other than these two has no further fields. A kind from
            // surfaceKindCount upwards is refused, since the bytes that follow it could not be
            // interpreted.
            if (s.kind == surfaceDeviceBitmap) {
                s.number = c.U32();
            } else if (s.kind == surfaceBitmap) {
                s.width = c.I32();
                s.height = c.I32();
                s.format = c.U32();
                s.type = c.U16();
                s.flags = c.U16();
                s.delta = c.I32();
                s.uniq = c.U32();
                s.hash = c.U64();
                s.size = c.U32();
            } else if (s.kind >= surfaceKindCount) {
                return false;
            }
            break;
        }
        case itemClip: {
            ClipArg& k = item.clip;
            k.uniq = c.U32();
            k.bounds = ReadRect(c);
            k.complexity = c.U8();
            k.fComplexity = c.U8();
            k.mode = c.U8();
            k.options = c.U8();
            const uint32_t n = c.Count(16);
            k.rects.resize(n);
            for (uint32_t i = 0; i < n; ++i) k.rects[i] = ReadRect(c);
            break;
        }
        case itemPath: {
            PathArg& p = item.path;
            p.fl = c.U32();
            p.curves = c.U32();
            // The smallest record is 8 bytes: its flags and a point count of 0.
            const uint32_t n = c.Count(8);
            p.records.resize(n);
            for (uint32_t i = 0; i < n && c.Ok(); ++i) {
                p.records[i].flags = c.U32();
                const uint32_t points = c.Count(8);
                // Each point is two 4-byte coordinates, so 3 points use 24 bytes of payload and
                // fill 6 elements.
                p.records[i].points.resize(size_t{points} * 2);
                for (uint32_t j = 0; j < points * 2; ++j) p.records[i].points[j] = c.I32();
            }
            break;
        }
        case itemLine: {
            LineArg& l = item.line;
            l.fl = c.U32();
            l.join = c.U32();
            l.endCap = c.U32();
            l.width = c.I32();
            l.miterBits = c.U32();
            l.cstyle = c.U32();
            const uint32_t n = c.Count(4);
            l.style.resize(n);
            for (uint32_t i = 0; i < n; ++i) l.style[i] = c.I32();
            l.styleState = c.I32();
            break;
        }
        case itemBrush:
            item.brush.solidColor = c.U32();
            item.brush.number = c.U32();
            break;
        case itemXlate: {
            XlateArg& x = item.xlate;
            x.uniq = c.U32();
            x.flags = c.U32();
            x.sourceType = c.U16();
            x.destinationType = c.U16();
            x.entries = c.U32();
            x.table = ReadWordList(c);
            x.sourcePalette = ReadWordList(c);
            x.destinationPalette = ReadWordList(c);
            break;
        }
        case itemBytes: {
            const uint32_t n = c.Count(1);
            const uint8_t* p = c.Take(n);
            if (p) item.bytes.assign(p, p + n);
            break;
        }
        case itemWords: item.words = ReadWordList(c); break;
        default: return false;
    }
    return c.Ok();
}

bool ReadItems(Cursor& c, std::vector<Item>& items) {
    // One byte, the kind alone, is the least an item can take, as with itemNull.
    const uint32_t n = c.Count(1);
    items.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        if (!ReadItem(c, items[i])) return false;
    return c.Ok();
}

std::string Hex(uint64_t v) {
    std::ostringstream s;
    // The stream is local, so the hex and uppercase settings do not leak into the caller's output.
    // The prefix is written by hand and keeps its small x: 255 gives 0xFF.
    s << "0x" << std::hex << std::uppercase << v;
    return s.str();
}

std::string Where(size_t offset) { return " at byte " + std::to_string(offset); }

}  // namespace

const char* StatusName(ReadStatus status) {
    switch (status) {
        case ReadStatus::Complete: return "complete";
        case ReadStatus::Truncated: return "truncated";
        case ReadStatus::Corrupt: return "corrupt";
        case ReadStatus::FutureVersion: return "future version";
        case ReadStatus::NotATrace: return "not a trace";
    }
    return "unknown";
}

std::string TraceEntryName(uint32_t entry) {
    if (entry < 28) return tableEntryNames[entry];
    if (entry == entryDisplayInit) return "DisplayInit";
    if (entry == entryDrvEnableDriver) return "DrvEnableDriver";
    return "entry " + std::to_string(entry);
}

// Clears the trace first, so nothing from an earlier read survives. A Corrupt status still leaves
// the whole calls before the damage in the trace, so callers must test the status with Usable
// before they replay anything.
ReadResult ReadTrace(const uint8_t* data, size_t size, Trace& trace) {
    trace = Trace{};
    ReadResult result;
    if (size < headerSize) {
        // The size is tested before memcmp, so no byte is touched when the input is empty. Five
        // bytes that match the start of the magic count as a cut trace; five others are not a
        // trace.
        const bool prefix = size > 0 && std::memcmp(data, fileMagic, size < 8 ? size : 8) == 0;
        result.status = prefix ? ReadStatus::Truncated : ReadStatus::NotATrace;
        result.message = prefix ? "the trace ends inside its header (" + std::to_string(size) + " bytes)"
                                : "not a trace file (no KDXTRACE header)";
        return result;
    }
    if (std::memcmp(data, fileMagic, sizeof(fileMagic)) != 0) {
        result.status = ReadStatus::NotATrace;
        result.message = "not a trace file (no KDXTRACE header)";
        return result;
    }
    Cursor header(data + 8, 8);
    trace.version = header.U32();
    if (trace.version == 0 || trace.version > formatVersion) {
        result.status = ReadStatus::FutureVersion;
        result.message = "the trace is of format version " + std::to_string(trace.version) +
                         "; this reader reads version " + std::to_string(formatVersion) + " and older";
        return result;
    }

    size_t at = headerSize;
    bool ended = false;
    std::vector<size_t> open;  // calls without their result yet, innermost last
    auto corrupt = [&](const std::string& what, size_t where) {
        result.status = ReadStatus::Corrupt;
        result.message = what + Where(where);
        result.offset = where;
    };
    while (at < size && !ended) {
        if (size - at < 8) break;  // cut inside a chunk header
        Cursor head(data + at, 8);
        const uint32_t tag = head.U32();
        const uint32_t length = head.U32();
        // Tested before the remaining size, so an absurd length is reported as corruption and not
        // mistaken for a cut file.
        if (length > maxChunkPayload) {
            corrupt("a chunk claims " + std::to_string(length) + " bytes", at);
            break;
        }
        if (size - at - 8 < uint64_t{length} + 4) break;  // cut inside a chunk
        const uint8_t* payload = data + at + 8;
        Cursor check(payload + length, 4);
        const uint32_t stored = check.U32();
        // The check value covers the 8-byte chunk header as well as the payload, so a damaged tag
        // or length is caught too.
        const uint32_t computed = CheckUpdate(CheckUpdate(checkBasis, data + at, 8), payload, length);
        if (stored != computed) {
            corrupt("the check value of a chunk is wrong", at);
            break;
        }
        Cursor c(payload, length);
        bool good = true;
        if (tag == tagBlob) {
            const uint64_t hash = c.U64();
            const uint32_t n = c.U32();
            const uint8_t* bytes = c.Take(n);
            // The blob must fill its chunk exactly and hash to its own key, since the key is what
            // ties it to the items that name it.
            good = bytes && c.Left() == 0 && ContentHash(bytes, n) == hash;
            if (good) trace.blobs[hash].assign(bytes, bytes + n);
        } else if (tag == tagCall) {
            Call call;
            call.number = c.U32();
            call.entry = c.U32();
            call.depth = c.U32();
            // Numbers run from 1 without gaps, and the depth must equal the number of calls still
            // open: a call made while call 1 is open must be number 2 with depth 1.
            good = ReadItems(c, call.arguments) && c.Left() == 0 &&
                   call.number == (trace.calls.empty() ? 1 : trace.calls.back().number + 1) &&
                   call.depth == open.size();
            if (good) {
                // An index is kept and not a pointer, because a later push_back may move the calls
                // in memory.
                open.push_back(trace.calls.size());
                trace.calls.push_back(std::move(call));
            }
        } else if (tag == tagResult) {
            const uint32_t number = c.U32();
            // A result may close only the innermost open call. If calls 1 and 2 are open, the
            // result of 2 must come first.
            good = !open.empty() && trace.calls[open.back()].number == number;
            if (good) {
                Call& call = trace.calls[open.back()];
                call.result = c.U32();
                good = ReadItems(c, call.outputs) && c.Left() == 0;
                call.hasResult = good;
                open.pop_back();
            }
        } else if (tag == tagScreenHash) {
            ScreenHash h;
            h.afterCall = c.U32();
            h.width = c.I32();
            h.height = c.I32();
            h.bitsPerPixel = c.U32();
            h.hash = c.U64();
            good = c.Ok() && c.Left() == 0;
            if (good) trace.hashes.push_back(h);
        } else if (tag == tagSetup) {
            Setup& s = trace.setup;
            s.present = true;
            s.hasPath = c.U32() != 0;
            s.path = ReadWide(c);
            // Each value needs at least 16 bytes: two empty strings of 4 bytes each for their
            // lengths, then type and value.
            const uint32_t n = c.Count(16);
            s.values.resize(n);
            for (uint32_t i = 0; i < n && c.Ok(); ++i) {
                s.values[i].key = ReadWide(c);
                s.values[i].name = ReadWide(c);
                s.values[i].type = c.U32();
                s.values[i].value = c.U32();
            }
            good = c.Ok() && c.Left() == 0;
        } else if (tag == tagEnd) {
            const uint32_t calls = c.U32();
            // The end record is valid only when no call is open and its count equals the last
            // call's number, or 0 for a trace without calls.
            good = c.Ok() && open.empty() && calls == (trace.calls.empty() ? 0 : trace.calls.back().number);
            ended = good;
        }  // chunks of other tags are skipped: their check value held
        if (!good) {
            corrupt("a malformed chunk", at);
            break;
        }
        // A chunk with 10 bytes of payload advances by 22: 8 of header, 10 of payload and 4 of
        // check value.
        at += 8 + size_t{length} + 4;
    }
    // Reached both when the loop broke off inside a chunk and when the file stops exactly between
    // two chunks without an end record.
    if (result.status == ReadStatus::Complete && !ended) {
        result.status = ReadStatus::Truncated;
        result.offset = at;
    }
    // Only whole calls stay: a call without its result, and every call after
    // it, was cut off.
    size_t whole = trace.calls.size();
    for (size_t i = 0; i < trace.calls.size(); ++i)
        if (!trace.calls[i].hasResult) {
            whole = i;
            break;
        }
    trace.calls.resize(whole);
    // A screen hash taken after a dropped call has nothing left to be compared with, so it goes
    // too.
    const uint32_t last = trace.calls.empty() ? 0 : trace.calls.back().number;
    std::vector<ScreenHash> kept;
    for (const ScreenHash& h : trace.hashes)
        if (h.afterCall <= last) kept.push_back(h);
    trace.hashes = std::move(kept);
    if (result.status == ReadStatus::Truncated)
        result.message = "the trace is cut short" + Where(at) + "; it holds calls 1 to " + std::to_string(last);
    else if (ended && at < size && result.status == ReadStatus::Complete)
        result.message = "";  // bytes after the end record are ignored
    if (result.status == ReadStatus::Corrupt)
        result.message += "; calls 1 to " + std::to_string(last) + " before it are whole";
    if (result.status == ReadStatus::Complete) result.offset = at;
    return result;
}

std::string DescribeCall(const Call& call) {
    std::ostringstream s;
    s << TraceEntryName(call.entry) << '(';
    for (size_t i = 0; i < call.arguments.size(); ++i) {
        const Item& a = call.arguments[i];
        if (i) s << ", ";
        switch (a.kind) {
            case itemNull: s << "null"; break;
            case itemU32: s << Hex(a.value); break;
            case itemRect: s << '(' << a.rect.left << ',' << a.rect.top << ',' << a.rect.right << ',' << a.rect.bottom << ')'; break;
            case itemPoint: s << '(' << a.x << ',' << a.y << ')'; break;
            case itemSurface:
                switch (a.surface.kind) {
                    case surfaceScreen: s << "screen"; break;
                    case surfaceDeviceBitmap: s << "device bitmap " << a.surface.number; break;
                    case surfaceBitmap:
                        s << "bitmap " << a.surface.width << 'x' << a.surface.height << " format " << a.surface.format;
                        break;
                    default: s << "unknown surface"; break;
                }
                break;
            case itemClip:
                // complexity is a uint8_t, which a stream would print as a character without the
                // cast.
                s << "clip complexity " << int(a.clip.complexity) << " bounds (" << a.clip.bounds.left << ','
                  << a.clip.bounds.top << ',' << a.clip.bounds.right << ',' << a.clip.bounds.bottom << ") "
                  << a.clip.rects.size() << " rectangles";
                break;
            case itemPath: s << "path of " << a.path.records.size() << " records"; break;
            case itemLine: s << "line attributes " << Hex(a.line.fl) << " style " << a.line.style.size(); break;
            case itemBrush:
                if (a.brush.number) s << "pattern brush " << a.brush.number;
                else s << "solid brush " << Hex(a.brush.solidColor);
                break;
            case itemXlate: s << "translation " << Hex(a.xlate.flags) << " of " << a.xlate.table.size(); break;
            case itemBytes: s << a.bytes.size() << " bytes"; break;
            case itemWords: s << a.words.size() << " words"; break;
            default: s << '?'; break;
        }
    }
    s << ')';
    return s.str();
}

}  // namespace kdxtrace
