// The decode pipeline: one packet read and one decoded per step, the
// pending list in presentation order across streams, the seek core and the
// audio feed the sound output pulls.
#include <cstring>
#include <new>

#include "engine/base/saturating.h"
#include "engine/player/morva_player.h"

namespace {

BOOL HasValidTimes(const MediaPacket* packet) { return packet->start < packet->end ? TRUE : FALSE; }

// Rounded down to a multiple of 256 units of 100 ns.
LONGLONG ClearLowBits(LONGLONG time) { return time & ~static_cast<LONGLONG>(0xFF); }

// The next entry, one packet's duration later: a picture beyond those the
// stream's packets number.
PictureLabel FollowingLabel(const PictureLabel& label) {
  const LONGLONG duration = label.end > label.start ? SaturatingDifference(label.end, label.start) : 0;
  PictureLabel next = label;
  next.entry = SaturatingSum(label.entry, 1);
  next.start = SaturatingSum(label.start, duration);
  next.end = SaturatingSum(label.end, duration);
  return next;
}

}  // namespace

StreamContext* CMorvaPlayer::FindStream(int stream) const {
  for (int i = 0; i < contextCount_; ++i) {
    if (contexts_[i]->streamNumber == stream) return contexts_[i];
  }
  return nullptr;
}

BOOL CMorvaPlayer::HasPacketRoom(const StreamContext* context) const {
  if (endOfData_) return FALSE;
  if (context != nullptr) return context->pendingCount < context->pendingLimit ? TRUE : FALSE;
  for (int i = 0; i < contextCount_; ++i) {
    if (!HasPacketRoom(contexts_[i])) return FALSE;
  }
  return TRUE;
}

// A stream whose packets lie far behind another's in the file must not
// hold up reading: while it has none pending, reading goes past the other
// streams' limits until the pending packets hold kPendingByteLimit.
bool CMorvaPlayer::MayRead() const {
  if (endOfData_) return false;
  if (HasPacketRoom(nullptr)) return true;
  if (pendingBytes_ >= kPendingByteLimit) return false;
  for (int i = 0; i < contextCount_; ++i) {
    if (contexts_[i]->active && contexts_[i]->pendingCount < 1) return true;
  }
  return false;
}

// Decoding waits for every stream only while reading can bring their packets.
bool CMorvaPlayer::MayDecode() const {
  return !pending_.Empty() && (IsReadyToDecode() || !MayRead());
}

BOOL CMorvaPlayer::IsReadyToDecode() const {
  if (pending_.Empty()) return FALSE;
  for (int i = 0; i < contextCount_; ++i) {
    if (contexts_[i]->active && contexts_[i]->pendingCount < 1) return FALSE;
  }
  return TRUE;
}

// Each stream keeps its read order; a packet of another stream lands behind
// the nearest packet, counted from the tail, that starts no later than it.
HRESULT CMorvaPlayer::QueuePacket(MediaPacket* packet) {
  StreamContext* context = packet->owner;
  if (context == nullptr) {
    DeleteSampleRecord(packet);
    return E_FAIL;
  }
  if (!context->active) {
    DeleteSampleRecord(packet);
    return S_OK;
  }
  auto* after = pending_.Tail();
  for (; after != nullptr; after = after->previous) {
    const MediaPacket* queued = after->record;
    if (queued->stream == packet->stream) break;
    if (HasValidTimes(queued) && HasValidTimes(packet) && queued->start <= packet->start) break;
  }
  if (!pending_.InsertAfter(after, packet)) {
    DeleteSampleRecord(packet);
    return E_OUTOFMEMORY;
  }
  ++context->pendingCount;
  pendingBytes_ += packet->size;
  return S_OK;
}

HRESULT CMorvaPlayer::TakeNextPacket(MediaPacket** slot) {
  if (slot == nullptr) return E_POINTER;
  MediaPacket* packet = pending_.PopFront();
  if (packet == nullptr) return E_FAIL;
  MoveSampleRecord(slot, packet);
  StreamContext* context = packet->owner;
  --context->pendingCount;
  pendingBytes_ -= packet->size;
  if (packet->last) context->active = FALSE;
  return S_OK;
}

HRESULT CMorvaPlayer::ReadOnePacket() {
  auto* packet = new (std::nothrow) MediaPacket{};
  if (packet == nullptr) return E_OUTOFMEMORY;
  if (FAILED(demuxer_->ReadPacket(packet))) {
    DeleteSampleRecord(packet);
    return E_FAIL;
  }
  if (packet->stream == -1) {
    endOfData_ = TRUE;
    DeleteSampleRecord(packet);
    return S_OK;
  }
  packet->owner = FindStream(packet->stream);
  // Not a failure of the step: a stream without a context is skipped, and an unqueued packet is freed, one chunk lost.
  QueuePacket(packet);
  return S_OK;
}

