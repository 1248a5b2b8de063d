#pragma once
// Where the app's files are: the assets directory (read-only, chosen by the host) and the writable
// directory (chosen by the host, created when missing, always reported with a trailing '/').
#include <string>
#include <vector>

namespace stage {

class FileUtils {
public:
    static FileUtils& getInstance();

    void setAssetsPath(const std::string& dir);
    const std::string& getAssetsPath() const;      // with a trailing '/'
    void setWritablePath(const std::string& dir);  // creates it when missing
    std::string getWritablePath() const;           // with a trailing '/'

    // A bare name is looked up in the assets directory; an absolute path is kept as it is.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& path) const;               // name or path, as fullPathForFilename
    std::string getStringFromFile(const std::string& path) const;  // "" when unreadable
    std::vector<unsigned char> getDataFromFile(const std::string& path) const;

private:
    std::string assets_;
    std::string writable_;
};

}  // namespace stage
