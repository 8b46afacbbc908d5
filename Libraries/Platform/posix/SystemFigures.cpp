/*
 * Answers system figure queries from Linux sources: sysinfo, /proc/meminfo and /proc/self/statm
 * for memory, and the password and group databases for accounts. Each query zeroes or clears its
 * output first, so a false return leaves no stale figure.
 */
#include "Platform/SystemFigures.h"

#include "Runtime/SysString.h"

#include <grp.h>
#include <pwd.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The groups whose members may administer the machine, as the common distributions name them.
constexpr const char* AdministratorGroups[] = {"sudo", "wheel", "admin"};

bool MemberOfAdministratorGroup(const passwd& Pw) {
  std::vector<gid_t> Groups(64);
  int n = int(Groups.size());
  // With more than 64 groups getgrouplist returns -1 and sets n to the count needed; the second
  // call fills the grown vector.
  if (getgrouplist(Pw.pw_name, Pw.pw_gid, Groups.data(), &n) < 0) {
    Groups.resize(size_t(n));  // n now holds the count needed
    if (getgrouplist(Pw.pw_name, Pw.pw_gid, Groups.data(), &n) < 0) return false;
  }
  std::vector<char> Buf(16384);
  for (int i = 0; i < n; ++i) {
    group Gr, *Found = nullptr;
    // A group whose record cannot be read into the 16 KiB buffer is skipped, not counted as
    // administrative.
    if (getgrgid_r(Groups[size_t(i)], &Gr, Buf.data(), Buf.size(), &Found) != 0 || !Found) continue;
    for (const char* Admin : AdministratorGroups)
      if (std::strcmp(Found->gr_name, Admin) == 0) return true;
  }
  return false;
}

}  // namespace

bool QueryOSProductType(uint8_t& ProductType) {
  ProductType = 0;
  return false;
}

bool QueryTotalPhysicalMemory(uint64_t& Bytes) {
  Bytes = 0;
  struct sysinfo Info;
  if (sysinfo(&Info) != 0) return false;
  // totalram counts units of mem_unit bytes; widening first keeps the product whole: 4,000,000
  // units of 4096 bytes give 16,384,000,000.
  Bytes = uint64_t(Info.totalram) * Info.mem_unit;
  return true;
}

bool QueryAvailablePhysicalMemory(uint64_t& Bytes) {
  Bytes = 0;
  std::ifstream In("/proc/meminfo");
  std::string Line;
  while (std::getline(In, Line)) {
    unsigned long long KiB = 0;
    // Other lines fail the match and are skipped; "MemAvailable: 2048 kB" gives 2,097,152 bytes.
    if (std::sscanf(Line.c_str(), "MemAvailable: %llu kB", &KiB) == 1) {
      Bytes = uint64_t(KiB) * 1024;
      return true;
    }
  }
  // Kernels before 3.14 have no MemAvailable: free memory is the nearest figure.
  struct sysinfo Info;
  if (sysinfo(&Info) != 0) return false;
  Bytes = uint64_t(Info.freeram) * Info.mem_unit;
  return true;
}

bool QueryProcessWorkingSet(uint64_t& Bytes) {
  Bytes = 0;
  std::ifstream In("/proc/self/statm");
  unsigned long long Total = 0, Resident = 0;
  if (!(In >> Total >> Resident)) return false;
  const long Page = sysconf(_SC_PAGESIZE);
  if (Page <= 0) return false;
  // The second field of statm is resident pages: 1000 pages of 4096 bytes give 4,096,000 bytes.
  Bytes = uint64_t(Resident) * uint64_t(Page);
  return true;
}

bool QueryLocalAccounts(std::vector<TLocalAccount>& Accounts) {
  Accounts.clear();
  std::vector<char> Buf(16384);
  passwd Pw, *Found = nullptr;
  setpwent();
  while (getpwent_r(&Pw, Buf.data(), Buf.size(), &Found) == 0 && Found) {
    TLocalAccount A;
    A.Name = FromUtf8(Found->pw_name ? Found->pw_name : "");
    // The first field of the comment is the user's full name ("Ann Smith,Room 1,...").
    std::string Gecos = Found->pw_gecos ? Found->pw_gecos : "";
    A.Comment = FromUtf8(Gecos.substr(0, Gecos.find(',')));
    // uid 0 is an administrator whatever its groups; other accounts are checked group by group.
    A.Privilege = Found->pw_uid == 0 || MemberOfAdministratorGroup(*Found) ? apAdministrator : apUser;
    Accounts.push_back(std::move(A));
  }
  endpwent();
  // An empty or unreadable password database reports false.
  return !Accounts.empty();
}
