/*
 * Encodes short tones to Ogg Vorbis in memory, so the tests know the frame counts and samples a
 * decode must give. Tone supplies the signal and Encode wraps it in a complete stream. The tests
 * then decode those bytes whole, damage them first to check the error text, or write them to a
 * file and read it in runs. The lossy decode is compared with the tone by RmsDifference, while
 * runs must equal the whole decode exactly.
 */
#include "platform/audio/ogg_file.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "wav_bytes.h"

namespace {

using platform::DecodeOgg;
using wav_bytes::Bytes;

// A tone with a slow swell, so that a misplaced frame shows.
std::vector<float> Tone(int channels, int rate, int frames) {
  std::vector<float> out;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    for (int c = 0; c < channels; ++c) {
      // Channel c sounds at 440 + 110c Hz, so stereo carries 440 and 550 Hz and swapped channels
      // would show. The swell runs between 0 and 1 three times a second, keeping peaks within 0.5.
      out.push_back(static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * (440 + 110 * c) * t) *
                                       (0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3 * t))));
    }
  }
  return out;
}

// Encodes interleaved samples with libvorbisenc, as oggenc does the game's clips.
Bytes Encode(int channels, int rate, const std::vector<float>& samples, int serial = 1) {
  vorbis_info info;
  vorbis_info_init(&info);
  EXPECT_EQ(vorbis_encode_init_vbr(&info, channels, rate, 0.4f), 0);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // The serial number tells one logical stream from another; the chained case needs a second
  // value.
  ogg_stream_init(&stream, serial);
  Bytes out;
  ogg_page page;
  // The page only points into the stream's own memory, which later calls reuse, so its bytes are
  // copied out at once.
  const auto put = [&] {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet id, comments, books;
  vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &books);
  // A decoder needs the three header packets first, in this order. Flushing them before any sound
  // is submitted makes the sound begin on a fresh page.
  ogg_stream_packetin(&stream, &id);
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &books);
  while (ogg_stream_flush(&stream, &page)) put();
  const int frames = static_cast<int>(samples.size()) / channels;
  // The encoder takes one array per channel, so the interleaved samples are split here: in stereo,
  // frame 5 of channel 1 is samples[11].
  float** buffer = vorbis_analysis_buffer(&dsp, frames);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) buffer[c][i] = samples[i * channels + c];
  }
  vorbis_analysis_wrote(&dsp, frames);
  // Writing zero frames marks the end of the stream. Without it the last block would not come out,
  // and the final page could not give the exact length, which the one-frame clip depends on.
  vorbis_analysis_wrote(&dsp, 0);
  ogg_packet packet;
  while (vorbis_analysis_blockout(&dsp, &block) == 1) {
    vorbis_analysis(&block, nullptr);
    vorbis_bitrate_addblock(&block);
    while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
      ogg_stream_packetin(&stream, &packet);
      while (ogg_stream_pageout(&stream, &page)) put();
    }
  }
  while (ogg_stream_flush(&stream, &page)) put();
  // The info goes last, because the encoder state set up from it still refers to it.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

double RmsDifference(const std::vector<float>& a, const std::vector<float>& b) {
  // Indexes b by a's length, so b must be at least as long; an empty a would divide zero by zero.
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum / static_cast<double>(a.size()));
}

TEST(OggFile, DecodesFramesRateAndChannels) {
  struct Case {
    int channels, rate, frames;
  } cases[] = {{1, 22050, 6615}, {2, 44100, 20000}, {1, 11025, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " channel(s) at " + std::to_string(c.rate));
    const std::vector<float> tone = Tone(c.channels, c.rate, c.frames);
    const auto wave = DecodeOgg(Encode(c.channels, c.rate, tone), "clip.ogg");
    ASSERT_TRUE(wave) << wave.message();
    EXPECT_EQ(wave->format.channels, c.channels);
    EXPECT_EQ(wave->format.rate, c.rate);
    EXPECT_EQ(wave->format.bits, 16);
    // Stops here on a wrong length, since the comparison below reads both vectors by one index.
    ASSERT_EQ(wave->Frames(), c.frames);
    // The same sound, within what a lossy codec changes (measured: under 0.01 here).
    EXPECT_LT(RmsDifference(wave->samples, tone), 0.02);
  }
}

