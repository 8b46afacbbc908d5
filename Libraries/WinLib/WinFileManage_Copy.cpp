// TWinFileManager: copying, deleting (also on worker threads), trashing and wiping files, and
// the targets of shortcuts.
#include "WinLib/WinFileManage.h"

#include "Platform/DesktopShell.h"
#include "Platform/FileInfo.h"
#include "Platform/FileOps.h"
#include "Platform/FileSystem.h"
#include "Platform/ProcessList.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysRandom.h"
#include "Runtime/SysString.h"

#include <chrono>

namespace {

bool Copy(const String& frFn, const String& toFn) {
  return !frFn.empty() && !toFn.empty() && FileExists(frFn) && CopyFileContents(frFn, toFn);
}

// Whether a process's executable is the file Full: Linux names are exact, Windows ones are not
// case-sensitive.
bool SameExecutable(const String& ExePath, const String& Full) {
  return PathDelim == u'/' ? ExePath == Full : SameText(ExePath, Full);
}

// Path as a full path without a trailing separator (a root keeps its own).
String FullPathOf(const String& Path) {
  String Full = ExpandFileName(Path);
  if (!Full.empty() && IsPathDelimiter(Full.back()) && ExtractFileDir(Full) != Full)
    Full = ExcludeTrailingPathDelimiter(Full);
  return Full;
}

// Whether a file, folder or link (also one that points nowhere) is at Path.
bool EntryExists(const String& Path) { return FileExists(Path) || DirectoryExists(Path) || IsLink(Path); }

// Two full paths of this system naming the same entry by name: Windows names ignore letter case.
bool SamePath(const String& A, const String& B) { return PathDelim == u'/' ? A == B : SameText(A, B); }

// Whether the full path Inner lies below the full path Outer, by name.
bool PathBelow(const String& Inner, const String& Outer) {
  const String Prefix = IncludeTrailingPathDelimiter(Outer);
  return Inner.size() > Prefix.size() && SamePath(Inner.substr(0, Prefix.size()), Prefix);
}

constexpr const char16_t* NotAShortcutText = u"Not a valid shortcut file!";
constexpr const char16_t* ShortcutExtension = u".LNK";

}  // namespace

// ---- Copying ----

bool TWinFileManager::CopyFile(const String& frFn, const String& toFn) { return Copy(frFn, toFn); }
bool TWinFileManager::CopyFile_Stream(const String& frFn, const String& toFn) { return Copy(frFn, toFn); }
bool TWinFileManager::CopyFile_API(const String& frFn, const String& toFn) {
  return Copy(frFn, toFn.empty() ? toFn : ExpandFileName(toFn));
}

// ---- Deleting ----

bool TWinFileManager::DelFile(const String& fn) { return !fn.empty() && DeleteOneFile(fn); }

bool TWinFileManager::DelDir(const String& delRoot) {
  if (delRoot.empty() || IsFilesystemRoot(delRoot)) return false;
  if (IsLink(delRoot)) return DeleteOneFile(delRoot);
  if (!DirectoryExists(delRoot)) return false;
  return DeleteTree(delRoot, true, &FStopMultiThread);
}

bool TWinFileManager::ClearDir(const String& aRoot) {
  if (aRoot.empty() || IsLink(aRoot) || !DirectoryExists(aRoot)) return false;
  return DeleteTree(aRoot, false, &FStopMultiThread);
}

bool TWinFileManager::DelTree(const String& delRoot) {
  try {
    return DelDir(delRoot);
  } catch (...) {
    return false;
  }
}

void TWinFileManager::JoinWorkers(bool All) {
  std::vector<TWorker> Ending;
  {
    std::lock_guard<std::mutex> Lock(FWorkersLock);
    for (auto It = FWorkers.begin(); It != FWorkers.end();) {
      if (All || It->Done->load()) {
        Ending.push_back(std::move(*It));
        It = FWorkers.erase(It);
      } else {
        ++It;
      }
    }
  }
  for (TWorker& W : Ending)
    if (W.Thread.joinable()) W.Thread.join();
}

