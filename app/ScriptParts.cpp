#include "app/ScriptParts.h"

#include <sstream>
#include <vector>

namespace latchworks {

namespace {

// "[name]" alone on a line (spaces around allowed); empty otherwise.
std::string PartHeader(const std::string& line) {
    size_t a = line.find_first_not_of(" \t\r");
    size_t b = line.find_last_not_of(" \t\r");
    // Refuses "[]" and a lone bracket. Spaces inside the brackets are kept as part of the name.
    if (a == std::string::npos || line[a] != '[' || line[b] != ']' || b <= a + 1) return {};
    return line.substr(a + 1, b - a - 1);
}

}  // namespace

void SplitScriptPart(const std::string& arg, std::string& file, std::string& part) {
    // The last '#' splits, so "a#b.txt#win" gives the file "a#b.txt".
    size_t hash = arg.rfind('#');
    if (hash == std::string::npos) {
        file = arg;
        part.clear();
        return;
    }
    file = arg.substr(0, hash);
    part = arg.substr(hash + 1);
}

bool SelectScriptPart(const std::string& text, const std::string& part, std::string& out,
                      std::string& error) {
    std::istringstream in(text);
    std::string line, current;
    std::vector<std::string> parts;
    bool found = false;
    out.clear();
    while (std::getline(in, line)) {
        if (std::string h = PartHeader(line); !h.empty()) {
            current = h;
            parts.push_back(h);
            found = found || h == part;
            out += "\n";  // keeps line numbers of errors right
            continue;
        }
        // Before the first header `current` is empty, which keeps the shared lines. Two headers
        // with the same name both contribute to the part.
        bool keep = current.empty() || current == part;
        out += (keep ? line : std::string()) + "\n";
    }
    if (part.empty() && !parts.empty()) {
        std::string names;
        for (auto& p : parts)
            names += (names.empty() ? "" : ", ") + p;
        error = "the file has parts (" + names + "): choose one as FILE#" + parts.front();
        return false;
    }
    if (!part.empty() && !found) {
        error = "no part [" + part + "] in the file";
        return false;
    }
    return true;
}

}  // namespace latchworks
