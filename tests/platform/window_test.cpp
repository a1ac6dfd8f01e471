#include "platform/window.h"

#include <gtest/gtest.h>

#include "platform/module.h"

namespace {

constexpr WCHAR kClass[] = u"WindowTestClass";

WNDCLASSW TestClass() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = kClass;
  return windowClass;
}

HWND CreateHidden(HINSTANCE instance) {
  return CreateWindowExW(0, kClass, u"", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
}

TEST(WindowTest, ClassLivesUntilItsLastWindowIsGoneAndItIsUnregistered) {
  const HINSTANCE program = GetModuleHandleW(nullptr);
  EXPECT_EQ(CreateHidden(program), nullptr) << "no class yet";
  const WNDCLASSW windowClass = TestClass();
  EXPECT_NE(RegisterClassW(&windowClass), 0);
  EXPECT_EQ(RegisterClassW(&windowClass), 0) << "registered twice";

  // A class registered without an instance belongs to the program.
  HWND first = CreateHidden(program);
  HWND second = CreateHidden(program);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_TRUE(IsWindow(first));
  int otherModule = 0;
  EXPECT_EQ(CreateHidden(&otherModule), nullptr) << "the class is not registered for that instance";

  EXPECT_TRUE(DestroyWindow(first));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_FALSE(DestroyWindow(first)) << "destroyed twice";
  EXPECT_FALSE(UnregisterClassW(kClass, program)) << "a window of the class remains";
  EXPECT_TRUE(DestroyWindow(second));
  EXPECT_TRUE(UnregisterClassW(kClass, program));
  EXPECT_FALSE(UnregisterClassW(kClass, program)) << "unregistered twice";
  EXPECT_EQ(CreateHidden(program), nullptr);
}

TEST(WindowTest, RefusesIncompleteArguments) {
  EXPECT_EQ(RegisterClassW(nullptr), 0);
  WNDCLASSW unnamed = TestClass();
  unnamed.lpszClassName = nullptr;
  EXPECT_EQ(RegisterClassW(&unnamed), 0);
  WNDCLASSW noProcedure = TestClass();
  noProcedure.lpfnWndProc = nullptr;
  EXPECT_EQ(RegisterClassW(&noProcedure), 0);
  EXPECT_FALSE(UnregisterClassW(nullptr, nullptr));
  EXPECT_FALSE(IsWindow(nullptr));
  EXPECT_EQ(DefWindowProcW(nullptr, 0, 0, 0), 0);
}

}  // namespace
