// The player's destruction: the worker has ended before anything of the
// player is released.
#include <atomic>
#include <chrono>
#include <thread>

#include "direct_player.h"
#include "player_fixture.h"

namespace {

std::atomic<LONG> liveWhenTheWorkerEnded{-1};

// Runs as the worker thread ends. It gives a destruction that went on
// without waiting for the worker the time to release the player's parts,
// then records whether the player still counts as a live object.
struct WorkerEndWatch {
  ~WorkerEndWatch() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    liveWhenTheWorkerEnded = XBaseObject::LiveObjectCount();
  }
};

// A host sound output whose Close, which the worker makes when it quits,
// sets the watch on the worker thread.
class WatchingSound final : public IMorvaVideoSound {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Open(int, int, IMorvaVideoSoundCB*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close() override {
    thread_local WorkerEndWatch watch;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Start() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Pause(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetTime(LONGLONG* time) override {
    *time = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetVolume(int) override { return S_OK; }
};

TEST_F(PlayerTest, TheWorkerEndsBeforeThePlayerIsTakenApart) {
  ScriptMovie(3, false);
  SetDemuxerScript(script_);
  WatchingSound sound;
  OpenDirectPlayer(&sound)->Release();
  EXPECT_EQ(liveWhenTheWorkerEnded, liveAtStart_ + 1);  // the player alone: the quit closed the rest
}

}  // namespace
