// Small signal measurements for the sound tests.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

namespace signal_check {

// A sine of `frequency` Hz sampled at `rate`, `frames` long, amplitude `amplitude`.
inline std::vector<float> Sine(double frequency, int rate, int frames, double amplitude) {
  std::vector<float> s(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    s[static_cast<std::size_t>(i)] =
        static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate));
  }
  return s;
}

// Every `stride`-th value from `offset` in [begin, end) frames: one channel of interleaved data.
inline std::vector<float> Channel(const std::vector<float>& interleaved, int stride, int offset,
                                  int begin, int end) {
  std::vector<float> out;
  for (int i = begin; i < end; ++i)
    out.push_back(interleaved[static_cast<std::size_t>(i * stride + offset)]);
  return out;
}

// Frequency in Hz from the rising zero crossings (linearly interpolated) of a signal at `rate`.
inline double ZeroCrossingFrequency(const std::vector<float>& s, int rate) {
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
      const double at = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
      if (first < 0.0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return (crossings - 1) * rate / (last - first);
}

// Amplitude of the component at `frequency` Hz (a single-bin DFT over the whole signal).
inline double Amplitude(const std::vector<float>& s, double frequency, int rate) {
  double re = 0.0, im = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double phase = 2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
    re += s[i] * std::cos(phase);
    im += s[i] * std::sin(phase);
  }
  return 2.0 * std::hypot(re, im) / static_cast<double>(s.size());
}

}  // namespace signal_check
