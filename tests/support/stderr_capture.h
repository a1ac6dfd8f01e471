// Collects what the process writes to its standard error while the object
// lives, so that a test can show that the library wrote nothing there.
#pragma once

#include <cstdio>
#include <string>

class StandardErrorCapture {
 public:
  StandardErrorCapture();
  ~StandardErrorCapture();
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

  // Ends the capture; what was written since it began.
  std::string Stop();

 private:
  std::FILE* file_;
  int saved_ = -1;
};
