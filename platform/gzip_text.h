// Text kept gzip-compressed: a file read whole whether it is compressed or plain, and a growing
// text compressed as it grows, of which a complete .gz file can be taken at any moment.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform {

// What ReadTextFile found: the text (cut at the last whole line when the file is damaged), and
// on failure the message with the number of the line where the damage starts.
struct TextFile {
  std::string text;
  Status status;
  int bad_line = 0;  // 1-based; 0 when the file could not be opened at all
};

// Reads a text file, gunzipping it when it starts as a .gz file does. Fails on a file that
// cannot be read, that is larger than max_bytes (compressed or not), whose compressed stream is
// cut short or damaged, or whose bytes are not UTF-8 text (NUL and the control characters other
// than tab, line feed and carriage return count as not text), or that has a line longer than
// max_line bytes.
TextFile ReadTextFile(const std::string& path, size_t max_bytes = 64u << 20,
                      size_t max_line = 4096);

// Appending costs a copy into a buffer; the buffer is compressed a chunk at a time.
class GzipText {
 public:
  GzipText();
  ~GzipText();
  GzipText(const GzipText&) = delete;
  GzipText& operator=(const GzipText&) = delete;

  void Append(std::string_view text);
  // Everything appended so far as a complete .gz file; appending goes on after it. The bytes
  // are the same on every system for the same text.
  std::string Snapshot() const;
  // Bytes appended so far.
  size_t size() const { return size_; }

 private:
  void Compress(int flush);

  struct Stream;
  std::unique_ptr<Stream> stream_;
  std::string pending_;  // appended, not yet compressed
  std::string packed_;   // the compressed stream so far, without its end
  size_t size_ = 0;
};

}  // namespace platform
