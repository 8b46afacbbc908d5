/*
 * Shows the toolkit's list, message, file and folder dialogs with plain Win32 calls. The list
 * dialog starts from an empty in-memory template: ListDialogProc builds its controls on
 * WM_INITDIALOG, re-anchors them on each WM_SIZE, and copies the list box's state into the answer
 * on OK. A TListDialogState on ShowListDialog's stack is shared by all of these through the
 * dialog's DWLP_USER slot. The file and folder dialogs write their results back into the form they
 * were given, and only when the user confirms.
 */
#include "win32/Win32Dialogs.h"

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <vector>

namespace {

// Relies on String holding 16-bit units laid out like wchar_t; the pointer lives only as long as
// S.
const wchar_t* W(const String& S) { return reinterpret_cast<const wchar_t*>(S.c_str()); }

// Lives on ShowListDialog's stack for the whole modal loop; Controls keeps each control's design
// bounds so ApplyAnchors always works from the original layout rather than the last one.
struct TListDialogState {
  const TListDialogForm* Form = nullptr;
  TListDialogAnswer Answer;
  HFONT ListFont = nullptr;
  struct TPlaced {
    HWND Wnd;
    TControlBounds Bounds;
  };
  std::vector<TPlaced> Controls;
};

HWND AddControl(HWND Dlg, TListDialogState& S, const wchar_t* Class, const String& Text, DWORD Style,
                int Id, const TControlBounds& B) {
  // Only the list box (class "LISTBOX") gets a sunken edge. The id goes in the HMENU slot, which
  // is how child windows carry their control id.
  HWND Wnd = CreateWindowExW(Class[0] == L'L' ? WS_EX_CLIENTEDGE : 0, Class, W(Text),
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | Style, B.Left, B.Top, B.Width,
                             B.Height, Dlg, reinterpret_cast<HMENU>(INT_PTR(Id)), nullptr, nullptr);
  SendMessageW(Wnd, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  // Stored in creation order: the list box first, then OK, then Cancel.
  S.Controls.push_back({Wnd, B});
  return Wnd;
}

void BuildListDialog(HWND Dlg, TListDialogState& S) {
  const TListDialogForm& F = *S.Form;
  // The form's size is its client area; the frame comes on top, and the form is centred.
  RECT R{0, 0, F.ClientWidth, F.ClientHeight};
  // Passing the dialog's own styles makes the frame match the real window. Example: a 300-pixel
  // client with 8-pixel borders gives Width 316, and on a 1920-pixel screen the left edge is (1920
  // - 316) / 2 = 802.
  AdjustWindowRectEx(&R, DWORD(GetWindowLongPtrW(Dlg, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongPtrW(Dlg, GWL_EXSTYLE)));
  const int Width = R.right - R.left, Height = R.bottom - R.top;
  // This resize sends WM_SIZE while Controls is still empty, so anchoring does nothing yet; the
  // controls are then created directly at their design bounds.
  SetWindowPos(Dlg, nullptr, (GetSystemMetrics(SM_CXSCREEN) - Width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - Height) / 2, Width, Height, SWP_NOZORDER);

  const DWORD ListStyle = WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                          (F.MultiSelect ? LBS_EXTENDEDSEL : 0);
  HWND List = AddControl(Dlg, S, L"LISTBOX", u"", ListStyle, ListDialogListId, F.ListBox);
  for (const String& Item : F.Items) SendMessageW(List, LB_ADDSTRING, 0, LPARAM(W(Item)));
  if (F.MultiSelect) {
    // Selected is indexed like Items; with LB_SETSEL, the index goes in lParam and TRUE in wParam.
    for (size_t i = 0; i < F.Selected.size(); ++i)
      if (F.Selected[i]) SendMessageW(List, LB_SETSEL, TRUE, LPARAM(i));
    if (F.ItemIndex >= 0) SendMessageW(List, LB_SETCARETINDEX, WPARAM(F.ItemIndex), FALSE);
  } else {
    // A single-selection list box's current item is its selected one: make it current only
    // when it is selected too.
    for (size_t i = 0; i < F.Selected.size(); ++i)
      if (F.Selected[i]) SendMessageW(List, LB_SETCURSEL, WPARAM(i), 0);
  }
  if (F.FontSize > 0) {
    HDC Dc = GetDC(Dlg);
    // A negative height asks for a character height in points. Example: FontSize 10 at 96 dpi
    // gives -MulDiv(10, 96, 72) = -13. The font must outlive the list box, so ShowListDialog
    // deletes it after the dialog ends.
    S.ListFont = CreateFontW(-MulDiv(F.FontSize, GetDeviceCaps(Dc, LOGPIXELSY), 72), 0, 0, 0,
                             FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
    ReleaseDC(Dlg, Dc);
    SendMessageW(List, WM_SETFONT, WPARAM(S.ListFont), FALSE);
  }
  // Only the list is disabled; OK and Cancel still work.
  EnableWindow(List, F.Enabled);
  AddControl(Dlg, S, L"BUTTON", F.OkButton.Caption,
             F.OkButton.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, IDOK, F.OkButton.Bounds);
  AddControl(Dlg, S, L"BUTTON", F.CancelButton.Caption, BS_PUSHBUTTON, IDCANCEL,
             F.CancelButton.Bounds);
  SetWindowTextW(Dlg, W(F.Caption));
}

void ApplyAnchors(HWND Dlg, const TListDialogState& S) {
  RECT R;
  GetClientRect(Dlg, &R);
  // dw and dh are how far the client area has grown past the design size, or shrunk below it when
  // negative.
  const int dw = R.right - S.Form->ClientWidth, dh = R.bottom - S.Form->ClientHeight;
  for (const auto& [Wnd, B] : S.Controls) {
    int Left = B.Left, Top = B.Top, Width = B.Width, Height = B.Height;
    // Anchored both left and right, a control stretches; anchored right only, it moves. Example:
    // with design width 300 and a client now 400 wide, dw = 100, so a right-anchored button at
    // Left 200 moves to 300.
    if (B.Anchors & akRight) (B.Anchors & akLeft) ? Width += dw : Left += dw;
    if (B.Anchors & akBottom) (B.Anchors & akTop) ? Height += dh : Top += dh;
    MoveWindow(Wnd, Left, Top, Width, Height, TRUE);
  }
}

void ReadAnswer(HWND Dlg, TListDialogState& S) {
  HWND List = GetDlgItem(Dlg, ListDialogListId);
  const int Count = int(SendMessageW(List, LB_GETCOUNT, 0, 0));
  S.Answer.Selected.clear();
  // One flag per list item, true where LB_GETSEL reports the item selected.
  for (int i = 0; i < Count; ++i) S.Answer.Selected.push_back(SendMessageW(List, LB_GETSEL, i, 0) > 0);
  // A disabled list reports no current item at all.
  if (!S.Form->Enabled) S.Answer.ItemIndex = -1;
  else if (S.Form->MultiSelect) S.Answer.ItemIndex = int32_t(SendMessageW(List, LB_GETCARETINDEX, 0, 0));
  else {
    // A single-selection list box has no current item apart from its selection: with nothing
    // selected, the item the form made current (item 0 for a start index out of range) is it.
    const LRESULT Current = SendMessageW(List, LB_GETCURSEL, 0, 0);
    S.Answer.ItemIndex = Current == LB_ERR ? S.Form->ItemIndex : int32_t(Current);
  }
}

INT_PTR CALLBACK ListDialogProc(HWND Dlg, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // Stays null for any message that arrives before WM_INITDIALOG; WM_SIZE checks for that case.
  auto* S = reinterpret_cast<TListDialogState*>(GetWindowLongPtrW(Dlg, DWLP_USER));
  switch (Msg) {
    case WM_INITDIALOG:
      // Stored before BuildListDialog runs, so the WM_SIZE it triggers already finds the state.
      SetWindowLongPtrW(Dlg, DWLP_USER, LParam);
      S = reinterpret_cast<TListDialogState*>(LParam);
      BuildListDialog(Dlg, *S);
      // TRUE lets the system give focus to the first tab stop.
      return TRUE;
    case WM_SIZE:
      if (S) ApplyAnchors(Dlg, *S);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(WParam) == IDOK) {
        ReadAnswer(Dlg, *S);
        EndDialog(Dlg, mrOk);
        return TRUE;
      }
      if (LOWORD(WParam) == IDCANCEL) {
        // The caption's close box and Escape also arrive here as IDCANCEL, so the answer is left
        // unread.
        EndDialog(Dlg, mrCancel);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

TListDialogAnswer TWin32Dialogs::ShowListDialog(const TListDialogForm& F) {
  // An empty in-memory template: the controls are made when the dialog starts.
  struct alignas(4) {
    // With no controls, the template is just this header followed by three zero words: no menu,
    // the default dialog class and an empty title. Such a template must be DWORD-aligned, hence
    // alignas(4).
    DLGTEMPLATE Header;
    WORD Menu, Class, Title;
  } Template{};
  Template.Header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME;
  TListDialogState State;
  State.Form = &F;
  // Blocks until EndDialog runs; &State reaches ListDialogProc as the WM_INITDIALOG lParam.
  const INT_PTR Result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &Template.Header,
                                                 nullptr, ListDialogProc, LPARAM(&State));
  if (State.ListFont) DeleteObject(State.ListFont);
  // Anything other than OK counts as a cancel, including a failure to create the dialog.
  State.Answer.ModalResult = Result == mrOk ? mrOk : mrCancel;
  if (State.Answer.ModalResult != mrOk) {
    // On cancel, the answer echoes the form's starting values, so the caller can apply it either
    // way.
    State.Answer.ItemIndex = F.ItemIndex;
    State.Answer.Selected = F.Selected;
  }
  return State.Answer;
}

TModalResult TWin32Dialogs::ShowMessageBox(const String& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons,
                                           int32_t /*HelpCtx*/) {
  UINT Flags = MB_TASKMODAL;
  switch (Type) {
    case mtWarning: Flags |= MB_ICONWARNING; break;
    case mtError: Flags |= MB_ICONERROR; break;
    case mtInformation: Flags |= MB_ICONINFORMATION; break;
    case mtConfirmation: Flags |= MB_ICONQUESTION; break;
    case mtCustom: break;
  }
  const bool Yes = Buttons & mbYes, No = Buttons & mbNo, Cancel = Buttons & mbCancel;
  // Yes without No gets no Yes button: Yes and Cancel alone give OK/Cancel, and Yes alone gives a
  // plain OK box.
  if (Yes && No) Flags |= Cancel ? MB_YESNOCANCEL : MB_YESNO;
  else if (Cancel) Flags |= MB_OKCANCEL;
  else Flags |= MB_OK;
  // The box's results use the same numbers as the toolkit's modal results (IDOK 1 ... IDNO 7).
  return TModalResult(MessageBoxW(nullptr, W(Msg), L"Quendrick", Flags));
}

std::wstring detail::Win32FilterText(const String& Filter) {
  // Example: "Text|*.txt" becomes "Text", a null, "*.txt", then the two added nulls.
  std::wstring Text(Filter.begin(), Filter.end());
  for (wchar_t& C : Text)
    if (C == L'|') C = L'\0';
  Text += L'\0';
  Text += L'\0';
  return Text;
}

String detail::Win32FirstChosenFile(const wchar_t* Buffer) {
  const std::wstring First(Buffer);
  const wchar_t* Second = Buffer + First.size() + 1;
  // A single file is followed directly by a second null, so First is already the full path.
  if (*Second == L'\0') return String(First.begin(), First.end());
  std::wstring Path = First;
  // A root such as "C:\" already ends in a separator, so none is added.
  if (!Path.empty() && Path.back() != L'\\') Path += L'\\';
  Path += Second;
  return String(Path.begin(), Path.end());
}

bool TWin32Dialogs::ShowFileDialog(TFileDialogForm& F) {
  // Room for a multiple selection; the name shown first goes in front.
  std::vector<wchar_t> Buffer(32768, L'\0');
  // The name is copied only when at least one zero is left after it to end it.
  if (F.FileName.size() < Buffer.size()) std::copy(F.FileName.begin(), F.FileName.end(), Buffer.begin());
  const std::wstring Filter = detail::Win32FilterText(F.Filter.empty() ? String(u"All|*.*") : F.Filter);
  OPENFILENAMEW Ofn{};
  Ofn.lStructSize = sizeof Ofn;
  Ofn.lpstrFilter = Filter.c_str();
  // The dialog counts filters from 1, so 0 or a negative index picks the first.
  Ofn.nFilterIndex = DWORD(F.FilterIndex > 0 ? F.FilterIndex : 1);
  Ofn.lpstrFile = Buffer.data();
  Ofn.nMaxFile = DWORD(Buffer.size());
  Ofn.lpstrInitialDir = F.InitialDir.empty() ? nullptr : W(F.InitialDir);
  Ofn.lpstrTitle = F.Title.empty() ? nullptr : W(F.Title);
  Ofn.lpstrDefExt = F.DefaultExt.empty() ? nullptr : W(F.DefaultExt);
  // The dialog must not move the process's current folder.
  Ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  if (F.Save) Ofn.Flags |= OFN_OVERWRITEPROMPT;
  else Ofn.Flags |= OFN_FILEMUSTEXIST | (F.MultiSelect ? OFN_ALLOWMULTISELECT : 0);
  // On cancel or error, F stays as it was.
  if (!(F.Save ? GetSaveFileNameW(&Ofn) : GetOpenFileNameW(&Ofn))) return false;
  F.FileName = detail::Win32FirstChosenFile(Buffer.data());
  F.FilterIndex = int32_t(Ofn.nFilterIndex);
  return true;
}

namespace {

// Opens the folder dialog on the start folder.
int CALLBACK BrowseCallback(HWND Wnd, UINT Msg, LPARAM, LPARAM Data) {
  // Data is the start folder's text from ShowFolderDialog; TRUE says it is a path rather than an
  // item list.
  if (Msg == BFFM_INITIALIZED && Data) SendMessageW(Wnd, BFFM_SETSELECTIONW, TRUE, Data);
  return 0;
}

}  // namespace

bool TWin32Dialogs::ShowFolderDialog(TFolderDialogForm& F) {
  BROWSEINFOW Info{};
  Info.lpszTitle = F.Title.empty() ? nullptr : W(F.Title);
  Info.ulFlags = BIF_RETURNONLYFSDIRS;
  Info.lpfn = BrowseCallback;
  // The pointer is good only while F.Folder stays unchanged, which holds until the call below
  // returns.
  Info.lParam = F.Folder.empty() ? 0 : LPARAM(W(F.Folder));
  PIDLIST_ABSOLUTE List = SHBrowseForFolderW(&Info);
  if (!List) return false;
  wchar_t Path[MAX_PATH] = {};
  const bool Ok = SHGetPathFromIDListW(List, Path);
  // The item list belongs to the caller once returned, so it is freed on both paths.
  CoTaskMemFree(List);
  if (!Ok) return false;
  F.Folder = String(reinterpret_cast<const char16_t*>(Path));
  return true;
}
