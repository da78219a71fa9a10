// Basic host types.
#pragma once

// Host time in ticks; 4800 ticks per second.
typedef int TimeValue;

#define TIME_TICKSPERSEC 4800
#define TIME_NegInfinity TimeValue(-2147483647 - 1)
#define TIME_PosInfinity TimeValue(2147483647)
