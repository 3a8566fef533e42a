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

struct Resampler::Filter : FilterTable {
  using FilterTable::FilterTable;
};

Resampler::Resampler(int channels, int in_rate, int out_rate, std::int64_t in_frames, bool looped)
    : channels_(channels), in_frames_(in_frames), looped_(looped) {
  if (in_rate == out_rate || in_frames == 0) {
    out_frames_ = in_frames;
    step_ = 1.0;
    return;
  }
  if (looped) {
    out_frames_ = std::max<std::int64_t>(
        1, std::llround(static_cast<double>(in_frames) * out_rate / in_rate));
    step_ = static_cast<double>(in_frames) / static_cast<double>(out_frames_);
  } else {
    out_frames_ = (in_frames * out_rate + in_rate - 1) / in_rate;
    step_ = static_cast<double>(in_rate) / out_rate;
  }
  const double scale = std::min(1.0, static_cast<double>(out_rate) / in_rate);
  if (scale == 1.0) {
    // Every clip the mixer raises to its rate shares one table, made once: it takes 25,000
    // Bessel functions, and a clip starts each time a sound plays.
    static const std::shared_ptr<const Filter> upsampling =
        std::make_shared<const Filter>(1.0, kHalfTaps);
    filter_ = upsampling;
  } else {
    filter_ = std::make_shared<const Filter>(scale, static_cast<int>(std::ceil(kHalfTaps / scale)));
  }
  coef_.resize(static_cast<std::size_t>(filter_->taps()));
}

Resampler::~Resampler() = default;

void Resampler::InputSpan(std::int64_t k0, std::int64_t k1, std::int64_t* first,
                          std::int64_t* count) const {
  if (!filter_) {
    *first = k0;
    *count = k1 - k0;
    return;
  }
  const int half = filter_->half();
  const std::int64_t lo = static_cast<std::int64_t>(std::floor(static_cast<double>(k0) * step_));
  const std::int64_t hi =
      static_cast<std::int64_t>(std::floor(static_cast<double>(k1 - 1) * step_));
  *first = lo - half + 1;
  *count = hi + half - *first + 1;
}

std::int64_t Resampler::SourceFrame(std::int64_t n) const {
  if (looped_) {
    n %= in_frames_;
    return n < 0 ? n + in_frames_ : n;
  }
  return n < 0 || n >= in_frames_ ? -1 : n;
}

void Resampler::Run(std::int64_t k0, std::int64_t k1, const float* window, std::int64_t first,
                    float* out) {
  const int ch = channels_;
  if (!filter_) {
    std::copy(window + (k0 - first) * ch, window + (k1 - first) * ch, out);
    return;
  }
  const int half = filter_->half();
  const int taps = filter_->taps();
  for (std::int64_t k = k0; k < k1; ++k) {
    const double t = static_cast<double>(k) * step_;
    const std::int64_t n0 = static_cast<std::int64_t>(std::floor(t));
    filter_->At(t - static_cast<double>(n0), coef_.data());
    const float* src = window + (n0 - half + 1 - first) * ch;
    float* dst = out + (k - k0) * ch;
    if (ch == 2) {  // both sides in one pass over the coefficients
      float left = 0.0f, right = 0.0f;
      for (int j = 0; j < taps; ++j) {
        left += coef_[j] * src[2 * j];
        right += coef_[j] * src[2 * j + 1];
      }
      dst[0] = left;
      dst[1] = right;
    } else {
      float acc = 0.0f;
      for (int j = 0; j < taps; ++j) acc += coef_[j] * src[j];
      dst[0] = acc;
    }
  }
}

std::vector<float> Resample(const std::vector<float>& interleaved, int channels, int in_rate,
                            int out_rate, bool looped) {
  const std::int64_t in_frames = static_cast<std::int64_t>(interleaved.size()) / channels;
  if (in_frames == 0 || in_rate == out_rate) return interleaved;
  Resampler r(channels, in_rate, out_rate, in_frames, looped);
  std::vector<float> out(static_cast<std::size_t>(r.OutFrames() * channels));
  // A block at a time, through a window of the source with its surroundings filled in.
  constexpr std::int64_t kBlock = 4096;
  std::vector<float> window;
  for (std::int64_t k0 = 0; k0 < r.OutFrames(); k0 += kBlock) {
    const std::int64_t k1 = std::min(r.OutFrames(), k0 + kBlock);
    std::int64_t first, count;
    r.InputSpan(k0, k1, &first, &count);
    window.assign(static_cast<std::size_t>(count * channels), 0.0f);
    for (std::int64_t i = 0; i < count; ++i) {
      const std::int64_t n = r.SourceFrame(first + i);
      if (n < 0) continue;
      for (int c = 0; c < channels; ++c)
        window[static_cast<std::size_t>(i * channels + c)] =
            interleaved[static_cast<std::size_t>(n * channels + c)];
    }
    r.Run(k0, k1, window.data(), first, &out[static_cast<std::size_t>(k0 * channels)]);
  }
  return out;
}

}  // namespace platform
