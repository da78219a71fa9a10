/*
 * Default bodies for the destructor and three bool slots, which answer false.
 */
#include "kovScene_api.h"

kovScene_api::~kovScene_api() = default;

bool kovScene_api::connect(const char*, std::int32_t, std::int32_t) { return false; }

bool kovScene_api::disconnect() { return false; }

bool kovScene_api::reservedBool4() { return false; }
