/*
 * Destroys the gas object after a short wait, in a coroutine that ends at once when started again.
 */
#include "game/puzzle/GasPoison.h"

eng::Routine GasPoison::DestroyGradually() {
    if (isOnce) co_return;
    isOnce = true;
    co_await eng::WaitForSeconds(kRemoveDelay);
    // An object deactivated during the wait is left as it is.
    if (object().activeInHierarchy()) eng::Destroy(&object());
}

void GasPoison::Reflect(eng::TypeBuilder<GasPoison>&) {}

ENG_COMPONENT(GasPoison)
