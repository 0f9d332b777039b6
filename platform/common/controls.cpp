// The item lists' bookkeeping, the same on both backends: each keeps the
// items and the item height here and shows them in ItemsChanged and
// ItemHeightChanged.
#include "platform/controls.h"

TCustomItemList::~TCustomItemList() = default;

int TCustomItemList::Count() const { return int(items_.size()); }

std::string TCustomItemList::Items(int index) const {
  return index >= 0 && index < Count() ? items_[std::size_t(index)] : std::string();
}

void TCustomItemList::SetItems(const std::vector<std::string>& items) {
  SettingScope quiet(this);
  items_ = items;
  ItemsChanged();
}

void TCustomItemList::SetItemHeight(int height) {
  if (height < 1 || height == itemHeight_) return;
  itemHeight_ = height;
  ItemHeightChanged();
}

TCanvas& TCustomItemList::Canvas() { return *canvas_; }
