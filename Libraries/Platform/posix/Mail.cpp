#include "Platform/Mail.h"

#include "Platform/Shell.h"
#include "Platform/posix/Spawn.h"
#include "Runtime/SysString.h"

using namespace posix_detail;

namespace {

constexpr uint32_t MAPI_CC = 2;
constexpr uint32_t MAPI_BCC = 3;
// xdg-email runs the mail client in the foreground; a client still running by then has the message.
constexpr int HandOffTimeoutMs = 5000;

// The message as one mailto: address. xdg-email would encode the texts itself, but it passes them
// through the shell's echo, which turns backslash sequences into other characters and cuts a text
// at "\c"; texts encoded here arrive as they are.
std::string MailtoUri(const TMailMessage& M) {
  String To, Query;
  auto AddParam = [&Query](const char16_t* Name, const String& Value) {
    Query += Query.empty() ? u"?" : u"&";
    Query += Name;
    Query += u'=';
    Query += PercentEncode(Value);
  };
  for (const TMailRecipient& R : M.Recipients) {
    if (R.Address.empty()) continue;
    if (R.RecipClass == MAPI_CC) AddParam(u"cc", R.Address);
    else if (R.RecipClass == MAPI_BCC) AddParam(u"bcc", R.Address);
    else {
      if (!To.empty()) To += u',';
      To += PercentEncode(R.Address, u"@");
    }
  }
  if (!M.Subject.empty()) AddParam(u"subject", M.Subject);
  if (M.NoteText) AddParam(u"body", *M.NoteText);
  String Uri = u"mailto:";
  Uri += To;
  Uri += Query;
  return ToUtf8(Uri);
}

}  // namespace

uint32_t MailSendMessage(const TMailMessage& Message, uint32_t /*Flags*/) {
  // The desktop's mail hand-off always opens the compose window; it knows no sender.
  std::vector<std::string> Argv{"xdg-email", "--utf8"};
  for (const TMailFile& F : Message.Files) {
    Argv.push_back("--attach");
    Argv.push_back(ToUtf8(F.PathName));
  }
  Argv.push_back(MailtoUri(Message));

  // What xdg-email and the mail client write stays out of the user's terminal unless it failed.
  THandOffOutput Output;
  TSpawnOptions Options;
  Options.SearchPath = true;
  Options.NullStdIn = true;
  Options.StdOut = Output.Fd();
  Options.StdErr = Output.Fd();
  int Error = 0;
  std::optional<pid_t> Pid = Spawn("xdg-email", Argv, Options, Error);
  if (!Pid) return MAPI_E_FAILURE;
  std::optional<int> Status = WaitForHandOff(*Pid, HandOffTimeoutMs);
  if (!Status || *Status == 0) return SUCCESS_SUCCESS;
  Output.PassOn();
  return *Status == 2 ? MAPI_E_ATTACHMENT_NOT_FOUND : MAPI_E_FAILURE;  // xdg-email: 2 = file missing
}