// The head packet's queue may be full: a video queue grows to 30 once while
// another stream starves; an audio queue's limit drops to 30 likewise.
bool CMorvaPlayer::DecodedRoomFor(StreamContext* head) {
  if (head->QueuedCount() < head->decodedLimit) return true;
  if (head->decodedLimit == kRaisedDecodedLimit) return false;
  for (int i = 0; i < contextCount_; ++i) {
    if (contexts_[i]->QueueEmpty()) {
      head->decodedLimit = kRaisedDecodedLimit;
      return true;
    }
  }
  return false;
}

int CMorvaPlayer::DecodePacket(StreamContext* context, const MediaPacket* packet, bool shown, BYTE** block) {
  if (!shown) {
    context->decoder->DecodeUnshown(packet->data, packet->size);
    return 0;
  }
  int size = packet->size;
  return context->decoder->Decode(packet->data, &size, block);
}

// The entry, times and flags of the picture that decoding `packet` hands
// out: the packet's own, or, for a wrapper whose pictures trail their
// packets by one (MPEG-1), those of the stream's packet before it. With B
// pictures too that is display order: decoded I0 P3 B1 B2 P6, packet P3
// hands out I0, B1 B1, B2 B2, P6 P3. Every packet of the stream counts,
// also one decoded unshown, left undecoded or lost. The first packet after
// a seek (which restarts the decoder) hands out nothing to show: false then.
bool CMorvaPlayer::LabelPicture(StreamContext* context, const MediaPacket& packet, PictureLabel* label) {
  const PictureLabel own{packet.entry, packet.start, packet.end, packet.key, packet.last};
  IMorvaDecproc* decoder = context->decoder;
  if (decoder == nullptr || decoder->PictureDelay() == 0) {
    *label = own;
    return true;
  }
  const bool labelled = context->hasPreviousLabel;
  *label = context->previousLabel;
  context->previousLabel = own;
  context->hasPreviousLabel = true;
  return labelled;
}

// A decoded block goes to its stream's queue with times relative to the
// seek point, rounded down to a multiple of 256; one that ends at or
// before the seek point is dropped, one that starts before it starts at 0.
HRESULT CMorvaPlayer::QueueBlock(StreamContext* context, int stream, const PictureLabel& label, BYTE* block,
                                 int bytes) {
  const LONGLONG start = ClearLowBits(SaturatingDifference(label.start, seekBase_));
  const LONGLONG end = ClearLowBits(SaturatingDifference(label.end, seekBase_));
  if (end <= 0) {
    context->FreeBlock(block, bytes);
    return S_OK;
  }
  auto* frame = new (std::nothrow)
      DecodedFrame{stream, label.entry, start < 0 ? 0 : start, end, bytes, block, label.key, label.last};
  if (frame == nullptr) {
    context->FreeBlock(block, bytes);
    return E_OUTOFMEMORY;
  }
  return context->PushFrame(frame);
}

// A stream that drains and has room for a picture, else null.
StreamContext* CMorvaPlayer::DrainingContext() {
  for (int i = 0; i < contextCount_; ++i) {
    if (contexts_[i]->draining && DecodedRoomFor(contexts_[i])) return contexts_[i];
  }
  return nullptr;
}

// After the stream's last packet, a wrapper that holds pictures back hands
// them out one a step until it gives none (a packet may have held several).
// The first carries the last packet's entry and times, each further one the
// next entry one packet later, as the numbering would go on. Each may be
// the last, so each is marked so; the stream ends once the drain is over.
HRESULT CMorvaPlayer::DrainHeldPicture(StreamContext* context) {
  int size = 0;
  BYTE* block = nullptr;
  const int bytes = context->decoder->Decode(nullptr, &size, &block);
  if (bytes <= 0) {
    context->FreeBlock(block, 0);
    context->draining = false;
    return S_OK;
  }
  const PictureLabel label = context->previousLabel;
  context->previousLabel = FollowingLabel(label);
  return QueueBlock(context, context->streamNumber, label, block, bytes);
}

// A packet whose picture ends before the seek point is decoded only for the
// pictures after it.
HRESULT CMorvaPlayer::DecodeHeadPacket() {
  MediaPacket* packet = nullptr;
  if (FAILED(TakeNextPacket(&packet))) return E_FAIL;
  StreamContext* context = packet->owner;
  PictureLabel label{};
  const bool labelled = LabelPicture(context, *packet, &label);
  const LONGLONG end = ClearLowBits(SaturatingDifference(label.end, seekBase_));
  HRESULT result = S_OK;
  // A packet without data is a chunk the file lost.
  if (context->decoder != nullptr && packet->data != nullptr) {
    BYTE* block = nullptr;
    const int bytes = DecodePacket(context, packet, labelled && end > 0, &block);
    if (block != nullptr && bytes <= 0) {
      context->FreeBlock(block, 0);
    } else if (block != nullptr) {
      result = QueueBlock(context, packet->stream, label, block, bytes);
    }
  }
  if (packet->last) context->draining = context->decoder != nullptr && context->decoder->PictureDelay() > 0;
  DeleteSampleRecord(packet);
  return result;
}

