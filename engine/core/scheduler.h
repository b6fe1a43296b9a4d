// Timers: a callback on a node every interval seconds of unpaused time.
// Fired in the order they were scheduled; the first call comes after one
// interval, then every interval without drift. Timers of nodes that are not
// in the running scene, or paused, do not advance.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "engine/core/ref.h"

namespace engine {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;

    // The process's timers (the director steps them).
    static Scheduler& shared();

    // Scheduling a key already scheduled on the node only changes its interval.
    void schedule(Node* target, const std::string& key, Callback cb, float interval);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;
    size_t count() const;

    // Advances every live timer by dt and fires those that are due.
    void update(float dt);
    // End of a step: what was added during it may run from the next one.
    void clearFresh();
    void clear();

private:
    struct Entry {
        Node* target;
        Weak<Node> alive;
        std::string key;
        Callback cb;
        double interval;
        double elapsed;
        bool dead;
        bool fresh;  // added during the current update: waits for the next one
    };
    std::vector<Entry> entries_;
    bool updating_ = false;
    void compact();
};

}  // namespace engine
