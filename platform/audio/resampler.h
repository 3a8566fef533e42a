// Sample rate conversion of whole clips, done once when the wave player is built. A windowed-sinc
// (Kaiser) interpolator: images of the source spectrum are suppressed by about 80 dB, and on
// downsampling the cutoff follows the lower rate so nothing aliases.
#pragma once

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

}  // namespace platform
