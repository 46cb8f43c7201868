#include "platform/command_line.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <filesystem>

#include "platform/path_text.h"
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>

namespace korvel::platform {

#ifdef _WIN32

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(PathToUtf8(std::filesystem::path(wide[i])));
  LocalFree(wide);
  return arguments;
}

namespace {

// The console's code pages before UseUtf8Console; 0 while unchanged.
UINT g_output_code_page = 0;
UINT g_input_code_page = 0;

// Ctrl-C or a closed console without a stop handler of the program's own ends
// the process at once: the pages go back first, and the event goes on.
BOOL WINAPI RestoreOnConsoleEvent(DWORD) {
  RestoreConsole();
  return FALSE;
}

}  // namespace

// The console is the caller's (a batch file's cp932 lines after this program
// must read as before), so its code pages go back at exit.
void UseUtf8Console() {
  g_output_code_page = GetConsoleOutputCP();
  g_input_code_page = GetConsoleCP();
  if (g_output_code_page == 0 && g_input_code_page == 0) return;  // no console
  std::atexit(RestoreConsole);
  SetConsoleCtrlHandler(RestoreOnConsoleEvent, TRUE);
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
}

void RestoreConsole() {
  std::fflush(stdout);  // what was written in UTF-8 is shown as UTF-8
  std::fflush(stderr);
  if (g_output_code_page != 0) SetConsoleOutputCP(g_output_code_page);
  if (g_input_code_page != 0) SetConsoleCP(g_input_code_page);
}

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

int StandardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

#else

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void UseUtf8Console() {}

void RestoreConsole() {}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

int StandardErrorColumns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

#endif

}  // namespace korvel::platform
