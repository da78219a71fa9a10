/*
 * Holds the single definition of the handle, null until something assigns it.
 */
#include "Module.h"

HINSTANCE hInstance = nullptr;
