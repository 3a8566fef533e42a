// The Windows client: WinHTTP, whose TLS checks a server by the system's certificates.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winhttp.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/http_thread.h"
#include "platform/utf16.h"

namespace platform {

namespace {

// unique_ptr skips the deleter for null, so a handle that failed to open is not closed.
struct HandleCloser {
  void operator()(void* handle) const { WinHttpCloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The system's words for its last failure.
std::string LastError(const char* what) {
  // Read before any other system call can overwrite it.
  const DWORD code = GetLastError();
  wchar_t* text = nullptr;
  // The texts of WinHTTP's own errors are in winhttp.dll, so that module is searched as well as
  // the system. The system allocates the buffer, hence the cast of the pointer's address and the
  // LocalFree below. Inserts are ignored because no arguments are passed for them.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_FROM_HMODULE |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = std::string(what) + ": error " + std::to_string(code);
  if (length > 0 && text != nullptr) {
    std::wstring words(text, length);
    // System messages usually end in a line break; trimming it gives, for code 5, "error 5 (Access
    // is denied.)" on one line.
    while (!words.empty() &&
           (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' '))
      words.pop_back();
    message += " (" + Utf8(words) + ")";
  }
  if (text != nullptr) LocalFree(text);
  return message;
}

// Status and body are filled in only at the very end, so each early return leaves status 0 and no
// partial body.
HttpAnswer WinHttpSend(const HttpRequest& request, const std::atomic<bool>& cancel) {
  HttpAnswer answer;
  const std::wstring url = Utf16(request.url);
  URL_COMPONENTS parts = {};
  parts.dwStructSize = sizeof parts;
  // A length of -1 with a null pointer asks for a pointer into `url` instead of a copy. The parts
  // are not zero-terminated, so they are copied by length below, and `url` must stay alive until
  // then.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) {
    answer.error = LastError("not an address");
    return answer;
  }
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  // The query arrives apart from the path and is joined on again: "/a/b" and "?c=1" make
  // "/a/b?c=1".
  const std::wstring path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                            std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  const Handle session(WinHttpOpen(L"Brumvik", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                   WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) {
    // Older systems know no automatic proxy: the system's default one then.
    answer.error = LastError("WinHTTP could not start");
    return answer;
  }
  constexpr int kMs = kHttpSeconds * 1000;
  // Separate limits in milliseconds for name lookup, connecting, sending and receiving.
  WinHttpSetTimeouts(session.get(), kMs, 10000, kMs, kMs);
  // nPort holds the scheme's default, 80 or 443, when the address names no port.
  const Handle connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
  if (!connection) {
    answer.error = LastError("could not reach the server");
    return answer;
  }
  const bool post = request.method == HttpRequest::kPost;
  const Handle call(
      WinHttpOpenRequest(connection.get(), post ? L"POST" : L"GET", path.c_str(), nullptr,
                         WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                         parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
  if (!call) {
    answer.error = LastError("could not make the request");
    return answer;
  }
  const std::wstring headers = post ? L"Content-Type: " + Utf16(request.content_type) : L"";
  // The header length -1 lets WinHTTP measure the zero-terminated string. The body's size is given
  // twice, as the bytes passed here and as the total to send; the two are equal because nothing is
  // written later. The response is awaited only if sending succeeded.
  if (!WinHttpSendRequest(call.get(), post ? headers.c_str() : WINHTTP_NO_ADDITIONAL_HEADERS,
                          post ? static_cast<DWORD>(-1L) : 0,
                          post ? const_cast<char*>(request.body.data()) : WINHTTP_NO_REQUEST_DATA,
                          post ? static_cast<DWORD>(request.body.size()) : 0,
                          post ? static_cast<DWORD>(request.body.size()) : 0, 0) ||
      !WinHttpReceiveResponse(call.get(), nullptr)) {
    answer.error = LastError("no answer from the server");
    return answer;
  }
  DWORD status = 0, size = sizeof status;
  // With the number flag the status comes as a DWORD instead of text, so `size` is that of a
  // DWORD.
  if (!WinHttpQueryHeaders(call.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    answer.error = LastError("an answer without a status");
    return answer;
  }
  std::string body;
  for (;;) {
    // Looked at before each read, so a long answer is dropped between two pieces once the client
    // is being destroyed.
    if (cancel.load(std::memory_order_acquire)) {
      answer.error = "the game is closing";
      return answer;
    }
    char buffer[8192];
    DWORD read = 0;
    if (!WinHttpReadData(call.get(), buffer, sizeof buffer, &read)) {
      answer.error = LastError("the answer was cut off");
      return answer;
    }
    // A successful read of zero bytes marks the end of the answer.
    if (read == 0) break;
    // A body of exactly 65,536 bytes still passes; one byte more discards the whole answer.
    if (body.size() + read > kHttpMostAnswerBytes) {
      answer.error = "the answer was too long";
      return answer;
    }
    body.append(buffer, read);
  }
  answer.status = static_cast<int>(status);
  answer.body = std::move(body);
  return answer;
}

}  // namespace

std::unique_ptr<HttpClient> MakeHttpClient() {
  return std::make_unique<ThreadedHttpClient>(WinHttpSend);
}

}  // namespace platform
