#include "trace/reader/trace_reader.h"

#include <cstddef>
#include <cstring>
#include <sstream>

#include "platform.h"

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

// A list of `n` elements read one by one: the vector grows as they are
// read, so its memory follows the bytes that are there, not the count.
template <typename T, typename F>
void ReadList(Cursor& c, uint32_t n, std::vector<T>& list, F read) {
    for (uint32_t i = 0; i < n && c.Ok(); ++i) list.push_back(read());
}

std::vector<uint32_t> ReadWordList(Cursor& c) {
    std::vector<uint32_t> words;
    ReadList(c, c.Count(4), words, [&] { return c.U32(); });
    return words;
}

std::u16string ReadWide(Cursor& c) {
    const uint32_t n = c.Count(2);
    std::u16string text;
    for (uint32_t i = 0; i < n && c.Ok(); ++i) text.push_back(static_cast<char16_t>(c.U16()));
    return text;
}

// What reading the items of one record found wrong, for the message.
struct ItemCheck {
    const std::map<uint64_t, std::vector<uint8_t>>& blobs;
    std::string problem;  // empty while nothing is wrong
    bool Fail(std::string what) {
        if (problem.empty()) problem = std::move(what);
        return false;
    }
};

std::string Ordinal(size_t i) { return "item " + std::to_string(i + 1); }

// A subsystem bitmap's fields against the pixels the trace holds for it.
bool CheckBitmap(const SurfaceArg& s, ItemCheck& check) {
    if (s.hash == 0) {
        if (s.size != 0) return check.Fail("a bitmap whose pixels were not kept gives a size of " + std::to_string(s.size));
        return true;
    }
    const uint32_t bits = BitsOfFormat(s.format);
    const uint64_t rowBytes = s.delta < 0 ? uint64_t(-int64_t(s.delta)) : uint64_t(s.delta);
    const std::string what = "a " + std::to_string(s.width) + " x " + std::to_string(s.height) + " bitmap of format " +
                             std::to_string(s.format) + " with rows " + std::to_string(rowBytes) + " bytes apart";
    if (s.width <= 0 || s.height <= 0 || bits == 0) return check.Fail(what + " cannot hold pixels");
    if (rowBytes < (uint64_t(s.width) * bits + 7) / 8) return check.Fail(what + ": its rows are too short for its width");
    if (uint64_t(s.size) != rowBytes * uint64_t(s.height))
        return check.Fail(what + " needs " + std::to_string(rowBytes * uint64_t(s.height)) + " bytes, its pixels hold " +
                          std::to_string(s.size));
    auto blob = check.blobs.find(s.hash);
    if (blob == check.blobs.end()) return check.Fail(what + " names pixels the trace does not hold before it");
    if (blob->second.size() != s.size)
        return check.Fail(what + " names pixels of " + std::to_string(blob->second.size()) + " bytes, not " +
                          std::to_string(s.size));
    return true;
}

bool ReadItem(Cursor& c, Item& item, ItemCheck& check) {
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
                if (c.Ok() && !CheckBitmap(s, check)) return false;
            } else if (s.kind >= surfaceKindCount) {
                return check.Fail("a surface of unknown kind " + std::to_string(s.kind));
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
            ReadList(c, n, k.rects, [&] { return ReadRect(c); });
            if (!c.Ok()) break;
            if (k.complexity != DC_TRIVIAL && k.complexity != DC_RECT && k.complexity != DC_COMPLEX)
                return check.Fail("a clip region of complexity " + std::to_string(k.complexity));
            if (n && k.complexity != DC_COMPLEX)
                return check.Fail("a clip region of complexity " + std::to_string(k.complexity) + " lists " +
                                  std::to_string(n) + " rectangles");
            break;
        }
        case itemPath: {
            PathArg& p = item.path;
            p.fl = c.U32();
            p.curves = c.U32();
            ReadList(c, c.Count(8), p.records, [&] {
                PathRecordArg record;
                record.flags = c.U32();
                const uint32_t points = c.Count(8);
                for (uint32_t j = 0; j < points && c.Ok(); ++j) {
                    record.points.push_back(c.I32());
                    record.points.push_back(c.I32());
                }
                return record;
            });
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
            ReadList(c, c.Count(4), l.style, [&] { return c.I32(); });
            l.styleState = c.I32();
            if (c.Ok() && !l.style.empty() && l.style.size() != l.cstyle)
                return check.Fail("line attributes count " + std::to_string(l.cstyle) + " style entries and hold " +
                                  std::to_string(l.style.size()));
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
            if (!c.Ok()) break;
            const uint64_t kept = x.entries < maxPaletteEntries ? x.entries : maxPaletteEntries;
            if (!x.table.empty() && x.table.size() != kept)
                return check.Fail("a translation of " + std::to_string(x.entries) + " entries holds a table of " +
                                  std::to_string(x.table.size()));
            if (x.sourcePalette.size() > maxPaletteEntries || x.destinationPalette.size() > maxPaletteEntries)
                return check.Fail("a translation's palette holds more than " + std::to_string(maxPaletteEntries) +
                                  " entries");
            break;
        }
        case itemBytes: {
            const uint32_t n = c.Count(1);
            const uint8_t* p = c.Take(n);
            if (p) item.bytes.assign(p, p + n);
            break;
        }
        case itemWords: item.words = ReadWordList(c); break;
        case itemOmitted:
            item.value = c.U32();
            item.omittedBytes = c.U64();
            break;
        default: return check.Fail("an item of unknown kind " + std::to_string(item.kind));
    }
    return c.Ok();
}

