// Early return on the first failing coder status.
#pragma once

#define JPEG_RETURN_IF_FAILED(expression) \
  do {                                    \
    const int status_ = (expression);     \
    if (status_ != 0) return status_;     \
  } while (0)
