// The console a program is started from is the caller's: korvel-cli writes UTF-8
// to it, and a batch file's later cp932 lines must read as before.
#include <gtest/gtest.h>

#include "platform/command_line.h"

#ifdef _WIN32
#include <windows.h>

TEST(ConsoleTest, TheCodePagesComeBackAfterUtf8) {
  const UINT output = GetConsoleOutputCP();
  const UINT input = GetConsoleCP();
  if (output == 0 || !SetConsoleOutputCP(932) || !SetConsoleCP(932)) GTEST_SKIP() << "no console to change";
  korvel::platform::UseUtf8Console();
  EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
  EXPECT_EQ(GetConsoleCP(), static_cast<UINT>(CP_UTF8));
  korvel::platform::RestoreConsole();
  EXPECT_EQ(GetConsoleOutputCP(), 932u);
  EXPECT_EQ(GetConsoleCP(), 932u);
  SetConsoleOutputCP(output);
  SetConsoleCP(input);
}

#endif
