// The application's GUI toolkit (Qt in the Linux build, Win32 in the Windows build).
#pragma once

// Initialises the toolkit's application object and puts its dialogs behind the toolkit layer.
void InitViewToolkit(int& argc, char** argv);
// Takes the toolkit's dialogs away again (back to the headless ones) and ends the application object.
void DoneViewToolkit();
