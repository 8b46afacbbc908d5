// The Linux utility end to end without a display: it prints the two lines of the mail body,
// says why on standard error, and exits 0.
#include "Platform/ProgramInfo.h"
#include "Runtime/SysString.h"
#include "WinLib/WinFileManage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

TEST(QuendrickNoDisplay, PrintsTheUserNameAndTheIdentifier) {
  std::string Exe = ToUtf8(ProgramFilePath());
  Exe = Exe.substr(0, Exe.find_last_of('/') + 1) + "../app/Quendrick";
  const std::string Command =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + Exe + "' 2>/dev/null";
  FILE* P = popen(Command.c_str(), "r");
  ASSERT_NE(P, nullptr);
  std::string Out;
  char Buf[256];
  while (size_t n = fread(Buf, 1, sizeof Buf, P)) Out.append(Buf, n);
  int Status = pclose(P);
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 0);
  EXPECT_EQ(Out, "User Name : " + ToUtf8(WinFileManager->CurrentUserName()) + ",\nHDD Sn : " +
                     ToUtf8(WinFileManager->GetHDDSerialNumber01(u'C', true)) + "\n");
}
