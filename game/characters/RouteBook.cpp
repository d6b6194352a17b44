// RouteBook is a template; its whole definition is in the header. This unit compiles the header
// on its own.
#include "game/characters/RouteBook.h"
