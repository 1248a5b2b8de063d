// Every dialog of the menu drawn at the two window sizes the app is laid out for: each text and
// button inside its panel. The frames are saved as pictures (into $TAVREL_SHOT_DIR when set) for
// a person to look at.
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/app/menu/ConsentTestSupport.h"
#include "stage/render/Renderer.h"

namespace consenttest {
namespace {

// Opens the dialogs of one real menu in turn, at each window size, and measures what the menu
// layer then shows. A dialog's parts are found among the menu's direct children by visibility, z
// order and picture file, and worldBox brings them and the panel into the same coordinates for
// comparison. The dialogs share that menu, so each must be hidden again before the next is shown,
// or its leftovers would be counted with the next one's. A picture is saved after the checks of
// each dialog, under the name shotPath builds.
class ConsentScreensTest : public ConsentTest {
protected:
    // The node's box in scene coordinates.
    static stage::Rect worldBox(const stage::Node* node) {
        // The bounding box is in the parent's coordinates, so the conversion goes through the
        // parent; the node must have one.
        const stage::Rect b = node->getBoundingBox();
        const stage::Vec2 lo = node->getParent()->convertToWorldSpace(b.origin);
        // Both corners are converted, rather than the origin alone, so that a scaled parent also
        // scales the size.
        const stage::Vec2 hi =
            node->getParent()->convertToWorldSpace(stage::Vec2(b.origin.x + b.size.width, b.origin.y + b.size.height));
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    std::string shotPath(const std::string& name) const {
        const char* dir = std::getenv("TAVREL_SHOT_DIR");
        // An unset and an empty variable both fall back to the test's data folder, which is joined
        // without a slash and so has to bring its own.
        return (dir != nullptr && *dir != '\0' ? std::string(dir) + "/" : dataDir_) + name + ".png";
    }
};

TEST_F(ConsentScreensTest, EveryDialogKeepsItsTextsAndButtonsInsideItsPanel) {
    for (const stage::Size window : {stage::Size(800, 480), stage::Size(2400, 1080)}) {
        const std::string size = std::to_string(int(window.width)) + "x" + std::to_string(int(window.height));
        SCOPED_TRACE(size);
        stage::Director::instance().reset();
        useWindow(window);
        // Stored before the menu is built, so that it starts without the age question and only the
        // dialog under test is up.
        GameSetting::set(GameSetting::isUserAgreeYszc, true);
        MenuSence* menu = open<MenuSence>();
        ASSERT_NE(menu, nullptr);
        ConsentFlow& flow = flowOf(menu);
        auto renderer = stage::Renderer::createHeadless(window);
        ASSERT_NE(renderer, nullptr);

        struct Dialog {
            const char* name;
            std::function<void()> show, hide;
        };
        const Dialog dialogs[] = {
            {"age", [&] { flow.showAge14Confirm(); }, [&] { flow.hideAge14Confirm(); }},
            {"parent", [&] { flow.showParentConfirm(); }, [&] { flow.hideParentConfirm(); }},
            {"first-start", [&] { flow.showFirstStartYszcAndYhxy(); }, [&] { flow.hideFirstStartYszcAndYhxy(); }},
            {"second-start", [&] { flow.showSecondStartYszcAndYhxy(); }, [&] { flow.hideSecondStartYszcAndYhxy(); }},
            {"basic-notice", [&] { flow.showBaseModeConfirm(); }, [&] { flow.hideBaseModeConfirm(); }},
            {"pad-mid-entry",
             [&] {
                 // Three digits of a six-digit code leave the pad half filled, with no verdict
                 // yet.
                 flow.pad().showParentVerify();
                 flow.pad().onNumberButtonClicked(3);
                 flow.pad().onNumberButtonClicked(8);
                 flow.pad().onNumberButtonClicked(1);
             },
             [&] { flow.pad().hideParentVerify(); }},
            {"pad-wrong-mark",
             [&] {
                 flow.pad().showParentVerify();
                 // Six ones add up to 6, while the fixture's unlock_sum is 27, which 3+8+1+5+4+6
                 // gives.
                 for (int d : {1, 1, 1, 1, 1, 1}) flow.pad().onNumberButtonClicked(d);
                 wait(0.3);  // into the visible half of the first blink
             },
             [&] {
                 wait(1.3);
                 flow.pad().hideParentVerify();
             }},
            {"pad-right-mark",
             [&] {
                 flow.pad().showParentVerify();
                 for (int d : {3, 8, 1, 5, 4, 6}) flow.pad().onNumberButtonClicked(d);
                 wait(0.3);
             },
             [&] { wait(1.3); }},
            {"loading", [&] { flow.loading().showLoading(); }, [&] { flow.loading().hideLoading(); }},
        };
        for (const Dialog& d : dialogs) {
            SCOPED_TRACE(d.name);
            d.show();
            frame();
            // The panel, and everything else the dialog shows (its dim layer aside).
            stage::Node* panel = nullptr;
            std::vector<stage::Node*> inside;
            for (stage::Node* child : menu->getChildren()) {
                // What lies below z order 5 counts as the menu's own picture, not as part of a
                // dialog.
                if (!child->isVisible() || child->getLocalZOrder() < 5) continue;
                auto* sprite = dynamic_cast<stage::Sprite*>(child);
                if (sprite != nullptr && sprite->getFileName() == DialogParts::kDimPicture) continue;
                if (sprite != nullptr && sprite->getFileName() == DialogParts::kPanelPicture) {
                    EXPECT_EQ(panel, nullptr) << "two panels";
                    panel = child;
                    continue;
                }
                inside.push_back(child);
            }
            if (std::string(d.name) == "loading") {
                ASSERT_EQ(inside.size(), 1u);
                EXPECT_EQ(panel, nullptr);
            } else {
                ASSERT_NE(panel, nullptr);
                // Keeps the loop below from passing on a dialog that shows next to nothing.
                EXPECT_GE(inside.size(), 3u);
                const stage::Rect p = worldBox(panel);
                for (stage::Node* n : inside) {
                    const stage::Rect b = worldBox(n);
                    const std::string what = std::string(n->kind()) + " at " + std::to_string(int(b.origin.x)) + "," +
                                             std::to_string(int(b.origin.y));
                    // One unit of slack on each side absorbs rounding.
                    EXPECT_GE(b.getMinX(), p.getMinX() - 1) << what;
                    EXPECT_LE(b.getMaxX(), p.getMaxX() + 1) << what;
                    EXPECT_GE(b.getMinY(), p.getMinY() - 1) << what;
                    EXPECT_LE(b.getMaxY(), p.getMaxY() + 1) << what;
                    // A text that wraps inside its dimensions stays inside them.
                    if (auto* label = dynamic_cast<stage::Label*>(n);
                        label != nullptr && label->getDimensions().height > 0) {
                        // Glyph positions and dimensions are both the label's own, so no
                        // conversion to the scene is needed.
                        for (const auto& g : label->getGlyphs()) {
                            EXPECT_LE(g.x + g.advance, label->getDimensions().width + 1) << what;
                        }
                    }
                }
            }
            renderer->render(stage::Director::instance().getRunningScene());
            // Gives names such as 800x480-age.png, so the two window sizes don't overwrite each
            // other.
            EXPECT_TRUE(renderer->saveScreenshot(shotPath(size + "-" + d.name)));
            d.hide();
            frame();
        }
    }
}

}  // namespace
}  // namespace consenttest
