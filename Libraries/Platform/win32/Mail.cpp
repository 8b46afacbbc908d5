#include "Platform/Mail.h"

#include <windows.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// The Simple MAPI records (as published, with the text type of the entry point that takes them).
template <class Ch>
struct TMapiRecipDesc {
  ULONG ulReserved;
  ULONG ulRecipClass;
  Ch* lpszName;
  Ch* lpszAddress;
  ULONG ulEIDSize;
  void* lpEntryID;
};

template <class Ch>
struct TMapiFileDesc {
  ULONG ulReserved;
  ULONG flFlags;
  ULONG nPosition;
  Ch* lpszPathName;
  Ch* lpszFileName;
  void* lpFileType;
};

template <class Ch>
struct TMapiMessage {
  ULONG ulReserved;
  Ch* lpszSubject;
  Ch* lpszNoteText;
  Ch* lpszMessageType;
  Ch* lpszDateReceived;
  Ch* lpszConversationID;
  ULONG flFlags;
  TMapiRecipDesc<Ch>* lpOriginator;
  ULONG nRecipCount;
  TMapiRecipDesc<Ch>* lpRecips;
  ULONG nFileCount;
  TMapiFileDesc<Ch>* lpFiles;
};

template <class Ch>
using TSendMail = ULONG(WINAPI*)(ULONG_PTR Session, ULONG_PTR UIParam, TMapiMessage<Ch>* Message,
                                 ULONG Flags, ULONG Reserved);

// The mail system's library, loaded on first use and kept for the life of the process.
struct TMapiLibrary {
  HMODULE Module = nullptr;
  TSendMail<wchar_t> SendMailW = nullptr;
  TSendMail<char> SendMailA = nullptr;

  TMapiLibrary() {
    Module = LoadLibraryW(L"MAPI32.DLL");
    if (!Module) return;
    SendMailW = reinterpret_cast<TSendMail<wchar_t>>(
        reinterpret_cast<void*>(GetProcAddress(Module, "MAPISendMailW")));
    SendMailA = reinterpret_cast<TSendMail<char>>(
        reinterpret_cast<void*>(GetProcAddress(Module, "MAPISendMail")));
  }
};

const TMapiLibrary& MapiLibrary() {
  static TMapiLibrary Library;
  return Library;
}

// Keeps the texts of one message in the entry point's encoding until the call returns.
template <class Ch>
class TTextStore {
public:
  Ch* Put(const String& S) {
    std::basic_string<Ch>& Slot = FTexts.emplace_back(Convert(S));
    return Slot.data();
  }

private:
  static std::basic_string<Ch> Convert(const String& S) {
    if constexpr (sizeof(Ch) == sizeof(char16_t)) {
      return std::basic_string<Ch>(reinterpret_cast<const Ch*>(S.data()), S.size());
    } else {
      // The older entry point takes the ANSI code page; characters outside it cannot be kept.
      const wchar_t* W = reinterpret_cast<const wchar_t*>(S.data());
      int n = WideCharToMultiByte(CP_ACP, 0, W, int(S.size()), nullptr, 0, nullptr, nullptr);
      std::string Out(size_t(n > 0 ? n : 0), '\0');
      if (n > 0) WideCharToMultiByte(CP_ACP, 0, W, int(S.size()), Out.data(), n, nullptr, nullptr);
      return Out;
    }
  }

  std::deque<std::basic_string<Ch>> FTexts;  // a deque: the pointers handed out stay valid
};

template <class Ch>
ULONG Send(TSendMail<Ch> SendMail, const TMailMessage& M, uint32_t Flags) {
  TTextStore<Ch> Texts;
  auto Fill = [&Texts](const TMailRecipient& R) {
    TMapiRecipDesc<Ch> D{};
    D.ulRecipClass = R.RecipClass;
    D.lpszName = Texts.Put(R.Name);
    D.lpszAddress = Texts.Put(R.Address);
    return D;
  };
  std::vector<TMapiRecipDesc<Ch>> Recips;
  for (const TMailRecipient& R : M.Recipients) Recips.push_back(Fill(R));
  TMapiRecipDesc<Ch> Originator{};
  if (M.Originator) Originator = Fill(*M.Originator);
  std::vector<TMapiFileDesc<Ch>> Files;
  for (const TMailFile& F : M.Files) {
    TMapiFileDesc<Ch> D{};
    D.flFlags = F.Flags;
    D.nPosition = F.Position;
    D.lpszPathName = Texts.Put(F.PathName);
    if (F.FileName) D.lpszFileName = Texts.Put(*F.FileName);
    Files.push_back(D);
  }

  TMapiMessage<Ch> Msg{};
  Msg.lpszSubject = Texts.Put(M.Subject);
  if (M.NoteText) Msg.lpszNoteText = Texts.Put(*M.NoteText);
  if (M.Originator) Msg.lpOriginator = &Originator;
  Msg.nRecipCount = ULONG(Recips.size());
  Msg.lpRecips = Recips.empty() ? nullptr : Recips.data();
  Msg.nFileCount = ULONG(Files.size());
  Msg.lpFiles = Files.empty() ? nullptr : Files.data();
  return SendMail(0, reinterpret_cast<ULONG_PTR>(GetActiveWindow()), &Msg, Flags, 0);
}

}  // namespace

uint32_t MailSendMessage(const TMailMessage& Message, uint32_t Flags) {
  const TMapiLibrary& Lib = MapiLibrary();
  // The Unicode entry point keeps every character; older mail systems only have the ANSI one.
  if (Lib.SendMailW) return Send(Lib.SendMailW, Message, Flags);
  if (Lib.SendMailA) return Send(Lib.SendMailA, Message, Flags);
  return MAPI_E_FAILURE;
}
