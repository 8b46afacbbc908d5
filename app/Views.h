// The application's GUI toolkit (Qt in the Linux build, Win32 in the Windows build).
#pragma once

// Initialises the toolkit's application object and puts its dialogs behind the toolkit layer.
void InitViewToolkit(int& argc, char** argv);
// Takes the toolkit's dialogs away again (back to the headless ones) and ends the application object.
void DoneViewToolkit();

#include "EntrySequence.h"

#include <memory>
#include <string>

// The toolkit side of the entry sequence for this build.
std::unique_ptr<IAppToolkit> CreateAppToolkit(int& argc, char** argv);

// Whether the toolkit can show a window here: it is tried, never assumed from the environment.
// Reason says why not, in one line. argc/argv are the program's, as the toolkit would get them.
bool DisplayAvailable(int argc, char** argv, std::string& Reason);

// Writes UTF-8 text to the program's standard output or standard error (a GUI program on
// Windows borrows the console of the prompt it was started from).
void WriteConsoleText(bool ToStdErr, const std::string& Utf8);
