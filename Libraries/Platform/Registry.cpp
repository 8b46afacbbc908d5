/*
 * Gives each registry status a short English reason for messages.
 */
#include "Platform/Registry.h"

String RegStatusText(TRegStatus Status) {
  switch (Status) {
    case TRegStatus::Ok: return u"no error";
    case TRegStatus::InvalidRoot: return u"the root key is not one of the predefined keys";
    case TRegStatus::InvalidName: return u"the key or value name is not valid";
    case TRegStatus::KeyNotFound: return u"the key does not exist";
    case TRegStatus::ValueNotFound: return u"the value does not exist";
    case TRegStatus::AccessDenied: return u"access is denied";
    case TRegStatus::StoreDamaged: return u"the registry file is damaged and was left as it is";
    // Failed and any byte value outside the enumeration share the text for a refusal by the
    // system.
    case TRegStatus::Failed:
    default: return u"the system refused the operation";
  }
}
