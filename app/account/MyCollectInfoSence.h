#pragma once
// The list of the personal information the app holds: three cards in a vertical list (the user
// id, the package name and the feedback text), each with its category, purpose, scene of use,
// whether it has been collected and its content as stored on the device. Everything counts as
// collected exactly while a feedback text is stored. The page is built once when it opens.
#include <string>

#include "app/account/CollectInfoPage.h"
#include "stage/ui/ListView.h"

class MyCollectInfoSence : public CollectInfoPage {
public:
    static stage::Scene* createScene() { return SceneFrame::createScene<MyCollectInfoSence>(); }
    static MyCollectInfoSence* create() { return SceneFrame::create<MyCollectInfoSence>(); }
    bool init() override;
    // The list's item and scroll events: the cards only show their pressed picture.
    void selectedItemEvent(stage::Ref* sender, stage::ui::ListView::EventType type);
    void selectedItemEventScrollView(stage::Ref* sender, int type);

    // Replaces in str every occurrence of from by to, left to right; the search goes on after the
    // inserted text, so it never reads it again. An empty from changes nothing.
    static void string_replace(std::string& str, const std::string& from, const std::string& to);

private:
    struct Card;
    void addCard(const Card& card);

    std::string feedbackText;
    std::string userId;
    stage::ui::ListView* listView = nullptr;
};
