// Changing files: deleting one file or a whole tree, copying a file safely, and wiping one.
#pragma once

#include "Runtime/SysTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

// True for a path that names the root of a filesystem ("C:\", "/", a mount point), where no
// delete may start.
bool IsFilesystemRoot(const String& Path);

// True when Path itself is a symbolic link (a junction or other reparse point on Windows).
bool IsLink(const String& Path);
// Deletes one file, or one link as itself (also a link to a folder). False for a folder or when
// it cannot be deleted.
bool DeleteOneFile(const String& Path);

// The delete engine. Deletes everything below Dir and, with RemoveDir, Dir itself. A read-only
// file or folder is made writable first; an entry that cannot be deleted is passed over. Links
// (junctions on Windows) are never followed: each is removed as itself, whatever it points to.
// Stop is tested after every entry: once set, the engine returns at once and leaves the rest.
// Refuses (false, nothing deleted) an empty path, a filesystem root and a Dir that is itself a
// link; DelDir-like callers remove such a link with DeleteOneFile. True when everything asked
// for is gone.
bool DeleteTree(const String& Dir, bool RemoveDir, const std::atomic<bool>* Stop);

// Copies the contents of From to To through a temporary file beside To, renamed over To once
// every byte was read and written: To is never left half-written, and stays as it was when the
// copy fails. Refuses a From that is the same file as To (which the copy would destroy) and a To
// that is a folder. True when To holds the copy.
bool CopyFileContents(const String& From, const String& To);

// Replaces the file Path with Bytes: written to a temporary file beside it, flushed to the disk
// and renamed over it, so a reader sees the old file or the new one, never half of one, and a
// failed write leaves the old file as it was. A new file gets the process's default permissions,
// a replaced one keeps its own. Refuses a Path that is a folder. True when Path holds Bytes.
bool WriteFileReplacing(const String& Path, std::string_view Bytes);

enum class TWipeResult : uint8_t { Done, CannotOpen, Failed };
// Overwrites a regular file three times with blocks that Fill provides (Fill(Block, Size) fills
// Size bytes), flushing each pass to the disk, then deletes it. A link is never followed
// (CannotOpen), nor is anything but a regular file wiped.
TWipeResult WipeAndDeleteFile(const String& Path, const std::function<void(uint8_t*, size_t)>& Fill);

// Moves Path (a file, a folder with everything in it, or a link as itself; a full path) to the
// user's trash, from where the desktop can restore it. Nothing is ever deleted instead: when
// there is no trash, or the trash cannot take Path, the result is false and Path stays.
// Windows: the recycle bin. Where the shell cannot say beforehand whether it will recycle an
// item (before Windows Vista, and under Wine), the item is handed to the shell only when its
// drive has a recycle bin. Linux: the freedesktop.org home trash
// ($XDG_DATA_HOME/Trash, made when missing), for items on every filesystem: one on another
// filesystem is copied there, the copy checked against the original, and the original deleted.
bool MoveToTrash(const String& Path);

// True when the existing folder Dir is the folder Outer or lies below it, however either path
// names it (links, junctions and mounts resolved); false when Outer is no folder or a link to
// one. When it cannot be told, true.
bool IsFolderAtOrBelow(const String& Dir, const String& Outer);

// Moves Path (a file, a folder with everything in it, or a link as itself; full paths) to the
// new name Target, whose folder exists. An existing entry named Target is never replaced, and a
// folder is never moved into itself or below itself, however the two paths name it (false, and
// nothing moves). Across filesystems the item is copied, the copy checked against the original,
// and the original deleted. True when the item is at Target and gone from Path; when the
// original cannot be deleted completely afterwards, the complete copy stays at Target (false).
bool MoveWithoutReplacing(const String& Path, const String& Target);
