/*
 * Keeps typed settings in one in-memory map, filled from a text file on first use and written back
 * as a whole by a flush. Setters funnel into set() and typed getters into get(), and these two,
 * like flush(), take the mutex and call loadIfNeeded() before they touch the map. Serialising and
 * parsing mirror each other, so a change to the format on one side needs the same change on the
 * other. Messages from a load are carried out of the locked block as strings and logged
 * afterwards.
 */
#include "platform/UserDefault.h"

#include <charconv>
#include <cerrno>
#include <cfloat>
#include <cstring>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <type_traits>

#include "base/NumberText.h"
#include "platform/Budgets.h"
#include "platform/FileUtils.h"
#include "platform/Log.h"
#include "platform/Trace.h"

namespace engine {

namespace {

using Value = std::variant<bool, int, float, double, std::string>;
using Values = std::map<std::string, Value>;

// parse() compares the first line with this text exactly, so changing it makes existing stores
// unreadable and sends them aside.
constexpr std::string_view kHeader = "nursery-store 1";
// Indexed like the alternatives of Value.
constexpr std::string_view kTypeNames[] = {"bool", "int", "float", "double", "string"};

// After this no raw tab or newline is left in a key or value, which lets parse() split on those
// characters first and unescape afterwards. Other bytes, carriage returns included, pass
// unchanged.
std::string escape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    return out;
}

// Undoes escape(). An unknown escape or a backslash at the very end gives false, and `out` may
// then hold part of the text.
bool unescape(std::string_view s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size()) return false;
        switch (s[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            default: return false;
        }
    }
    return true;
}

// Shortest text that reads back to exactly the same number, whatever the locale.
template <class T>
std::string numberText(T v) {
    if constexpr (std::is_floating_point_v<T>) {
        return shortestText(v);
    } else {
        // An int takes at most a sign and its digits, far below 64 characters, so to_chars cannot
        // run out of room and its error code needs no check.
        char buf[64];
        const auto result = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, result.ptr);
    }
}

// The whole text must be the number: for an int, "12x" stops at the x and is refused, and so are
// an empty text and a value outside the int range.
template <class T>
std::optional<Value> parseNumber(std::string_view s) {
    T v{};
    if constexpr (std::is_floating_point_v<T>) {
        if (!parseNumberText(s, v)) return std::nullopt;
    } else {
        const auto result = std::from_chars(s.data(), s.data() + s.size(), v);
        if (result.ec != std::errc() || result.ptr != s.data() + s.size()) return std::nullopt;
    }
    return Value(v);
}

// Must give text that parseValue() turns back into the same value. Strings are returned raw
// because serialize() does the escaping.
std::string fileText(const Value& v) {
    switch (v.index()) {
        case 0: return trace::boolean(std::get<bool>(v));
        case 1: return numberText(std::get<int>(v));
        case 2: return numberText(std::get<float>(v));
        case 3: return numberText(std::get<double>(v));
        default: return std::get<std::string>(v);
    }
}

std::string traceText(const Value& v) {
    switch (v.index()) {
        case 0: return trace::boolean(std::get<bool>(v));
        case 1: return std::to_string(std::get<int>(v));
        case 2: return trace::num(std::get<float>(v));
        case 3: return trace::num(std::get<double>(v));
        default: return trace::quoted(std::get<std::string>(v));
    }
}

std::optional<Value> parseValue(std::string_view type, const std::string& text) {
    if (type == "bool") {
        if (text == "true") return Value(true);
        if (text == "false") return Value(false);
        return std::nullopt;
    }
    if (type == "int") return parseNumber<int>(text);
    if (type == "float") return parseNumber<float>(text);
    if (type == "double") return parseNumber<double>(text);
    if (type == "string") return Value(text);
    return std::nullopt;
}

// The map's order makes equal contents give equal bytes. An empty map gives the header line alone,
// which parse() accepts as an empty store.
std::string serialize(const Values& values) {
    std::string out(kHeader);
    out += '\n';
    for (const auto& [key, value] : values) {
        out += kTypeNames[value.index()];
        out += '\t';
        out += escape(key);
        out += '\t';
        out += escape(fileText(value));
        out += '\n';
    }
    return out;
}

// nullopt when the text is not a whole, well-formed store.
std::optional<Values> parse(std::string_view text) {
    Values values;
    bool sawHeader = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;  // cut short
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (!sawHeader) {
            if (line != kHeader) return std::nullopt;
            sawHeader = true;
            continue;
        }
        // A line needs exactly two raw tabs. When the first is missing, tab2 takes npos as well,
        // so the one test below covers none, one and three or more.
        const size_t tab1 = line.find('\t');
        const size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos || line.find('\t', tab2 + 1) != std::string_view::npos)
            return std::nullopt;
        std::string key, valueText;
        if (!unescape(line.substr(tab1 + 1, tab2 - tab1 - 1), key) ||
            !unescape(line.substr(tab2 + 1), valueText))
            return std::nullopt;
        auto value = parseValue(line.substr(0, tab1), valueText);
        if (!value) return std::nullopt;
        // If a key occurs twice, the later line wins.
        values[std::move(key)] = std::move(*value);
    }
    // A file of zero bytes ends up here: it counts as damaged, not as an empty store.
    if (!sawHeader) return std::nullopt;
    return values;
}

void logIfAny(const std::string& note) {
    if (!note.empty()) logWarningLine(note);
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault instance;
    return &instance;
}

std::string UserDefault::storePath() {
    return FileUtils::getInstance()->getWritablePath() + kFileName;
}

