#include "app/account/MyCollectInfoSence.h"

#include <algorithm>

#include "app/account/AccountPage.h"
#include "app/account/CommentSence.h"
#include "app/shell/GameSetting.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"

namespace {

const stage::Color4B kBrown(89, 51, 8, 255);
const stage::Color4B kBlack(0, 0, 0, 255);

// The card picture is drawn at half size: 1440 x 360 gives a 720 x 180 card.
constexpr float kCardScale = 0.5f;
// Labels are made at twice their shown size: font 36 appears as 18 units and the 1140-unit block
// as 570. Starting at 0.18 of a 720-unit card, which is 129.6, the block ends at 699.6, just
// inside the right edge.
constexpr float kLabelScale = 0.5f;
// The feedback block: 1140 x 200 units, hung from 90 % of its height.
constexpr float kBlockWidth = 1140.f;
constexpr float kBlockHeight = 200.f;
constexpr float kBlockAnchorY = 0.9f;
// Space kept under the last line of the feedback inside its card, in card units.
constexpr float kBlockBottomMargin = 8.f;

}  // namespace

// The texts of one card, ready to show; addCard supplies the captions and the status row itself.
// Cards are built from brace lists, so the member order is the argument order: swapping two
// strings here would swap rows without a compile error.
struct MyCollectInfoSence::Card {
    std::string title, category, purpose, sceneOfUse, content;
    bool block;  // the content wraps as a paragraph (the feedback)
};

bool MyCollectInfoSence::init() {
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;
    feedbackText = GameSetting::get(GameSetting::userComment);
    userId = GameSetting::get(GameSetting::userId);

    SceneFrame::addBackground(this, winSize, "mycollectinfo_bg.png");
    addBackPicture();
    if (stage::Label* heading = stage::Label::createWithSystemFont(SceneFrame::getText("my_cinfo_total_title"),
                                                                   SceneFrame::kLabelFont, 46.f)) {
        heading->setTextColor(stage::Color4B(255, 255, 255, 255));
        heading->setAnchorPoint(stage::Vec2(0.f, 0.5f));
        SceneFrame::place(heading, winSize, 0.06f, 0.81f, 0.5f);
        addChild(heading);
    }

    listView = SceneFrame::addList(this, winSize, false, stage::Size(730.f, 340.f), 5.f, 0.503f, 0.40f);
    if (listView != nullptr) {
        listView->addEventListener(
            [this](stage::Ref* s, stage::ui::ListView::EventType t) { selectedItemEvent(s, t); });
        listView->addScrollViewEventListener([this](stage::Ref* s, int t) { selectedItemEventScrollView(s, t); });

        const bool collected = !feedbackText.empty();
        std::string feedback = feedbackText;
        string_replace(feedback, "\n", " ");
        const std::string notCollected = SceneFrame::getText("my_cinfo_infocontent_no");
        addCard({SceneFrame::getText("my_cinfo_title_userid"), SceneFrame::getText("my_cinfo_category_userid"),
                 SceneFrame::getText("my_cinfo_mudi_userid"), SceneFrame::getText("my_cinfo_changjing_userid"),
                 collected ? userId : notCollected, false});
        addCard({SceneFrame::getText("my_cinfo_title_package"), SceneFrame::getText("my_cinfo_category_package"),
                 SceneFrame::getText("my_cinfo_mudi_package"), SceneFrame::getText("my_cinfo_changjing_package"),
                 collected ? CommentSence::packge : notCollected, false});
        addCard({SceneFrame::getText("my_cinfo_title_yjfk"), SceneFrame::getText("my_cinfo_category_yjfk"),
                 SceneFrame::getText("my_cinfo_mudi_yjfk"), SceneFrame::getText("my_cinfo_changjing_yjfk"),
                 collected ? feedback : notCollected, true});
    }

    return SceneFrame::finishInit(this);
}

