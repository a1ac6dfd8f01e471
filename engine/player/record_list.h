// A doubly linked list of owned records (packets or decoded blocks) whose
// nodes come from the nothrow allocator, so that queueing never throws.
#pragma once

#include <new>

#include "platform/memory.h"

// Frees a record and its 32-byte-aligned data block; null is allowed.
template <class Record>
void DeleteSampleRecord(Record* record) {
  if (record == nullptr) return;
  _aligned_free(record->data);
  delete record;
}

// Moves `record` into an owning slot, freeing what the slot held.
template <class Record>
void MoveSampleRecord(Record** slot, Record* record) {
  if (*slot != record) DeleteSampleRecord(*slot);
  *slot = record;
}

template <class Record>
class RecordList {
 public:
  struct Node {
    Record* record;
    Node* previous;
    Node* next;
  };

  RecordList() = default;
  ~RecordList() { Clear(); }
  RecordList(const RecordList&) = delete;
  RecordList& operator=(const RecordList&) = delete;

  bool Empty() const { return head_ == nullptr; }
  int Size() const { return size_; }
  Node* Head() const { return head_; }
  Node* Tail() const { return tail_; }

  // Inserts after `after`, or at the head when `after` is null. Takes the
  // record on success; false (the caller keeps it) when no node can be had.
  bool InsertAfter(Node* after, Record* record) {
    Node* node = new (std::nothrow) Node{record, after, nullptr};
    if (node == nullptr) return false;
    node->next = after != nullptr ? after->next : head_;
    if (node->next != nullptr) {
      node->next->previous = node;
    } else {
      tail_ = node;
    }
    if (after != nullptr) {
      after->next = node;
    } else {
      head_ = node;
    }
    ++size_;
    return true;
  }

  bool PushBack(Record* record) { return InsertAfter(tail_, record); }

  // The head record, now owned by the caller; null when empty.
  Record* PopFront() {
    Node* node = head_;
    if (node == nullptr) return nullptr;
    head_ = node->next;
    if (head_ != nullptr) {
      head_->previous = nullptr;
    } else {
      tail_ = nullptr;
    }
    --size_;
    Record* record = node->record;
    delete node;
    return record;
  }

  // Frees every record.
  void Clear() {
    while (!Empty()) DeleteSampleRecord(PopFront());
  }

 private:
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int size_ = 0;
};
