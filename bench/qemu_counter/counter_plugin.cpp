// A plugin for qemu's user-mode emulator that counts, for the program it
// runs, the instructions executed and the bytes loaded from and stored to one
// range of memory (the frame buffer), over windows the program marks
// (counter_protocol.h). It observes the machine code's own accesses: every
// load and store the emulated core makes, whatever routine makes it.
//
//   qemu-arm -plugin kdx-qemu-counter.so,out=FILE[,traffic=on] PROGRAM ...
//
// FILE receives one line per window, when the program ends it:
//   window N instructions I read R written W read_bytes RB written_bytes WB
//     most_reads MR most_writes MW outside_read OR outside_written OW
// (R and W: bytes of all accesses to the range; RB and WB: distinct bytes
// accessed; MR and MW: most accesses to any one byte; OR and OW: bytes
// accessed outside the window's allowed rectangles), and at the end
//   total instructions I
// Instructions are counted per translated block, its size added each time it
// starts (the same count as adding up qemu's exec log). Without traffic=on
// no memory callback is installed and the traffic fields are 0. The programs
// measured are single-threaded: the counts are not shared between threads.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/qemu_counter/counter_protocol.h"
#include "bench/qemu_counter/qemu_plugin_api.h"

extern "C" {
__attribute__((visibility("default"))) int qemu_plugin_version = 1;
__attribute__((visibility("default"))) int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t* info, int argc,
                                                                char** argv);
}

namespace {

using namespace kdxcounter;

struct Rectangle {
    uint32_t left, top, right, bottom;  // byte columns and rows; right and bottom exclusive
};

struct Counter {
    FILE* out = nullptr;
    bool traffic = false;
    uint64_t instructions = 0;  // added to by the translated code itself

    uint64_t base = 0, size = 0, stride = 0;
    std::vector<uint32_t> reads, writes;  // per byte of the range, in the open window
    std::vector<Rectangle> allowed;
    uint32_t pendingFrom = 0;

    bool open = false;
    uint64_t windowStart = 0;
    uint64_t outsideRead = 0, outsideWritten = 0;
};
Counter counter;

bool Allowed(uint64_t offset) {
    if (counter.allowed.empty() || counter.stride == 0) return true;
    const uint64_t row = offset / counter.stride, column = offset % counter.stride;
    for (const Rectangle& r : counter.allowed)
        if (row >= r.top && row < r.bottom && column >= r.left && column < r.right) return true;
    return false;
}

void OnMemory(unsigned int, qemu_plugin_meminfo_t info, uint64_t address, void*) {
    if (!counter.open) return;
    const uint64_t bytes = uint64_t{1} << qemu_plugin_mem_size_shift(info);
    if (address + bytes <= counter.base || address >= counter.base + counter.size) return;
    const bool store = qemu_plugin_mem_is_store(info);
    std::vector<uint32_t>& counts = store ? counter.writes : counter.reads;
    for (uint64_t a = address; a < address + bytes; ++a) {
        if (a < counter.base || a >= counter.base + counter.size) continue;
        const uint64_t offset = a - counter.base;
        ++counts[offset];
        if (!Allowed(offset)) ++(store ? counter.outsideWritten : counter.outsideRead);
    }
}

void OnTranslate(qemu_plugin_id_t, struct qemu_plugin_tb* block) {
    const size_t n = qemu_plugin_tb_n_insns(block);
    qemu_plugin_register_vcpu_tb_exec_inline(block, QEMU_PLUGIN_INLINE_ADD_U64, &counter.instructions, n);
    if (!counter.traffic) return;
    for (size_t i = 0; i < n; ++i)
        qemu_plugin_register_vcpu_mem_cb(qemu_plugin_tb_get_insn(block, i), OnMemory, QEMU_PLUGIN_CB_NO_REGS,
                                         QEMU_PLUGIN_MEM_RW, nullptr);
}

struct Tally {
    uint64_t total = 0, distinct = 0, most = 0;
};

Tally TallyOf(const std::vector<uint32_t>& counts) {
    Tally t;
    for (uint32_t c : counts) {
        t.total += c;
        t.distinct += c != 0;
        if (c > t.most) t.most = c;
    }
    return t;
}

void EndWindow(uint32_t number) {
    const uint64_t instructions = counter.instructions - counter.windowStart;
    const Tally read = TallyOf(counter.reads), written = TallyOf(counter.writes);
    if (counter.out) {
        std::fprintf(counter.out,
                     "window %" PRIu32 " instructions %" PRIu64 " read %" PRIu64 " written %" PRIu64
                     " read_bytes %" PRIu64 " written_bytes %" PRIu64 " most_reads %" PRIu64 " most_writes %" PRIu64
                     " outside_read %" PRIu64 " outside_written %" PRIu64 "\n",
                     number, instructions, read.total, written.total, read.distinct, written.distinct, read.most,
                     written.most, counter.outsideRead, counter.outsideWritten);
        std::fflush(counter.out);
    }
    counter.open = false;
    counter.allowed.clear();
}

void OnSyscall(qemu_plugin_id_t, unsigned int, int64_t number, uint64_t a1, uint64_t a2, uint64_t a3, uint64_t,
               uint64_t, uint64_t, uint64_t, uint64_t) {
    if (number != armLseek || static_cast<int32_t>(a1) != markerFile) return;
    const uint32_t value = static_cast<uint32_t>(a2);
    switch (static_cast<uint32_t>(a3)) {
        case rangeBase: counter.base = value; break;
        case rangeSize:
            counter.size = value;
            counter.reads.assign(value, 0);
            counter.writes.assign(value, 0);
            break;
        case rangeStride: counter.stride = value; break;
        case allowFrom: counter.pendingFrom = value; break;
        case allowTo:
            counter.allowed.push_back(
                Rectangle{counter.pendingFrom & 0xFFFF, counter.pendingFrom >> 16, value & 0xFFFF, value >> 16});
            break;
        case windowBegin:
            std::fill(counter.reads.begin(), counter.reads.end(), 0);
            std::fill(counter.writes.begin(), counter.writes.end(), 0);
            counter.outsideRead = counter.outsideWritten = 0;
            counter.windowStart = counter.instructions;
            counter.open = true;
            break;
        case windowEnd: EndWindow(value); break;
        default: break;
    }
}

void OnExit(qemu_plugin_id_t, void*) {
    if (!counter.out) return;
    std::fprintf(counter.out, "total instructions %" PRIu64 "\n", counter.instructions);
    std::fclose(counter.out);
    counter.out = nullptr;
}

}  // namespace

int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t* info, int argc, char** argv) {
    if (info->system_emulation) {
        std::fprintf(stderr, "kdx-qemu-counter: for the user-mode emulator only\n");
        return -1;
    }
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("out=", 0) == 0) {
            counter.out = std::fopen(argument.c_str() + 4, "w");
            if (!counter.out) {
                std::fprintf(stderr, "kdx-qemu-counter: cannot write %s\n", argument.c_str() + 4);
                return -1;
            }
        } else if (argument == "traffic=on") {
            counter.traffic = true;
        } else if (argument != "traffic=off") {
            std::fprintf(stderr, "kdx-qemu-counter: unknown argument %s (out=FILE, traffic=on|off)\n", argv[i]);
            return -1;
        }
    }
    if (!counter.out) {
        std::fprintf(stderr, "kdx-qemu-counter: out=FILE is needed\n");
        return -1;
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, OnTranslate);
    qemu_plugin_register_vcpu_syscall_cb(id, OnSyscall);
    qemu_plugin_register_atexit_cb(id, OnExit, nullptr);
    return 0;
}
