// The sound output an open takes: the host's, else the library's own (the
// silent one for a file without audio), and the silent one in place of any
// that fails to open, with the player's callback; when the silent one fails
// too, the open fails with its failure.
#include "builtin_stand_ins.h"
#include "player_fixture.h"

namespace {

enum class Host { kNone, kOpens, kFails };

TEST_F(PlayerTest, TheSilentOutputStandsInForAFailingOneWithThePlayersCallback) {
  const std::vector<std::string> none;
  const std::vector<std::string> withAudio = {"Open 2 44100 cb"};
  struct Case {
    const char* name;
    bool audio;
    Host host;
    bool directFails;
    HRESULT silentFailure;  // S_OK: the silent output opens
    HRESULT opened;
    std::vector<std::string> hostCalls;
    std::vector<std::string> directCalls;
    std::vector<std::string> silentCalls;
  };
  const Case cases[] = {
      {"the host's", true, Host::kOpens, false, S_OK, S_OK, withAudio, none, none},
      {"the host's failing", true, Host::kFails, false, S_OK, S_OK, withAudio, none, withAudio},
      {"the host's failing, no audio", false, Host::kFails, false, S_OK, S_OK, {"Open 0 0"}, none, {"Open 0 0 cb"}},
      {"the library's", true, Host::kNone, false, S_OK, S_OK, none, withAudio, none},
      {"the library's, no audio", false, Host::kNone, false, S_OK, S_OK, none, none, {"Open 0 0"}},
      {"the library's failing", true, Host::kNone, true, S_OK, S_OK, none, withAudio, withAudio},
      {"the host's and the silent failing", true, Host::kFails, false, E_OUTOFMEMORY, E_OUTOFMEMORY, withAudio, none,
       withAudio},
      {"both of the library's failing", true, Host::kNone, true, E_NOTIMPL, E_NOTIMPL, none, withAudio,
       withAudio},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearScript();
    ScriptMovie(3, c.audio);
    SetDemuxerScript(script_);
    DrivenSound host;
    DrivenSound direct;
    DrivenSound silent;
    host.FailOpen(c.host == Host::kFails);
    direct.FailOpen(c.directFails);
    silent.FailOpen(c.silentFailure != S_OK, c.silentFailure);
    SetBuiltInSoundOutputs(&direct, &silent);
    IMorvaVideo2* object = nullptr;
    ASSERT_EQ(CreateMorvavidMain(MORVA_VIDEO2_VERSION, &object, &reader_, c.host == Host::kNone ? nullptr : &host),
              S_OK);
    EXPECT_EQ(object->Open(u"movie.avi", FALSE), c.opened);
    LONG status = 0;
    object->GetStatus(&status);
    EXPECT_EQ(status, c.opened == S_OK ? MORVA_STATUS_STOPPED : MORVA_STATUS_ERROR);
    EXPECT_EQ(host.Calls(), c.hostCalls);
    EXPECT_EQ(direct.Calls(), c.directCalls);
    EXPECT_EQ(silent.Calls(), c.silentCalls);

    // The output that serves pulls the movie's audio through the callback.
    DrivenSound* serving = !c.silentCalls.empty() ? &silent : !c.directCalls.empty() ? &direct : &host;
    if (c.opened == S_OK && c.audio) {
      ASSERT_EQ(object->Play(), S_OK);
      EXPECT_TRUE(WaitFor([&] { return !serving->Pull(100).empty(); }));
    }
    object->Release();
    SetBuiltInSoundOutputs(nullptr, nullptr);
    EXPECT_EQ(host.References(), 0);
    EXPECT_EQ(direct.References(), 0);
    EXPECT_EQ(silent.References(), 0);
  }
}

}  // namespace
