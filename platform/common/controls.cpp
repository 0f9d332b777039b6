// The item lists' bookkeeping, the same on both backends: each keeps the
// items and the item height here and shows them in ItemsChanged and
// ItemHeightChanged; and what backend/controlparts.h gives both.
#include "platform/controls.h"

#include "platform/backend/controlparts.h"

void Raise(const TNotifyEvent& event, TObject* sender) {
  if (!event) return;
  try {
    event(sender);
  } catch (...) {
  }
}

std::string WithoutAccelerator(const std::string& caption) {
  std::string text;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    text += caption[i];
  }
  return text;
}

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
