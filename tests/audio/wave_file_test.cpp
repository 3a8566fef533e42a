/*
 * Checks that WAVE bytes decode to the right floats or fail with a message that starts with the
 * file's name, and that reading from disk agrees with what was written. The larger groups of cases
 * are table rows: a row carries finished bytes, built with the wav_bytes helpers, and the samples
 * or error text they must give. The decoder tests pass the bytes and a made-up file name straight
 * in and need no disk. The tests that put a file on disk do so in a TempDir, which is removed when
 * the test ends.
 */
#include "platform/audio/wave_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <tuple>

#include "wav_bytes.h"

namespace {

using platform::DecodeWave;
using platform::WaveData;
using namespace wav_bytes;

// Takes ints so that character literals and numbers can share one list, and keeps the low eight
// bits of each.
Bytes Raw(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) b.push_back(static_cast<std::uint8_t>(v));
  return b;
}

// ---- Sample conversion ---------------------------------------------------------------------

struct ConversionCase {
  // Becomes the last part of the test's name through the lambda at the end of the table, so it
  // must be unique there and made of characters GoogleTest accepts in names.
  const char* name;
  int channels;
  int bits;
  // Body of the 'data' chunk as it lies in the file, with the low byte of a sample first.
  Bytes data;
  // Interleaved samples, not frames: four values with two channels are two frames.
  std::vector<float> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failure would print the raw bytes of the case.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class SampleConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(SampleConversion, GivesKnownFloats) {
  const ConversionCase& c = GetParam();
  // The rate is the same for all rows; the conversion cases vary channels, sample size and data.
  const Bytes file =
      Riff({Chunk("fmt ", FmtBody(c.channels, 22050, c.bits)), Chunk("data", c.data)});
  const auto wave = DecodeWave(file, "clip.wav");
  ASSERT_TRUE(wave) << wave.message();
  EXPECT_EQ(wave->format.channels, c.channels);
  EXPECT_EQ(wave->format.rate, 22050);
  EXPECT_EQ(wave->format.bits, c.bits);
  EXPECT_EQ(wave->Frames(), static_cast<int>(c.expected.size()) / c.channels);
  // Must stop the test on a mismatch, because the loop below indexes both vectors up to the
  // expected size.
  ASSERT_EQ(wave->samples.size(), c.expected.size());
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    // Exact comparison works because the divisors are powers of two and the integers fit in a
    // float's 24-bit significand, so no expected value is rounded.
    EXPECT_EQ(wave->samples[i], c.expected[i]) << "sample " << i;
  }
}

