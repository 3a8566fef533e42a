#include "platform/http_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {

// The answer, polled as the game polls it between frames (with a generous cap, never a time
// the test depends on).
std::optional<HttpAnswer> Await(HttpClient& client) {
  for (int i = 0; i < 20000; ++i) {
    if (std::optional<HttpAnswer> answer = client.Take()) return answer;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

// The blocking call runs on the client's thread, one request at a time, and its answer is
// handed over once.
TEST(ThreadedHttpClient, HandsEachRequestToItsThreadAndItsAnswerBack) {
  std::atomic<bool> release{false};
  std::atomic<int> calls{0};
  const std::thread::id game = std::this_thread::get_id();
  std::atomic<bool> on_game_thread{false};
  ThreadedHttpClient client([&](const HttpRequest& request, const std::atomic<bool>&) {
    on_game_thread = std::this_thread::get_id() == game;
    ++calls;
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return HttpAnswer{request.method == HttpRequest::kPost ? 202 : 200, request.url, ""};
  });
  EXPECT_FALSE(client.Take()) << "no request, no answer";
  ASSERT_TRUE(client.Start({HttpRequest::kPost, "http://a/1", "body", "application/gzip"}));
  EXPECT_FALSE(client.Start({HttpRequest::kGet, "http://a/2", "", ""})) << "one at a time";
  EXPECT_FALSE(client.Take()) << "the send is still blocked";
  release = true;
  const std::optional<HttpAnswer> answer = Await(client);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 202);
  EXPECT_EQ(answer->body, "http://a/1");
  EXPECT_FALSE(client.Take()) << "an answer is taken once";
  EXPECT_FALSE(on_game_thread);
  ASSERT_TRUE(client.Start({HttpRequest::kGet, "http://a/2", "", ""}));
  const std::optional<HttpAnswer> second = Await(client);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->body, "http://a/2");
  EXPECT_EQ(calls, 2);
}

// A game closing while a request hangs: the send is told to give up, and the client goes.
TEST(ThreadedHttpClient, ClosingCancelsASendUnderWay) {
  std::atomic<bool> started{false}, cancelled{false};
  {
    ThreadedHttpClient client([&](const HttpRequest&, const std::atomic<bool>& cancel) {
      started = true;
      while (!cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      cancelled = true;
      return HttpAnswer{0, "", "the game is closing"};
    });
    ASSERT_TRUE(client.Start({HttpRequest::kGet, "http://a/", "", ""}));
    while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(cancelled);
}

}  // namespace
}  // namespace platform
