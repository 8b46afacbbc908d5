// TCrsFileManager: archives made and unpacked by the external tools (tar for .tgz, zip and unzip
// for .zip, an rar extractor for .rar).
//
// Every tool is started with an argument vector: archive names, folder names and passwords reach
// it as the values they are and never as options or further arguments, whatever blanks, quotes
// or leading dashes they hold. File operands are passed as full paths (which never begin with a
// dash) or after the end-of-options marker, and the working folder is set for the tool alone.
// A tool counts as successful only when it ends with exit code 0.
#include "UtilityLib/CrsFileManage.h"

#include "Platform/ChildProcess.h"
#include "Platform/CodePage.h"
#include "Platform/FileSystem.h"
#include "Platform/Process.h"
#include "Platform/ProgramInfo.h"
#include "RastLib/RastManage.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"
#include "Toolkit/Cursor.h"
#include "Toolkit/Dialogs.h"
#include "UtilityLib/MscUtility.h"
#include "UtilityLib/MsgVocabulary.h"
#include "UtilityLib/StringManage.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// Word indices in the vocabulary.
constexpr size_t VerbStop = 14, VerbExtracting = 16, VerbDuplicate = 25, VerbCompressing = 41;
constexpr size_t NounTask = 20;
constexpr size_t AdjectiveCurrent = 12;

// The rar extraction asks whether to stop after every this long that the tool runs.
constexpr int32_t RarQuestionIntervalMs = 180000;
// How long one wait of the rar extraction's loop lasts before it reports progress again.
constexpr int32_t RarProgressStepMs = 100;

constexpr const char16_t* TgzName = u"TGZ";
constexpr const char16_t* CompletedTitle = u"Task Completed.";
constexpr const char16_t* CompletedMsg = u"Completed";

String Word(const std::vector<String>& Table, size_t Index) {
  return Index < Table.size() ? Table[Index] : String();
}

// The folder exists afterwards (created, one level, when missing).
bool EnsureFolder(const String& Dir) {
  if (Dir.empty()) return false;
  if (!DirectoryExists(Dir)) CreateDir(Dir);
  return DirectoryExists(Dir);
}

// A full path never begins with a dash, so no tool reads it as an option.
String FullPath(const String& Path) { return ExcludeTrailingPathDelimiter(ExpandFileName(Path)); }

// The folder's own name (its last path component) and its parent.
String FolderName(const String& Folder) { return ExtractFileName(ExcludeTrailingPathDelimiter(Folder)); }
String ParentFolder(const String& Folder) { return ExtractFileDir(ExcludeTrailingPathDelimiter(Folder)); }

// The password as one argument of zip and unzip: "-P" with the password joined to it, which both
// read as the whole password even when it begins with a dash (a separate value that begins with
// a dash is refused by unzip).
std::vector<String> PasswordArgs(const String& Password) {
  if (Password.empty()) return {};
  return {u"-P" + Password};
}

// Runs the tool and waits; true when it ended with exit code 0.
bool RunTool(const String& Tool, const std::vector<String>& Args, const String& Directory) {
  uint32_t ExitCode = 0;
  return RunChildProcess(Tool, Args, Directory, ExitCode) && ExitCode == 0;
}

// The progress hook's texts for the length of one operation; the closing report goes out on
// every way out.
class TArchiveProgress {
public:
  TArchiveProgress(const String& Title, const String& Msg, int64_t Percent) { Report(Title, Msg, Percent); }
  TArchiveProgress(const TArchiveProgress&) = delete;
  TArchiveProgress& operator=(const TArchiveProgress&) = delete;
  ~TArchiveProgress() {
    try {
      ReportRastProgress(CompletedTitle, CompletedMsg, 0, 100);
    } catch (...) {
      // A hook that fails must not turn a finished operation into an error.
    }
  }
  static void Report(const String& Title, const String& Msg, int64_t Percent) {
    ReportRastProgress(Title, Msg, Percent, 100);
  }
};

// "   Extracting [ archive ] ..." and the like.
String ExtractingTitle(const String& Archive, bool PleaseWait) {
  return Format(PleaseWait ? u"   %s [ %s ] ..., Please wait..." : u"   %s [ %s ] ...",
                {Word(MsgVerbs, VerbExtracting), ExtractFileName(Archive)});
}

// Whether the two names lead to one and the same file.
bool SameFile(const String& A, const String& B) {
  std::error_code Ec;
  const bool Same = std::filesystem::equivalent(std::filesystem::path(A), std::filesystem::path(B), Ec);
  return Same && !Ec;
}

// Writes the lines as text of the system code page, each ended by a line break.
bool SaveLines(const String& FileName, const std::vector<String>& Lines) {
  String Text;
  for (const String& Line : Lines) Text += Line + u"\r\n";
  AnsiString Bytes;
  if (!TextToCodePage(Text, SystemAnsiCodePage(), Bytes)) return false;
  std::ofstream Out(std::filesystem::path(FileName), std::ios::binary | std::ios::trunc);
  Out.write(Bytes.data(), std::streamsize(Bytes.size()));
  return bool(Out);
}

