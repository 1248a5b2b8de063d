#pragma once
// The personal information page of the offline variant: a title and one explanation.
#include "app/account/CollectInfoPage.h"

class MyCollectInfoNativeSence : public CollectInfoPage {
public:
    static stage::Scene* createScene() { return SceneFrame::createScene<MyCollectInfoNativeSence>(); }
    static MyCollectInfoNativeSence* create() { return SceneFrame::create<MyCollectInfoNativeSence>(); }
    bool init() override;
};
