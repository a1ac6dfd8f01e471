#include "core/video/overlay_list.h"

OverlayEntry* OverlayList::FindPredecessor(int id, bool& duplicate) const {
  duplicate = false;
  for (OverlayEntry* entry = tail_; entry != nullptr; entry = entry->previous) {
    if (entry->id == id) {
      duplicate = true;
      return nullptr;
    }
    if (entry->id < id) return entry;
  }
  return nullptr;
}

bool OverlayList::Contains(int id) const {
  bool duplicate = false;
  FindPredecessor(id, duplicate);
  return duplicate;
}

bool OverlayList::Insert(OverlayEntry* entry) {
  bool duplicate = false;
  OverlayEntry* predecessor = FindPredecessor(entry->id, duplicate);
  if (duplicate) return false;
  OverlayEntry* successor = predecessor != nullptr ? predecessor->next : head_;
  entry->previous = predecessor;
  entry->next = successor;
  (predecessor != nullptr ? predecessor->next : head_) = entry;
  (successor != nullptr ? successor->previous : tail_) = entry;
  return true;
}

bool OverlayList::Remove(int id) {
  for (OverlayEntry* entry = tail_; entry != nullptr; entry = entry->previous) {
    if (entry->id != id) continue;
    Unlink(entry);
    return true;
  }
  return false;
}

void OverlayList::RemoveAll() {
  while (head_ != nullptr) Unlink(head_);
}

void OverlayList::Unlink(OverlayEntry* entry) {
  (entry->previous != nullptr ? entry->previous->next : head_) = entry->next;
  (entry->next != nullptr ? entry->next->previous : tail_) = entry->previous;
  FreeOverlay(entry);
}
