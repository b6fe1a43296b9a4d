// engine/host: a registry of static host methods keyed by (class, method,
// signature), each taking strings; it stands in for the phone's bridge to
// the app's own code. Looking up an unknown key fails and the caller returns
// at once; a method that throws is caught and logged, never propagated.
// Depends on core's log.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace engine {

class HostRegistry {
public:
    using Method = std::function<void(const std::vector<std::string>& args)>;

    void add(const std::string& cls, const std::string& method, const std::string& signature,
             Method fn);
    bool has(const std::string& cls, const std::string& method, const std::string& signature) const;
    // False when the method is unknown or threw.
    bool call(const std::string& cls, const std::string& method, const std::string& signature,
              const std::vector<std::string>& args) const;
    void clear();

private:
    std::map<std::tuple<std::string, std::string, std::string>, Method> methods_;
};

}  // namespace engine
