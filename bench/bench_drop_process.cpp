// The drop scene as a whole process: `bench_drop_process N` builds the headless app with N drops
// exactly as EngineDrops does, runs 600 steps and exits, so its wall time can be set beside a
// scripting binding's process (compare_thin_binding.sh).
#include <cstdio>
#include <cstdlib>

#include "drop_scene.h"

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 0;
    if (n <= 0) {
        std::fprintf(stderr, "usage: bench_drop_process N (N > 0 drops)\n");
        return 2;
    }
    auto app = drops::MakeEngineDrops(n);
    for (int s = 0; s < drops::kSteps; ++s)
        app->RunFrame(eng::Time::kFixedDeltaTime);
    std::printf("%d drops, %d steps, %zu touching pairs\n", n, drops::kSteps,
                static_cast<size_t>(app->Get<eng::PhysicsWorld2D>().touchingPairCount()));
    return 0;
}
