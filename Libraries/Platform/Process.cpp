#include "Platform/Process.h"

namespace {

bool IsBlank(char16_t C) { return C == u' ' || C == u'\t'; }

}  // namespace

std::vector<String> SplitCommandLine(std::u16string_view Line) {
  std::vector<String> Args;
  size_t i = 0;
  const size_t n = Line.size();
  while (i < n && IsBlank(Line[i])) ++i;
  if (i == n) return Args;

  // The program name: quotes only group, backslashes are path separators.
  String Program;
  if (Line[i] == u'"') {
    ++i;
    while (i < n && Line[i] != u'"') Program += Line[i++];
    if (i < n) ++i;
  } else {
    while (i < n && !IsBlank(Line[i])) Program += Line[i++];
  }
  Args.push_back(std::move(Program));

  for (;;) {
    while (i < n && IsBlank(Line[i])) ++i;
    if (i == n) break;
    String Arg;
    bool Quoted = false;
    while (i < n && (Quoted || !IsBlank(Line[i]))) {
      if (Line[i] == u'\\') {
        size_t Slashes = 0;
        while (i < n && Line[i] == u'\\') { ++Slashes; ++i; }
        if (i < n && Line[i] == u'"') {
          Arg.append(Slashes / 2, u'\\');
          if (Slashes % 2 == 1) {
            Arg += u'"';
            ++i;
          }
          // An even count leaves the quote to the code below.
        } else {
          Arg.append(Slashes, u'\\');
        }
      } else if (Line[i] == u'"') {
        if (Quoted && i + 1 < n && Line[i + 1] == u'"') {
          Arg += u'"';  // "" inside a group is a literal quote
          i += 2;
        } else {
          Quoted = !Quoted;
          ++i;
        }
      } else {
        Arg += Line[i++];
      }
    }
    Args.push_back(std::move(Arg));
  }
  return Args;
}

String QuoteCommandLineArg(std::u16string_view Arg) {
  if (!Arg.empty() && Arg.find_first_of(u" \t\n\v\"") == std::u16string_view::npos)
    return String(Arg);
  String Out = u"\"";
  size_t Slashes = 0;
  for (char16_t C : Arg) {
    if (C == u'\\') {
      ++Slashes;
      continue;
    }
    // Backslashes are doubled only where a quote follows them.
    Out.append(C == u'"' ? Slashes * 2 + 1 : Slashes, u'\\');
    Slashes = 0;
    Out += C;
  }
  Out.append(Slashes * 2, u'\\');
  Out += u'"';
  return Out;
}

size_t detail::Utf8CompleteLength(std::string_view Bytes) {
  const size_t n = Bytes.size();
  // Look back over at most three continuation bytes for the lead byte of the last sequence.
  size_t Back = 0;
  while (Back < 3 && Back < n && (uint8_t(Bytes[n - 1 - Back]) & 0xC0) == 0x80) ++Back;
  if (Back == n) return n;  // only continuation bytes: malformed, hand them on
  const uint8_t Lead = uint8_t(Bytes[n - 1 - Back]);
  size_t Need;
  if (Lead < 0x80) Need = 1;
  else if ((Lead & 0xE0) == 0xC0) Need = 2;
  else if ((Lead & 0xF0) == 0xE0) Need = 3;
  else if ((Lead & 0xF8) == 0xF0) Need = 4;
  else return n;  // not a lead byte: malformed, hand it on
  return Back + 1 < Need ? n - 1 - Back : n;
}
