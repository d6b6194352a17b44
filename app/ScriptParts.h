#pragma once
// Script files with named parts: a line "[win]" starts the part "win", and so on. Lines before the
// first part belong to every part. A recorded solution file holds a winning and a losing script,
// chosen on the command line as FILE#win or FILE#lose.
#include <string>

namespace latchworks {

// Splits "FILE#PART" into its file and part; without '#', the part is empty.
void SplitScriptPart(const std::string& arg, std::string& file, std::string& part);

// The lines of `part` (with the lines before the first part) as a plain script. With an empty
// part the text must have no parts. False with `error` when the part is missing or not chosen.
bool SelectScriptPart(const std::string& text, const std::string& part, std::string& out,
                      std::string& error);

}  // namespace latchworks
