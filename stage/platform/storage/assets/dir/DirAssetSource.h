#pragma once
// Assets in a directory of the file system. A name is a plain relative name (isPlainAssetName),
// looked up below the directory; links inside the directory are followed.
#include "stage/platform/storage/AssetSource.h"

namespace stage {

class DirAssetSource : public AssetSource {
public:
    explicit DirAssetSource(const std::string& dir);  // "" : names are taken as they are

    const std::string& root() const override { return root_; }
    long long fileSize(const std::string& name, const std::string& within = "") const override;
    bool read(const std::string& name, size_t maxBytes, std::vector<unsigned char>& out) const override;

private:
    std::string root_;
};

}  // namespace stage
