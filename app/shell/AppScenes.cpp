#include "shell/AppScenes.h"

#include "account/AccountUpdateNativeSence.h"
#include "account/AccountUpdateSence.h"
#include "account/CheHuiYszcSence.h"
#include "account/CommentSence.h"
#include "account/DelAccountSence.h"
#include "account/MyCollectInfoNativeSence.h"
#include "account/MyCollectInfoSence.h"
#include "account/MySence.h"
#include "display/Game610GameSence.h"
#include "display/Game610GameSence2.h"
#include "display/Game610GameSence3.h"
#include "display/GateSence.h"
#include "menu/MenuSence.h"
#include "shell/LoadingSence.h"
#include "stage/director/SceneRegistry.h"
#include "texts/Game610TopicListSence.h"
#include "texts/Game610TopicUpdateSence.h"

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
    stage::SceneRegistry::add("GateSence",
                              [] { return GateSence::createScene(GateSence::itemNo, GateSence::changeBgMusic); });
    stage::SceneRegistry::add("Game610GameSence", &Game610GameSence::createScene);
    stage::SceneRegistry::add("Game610GameSence2", &Game610GameSence2::createScene);
    stage::SceneRegistry::add("Game610GameSence3", &Game610GameSence3::createScene);
    stage::SceneRegistry::add("Game610TopicListSence",
                              [] { return Game610TopicListSence::createScene(Game610TopicListSence::from); });
    stage::SceneRegistry::add("Game610TopicUpdateSence", [] {
        return Game610TopicUpdateSence::createScene(Game610TopicUpdateSence::from, Game610TopicUpdateSence::updateDbId);
    });
}
