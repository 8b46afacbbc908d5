// The utility's entry point: the entry sequence with this build's toolkit. "--print" and "--json"
// print the report instead of showing the window; without a display (a Linux session over ssh, a
// service, Wine without X) it prints what the window would show.
#include "EntrySequence.h"
#include "Report.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysString.h"
#include "Views.h"

#include <string>

namespace {

int Report(TReportKind Kind, const std::string& Note = {}) {
  std::string Out, Err;
  const int Code = RunReport(Kind, Out, Err);
  WriteConsoleText(false, Out);
  WriteConsoleText(true, Err);
  if (Code == 0 && !Note.empty()) WriteConsoleText(true, "Quendrick: " + Note + "\n");
  return Code;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const TAppArguments Args = ParseAppArguments(argc, argv);
    if (!Args.Error.empty()) {
      WriteConsoleText(true, "Quendrick: " + Args.Error + "\n");
      return 2;
    }
    if (Args.Report != TReportKind::None) return Report(Args.Report);
    std::string Reason;
    if (!DisplayAvailable(argc, argv, Reason))
      return Report(TReportKind::Print, Reason + "; the user name and identifier are printed instead.");
    std::unique_ptr<IAppToolkit> Toolkit = CreateAppToolkit(argc, argv);
    return RunEntrySequence(*Toolkit);
  } catch (const Exception& E) {
    WriteConsoleText(true, "Quendrick: " + ToUtf8(E.ClassName()) + ": " + E.what() + "\n");
    return 1;
  } catch (const std::exception& E) {
    WriteConsoleText(true, std::string("Quendrick: ") + E.what() + "\n");
    return 1;
  }
}
