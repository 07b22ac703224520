#pragma once
// A small streaming writer of compact JSON, used by the dump. Numbers are written with at most
// four decimals and no trailing zeros, like the trace.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view k);
    JsonWriter& value(double v);
    JsonWriter& value(int v) { return value(double(v)); }
    JsonWriter& value(unsigned v) { return value(double(v)); }
    JsonWriter& value(uint64_t v);
    JsonWriter& value(bool v);
    JsonWriter& value(std::string_view s);
    JsonWriter& value(const char* s) { return value(std::string_view(s)); }
    JsonWriter& null();
    // key + value in one call
    template <class T>
    JsonWriter& field(std::string_view k, const T& v) { key(k); return value(v); }
    JsonWriter& numbers(std::string_view k, std::initializer_list<double> values);

    const std::string& str() const { return out_; }

private:
    void separate();
    std::string out_;
    std::vector<bool> first_;  // per open container: nothing written yet
    bool afterKey_ = false;
};

}  // namespace engine
