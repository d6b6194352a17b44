#pragma once
// Limits and checks for everything read from the content folder (scenes, templates, animators,
// build list, scripts): a bad or hostile file gives an error, never a crash, a hang or a read
// outside the folder.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace eng {

// Largest magnitude of any number in content; real content stays below 10^4.
constexpr double kMaxDataNumber = 1e6;
// Largest content file read; the biggest real one is under 100 KB.
constexpr size_t kMaxContentFileBytes = size_t{8} << 20;
// Deepest nesting of arrays and objects in one file; real files nest under 20 levels.
constexpr int kMaxJsonDepth = 128;

// A JSON number turned into a float: false when it is not finite or beyond ±kMaxDataNumber.
bool ToDataFloat(double value, float& out);

// Why `rel` may not name a file of the content folder (empty, absolute, with a ".." part or a
// NUL byte), or "" when it may.
std::string ContentPathProblem(std::string_view rel);

// `root`/`rel` when `rel` names a file inside the content folder; else "" with `error` set.
std::string ContentPath(const std::string& root, std::string_view rel, std::string& error);

// Reads a regular file of at most `cap` bytes (a device, a pipe or a folder is refused without
// being opened for reading). False with `error` set.
bool ReadContentFile(const std::string& path, std::string& out, std::string& error,
                     size_t cap = kMaxContentFileBytes);

// JSON text parsed with the depth limit. Throws std::runtime_error with a short message (line
// and column where known, an excerpt of the input at most).
nlohmann::json ParseContentJson(const std::string& text);

// At most `max` bytes of `text`, quoted, with control and non-ASCII bytes escaped, for error
// lines.
std::string Excerpt(std::string_view text, size_t max = 40);

}  // namespace eng
