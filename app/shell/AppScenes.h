#pragma once
// Makes every screen class of the app known to the scene registry by its class name, so that a
// host can open any screen directly. Registering again replaces the earlier entries.
void registerAppScenes();
