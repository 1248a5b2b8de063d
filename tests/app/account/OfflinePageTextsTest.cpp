// The local pages are shown only with offline pages on, where the hub has no feedback button and
// the app sends nothing anywhere: what they tell the user must be what that app does.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kAssets = TAVREL_ASSETS_DIR;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The value of a `key = value` line of the shipped app.conf.
std::string confValue(const std::string& key) {
    std::istringstream lines(readAll(kAssets + "/app.conf"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(key, 0) != 0) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string value = line.substr(eq + 1);
        value.erase(0, value.find_first_not_of(' '));
        return value;
    }
    return "";
}

TEST(OfflinePageTexts, NoPageSendsTheUserToFeedbackOrSpeaksOfSending) {
    const std::string backend = confValue("backend_host"), content = confValue("static_host");
    ASSERT_FALSE(backend.empty());
    ASSERT_FALSE(content.empty());
    const std::vector<std::string> contradicted = {
        // The feedback button the offline hub hides.
        "我的 → 意见反馈",
        // Data said to go out when a form is submitted, and where to.
        "提交“意见反馈”",
        "主动提交",
        "发送到我们的服务器",
        "HTTPS",
        backend,
        // The content host of the switch file, which the offline app never fetches.
        content,
    };
    for (const char* page : {"yszc_native.html", "yhxy_native.html", "etyszc_native.html", "grxx_tsjb.html",
                             "sdk_collect_info_stagekit_gromore_csj.html"}) {
        SCOPED_TRACE(page);
        const std::string text = readAll(kAssets + "/www/" + page);
        ASSERT_FALSE(text.empty());
        for (const std::string& words : contradicted) EXPECT_EQ(text.find(words), std::string::npos) << words;
        // Each says, as the offline texts of the hub's pages do, that this version is not online.
        EXPECT_NE(text.find("本版本不联网"), std::string::npos);
    }
}

}  // namespace
