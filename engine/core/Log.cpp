/*
 * Keeps written lines in one process-wide list and, while echo is on, also prints them. The level
 * helpers funnel into one writer, and the queries scan or return that same list. It grows until
 * cleared, so counts cover everything since the last clear.
 */
#include "engine/core/Log.h"

#include <cstdio>

#ifdef __ANDROID__
#include <SDL_log.h>
#endif

namespace eng {

namespace {
struct LogState {
    std::vector<LogLine> lines;
    bool echo = true;
};
// Built on the first call, so a line logged from another file's static initialiser still finds a
// constructed list.
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = state();
    // Stored before the echo test, so turning echo off silences output but not the capture.
    s.lines.push_back({level, std::string(text)});
    if (s.echo) {
#ifdef __ANDROID__
        // Through SDL's log, so that lines reach logcat with their priority.
        SDL_LogPriority priority = level == LogLevel::Info      ? SDL_LOG_PRIORITY_INFO
                                   : level == LogLevel::Warning ? SDL_LOG_PRIORITY_WARN
                                                                : SDL_LOG_PRIORITY_ERROR;
        SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, priority, "%.*s",
                       static_cast<int>(text.size()), text.data());
#else
        // To stderr as SDL's log writes there, without SDL (a headless run never loads it).
        const char* prefix = level == LogLevel::Info      ? "INFO"
                             : level == LogLevel::Warning ? "WARN"
                                                          : "ERROR";
        // The precision bounds the read because a string_view need not end in NUL; passing the
        // text as an argument keeps any % in it literal.
        std::fprintf(stderr, "%s: %.*s\n", prefix, static_cast<int>(text.size()), text.data());
#endif
    }
}
void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}
const std::vector<LogLine>& Log::Lines() {
    // This is the live list, not a snapshot: a later write may reallocate it and invalidate
    // iterators and element references.
    return state().lines;
}
bool Log::Contains(std::string_view exactLine) {
    return Count(exactLine) > 0;
}
int Log::Count(std::string_view exactLine) {
    int n = 0;
    for (auto& l : state().lines)
        if (l.text == exactLine) ++n;
    return n;
}
void Log::Clear() {
    state().lines.clear();
}
void Log::SetEcho(bool on) {
    state().echo = on;
}

}  // namespace eng