// Once nothing is left to read or decode, a stream whose queue is empty has
// ended; the movie ends when every stream has and the sound has been heard.
void CMorvaPlayer::EndIfPlayedOut() {
  if (!pending_.Empty()) return;
  for (int i = 0; i < contextCount_; ++i) contexts_[i]->EndIfDrained();
  bool allEnded = true;
  for (int i = 0; i < contextCount_ && allEnded; ++i) allEnded = !contexts_[i]->draining && contexts_[i]->Ended();
  if (allEnded && SoundPlayedOut()) SetStatus(MORVA_STATUS_ENDED);
}

// The output's clock has passed the end of the last sound queued.
bool CMorvaPlayer::SoundPlayedOut() {
  if (audioIndex_ < 0 || sound_ == nullptr) return true;
  LONGLONG clock = 0;
  sound_->GetTime(&clock);
  return clock >= contexts_[audioIndex_]->queuedEnd;
}

int CMorvaPlayer::Step() {
  if (demuxer_ == nullptr) return 1;
  if (endOfData_) EndIfPlayedOut();
  bool read = false;
  if (MayRead()) {
    const HRESULT result = ReadOnePacket();
    if (FAILED(result)) return result;
    read = true;
  }
  const int idle = read ? 0 : 1;
  // Held pictures come before the packets after the stream's last one.
  StreamContext* draining = DrainingContext();
  const bool decode = MayDecode() && DecodedRoomFor(pending_.Head()->record->owner);
  if (read || draining != nullptr || decode) EndStepFailure();
  if (draining != nullptr) {
    const HRESULT drained = DrainHeldPicture(draining);
    return FAILED(drained) ? drained : 0;
  }
  if (!decode) return idle;
  const HRESULT decoded = DecodeHeadPacket();
  return FAILED(decoded) ? decoded : 0;
}

// ---- Seeking --------------------------------------------------------------

void CMorvaPlayer::EmptyAudioCursor() {
  MoveSampleRecord<DecodedFrame>(&cursorBlock_, nullptr);
  cursorRead_ = nullptr;
  cursorBytes_ = 0;
}

void CMorvaPlayer::FreePendingPackets() {
  for (int i = 0; i < contextCount_; ++i) contexts_[i]->pendingCount = 0;
  pending_.Clear();
  pendingBytes_ = 0;
}

bool CMorvaPlayer::CanSeek(LONG mode) const {
  return mode != MORVA_SEEK_FRAME || (info_.frameCount >= 1 && info_.rate != 0);
}

HRESULT CMorvaPlayer::SeekTo(LONGLONG position, LONG mode) {
  if (!CanSeek(mode)) return E_FAIL;
  endOfData_ = FALSE;
  {
    XAutoLock guard(this);
    if (mode == MORVA_SEEK_TIME) {
      position = position < 0 ? 0 : (position > info_.duration ? info_.duration : position);
      seekBase_ = position;
    } else if (mode == MORVA_SEEK_FRAME) {
      position = position < 0 ? 0 : (position > info_.frameCount - 1 ? info_.frameCount - 1 : position);
      // A file's scale and rate can take the base past any time there is.
      seekBase_ = SaturateToInt64(((static_cast<double>(position) * 10000000.0) * info_.scale) / info_.rate);
    }
    for (int i = 0; i < contextCount_; ++i) {
      contexts_[i]->Flush();
      contexts_[i]->active = TRUE;
    }
  }
  // Nothing the decoders held before the seek may be shown after it.
  for (int i = 0; i < contextCount_; ++i) contexts_[i]->RestartDecoder();
  FreePendingPackets();
  EmptyAudioCursor();
  return demuxer_->Seek(position, mode == MORVA_SEEK_FRAME ? TRUE : FALSE);
}

// ---- The audio feed (the sound output's thread) ---------------------------

int CMorvaPlayer::FillAudio(BYTE* buffer, int frames) {
  if (audioIndex_ < 0 || info_.audioChannels == 0 || buffer == nullptr || frames <= 0) return 0;
  StreamContext* audio = contexts_[audioIndex_];
  // The file's channel count times the host's frame count may pass 2^31.
  const LONGLONG bytesPerFrame = static_cast<LONGLONG>(info_.audioChannels) * 2;
  LONGLONG wanted = frames * bytesPerFrame;
  if (cursorBytes_ == 0 && audio->Ended()) {
    std::memset(buffer, 0, static_cast<std::size_t>(wanted));
    return frames;
  }
  LONGLONG delivered = 0;
  while (wanted > 0) {
    if (cursorBytes_ == 0) {
      if (FAILED(audio->PopFrame(&cursorBlock_))) break;
      cursorRead_ = cursorBlock_->data;
      cursorBytes_ = cursorBlock_->size;
    }
    const int taken = wanted < cursorBytes_ ? static_cast<int>(wanted) : cursorBytes_;
    std::memcpy(buffer + delivered, cursorRead_, static_cast<std::size_t>(taken));
    cursorRead_ += taken;
    cursorBytes_ -= taken;
    delivered += taken;
    wanted -= taken;
  }
  if (cursorBytes_ == 0) cursorRead_ = nullptr;
  return static_cast<int>(delivered / bytesPerFrame);
}
