// The bonus sprites: those on the road under BonusDummy, in the order they came, and the
// spares taken off it that serve as the next ones.
#include <cstddef>
#include <memory>

#include "core/state/pools.h"

namespace brumvik {

void TBonusPool::Reserve(size_t most) {
  group_->ReserveChildren(most);
  live_.reserve(most);
  spares_.reserve(most);
  while (spares_.size() < most) spares_.push_back(std::make_unique<TBonus>());
}

TBonus& TBonusPool::Add() {
  std::unique_ptr<TBonus> bonus;
  if (spares_.empty()) {
    bonus = std::make_unique<TBonus>();
  } else {
    bonus = std::move(spares_.back());
    spares_.pop_back();
    // The rest is set by whoever places it.
    bonus->visible = true;
    bonus->rotation = 0;
  }
  TBonus* added = group_->Add(std::move(bonus));
  live_.push_back(added);
  return *added;
}

void TBonusPool::Remove(size_t i) {
  TBonus* bonus = live_[i];
  live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(i));
  std::unique_ptr<platform::Node> node = group_->DetachChild(bonus);
  spares_.emplace_back(static_cast<TBonus*>(node.release()));
}

void TBonusPool::RemoveAll() {
  for (size_t i = live_.size(); i-- > 0;) Remove(i);
}

}  // namespace brumvik
