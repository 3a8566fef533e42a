// Ogg Vorbis clips, decoded by libvorbisfile into the same sound a WAVE file gives
// (wave_file.h): the web page ships its music and most of its effects this way, a tenth of the
// bytes. The game reads a clip through wave_file.h, which sends a .ogg file here where the build
// plays Ogg Vorbis (BRUMVIK_OGG: the web's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/audio/wave_file.h"
#include "platform/status.h"

namespace platform {

// A whole Ogg file is read into memory (the game's are a few hundred kilobytes): no bigger than
// this. Sounds are bounded as WAVE files are (kMaxWaveSeconds, kMaxHeldBytes counted as 16-bit
// samples).
inline constexpr std::size_t kMaxOggBytes = std::size_t{16} << 20;

// Decodes a whole Ogg Vorbis file held in memory: one logical stream, mono or stereo. The
// format's bits are 16, what the decoded floats are worth. A failure says "<label>: <what is
// wrong>", also for a stream damaged after its headers.
Result<WaveData> DecodeOgg(std::span<const std::uint8_t> bytes, const std::string& label);

// Reads and decodes the file at `path`; errors as for DecodeOgg, also for a missing file.
Result<WaveData> ReadOggFile(const std::string& path);

// The format and length of the file at `path` (data_offset is 0), from its headers and its last
// page; errors as for DecodeOgg.
Result<WaveLayout> ReadOggLayout(const std::string& path);

// The file's frames a run at a time, for music streamed while it plays: the compressed file is
// held (not the sound), decoded ahead, and what was just decoded is kept so that the overlapping
// windows the resampler asks for are not decoded twice. Nothing when it cannot be opened.
std::unique_ptr<FrameReader> OpenOggFrames(const std::string& path);

}  // namespace platform
