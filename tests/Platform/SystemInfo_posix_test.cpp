// The Linux system facts: the version record says Linux and names no Windows product; the user
// name comes from the password database, and a user without an entry has none.
#include "Platform/SystemInfo.h"

#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(SystemInfoPosix, TheVersionRecordIsNoWindowsVersion) {
  TOSVersionInfo Info{};
  Info.dwOSVersionInfoSize = sizeof Info;
  ASSERT_TRUE(QueryOSVersion(Info));
  // Whatever the kernel's release: 6.1 must not read as Windows 7, 5.1 not as XP.
  EXPECT_EQ(Info.dwMajorVersion, 0u);
  EXPECT_EQ(Info.dwMinorVersion, 0u);
  EXPECT_EQ(Info.dwBuildNumber, 0u);
  EXPECT_EQ(Info.dwPlatformId, VER_PLATFORM_WIN32_NT_ID);
  utsname U;
  ASSERT_EQ(uname(&U), 0);
  EXPECT_EQ(ToUtf8(String(Info.szCSDVersion)), std::string(U.sysname) + " " + U.release);

  TOSVersionInfo Short{};
  Short.dwOSVersionInfoSize = 148;  // the narrow record's size is refused
  EXPECT_FALSE(QueryOSVersion(Short));
}

TEST(SystemInfoPosix, TheUserNameIsThePasswordEntrysOrNone) {
  String Name;
  const passwd* Pw = getpwuid(geteuid());
  EXPECT_EQ(QueryUserName(Name), Pw != nullptr);
  if (Pw) {
    EXPECT_EQ(ToUtf8(Name), Pw->pw_name);
  }

  // A user id without an entry (a container's arbitrary user): no name.
  if (geteuid() != 0) GTEST_SKIP() << "only root can take on a user id without a password entry";
  uid_t Stranger = 54321;
  while (getpwuid(Stranger)) ++Stranger;
  const pid_t Pid = fork();
  ASSERT_GE(Pid, 0);
  if (Pid == 0) {
    String None;
    const bool Ok = setuid(Stranger) == 0 && !QueryUserName(None);
    _exit(Ok ? 0 : 1);
  }
  int Status = 0;
  ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
}
