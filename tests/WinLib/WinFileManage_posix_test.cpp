// The user name on Linux for a user id without a password entry (a container's arbitrary user).
#include "WinLib/WinFileManage.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(WinFileManagerPosix, AUserWithoutAPasswordEntryIsUnknown) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can take on a user id without a password entry";
  uid_t Stranger = 54321;
  while (getpwuid(Stranger)) ++Stranger;
  const pid_t Pid = fork();
  ASSERT_GE(Pid, 0);
  if (Pid == 0) _exit(setuid(Stranger) == 0 && WinFileManager->CurrentUserName() == u"Unknown" ? 0 : 1);
  int Status = 0;
  ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
}
