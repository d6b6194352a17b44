// The latchworks program: plays the game in a window, or runs it headless from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "app/Checker.h"
#include "app/Options.h"
#include "app/Session.h"

namespace {

int Main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "check")
        return latchworks::RunCheck({args.begin() + 1, args.end()},
                                    argc > 0 ? argv[0] : "latchworks");
    latchworks::Options options;
    std::string error;
    if (!latchworks::ParseOptions(args, options, error)) {
        std::cerr << "latchworks: " << error << "\n";
        return 2;
    }
    if (options.mode == latchworks::Mode::Help) {
        std::cout << latchworks::HelpText();
        return 0;
    }
    if (options.mode == latchworks::Mode::Version) {
        std::cout << "latchworks " << LATCHWORKS_VERSION << "\n";
        return 0;
    }
    return latchworks::RunSession(options, argc > 0 ? argv[0] : "latchworks");
}

}  // namespace

#ifdef __ANDROID__
// SDL's activity starts the game here (libmain.so), with no arguments: play in the window.
extern "C" int SDL_main(int argc, char** argv) {
    return Main(argc, argv);
}
#else
int main(int argc, char** argv) {
    return Main(argc, argv);
}
#endif
