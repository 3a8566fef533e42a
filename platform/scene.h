// The scene graph: groups, textured sprites and text lines in screen space.
//
// Positions are viewport pixels, origin top-left, x right, y down. A sprite's position is its
// centre and width/height its full size; a text's position is its anchor. Nodes are drawn
// depth-first in tree order (parent before children, siblings in order), so later nodes cover
// earlier ones. A hidden node hides its whole subtree.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Vec2 {
  float x = 0;
  float y = 0;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
};

enum class NodeKind { Group, Sprite, Text };
enum class Align { Left, Center, Right };
enum class Layout { Top, Center, Bottom };

struct Material;

class Node {
 public:
  Node(NodeKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  NodeKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }

  Node* parent() const { return parent_; }
  size_t child_count() const { return children_.size(); }
  Node* child(size_t i) const { return children_[i].get(); }
  // The direct child with exactly this name, or nullptr.
  Node* FindChild(std::string_view name) const;

  // Appends a node as the last child and returns it.
  template <class T>
  T* Add(std::unique_ptr<T> node) {
    T* raw = node.get();
    AddChild(std::move(node));
    return raw;
  }
  void AddChild(std::unique_ptr<Node> node);
  // Removes and destroys a direct child; false when it is not a child of this node.
  bool DestroyChild(Node* node);
  // Removes a direct child and hands it back, so its memory can serve again; null when it is
  // not a child of this node.
  std::unique_ptr<Node> DetachChild(Node* node);
  // Room for this many children without allocating.
  void ReserveChildren(size_t count) { children_.reserve(count); }

  // True when this node and every ancestor is visible.
  bool IsShown() const;

  bool visible = true;
  Vec2 position;

 private:
  NodeKind kind_;
  std::string name_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
};

class Group : public Node {
 public:
  explicit Group(std::string name) : Node(NodeKind::Group, std::move(name)) {}
};

class Sprite : public Node {
 public:
  explicit Sprite(std::string name) : Node(NodeKind::Sprite, std::move(name)) {}

  float width = 16;
  float height = 16;
  // Degrees, positive turns counter-clockwise on screen.
  float rotation = 0;
  // The picture stretched over the rectangle; nullptr draws nothing.
  const Material* material = nullptr;
};

class Text : public Node {
 public:
  explicit Text(std::string name) : Node(NodeKind::Text, std::move(name)) {}

  // UTF-8. Lines break at LF, CR, CR LF or LF CR.
  std::string text;
  float scale_x = 1;
  float scale_y = 1;
  Align alignment = Align::Left;
  Layout layout = Layout::Top;
  Color color;
};

}  // namespace platform
