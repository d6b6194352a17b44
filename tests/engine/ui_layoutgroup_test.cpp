// Layout groups line up their active children: a grid fills rows from the top left, a column
// stacks from the top; hidden children leave no gap and children made later join the next frame.
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/ui/Ui.h"
#include "support/AppFixture.h"
#include "ui_support.h"

using namespace eng;

namespace {

class UiLayoutGroup : public testsupport::AppTest {
protected:
    // A 1000 x 800 group centred on the screen: its top-left corner is at reference (40, 560).
    void load(const std::string& group, int children) {
        std::string kids;
        for (int i = 0; i < children; ++i)
            kids += std::string(i ? "," : "") + R"({"name":"E)" + std::to_string(i) +
                    R"(","components":[{"type":"RectTransform","sizeDelta":[150,80]}]})";
        app->scenes().LoadFromText(uitest::CanvasScene(
            R"({"name":"Group","components":[{"type":"RectTransform","sizeDelta":[1000,800]},)" +
            group + R"(],"children":[)" + kids + "]}"));
        frame();
    }
    Rect at(int i) {
        return FindObject("Canvas/Group/E" + std::to_string(i))
            ->GetComponent<RectTransform>()
            ->worldRect();
    }
};

TEST_F(UiLayoutGroup, AGridFillsRowsFromTheTopLeftAndHiddenEntriesLeaveNoGap) {
    load(R"({"type":"LayoutGroup","axis":"Grid","columns":3,"spacing":20,"cellSize":[200,100]})",
         5);
    // Rows of 3 cells 200 wide with 20 between: 640 wide, centred in 1000 (180 in).
    struct Case {
        int index;
        float x, y;
    };
    const Case cases[] = {{0, 40 + 180, 560},
                          {2, 40 + 180 + 440, 560},
                          {3, 40 + 180, 560 + 120},
                          {4, 40 + 180 + 220, 560 + 120}};
    for (const Case& c : cases) {
        Rect r = at(c.index);
        EXPECT_NEAR(r.x, c.x, 0.01f) << c.index;
        EXPECT_NEAR(r.y, c.y, 0.01f) << c.index;
        EXPECT_NEAR(r.w, 200, 0.01f) << "cells size their entries";
    }
    FindObject("Canvas/Group/E1")->SetActive(false);
    frame();
    EXPECT_NEAR(at(2).x, 40 + 180 + 220, 0.01f) << "moves up into the hidden entry's cell";

    Object* late =
        Instantiate(*FindObject("Canvas/Group/E0"), &FindObject("Canvas/Group")->transform());
    frame();
    Rect r = late->GetComponent<RectTransform>()->worldRect();
    EXPECT_NEAR(r.x, 40 + 180 + 220, 0.01f) << "a copy made later joins at the end (fifth shown)";
    EXPECT_NEAR(r.y, 560 + 120, 0.01f);
}

TEST_F(UiLayoutGroup, AColumnStacksFromTheTopWithSpacing) {
    load(R"({"type":"LayoutGroup","axis":"Vertical","spacing":10,"padding":[0,30]})", 3);
    for (int i = 0; i < 3; ++i) {
        Rect r = at(i);
        EXPECT_NEAR(r.y, 560 + 30 + i * 90, 0.01f) << i;
        EXPECT_NEAR(r.x, 540 - 75, 0.01f) << i;
        EXPECT_NEAR(r.h, 80, 0.01f) << "a column keeps each child's size";
    }
}

}  // namespace
