/*
 * Finds out at startup whether standard error leads anywhere and keeps the answer in errors_read,
 * which later decides if a fatal message also needs a box. UseStartingConsole must therefore run
 * before ReportFailure: until then errors_read is true and no box appears.
 */
#include "platform/console.h"

#include <cstdio>
#include <string>

#include "platform/status.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/utf16.h"
#endif

namespace platform {

#ifdef _WIN32
namespace {

bool Leads(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// Whether standard error reaches someone: a console, a file or a pipe.
bool errors_read = true;

}  // namespace

void UseStartingConsole() {
  const bool output = Leads(STD_OUTPUT_HANDLE), errors = Leads(STD_ERROR_HANDLE);
  errors_read = errors;
  if (output && errors) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started with no console around it
  // Only a stream that leads nowhere is reopened, so output redirected to a file or pipe stays
  // there.
  if (!output) std::freopen("CONOUT$", "w", stdout);
  if (!errors) errors_read = std::freopen("CONOUT$", "w", stderr) != nullptr;
}

void ReportFailure(std::string_view message) {
  Report(message);
  if (errors_read) return;
  std::string line = ReportLine(message);
  // The line break that ends a console line has no use in the box.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  MessageBoxW(nullptr, Utf16(line).c_str(), L"Brumvik!", MB_OK | MB_ICONERROR);
}
#else
void UseStartingConsole() {}

void ReportFailure(std::string_view message) { Report(message); }
#endif

}  // namespace platform
