// A camera open against a "UserKeys.ini" near its 16 MB size cap: the
// store reads the file, then the open's size presets look up the model key
// and its 100 "Size_nn" keys (the model's sections last, after thousands of
// other keys). The reference reads the same file plainly, line by line.
//   BENCH keystore_open ours_ms=<x> ref_ms=<y> ratio=<x/y>
#include <benchmark/benchmark.h>

#include "app/ModelSettings.h"
#include "app/SizePresets.h"
#include "bench/BenchFiles.h"
#include "camera/CameraContext.h"
#include "platform/AtomicFile.h"
#include "platform/KeyStore.h"
#include "platform/WideText.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBenchKind = 50;
constexpr size_t kFileBytes = kMaxSettingsFileBytes - (64u << 10);

std::string Row(const char* format, int a, unsigned b)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Filler keys up to the size, then the model's key and its 100 presets.
std::string MakeUserKeys()
{
    const std::string model = ToUtf8(ModelSettingsKey(kBenchKind));
    std::string tail = "[" + model + "]\r\nSize=dword:00000063\r\n";
    for (int i = 0; i < SIZEPRESET_MAX; ++i) {
        tail += "[" + model + Row("\\Size_%02d]\r\n", i, 0);
        for (const char* name : {"TH", "TV", "EH", "EV", "EHS", "EVS", "Buf"})
            tail += std::string(name) + Row("=dword:%08x\r\n", 640 + i, 0);
    }
    std::string text;
    text.reserve(kFileBytes);
    for (int key = 0; text.size() + tail.size() + 512 < kFileBytes; ++key) {
        text += Row("[Software\\Zorvik\\ZorMeasure\\Other\\Key%06d]\r\n", key, 0);
        for (int value = 0; value < 8; ++value)
            text += Row("Value%d=dword:%08x\r\n", value, unsigned(key));
    }
    return text + tail;
}

struct CUserKeysFile {
    CUserKeysFile() : m_Folder("/tmp", "zm-keystore-bench-"), m_Path(m_Folder.Path() + "/UserKeys.ini")
    {
        std::ofstream(m_Path, std::ios::binary) << MakeUserKeys();
    }
    CBenchFolder m_Folder;
    std::string m_Path;
};

const CUserKeysFile& UserKeys()
{
    static const CUserKeysFile file;
    return file;
}

void BM_keystore_open_ours(benchmark::State& state)
{
    const std::string& path = UserKeys().m_Path;
    CCameraContext camera;
    camera.m_Kind = camera.m_Type = kBenchKind;
    for (auto _ : state) {
        CKeyStore store(path);
        SIZEPRESETS table;
        LoadSizePresets(store, camera, PRESETRULES::Dialog, table);
        if (table.Count != SIZEPRESET_MAX || table.Presets[99].EH != 640 + 99)
            state.SkipWithError("the presets were not read");
    }
}

void BM_keystore_open_ref(benchmark::State& state)
{
    const std::string& path = UserKeys().m_Path;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(std::move(line));
        benchmark::DoNotOptimize(lines.data());
    }
}

BENCHMARK(BM_keystore_open_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_keystore_open_ref)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
