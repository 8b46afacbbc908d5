/*
 * Builds a Windows command line from a program path and its arguments, and runs a child to its end
 * by starting a TChildProcess and then waiting on it without a time limit.
 */
#include "Platform/ChildProcess.h"

#include "Platform/Process.h"

String ChildCommandLine(const String& Program, const std::vector<String>& Args) {
  String Line = QuoteCommandLineArg(Program);
  for (const String& Arg : Args) {
    Line += u' ';
    // An empty argument still has to arrive, as "".
    Line += Arg.empty() ? String(u"\"\"") : QuoteCommandLineArg(Arg);
  }
  return Line;
}

bool RunChildProcess(const String& Program, const std::vector<String>& Args, const String& Directory,
                     uint32_t& ExitCodeOrError) {
  TChildProcess Child;
  if (!Child.Start(Program, Args, Directory, ExitCodeOrError)) return false;
  // A start failure returns early, so ExitCodeOrError keeps the system error code from Start.
  return Child.Wait(-1, ExitCodeOrError);
}