// Whether an item may stand where the layout's letter says.
bool Fits(char letter, uint8_t kind) {
    if (letter == 'u') return kind == itemU32;
    if (kind == itemNull) return true;
    switch (letter) {
        case 's': return kind == itemSurface;
        case 'c': return kind == itemClip;
        case 'p': return kind == itemPath;
        case 'l': return kind == itemLine;
        case 'b': return kind == itemBrush;
        case 'x': return kind == itemXlate;
        case 'r': return kind == itemRect;
        case 't': return kind == itemPoint;
        case 'y': return kind == itemBytes;
        case 'w': return kind == itemWords;
        default: return false;
    }
}

// The items of a call (layout `letters`, exactly as many) or of a result
// (`letters` gives the most): grown as they are read, never beyond the
// layout, and each of the kind its place takes. A record of one
// itemOmitted is a placeholder; `omitted` says so.
bool ReadItems(Cursor& c, std::vector<Item>& items, const char* letters, bool exact, bool& omitted, ItemCheck& check) {
    const size_t places = std::strlen(letters);
    const uint32_t n = c.U32();
    if (!c.Ok()) return false;
    omitted = false;
    if (n > places && n != 1) return check.Fail("it holds " + std::to_string(n) + " items, its entry takes " +
                                                std::to_string(places));
    items.reserve(n < places ? n : places);
    for (uint32_t i = 0; i < n; ++i) {
        items.emplace_back();
        if (!ReadItem(c, items.back(), check)) return false;
        const uint8_t kind = items.back().kind;
        if (kind == itemOmitted && n == 1) {
            omitted = true;
            return true;
        }
        if (i >= places || !Fits(letters[i], kind))
            return check.Fail(Ordinal(i) + " is of kind " + std::to_string(kind) + ", not what its place takes");
    }
    if (exact && n != places)
        return check.Fail("it holds " + std::to_string(n) + " items, its entry takes " + std::to_string(places));
    return true;
}

uint32_t U32At(const std::vector<Item>& items, size_t i) { return i < items.size() ? items[i].value : 0; }

// A buffer item against the size another item of the record gives.
bool CheckSize(const std::vector<Item>& items, size_t buffer, uint64_t size, const char* what, ItemCheck& check) {
    if (buffer >= items.size() || items[buffer].kind == itemNull) return true;
    const size_t held = items[buffer].kind == itemWords ? items[buffer].words.size() : items[buffer].bytes.size();
    if (held == size) return true;
    return check.Fail(std::string(what) + " holds " + std::to_string(held) + ", its size says " + std::to_string(size));
}

// The sizes one item of a call gives for another: an escape's buffers, the
// colours of a realization, the mode record's private part.
bool CheckCall(const Call& call, ItemCheck& check) {
    const std::vector<Item>& a = call.arguments;
    switch (call.entry) {
        case 0: {
            if (a[0].kind != itemBytes) return true;
            const std::vector<uint8_t>& mode = a[0].bytes;
            if (mode.size() < sizeof(DEVMODEW))
                return check.Fail("its mode record holds " + std::to_string(mode.size()) + " bytes, less than a DEVMODEW");
            const size_t at = offsetof(DEVMODEW, dmDriverExtra);
            const size_t extra = mode[at] | mode[at + 1] << 8;
            return CheckSize(a, 0, sizeof(DEVMODEW) + extra, "its mode record (bytes)", check);
        }
        case 18:
        case 20: {
            const uint64_t count = U32At(a, 1);
            return CheckSize(a, 2, count < maxPaletteEntries ? count : maxPaletteEntries, "its colour list (entries)", check);
        }
        case 21: return CheckSize(a, 1, 1, "its contrast value (words)", check);
        case 14:
            if (a[0].words.size() > maxPaletteEntries)
                return check.Fail("its palette holds more than " + std::to_string(maxPaletteEntries) + " entries");
            return true;
        case 26:
            return CheckSize(a, 3, U32At(a, 2), "its input (bytes)", check) &&
                   CheckSize(a, 5, U32At(a, 4), "its output (bytes)", check);
        default: return true;
    }
}

