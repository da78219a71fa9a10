// Conversions that are not built yet: each exports nothing. A conversion
// that gets built moves its operation into the source file of its kind and
// leaves this file.
#include "SceneExporter.h"