// Whether the extractor is Debian's free one, which speaks its own options.
bool IsFreeRarExtractor(const String& Tool) {
  return LowerCase(ChangeFileExt(ExtractFileName(Tool), String())).starts_with(u"unrar-free");
}

// Whether the line is an entry of a verbose listing: it begins with the entry's mode, a type
// letter and nine permission letters ("drwxr-xr-x", "-rw-r--r--").
bool IsListingEntry(const String& Line) {
  if (Line.size() < 11 || Line[10] != u' ' || String(u"-dlbcps").find(Line[0]) == String::npos) return false;
  for (size_t i = 1; i < 10; ++i)
    if (String(u"-rwxsStT").find(Line[i]) == String::npos) return false;
  return true;
}

// GNU tar's verbose listing: permissions, owner/group, size, date, time and the path, which runs
// to the end of the line and may hold blanks. The owner/group field holds a separator too, so
// the path is taken by its position. False for a line of another form.
bool GnuListingPath(const String& Listing, String& Path) {
  const String Line = Listing.substr(0, Listing.find_first_of(u"\r\n"));
  size_t At = 0;
  std::vector<String> Fields;
  for (int Field = 0; Field < 5; ++Field) {
    const size_t Start = Line.find_first_not_of(u' ', At);
    if (Start == String::npos) return false;
    At = Line.find(u' ', Start);
    if (At == String::npos) return false;
    Fields.push_back(Line.substr(Start, At - Start));
  }
  if (Fields[0].size() != 10 || Fields[1].find(u'/') == String::npos) return false;
  const size_t Start = Line.find_first_not_of(u' ', At);
  if (Start == String::npos) return false;
  Path = Line.substr(Start);
  return true;
}

}  // namespace

void TCrsFileManager::LogArchiveLine(const String& Verb, const String& Archive, const String& Target) {
  if (!FOnOutputLogInfo) return;
  FOnOutputLogInfo(Target.empty() ? Format(u"   %s to [ %s ]...", {Verb, Archive})
                                  : Format(u"   %s [ %s ] to [ %s ]...", {Verb, Archive, Target}));
}

bool TCrsFileManager::CrsCompressTgzFile_Folder(const String& fullTarExe, const String& aFullFolder,
                                                const String& aCompressFullFn) {
  if (aFullFolder.empty() || aCompressFullFn.empty() || !DirectoryExists(aFullFolder) || !FileExists(fullTarExe))
    return false;
  const String Folder = FullPath(aFullFolder), Archive = FullPath(aCompressFullFn);
  if (!EnsureFolder(ExtractFileDir(Archive))) return false;
  LogArchiveLine(Word(MsgVerbs, VerbCompressing), Archive, String());
  TArchiveProgress Progress(Format(u"Saving %s..., Please wait...", {String(TgzName)}), String(), 50);
  // The folder goes in under its own name, from its parent; the marker ends the options, so a
  // name that begins with a dash is a name.
  return RunTool(fullTarExe, {u"-czvf", Archive, u"--", FolderName(Folder)}, ParentFolder(Folder)) &&
         FileExists(Archive);
}

bool TCrsFileManager::CrsCompressZipFile_Folder(const String& fullZipExe, const String& aFullFolder,
                                                const String& aCompressFullFn, const String& aZipPassword) {
  if (aFullFolder.empty() || aCompressFullFn.empty() || !DirectoryExists(aFullFolder) || !FileExists(fullZipExe))
    return false;
  const String Folder = FullPath(aFullFolder), Archive = FullPath(aCompressFullFn);
  if (!EnsureFolder(ExtractFileDir(Archive))) return false;
  LogArchiveLine(Word(MsgVerbs, VerbCompressing), Archive, String());
  std::vector<String> Args = PasswordArgs(aZipPassword);
  // The folder with everything below it, stored under its own name.
  for (const String& A : {String(u"-r"), Archive, String(u"--"), FolderName(Folder)}) Args.push_back(A);
  return RunTool(fullZipExe, Args, ParentFolder(Folder)) && FileExists(Archive);
}

bool TCrsFileManager::CrsCompressZipFile_Files(const String& fullZipExe, const TStringList* aFullFiles,
                                               const String& aCompressFullFn, const String& aZipPassword) {
  if (!aFullFiles || aFullFiles->Count() < 1 || aCompressFullFn.empty() || !FileExists(fullZipExe)) return false;
  const String Archive = ChangeFileExt(FullPath(aCompressFullFn), u".zip");
  if (!EnsureFolder(ExtractFileDir(Archive))) return false;
  LogArchiveLine(Word(MsgVerbs, VerbCompressing), Archive, String());
  std::vector<String> Args = PasswordArgs(aZipPassword);
  Args.push_back(u"-r");
  Args.push_back(Archive);
  Args.push_back(u"--");
  for (int32_t i = 0; i < aFullFiles->Count(); ++i) Args.push_back(aFullFiles->Strings(i));
  return RunTool(fullZipExe, Args, String());
}

