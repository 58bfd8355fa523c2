#pragma once

namespace rt {

// Message box types: the button set in bits 0..2, the default button in bits 8..9.
enum MessageBoxButtons : int {
  kMbOk = 0,
  kMbOkCancel = 1,
  kMbAbortRetryIgnore = 2,
  kMbYesNoCancel = 3,
  kMbYesNo = 4,
  kMbRetryCancel = 5,
};
inline constexpr int kMbDefaultButton2 = 256;
inline constexpr int kMbDefaultButton3 = 512;

// The answers of a message box: the code of the button chosen.
enum MessageBoxAnswer : int {
  kAnswerOk = 1,
  kAnswerCancel = 2,
  kAnswerAbort = 3,
  kAnswerRetry = 4,
  kAnswerIgnore = 5,
  kAnswerYes = 6,
  kAnswerNo = 7,
};

}  // namespace rt
