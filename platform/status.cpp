#include "platform/status.h"

#include <cstdio>

namespace platform {

std::string ReportLine(std::string_view message) {
  std::string line = "Brumvik!: ";
  const std::size_t start = line.size();
  std::size_t i = 0;
  for (; i < message.size() && line.size() - start < kReportMaxBytes; ++i) {
    const unsigned char c = static_cast<unsigned char>(message[i]);
    line += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
  }
  if (i < message.size()) {
    // Cut at a character boundary: never leave half of a UTF-8 sequence at the end.
    while (i > 0 && (static_cast<unsigned char>(message[i]) & 0xC0) == 0x80) {
      line.pop_back();
      --i;
    }
    line += "...";
  }
  line += '\n';
  return line;
}

void Report(std::string_view message) {
  const std::string line = ReportLine(message);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace platform
