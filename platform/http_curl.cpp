// The Linux client: libcurl, whose TLS checks a server by the system's certificates.
#include <curl/curl.h>

#include <atomic>
#include <memory>

#include "platform/http_thread.h"

namespace platform {

namespace {

// Shared by CurlSend and its two callbacks. It lives on CurlSend's stack, which is long enough
// because curl_easy_perform blocks until the transfer is over.
struct Transfer {
  std::string body;
  bool too_long = false;
  const std::atomic<bool>* cancel = nullptr;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
  Transfer& t = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  // Checked before appending, so the body never passes the limit: 65,000 bytes held plus 1,000 new
  // ones exceed 65,536 and end the transfer, while exactly 65,536 is accepted.
  if (t.body.size() + bytes > kHttpMostAnswerBytes) {
    t.too_long = true;
    return 0;  // ends the transfer
  }
  t.body.append(data, bytes);
  return bytes;
}

// Called now and then during a transfer: a closing game ends it.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->cancel->load(std::memory_order_acquire) ? 1 : 0;
}

// Runs on ThreadedHttpClient's worker thread. Every failure returns with status 0 and the reason
// in `error`.
HttpAnswer CurlSend(const HttpRequest& request, const std::atomic<bool>& cancel) {
  HttpAnswer answer;
  const std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    answer.error = "libcurl could not start a request";
    return answer;
  }
  Transfer transfer;
  transfer.cancel = &cancel;
  char error[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  // Any other scheme, such as file, makes the transfer fail.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // from a thread: no alarm signals
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(kHttpSeconds));
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  // libcurl calls the progress function only when this is switched off, and cancelling depends on
  // that function.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Brumvik");
  // libcurl keeps only a pointer to this list, so it must live until the transfer is done. For a
  // GET it is null and nothing is freed.
  const std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(
      request.method == HttpRequest::kPost
          ? curl_slist_append(nullptr, ("Content-Type: " + request.content_type).c_str())
          : nullptr,
      curl_slist_free_all);
  if (request.method == HttpRequest::kPost) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // The body is not copied, so `request` must outlive the transfer; the explicit size below lets
    // it contain NUL bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  }
  const CURLcode done = curl_easy_perform(c);
  if (done != CURLE_OK) {
    // Tested first, because libcurl itself would report only a failed write when Collect stops the
    // transfer.
    answer.error = transfer.too_long  ? "the answer was too long"
                   : error[0] != '\0' ? std::string(error)
                                      : std::string(curl_easy_strerror(done));
    return answer;
  }
  // An HTTP error such as 404 also gets here, as a normal answer with its status and body.
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  answer.status = static_cast<int>(status);
  answer.body = std::move(transfer.body);
  return answer;
}

}  // namespace

std::unique_ptr<HttpClient> MakeHttpClient() {
  // Once, before any thread uses it, as libcurl asks; it stays for the program's life.
  static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  // The start-up is tried once, so after a failure later calls return nullptr too.
  if (!started) return nullptr;
  return std::make_unique<ThreadedHttpClient>(CurlSend);
}

}  // namespace platform
