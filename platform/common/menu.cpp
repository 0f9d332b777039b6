/*
 * Builds a tree of menu items in which each item owns those added to it, and hands clicks to their
 * handlers.
 */
#include "platform/menu.h"

TMenuItem* TMenuItem::Add(std::unique_ptr<TMenuItem> item) {
  items_.push_back(std::move(item));
  return items_.back().get();
}

TMenuItem* TMenuItem::Add(std::string caption, TNotifyEvent onClick, std::string name) {
  return Add(std::make_unique<TMenuItem>(std::move(caption), std::move(onClick), std::move(name)));
}

void TMenuItem::Click(TObject* sender) {
  // Without a sender, the item reports itself.
  if (OnClick) OnClick(sender ? sender : this);
}
