// The page's client: the browser's fetch, which answers in its own time through a promise. The
// promise leaves its answer in the page's JavaScript, where Take looks for it between frames:
// the page has one thread, and nothing here waits.
#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "platform/http.h"

namespace platform {

namespace {

// A request's answer waits in Module.brumvikAnswers[slot] as {status, body, error}.
// clang-format off (JavaScript)
EM_JS(void, FetchStart, (int slot, int post, const char* url, const char* type, const char* body,
                         int length, int seconds), {
  var answers = Module.brumvikAnswers = Module.brumvikAnswers || {};
  delete answers[slot];
  var request = {method: post ? "POST" : "GET", cache: "no-store"};
  if (post) {
    request.headers = {"Content-Type": UTF8ToString(type)};
    request.body = HEAPU8.slice(body, body + length);
  }
  var controller = typeof AbortController === "undefined" ? null : new AbortController();
  if (controller) request.signal = controller.signal;
  var timer = setTimeout(function() { if (controller) controller.abort(); }, seconds * 1000);
  var done = function(answer) { clearTimeout(timer); answers[slot] = answer; };
  try {
    fetch(UTF8ToString(url), request)
      .then(function(response) {
        return response.text().then(function(text) {
          done({status: response.status, body: text, error: ""});
        });
      })
      .catch(function(e) { done({status: 0, body: "", error: String(e && e.message || e)}); });
  } catch (e) {
    done({status: 0, body: "", error: String(e && e.message || e)});
  }
});
// The answer's status, or -1 while it has not come.
EM_JS(int, FetchStatus, (int slot), {
  var answer = (Module.brumvikAnswers || {})[slot];
  return answer ? answer.status : -1;
});
// The answer's body (part 0) or error (part 1), in memory the caller frees.
EM_JS(char*, FetchText, (int slot, int part, int most), {
  var answer = Module.brumvikAnswers[slot];
  var text = part ? answer.error : answer.body;
  return stringToNewUTF8(text.length > most ? text.substring(0, most) : text);
});
EM_JS(void, FetchForget, (int slot), { delete Module.brumvikAnswers[slot]; });
// clang-format on

std::string TakeText(int slot, int part) {
  char* text = FetchText(slot, part, static_cast<int>(kHttpMostAnswerBytes));
  std::string taken(text);
  std::free(text);
  return taken;
}

class FetchClient : public HttpClient {
 public:
  FetchClient() : slot_(next_slot_++) {}
  ~FetchClient() override {
    if (busy_) FetchForget(slot_);
  }

  bool Start(HttpRequest request) override {
    if (busy_) return false;
    busy_ = true;
    FetchStart(slot_, request.method == HttpRequest::kPost ? 1 : 0, request.url.c_str(),
               request.content_type.c_str(), request.body.data(),
               static_cast<int>(request.body.size()), kHttpSeconds);
    return true;
  }

  std::optional<HttpAnswer> Take() override {
    if (!busy_) return std::nullopt;
    const int status = FetchStatus(slot_);
    if (status < 0) return std::nullopt;
    HttpAnswer answer;
    answer.status = status;
    answer.body = TakeText(slot_, 0);
    answer.error = TakeText(slot_, 1);
    FetchForget(slot_);
    busy_ = false;
    return answer;
  }

 private:
  static inline int next_slot_ = 0;
  int slot_;
  bool busy_ = false;
};

}  // namespace

std::unique_ptr<HttpClient> MakeHttpClient() { return std::make_unique<FetchClient>(); }

}  // namespace platform
