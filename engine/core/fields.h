// A sink for named fields, used to dump an object's state without the engine
// knowing the object.
#pragma once
#include <string>

namespace engine {

class FieldSink {
public:
    virtual ~FieldSink() = default;
    virtual void fieldInt(const char* name, long long value) = 0;
    virtual void fieldFloat(const char* name, double value) = 0;
    virtual void fieldBool(const char* name, bool value) = 0;
    virtual void fieldString(const char* name, const std::string& value) = 0;
};

}  // namespace engine
