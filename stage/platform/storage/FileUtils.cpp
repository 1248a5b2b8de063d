#include "stage/platform/storage/FileUtils.h"

#include "stage/base/EngineSlot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace stage {

namespace {

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

void makeDirs(const std::string& dir) {
    if (dir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);  // failure shows up later as unwritable files
}

// Where files go when the host never chose a writable directory: the user's data directory.
std::string defaultWritable() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return withSlash(xdg) + "stage/";
    if (const char* home = std::getenv("HOME"); home && *home) return withSlash(home) + ".local/share/stage/";
    return "/tmp/stage/";
}

}  // namespace

FileUtils& FileUtils::getInstance() { return engineService<FileUtils>(); }

void FileUtils::setAssetsPath(const std::string& dir) { assets_ = withSlash(dir); }

const std::string& FileUtils::getAssetsPath() const { return assets_; }

void FileUtils::setWritablePath(const std::string& dir) {
    writable_ = withSlash(dir);
    makeDirs(writable_);
}

std::string FileUtils::getWritablePath() const {
    std::string dir = writable_.empty() ? defaultWritable() : writable_;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) makeDirs(dir);
    return dir;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return name;
    return assets_ + name;
}

bool FileUtils::isFileExist(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    if (full.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(full, ec);
}

std::string FileUtils::getStringFromFile(const std::string& path) const {
    std::vector<unsigned char> data = getDataFromFile(path);
    return std::string(data.begin(), data.end());
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    if (full.empty()) return {};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec)) return {};
    std::ifstream in(full, std::ios::binary);
    if (!in) return {};
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace stage
