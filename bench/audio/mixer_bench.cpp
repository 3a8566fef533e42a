// What the wave player costs: mixing with many clips sounding, as a share of one core per
// second of audio, and converting music to the output rate when the player is built.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/wave_player.h"

namespace {

using platform::WaveData;
using platform::WaveList;
using platform::WavePlayer;

// A few seconds of a tone at `rate`, mono or stereo.
WaveData Tone(int channels, int rate, double seconds, double frequency) {
  WaveData data{{channels, rate, 16}, {}};
  const int frames = static_cast<int>(seconds * rate);
  for (int i = 0; i < frames; ++i) {
    const float s =
        static_cast<float>(0.2 * std::sin(2.0 * std::numbers::pi * frequency * i / rate));
    for (int c = 0; c < channels; ++c) data.samples.push_back(s);
  }
  return data;
}

// Clips like the game's: two stereo music loops and mono effects at the catalogue's rates.
WaveList MakeWaves(int count) {
  const int rates[] = {44100, 22050, 11025, 16000, 20338, 48000};
  WaveList waves;
  for (int i = 0; i < count; ++i) {
    const bool music = i < 2;
    (void)waves.Add(
        "clip" + std::to_string(i),
        Tone(music ? 2 : 1, music ? 44100 : rates[i % 6], music ? 5.0 : 2.0, 200.0 + 37 * i),
        /*looped=*/true);
  }
  return waves;
}

void BM_Mix(benchmark::State& state) {
  const int sounding = static_cast<int>(state.range(0));
  const WaveList waves = MakeWaves(sounding);
  WavePlayer player(waves);
  for (int i = 0; i < sounding; ++i) player.Play(i);
  constexpr int kBlock = WavePlayer::kDeviceFrames;
  std::vector<float> out(kBlock * 2);
  for (auto _ : state) {
    player.Mix(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // CPU seconds per second of audio, in percent of one core.
  const double audio_seconds = static_cast<double>(state.iterations()) * kBlock / WavePlayer::kRate;
  state.counters["core_percent"] = benchmark::Counter(
      audio_seconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix)->Arg(1)->Arg(16)->Arg(64);

void BM_ConvertMusic(benchmark::State& state) {
  // Ten seconds of 44100 Hz stereo music, converted to 48000 Hz when the player is built.
  WaveList waves;
  (void)waves.Add("music", Tone(2, 44100, 10.0, 440.0), true);
  for (auto _ : state) {
    WavePlayer player(waves);
    benchmark::DoNotOptimize(player.Clips().Get(0).frames);
  }
  state.counters["ms_per_music_second"] = benchmark::Counter(
      10.0 / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConvertMusic)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
