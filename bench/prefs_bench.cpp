// What a pickup's saved-game write costs the frame that makes it: the coin balance written as a
// coin is paid, with the commit made inside the write (as it was) and with the commit left to the
// store's writer thread (as now). Only the writing thread's time is measured; the commits happen on
// a real file in a temporary folder, synced as the game syncs them.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"

namespace {

void PickupWrite(benchmark::State& state, bool writerThread) {
    std::string pattern = (std::filesystem::temp_directory_path() / "offroad-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path folder = pattern;
    {
        engine::PreferenceStoreSettings settings;
        settings.writerThread = writerThread;
        engine::PreferenceStore store(settings);
        store.Open(folder / "saved_game.db");
        int score = 0;
        for (auto _ : state) {
            score += 100;
            store.SetInt("GameScore", score);
        }
        // After the loop the clock has stopped: the writer's draining is not the frame's.
        store.Close();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                mTimes[run.run_name.function_name] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Iteration && mTimes.count(run.run_name.function_name) == 0) {
                mTimes[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio() const {
        auto inside = mTimes.find("PickupWrite/commitInsideTheWrite");
        auto writer = mTimes.find("PickupWrite/writerThread");
        if (inside == mTimes.end() || writer == mTimes.end()) {
            return;
        }
        std::printf(
            "\nA pickup's write on the frame's thread: commit inside the write %.1f us, on the writer "
            "thread %.2f us: %.0fx less\n",
            inside->second, writer->second, inside->second / writer->second);
    }

private:
    std::map<std::string, double> mTimes;
};

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(false);
    benchmark::RegisterBenchmark("PickupWrite/commitInsideTheWrite", PickupWrite, false)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(200);
    benchmark::RegisterBenchmark("PickupWrite/writerThread", PickupWrite, true)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(200);
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    args.push_back(repetitions.data());
    args.push_back(aggregates.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    return 0;
}
