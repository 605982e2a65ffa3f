// The benchmark's summary table from given measurements: every time has its
// unit, every target bounds the ratio to a peer of the same run, and a
// filtered run shows the rows whose driver cases ran (or says none did).
#include "bench/summary_table.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kdxbench::Measured;
using kdxbench::Measurements;
using kdxbench::SummaryTable;

// A line of the table, split where two or more spaces run; `indented` for
// the rows that add a second peer to the row above.
struct TableLine {
    bool indented = false;
    std::vector<std::string> cells;
};

std::vector<TableLine> DataLines(const std::string& table) {
    std::istringstream in(table);
    std::vector<TableLine> lines;
    bool pastHeader = false;
    for (std::string text; std::getline(in, text);) {
        if (text.rfind("work ", 0) == 0) {
            pastHeader = true;
            continue;
        }
        if (!pastHeader || text.empty() || text[0] == '(') continue;
        TableLine line;
        line.indented = text.rfind("  ", 0) == 0;
        const std::regex gap(" {2,}");
        const std::string trimmed = text.substr(text.find_first_not_of(' '));
        for (auto it = std::sregex_token_iterator(trimmed.begin(), trimmed.end(), gap, -1);
             it != std::sregex_token_iterator(); ++it)
            line.cells.push_back(*it);
        lines.push_back(line);
    }
    return lines;
}

// Columns of a data line.
enum Column { Work, DriverTime, Peer, PeerTime, Unit, Ratio, Target, Holds };

// Every case the table names, each with its own time per unit, so that no
// two ratios coincide.
Measurements EveryCase() {
    const char* names[] = {
        "driver/fill", "driver/scroll", "driver/copy", "driver/text1", "driver/text4", "driver/stretch",
        "driver/rop3_B8", "driver/rop3_E2", "driver/rop3_96", "driver/rop3_all", "driver/segments",
        "driver/fill_star5", "driver/fill_poly50", "driver/fill_star1000", "driver/copy8x8_clip10",
        "driver/copy8x8", "peer/memset", "peer/pixman_fill", "peer/memmove_rows", "peer/memcpy", "peer/pixman_blt",
        "peer/pixman_over_a1", "peer/pixman_over_a8", "peer/pixman_scale_nearest", "peer/minterm_B8",
        "peer/minterm_E2", "peer/minterm_96", "peer/bitwise_96", "peer/minterm_all", "peer/bresenham",
        "peer/edges_star5", "peer/edges_poly50", "peer/edges_star1000"};
    Measurements measured;
    double time = 1000;
    for (const char* name : names) measured[name] = Measured{time += 137, 100};
    return measured;
}

double Cell(const TableLine& line, Column column) { return std::stod(line.cells.at(column)); }

TEST(SummaryTable, EveryTimeHasItsUnitAndEveryTargetIsARatio) {
    const std::vector<TableLine> lines = DataLines(SummaryTable(EveryCase()));
    ASSERT_GE(lines.size(), 16u);
    for (const TableLine& line : lines) {
        SCOPED_TRACE(line.cells.at(Work));
        ASSERT_GE(line.cells.size(), size_t{Target + 1});
        EXPECT_TRUE(std::regex_match(line.cells[Unit], std::regex("(ns|ms)/[a-z0-9 ]+"))) << line.cells[Unit];
        EXPECT_TRUE(line.cells[Target] == "-" || std::regex_match(line.cells[Target], std::regex("<= [0-9.]+x")))
            << line.cells[Target];
        // The ratio shown is the driver's time over the peer's shown.
        EXPECT_NEAR(std::stod(line.cells[Ratio]), Cell(line, DriverTime) / Cell(line, PeerTime), 0.006);
        const bool hasTarget = line.cells[Target] != "-";
        EXPECT_EQ(line.cells.size(), static_cast<size_t>(hasTarget ? Holds + 1 : Target + 1));
        if (hasTarget) {
            const double limit = std::stod(line.cells[Target].substr(3));
            EXPECT_EQ(line.cells[Holds], std::stod(line.cells[Ratio]) <= limit ? "yes" : "NO");
        }
    }
}

