#include "shell/AppScenes.h"

#include "menu/MenuSence.h"
#include "shell/LoadingSence.h"
#include "stage/director/SceneRegistry.h"

void registerAppScenes() {
    stage::SceneRegistry::add("LoadingSence", &LoadingSence::createScene);
    stage::SceneRegistry::add("MenuSence", &MenuSence::createScene);
}
