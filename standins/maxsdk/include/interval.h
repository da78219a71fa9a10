// A closed range of host times.
#pragma once

#include "maxtypes.h"

class Interval {
public:
    Interval(TimeValue s, TimeValue e) : start(s), end(e) {}
    // The empty interval.
    Interval() : start(TIME_NegInfinity), end(TIME_NegInfinity) {}

    TimeValue Start() const { return start; }
    TimeValue End() const { return end; }
    void Set(TimeValue s, TimeValue e)
    {
        start = s;
        end = e;
    }
    // On an empty interval this alone leaves the end at TIME_NegInfinity, so no time is inside
    // until SetEnd follows.
    void SetStart(TimeValue s) { start = s; }
    void SetEnd(TimeValue e) { end = e; }
    void SetInfinite()
    {
        start = TIME_NegInfinity;
        end = TIME_PosInfinity;
    }
    void SetEmpty()
    {
        start = TIME_NegInfinity;
        end = TIME_NegInfinity;
    }
    void SetInstant(TimeValue t)
    {
        start = t;
        end = t;
    }

    // Only this exact pair counts as empty; a reversed range such as 10 to 5 does not, though
    // InInterval still answers false for every time.
    bool Empty() const { return start == TIME_NegInfinity && end == TIME_NegInfinity; }
    bool InInterval(TimeValue t) const { return !Empty() && t >= start && t <= end; }

    // Intersection; disjoint intervals give the empty interval.
    Interval operator&(const Interval& i) const
    {
        if (Empty() || i.Empty()) return Interval();
        TimeValue s = start > i.start ? start : i.start;
        TimeValue e = end < i.end ? end : i.end;
        // The later start and earlier end bound the overlap: 0-100 with 50-200 gives 50-100, 0-10
        // with 10-20 the single instant 10, and 0-10 with 20-30 gives 20 > 10, hence empty.
        return s <= e ? Interval(s, e) : Interval();
    }
    Interval& operator&=(const Interval& i) { return *this = (*this & i); }
    bool operator==(const Interval& i) const { return start == i.start && end == i.end; }
    bool operator!=(const Interval& i) const { return !(*this == i); }

private:
    TimeValue start;
    TimeValue end;
};

#define FOREVER Interval(TIME_NegInfinity, TIME_PosInfinity)
// Equal to a default-constructed Interval, so Empty() holds for it.
#define NEVER Interval(TIME_NegInfinity, TIME_NegInfinity)
