// SPDX-License-Identifier: GPL-3.0-or-later
// mailbox-bench: the core's phases on one mailbox, in bytes of mailbox per second.
//   mailbox-bench [--mailbox=FILE | --mailbox-size=SIZE] [Google Benchmark flags]
// Without --mailbox a mailbox of --mailbox-size bytes (default 256M; K, M, G suffixes) is
// generated into a temporary directory and removed at the end. The removal runs on a synced
// copy made outside the timing; its own fsyncs are timed.

#include "BenchMailbox.h"
#include "HeadlessControls.h"
#include "mailbox/commands/Removal.h"
#include "mailbox/commands/Scan.h"
#include "mailbox/lines/LineSource.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// Each iteration opens the mailbox afresh and counts its lines, so the opening and the whole
// counting pass are timed. The bytes processed are iterations times the mailbox size, so the rate
// reads as mailbox bytes per second.
void countLines(benchmark::State& state, const BenchMailbox& mailbox)
{
    // Locating runs once, before the loop, so it stays out of every iteration's time.
    const mailbox::MailboxFile located = mailbox::locateMailbox(mailbox.path());
    for (auto _ : state) {
        mailbox::InputFile file(located);
        mailbox::LineSource lines(file);
        benchmark::DoNotOptimize(lines.count());
    }
    state.SetBytesProcessed(state.iterations() * mailbox.bytes());
}

void splitLines(benchmark::State& state, const BenchMailbox& mailbox)
{
    const mailbox::MailboxFile located = mailbox::locateMailbox(mailbox.path());
    for (auto _ : state) {
        // Building the file and the line source is paused out of the timing, so only the splitting
        // into pieces is measured here.
        state.PauseTiming();
        mailbox::InputFile file(located);
        mailbox::LineSource lines(file); // the counting pass, timed by BM_LineCount
        state.ResumeTiming();
        mailbox::LinePiece piece;
        std::size_t bytes = 0;
        // Summing the piece sizes, and passing the sum to DoNotOptimize, keeps the splitting loop
        // from being optimised away.
        while (lines.next(piece))
            bytes += piece.bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * mailbox.bytes());
}

void scan(benchmark::State& state, const BenchMailbox& mailbox)
{
    HeadlessControls controls;
    // One table, made before the loop, is reused by every scan.
    const auto table = std::make_unique<mailbox::Table>();
    for (auto _ : state) {
        // Clearing the repaints each iteration keeps them from piling up across iterations.
        controls.repaints.clear();
        mailbox::scan(mailbox.path(), controls, *table);
    }
    state.SetBytesProcessed(state.iterations() * mailbox.bytes());
    // The message count is the item count left by the last scan.
    state.counters["messages"] = static_cast<double>(controls.itemCount());
}

void removal(benchmark::State& state, const BenchMailbox& mailbox)
{
    // The argument comes from Arg(1) and Arg(0): 1 checks every message and 0 checks none.
    const bool everyMessageChecked = state.range(0) != 0;
    HeadlessControls controls;
    const auto table = std::make_unique<mailbox::Table>();
    // One scan, before the loop and outside the timing, fills the items and the table that every
    // removal then uses.
    mailbox::scan(mailbox.path(), controls, *table);
    for (auto& item : controls.items)
        item.checked = everyMessageChecked;
    for (auto _ : state) {
        state.PauseTiming();
        // The copy is refreshed with the timing paused, so each removal starts from the same copy.
        mailbox.refreshCopy();
        controls.repaints.clear();
        state.ResumeTiming();
        mailbox::removeAttachments(mailbox.copyPath(), controls, *table, controls.marks(), {});
    }
    state.SetBytesProcessed(state.iterations() * mailbox.bytes());
}

// Parses a byte count with an optional single K, M or G suffix, each a power of 1024. For example,
// "64K" gives 64 << 10 = 65536, and "2G" gives 2 << 30. Empty text, a sign, an out-of-range number
// or any other suffix gives nullopt.
std::optional<std::uint64_t> parseSize(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return std::nullopt;
    const std::string_view suffix(end, static_cast<std::size_t>(text.data() + text.size() - end));
    if (suffix.empty())
        return value;
    const std::size_t power = std::string_view("KMG").find(suffix);
    // The size check matters because find also matches a longer suffix: "KM" is found at 0 but is
    // rejected here.
    if (suffix.size() != 1 || power == std::string_view::npos)
        return std::nullopt;
    return value << (10 * (power + 1));
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<std::filesystem::path> existing;
    // Default of 256 << 20 = 268435456 bytes.
    std::uint64_t size = std::uint64_t{256} << 20;
    // Only the arguments this program does not take are passed on to Google Benchmark, with
    // argv[0] kept first.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with("--mailbox=")) {
            // Here 10 is the length of "--mailbox=".
            existing = std::filesystem::path(std::string(argument.substr(10)));
        } else if (argument.starts_with("--mailbox-size=")) {
            // Here 15 is the length of "--mailbox-size=".
            const auto parsed = parseSize(argument.substr(15));
            if (!parsed) {
                std::fprintf(stderr, "mailbox-bench: bad size %s\n", argv[i]);
                return 2;
            }
            size = *parsed;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    // Initialize removes the flags it knows and lowers the count, so any argument left after it is
    // reported, and the program exits with 2.
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 2;

    // The mailbox lives until main returns, which covers every run, because the benchmarks hold
    // only a reference to it.
    const auto mailbox = existing ? std::make_unique<BenchMailbox>(*existing) : std::make_unique<BenchMailbox>(size);
    benchmark::AddCustomContext("mailbox", mailbox->path().native());
    benchmark::AddCustomContext("mailbox_bytes", std::to_string(mailbox->bytes()));

    // Real time: the phases wait for the disk, which CPU time does not show.
    benchmark::RegisterBenchmark("BM_LineCount", countLines, std::cref(*mailbox))
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LineSplit", splitLines, std::cref(*mailbox))
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Scan", scan, std::cref(*mailbox))->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Removal", removal, std::cref(*mailbox))
        ->ArgName("every_message_checked")
        ->Arg(1)
        ->Arg(0)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
