/*
 * Keeps both directions of the tree in step: a parent owns its children, and each child's plain
 * parent_ pointer is set by AddChild and cleared by DetachChild. Lookups scan direct children
 * only.
 */
#include "platform/scene.h"

#include <algorithm>

namespace platform {

Node* Node::FindChild(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
  }
  return nullptr;
}

void Node::AddChild(std::unique_ptr<Node> node) {
  node->parent_ = this;
  children_.push_back(std::move(node));
}

bool Node::DestroyChild(Node* node) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [node](const auto& c) { return c.get() == node; });
  if (it == children_.end()) return false;
  // Destroys the node's whole subtree too, so pointers into it dangle afterwards.
  children_.erase(it);
  return true;
}

std::unique_ptr<Node> Node::DetachChild(Node* node) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [node](const auto& c) { return c.get() == node; });
  if (it == children_.end()) return nullptr;
  // Ownership moves out first, or erase would destroy the node.
  std::unique_ptr<Node> detached = std::move(*it);
  children_.erase(it);
  detached->parent_ = nullptr;
  return detached;
}

bool Node::IsShown() const {
  for (const Node* n = this; n; n = n->parent_) {
    if (!n->visible) return false;
  }
  return true;
}

}  // namespace platform
