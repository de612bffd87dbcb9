#pragma once
#include <string>
#include <string_view>

namespace engine {

// Replaces `path` by `content` so that a crash at any moment leaves either the old file or the new
// one, never a mix: a temporary file in the same folder is written and flushed to the disk, renamed
// over `path`, and the folder itself is flushed so the rename survives a power cut.
// The folder is created when missing. Returns an empty string on success, else why it failed.
// The temporary file has a name of its own ("<path>.tmp-..."), is created only if nothing has that
// name, never through a symbolic link, and is removed when the save fails.
std::string WriteFileAtomically(const std::string& path, std::string_view content);

// Creates `path` for writing (mode 0600) only if nothing has that name, a symbolic link included.
// Returns the descriptor, or -1 with errno set.
int CreateFileExclusively(const std::string& path);

// Whether `name` (a file name, no folder) is a temporary file that WriteFileAtomically left behind
// for the file named `target` when its process was killed mid-save.
bool IsLeftoverTemporary(std::string_view name, std::string_view target);

} // namespace engine
