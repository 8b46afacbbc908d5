// The desktop's registration points: which program opens a file type, programs started at log-on,
// shortcuts on the desktop, program groups of the start menu, the file-properties window, the
// installed applications and the removable-storage write protection.
//
// Windows keeps these in the registry and the shell (file associations under HKEY_CLASSES_ROOT
// and HKEY_CURRENT_USER, the Run key, shell links). Linux has the freedesktop.org mechanisms:
// the shared MIME database and mimeapps.list with a desktop entry of our own, XDG autostart
// entries, desktop entries on the desktop and in the applications menu. Every Linux registration
// is the user's own (below $XDG_DATA_HOME and $XDG_CONFIG_HOME).
//
// Callers check their arguments first: Ext is a bare extension without its dot of safe
// characters only, ExeFile the full path of an existing program file. Executable paths that
// become commands are always quoted, so a blank in a path never starts another program.
#pragma once

#include "Runtime/SysTypes.h"

#include <vector>

// Whether these registrations need an administrator: Windows writes machine-wide keys; Linux
// writes only the user's own files.
extern const bool DesktopRegistrationNeedsAdministrator;

// Machine-wide association (Windows: HKEY_CLASSES_ROOT ".ext" -> "extfile", its icon and open
// command); Linux: as DesktopAssociateForUser with the default set.
bool DesktopAssociateFileType(const String& Ext, const String& ExeFile);
// The user's association. Windows: the application's open command under
// HKEY_CURRENT_USER\Software\Classes\Applications and, with SetDefault, the value "Application"
// of the extension's Explorer FileExts key (ExtKey as the caller gave it). Linux: a desktop entry
// for the program and, with SetDefault, the program as the default of the extension's MIME type.
bool DesktopAssociateForUser(const String& Ext, const String& ExtKey, const String& ExeFile, bool SetDefault);
// Whether the program is the user's default for the extension.
bool DesktopUserDefaultIs(const String& Ext, const String& ExtKey, const String& ExeFile);
// Drops the user's default for the extension when it is the program; true unless the system failed.
bool DesktopUnassociateForUser(const String& Ext, const String& ExtKey, const String& ExeFile);
// The open command registered for the extension (Windows: of the type under
// HKEY_CLASSES_ROOT; Linux: the Exec line of the default application of its MIME type), or empty.
String DesktopOpenCommand(const String& Ext);

// Windows: the context-menu entry of every file under "*\ShellEx\ContextMenuHandlers" for an
// extension that has a file type. Linux has no such handler key: false.
bool DesktopAddContextMenuEntry(const String& Ext, const String& ExeFile);

// Starts the program at log-on (Windows: the machine's Run key, which must exist; Linux: an XDG
// autostart entry).
bool DesktopRegisterAutostart(const String& ExeFile);
// A shortcut to File with Arguments on the user's desktop (Windows: a shell link, COM
// initialised by the caller; Linux: a desktop entry). False when there is no desktop folder.
bool DesktopAddShortcut(const String& File, const String& Arguments);
// The target path of a shell link (".lnk" file) as the link records it, universal (UNC) names
// preferred; COM initialised by the caller. False, and Target empty, when the file cannot be read
// as a link or records no path. Linux has no shell links: always false.
bool DesktopShortcutTarget(const String& LinkFile, String& Target);
// A folder (program group) in the user's program menu; true when created or already there.
bool DesktopAddProgramGroup(const String& Name);
// Opens the file manager's properties window of an existing file (Linux: through the file
// manager's D-Bus interface, where a file manager offers it).
void DesktopShowFileProperties(const String& File);

// "name : uninstall command" (Windows) or "name : command" (Linux) of every installed application.
void DesktopInstalledApplications(std::vector<String>& Lines);

// The removable-storage write protection. Linux has no such policy: false, and setting fails.
bool QueryRemovableWriteProtect();
bool SetRemovableWriteProtect(bool Protect);
