// Figures of the machine and of the running process: the processor's identification, memory,
// the system's product type and the local user accounts.
#pragma once

#include "Runtime/SysTypes.h"

#include <cstdint>
#include <vector>

// The four registers the processor identification instruction returns for one leaf.
struct TCpuIdRegisters {
  uint32_t Eax = 0, Ebx = 0, Ecx = 0, Edx = 0;
};
// Runs the processor identification instruction for Leaf (the same instruction in both
// builds); false on a processor without it or for a leaf beyond the highest it supports.
bool QueryCpuId(uint32_t Leaf, TCpuIdRegisters& Registers);

// The product type of the system's extended version record: 1 workstation, 2 domain
// controller, 3 server. False where the system has none (Linux).
bool QueryOSProductType(uint8_t& ProductType);

// The physical memory available to programs now, in bytes (Linux: the kernel's MemAvailable).
bool QueryAvailablePhysicalMemory(uint64_t& Bytes);
// The machine's physical memory, in bytes.
bool QueryTotalPhysicalMemory(uint64_t& Bytes);
// The working set of this process (Linux: its resident pages), in bytes.
bool QueryProcessWorkingSet(uint64_t& Bytes);

// The privilege of a local account, in the system's numbering.
enum TAccountPrivilege : uint32_t { apGuest = 0, apUser = 1, apAdministrator = 2 };

struct TLocalAccount {
  String Name;
  String Comment;  // Linux: the full name from the password database
  uint32_t Privilege = apUser;
};
// The local user accounts in the system's order. Windows: the local user list, page by page.
// Linux: the password database; an account has administrator privilege when it is root or a
// member of one of the groups that may administer the machine ("sudo", "wheel", "admin").
bool QueryLocalAccounts(std::vector<TLocalAccount>& Accounts);
