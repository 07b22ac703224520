/*
 * Parses the tab-separated manifest into rows and gives up at the first bad line, with a message
 * that names it. parseManifest skips blank lines and those starting with #, expects the column
 * line first, then checks each row's cells in order and hands the look cell to Look::parse. Look
 * keeps its values as text; Look::number converts one when asked, so a malformed number is not
 * noticed while the manifest is being read.
 */
#include "Manifest.h"

#include <charconv>
#include <set>
#include <sstream>

namespace assetgen {

namespace {

// Empty parts are kept, so "a", two tabs and "b" give three parts, and empty text gives one empty
// part. The separator must not be empty, or start would never advance.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

bool parseInt(const std::string& s, int& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Comparing end with the end of the text rejects trailing characters such as "12px". Overflow
    // and empty text come back through ec, and a negative value is refused although it parses.
    return ec == std::errc() && end == s.data() + s.size() && out >= 0;
}

// parseManifest compares the column line with this list and then reads cells by fixed index, so a
// change of order must be made in both places.
const std::vector<std::string> kColumns = {"name", "kind", "width", "height", "look", "scenes", "why"};

}  // namespace

std::optional<Look> Look::parse(const std::string& text, std::string& error) {
    Look look;
    // Needed because splitting empty text yields one empty item, which would fail the key=value
    // test.
    if (text.empty()) return look;
    // The separator is a semicolon and a space together: "a=1;b=2" is a single item whose value is
    // "1;b=2". Only the first '=' divides an item, so values may contain more, or be empty.
    for (const std::string& item : split(text, "; ")) {
        const size_t eq = item.find('=');
        if (eq == std::string::npos || eq == 0) {
            error = "look item \"" + item + "\" is not key=value";
            return std::nullopt;
        }
        if (!look.items_.emplace(item.substr(0, eq), item.substr(eq + 1)).second) {
            error = "look key \"" + item.substr(0, eq) + "\" given twice";
            return std::nullopt;
        }
    }
    return look;
}

std::string Look::get(const std::string& key, const std::string& fallback) const {
    const auto it = items_.find(key);
    return it == items_.end() ? fallback : it->second;
}

// error is written only when the value is malformed and is otherwise left alone, so one string can
// serve several calls. A missing key gives the fallback without an error.
double Look::number(const std::string& key, double fallback, std::string& error) const {
    const auto it = items_.find(key);
    if (it == items_.end()) return fallback;
    double v = 0;
    const std::string& s = it->second;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) {
        error = "look " + key + "=" + s + " is not a number";
        return fallback;
    }
    return v;
}

bool isKnownKind(const std::string& kind) {
    static const std::set<std::string> kinds = {"image", "lineart",  "frames",   "skeleton", "atlas",
                                                "atlaspage", "particle", "sound", "music",    "font"};
    return kinds.count(kind) != 0;
}

std::optional<std::vector<ManifestRow>> parseManifest(const std::string& text, std::string& error) {
    std::vector<ManifestRow> rows;
    std::set<std::string> names;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool header = true;
    while (std::getline(in, line)) {
        // Skipped lines are counted too, so the number in a message matches the line in the file.
        ++number;
        // With CRLF line ends the carriage return would stick to the last cell, and the column
        // line would not match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> cells = split(line, "\t");
        const std::string where = "manifest line " + std::to_string(number) + ": ";
        if (header) {
            if (cells != kColumns) {
                error = where + "the column names are not name, kind, width, height, look, scenes, why";
                return std::nullopt;
            }
            header = false;
            continue;
        }
        if (cells.size() != kColumns.size()) {
            error = where + "has " + std::to_string(cells.size()) + " columns, not 7";
            return std::nullopt;
        }
        ManifestRow row;
        row.line = number;
        row.name = cells[0];
        row.kind = cells[1];
        if (row.name.empty()) {
            error = where + "has no name";
            return std::nullopt;
        }
        if (!isKnownKind(row.kind)) {
            error = where + "unknown kind \"" + row.kind + "\"";
            return std::nullopt;
        }
        if (!parseInt(cells[2], row.width) || !parseInt(cells[3], row.height)) {
            error = where + "width and height must be whole numbers";
            return std::nullopt;
        }
        std::string why;
        auto look = Look::parse(cells[4], why);
        if (!look) {
            error = where + why;
            return std::nullopt;
        }
        row.look = std::move(*look);
        // An empty cell must leave the list empty; split would add one scene with an empty name.
        if (!cells[5].empty()) row.scenes = split(cells[5], ",");
        row.why = cells[6];
        if (!names.insert(row.name).second) {
            error = where + "\"" + row.name + "\" is listed twice";
            return std::nullopt;
        }
        rows.push_back(std::move(row));
    }
    // Reached with empty text or nothing but comments. A column line without rows is accepted and
    // gives an empty list.
    if (header) {
        error = "the manifest has no column line";
        return std::nullopt;
    }
    return rows;
}

}  // namespace assetgen
