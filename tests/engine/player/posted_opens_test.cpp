// Posted opens: the status reads OPENING from the moment one is accepted
// until it has run; a close or a synchronous open drops those still waiting.
#include <thread>

#include "direct_player.h"
#include "player_fixture.h"

namespace {

LONG StatusOf(CMorvaPlayer* player) {
  LONG status = 99;
  player->GetStatus(&status);
  return status;
}

TEST_F(PlayerTest, APostedOpenReadsAsOpeningFromItsAcceptanceUntilItHasRun) {
  ScriptMovie(2, false);
  script_.holdOpen = true;
  ASSERT_EQ(OpenScript(TRUE), S_OK);
  EXPECT_EQ(Status(), MORVA_STATUS_OPENING);
  VideoInfo info{};
  info.width = 1;
  EXPECT_EQ(object_->GetVideoInfo(&info), MORVA_E_NOT_OPEN);
  WaitForHeldOpen();
  EXPECT_EQ(Status(), MORVA_STATUS_OPENING);
  ReleaseHeldOpen();
  EXPECT_TRUE(WaitFor([&] { return Status() == MORVA_STATUS_STOPPED; }));
}

// The first open is held on the worker; ten more wait behind it, and the
// one refused leaves no trace once they have all run.
TEST_F(PlayerTest, ARefusedPostChangesNothing) {
  ScriptMovie(2, false);
  script_.holdOpen = true;
  SetDemuxerScript(script_);
  auto* player = new CMorvaPlayer;
  player->AddRef();
  EXPECT_EQ(StatusOf(player), MORVA_STATUS_CLOSED);
  ASSERT_EQ(player->PostCommand(PLAYER_CMD_OPEN, NewOpenRequest(&reader_, &sound_), 0), S_OK);
  WaitForHeldOpen();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(player->PostCommand(PLAYER_CMD_OPEN, NewOpenRequest(&reader_, &sound_), 0), S_OK);
  }
  EXPECT_EQ(player->PostCommand(PLAYER_CMD_OPEN, NewOpenRequest(&reader_, &sound_), 0), E_FAIL);
  EXPECT_EQ(StatusOf(player), MORVA_STATUS_OPENING);
  ReleaseHeldOpen();
  EXPECT_TRUE(SettlesAt(DemuxerOpens, 11));
  EXPECT_EQ(StatusOf(player), MORVA_STATUS_STOPPED);
  player->Release();
}

// While the first open is held, a second one waits; the close (or open)
// sent meanwhile runs first once the worker is free and drops it.
TEST_F(PlayerTest, ACloseOrASynchronousOpenDropsThePostedOpensStillWaiting) {
  struct Case {
    const char* name;
    LONG command;
    LONG status;
    int opens;
  };
  const Case cases[] = {{"close", PLAYER_CMD_CLOSE, MORVA_STATUS_CLOSED, 1},
                        {"open", PLAYER_CMD_OPEN, MORVA_STATUS_STOPPED, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearScript();
    ResetFakes();
    ScriptMovie(2, false);
    script_.holdOpen = true;
    SetDemuxerScript(script_);
    auto* player = new CMorvaPlayer;
    player->AddRef();
    ASSERT_EQ(player->PostCommand(PLAYER_CMD_OPEN, NewOpenRequest(&reader_, &sound_), 0), S_OK);
    WaitForHeldOpen();
    ASSERT_EQ(player->PostCommand(PLAYER_CMD_OPEN, NewOpenRequest(&reader_, &sound_), 0), S_OK);
    const UINT_PTR request = c.command == PLAYER_CMD_OPEN ? NewOpenRequest(&reader_, &sound_) : 0;
    std::thread sender = SendFromAnotherThread([&] { EXPECT_EQ(player->SendCommand(c.command, request, 0), S_OK); });
    ReleaseHeldOpen();
    sender.join();
    EXPECT_EQ(StatusOf(player), c.status);
    EXPECT_TRUE(SettlesAt(DemuxerOpens, c.opens));
    EXPECT_EQ(StatusOf(player), c.status);
    player->Release();
  }
}

}  // namespace
