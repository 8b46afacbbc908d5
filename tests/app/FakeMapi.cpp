// A stand-in for the mail system's library, loaded from beside the test program in place of the
// system's: it keeps the last message handed to it as one line of text for the tests to read.
#include <windows.h>

#include <string>

namespace {

struct TRecip {
  ULONG ulReserved, ulRecipClass;
  wchar_t* lpszName;
  wchar_t* lpszAddress;
  ULONG ulEIDSize;
  void* lpEntryID;
};

struct TFile {
  ULONG ulReserved, flFlags, nPosition;
  wchar_t* lpszPathName;
  wchar_t* lpszFileName;
  void* lpFileType;
};

struct TMessage {
  ULONG ulReserved;
  wchar_t *lpszSubject, *lpszNoteText, *lpszMessageType, *lpszDateReceived, *lpszConversationID;
  ULONG flFlags;
  TRecip* lpOriginator;
  ULONG nRecipCount;
  TRecip* lpRecips;
  ULONG nFileCount;
  TFile* lpFiles;
};

std::wstring Last;

std::wstring Text(const wchar_t* S) { return S ? S : L"<null>"; }

std::wstring Recip(const TRecip& R) {
  return std::to_wstring(R.ulRecipClass) + L"," + Text(R.lpszName) + L"," + Text(R.lpszAddress) +
         (R.ulEIDSize || R.lpEntryID ? L",<entry id>" : L"");
}

}  // namespace

extern "C" __declspec(dllexport) ULONG WINAPI MAPISendMailW(ULONG_PTR /*Session*/, ULONG_PTR /*UIParam*/,
                                                            TMessage* M, ULONG Flags, ULONG /*Reserved*/) {
  Last = L"flags=" + std::to_wstring(Flags) + L";subject=" + Text(M->lpszSubject) + L";note=" +
         Text(M->lpszNoteText) + L";orig=" + (M->lpOriginator ? Recip(*M->lpOriginator) : L"<none>");
  for (ULONG i = 0; i < M->nRecipCount; ++i) Last += L";recip=" + Recip(M->lpRecips[i]);
  for (ULONG i = 0; i < M->nFileCount; ++i) {
    const TFile& F = M->lpFiles[i];
    Last += L";file=" + std::to_wstring(F.flFlags) + L"," + std::to_wstring(F.nPosition) + L"," +
            Text(F.lpszPathName) + L"," + Text(F.lpszFileName) + (F.lpFileType ? L",<type>" : L"");
  }
  // A subject of "refuse" makes the stand-in answer as a mail system that refused the message.
  return Text(M->lpszSubject) == L"refuse" ? 3 : 0;
}

extern "C" __declspec(dllexport) const wchar_t* WINAPI QkFakeMapiLastMessage() { return Last.c_str(); }
