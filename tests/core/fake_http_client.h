// An HTTP client that answers as the test says: it keeps each request it is given, and has an
// answer for it only once the test gives one. No network.
#pragma once

#include <optional>
#include <vector>

#include "platform/http.h"

namespace brumvik::testing {

class FakeHttpClient : public platform::HttpClient {
 public:
  // What the test sees and does; it outlives the client the queue owns.
  struct Line {
    std::vector<platform::HttpRequest> requests;
    bool busy = false;
    std::optional<platform::HttpAnswer> answer;

    // The request on its way gets this answer.
    void Answer(int status, std::string body = {}) {
      answer = platform::HttpAnswer{status, std::move(body), status == 0 ? "no network" : ""};
    }
  };
  explicit FakeHttpClient(Line* line) : line_(line) {}

  bool Start(platform::HttpRequest request) override {
    if (line_->busy) return false;
    line_->busy = true;
    line_->requests.push_back(std::move(request));
    return true;
  }
  std::optional<platform::HttpAnswer> Take() override {
    if (!line_->busy || !line_->answer) return std::nullopt;
    line_->busy = false;
    return std::exchange(line_->answer, std::nullopt);
  }

 private:
  Line* line_;
};

}  // namespace brumvik::testing