bool TCrsFileManager::CrsUnZipFile(const String& fullUnCompressExe, const String& aFullCompressedFn,
                                   const String& aUnCompressedFolder, const String& aUnZipPassword) {
  if (!FileExists(fullUnCompressExe) || !FileExists(aFullCompressedFn)) return false;
  if (!EnsureFolder(aUnCompressedFolder)) return false;
  const String Ext = ExtractFileExt(aFullCompressedFn);
  if (SameText(Ext, u".tgz")) return CrsUnZipFile_Tar(fullUnCompressExe, aFullCompressedFn, aUnCompressedFolder);
  if (SameText(Ext, u".zip"))
    return CrsUnZipFile_Zip(fullUnCompressExe, aFullCompressedFn, aUnCompressedFolder, aUnZipPassword);
  if (SameText(Ext, u".rar")) return CrsUnZipFile_Rar(fullUnCompressExe, aFullCompressedFn, aUnCompressedFolder);
  return false;
}

bool TCrsFileManager::CrsUnZipFile_Tar(const String& fullTarExe, const String& aFullTgzFn,
                                       const String& aUnZippedFolder) {
  if (!FileExists(fullTarExe) || !FileExists(aFullTgzFn) || !EnsureFolder(aUnZippedFolder)) return false;
  try {
    const String Archive = FullPath(aFullTgzFn), Target = FullPath(aUnZippedFolder);
    const String Copy = IncludeTrailingPathDelimiter(Target) + ExtractFileName(Archive);
    TScreenCursorScope Hourglass;
    const String Title = ExtractingTitle(Archive, false);
    TArchiveProgress Progress(Title, u"Copying TGZ..., Please wait...", 50);
    LogArchiveLine(Word(MsgVerbs, VerbDuplicate), Archive, Copy);
    // An archive that already lies in the target folder is its own copy: it is extracted where
    // it is and never deleted first.
    if (!SameFile(Archive, Copy)) {
      if (FileExists(Copy)) CrsDeletefile(Copy);
      CrsCopyFile(Archive, Copy, false);
    }
    if (!FileExists(Copy)) return false;
    TArchiveProgress::Report(ExtractingTitle(Archive, true), Word(MsgVerbs, VerbExtracting), 50);
    LogArchiveLine(Word(MsgVerbs, VerbExtracting), Archive, Target);
    return RunTool(fullTarExe, {u"-xzvf", Copy}, Target);
  } catch (const std::exception&) {
    return false;
  }
}

bool TCrsFileManager::CrsUnZipFile_Zip(const String& fullZipExe, const String& aFullZipFn,
                                       const String& aUnZippedFolder, const String& aUnZipPassword) {
  if (!FileExists(fullZipExe) || !FileExists(aFullZipFn) || !EnsureFolder(aUnZippedFolder)) return false;
  const String Archive = FullPath(aFullZipFn), Target = FullPath(aUnZippedFolder);
  TScreenCursorScope Hourglass;
  TArchiveProgress Progress(ExtractingTitle(Archive, false), Word(MsgVerbs, VerbExtracting), 50);
  LogArchiveLine(Word(MsgVerbs, VerbExtracting), Archive, Target);
  // Existing files are overwritten; the archive's entries go below the target folder.
  std::vector<String> Args = PasswordArgs(aUnZipPassword);
  for (const String& A : {String(u"-o"), Archive, String(u"-d"), String(u".")}) Args.push_back(A);
  return RunTool(fullZipExe, Args, Target);
}

