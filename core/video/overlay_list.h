// The overlays of one mixer: owned entries doubly linked in ascending id
// order, ids unique. Unlinking an entry frees it.
#pragma once

#include "core/video/overlay_entry.h"

class OverlayList {
 public:
  OverlayList() = default;
  ~OverlayList() { RemoveAll(); }
  OverlayList(const OverlayList&) = delete;
  OverlayList& operator=(const OverlayList&) = delete;

  // Links `entry` into id order and takes it over. False, with the list and
  // `entry` untouched, when its id is already present.
  bool Insert(OverlayEntry* entry);
  // False when no entry has the id.
  bool Remove(int id);
  void RemoveAll();
  bool Contains(int id) const;

  const OverlayEntry* Head() const { return head_; }

 private:
  // The entry with the highest id below `id`, searching from the tail; null
  // when there is none. `duplicate` tells whether `id` itself was met first.
  OverlayEntry* FindPredecessor(int id, bool& duplicate) const;
  void Unlink(OverlayEntry* entry);

  OverlayEntry* head_ = nullptr;
  OverlayEntry* tail_ = nullptr;
};
