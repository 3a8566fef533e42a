/*
 * Checks the scene tree: groups own the nodes added to them, Add hands back a plain pointer for
 * further use, and a node is shown only while it and its ancestors are visible.
 */
#include "platform/scene.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Scene, SpriteDefaultsAndChildren) {
  Group root("root");
  auto* group = root.Add(std::make_unique<Group>("Bonuses"));
  auto* a = group->Add(std::make_unique<Sprite>("a"));
  auto* b = group->Add(std::make_unique<Sprite>("b"));
  EXPECT_EQ(a->width, 16);
  EXPECT_EQ(a->height, 16);
  EXPECT_EQ(a->position.x, 0);
  EXPECT_EQ(a->position.y, 0);
  EXPECT_EQ(a->parent(), group);
  EXPECT_EQ(group->FindChild("b"), b);
  EXPECT_EQ(root.FindChild("b"), nullptr) << "only direct children are searched";

  // The group owned a, so the pointer is not used after this; b moves from index 1 to 0.
  EXPECT_TRUE(group->DestroyChild(a));
  EXPECT_FALSE(group->DestroyChild(&root)) << "not a child of the group";
  ASSERT_EQ(group->child_count(), 1u);
  EXPECT_EQ(group->child(0), b);
}

TEST(Scene, HiddenAncestorHidesSubtree) {
  Group root("root");
  auto* screen = root.Add(std::make_unique<Group>("Screen"));
  auto* sprite = screen->Add(std::make_unique<Sprite>("s"));
  EXPECT_TRUE(sprite->IsShown());
  screen->visible = false;
  EXPECT_FALSE(sprite->IsShown());
  // Hiding the ancestor leaves the sprite's own flag alone.
  EXPECT_TRUE(sprite->visible);
  screen->visible = true;
  sprite->visible = false;
  EXPECT_FALSE(sprite->IsShown());
}

}  // namespace
}  // namespace platform
