// The desktop's clients send a request by a call that blocks until the answer has come; this
// runs that call on a thread of its own, so that the game only ever hands a request over and
// picks an answer up.
#pragma once

#include <atomic>
#include <functional>

#include "platform/http.h"
#include "platform/worker.h"

namespace platform {

// Sends `request` and waits for its answer, giving up soon after `cancel` is set (the game is
// closing). The system's own: libcurl's or WinHTTP's.
using BlockingSend =
    std::function<HttpAnswer(const HttpRequest& request, const std::atomic<bool>& cancel)>;

class ThreadedHttpClient : public HttpClient {
 public:
  explicit ThreadedHttpClient(BlockingSend send);
  ~ThreadedHttpClient() override;

  bool Start(HttpRequest request) override;
  std::optional<HttpAnswer> Take() override;

 private:
  // The request and the answer are handed over through `state_` alone, with no lock: the game
  // writes the request only while the state is kIdle, the thread the answer only while it is
  // kSent.
  enum State { kIdle, kSent, kAnswered };
  BlockingSend send_;
  std::atomic<int> state_{kIdle};
  std::atomic<bool> cancel_{false};
  HttpRequest request_;
  HttpAnswer answer_;
  Worker worker_;
};

}  // namespace platform
