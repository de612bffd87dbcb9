#pragma once
#include <string>
#include <string_view>

namespace engine {

// Replaces `path` by `content` so that a crash at any moment leaves either the old file or the new
// one, never a mix: a temporary file in the same folder is written and flushed to the disk, renamed
// over `path`, and the folder itself is flushed so the rename survives a power cut.
// The folder is created when missing. Returns an empty string on success, else why it failed.
std::string WriteFileAtomically(const std::string& path, std::string_view content);

} // namespace engine