bool CheckResult(const Call& call, ItemCheck& check) {
    const std::vector<Item>& o = call.outputs;
    switch (call.entry) {
        case 17:
            if (!o.empty() && o[0].bytes.size() > U32At(call.arguments, 0))
                return check.Fail("it hands back " + std::to_string(o[0].bytes.size()) + " bytes of modes into " +
                                  std::to_string(U32At(call.arguments, 0)));
            return true;
        case 19: return CheckSize(o, 0, 3, "its masks (words)", check);
        case 21: return CheckSize(o, 0, 1, "its contrast value (words)", check);
        case 26: return CheckSize(o, 0, U32At(call.arguments, 4), "its output (bytes)", check);
        default: return true;
    }
}

std::string MiB(uint64_t bytes) {
    std::ostringstream s;
    if (bytes >= 1024 * 1024) s << (bytes + 512 * 1024) / (1024 * 1024) << " MiB";
    else s << bytes << " bytes";
    return s.str();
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

ReadResult ReadTrace(const uint8_t* data, size_t size, Trace& trace) {
    trace = Trace{};
    ReadResult result;
    if (size < headerSize) {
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
        if (length > maxChunkPayload) {
            corrupt("a chunk claims " + std::to_string(length) + " bytes", at);
            break;
        }
        if (size - at - 8 < uint64_t{length} + 4) break;  // cut inside a chunk
        const uint8_t* payload = data + at + 8;
        Cursor tail(payload + length, 4);
        const uint32_t stored = tail.U32();
        const uint32_t computed = CheckUpdate(CheckUpdate(checkBasis, data + at, 8), payload, length);
        if (stored != computed) {
            corrupt("the check value of a chunk is wrong", at);
            break;
        }
        Cursor c(payload, length);
        bool good = true;
        ItemCheck check{trace.blobs, {}};
        std::string about;  // the call a malformed chunk belongs to
        if (tag == tagBlob) {
            const uint64_t hash = c.U64();
            const uint32_t n = c.U32();
            const uint8_t* bytes = c.Take(n);
            good = bytes && c.Left() == 0 && ContentHash(bytes, n) == hash;
            if (good) trace.blobs[hash].assign(bytes, bytes + n);
        } else if (tag == tagCall) {
            Call call;
            call.number = c.U32();
            call.entry = c.U32();
            call.depth = c.U32();
            const EntryLayout* layout = LayoutOf(call.entry);
            about = "call " + std::to_string(call.number) + " (" + TraceEntryName(call.entry) + ")";
            if (!c.Ok()) {
                good = false;
            } else if (call.number != (trace.calls.empty() ? 1 : trace.calls.back().number + 1)) {
                good = check.Fail("its number does not follow call " +
                                  std::to_string(trace.calls.empty() ? 0 : trace.calls.back().number));
            } else if (call.depth != open.size()) {
                good = check.Fail("its depth is " + std::to_string(call.depth) + ", the calls open are " +
                                  std::to_string(open.size()));
            } else if (!layout) {
                good = check.Fail("the entry is unknown");
            } else {
                good = ReadItems(c, call.arguments, layout->arguments, true, call.argumentsOmitted, check) &&
                       c.Left() == 0 && (call.argumentsOmitted || CheckCall(call, check));
            }
            if (good) {
                open.push_back(trace.calls.size());
                trace.calls.push_back(std::move(call));
            }
        } else if (tag == tagResult) {
            const uint32_t number = c.U32();
            about = "the result of call " + std::to_string(number);
            good = !open.empty() && trace.calls[open.back()].number == number;
            if (!good) {
                check.Fail(open.empty() ? "no call is open" : "call " + std::to_string(trace.calls[open.back()].number) +
                                                                  " is the one open");
            } else {
                Call& call = trace.calls[open.back()];
                about = "the result of call " + std::to_string(number) + " (" + TraceEntryName(call.entry) + ")";
                call.result = c.U32();
                good = ReadItems(c, call.outputs, LayoutOf(call.entry)->outputs, false, call.outputsOmitted, check) &&
                       c.Left() == 0 && (call.outputsOmitted || call.argumentsOmitted || CheckResult(call, check));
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
        } else if (tag == tagLoss) {
            Loss loss;
            loss.call = c.U32();
            loss.kind = c.U32();
            loss.detail = c.U32();
            const uint32_t next = (trace.calls.empty() ? 0 : trace.calls.back().number) + 1;
            good = c.Ok() && c.Left() == 0 && loss.kind > 0 && loss.kind < lossKindCount && loss.call <= next;
            if (good) trace.losses.push_back(loss);
        } else if (tag == tagSetup) {
            Setup& s = trace.setup;
            s.present = true;
            s.hasPath = c.U32() != 0;
            s.path = ReadWide(c);
            ReadList(c, c.Count(16), s.values, [&] {
                RegistryValueArg v;
                v.key = ReadWide(c);
                v.name = ReadWide(c);
                v.type = c.U32();
                v.value = c.U32();
                return v;
            });
            good = c.Ok() && c.Left() == 0;
            for (const RegistryValueArg& v : s.values)
                if (v.type != REG_DWORD && v.type != setupValueUnread) good = false;
        } else if (tag == tagEnd) {
            const uint32_t calls = c.U32();
            good = c.Ok() && open.empty() && calls == (trace.calls.empty() ? 0 : trace.calls.back().number);
            ended = good;
        }  // chunks of other tags are skipped: their check value held
        if (!good) {
            std::string what = about.empty() ? "a malformed chunk" : about + ": ";
            if (!about.empty()) what += check.problem.empty() ? "its record is malformed" : check.problem;
            corrupt(what, at);
            break;
        }
        at += 8 + size_t{length} + 4;
    }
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
    const uint32_t last = trace.calls.empty() ? 0 : trace.calls.back().number;
    std::vector<ScreenHash> kept;
    for (const ScreenHash& h : trace.hashes)
        if (h.afterCall <= last) kept.push_back(h);
    trace.hashes = std::move(kept);
    std::vector<Loss> losses;
    for (const Loss& loss : trace.losses)
        if (loss.call <= last) losses.push_back(loss);
    trace.losses = std::move(losses);
    if (result.status == ReadStatus::Truncated)
        result.message = "the trace is cut short" + Where(at) + "; it holds calls 1 to " + std::to_string(last);
    else if (ended && at < size && result.status == ReadStatus::Complete)
        result.message = "";  // bytes after the end record are ignored
    if (result.status == ReadStatus::Corrupt)
        result.message += "; calls 1 to " + std::to_string(last) + " before it are whole";
    if (result.status == ReadStatus::Complete) result.offset = at;
    return result;
}

std::string DescribeOmission(const Item& omitted) {
    if (omitted.value == omitTooLarge)
        return "its record, " + MiB(omitted.omittedBytes) + " or more, is larger than a call's record may be";
    if (omitted.value == omitNoMemory) return "the recorder had no memory to build its record";
    return "it was left out (reason " + std::to_string(omitted.value) + ")";
}

std::string DescribeLoss(const Loss& loss) {
    switch (loss.kind) {
        case lossDeviceBitmap:
            return "the recorder had no memory to keep track of device bitmap " + std::to_string(loss.detail) +
                   ", so later calls name it as a surface never announced";
        case lossPatternBrush:
            return "the recorder had no memory to keep track of pattern brush " + std::to_string(loss.detail) +
                   ", so later calls name it afresh, without its pattern";
        case lossXlatePalette:
            return std::string("the recorder had no memory for the ") + (loss.detail == 2 ? "destination" : "source") +
                   " palette of a translation, which was not kept";
        case lossPaletteEntries: return "the recorder had no memory for the palette's entries, which were not kept";
        case lossScreenHashes: return "the recorder could not map the frame buffer: the trace holds no screen hashes";
        case lossClipRects:
            return "the clip region's rectangles were kept only up to the first " + std::to_string(loss.detail);
        case lossPathRecords: return "the path's records were kept only up to the first " + std::to_string(loss.detail);
        default: return "something was lost (kind " + std::to_string(loss.kind) + ")";
    }
}

const RegistryValueArg* SetupValue(const Setup& setup, const std::u16string& name) {
    for (const RegistryValueArg& v : setup.values)
        if (v.name == name) return &v;
    return nullptr;
}

std::string DescribeCall(const Call& call) {
    std::ostringstream s;
    s << TraceEntryName(call.entry) << '(';
    if (call.argumentsOmitted) return s.str() + "its arguments were left out)";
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
            case itemOmitted: s << "left out"; break;
            default: s << '?'; break;
        }
    }
    s << ')';
    return s.str();
}

}  // namespace kdxtrace
