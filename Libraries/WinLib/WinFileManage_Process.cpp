// TWinFileManager: the running processes, whether a program runs or a file is in use, and ending
// a program by its file name.
#include "WinLib/WinFileManage.h"

#include "Platform/FileInfo.h"
#include "Platform/FileSystem.h"
#include "Platform/ProcessList.h"
#include "Runtime/SysString.h"

void TWinFileManager::GetProcessList(TStringList* List) {
  if (!List) return;
  List->Clear();
  // The list gets one line per running process: that process's executable path.
  for (const TProcessEntry& P : ListProcesses()) List->Add(P.ExePath);
}

void TWinFileManager::GetProcessList() { GetProcessList(mExeList); }

bool TWinFileManager::ExeFileIsRunning(const String& exeFn, bool bFullPath) {
  if (exeFn.empty()) return false;
  const String Ext = ProgramFileExtension;
  // When the program extension is not empty, it replaces exeFn's extension, so a caller may pass
  // the name with or without one.
  const String Wanted = Ext.empty() ? exeFn : ChangeFileExt(exeFn, Ext);
  const String WantedName = ExtractFileName(Wanted);
  for (const TProcessEntry& P : ListProcesses()) {
    if (bFullPath ? SameText(P.ExePath, Wanted) : SameText(ExtractFileName(P.ExePath), WantedName)) return true;
  }
  return false;
}

// This overload asks whether the file is held open; it does not scan the process list.
bool TWinFileManager::ExeFileIsRunning(const String& FullExeFn) { return FileExists(FullExeFn) && FileInUse(FullExeFn); }

int32_t TWinFileManager::CloseApplicationByFileName(const String& exeFn) {
  const String Name = ExtractFileName(exeFn);
  if (Name.empty()) return 0;
  const uint32_t Self = OwnProcessId();
  int32_t Ended = 0;
  for (const TProcessEntry& P : ListProcesses()) {
    // The program's own process is skipped. Names are compared without folders and without letter
    // case, so every copy of the program is targeted, and the count is of successful ends.
    if (P.Id == Self || !SameText(ExtractFileName(P.ExePath), Name)) continue;
    if (TerminateProcessWithExe(P.Id, P.ExePath)) ++Ended;
  }
  return Ended;
}