// Call with mutex_ held. The note is returned, not logged here, because logging reaches the trace
// sink, and a sink that read the store would lock the same non-recursive mutex again. The flag is
// set before reading, so a failed load is not tried again until reload().
std::string UserDefault::loadIfNeeded() {
    if (loaded_) return "";
    loaded_ = true;
    path_ = storePath();
    values_.clear();
    std::string text;
    // A store larger than any the game writes is not read (not even to find it broken): it is
    // as unreadable as a damaged one.
    std::string why;
    switch (const auto status = FileUtils::readFile(path_, text, budget::kStoreBytes)) {
        case FileUtils::ReadStatus::Missing: return "";
        case FileUtils::ReadStatus::Ok:
            // Parsing is all or nothing: one bad line discards every value, and values_ stays
            // empty.
            if (auto parsed = parse(text)) {
                values_ = std::move(*parsed);
                return "";
            }
            break;
        case FileUtils::ReadStatus::Unreadable: break;
        case FileUtils::ReadStatus::TooLarge: why = " (" + FileUtils::refusalReason(status, path_) + ")"; break;
    }
    // Keep the broken file for whoever wants to look at it; the next flush writes a good one.
    const std::string aside = std::string(kFileName) + ".corrupt";
    if (std::rename(path_.c_str(), (path_ + ".corrupt").c_str()) == 0)
        return "stored settings unreadable" + why + ", kept aside as " + trace::quoted(aside);
    return "stored settings unreadable" + why + ", starting empty (could not keep them aside as " +
           trace::quoted(aside) + ")";
}

void UserDefault::set(const std::string& key, Value value) {
    // Built first, since the value is moved into the map below.
    const std::string line = "store set " + key + " " + std::string(kTypeNames[value.index()]) +
                             " " + traceText(value);
    std::string note;
    {
        std::lock_guard lock(mutex_);
        note = loadIfNeeded();
        values_[key] = std::move(value);
    }
    // Log and trace outside the lock: a trace sink may read the store.
    logIfAny(note);
    trace::emit(line);
}

std::optional<UserDefault::Value> UserDefault::get(const std::string& key) {
    std::optional<Value> found;
    std::string note;
    {
        std::lock_guard lock(mutex_);
        note = loadIfNeeded();
        if (auto it = values_.find(key); it != values_.end()) found = it->second;
    }
    logIfAny(note);
    return found;
}

// Every stored number goes through a double, which holds any bool, int or float exactly, so one
// conversion per target type is enough. A stored 2.7 read as an int gives 2, and -2.7 gives -2.
template <class T>
T UserDefault::getNumber(const std::string& key, T defaultValue) {
    const auto v = get(key);
    if (!v) return defaultValue;
    double d;
    if (auto* b = std::get_if<bool>(&*v)) d = *b ? 1 : 0;
    else if (auto* i = std::get_if<int>(&*v)) d = *i;
    else if (auto* f = std::get_if<float>(&*v)) d = *f;
    else if (auto* x = std::get_if<double>(&*v)) d = *x;
    else return defaultValue;  // a string

    if constexpr (std::is_same_v<T, bool>) {
        // NaN compares unequal to 0 and would otherwise read as true.
        return std::isnan(d) ? defaultValue : d != 0;
    } else if constexpr (std::is_same_v<T, int>) {
        if (std::isnan(d)) return defaultValue;
        // The limits are tested before the cast, because casting a double outside the int range is
        // undefined: 3e9 gives INT_MAX.
        if (d <= double(INT_MIN)) return INT_MIN;
        if (d >= double(INT_MAX)) return INT_MAX;
        return int(d);
    } else if constexpr (std::is_same_v<T, float>) {
        // A finite double too large for a float, such as 1e39, becomes an infinity of its sign.
        // Infinities and NaN pass through the plain cast.
        if (std::isfinite(d) && std::fabs(d) > double(FLT_MAX)) return d > 0 ? HUGE_VALF : -HUGE_VALF;
        return float(d);
    } else {
        return d;
    }
}

// The parameter's type picks the variant alternative and with it the type name in the file, so
// setting a key through another setter also changes its stored type.
void UserDefault::setBoolForKey(const std::string& key, bool value) { set(key, value); }
void UserDefault::setIntegerForKey(const std::string& key, int value) { set(key, value); }
void UserDefault::setFloatForKey(const std::string& key, float value) { set(key, value); }
void UserDefault::setDoubleForKey(const std::string& key, double value) { set(key, value); }
void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    set(key, value);
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    return getNumber(key, defaultValue);
}
int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    return getNumber(key, defaultValue);
}
float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    return getNumber(key, defaultValue);
}
double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    return getNumber(key, defaultValue);
}
std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    const auto v = get(key);
    if (v && std::holds_alternative<std::string>(*v)) return std::get<std::string>(*v);
    return defaultValue;
}

bool UserDefault::flush() {
    std::string note;
    std::string path;
    bool ok;
    int error = 0;
    {
        // The write stays under the lock so that two flushes cannot land out of order.
        std::lock_guard lock(mutex_);
        // Without this load, a flush before any other use would replace the saved file with an
        // empty store.
        note = loadIfNeeded();
        path = path_;
        ok = FileUtils::writeFileAtomically(path_, serialize(values_));
        // Copied at once, as unlocking and logging may change errno before the message is built.
        if (!ok) error = errno;
    }
    logIfAny(note);
    trace::emit("store flush");
    if (!ok) logWarningLine("stored settings could not be saved to " + trace::quoted(path) + ": " + std::strerror(error));
    return ok;
}

// Leaves the file alone. Clearing the flag is what makes the next get, set or flush work out the
// path and read again.
void UserDefault::reload() {
    std::lock_guard lock(mutex_);
    loaded_ = false;
    path_.clear();
    values_.clear();
}

}  // namespace engine
