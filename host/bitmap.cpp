#include "host/bitmap.h"

#include <cstring>

#include "host/object_registry.h"
#include "host/unique_ids.h"

namespace kdxhost {

namespace {

// Larger bitmaps are refused (no pixel memory); nothing in the system needs
// them and the sizes stay far from any overflow.
constexpr int64_t maxPixelBytes = int64_t{1} << 28;

constexpr USHORT BMF_TOPDOWN = 0x0001;

}  // namespace

Bitmap::Bitmap(int32_t width, int32_t height, ULONG formatCode, bool bottomUp) : surface_{}, bottomUp_(bottomUp) {
    surface_.hsurf = reinterpret_cast<HSURF>(NewHandleValue());
    surface_.sizlBitmap = SIZEL{width, height};
    surface_.iUniq = NewUniq();
    surface_.iBitmapFormat = formatCode;
    surface_.iType = STYPE_BITMAP;
    surface_.fjBitmap = bottomUp ? 0 : BMF_TOPDOWN;

    const int64_t bpp = BitsPerPixelOfFormat(formatCode);
    int64_t stride = 0, bytes = 0;
    if (width > 0 && height > 0 && bpp > 0) {
        stride = (static_cast<int64_t>(width) * bpp + 31) / 32 * 4;
        bytes = stride * height;
        if (bytes > maxPixelBytes) stride = bytes = 0;
    }
    stride_ = static_cast<int32_t>(stride);

    // A guard band of at least one row on each side, so that a row written
    // one too far above or below lands in it; a multiple of 16 keeps the
    // pixel memory aligned as the allocation is.
    margin_ = static_cast<size_t>(stride > 64 ? (stride + 15) / 16 * 16 : 64);
    storage_.resize(margin_ * 2 + static_cast<size_t>(bytes));
    for (size_t i = 0; i < storage_.size(); ++i) storage_[i] = GuardByte(i);

    uint8_t* bits = storage_.data() + margin_;
    surface_.pvBits = bits;
    surface_.cjBits = static_cast<ULONG>(bytes);
    surface_.lDelta = static_cast<LONG>(bottomUp ? -stride : stride);
    surface_.pvScan0 = (bottomUp && bytes > 0) ? bits + (bytes - stride) : bits;

    // Pixels start at 0; row padding keeps the guard pattern.
    if (bytes > 0 && !IsRunLengthFormat(formatCode)) {
        const PixelView view = Pixels();
        view.Fill(0);
    } else if (bytes > 0) {
        std::memset(bits, 0, static_cast<size_t>(bytes));
    }

    RegisterRecord(&surface_, RecordKind::Surface, this);
}

Bitmap::~Bitmap() { UnregisterRecord(&surface_); }

PixelView Bitmap::Pixels() const {
    PixelView view;
    if (surface_.cjBits == 0 || IsRunLengthFormat(surface_.iBitmapFormat)) return view;
    view.scan0 = static_cast<uint8_t*>(surface_.pvScan0);
    view.delta = surface_.lDelta;
    view.width = Width();
    view.height = Height();
    view.bitsPerPixel = BitsPerPixel();
    return view;
}

uint8_t* Bitmap::Row(int32_t y) const {
    if (surface_.cjBits == 0 || y < 0 || y >= Height()) return nullptr;
    return static_cast<uint8_t*>(surface_.pvScan0) + static_cast<intptr_t>(y) * surface_.lDelta;
}

bool Bitmap::GuardsIntact() const {
    const size_t after = margin_ + surface_.cjBits;
    for (size_t i = 0; i < margin_; ++i)
        if (storage_[i] != GuardByte(i)) return false;
    for (size_t i = after; i < storage_.size(); ++i)
        if (storage_[i] != GuardByte(i)) return false;
    return true;
}

bool Bitmap::PaddingIntact() const {
    if (surface_.cjBits == 0 || IsRunLengthFormat(surface_.iBitmapFormat)) return true;
    const int64_t usedBits = static_cast<int64_t>(Width()) * BitsPerPixel();
    for (int32_t row = 0; row < Height(); ++row) {
        const size_t start = margin_ + static_cast<size_t>(row) * static_cast<size_t>(stride_);
        for (int64_t bit = usedBits; bit < int64_t{stride_} * 8;) {
            const size_t i = start + static_cast<size_t>(bit >> 3);
            // Within a byte the first pixel holds the most significant bits,
            // so the padding of a partly used byte is its low bits.
            const unsigned firstBit = static_cast<unsigned>(bit & 7);
            const uint8_t mask = static_cast<uint8_t>(0xFFu >> firstBit);
            if ((storage_[i] ^ GuardByte(i)) & mask) return false;
            bit += 8 - firstBit;
        }
    }
    return true;
}

void Bitmap::SetDevice(DHPDEV device) {
    surface_.dhpdev = device;
    followsDevice_ = false;
}

}  // namespace kdxhost
