#pragma once
// Development log: info, warning and error lines to the platform log and to a capture tests
// can read.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Lines written since the running app started.
    static const std::vector<LogLine>& Lines();
    static bool Contains(std::string_view exactLine);
    static int Count(std::string_view exactLine);
    static void Clear();
    // Echo to stderr, or the platform's log (on by default; tests and headless runs may turn it
    // off).
    static void SetEcho(bool on);
};

}  // namespace eng
