/*
 * Stores callables in one map and runs them by exact key, so a caller sees a failed call as false
 * rather than as an exception.
 */
#include "engine/host/host.h"

#include <exception>

#include "engine/core/log.h"

namespace engine {

void HostRegistry::add(const std::string& cls, const std::string& method,
                       const std::string& signature, Method fn) {
    // Adding under a key already present replaces the earlier method.
    methods_[{cls, method, signature}] = std::move(fn);
}

bool HostRegistry::has(const std::string& cls, const std::string& method,
                       const std::string& signature) const {
    return methods_.count({cls, method, signature}) > 0;
}

bool HostRegistry::call(const std::string& cls, const std::string& method,
                        const std::string& signature, const std::vector<std::string>& args) const {
    auto it = methods_.find({cls, method, signature});
    // An entry may hold an empty function: has() still reports it, but running it would throw
    // std::bad_function_call, so it counts as unknown here.
    if (it == methods_.end() || !it->second) return false;
    // A copy, so a method may change the registry while it runs.
    Method fn = it->second;
    try {
        fn(args);
        return true;
    } catch (const std::exception& e) {
        log("host: %s.%s%s threw: %s", cls.c_str(), method.c_str(), signature.c_str(), e.what());
    } catch (...) {
        log("host: %s.%s%s threw", cls.c_str(), method.c_str(), signature.c_str());
    }
    return false;
}

void HostRegistry::clear() {
    methods_.clear();
}

}  // namespace engine