// Needs a listView, because the finished item is pushed into it unchecked; init therefore calls
// this only inside its null test. A missing background, item or content label drops the whole
// card, while any other missing label costs only its own text.
void MyCollectInfoSence::addCard(const Card& card) {
    const bool collected = !feedbackText.empty();
    stage::ui::Button* background =
        stage::ui::Button::create("mycollectinfo_list_bg.png", "mycollectinfo_list_bg_light.png");
    stage::ui::Layout* item = stage::ui::Layout::create();
    if (background == nullptr || item == nullptr) return;
    // Scale-9 drawing lets a taller card stretch the middle of the picture while its corners keep
    // their shape.
    background->setScale9Enabled(true);
    background->setScale(kCardScale);
    const stage::Size picture = background->getContentSize();
    const float cardW = picture.width * kCardScale;
    const float cardH = picture.height * kCardScale;

    // The content first: a long feedback makes its card taller, downwards, so that every line
    // stays inside the card while the rows above keep their places.
    stage::Label* content = nullptr;
    float extra = 0.f;
    if (card.block) {
        // Created with height 0 so that the size read next is that of the wrapped text; the final
        // height is set only after this measurement.
        content = stage::Label::createWithSystemFont(card.content, SceneFrame::kLabelFont, 36.f,
                                                     stage::Size(kBlockWidth, 0.f), stage::TextHAlignment::LEFT,
                                                     stage::TextVAlignment::TOP);
        if (content == nullptr) return;
        const float textH = content->getContentSize().height;
        // Short texts keep the usual 200-unit block. Its unused lower part may hang below the card
        // unseen, because the text is aligned to the top.
        const float blockH = std::max(kBlockHeight, textH);
        content->setDimensions(kBlockWidth, blockH);
        // The block's top edge stays where a block of the usual height has it.
        const float topAbove = (1.f - kBlockAnchorY) * kBlockHeight;
        // Keeps the block's top 20 label units above its position, whatever its height: the anchor
        // is 0.9 for a height of 200 and about 0.933 for 300. A fixed 0.9 would push the top of a
        // taller block up into the status row.
        content->setAnchorPoint(stage::Vec2(0.f, 1.f - topAbove / blockH));
        const float contentY = 0.20f * cardH;
        // Where the last line would end in a card of the usual height. With cardH 180 the position
        // is 36 and the top 46, so a text 300 high ends at 46 - 150 = -104, below the card.
        const float textBottom = contentY + topAbove * kLabelScale - textH * kLabelScale;
        // Grows the card by just the shortfall: for -104 that is 112, giving an item 292 high.
        // Texts up to 76 label units high need no growth.
        extra = std::max(0.f, kBlockBottomMargin - textBottom);
    } else {
        content = stage::Label::createWithSystemFont(card.content, SceneFrame::kLabelFont, 36.f);
        if (content == nullptr) return;
        content->setAnchorPoint(stage::Vec2(0.f, 0.5f));
    }

    const float itemH = cardH + extra;
    item->setContentSize(stage::Size(cardW, itemH));
    // The button stays scaled by one half, so its own size must be twice the wanted height: 292
    // needs 584.
    if (extra > 0.f) background->setContentSize(stage::Size(picture.width, itemH / kCardScale));
    background->setPosition(cardW / 2.f, itemH / 2.f);
    item->addChild(background);

    // Rows are measured from the card's usual height, from the top.
    auto add = [&](stage::Label* label, float fx, float fy, const stage::Color4B& colour) {
        if (label == nullptr) return;
        label->setTextColor(colour);
        label->setScale(kLabelScale);
        // The origin is at the bottom, so adding extra lifts every row by the card's growth. The
        // title sits at 153 of 180 or at 265 of 292, in both cases 27 below the top edge.
        label->setPosition(fx * cardW, fy * cardH + extra);
        item->addChild(label);
    };
    auto line = [&](const std::string& text, float size, float fx, float fy, const stage::Color4B& colour) {
        stage::Label* label = stage::Label::createWithSystemFont(text, SceneFrame::kLabelFont, size);
        // Puts fy at the middle of the line, so different font sizes in one row line up. The
        // content label skips this helper because it brings its own anchor.
        if (label != nullptr) label->setAnchorPoint(stage::Vec2(0.f, 0.5f));
        add(label, fx, fy, colour);
    };
    line(card.title, 60.f, 0.03f, 0.85f, kBrown);
    line(SceneFrame::getText("my_cinfo_left_category"), 44.f, 0.60f, 0.85f, kBrown);
    line(card.category, 36.f, 0.75f, 0.85f, kBrown);
    line(SceneFrame::getText("my_cinfo_left_mudi"), 44.f, 0.03f, 0.65f, kBlack);
    line(card.purpose, 36.f, 0.18f, 0.65f, kBlack);
    line(SceneFrame::getText("my_cinfo_left_changjing"), 44.f, 0.03f, 0.50f, kBlack);
    line(card.sceneOfUse, 36.f, 0.18f, 0.50f, kBlack);
    line(SceneFrame::getText("my_cinfo_left_qingkuang"), 44.f, 0.03f, 0.35f, kBlack);
    line(collected ? SceneFrame::getText("my_cinfo_qingkuang_yes") : SceneFrame::getText("my_cinfo_qingkuang_no"), 36.f,
         0.18f, 0.35f, kBlack);
    line(SceneFrame::getText("my_cinfo_left_infocontent"), 44.f, 0.03f, 0.20f, kBlack);
    add(content, 0.18f, 0.20f, kBlack);

    listView->pushBackCustomItem(item);
}

void MyCollectInfoSence::selectedItemEvent(stage::Ref* /*sender*/, stage::ui::ListView::EventType /*type*/) {}

void MyCollectInfoSence::selectedItemEventScrollView(stage::Ref* /*sender*/, int /*type*/) {}

void MyCollectInfoSence::string_replace(std::string& str, const std::string& from, const std::string& to) {
    // std::string::find matches an empty pattern at any position, so without this test the loop
    // would never end.
    if (from.empty()) return;
    size_t at = 0;
    while ((at = str.find(from, at)) != std::string::npos) {
        str.replace(at, from.size(), to);
        // Stepping over the inserted text is what ends the loop when to contains from: replacing
        // "a" by "aa" in "a" resumes at 2, the end of the string.
        at += to.size();
    }
}
