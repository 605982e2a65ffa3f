#include "bench/summary_table.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace kdxbench {

namespace {

// One line of the table. The driver's time over the peer's must not exceed
// `limit`; a row without a limit is shown for information. Both times are in
// `unit`: nanoseconds per work unit, or milliseconds per iteration.
struct Row {
    const char* work;
    const char* driver;
    const char* peer;
    const char* peerLabel;
    const char* unit;
    bool perIteration;
    double limit;  // 0: no target
};

// The ROP3 rows were first held to 1.5 ns per pixel on the workstation, where
// the 64-bit minterm loop over the same operands took about 1.7 ns: 0.9 of
// that loop is the same bound, as a ratio the machine's load does not move.
constexpr double rop3Limit = 0.9;

constexpr Row rows[] = {
    {"full-screen solid fill (PATCOPY)", "driver/fill", "peer/memset", "memset", "ns/px", false, 1.5},
    {"  the same", "driver/fill", "peer/pixman_fill", "pixman_fill", "ns/px", false, 0},
    {"one-row scroll, screen to screen", "driver/scroll", "peer/memmove_rows", "memmove per row", "ns/px", false, 1.1},
    {"16-bpp bitmap to screen copy", "driver/copy", "peer/memcpy", "memcpy", "ns/px", false, 1.1},
    {"  the same", "driver/copy", "peer/pixman_blt", "pixman_blt", "ns/px", false, 0},
    {"1-bit text, ROP4 0xAAF0", "driver/text1", "peer/pixman_over_a1", "pixman OVER a1", "ns/px", false, 0.25},
    {"4-bit antialiased text", "driver/text4", "peer/pixman_over_a8", "pixman OVER a8", "ns/px", false, 0.8},
    {"stretch 160x120 -> 320x240 SRCCOPY", "driver/stretch", "peer/pixman_scale_nearest", "pixman nearest", "ns/px",
     false, 1.5},
    {"ROP3 0xB8, pattern and source", "driver/rop3_B8", "peer/minterm_B8", "64-bit minterms", "ns/px", false,
     rop3Limit},
    {"ROP3 0xE2, pattern and source", "driver/rop3_E2", "peer/minterm_E2", "64-bit minterms", "ns/px", false,
     rop3Limit},
    {"ROP3 0x96, pattern and source", "driver/rop3_96", "peer/minterm_96", "64-bit minterms", "ns/px", false,
     rop3Limit},
    {"  the same", "driver/rop3_96", "peer/bitwise_96", "bit by bit", "ns/px", false, 0},
    {"all 256 ROP3s, mean", "driver/rop3_all", "peer/minterm_all", "64-bit minterms", "ns/px", false, rop3Limit},
    {"10000 random segments", "driver/segments", "peer/bresenham", "integer Bresenham", "ms/10000 seg", true, 1.2},
    {"5-point star", "driver/fill_star5", "driver/fill", "screen fill per px", "ns/filled px", false, 1.5},
    {"50-vertex polygon", "driver/fill_poly50", "driver/fill", "screen fill per px", "ns/filled px", false, 1.5},
    {"1000-vertex star", "driver/fill_star1000", "peer/edges_star1000", "all edges per row", "ns/filled px", false,
     0.5},
    {"  5-point star", "driver/fill_star5", "peer/edges_star5", "all edges per row", "ns/filled px", false, 0},
    {"  50-vertex polygon", "driver/fill_poly50", "peer/edges_poly50", "all edges per row", "ns/filled px", false, 0},
    {"8x8 copy, 10-rectangle clip", "driver/copy8x8_clip10", "driver/copy8x8", "8x8 copy, no clip", "ns/call", false,
     0},
};

// printf into a string, without the spaces that padding leaves at the end.
std::string Line(const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::string line(text);
    line.erase(line.find_last_not_of(' ') + 1);
    return line + "\n";
}

std::string Number(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

double Scaled(const Row& row, const Measured& m) {
    return row.perIteration ? m.nanosecondsPerIteration / 1e6 : m.nanosecondsPerIteration / m.units;
}

}  // namespace

std::string SummaryTable(const Measurements& measured) {
    // Columns are at least two spaces apart, so a reader (or a test) can
    // split a line where the spaces run two or more.
    constexpr const char* format = "%-36s  %10s  %-20s  %10s  %-12s  %7s  %9s  %s";
    std::string table = "\n" + Line(format, "work", "driver", "peer", "peer time", "unit", "ratio", "target", "holds");
    std::vector<std::string> peersNotRun;
    size_t shown = 0;
    for (const Row& row : rows) {
        const auto driver = measured.find(row.driver);
        if (driver == measured.end()) continue;
        ++shown;
        const double driverTime = Scaled(row, driver->second);
        const std::string target = row.limit > 0 ? Number("<= %.2fx", row.limit) : "-";
        const auto peer = measured.find(row.peer);
        if (peer == measured.end()) {
            bool listed = false;
            for (const std::string& name : peersNotRun) listed = listed || name == row.peer;
            if (!listed) peersNotRun.push_back(row.peer);
            table += Line(format, row.work, Number("%.4f", driverTime).c_str(), row.peerLabel, "not run", row.unit,
                          "-", target.c_str(), "");
            continue;
        }
        const double peerTime = Scaled(row, peer->second);
        const double ratio = driverTime / peerTime;
        const char* holds = row.limit > 0 ? (ratio <= row.limit ? "yes" : "NO") : "";
        table += Line(format, row.work, Number("%.4f", driverTime).c_str(), row.peerLabel,
                      Number("%.4f", peerTime).c_str(), row.unit, Number("%.2fx", ratio).c_str(), target.c_str(),
                      holds);
    }
    if (shown == 0)
        return "\nNo summary: none of the cases run has a row in the table, which sets the driver/ cases against "
               "their peers.\n";
    table += "(ratio: the driver's time over its peer's, both from this run; a target is the most the ratio may be)\n";
    if (!peersNotRun.empty()) {
        std::string names;
        for (const std::string& name : peersNotRun) names += (names.empty() ? "" : ", ") + name;
        table += "(not run, so without a ratio: " + names + "; a filter that also matches them gives the ratios)\n";
    }
    return table;
}

}  // namespace kdxbench
