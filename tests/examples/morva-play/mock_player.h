// A library object that records what the host asks of it.
#pragma once

#include <gmock/gmock.h>
#include <morvavid/morvavid.h>

class MockPlayer : public IMorvaVideo2 {
 public:
  MOCK_METHOD(morva::HRESULT, QueryInterface, (morva::REFIID, void**), (override));
  MOCK_METHOD(morva::ULONG, AddRef, (), (override));
  MOCK_METHOD(morva::ULONG, Release, (), (override));
  MOCK_METHOD(std::uint32_t, GetVersion, (), (override));
  MOCK_METHOD(morva::HRESULT, Open, (const char16_t*, morva::BOOL), (override));
  MOCK_METHOD(morva::HRESULT, Close, (), (override));
  MOCK_METHOD(morva::HRESULT, Play, (), (override));
  MOCK_METHOD(morva::HRESULT, Stop, (), (override));
  MOCK_METHOD(morva::HRESULT, Seek, (std::int64_t, std::int32_t), (override));
  MOCK_METHOD(morva::HRESULT, Pause, (morva::BOOL), (override));
  MOCK_METHOD(morva::BOOL, IsNextFrame, (), (override));
  MOCK_METHOD(morva::HRESULT, GetFrame, (FrameRequest*, morva::BOOL), (override));
  MOCK_METHOD(morva::HRESULT, GetVideoInfo, (VideoInfo*), (override));
  MOCK_METHOD(morva::HRESULT, GetStatus, (std::int32_t*), (override));
  MOCK_METHOD(morva::HRESULT, SetVolume, (int), (override));
};

inline constexpr std::int64_t kSecond = 10000000;
