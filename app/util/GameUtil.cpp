/*
 * Defines the process-wide switches and derives the offline-pages one from launch configuration
 * text.
 */
#include "app/util/GameUtil.h"

#include <cctype>

#include "stage/platform/storage/AppConfig.h"

bool GameUtil::isSoundOpen = true;
bool GameUtil::isNative = false;

bool GameUtil::isOnText(const std::string& text) {
    std::string lower;
    // std::tolower is undefined for negative values other than EOF, hence the unsigned char cast.
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Blanks are not trimmed: "on " gives false.
    return lower == "true" || lower == "yes" || lower == "on" || lower == "1";
}

void GameUtil::applyLaunchSettings() { isNative = isOnText(stage::AppConfig::instance().get("offline_pages")); }
