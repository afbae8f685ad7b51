// The media helpers are header-only so far; this unit gives the platform
// library an object file of its own.
#include "Helpers.h"
