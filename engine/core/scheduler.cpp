/*
 * Keeps timers in one list in the order they were scheduled, and update walks it to fire those
 * that are due. Each entry pairs the node's raw pointer, used for matching, with a weak handle
 * that tells whether the node still exists. Entries are marked dead first and erased by compact,
 * which waits until a running update has finished.
 */
#include "engine/core/scheduler.h"

#include <algorithm>
#include "engine/core/loop.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {
// Float steps of 1/60 add up to a hair under or over whole intervals.
constexpr double kEpsilon = 1e-6;
}

Scheduler& Scheduler::shared() {
    static Scheduler* scheduler = new Scheduler();  // never destroyed: nodes may outlive main
    return *scheduler;
}

void Scheduler::schedule(Node* target, const std::string& key, Callback cb, float interval) {
    for (Entry& e : entries_) {
        // A new node can reuse a freed node's address; the weak handle keeps it from matching the
        // old entry.
        if (!e.dead && e.target == target && e.key == key && e.alive.get()) {
            // Both interval and callback are replaced, but elapsed time is kept, so rescheduling
            // does not restart the wait.
            e.interval = interval;
            e.cb = std::move(cb);
            return;
        }
    }
    entries_.push_back({target, Weak<Node>(target), key, std::move(cb), interval, 0.0, false,
                        loop().stepping});
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (Entry& e : entries_) {
        if (!e.dead && e.target == target && e.key == key) e.dead = true;
    }
    // Erasing during an update would shift entries under its index, so there they are only marked.
    if (!updating_) compact();
}

void Scheduler::unscheduleAll(Node* target) {
    for (Entry& e : entries_) {
        if (e.target == target) e.dead = true;
    }
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    for (const Entry& e : entries_) {
        if (!e.dead && e.target == target && e.key == key && e.alive.get()) return true;
    }
    return false;
}

size_t Scheduler::count() const {
    return std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; });
}

void Scheduler::update(float dt) {
    updating_ = true;
    // The count is fixed up front, so timers added by callbacks are not visited in this pass.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (entries_[i].dead || entries_[i].fresh) continue;
        Node* node = entries_[i].alive.get();
        if (!node) {
            entries_[i].dead = true;
            continue;
        }
        if (!node->isRunning() || node->isPausedSelf()) continue;
        Entry& e = entries_[i];
        e.elapsed += dt;
        if (e.elapsed + kEpsilon < e.interval) continue;
        // One call per step; the remainder carries over so there is no drift.
        e.elapsed = e.interval > 0 ? std::min(e.elapsed - e.interval, e.interval) : 0.0;
        Callback cb = e.cb;  // the callback may reschedule and reallocate entries_
        // The argument is computed before the call; afterwards e may refer to moved storage and
        // must not be used.
        cb(static_cast<float>(e.interval > 0 ? e.interval : dt));
        if (loop().ended) break;
    }
    updating_ = false;
    compact();
}

void Scheduler::clearFresh() {
    for (Entry& e : entries_) e.fresh = false;
}

void Scheduler::clear() {
    entries_.clear();
}

void Scheduler::compact() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }),
                   entries_.end());
}

}  // namespace engine
