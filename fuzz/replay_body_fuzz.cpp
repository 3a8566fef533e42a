// A submission's body as the verifier unpacks it: whatever bytes a client sent, gzip or not,
// read with the bound on the unpacked text in force (a small one here, so that the fuzzer's
// small inputs reach it as a bomb would reach the verifier's 16 MB). Besides the sanitizers'
// findings, a run fails when more text than the bound comes out, or text the reader calls good
// holds a byte that is not text.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "fuzz/scratch_folder.h"
#include "platform/gzip_text.h"

namespace {

constexpr size_t kMostText = 64 * 1024;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "replay_body_fuzz: %s\n", what.c_str());
  std::abort();
}

const std::string& Path() {
  static const std::string path = fuzz::ScratchFolder() + "/submitted.replay.gz";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(Path(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const platform::TextFile file = platform::ReadTextFile(Path(), kMostText);
  if (file.text.size() > kMostText)
    Fail(std::to_string(file.text.size()) + " bytes of text past the bound");
  if (file.status) {
    for (const char c : file.text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
        Fail("text read as good holds the control byte " + std::to_string(byte));
    }
  }
  return 0;
}
