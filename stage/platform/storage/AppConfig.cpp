#include "stage/platform/storage/AppConfig.h"

#include "stage/base/EngineSlot.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "stage/platform/storage/FileUtils.h"
#include "stage/base/Log.h"

namespace stage {

namespace {

std::string trim(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

}  // namespace

AppConfig& AppConfig::instance() { return engineService<AppConfig>("AppConfig (the app settings)"); }

bool AppConfig::load(const std::string& nameOrPath) {
    file_.clear();
    const FileUtils& files = FileUtils::instance();
    const std::string path = files.fullPathForFilename(nameOrPath);
    if (!files.isFileExist(path)) {
        logWarning("config", "settings file %s not found; using built-in values", path.c_str());
        return false;
    }
    loadFromString(files.getStringFromFile(path));
    return true;
}

void AppConfig::loadFromString(const std::string& text) {
    file_.clear();
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        size_t eq = t.find('=');
        if (eq == std::string::npos) continue;  // not a setting
        std::string key = trim(t.substr(0, eq));
        if (key.empty()) continue;
        file_[key] = trim(t.substr(eq + 1));
    }
}

std::string AppConfig::get(const std::string& key, const std::string& def) const {
    if (auto it = overrides_.find(key); it != overrides_.end()) return it->second;
    if (auto it = file_.find(key); it != file_.end()) return it->second;
    return def;
}

int AppConfig::getInt(const std::string& key, int def) const {
    if (!has(key)) return def;
    const std::string v = get(key);
    const char* begin = v.c_str();
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || n < INT_MIN || n > INT_MAX) return def;
    return static_cast<int>(n);
}

bool AppConfig::has(const std::string& key) const { return overrides_.count(key) != 0 || file_.count(key) != 0; }

void AppConfig::set(const std::string& key, const std::string& value) { overrides_[key] = value; }

std::vector<std::string> AppConfig::keys() const {
    std::map<std::string, bool> all;
    for (auto& [k, v] : file_) all[k] = true;
    for (auto& [k, v] : overrides_) all[k] = true;
    std::vector<std::string> out;
    for (auto& [k, v] : all) out.push_back(k);
    return out;
}

void AppConfig::clear() {
    file_.clear();
    overrides_.clear();
}

}  // namespace stage
