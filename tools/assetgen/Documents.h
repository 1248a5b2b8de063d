#pragma once
#include <string>

namespace assetgen {

// The app's settings, written to assets/app.conf and used in the pages.
struct Settings {
    std::string backendHost;    // back-end of the feedback and account forms
    std::string staticHost;     // static content host: switch file and remote policy pages
    std::string beianHost;      // public filing lookup site opened from the menu
    bool offlinePages = false;  // policy pages from the local copies, in the app
    int unlockSum = 0;          // sum of the six digits of the parental check
    std::string activityClass;  // JNI class path of the host activity
    std::string caBundle;       // empty: the system's certificate store
    std::string packageName;
};

bool writeAppConf(const std::string& path, const Settings& s);
// Reads "key<TAB>text" lines ('#' comments, "\n" for a line break) and writes an XML
// property list dictionary in the same order. False on a malformed line or a duplicate key.
bool writeTextTable(const std::string& tsvPath, const std::string& plistPath);
// Wraps every pages/<name>.html body in the common page frame and writes <outDir>/<name>.html.
bool writePages(const std::string& srcDir, const std::string& outDir, const Settings& s);

}  // namespace assetgen
