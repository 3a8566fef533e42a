#include "platform/gzip_text.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/utf8.h"

namespace platform {

namespace {

constexpr int kGzipWindowBits = 15 + 16;  // a gzip wrapper around deflate's largest window
constexpr size_t kChunk = 64 * 1024;      // appended text compressed at a time

// The number of the line `at` lies on.
int LineAt(std::string_view text, size_t at) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

// Cuts `text` after its last line feed.
void KeepWholeLines(std::string* text) {
  const size_t end = text->rfind('\n');
  text->resize(end == std::string::npos ? 0 : end + 1);
}

// The offset of the first byte that is not UTF-8 text, or npos.
size_t FirstNonText(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    uint32_t code = 0;
    const size_t length = DecodeUtf8(text, i, &code);
    if (length == 0 || (code < 0x20 && code != '\t' && code != '\n' && code != '\r') ||
        code == 0x7F)
      return i;
    i += length;
  }
  return std::string_view::npos;
}

// Gunzips `packed` into *text, at most max_bytes of it. The message says what went wrong.
Status Gunzip(const std::string& packed, size_t max_bytes, std::string* text) {
  z_stream z = {};
  if (inflateInit2(&z, kGzipWindowBits) != Z_OK) return Status::Error("out of memory");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  char buffer[kChunk];
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    result = inflate(&z, Z_NO_FLUSH);
    text->append(buffer, sizeof buffer - z.avail_out);
    if (text->size() > max_bytes) {
      inflateEnd(&z);
      return Status::Error("larger than " + std::to_string(max_bytes >> 20) + " MB unpacked");
    }
    if (result == Z_BUF_ERROR && z.avail_in == 0) break;  // no more input: cut short
  }
  inflateEnd(&z);
  if (result == Z_STREAM_END) {
    if (z.avail_in != 0) return Status::Error("bytes follow the end of the compressed text");
    return Status();
  }
  if (result == Z_BUF_ERROR) return Status::Error("the compressed text is cut short");
  return Status::Error(std::string("the compressed text is damaged") +
                       (z.msg ? std::string(" (") + z.msg + ")" : std::string()));
}

}  // namespace

TextFile ReadTextFile(const std::string& path, size_t max_bytes, size_t max_line) {
  TextFile file;
  std::FILE* f = OpenFile(path, "rb");
  if (!f) {
    file.status = Status::Error(path + ": cannot open it: " + std::strerror(errno));
    return file;
  }
  std::string bytes;
  char buffer[kChunk];
  bool too_big = false;
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
    bytes.append(buffer, n);
    if (bytes.size() > max_bytes) {
      too_big = true;
      break;
    }
  }
  const bool read_error = std::ferror(f);
  std::fclose(f);
  if (too_big || read_error) {
    file.status =
        Status::Error(path + (too_big ? ": larger than " + std::to_string(max_bytes >> 20) + " MB"
                                      : ": cannot read it"));
    return file;
  }
  Status unpacked;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
      static_cast<unsigned char>(bytes[1]) == 0x8B) {
    unpacked = Gunzip(bytes, max_bytes, &file.text);
  } else {
    file.text = std::move(bytes);
  }
  // The first fault wins: bad bytes inside what was unpacked come before a cut at its end.
  if (const size_t bad = FirstNonText(file.text); bad != std::string::npos) {
    file.bad_line = LineAt(file.text, bad);
    file.text.resize(bad);
    KeepWholeLines(&file.text);
    file.status = Status::Error("the bytes there are not text");
  } else if (!unpacked) {
    KeepWholeLines(&file.text);
    file.bad_line = LineAt(file.text, file.text.size());
    file.status = unpacked;
  }
  for (size_t start = 0; start < file.text.size();) {
    size_t end = file.text.find('\n', start);
    if (end == std::string::npos) end = file.text.size();
    if (end - start > max_line) {
      file.bad_line = LineAt(file.text, start);
      file.text.resize(start);
      file.status = Status::Error("a line longer than " + std::to_string(max_line) + " bytes");
      break;
    }
    start = end + 1;
  }
  if (!file.status) file.status = file.status.Prefixed(path + ":" + std::to_string(file.bad_line));
  return file;
}

struct GzipText::Stream {
  z_stream z = {};
  gz_header header = {};  // deflate keeps a pointer to it until the header is written
};

GzipText::GzipText() : stream_(std::make_unique<Stream>()) {
  // The fixed header (no name, no time, "unknown" system) makes the bytes the same everywhere.
  stream_->header.os = 255;
  if (deflateInit2(&stream_->z, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK ||
      deflateSetHeader(&stream_->z, &stream_->header) != Z_OK)
    stream_.reset();
  pending_.reserve(kChunk);
}

GzipText::~GzipText() {
  if (stream_) deflateEnd(&stream_->z);
}

void GzipText::Append(std::string_view text) {
  pending_.append(text);
  size_ += text.size();
  if (pending_.size() >= kChunk) Compress(Z_NO_FLUSH);
}

void GzipText::Compress(int flush) {
  if (!stream_) return;
  z_stream& z = stream_->z;
  z.next_in = reinterpret_cast<Bytef*>(pending_.data());
  z.avail_in = static_cast<uInt>(pending_.size());
  char buffer[kChunk];
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    deflate(&z, flush);
    packed_.append(buffer, sizeof buffer - z.avail_out);
  } while (z.avail_out == 0);
  pending_.clear();
}

std::string GzipText::Snapshot() const {
  if (!stream_) return {};
  // A copy of the stream takes the rest and ends; the stream itself goes on.
  z_stream end = {};
  if (deflateCopy(&end, &stream_->z) != Z_OK) return {};
  std::string file = packed_;
  end.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pending_.data()));
  end.avail_in = static_cast<uInt>(pending_.size());
  char buffer[kChunk];
  int result;
  do {
    end.next_out = reinterpret_cast<Bytef*>(buffer);
    end.avail_out = sizeof buffer;
    result = deflate(&end, Z_FINISH);
    file.append(buffer, sizeof buffer - end.avail_out);
  } while (result == Z_OK);
  deflateEnd(&end);
  return result == Z_STREAM_END ? file : std::string();
}

}  // namespace platform
