/*
 * Reads and writes typed settings: each overload picks the store call that matches the key's type,
 * and a read passes the key's own default along, so callers never supply one.
 */
#include "app/shell/GameSetting.h"

#include "app/shell/SceneFrame.h"
#include "stage/platform/storage/SettingsStore.h"

std::string GameSetting::emptyText() { return {}; }

std::string GameSetting::defaultContent() { return SceneFrame::getText("game610_default_content"); }

int GameSetting::get(const IntKey& key) {
    return stage::SettingsStore::instance().getIntegerForKey(key.name, key.fallback);
}

bool GameSetting::get(const BoolKey& key) {
    return stage::SettingsStore::instance().getBoolForKey(key.name, key.fallback);
}

std::string GameSetting::get(const StringKey& key) {
    // The fallback function runs on every read, even when a value is stored, because the argument
    // is evaluated before the store is asked.
    return stage::SettingsStore::instance().getStringForKey(key.name, key.fallback());
}

void GameSetting::set(const IntKey& key, int value) {
    stage::SettingsStore::instance().setIntegerForKey(key.name, value);
}

void GameSetting::set(const BoolKey& key, bool value) {
    stage::SettingsStore::instance().setBoolForKey(key.name, value);
}

void GameSetting::set(const StringKey& key, const std::string& value) {
    stage::SettingsStore::instance().setStringForKey(key.name, value);
}