// 8-bit samples are unsigned around 128: 0x40 is 64, and (64 - 128) / 128 gives -0.5. Wider
// samples are signed: the last 24-bit one, bytes 34 12 F0, reads as 0xF01234; its top bit is set,
// so 0x1000000 comes off, leaving -1043916, or about -0.124 after the division by 8388608.
INSTANTIATE_TEST_SUITE_P(
    Formats, SampleConversion,
    ::testing::Values(
        ConversionCase{"Unsigned8",
                       1,
                       8,
                       Raw({0x00, 0x80, 0xFF, 0x40, 0x01, 0x7F}),
                       {-1.0f, 0.0f, 127 / 128.0f, -0.5f, -127 / 128.0f, -1 / 128.0f}},
        ConversionCase{"Signed16",
                       1,
                       16,
                       Pcm16({-32768, 32767, 0, 1, -1, 16384}),
                       {-1.0f, 32767 / 32768.0f, 0.0f, 1 / 32768.0f, -1 / 32768.0f, 0.5f}},
        ConversionCase{"Signed24",
                       1,
                       24,
                       Raw({0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x01, 0x00,
                            0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x40, 0x34, 0x12, 0xF0}),
                       {-1.0f, 8388607 / 8388608.0f, 0.0f, 1 / 8388608.0f, -1 / 8388608.0f, 0.5f,
                        static_cast<float>(0xF01234 - 0x1000000) / 8388608.0f}},
        ConversionCase{"Stereo16KeepsOrder",
                       2,
                       16,
                       Pcm16({100, -200, 300, -400}),
                       {100 / 32768.0f, -200 / 32768.0f, 300 / 32768.0f, -400 / 32768.0f}},
        ConversionCase{
            "Stereo8", 2, 8, Raw({0x00, 0xFF, 0x80, 0x80}), {-1.0f, 127 / 128.0f, 0.0f, 0.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Files that decode despite unusual layout -------------------------------------------------

struct LayoutCase {
  const char* name;
  // A complete file including its RIFF header, unlike the bare chunk body in ConversionCase.
  Bytes file;
  int channels;
  int rate;
  std::vector<float> expected;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class AcceptedLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AcceptedLayout, Decodes) {
  const LayoutCase& c = GetParam();
  const auto wave = DecodeWave(c.file, "clip.wav");
  ASSERT_TRUE(wave) << wave.message();
  EXPECT_EQ(wave->format.channels, c.channels);
  EXPECT_EQ(wave->format.rate, c.rate);
  // Comparing whole vectors also checks the count, so a pad byte or partial frame taken for sound
  // would fail here.
  EXPECT_EQ(wave->samples, c.expected);
}

// Overwrites the RIFF size in bytes 4 to 7, low byte first. The size counts what follows the first
// eight bytes, so a file of n bytes needs n - 8. The file must hold at least eight bytes; it is
// taken by value, so the caller's copy stays as it was.
Bytes WithRiffSize(Bytes file, std::uint32_t size) {
  file[4] = static_cast<std::uint8_t>(size);
  file[5] = static_cast<std::uint8_t>(size >> 8);
  file[6] = static_cast<std::uint8_t>(size >> 16);
  file[7] = static_cast<std::uint8_t>(size >> 24);
  return file;
}

// Adds bytes without touching any size field. After a whole file they lie beyond the RIFF chunk;
// after a bare 'fmt ' body they become part of the chunk, since Chunk measures the body later.
Bytes Appended(Bytes file, const Bytes& extra) {
  Append(file, extra);
  return file;
}

// Two sample values: two frames in the mono rows, but a single stereo frame in PartialLastFrame,
// where the third value has no partner.
const std::vector<float> kTwoFrames = {1000 / 32768.0f, -1000 / 32768.0f};

// All these rows must decode. In the first one the 24-bit values 0x400000 and 0xC00000 are plus
// and minus half of full scale, which gives 0.5 and -0.5.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AcceptedLayout,
    ::testing::Values(
        LayoutCase{"ExtensiblePcm24Stereo",
                   Riff({Chunk("fmt ", ExtensibleFmtBody(2, 48000, 24, 1)),
                         Chunk("data", Raw({0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}))}),
                   2, 48000, {0.5f, -0.5f}},
        // An odd-sized unknown chunk before 'fmt ' is skipped with its pad byte.
        LayoutCase{"OddUnknownChunkFirst",
                   Riff({Chunk("LIST", Raw({1, 2, 3})), Chunk("fmt ", FmtBody(1, 11025, 16)),
                         Chunk("data", Pcm16({1000, -1000}))}),
                   1, 11025, kTwoFrames},
        LayoutCase{"DataBeforeFmt",
                   Riff({Chunk("data", Pcm16({1000, -1000})), Chunk("fact", Raw({0, 0, 0, 0})),
                         Chunk("fmt ", FmtBody(1, 20338, 16))}),
                   1, 20338, kTwoFrames},
        // An odd 8-bit data chunk followed by another chunk: the pad byte is not a sample.
        LayoutCase{"OddDataThenChunk",
                   Riff({Chunk("fmt ", FmtBody(1, 16000, 8)), Chunk("data", Raw({0x80, 0xC0, 0x40})),
                         Chunk("cue ", Raw({9, 9}))}),
                   1, 16000, {0.0f, 0.5f, -0.5f}},
        // The last chunk is odd and the file ends without its pad byte.
        LayoutCase{"MissingFinalPad",
                   [] {
                     Bytes f = Riff({Chunk("fmt ", FmtBody(1, 44100, 8)),
                                     Chunk("data", Raw({0x80, 0xC0, 0x40}))});
                     // Chunk padded the three-byte body, so this takes the pad off and leaves 47
                     // of 48 bytes.
                     f.pop_back();
                     // The RIFF size has to shrink too, to 39 here. Otherwise the header would
                     // claim one byte more than the file has, and the case would test a truncated
                     // file instead of a missing pad.
                     return WithRiffSize(f, static_cast<std::uint32_t>(f.size() - 8));
                   }(),
                   1, 44100, {0.0f, 0.5f, -0.5f}},
        // Bytes after the RIFF chunk are not part of the file.
        LayoutCase{"TrailingGarbage",
                   Appended(Wave16(1, 22050, {1000, -1000}), Raw({'d', 'a', 't', 'a', 9, 9})),
                   1, 22050, kTwoFrames},
        // A partial last frame is dropped.
        LayoutCase{"PartialLastFrame",
                   Riff({Chunk("fmt ", FmtBody(2, 48000, 16)), Chunk("data", Pcm16({1000, -1000, 7}))}),
                   2, 48000, kTwoFrames}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveRates, EveryCatalogueRateDecodes) {
  // One mono frame per file is enough, as only the rate is under test.
  for (int rate : {11025, 16000, 20338, 22050, 44100, 48000}) {
    const auto wave = DecodeWave(Wave16(1, rate, {5}), "clip.wav");
    ASSERT_TRUE(wave) << wave.message();
    EXPECT_EQ(wave->format.rate, rate);
  }
}

// ---- Broken files --------------------------------------------------------------------------

struct BrokenCase {
  const char* name;
  Bytes file;
  const char* message;  // part of the error text after "broken.wav: "
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenFile : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFile, FailsWithMessageNamingFile) {
  const BrokenCase& c = GetParam();
  const auto wave = DecodeWave(c.file, "broken.wav");
  // A file that decodes has no error text to check, so the test ends here.
  ASSERT_FALSE(wave);
  const std::string& error = wave.message();
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix
  // without scanning the rest.
  EXPECT_EQ(error.rfind("broken.wav: ", 0), 0u) << error;
  EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

// Patches one little-endian field of a good mono 16-bit file and leaves the others alone. Offsets
// within the 'fmt ' body follow FmtBody: 0 tag, 2 channels, 4 rate, 12 block align, 14 bits. The
// rate takes four bytes, so its rows pass a width of 4.
Bytes WithFmtField(int offset_in_fmt, int value, int width = 2) {
  Bytes f = Wave16(1, 22050, {1, 2});
  // 12 bytes of RIFF header and 8 of chunk header come before the body, so the bits field at
  // offset 14 is byte 34 of the file.
  const std::size_t at = 12 + 8 + static_cast<std::size_t>(offset_in_fmt);
  for (int i = 0; i < width; ++i) f[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return f;
}

// Needs n to be no larger than the size of f, since the end iterator is not checked. Sizes stored
// inside the bytes keep their old values, which is what makes a cut file claim too much.
Bytes FirstBytes(const Bytes& f, std::size_t n) { return Bytes(f.begin(), f.begin() + n); }

// 52 bytes: 12 of RIFF header, 24 of 'fmt ' chunk, then the 'data' header at byte 36 and its
// eight-byte body at 44. The byte positions in the cut cases below depend on this layout.
const Bytes kGood = Wave16(1, 22050, {1, 2, 3, 4});

// Each row is meant to break one thing. CutInData keeps 51 of 52 bytes, so 7 of the 8 claimed are
// left; CutInChunkHeader ends four bytes into the header at 36. GarbageChunkId expects unprintable
// id bytes to be shown as '?'. BadBlockAlign writes 4 where mono 16-bit needs 2, and HalfAFrame
// has two bytes where a mono 24-bit frame takes three.
INSTANTIATE_TEST_SUITE_P(
    Inputs, BrokenFile,
    ::testing::Values(
        BrokenCase{"Empty", {}, "too short to be a WAVE file (0 bytes)"},
        BrokenCase{"NotRiff", Raw({'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}),
                   "not a RIFF/WAVE file"},
        BrokenCase{"NotWave", Raw({'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}),
                   "not a RIFF/WAVE file"},
        BrokenCase{"NoFmt", Riff({Chunk("data", Pcm16({1}))}), "no 'fmt ' chunk"},
        BrokenCase{"NoData", Riff({Chunk("fmt ", FmtBody(1, 22050, 16))}), "no 'data' chunk"},
        BrokenCase{"CutInData", FirstBytes(kGood, kGood.size() - 1),
                   "file is truncated: chunk 'data' at byte 36 claims 8 bytes, only 7 follow"},
        BrokenCase{"CutInChunkHeader", FirstBytes(kGood, 40),
                   "file is truncated: incomplete chunk header at byte 36"},
        BrokenCase{"HugeChunkSize",
                   Riff({Chunk("fmt ", FmtBody(1, 22050, 16)),
                         Raw({'d', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 1, 2})}),
                   "claims 4294967295 bytes"},
        BrokenCase{"GarbageChunkId", Riff({Raw({0x01, 'x', 0xFF, 'y', 200, 0, 0, 0})}),
                   "chunk '?x?y' at byte 12"},
        BrokenCase{
            "FmtTooShort",
            Riff({Chunk("fmt ", FirstBytes(FmtBody(1, 22050, 16), 14)), Chunk("data", Pcm16({1}))}),
            "'fmt ' chunk is too short (14 bytes"},
        BrokenCase{"FloatTag", WithFmtField(0, 3), "unsupported format tag 0x0003"},
        BrokenCase{"Mp3Tag", WithFmtField(0, 0x55), "unsupported format tag 0x0055"},
        BrokenCase{
            "ExtensibleFloat",
            Riff({Chunk("fmt ", ExtensibleFmtBody(1, 22050, 16, 3)), Chunk("data", Pcm16({1}))}),
            "sub-format"},
        BrokenCase{"ExtensibleTooShort",
                   Riff({Chunk("fmt ", FmtBody(1, 22050, 16, 0xFFFE)), Chunk("data", Pcm16({1}))}),
                   "too short for WAVE_FORMAT_EXTENSIBLE"},
        BrokenCase{"NoChannels", WithFmtField(2, 0), "channel count 0"},
        BrokenCase{"SixChannels", WithFmtField(2, 6), "channel count 6"},
        BrokenCase{"ZeroRate", WithFmtField(4, 0, 4), "sample rate 0 Hz"},
        BrokenCase{"HugeRate", WithFmtField(4, 0x7FFFFFFF, 4),
                   "sample rate 2147483647 Hz (1000 to 384000 Hz)"},
        BrokenCase{"HugeFmtChunk",
                   Riff({Chunk("fmt ", Appended(FmtBody(1, 22050, 16), Bytes(1200, 0))),
                         Chunk("data", Pcm16({1}))}),
                   "'fmt ' chunk at byte 12 claims 1216 bytes, more than the 1024"},
        BrokenCase{"TwelveBits", WithFmtField(14, 12), "sample size of 12 bits"},
        BrokenCase{"ThirtyTwoBits", WithFmtField(14, 32), "sample size of 32 bits"},
        BrokenCase{"BadBlockAlign", WithFmtField(12, 4), "block align 4 does not match"},
        BrokenCase{"EmptyData", Riff({Chunk("fmt ", FmtBody(1, 22050, 16)), Chunk("data", {})}),
                   "no complete sample frame"},
        BrokenCase{"HalfAFrame",
                   Riff({Chunk("fmt ", FmtBody(1, 22050, 24)), Chunk("data", Raw({1, 2}))}),
                   "no complete sample frame"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrokenFile, EveryCutShortFileFails) {
  // Under AddressSanitizer this also proves no read past the end at any cut.
  for (std::size_t n = 0; n < kGood.size(); ++n) {
    // The cuts include byte 36, where the file ends cleanly between two chunks; it must fail all
    // the same, for want of a 'data' chunk.
    const auto wave = DecodeWave(FirstBytes(kGood, n), "cut.wav");
    EXPECT_FALSE(wave) << n << " bytes";
    EXPECT_EQ(wave.message().rfind("cut.wav: ", 0), 0u) << wave.message();
  }
}

TEST(BrokenFile, RandomlyDamagedFilesNeverCrash) {
  // 68 bytes with an odd chunk, its pad byte and two stereo 24-bit frames, so that damage can
  // reach headers, padding and samples alike.
  const Bytes good = Riff({Chunk("LIST", Raw({1, 2, 3})), Chunk("fmt ", FmtBody(2, 44100, 24)),
                           Chunk("data", Raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}))});
  // The fixed seed makes each run damage the files in the same way, so a failing round can be
  // repeated.
  std::mt19937 random(12345);
  for (int round = 0; round < 3000; ++round) {
    Bytes file = good;
    // One to four hits. They may strike the same byte twice or write the value already there.
    const int hits = 1 + static_cast<int>(random() % 4);
    // Since C++17 the right side of an assignment is evaluated first, so the new value is drawn
    // before the position. That fixed order keeps the sequence the same for all compilers.
    for (int i = 0; i < hits; ++i)
      file[random() % file.size()] = static_cast<std::uint8_t>(random());
    // Also cuts off 0 to 5 bytes, so at least 63 remain.
    file.resize(file.size() - random() % 6);
    // Damage to a sample can leave a valid file, so both outcomes are accepted: a success must be
    // consistent, a failure must name the file.
    if (const auto wave = DecodeWave(file, "fuzz.wav")) {
      EXPECT_EQ(wave->samples.size(), static_cast<std::size_t>(wave->Frames()) *
                                          static_cast<std::size_t>(wave->format.channels));
      // The upper bound is exclusive because the largest 24-bit sample is 8388607 / 8388608. A NaN
      // would fail both comparisons.
      for (float s : wave->samples) EXPECT_TRUE(s >= -1.0f && s < 1.0f);
    } else {
      EXPECT_EQ(wave.message().rfind("fuzz.wav: ", 0), 0u) << wave.message();
    }
  }
}

TEST(ReadWaveFile, MissingFileNamesPath) {
  const auto wave = platform::ReadWaveFile("/nonexistent/dir/beep1.wav");
  EXPECT_FALSE(wave);
  // The text in brackets is the system's wording for a missing file, so the match depends on the
  // platform's messages.
  EXPECT_EQ(wave.message(), "/nonexistent/dir/beep1.wav: cannot open (No such file or directory)");
}

TEST(ReadWaveFile, ReadsFromDisk) {
  TempDir dir("read");
  WriteFile(dir.path() / "a.wav", Wave16(2, 44100, {3, -3, 16384, -16384}));
  const auto wave = platform::ReadWaveFile((dir.path() / "a.wav").string());
  ASSERT_TRUE(wave) << wave.message();
  EXPECT_EQ(wave->format.channels, 2);
  EXPECT_EQ(wave->format.rate, 44100);
  EXPECT_EQ(wave->samples, (std::vector<float>{3 / 32768.0f, -3 / 32768.0f, 0.5f, -0.5f}));
}

// ---- Sizes a damaged header may claim -------------------------------------------------------

// Each size in a header is bounded, checked against the file before anything is read for it,
// and named in the message. The large files are sparse: a header, then a hole.
TEST(HeaderSizes, AreBoundedWithAClearMessage) {
  TempDir dir("sizes");
  // Gives just the eight header bytes, with no body and no pad, so the claimed size is free to
  // differ from what follows. Chunk could not do this, as it takes the size from the body.
  const auto data_header = [](std::uint32_t size) {
    Bytes b;
    PutId(b, "data");
    Put32(b, size);
    return b;
  };
  // 64 MiB is 67108864 bytes. The first case adds one stereo 16-bit frame of 4 bytes, which gives
  // the 67108868 in its message.
  const std::uint32_t held_bytes = static_cast<std::uint32_t>(platform::kMaxHeldBytes);
  // One byte per frame at 1000 Hz makes an hour 3600000 bytes. The case beyond it adds two rather
  // than one, so the chunk stays even and needs no pad byte.
  const std::uint32_t hour_8bit_at_1000 = platform::kMaxWaveSeconds * 1000;
  const struct {
    const char* name;
    Bytes head;
    std::uintmax_t file_size;  // stretched to this with a hole, the RIFF size to match
    const char* whole;         // ReadWaveFile's message, or "" when it decodes
    const char* layout;        // ReadWaveLayout's, or "" when it finds the frames
  } cases[] = {
      // Music longer than a clip may hold streams; a single shot that long is refused.
      {"TooBigToHold", Riff({Chunk("fmt ", FmtBody(2, 48000, 16)), data_header(held_bytes + 4)}),
       44 + std::uintmax_t{held_bytes} + 4,
       "'data' chunk of 67108868 bytes is more than the 64 MiB a clip may hold in memory", ""},
      {"LongerThanAnHour",
       Riff({Chunk("fmt ", FmtBody(1, 1000, 8)), data_header(hour_8bit_at_1000 + 2)}),
       44 + std::uintmax_t{hour_8bit_at_1000} + 2,
       "'data' chunk holds 3600002 frames at 1000 Hz, longer than the hour",
       "'data' chunk holds 3600002 frames at 1000 Hz, longer than the hour"},
      {"JustAnHour", Riff({Chunk("fmt ", FmtBody(1, 1000, 8)), data_header(hour_8bit_at_1000)}),
       44 + std::uintmax_t{hour_8bit_at_1000}, "", ""},
      // A few dozen bytes that claim 4 GB: refused before any of it is read.
      {"ClaimsMoreThanTheFile",
       Riff({Chunk("fmt ", FmtBody(1, 22050, 16)), data_header(0xFFFFFFF0u), Pcm16({1, 2})}), 48,
       "chunk 'data' at byte 36 claims 4294967280 bytes, only 4 follow",
       "chunk 'data' at byte 36 claims 4294967280 bytes, only 4 follow"},
      // A chunk before the format far beyond the first read of the file is skipped, not read.
      {"BigChunkFirst",
       [] {
         Bytes b;
         PutId(b, "RIFF");
         // Counts what follows the size field: the WAVE id, the LIST header and its 1 MiB body,
         // the 24-byte 'fmt ' chunk, and the 'data' header with two samples.
         Put32(b, 4 + 8 + (1u << 20) + 24 + 8 + 4);
         PutId(b, "WAVE");
         PutId(b, "LIST");
         Put32(b, 1u << 20);
         b.resize(b.size() + (1u << 20));
         Append(b, Chunk("fmt ", FmtBody(1, 22050, 16)));
         Append(b, Chunk("data", Pcm16({100, -100})));
         return b;
       }(),
       0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir.path() / (std::string(c.name) + ".wav")).string();
    // Cases whose head is already the whole file take the other branch: BigChunkFirst gives 0, and
    // ClaimsMoreThanTheFile gives its exact 48 bytes.
    if (c.file_size > c.head.size()) {
      // Riff counted only the head, so the size is set anew for the stretched file; the sound then
      // lies inside the RIFF chunk.
      WriteFile(path, WithRiffSize(c.head, static_cast<std::uint32_t>(c.file_size - 8)));
      // Growing a file this way fills it with zero bytes, which read as samples without being
      // written.
      std::filesystem::resize_file(path, c.file_size);
    } else {
      WriteFile(path, c.head);
    }
    const auto whole = platform::ReadWaveFile(path);
    const auto layout = platform::ReadWaveLayout(path);
    // Runs the same checks on both readers with their own expected text. The tuples hold copies of
    // the messages, so the references bound here stay valid through the loop body.
    for (const auto& [ok, message, expected] :
         {std::tuple(whole.ok(), whole.message(), c.whole),
          std::tuple(layout.ok(), layout.message(), c.layout)}) {
      if (*expected == '\0') {
        EXPECT_TRUE(ok) << message;
      } else {
        EXPECT_FALSE(ok);
        EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(expected), std::string::npos) << message;
      }
    }
    if (layout) {
      // Holds because 'data' is the last chunk and has an even size in these files. For JustAnHour
      // it is 44 + 3600000 * 1 * 1 = 3600044. The casts come first so that the product is computed
      // in the wide type.
      EXPECT_EQ(static_cast<std::uintmax_t>(layout->data_offset) +
                    static_cast<std::uintmax_t>(layout->frames) * layout->format.channels *
                        (layout->format.bits / 8),
                std::filesystem::file_size(path))
          << "the frames end where the file does";
    }
    // TooBigToHold yields a layout but no samples, so the frame counts can be compared only where
    // both readers succeed.
    if (whole && layout) {
      EXPECT_EQ(whole->Frames(), layout->frames);
    }
  }
}

// ---- Writing ---------------------------------------------------------------------------------

TEST(WriteWaveFile, RoundTripsAndClamps) {
  TempDir dir("write");
  const std::string path = (dir.path() / "out.wav").string();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Five stereo frames, interleaved. The values from 1.0 on are the awkward ones: 1.0 would need
  // 32768, one more than 16 bits can hold, and NaN has no integer value at all.
  const std::vector<float> in = {-1.0f, 0.5f, 0.25f, -0.25f, 32767 / 32768.0f,
                                 1.0f,  1.5f, -2.0f, nan,    3 / 32768.0f};
  const platform::Status written = platform::WriteWaveFile(path, in, 48000);
  ASSERT_TRUE(written) << written.message();
  // 12 bytes of RIFF header, 24 of 'fmt ' chunk and 8 of 'data' header make 44; ten samples of two
  // bytes bring the file to 64.
  EXPECT_EQ(std::filesystem::file_size(path), 44u + in.size() * 2);

  const auto back = platform::ReadWaveFile(path);
  ASSERT_TRUE(back) << back.message();
  // WriteWaveFile is given no channel count; it treats the samples as left and right pairs.
  EXPECT_EQ(back->format.channels, 2);
  EXPECT_EQ(back->format.rate, 48000);
  EXPECT_EQ(back->format.bits, 16);
  const float top = 32767 / 32768.0f;
  // 1.0 and 1.5 come back as the top value, -2.0 as -1.0 and NaN as 0. The other inputs are
  // multiples of 1/32768 and return exactly.
  EXPECT_EQ(back->samples, (std::vector<float>{-1.0f, 0.5f, 0.25f, -0.25f, top, top, top, -1.0f,
                                               0.0f, 3 / 32768.0f}));
}

TEST(WriteWaveFile, ReportsErrors) {
  // An even number of samples, so that the missing folder is the only reason to fail.
  const platform::Status no_folder =
      platform::WriteWaveFile("/nonexistent/dir/out.wav", {0.0f, 0.0f}, 48000);
  EXPECT_FALSE(no_folder);
  EXPECT_EQ(no_folder.message().rfind("/nonexistent/dir/out.wav: cannot create", 0), 0u)
      << no_folder.message();
  TempDir dir("write_odd");
  // A single sample cannot fill a stereo frame. The folder exists this time, so the error must
  // come from the count.
  const platform::Status odd =
      platform::WriteWaveFile((dir.path() / "odd.wav").string(), {0.0f}, 48000);
  EXPECT_FALSE(odd);
  EXPECT_NE(odd.message().find("odd number of samples"), std::string::npos) << odd.message();
}

}  // namespace