void TWinFileManager::DelDir_MultiThread(const String& delRoot) {
  JoinWorkers(false);  // collect the workers that have ended
  FStopMultiThread = false;
  auto Done = std::make_shared<std::atomic<bool>>(false);
  std::lock_guard<std::mutex> Lock(FWorkersLock);
  FWorkers.push_back({std::thread([this, Root = delRoot, Done] {
                        try {
                          DelDir(Root);
                        } catch (...) {
                        }
                        *Done = true;
                      }),
                      Done});
}

// ---- Trashing ----

bool TWinFileManager::TrashFile(const String& aFullFn) {
  try {
    if (aFullFn.empty()) return false;
    const String Full = FullPathOf(aFullFn);
    if (Full.empty() || !EntryExists(Full) || IsFilesystemRoot(Full)) return false;
    return MoveToTrash(Full);
  } catch (const std::exception&) {
    return false;
  }
}

bool TWinFileManager::TrashFile(const String& aFullFn, const String& dirTrashTo) {
  try {
    if (aFullFn.empty() || dirTrashTo.empty()) return false;
    const String From = FullPathOf(aFullFn), Dir = FullPathOf(dirTrashTo);
    if (From.empty() || Dir.empty() || SamePath(From, Dir) || PathBelow(Dir, From)) return false;
    if (!EntryExists(From) || IsFilesystemRoot(From)) return false;
    // The nearest folder of dirTrashTo that exists must not be From under another name either,
    // before anything is created there.
    String Existing = Dir;
    while (!DirectoryExists(Existing) && ExtractFileDir(Existing) != Existing && !ExtractFileDir(Existing).empty())
      Existing = ExtractFileDir(Existing);
    if (DirectoryExists(Existing) && IsFolderAtOrBelow(Existing, From)) return false;
    const String Target = IncludeTrailingPathDelimiter(Dir) + ExtractFileName(From);
    if (EntryExists(Target)) return false;
    if (!DirectoryExists(Dir)) CreateDirEx(Dir);
    return DirectoryExists(Dir) && MoveWithoutReplacing(From, Target);
  } catch (const std::exception&) {
    return false;
  }
}

// ---- Shortcuts ----

String TWinFileManager::GetOriginalNameOfShortCut(const String& aFullShourtCutFileName) {
  if (UpperCase(ExtractFileExt(aFullShourtCutFileName)) != ShortcutExtension) return NotAShortcutText;
  String Target;
  DesktopShortcutTarget(aFullShourtCutFileName, Target);
  return Target;
}

// ---- Wiping ----

bool TWinFileManager::WipeFile(const String& fn) {
  if (fn.empty() || IsLink(fn) || !FileExists(fn)) return false;
  const TWipeResult R = WipeAndDeleteFile(fn, [](uint8_t* Block, size_t Size) {
    for (size_t i = 0; i < Size; ++i) Block[i] = uint8_t(Random(256));
  });
  if (R == TWipeResult::CannotOpen) throw EInOutError(Format(u"Cannot open file \"%s\"", {fn}));
  return R == TWipeResult::Done;
}

bool TWinFileManager::WipeFileEx(const String& fn) {
  if (fn.empty() || IsLink(fn) || !FileExists(fn)) return false;
  SetFileReadOnly(fn, false);
  const String Full = ExpandFileName(fn);
  const uint32_t Self = OwnProcessId();
  bool Ended = false;
  for (const TProcessEntry& P : ListProcesses())
    if (P.Id != Self && SameExecutable(P.ExePath, Full)) Ended = TerminateProcessWithExe(P.Id, P.ExePath) || Ended;
  // An ended program lets go of its file a moment later.
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    try {
      WipeFile(fn);
    } catch (const Exception&) {
    }
    if (!FileExists(fn) || !Ended || std::chrono::steady_clock::now() > Deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return !FileExists(fn);
}
