#include "platform/audio/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace platform {
namespace {

constexpr int kHalfTaps = 24;     // filter taps on each side of the output time, at upsampling
constexpr int kPhases = 512;      // filter table resolution within one source frame
constexpr double kCutoff = 0.45;  // pass band edge, in cycles per frame of the lower rate
constexpr double kKaiserBeta = 8.0;

// Modified Bessel function of the first kind, order 0, by its power series.
double BesselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 50 && term > 1e-12 * sum; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

// Filter coefficients for kPhases + 1 fractional positions (0, 1/kPhases, ... 1) of the output
// time between two source frames, each row normalised to unit gain at DC.
class FilterTable {
 public:
  FilterTable(double scale, int half) : half_(half), taps_(2 * half), rows_((kPhases + 1) * taps_) {
    const double fc = kCutoff * scale;  // cycles per source frame
    const double norm = BesselI0(kKaiserBeta);
    for (int p = 0; p <= kPhases; ++p) {
      const double frac = static_cast<double>(p) / kPhases;
      float* row = &rows_[static_cast<std::size_t>(p) * taps_];
      double sum = 0.0;
      for (int j = 0; j < taps_; ++j) {
        const double d = j - (half_ - 1) - frac;  // distance of tap j from the output time
        const double x = d / half_;
        double h = 0.0;
        if (std::abs(x) < 1.0) {
          const double arg = 2.0 * fc * d;
          const double sinc =
              arg == 0.0 ? 1.0 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
          h = 2.0 * fc * sinc * BesselI0(kKaiserBeta * std::sqrt(1.0 - x * x)) / norm;
        }
        row[j] = static_cast<float>(h);
        sum += h;
      }
      for (int j = 0; j < taps_; ++j) row[j] = static_cast<float>(row[j] / sum);
    }
  }

  int half() const { return half_; }
  int taps() const { return taps_; }

  // Coefficients for the fractional position frac in [0, 1), blended between table rows.
  void At(double frac, float* coef) const {
    const double pos = frac * kPhases;
    const int p = std::min(static_cast<int>(pos), kPhases - 1);
    const float b = static_cast<float>(pos - p);
    const float* r0 = &rows_[static_cast<std::size_t>(p) * taps_];
    const float* r1 = r0 + taps_;
    for (int j = 0; j < taps_; ++j) coef[j] = r0[j] + (r1[j] - r0[j]) * b;
  }

 private:
  int half_;
  int taps_;
  std::vector<float> rows_;
};

}  // namespace

std::vector<float> Resample(const std::vector<float>& interleaved, int channels, int in_rate,
                            int out_rate, bool looped) {
  const std::int64_t in_frames = static_cast<std::int64_t>(interleaved.size()) / channels;
  if (in_frames == 0 || in_rate == out_rate) return interleaved;

  std::int64_t out_frames;
  double step;  // source frames per output frame
  if (looped) {
    out_frames = std::max<std::int64_t>(
        1, std::llround(static_cast<double>(in_frames) * out_rate / in_rate));
    step = static_cast<double>(in_frames) / static_cast<double>(out_frames);
  } else {
    out_frames = (in_frames * out_rate + in_rate - 1) / in_rate;
    step = static_cast<double>(in_rate) / out_rate;
  }

  const double scale = std::min(1.0, static_cast<double>(out_rate) / in_rate);
  const FilterTable filter(scale, static_cast<int>(std::ceil(kHalfTaps / scale)));
  const int half = filter.half();
  const int taps = filter.taps();
  std::vector<float> coef(taps);
  std::vector<float> out(static_cast<std::size_t>(out_frames * channels));

  for (std::int64_t k = 0; k < out_frames; ++k) {
    const double t = static_cast<double>(k) * step;
    const std::int64_t n0 = static_cast<std::int64_t>(std::floor(t));
    filter.At(t - static_cast<double>(n0), coef.data());
    const std::int64_t first = n0 - half + 1;  // source frame under tap 0
    float* dst = &out[static_cast<std::size_t>(k * channels)];
    if (first >= 0 && first + taps <= in_frames) {
      const float* src = &interleaved[static_cast<std::size_t>(first * channels)];
      if (channels == 2) {  // both sides in one pass over the coefficients
        float left = 0.0f, right = 0.0f;
        for (int j = 0; j < taps; ++j) {
          left += coef[j] * src[2 * j];
          right += coef[j] * src[2 * j + 1];
        }
        dst[0] = left;
        dst[1] = right;
      } else {
        float acc = 0.0f;
        for (int j = 0; j < taps; ++j) acc += coef[j] * src[j];
        dst[0] = acc;
      }
      continue;
    }
    // Near the ends: silence outside a single-shot clip, the other end of a looped one.
    for (int c = 0; c < channels; ++c) {
      float acc = 0.0f;
      for (int j = 0; j < taps; ++j) {
        std::int64_t n = first + j;
        if (looped) {
          n %= in_frames;
          if (n < 0) n += in_frames;
        } else if (n < 0 || n >= in_frames) {
          continue;
        }
        acc += coef[j] * interleaved[static_cast<std::size_t>(n * channels + c)];
      }
      dst[c] = acc;
    }
  }
  return out;
}

}  // namespace platform
