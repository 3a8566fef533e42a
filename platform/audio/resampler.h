// Sample rate conversion, done once per clip when it is loaded or a block at a time while music
// streams. A windowed-sinc (Kaiser) interpolator: images of the source spectrum are suppressed
// by about 80 dB, and on downsampling the cutoff follows the lower rate so nothing aliases.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Converts interleaved frames of `channels` (1 or 2) channels from in_rate to out_rate.
// A single-shot clip keeps its duration: ceil(frames * out_rate / in_rate) frames come out and
// the signal is taken as silent outside the clip. A looped clip is treated as one period of an
// endless repetition: the filter wraps around its ends so that the result, played over and
// over, has no seam; it comes out as round(frames * out_rate / in_rate) frames (the pitch shifts
// by less than one frame per loop). Equal rates return the input unchanged.
std::vector<float> Resample(const std::vector<float>& interleaved, int channels, int in_rate,
                            int out_rate, bool looped);

// The same conversion in pieces: output frames k0..k1-1 computed from a window of source
// frames, so a long clip never needs to be in memory whole. Gives exactly Resample's samples.
class Resampler {
 public:
  Resampler(int channels, int in_rate, int out_rate, std::int64_t in_frames, bool looped);
  ~Resampler();

  std::int64_t OutFrames() const { return out_frames_; }
  // The source frames that output frames [k0, k1) read: [*first, *first + *count); the span may
  // reach past either end of the clip.
  void InputSpan(std::int64_t k0, std::int64_t k1, std::int64_t* first, std::int64_t* count) const;
  // The clip frame that source frame n stands for (wrapped for a loop), or -1 for silence.
  std::int64_t SourceFrame(std::int64_t n) const;
  // Output frames [k0, k1) into `out`, from `window`: InputSpan's frames, interleaved, each the
  // clip frame SourceFrame gives (zeros for -1).
  void Run(std::int64_t k0, std::int64_t k1, const float* window, std::int64_t first, float* out);

 private:
  struct Filter;
  int channels_;
  std::int64_t in_frames_;
  bool looped_;
  std::int64_t out_frames_ = 0;
  double step_ = 1.0;  // source frames per output frame
  std::shared_ptr<const Filter> filter_;
  std::vector<float> coef_;
};

}  // namespace platform