// A row holds when the driver's time is at most the limit times the peer's,
// whatever the times themselves are: the ROP3 rows are held to the 64-bit
// minterm loop of the same run, not to a time of their own.
TEST(SummaryTable, TargetsHoldUpToTheirRatio) {
    struct Case {
        const char* driver;
        const char* peer;
        double driverTime;  // ns per iteration, 100 units
        double peerTime;
        const char* work;
        const char* holds;
    };
    const Case cases[] = {
        {"driver/fill", "peer/memset", 300, 200, "full-screen solid fill (PATCOPY)", "yes"},
        {"driver/fill", "peer/memset", 302, 200, "full-screen solid fill (PATCOPY)", "NO"},
        {"driver/rop3_B8", "peer/minterm_B8", 200, 400, "ROP3 0xB8, pattern and source", "yes"},
        {"driver/rop3_B8", "peer/minterm_B8", 100, 100, "ROP3 0xB8, pattern and source", "NO"},
        {"driver/rop3_96", "peer/minterm_96", 360, 400, "ROP3 0x96, pattern and source", "yes"},
        {"driver/rop3_96", "peer/minterm_96", 90, 96, "ROP3 0x96, pattern and source", "NO"},
        {"driver/rop3_all", "peer/minterm_all", 2000, 2500, "all 256 ROP3s, mean", "yes"},
        {"driver/rop3_all", "peer/minterm_all", 50, 50, "all 256 ROP3s, mean", "NO"},
        {"driver/text1", "peer/pixman_over_a1", 25, 100, "1-bit text, ROP4 0xAAF0", "yes"},
        {"driver/text1", "peer/pixman_over_a1", 26, 100, "1-bit text, ROP4 0xAAF0", "NO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + std::to_string(c.driverTime));
        const Measurements measured{{c.driver, Measured{c.driverTime, 100}}, {c.peer, Measured{c.peerTime, 100}}};
        const std::vector<TableLine> lines = DataLines(SummaryTable(measured));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].cells.at(Work), c.work);
        ASSERT_EQ(lines[0].cells.size(), size_t{Holds + 1});
        EXPECT_EQ(lines[0].cells[Holds], c.holds);
    }
}

// The segments row gives milliseconds per iteration of 10000 segments, the
// others nanoseconds per unit.
TEST(SummaryTable, TimesInTheirRowsUnit) {
    const Measurements measured{{"driver/segments", Measured{2.5e6, 10000}}, {"peer/bresenham", Measured{2e6, 10000}},
                                {"driver/fill", Measured{1536, 76800}}, {"peer/memset", Measured{768, 76800}}};
    size_t checked = 0;
    for (const TableLine& line : DataLines(SummaryTable(measured))) {
        SCOPED_TRACE(line.cells.at(Work));
        const bool segments = line.cells[Unit].rfind("ms/", 0) == 0;
        EXPECT_DOUBLE_EQ(Cell(line, DriverTime), segments ? 2.5 : 0.02);
        if (line.cells[PeerTime] == "not run") continue;  // pixman_fill, the fill's second peer
        EXPECT_DOUBLE_EQ(Cell(line, PeerTime), segments ? 2.0 : 0.01);
        ++checked;
    }
    EXPECT_EQ(checked, 2u);
}

// What a filtered run prints: the rows whose driver case ran, those whose
// peer did not run without a ratio and the peers named; or a line saying
// that no row's driver case ran.
TEST(SummaryTable, FilteredRunsShowTheRowsTheyRan) {
    struct Case {
        std::vector<const char*> ran;
        std::vector<const char*> rows;  // work, in order
        std::vector<const char*> peersNotRun;
    };
    const Case cases[] = {
        {{"driver/text1", "driver/text4"},
         {"1-bit text, ROP4 0xAAF0", "4-bit antialiased text"},
         {"peer/pixman_over_a1", "peer/pixman_over_a8"}},
        {{"driver/text1", "driver/text4", "peer/pixman_over_a1", "peer/pixman_over_a8"},
         {"1-bit text, ROP4 0xAAF0", "4-bit antialiased text"},
         {}},
        {{"driver/fill_star5", "peer/edges_star5"}, {"5-point star", "5-point star"}, {"driver/fill"}},
        {{"driver/fill", "peer/pixman_fill", "peer/memset"},
         {"full-screen solid fill (PATCOPY)", "the same"},
         {}},
        {{"peer/memset", "peer/pixman_fill"}, {}, {}},
        {{"copy16/fast", "copy16/generic"}, {}, {}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        Measurements measured;
        std::string ran;
        for (const char* name : c.ran) {
            measured[name] = Measured{1000, 100};
            ran += std::string(name) + " ";
        }
        SCOPED_TRACE(ran);
        const std::string table = SummaryTable(measured);
        const std::vector<TableLine> lines = DataLines(table);
        ASSERT_EQ(lines.size(), c.rows.size()) << table;
        EXPECT_EQ(table.find("No summary") != std::string::npos, c.rows.empty()) << table;
        std::set<std::string> notRunShown;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].cells.at(Work), c.rows[i]);
            ASSERT_GE(lines[i].cells.size(), size_t{Target + 1});
            if (lines[i].cells[PeerTime] == "not run") {
                EXPECT_EQ(lines[i].cells[Ratio], "-");
                EXPECT_EQ(lines[i].cells.size(), size_t{Target + 1}) << "a row without a ratio cannot hold";
                notRunShown.insert(lines[i].cells[Peer]);
            }
        }
        EXPECT_EQ(notRunShown.size(), c.peersNotRun.size());
        const size_t note = table.find("(not run, so without a ratio: ");
        EXPECT_EQ(note != std::string::npos, !c.peersNotRun.empty()) << table;
        for (const char* peer : c.peersNotRun) EXPECT_NE(table.find(peer, note), std::string::npos) << peer;
    }
}

}  // namespace
