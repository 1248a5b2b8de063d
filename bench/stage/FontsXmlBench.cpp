// Cost of a fonts directory's lookup when its fonts.xml is far larger than a font list can be:
// a sparse file of 1 GB (it takes no disk space), read as a phone's /system/etc/fonts.xml would
// be. Prints the time to make the lookup and the process's peak resident memory after it.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "stage/render/fonts/fontsxml/FontsXmlLookup.h"

namespace {

double g_seconds = 0;
long g_peakMb = 0;

void BM_HugeFontsXml(benchmark::State& state) {
    char dir[] = "/tmp/fontsxml-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string xml = std::string(dir) + "/fonts.xml";
    std::ofstream(xml) << "<familyset><!-- ";
    std::filesystem::resize_file(xml, 1ULL << 30);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        stage::FontsXmlLookup lookup(dir);
        benchmark::DoNotOptimize(&lookup);
        g_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    g_peakMb = u.ru_maxrss / 1024;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

BENCHMARK(BM_HugeFontsXml)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\na fonts.xml of 1 GB: lookup made in %.1f ms, peak resident memory %ld MB\n", g_seconds * 1e3,
                g_peakMb);
    return 0;
}
