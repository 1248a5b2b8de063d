/*
 * Fills the scene registry with one factory for each screen, under the screen's class name.
 * Screens whose createScene takes no arguments are registered by its address; the three that need
 * arguments are wrapped in lambdas that take them from the class's own statics. No screen is built
 * here: that happens when a factory is run.
 */
#include "app/shell/AppScenes.h"

#include "app/account/AccountUpdateNativeSence.h"
#include "app/account/AccountUpdateSence.h"
#include "app/account/CheHuiYszcSence.h"
#include "app/account/CommentSence.h"
#include "app/account/DelAccountSence.h"
#include "app/account/MyCollectInfoNativeSence.h"
#include "app/account/MyCollectInfoSence.h"
#include "app/account/MySence.h"
#include "app/display/Game610GameSence.h"
#include "app/display/Game610GameSence2.h"
#include "app/display/Game610GameSence3.h"
#include "app/display/GateSence.h"
#include "app/menu/MenuSence.h"
#include "app/shell/LoadingSence.h"
#include "stage/director/SceneRegistry.h"
#include "app/texts/Game610TopicListSence.h"
#include "app/texts/Game610TopicUpdateSence.h"

void registerAppScenes() {
    stage::SceneRegistry::add("LoadingSence", &LoadingSence::createScene);
    stage::SceneRegistry::add("MenuSence", &MenuSence::createScene);
    stage::SceneRegistry::add("MySence", &MySence::createScene);
    stage::SceneRegistry::add("CommentSence", &CommentSence::createScene);
    stage::SceneRegistry::add("AccountUpdateSence", &AccountUpdateSence::createScene);
    stage::SceneRegistry::add("AccountUpdateNativeSence", &AccountUpdateNativeSence::createScene);
    stage::SceneRegistry::add("DelAccountSence", &DelAccountSence::createScene);
    stage::SceneRegistry::add("CheHuiYszcSence", &CheHuiYszcSence::createScene);
    stage::SceneRegistry::add("MyCollectInfoSence", &MyCollectInfoSence::createScene);
    stage::SceneRegistry::add("MyCollectInfoNativeSence", &MyCollectInfoNativeSence::createScene);
    // The statics are read when the factory runs, not at registration: if itemNo is 1 now and 3
    // when the screen is opened, createScene gets 3.
    stage::SceneRegistry::add("GateSence",
                              [] { return GateSence::createScene(GateSence::itemNo, GateSence::changeBgMusic); });
    stage::SceneRegistry::add("Game610GameSence", &Game610GameSence::createScene);
    stage::SceneRegistry::add("Game610GameSence2", &Game610GameSence2::createScene);
    stage::SceneRegistry::add("Game610GameSence3", &Game610GameSence3::createScene);
    stage::SceneRegistry::add("Game610TopicListSence",
                              [] { return Game610TopicListSence::createScene(Game610TopicListSence::from); });
    // Both from and updateDbId have to hold the wanted values before this screen is opened by
    // name; otherwise it opens with whatever they were last set to.
    stage::SceneRegistry::add("Game610TopicUpdateSence", [] {
        return Game610TopicUpdateSence::createScene(Game610TopicUpdateSence::from, Game610TopicUpdateSence::updateDbId);
    });
}
