// Handing a prepared message to the user's mail client.
#pragma once

#include "Runtime/SysTypes.h"

#include <optional>
#include <vector>

// The message as the mail system takes it: the Simple MAPI message record with its recipient and
// file descriptors, texts kept as UTF-16.
constexpr uint32_t MAPI_ORIG = 0;
constexpr uint32_t MAPI_TO = 1;
constexpr uint32_t MAPI_DIALOG = 0x8;
constexpr uint32_t SUCCESS_SUCCESS = 0;
constexpr uint32_t MAPI_E_FAILURE = 2;
constexpr uint32_t MAPI_E_ATTACHMENT_NOT_FOUND = 11;

struct TMailRecipient {
  uint32_t RecipClass = 0;
  String Name;
  String Address;
};

struct TMailFile {
  uint32_t Flags = 0;
  uint32_t Position = 0;  // 0xFFFFFFFF: the attachment has no place in the note text
  String PathName;
  std::optional<String> FileName;  // unset: the name of PathName
};

struct TMailMessage {
  String Subject;
  std::optional<String> NoteText;            // unset: no note text at all
  std::optional<TMailRecipient> Originator;  // unset: the mail system's default sender
  std::vector<TMailRecipient> Recipients;
  std::vector<TMailFile> Files;
};

// Sends the message through the mail system (Flags: MAPI_DIALOG shows the mail client's compose
// window). Returns the mail system's status, 0 for success; a missing mail system gives a
// nonzero status and shows nothing.
uint32_t MailSendMessage(const TMailMessage& Message, uint32_t Flags);
