#include "Platform/Http.h"

#include "Runtime/SysString.h"

bool HttpSchemeAllowed(std::u16string_view Url) {
  const auto Starts = [Url](std::u16string_view Prefix) {
    return Url.size() > Prefix.size() && SameText(Url.substr(0, Prefix.size()), Prefix);
  };
  return Starts(u"http://") || Starts(u"https://");
}