TEST(OggFile, RefusesWhatItCannotPlay) {
  // Ten seconds give enough pages for the middle of the bytes to lie in sound, well past the
  // headers.
  const Bytes mono = Encode(1, 22050, Tone(1, 22050, 10 * 22050));
  // A page of sound well after the headers, its bytes spoilt: the page's checksum no longer
  // holds.
  Bytes spoilt = mono;
  const std::size_t at = spoilt.size() / 2;
  // XOR with a nonzero value is sure to change each of the 16 bytes.
  for (std::size_t i = at; i < at + 16; ++i) spoilt[i] ^= 0x5A;
  Bytes chained = mono;
  const Bytes second = Encode(1, 22050, Tone(1, 22050, 100), 2);
  chained.insert(chained.end(), second.begin(), second.end());
  // The first page takes 58 bytes (27 of header, 1 segment entry, 30 of packet), so 100 bytes end
  // inside the next one.
  const Bytes header_only(mono.begin(), mono.begin() + 100);
  const Bytes cut(mono.begin(), mono.begin() + static_cast<std::ptrdiff_t>(mono.size() / 2));
  // The page that starts after the middle left out.
  Bytes missing = mono;
  // Finds the next page at or after an offset by its capture pattern; capture + 4 leaves out the
  // string's closing zero.
  const auto page_at = [&](std::size_t from) {
    const char capture[] = "OggS";
    return static_cast<std::size_t>(std::search(missing.begin() + static_cast<std::ptrdiff_t>(from),
                                                missing.end(), capture, capture + 4) -
                                    missing.begin());
  };
  const std::size_t dropped = page_at(missing.size() / 2);
  // Searching from dropped + 1 skips this page's own pattern and finds the following page. Exactly
  // one page goes, so the remaining checksums still hold and only the page numbering has a gap.
  missing.erase(missing.begin() + static_cast<std::ptrdiff_t>(dropped),
                missing.begin() + static_cast<std::ptrdiff_t>(page_at(dropped + 1)));
  const Bytes wave = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
  struct Case {
    const char* what;
    Bytes bytes;
    std::string expected;
  } cases[] = {
      {"empty", {}, "clip.ogg: not an Ogg Vorbis file"},
      {"a WAVE file", wave, "clip.ogg: not an Ogg Vorbis file"},
      {"cut within its headers", header_only, "clip.ogg: damaged: cut off within the page at"},
      {"cut within its sound", cut, "clip.ogg: damaged: cut off within the page at byte "},
      {"a page spoilt", spoilt, "clip.ogg: damaged: no sound page at byte "},
      {"a page missing", missing, "clip.ogg: damaged: a page is missing before byte "},
      {"three channels", Encode(3, 22050, Tone(3, 22050, 100)),
       "clip.ogg: unsupported channel count 3 (mono or stereo only)"},
      {"two streams chained", chained, "clip.ogg: holds 2 chained streams (one only)"},
  };
  for (const Case& c : cases) {
    const auto decoded = DecodeOgg(c.bytes, "clip.ogg");
    ASSERT_FALSE(decoded) << c.what;
    // Only the start is compared, because some messages go on with a byte offset that depends on
    // the encoder's output.
    EXPECT_EQ(decoded.message().substr(0, c.expected.size()), c.expected) << c.what;
  }
}

// Music streams a run of frames at a time in the order the resampler asks: a loop's end first
// (its filter wraps), then from the start in overlapping windows, and round again. Every run
// must be the frames a whole decode gives.
TEST(OggFile, FramesReadInRunsAreTheWholeDecode) {
  const int rate = 44100, frames = 30000;
  const Bytes bytes = Encode(2, rate, Tone(2, rate, frames));
  const auto whole = DecodeOgg(bytes, "music.ogg");
  ASSERT_TRUE(whole) << whole.message();
  const wav_bytes::TempDir dir("ogg_frames");
  const std::string path = (dir.path() / "music.ogg").string();
  wav_bytes::WriteFile(dir.path() / "music.ogg", bytes);
  const auto layout = platform::ReadOggLayout(path);
  ASSERT_TRUE(layout) << layout.message();
  EXPECT_EQ(layout->frames, frames);
  EXPECT_EQ(layout->format.channels, 2);
  EXPECT_EQ(layout->format.rate, rate);
  const auto reader = platform::OpenOggFrames(path);
  ASSERT_NE(reader, nullptr);
  // The second to fourth runs each begin 40 frames before the previous one ends: 0 to 1000, then
  // from 960. Later ones jump back, and several stop exactly at frame 30000.
  struct Run {
    int first, count;
  } runs[] = {{frames - 40, 40}, {0, 1000}, {960, 1000}, {1920, 9000},    {10000, 20000},
              {29000, 1000},     {0, 500},  {12345, 1},  {frames - 1, 1}, {0, 1}};
  for (const Run& r : runs) {
    std::vector<float> out(static_cast<std::size_t>(r.count) * 2);
    ASSERT_TRUE(reader->Read(r.first, r.count, out.data())) << r.first;
    for (int i = 0; i < r.count * 2; ++i) {
      // Exact equality is fair here, as both sides decode the same bytes.
      ASSERT_EQ(out[i], whole->samples[static_cast<std::size_t>(r.first) * 2 + i])
          << "run from " << r.first << ", sample " << i;
    }
  }
  // Room for one stereo frame; frame 30000 is the first past the end.
  std::vector<float> past(2);
  EXPECT_FALSE(reader->Read(frames, 1, past.data()));
  EXPECT_EQ(platform::OpenOggFrames(path + ".missing"), nullptr);
}

}  // namespace
