// A host client that writes down every call it gets, in order.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/scene.h"

namespace platform {

class Recorder : public HostClient {
 public:
  void KeyDown(int key) override { log.push_back("down " + std::to_string(key)); }
  void KeyPress(char16_t c) override { log.push_back("char " + std::to_string(int{c})); }
  void KeyUp(int key) override { log.push_back("up " + std::to_string(key)); }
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
