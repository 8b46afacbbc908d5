// TCrsFileManager: opening files, addresses and folders with the desktop shell, and the folder
// and file selection dialogs.
#include "UtilityLib/CrsFileManage.h"

#include "Platform/FileSystem.h"
#include "Platform/Process.h"
#include "Platform/Shell.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"
#include "Toolkit/Dialogs.h"
#include "UtilityLib/MscUtility.h"
#include "UtilityLib/MsgVocabulary.h"

namespace {

constexpr int32_t ShowNormal = 1;
constexpr int32_t ShowShow = 5;
constexpr intptr_t ShellSucceededAbove = 32;

// Word indices in the vocabulary.
constexpr size_t VerbSet = 7, VerbSelect = 8;
constexpr size_t NounFile = 0;
constexpr size_t AdverbOr = 9;

constexpr const char16_t* AllFilesFilter = u"All File(*.*)|*.*";

String Word(const std::vector<String>& Table, size_t Index) {
  return Index < Table.size() ? Table[Index] : String();
}

// The schemes an address handed to the shell may have: web pages and mail. Anything else (a
// program, a file, a script handler) is not an address to open from outside text.
bool OpenableAddress(const String& Url) {
  for (const std::u16string_view Scheme : {u"http://", u"https://", u"mailto:"})
    if (Url.size() > Scheme.size() && SameText(std::u16string_view(Url).substr(0, Scheme.size()), Scheme))
      return true;
  return false;
}

}  // namespace

bool TCrsFileManager::CrsOpenFile(const String& aFileName, bool aIsTextFile) {
  if (aFileName.empty() || !FileExists(aFileName)) return false;
  // A full path is a file to the shell and never an option of the program that opens it.
  const String File = ExpandFileName(aFileName);
  const String Ext = ExtractFileExt(File);
  intptr_t Result = 0;
  if (!aIsTextFile && !SameText(Ext, u".dxf") && !SameText(Ext, u".log")) {
    Result = ShellExecuteFile(0, String(), File, String(), String(), ShowShow);
    if (Result > ShellSucceededAbove) return true;
  }
  if (String(ShellWordProcessor).empty())
    Result = ShellExecuteFile(0, String(), File, String(), String(), ShowShow);
  else
    Result = ShellExecuteFile(0, u"open", ShellWordProcessor, QuoteCommandLineArg(File), String(), ShowShow);
  return Result > ShellSucceededAbove;
}

bool TCrsFileManager::CrsOpenUrL(const String& sWeb) {
  if (!OpenableAddress(sWeb)) return false;
  return ShellExecuteFile(0, String(), sWeb, String(), String(), ShowNormal) > ShellSucceededAbove;
}

bool TCrsFileManager::CrsShowFileExplorer(const String& atDir) {
  if (atDir.empty() || !DirectoryExists(atDir)) return false;
  return ShellExecuteFile(0, u"explore", ExpandFileName(atDir), String(), String(), ShowNormal) >
         ShellSucceededAbove;
}

bool TCrsFileManager::CrsSelectDirectory(String& aSelDir, const String& /*sTitle*/,
                                         const TSetStringProc& /*prcOnSelectDirectory*/) {
  if (aSelDir.empty() || !DirectoryExists(aSelDir)) aSelDir = SystemRootFolder;
  TFolderDialogForm Form;
  Form.Folder = aSelDir;
  const bool Confirmed = ShowFolderDialog(Form);
  // A cancelled dialog gives back the folder it started on.
  const String Back = Confirmed ? Form.Folder : aSelDir;
  if (!Back.empty()) aSelDir = IncludeTrailingPathDelimiter(Back);
  return Confirmed || DirectoryExists(aSelDir);
}

bool TCrsFileManager::CrsSelectDirectory1(String& aSelDir, const String& sTitle) {
  FGetString.clear();
  TFolderDialogForm Form;
  Form.Title = sTitle;
  const bool Confirmed = ShowFolderDialog(Form);
  if (Confirmed) FGetString = Form.Folder;
  bool Result = Confirmed;
  if (!FGetString.empty() && DirectoryExists(FGetString)) {
    aSelDir = FGetString;
    Result = true;
  }
  FGetString.clear();
  return Result;
}

bool TCrsFileManager::CrsSelectFile(String& aFile, const String& sTitle, const String& sFilter,
                                    int32_t* pFilterIndex, bool inSaveDialog, const TSetStringProc& /*prcOnSelectFile*/,
                                    bool multiSelect) {
  TFileDialogForm Form;
  Form.Save = inSaveDialog;
  Form.MultiSelect = multiSelect && !inSaveDialog;
  Form.Title = !sTitle.empty() ? sTitle
                               : Format(u"%s %s %s %s", {Word(MsgVerbs, VerbSelect), Word(MsgAdverbs, AdverbOr),
                                                         Word(MsgVerbs, VerbSet), Word(MsgNouns, NounFile)});
  Form.Filter = sFilter.empty() ? String(AllFilesFilter) : sFilter;
  Form.FilterIndex = pFilterIndex ? *pFilterIndex : 1;
  const String Folder = ExtractFilePath(aFile);
  Form.InitialDir = !Folder.empty() && DirectoryExists(Folder) ? Folder : String(SystemRootFolder);
  const String Name = ExtractFileName(aFile);
  Form.FileName = inSaveDialog ? IncludeTrailingPathDelimiter(Form.InitialDir) + Name : Name;
  if (!ShowFileDialog(Form)) return false;
  aFile = Form.FileName;
  if (pFilterIndex) *pFilterIndex = Form.FilterIndex;
  return true;
}
