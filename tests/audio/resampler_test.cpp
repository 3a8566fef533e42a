#include "platform/audio/resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "signal.h"

namespace {

using platform::Resample;
using signal_check::Amplitude;
using signal_check::Sine;
using signal_check::ZeroCrossingFrequency;

constexpr int kOut = 48000;

class ResampleFromRate : public ::testing::TestWithParam<int> {};

TEST_P(ResampleFromRate, KeepsDurationAndPitch) {
  const int rate = GetParam();
  const int frames = rate / 2 + 7;  // half a second, not a whole number of output frames
  const std::vector<float> in = Sine(441.0, rate, frames, 0.5);

  const std::vector<float> out = Resample(in, 1, rate, kOut, false);
  const long long expected = (static_cast<long long>(frames) * kOut + rate - 1) / rate;
  EXPECT_EQ(static_cast<long long>(out.size()), expected);
  EXPECT_NEAR(ZeroCrossingFrequency(out, kOut), 441.0, 0.05);

  // Level is kept away from the clip's ends.
  const std::vector<float> middle(out.begin() + 2000, out.end() - 2000);
  EXPECT_NEAR(Amplitude(middle, 441.0, kOut), 0.5, 0.005);
}

TEST_P(ResampleFromRate, LoopedClipHasNoSeam) {
  const int rate = GetParam();
  // 44 whole periods, so the source loops seamlessly; the result must too.
  const int frames = rate / 10;
  const double periods = 44.0;
  const std::vector<float> in = Sine(periods * rate / frames, rate, frames, 0.8);

  const std::vector<float> out = Resample(in, 1, rate, kOut, true);
  const long long expected = std::llround(static_cast<double>(frames) * kOut / rate);
  ASSERT_EQ(static_cast<long long>(out.size()), expected);
  // Every output frame, including both ends, lies on the ideal periodic sine.
  double worst = 0.0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const double ideal =
        0.8 * std::sin(2.0 * std::numbers::pi * periods * static_cast<double>(k) / out.size());
    worst = std::max(worst, std::abs(out[k] - ideal));
  }
  EXPECT_LT(worst, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(CatalogueRates, ResampleFromRate,
                         ::testing::Values(11025, 16000, 20338, 22050, 44100));

TEST(Resample, ImpulseArrivesOnTimeWithoutDelay) {
  std::vector<float> in(4000, 0.0f);
  in[1000] = 1.0f;
  const std::vector<float> out = Resample(in, 1, 22050, kOut, false);
  const auto peak = std::max_element(out.begin(), out.end());
  // Frame 1000 at 22050 Hz is 2176.87 frames at 48000 Hz.
  EXPECT_EQ(peak - out.begin(), 2177);
}

TEST(Resample, UpsamplingLeavesNoImages) {
  // A 9 kHz tone at 22050 Hz has its first image at 22050 - 9000 = 13050 Hz.
  const std::vector<float> out = Resample(Sine(9000.0, 22050, 22050, 0.5), 1, 22050, kOut, false);
  const std::vector<float> middle(out.begin() + 4800, out.end() - 4800);
  const double tone = Amplitude(middle, 9000.0, kOut);
  const double image = Amplitude(middle, 13050.0, kOut);
  EXPECT_NEAR(tone, 0.5, 0.01);
  EXPECT_LT(image, tone * 1e-3);  // better than 60 dB down
}

TEST(Resample, DownsamplingRemovesWhatCannotBeRepresented) {
  // At 96000 Hz a 30 kHz tone is above 48000 Hz's Nyquist limit: it must vanish, not fold to 18
  // kHz.
  std::vector<float> in = Sine(30000.0, 96000, 48000, 0.5);
  const std::vector<float> low = Sine(1000.0, 96000, 48000, 0.25);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] += low[i];
  const std::vector<float> out = Resample(in, 1, 96000, kOut, false);
  const std::vector<float> middle(out.begin() + 2400, out.end() - 2400);
  EXPECT_NEAR(Amplitude(middle, 1000.0, kOut), 0.25, 0.005);
  EXPECT_LT(Amplitude(middle, 18000.0, kOut), 1e-3);
}

TEST(Resample, StereoChannelsStaySeparate) {
  const int frames = 11025;
  const std::vector<float> left = Sine(300.0, 22050, frames, 0.5);
  const std::vector<float> right = Sine(700.0, 22050, frames, 0.25);
  std::vector<float> in;
  for (int i = 0; i < frames; ++i) {
    in.push_back(left[static_cast<std::size_t>(i)]);
    in.push_back(right[static_cast<std::size_t>(i)]);
  }
  const std::vector<float> out = Resample(in, 2, 22050, kOut, false);
  const int out_frames = static_cast<int>(out.size()) / 2;
  ASSERT_EQ(out_frames, 24000);
  const auto l = signal_check::Channel(out, 2, 0, 0, out_frames);
  const auto r = signal_check::Channel(out, 2, 1, 0, out_frames);
  EXPECT_NEAR(ZeroCrossingFrequency(l, kOut), 300.0, 0.05);
  EXPECT_NEAR(ZeroCrossingFrequency(r, kOut), 700.0, 0.05);
  EXPECT_LT(Amplitude(l, 700.0, kOut), 1e-3);
  EXPECT_LT(Amplitude(r, 300.0, kOut), 1e-3);
}

}  // namespace
