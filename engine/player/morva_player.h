// The engine behind the library object: it owns the worker thread, runs
// every state-changing command on it and, between commands, one step of
// the decode pipeline at a time. Queries and frame delivery run on host
// threads under the player lock; the sound output pulls PCM on its own.
//
// Lock order: the player lock before a stream lock, the sound output's
// lock and the queue of posted commands; the sound output's lock before the
// audio stream's lock; a stream's free-list lock last of all.
#pragma once

#include "core/video/color_converter_interface.h"
#include "engine/avi/morva_demuxer.h"
#include "engine/base/x_crit_sec.h"
#include "engine/base/x_thread.h"
#include "engine/base/x_unknown.h"
#include "engine/command_requests.h"
#include "engine/player/morva_player_interface.h"
#include "engine/player/stream_context.h"

class CMorvaPlayer final : public IMorvaPlayer,
                           public IMorvaVideoSoundCB,
                           public XThread,
                           private XUnknown,
                           private XCritSec {
 public:
  static constexpr int kVideoPendingLimit = 10;
  static constexpr int kAudioPendingLimit = 100;
  static constexpr int kVideoDecodedLimit = 10;
  static constexpr int kAudioDecodedLimit = 100;
  static constexpr int kRaisedDecodedLimit = 30;
  // What the pending packets may hold while reading goes past a stream's
  // pending limit for a stream that has none pending.
  static constexpr LONGLONG kPendingByteLimit = 32 << 20;

  CMorvaPlayer();
  ~CMorvaPlayer() override;

  // IMorvaPlayer and IMorvaVideoSoundCB forward their trio to XUnknown.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE SendCommand(LONG command, UINT_PTR p1, UINT_PTR p2) override;
  HRESULT STDMETHODCALLTYPE PostCommand(LONG command, UINT_PTR p1, UINT_PTR p2) override;
  HRESULT STDMETHODCALLTYPE GetStatus(LONG* status) override;
  HRESULT STDMETHODCALLTYPE GetVideoInfo(VideoInfo* info) override;
  BOOL STDMETHODCALLTYPE IsNextFrame() override;
  HRESULT STDMETHODCALLTYPE GetFrame(FrameRequest* request, BOOL skipLate) override;
  HRESULT STDMETHODCALLTYPE SetVolume(int volume) override;

  int STDMETHODCALLTYPE FillAudio(BYTE* buffer, int frames) override;

  HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override;

 private:
  DWORD ThreadProc(UINT_PTR parameter) override;
  // 0 when it ran a command, 1 when none came.
  int ProcessCommands(DWORD milliseconds);
  // Runs a synchronous command, frees its request and returns its reply.
  HRESULT RunSentCommand(LONG command, UINT_PTR p1);
  HRESULT RunCommand(LONG command, UINT_PTR p1);
  // Frees a posted command's request once it ran or was dropped.
  void EndPostedCommand(const XThreadCommand& command);

  HRESULT OnOpen(const OpenRequest* request);
  HRESULT OnPlay();
  HRESULT OnStop();
  HRESULT OnSeek(const SeekRequest* request);
  HRESULT OnPause(BOOL pause);
  HRESULT OnClose();
  HRESULT RenewDecoders();
  void SetStatus(LONG status);
  LONG Status();
  // What GetStatus reports; the caller holds the player lock.
  LONG ReportedStatus() const;
  void FailStep();
  void EndStepFailure();
  bool IsOpenForPlayback();

  HRESULT OpenStreams(int* videoIndex, int* audioIndex);
  HRESULT OpenSound(IMorvaVideoSound* hostSound, const VideoInfo& info, IMorvaVideoSound** opened);
  HRESULT FailOpen(HRESULT result);

  // The pipeline (worker thread only, apart from the locked queues).
  int Step();
  HRESULT ReadOnePacket();
  HRESULT DecodeHeadPacket();
  bool LabelPicture(StreamContext* context, const MediaPacket& packet, PictureLabel* label);
  HRESULT QueueBlock(StreamContext* context, int stream, const PictureLabel& label, BYTE* block, int bytes);
  StreamContext* DrainingContext();
  HRESULT DrainHeldPicture(StreamContext* context);
  int DecodePacket(StreamContext* context, const MediaPacket* packet, bool shown, BYTE** block);
  HRESULT QueuePacket(MediaPacket* packet);
  HRESULT TakeNextPacket(MediaPacket** slot);
  StreamContext* FindStream(int stream) const;
  BOOL HasPacketRoom(const StreamContext* context) const;
  BOOL IsReadyToDecode() const;
  bool MayRead() const;
  bool MayDecode() const;
  void EndIfPlayedOut();
  bool SoundPlayedOut();
  bool CanSeek(LONG mode) const;
  bool DecodedRoomFor(StreamContext* head);
  HRESULT SeekTo(LONGLONG position, LONG mode);
  void EmptyAudioCursor();
  void FreePendingPackets();
  void FreePostedRequests();

  StreamContext* VideoContext() const;
  HRESULT TakeFrameForRequest(BOOL skipLate, DecodedFrame** frame);
  HRESULT PrepareConverter(LONG hostFormat);

  IMorvaDemuxer* demuxer_ = nullptr;
  IMorvaVideoSound* sound_ = nullptr;
  BOOL alive_ = TRUE;
  LONG status_ = MORVA_STATUS_CLOSED;
  LONG statusBeforeError_ = MORVA_STATUS_CLOSED;
  // Posted opens accepted and not yet run or dropped (player lock).
  int waitingOpens_ = 0;
  VideoInfo info_{};
  LONGLONG seekBase_ = 0;
  BOOL endOfData_ = FALSE;
  RecordList<MediaPacket> pending_;
  LONGLONG pendingBytes_ = 0;
  StreamContext** contexts_ = nullptr;
  int contextCount_ = 0;
  int videoIndex_ = -1;
  int audioIndex_ = -1;
  DecodedFrame* cursorBlock_ = nullptr;
  const BYTE* cursorRead_ = nullptr;
  int cursorBytes_ = 0;
  IColorConverter* converter_ = nullptr;
  LONG lastHostFormat_ = 0;
  LONG bytesPerPixel_ = 1;
};
