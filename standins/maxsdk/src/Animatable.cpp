// Handles of animatables: given out in construction order from 1, never
// reused, so a handle of a destroyed animatable stays dead.
#include <map>
#include <mutex>

#include "StandinHost.h"
#include "animtbl.h"
#include "ref.h"

namespace {

// The two maps mirror each other, so an entry must be added to or removed from both under the
// lock. Counting starts at 1, which leaves 0 free as GetHandleByAnim's answer for an unknown
// object.
struct Handles {
    std::mutex lock;
    AnimHandle next = 1;
    std::map<AnimHandle, Animatable*> byHandle;
    std::map<Animatable*, AnimHandle> byAnim;
};

Handles& Table()
{
    static Handles handles;
    return handles;
}

}  // namespace

Animatable::Animatable()
{
    Handles& h = Table();
    std::lock_guard<std::mutex> guard(h.lock);
    const AnimHandle handle = h.next++;
    h.byHandle[handle] = this;
    h.byAnim[this] = handle;
}

// Takes the handle out of both maps but leaves next alone, which is why a dead handle never comes
// to mean a newer object.
Animatable::~Animatable()
{
    Handles& h = Table();
    std::lock_guard<std::mutex> guard(h.lock);
    auto it = h.byAnim.find(this);
    if (it == h.byAnim.end()) return;
    h.byHandle.erase(it->second);
    h.byAnim.erase(it);
}

SClass_ID Animatable::SuperClassID() { return 0; }
Class_ID Animatable::ClassID() { return Class_ID(0, 0); }

Animatable* Animatable::GetAnimByHandle(AnimHandle handle)
{
    Handles& h = Table();
    std::lock_guard<std::mutex> guard(h.lock);
    auto it = h.byHandle.find(handle);
    return it == h.byHandle.end() ? nullptr : it->second;
}

AnimHandle Animatable::GetHandleByAnim(Animatable* anim)
{
    Handles& h = Table();
    std::lock_guard<std::mutex> guard(h.lock);
    auto it = h.byAnim.find(anim);
    return it == h.byAnim.end() ? 0 : it->second;
}

void Animatable::DeleteThis() { delete this; }

void ReferenceMaker::DeleteMe()
{
    // Recorded first, because the destructor removes the handle. GetHandleByAnim has released the
    // lock by the time DeleteThis runs; the destructor takes the same non-recursive mutex and
    // would otherwise block.
    kovstandin::Record(L"DeleteMe(" + kovstandin::Num(static_cast<long long>(GetHandleByAnim(this))) + L")");
    DeleteThis();
}