bool TCrsFileManager::CrsUnZipFile_Rar(const String& fullRarExe, const String& aFullRarFn,
                                       const String& aUnZippedFolder) {
  if (!FileExists(fullRarExe) || !FileExists(aFullRarFn) || !EnsureFolder(aUnZippedFolder)) return false;
  const String Archive = FullPath(aFullRarFn), Target = IncludeTrailingPathDelimiter(FullPath(aUnZippedFolder));
  TScreenCursorScope Hourglass;
  TArchiveProgress Progress(ExtractingTitle(Archive, true), Word(MsgVerbs, VerbExtracting), 50);
  LogArchiveLine(Word(MsgVerbs, VerbExtracting), Archive, Target);

  // Debian's free extractor keeps existing files unless told otherwise and asks for no password
  // unless told to; the other extractor is told both: keep existing files, never ask for a
  // password (an encrypted archive then fails instead of waiting for input).
  const std::vector<String> Args =
      IsFreeRarExtractor(fullRarExe)
          ? std::vector<String>{u"-x", u"--", Archive, Target}
          : std::vector<String>{u"x", u"-r", u"-o-", u"-y", u"-p-", u"--", Archive, Target};
  TChildProcess Tool;
  uint32_t Code = 0;
  if (!Tool.Start(fullRarExe, Args, String(), Code)) return false;

  const String Question = Format(u"%s %s %s?", {Word(MsgVerbs, VerbStop), Word(MsgAdjectives, AdjectiveCurrent),
                                                 Word(MsgNouns, NounTask)});
  const auto Report = [this](const String& Caption, int32_t Percent) {
    if (FOnRunningProgress) FOnRunningProgress(Caption, uint8_t(Percent), nullptr, nullptr);
  };
  int32_t Percent = 0, WaitedMs = 0;
  for (;;) {
    if (Tool.Wait(RarProgressStepMs, Code)) {
      Report(String(), 0);
      return Code == 0;
    }
    WaitedMs += RarProgressStepMs;
    if (FOnRunningProgress) {
      Percent = (Percent + 1) % 100;
      Report(Word(MsgVerbs, VerbExtracting), Percent);
    }
    if (WaitedMs >= RarQuestionIntervalMs) {
      WaitedMs = 0;
      if (MessageDlg(Question, mtConfirmation, mbYes | mbNo, 0) == mrYes) {
        Tool.Terminate(0);
        Report(String(), 0);
        return false;
      }
    }
  }
}

bool TCrsFileManager::CrsGetTgzContents_FirstFolder(const String& fullTarExe, const String& aFullTgzFn,
                                                    String& aFirstDirInTgzContent) {
  aFirstDirInTgzContent.clear();
  if (!FileExists(fullTarExe) || !FileExists(aFullTgzFn)) return false;
  try {
    TStringList Chunks;
    // The program and the archive are quoted so that each stays one argument.
    RunAndCapture(QuoteCommandLineArg(fullTarExe), u"-tzvf " + QuoteCommandLineArg(FullPath(aFullTgzFn)),
                  [&Chunks](const String& Chunk) { Chunks.Add(Chunk); });
    if (Chunks.Count() < 1 || !StringManager) return false;
    // The tool's messages arrive in the same stream as its listing (a message names the tool by
    // its path, which holds separators too), so the path is taken from the first line that is
    // an entry of the listing: one that begins with the entry's mode.
    String Output;
    for (int32_t i = 0; i < Chunks.Count(); ++i) Output += Chunks.Strings(i);
    String Path;
    for (size_t At = 0; At < Output.size() && Path.empty();) {
      size_t End = Output.find_first_of(u"\r\n", At);
      if (End == String::npos) End = Output.size();
      const String Line = Output.substr(At, End - At);
      At = End + 1;
      if (!IsListingEntry(Line) || GnuListingPath(Line, Path)) continue;
      // Other listings: the first field with a separator is the entry's path.
      T256Strings Fields;
      int32_t Count = 0;
      StringManager->GetT256Strings(Line, u" ", Count, Fields, false);
      for (int32_t i = 0; i < Count && i < int32_t(Fields.size()) && Path.empty(); ++i)
        if (Fields[size_t(i)].find_first_of(u"/\\") != String::npos) Path = Fields[size_t(i)];
    }
    for (const char16_t Separator : {u'/', u'\\'}) {
      const size_t At = Path.find(Separator);
      if (At == String::npos) continue;
      aFirstDirInTgzContent = Path.substr(0, At);
      return true;
    }
    return false;
  } catch (const std::exception&) {
    ShowMessage(u"CrsFileManager.CrsGetTgzContents_FirstFolder() Error!");
    return false;
  }
}

bool TCrsFileManager::DirectoryCanZipUnZip(const String& sDir) {
  if (sDir.empty() || !DirectoryExists(sDir)) return false;
  const String Tools = IncludeTrailingPathDelimiter(ExtractFileDir(ProgramFilePath())) + u"Exes" + PathDelim;
  const String Zip = Tools + u"zip.exe", UnZip = Tools + u"unzip.exe";
  if (!FileExists(Zip) || !FileExists(UnZip)) return false;
  const String Dir = IncludeTrailingPathDelimiter(FullPath(sDir));
  const String TmpDir = Dir + u"tmpDir";
  if (!EnsureFolder(TmpDir)) return false;
  if (!SaveLines(IncludeTrailingPathDelimiter(TmpDir) + u"Qk.txt", ZipRoundTripLines)) return false;
  const String Archive = Dir + u"Qk.qkc";
  return CrsCompressZipFile_Folder(Zip, TmpDir, Archive, FZipTestPassword) &&
         CrsUnZipFile_Zip(UnZip, Archive, Dir, FZipTestPassword);
}
