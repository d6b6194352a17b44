// The latchworks program: plays the game in a window, or runs it headless from the command line.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/Checker.h"
#include "app/Options.h"
#include "app/Session.h"

namespace {

int Main(int argc, char** argv) {
    // A standard stream closed by the caller is held by a read-only /dev/null, so that no file
    // opened later (the progress store, a picture) takes its number and receives the report;
    // writes to it fail and are reported as failed.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", O_RDONLY);
    // A closed pipe on standard output is a failed write (exit 1), not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    // Likewise a file size limit: the write fails and is reported.
    std::signal(SIGXFSZ, SIG_IGN);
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
