#include "platform/http_thread.h"

#include <utility>

namespace platform {

namespace {
// How long the thread sleeps between looks for a request; a request waits at most this long
// before it is sent, which no one notices.
constexpr int kIdleMs = 50;
}  // namespace

ThreadedHttpClient::ThreadedHttpClient(BlockingSend send) : send_(std::move(send)) {
  worker_.Start(
      [this] {
        if (state_.load(std::memory_order_acquire) != kSent) return Worker::Step::kIdle;
        answer_ = send_(request_, cancel_);
        state_.store(kAnswered, std::memory_order_release);
        return Worker::Step::kMore;
      },
      kIdleMs, Worker::Mode::kThread, Worker::Priority::kLow);
}

ThreadedHttpClient::~ThreadedHttpClient() {
  cancel_.store(true, std::memory_order_release);
  worker_.Stop();
}

bool ThreadedHttpClient::Start(HttpRequest request) {
  if (state_.load(std::memory_order_acquire) != kIdle) return false;
  request_ = std::move(request);
  state_.store(kSent, std::memory_order_release);
  return true;
}

std::optional<HttpAnswer> ThreadedHttpClient::Take() {
  if (state_.load(std::memory_order_acquire) != kAnswered) return std::nullopt;
  HttpAnswer answer = std::move(answer_);
  state_.store(kIdle, std::memory_order_release);
  return answer;
}

}  // namespace platform
