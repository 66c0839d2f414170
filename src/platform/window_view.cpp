/*
 * Fits the client picture into the window once, in the constructor; both mappings then read that
 * stored rectangle, one axis at a time, in integer arithmetic. A resized window needs a new
 * WindowView.
 */
#include "platform/window_view.h"

#include <algorithm>

namespace platform {
namespace {

// Rounds down where / rounds towards zero: -1 / 4 gives -1, so a pointer just left of the picture
// reads negative, not as client 0.
long long FloorDiv(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// One axis of WindowToClient: the centre of window pixel w, in the picture span [origin,
// origin + span) that shows client pixels [0, client).
int ToClient(int w, int origin, int span, int client, int windowExtent) {
  // Doubling both sides keeps the half-pixel centre whole: w 3, origin 0, span 200, client 100
  // gives 700 / 400 = 1.
  const long long c = FloorDiv((2LL * (w - origin) + 1) * client, 2LL * span);
  if (w >= 0 && w < windowExtent) return static_cast<int>(std::clamp<long long>(c, 0, client - 1));
  return static_cast<int>(c);
}

int ToWindow(int c, int origin, int span, int client) {
  return origin + static_cast<int>(FloorDiv((2LL * c + 1) * span, 2LL * client));
}

}  // namespace

WindowView::WindowView(int clientWidth, int clientHeight, int windowWidth, int windowHeight)
    : clientWidth_(clientWidth), clientHeight_(clientHeight), windowWidth_(windowWidth), windowHeight_(windowHeight) {
  // The fallback leaves every extent at least 1, so the mappings never divide by zero.
  if (clientWidth_ <= 0 || clientHeight_ <= 0 || windowWidth_ <= 0 || windowHeight_ <= 0) {
    clientWidth_ = std::max(clientWidth_, 1);
    clientHeight_ = std::max(clientHeight_, 1);
    windowWidth_ = clientWidth_;
    windowHeight_ = clientHeight_;
    picture_ = {0, 0, clientWidth_, clientHeight_};
    return;
  }
  const long long cw = clientWidth_, ch = clientHeight_, ww = windowWidth_, wh = windowHeight_;
  // The side that fills first decides the scale; the other side gets the bars.
  if (ww * ch <= wh * cw) {
    picture_.width = windowWidth_;
    // A very flat client could truncate to 0 here, and ToClient divides by this span.
    picture_.height = static_cast<int>(std::max(1LL, ww * ch / cw));
  } else {
    picture_.height = windowHeight_;
    picture_.width = static_cast<int>(std::max(1LL, wh * cw / ch));
  }
  // An odd spare pixel goes to the right or bottom bar.
  picture_.x = (windowWidth_ - picture_.width) / 2;
  picture_.y = (windowHeight_ - picture_.height) / 2;
}

// A picture smaller than the client leaves a remainder, so a shrunk view is never whole.
bool WindowView::IsWholeScale() const {
  if (picture_.width % clientWidth_ != 0 || picture_.height % clientHeight_ != 0) return false;
  return picture_.width / clientWidth_ == picture_.height / clientHeight_;
}

Point WindowView::WindowToClient(Point window) const {
  return {ToClient(window.x, picture_.x, picture_.width, clientWidth_, windowWidth_),
          ToClient(window.y, picture_.y, picture_.height, clientHeight_, windowHeight_)};
}

Point WindowView::ClientToWindow(Point client) const {
  return {ToWindow(client.x, picture_.x, picture_.width, clientWidth_),
          ToWindow(client.y, picture_.y, picture_.height, clientHeight_)};
}

}  // namespace platform
