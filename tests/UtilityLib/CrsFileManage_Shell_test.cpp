// TCrsFileManager's selection dialogs, through the headless toolkit with scripted answers (what
// the form asks for, what comes back on OK and on cancel), and the shell operations' refusals.
#include "UtilityLib/CrsFileManage.h"

#include "../WinLib/FileTestSupport.h"
#include "Platform/FileSystem.h"
#include "Toolkit/Dialogs.h"

#include <gtest/gtest.h>

using namespace filetest;

namespace {

// Each test gets its own headless dialogs, scope and temporary folder. Members are built in
// declaration order, so Dialogs must stay above Scope, which is built from it.
class CrsFileManageDialogs : public ::testing::Test {
protected:
  // Records every file and folder form that is shown, and hands back answers queued with
  // AnswerFile or AnswerFolder. In these tests a dialog with nothing queued comes back cancelled.
  THeadlessDialogs Dialogs;
  // Makes the dialogs that CrsFileManager shows land in Dialogs for the life of the fixture, which
  // is how the tests read ShownFileDialogs and ShownFolderDialogs.
  TDialogToolkitScope Scope{Dialogs};
  TTempFolder Dir;
};

}  // namespace

TEST_F(CrsFileManageDialogs, SelectFileFillsTheFormFromItsArguments) {
  const String Existing = IncludeTrailingPathDelimiter(Dir.Str());
  // Empty Title and Filter fall back to the defaults. A file whose folder exists starts the form
  // there, and one under the missing folder "gone" starts at SystemRootFolder. A save form gets
  // the full path as FileName, and an open form gets the bare name: compare rows 1 and 2.
  const struct {
    String File, Title, Filter;
    bool Save;
    String WantTitle, WantFilter, WantDir, WantName;
  } Cases[] = {
      {Existing + u"a.txt", u"", u"", false, u"Select Or Set File", u"All File(*.*)|*.*", Existing, u"a.txt"},
      {Existing + u"a.txt", u"Pick", u"Text|*.txt", true, u"Pick", u"Text|*.txt", Existing, Existing + u"a.txt"},
      {Dir / u"gone" + PathDelim + u"b.dat", u"", u"", false, u"Select Or Set File", u"All File(*.*)|*.*",
       SystemRootFolder, u"b.dat"},
      {Dir / u"gone" + PathDelim + u"b.dat", u"", u"", true, u"Select Or Set File", u"All File(*.*)|*.*",
       SystemRootFolder, IncludeTrailingPathDelimiter(SystemRootFolder) + u"b.dat"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(ToUtf8(C.File));
    // Cleared so that the size check of 1 counts only the dialog of this case.
    Dialogs.ShownFileDialogs.clear();
    String File = C.File;
    // Nothing is queued, so the form is cancelled and the call returns false. With no filter index
    // pointer, the form opens on filter 1.
    EXPECT_FALSE(CrsFileManager->CrsSelectFile(File, C.Title, C.Filter, nullptr, C.Save, nullptr, true));
    EXPECT_EQ(File, C.File);  // a cancel leaves it as it was
    ASSERT_EQ(Dialogs.ShownFileDialogs.size(), 1u);
    const TFileDialogForm& F = Dialogs.ShownFileDialogs[0];
    EXPECT_EQ(F.Save, C.Save);
    EXPECT_EQ(F.Title, C.WantTitle);
    EXPECT_EQ(F.Filter, C.WantFilter);
    EXPECT_EQ(F.FilterIndex, 1);
    EXPECT_EQ(F.InitialDir, C.WantDir);
    EXPECT_EQ(F.FileName, C.WantName);
    EXPECT_EQ(F.MultiSelect, !C.Save);  // only an open dialog takes several files
  }
}

TEST_F(CrsFileManageDialogs, SelectFileReturnsTheChoiceAndItsFilterIndex) {
  String File;
  // Index starts at 2 so that two things can be checked: the form opens on the caller's filter,
  // and the scripted answer's index 3 is written back.
  int32_t Index = 2;
  Dialogs.AnswerFile(Dir / u"chosen.txt", 3);
  // Three filters, so both index 2 and index 3 name a real filter.
  EXPECT_TRUE(CrsFileManager->CrsSelectFile(File, u"", u"A|*.a|B|*.b|C|*.c", &Index, false, nullptr, false));
  EXPECT_EQ(File, Dir / u"chosen.txt");
  EXPECT_EQ(Index, 3);
  ASSERT_EQ(Dialogs.ShownFileDialogs.size(), 1u);
  EXPECT_EQ(Dialogs.ShownFileDialogs[0].FilterIndex, 2);  // started on the caller's filter
}

TEST_F(CrsFileManageDialogs, SelectDirectoryStartsOnAnExistingFolderAndAddsTheSeparator) {
  const String Chosen = Dir / u"sub";
  // Made on disk so that the answered cases return an existing folder.
  CreateDir(Chosen);
  const String Root = IncludeTrailingPathDelimiter(SystemRootFolder);
  // WantStart is the folder the form opens on, and WantResult is Sel afterwards. Trace of the last
  // row: the empty start opens at SystemRootFolder, the cancel hands that folder back, and it
  // returns with a trailing separator as Root.
  const struct {
    String Start;
    bool Answer;
    String WantStart, WantResult;
  } Cases[] = {
      {Dir.Str(), true, Dir.Str(), IncludeTrailingPathDelimiter(Chosen)},
      {Dir / u"missing", true, SystemRootFolder, IncludeTrailingPathDelimiter(Chosen)},
      // Cancelled: the start folder comes back, and it exists, so the result is still true.
      {Dir.Str(), false, Dir.Str(), IncludeTrailingPathDelimiter(Dir.Str())},
      {u"", false, SystemRootFolder, Root},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(ToUtf8(C.Start));
    Dialogs.ShownFolderDialogs.clear();
    // Only the answered cases queue Chosen. The others cancel.
    if (C.Answer) Dialogs.AnswerFolder(Chosen);
    String Sel = C.Start;
    // True in all four cases, cancels included, because every result names an existing folder.
    EXPECT_TRUE(CrsFileManager->CrsSelectDirectory(Sel, u"title", nullptr));
    EXPECT_EQ(Sel, C.WantResult);
    ASSERT_EQ(Dialogs.ShownFolderDialogs.size(), 1u);
    EXPECT_EQ(Dialogs.ShownFolderDialogs[0].Folder, C.WantStart);
  }
}

TEST_F(CrsFileManageDialogs, SelectDirectory1TakesOnlyAnExistingChoice) {
  String Sel = u"before";
  // Nothing is queued, so this is a cancel: the call returns false and Sel keeps "before".
  EXPECT_FALSE(CrsFileManager->CrsSelectDirectory1(Sel, u"Where?"));
  EXPECT_EQ(Sel, u"before");
  ASSERT_EQ(Dialogs.ShownFolderDialogs.size(), 1u);
  // Unlike CrsSelectDirectory, this form opens with no start folder, even though Sel holds text.
  EXPECT_TRUE(Dialogs.ShownFolderDialogs[0].Folder.empty());
  EXPECT_EQ(Dialogs.ShownFolderDialogs[0].Title, u"Where?");

  Dialogs.AnswerFolder(Dir.Str());
  EXPECT_TRUE(CrsFileManager->CrsSelectDirectory1(Sel, u""));
  // The chosen folder is taken as returned, with no trailing separator added.
  EXPECT_EQ(Sel, Dir.Str());

  Dialogs.AnswerFolder(Dir / u"missing");  // confirmed, but no folder: Sel stays
  EXPECT_TRUE(CrsFileManager->CrsSelectDirectory1(Sel, u""));
  EXPECT_EQ(Sel, Dir.Str());
}

// No fixture is used: none of these calls may reach a dialog.
TEST(CrsFileManageShell, RefusesWhatIsNotThereAndAddressesOfOtherSchemes) {
  TTempFolder Dir;
  // A missing file is refused whichever way the flag is set.
  EXPECT_FALSE(CrsFileManager->CrsOpenFile(Dir / u"missing.txt", false));
  EXPECT_FALSE(CrsFileManager->CrsOpenFile(Dir / u"missing.txt", true));
  EXPECT_FALSE(CrsFileManager->CrsOpenFile(u"", false));
  // The explorer is refused for a missing folder and for an empty path.
  EXPECT_FALSE(CrsFileManager->CrsShowFileExplorer(Dir / u"missing"));
  EXPECT_FALSE(CrsFileManager->CrsShowFileExplorer(u""));
  // Only web and mail addresses go to the shell: no files, programs or script handlers.
  for (const char16_t* Url : {u"", u"file:///etc/passwd", u"javascript:alert(1)", u"-x", u"--help",
                              u"/usr/bin/xterm", u"C:\\Windows\\notepad.exe", u"ftp://example.org/", u"http://"})
    EXPECT_FALSE(CrsFileManager->CrsOpenUrL(Url)) << ToUtf8(Url);
}
