// A host client that writes down every call it gets, in order.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/scene.h"

namespace platform {

// The log's lines for the key calls.
inline std::string Down(int key) { return "down " + std::to_string(key); }
inline std::string Up(int key) { return "up " + std::to_string(key); }
inline std::string Char(int c) { return "char " + std::to_string(c); }

class Recorder : public HostClient {
 public:
  void KeyDown(int key) override { log.push_back(Down(key)); }
  void KeyPress(char16_t c) override { log.push_back(Char(c)); }
  void KeyUp(int key) override { log.push_back(Up(key)); }
  void Pointer(const PointerEvent& e) override {
    log.push_back("pointer " + std::to_string(e.kind) + " " + std::to_string(e.finger) + " " +
                  std::to_string(e.x) + " " + std::to_string(e.y));
  }
  void Frame(double seconds) override { log.push_back("frame " + std::to_string(seconds)); }
  const Node& Scene() const override { return root_; }
  int ViewWidth() const override { return 64; }
  int ViewHeight() const override { return 48; }
  bool TakeRepaint() override { return true; }
  // The log so far, emptied.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(log);
    return taken;
  }

  std::vector<std::string> log;

 private:
  Group root_{""};
};

}  // namespace platform
