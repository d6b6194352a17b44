#include "engine/core/ContentData.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "engine/core/ContentFile.h"
#include "engine/core/SdlLibrary.h"

namespace eng {

using json = nlohmann::json;

bool ToDataFloat(double value, float& out) {
    if (!std::isfinite(value) || std::fabs(value) > kMaxDataNumber) return false;
    out = static_cast<float>(value);
    return true;
}

std::string ContentPathProblem(std::string_view rel) {
    if (rel.empty()) return "an empty path";
    if (rel.find('\0') != std::string_view::npos) return "a path with a NUL byte";
    if (rel.front() == '/' || rel.front() == '\\') return "an absolute path";
    size_t start = 0;
    while (start <= rel.size()) {
        size_t end = rel.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = rel.size();
        if (rel.substr(start, end - start) == "..") return "a path leaving the content folder";
        start = end + 1;
    }
    return {};
}

std::string ContentPath(const std::string& root, std::string_view rel, std::string& error) {
    error = ContentPathProblem(rel);
    if (!error.empty()) return {};
    // Links inside the folder are followed: a content folder may share files with another.
    std::string path = root + "/" + std::string(rel);
    return path;
}

bool ReadContentFile(const std::string& path, std::string& out, std::string& error, size_t cap) {
    out.clear();
    // A file of the file system is checked before it is opened (a pipe would hang the open);
    // a path that is not one may still be an asset of an Android package, read through SDL.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            error = "not a regular file";
            return false;
        }
        if (static_cast<unsigned long long>(st.st_size) > cap) {
            error = "the file is larger than " + std::to_string(cap) + " bytes";
            return false;
        }
    }
#ifdef __ANDROID__
    SDL_RWops* in = OpenContentStream(path);
    if (!in) {
        error = std::string("cannot open the file (") + SDL_GetError() + ")";
        return false;
    }
    const long long size = Sdl().SDL_RWsize(in);
    auto read = [in](char* into, size_t bytes) { return Sdl().SDL_RWread(in, into, 1, bytes); };
#else
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        error = std::string("cannot open the file (") + std::strerror(errno) + ")";
        return false;
    }
    const long long size = static_cast<long long>(st.st_size);
    auto read = [in](char* into, size_t bytes) { return std::fread(into, 1, bytes, in); };
#endif
    if (size > 0) out.reserve(static_cast<size_t>(std::min<long long>(size, cap)));
    char buffer[16384];
    bool ok = true;
    while (true) {
        size_t got = read(buffer, sizeof buffer);
        if (got == 0) break;
        if (out.size() + got > cap) {
            error = "the file is larger than " + std::to_string(cap) + " bytes";
            ok = false;
            break;
        }
        out.append(buffer, got);
    }
#ifdef __ANDROID__
    Sdl().SDL_RWclose(in);
#else
    std::fclose(in);
#endif
    if (!ok) out.clear();
    return ok;  // a file that shrank while read is read as it now is
}

namespace {

std::string LineCol(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return std::to_string(line) + ":" + std::to_string(col);
}

struct TooDeep {};

// The plain tree builder with the nesting limit: a key or value inside more than kMaxJsonDepth
// open arrays and objects is refused, as a parse callback at that depth would refuse it, without
// the callback parser's work for every value.
class DepthLimitedReader : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<json>;
    explicit DepthLimitedReader(json& out) : Base(out, true) {}

    bool null() { return check() && Base::null(); }
    bool boolean(bool v) { return check() && Base::boolean(v); }
    bool number_integer(json::number_integer_t v) { return check() && Base::number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return check() && Base::number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) {
        return check() && Base::number_float(v, s);
    }
    bool string(json::string_t& v) { return check() && Base::string(v); }
    bool binary(json::binary_t& v) { return check() && Base::binary(v); }
    bool key(json::string_t& v) { return check() && Base::key(v); }
    bool start_object(std::size_t n) { return enter() && Base::start_object(n); }
    bool end_object() { return leave() && Base::end_object(); }
    bool start_array(std::size_t n) { return enter() && Base::start_array(n); }
    bool end_array() { return leave() && Base::end_array(); }

private:
    bool check() const {
        if (open_ > kMaxJsonDepth) throw TooDeep{};
        return true;
    }
    bool enter() {
        check();
        ++open_;
        return true;
    }
    bool leave() {
        --open_;
        return true;
    }
    int open_ = 0;
};

}  // namespace

json ParseContentJson(const std::string& text) {
    // The parser itself does not recurse; the limit keeps everything that walks the value
    // (field loading, copying, messages) off deep recursion.
    try {
        json out;
        DepthLimitedReader reader(out);
        json::sax_parse(text, &reader);
        return out;
    } catch (const TooDeep&) {
        throw std::runtime_error("arrays and objects nested deeper than " +
                                 std::to_string(kMaxJsonDepth) + " levels");
    } catch (const json::parse_error& e) {
        std::string msg = e.what();
        size_t p = msg.find("parse error");
        msg = p != std::string::npos ? msg.substr(p) : msg;
        // The parser quotes the bad token whole; keep a short excerpt.
        size_t quote = msg.find("last read: '");
        if (quote != std::string::npos) {
            size_t from = quote + 12, to = msg.rfind('\'');
            if (to > from)
                msg.replace(from - 1, to - from + 2, Excerpt(msg.substr(from, to - from)));
        }
        if (msg.size() > 200) msg = msg.substr(0, 200) + "...";
        throw std::runtime_error(LineCol(text, e.byte > 0 ? e.byte - 1 : 0) + ": bad JSON: " + msg);
    } catch (const json::exception& e) {
        // A number beyond a double (1e400) and the like.
        std::string msg = e.what();
        size_t close = msg.find("] ");
        msg = close != std::string::npos ? msg.substr(close + 2) : msg;
        size_t quote = msg.find('\'');
        if (quote != std::string::npos) {
            size_t to = msg.rfind('\'');
            if (to > quote)
                msg.replace(quote, to - quote + 1, Excerpt(msg.substr(quote + 1, to - quote - 1)));
        }
        throw std::runtime_error("bad JSON: " + msg);
    }
}

std::string Excerpt(std::string_view text, size_t max) {
    std::string out = "\"";
    size_t n = std::min(text.size(), max);
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += text.size() > max ? "\"..." : "\"";
    return out;
}

}  // namespace eng
