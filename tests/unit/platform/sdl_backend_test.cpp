// The SDL backend without drawing: the key table, the refusal of a display-less fallback, the
// window, events, pointer, message boxes and PNG output. Runs under SDL's offscreen driver.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/keys.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/vk_table.h"
#include "sdl_events.h"
#include "test_support.h"

namespace {

using testing_support::ScopedEnv;

// No display at all: what a machine without X or Wayland looks like to SDL.
struct NoDisplay {
  // Both variables are hidden because SDL can reach a display through either one. They are
  // members, so one NoDisplay local covers them for its whole scope, and it has to be declared
  // before the backend is created, since SDL picks its driver at that moment.
  ScopedEnv display{"DISPLAY", nullptr};
  ScopedEnv wayland{"WAYLAND_DISPLAY", nullptr};
};

// The driver is set with plain setenv, so it stays set for later tests in the same process; tests
// that need another driver override it with a ScopedEnv. A failed creation is recorded as a
// non-fatal failure and null is returned, so each caller asserts on the pointer before using it.
std::unique_ptr<platform::IBackend> OffscreenBackend() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string error;
  auto backend = platform::CreateSdlBackend(error);
  EXPECT_NE(backend, nullptr) << error;
  return backend;
}

// Gives tests the raw SDL window, so they can check the wrapper's effect by asking SDL itself. The
// cast is to a reference, so a window of another type throws std::bad_cast instead of yielding
// null.
SDL_Window* HandleOf(platform::IBackend& backend) {
  return dynamic_cast<platform::sdl::SdlWindow&>(backend.Window()).Handle();
}

TEST(SdlVkTable, KeyEventsReportWindowsVirtualKeys) {
  struct Case {
    SDL_Keycode key;
    int vk;
  };
  // Left and right modifiers share one code here (both shifts give 0x10), while keypad digits keep
  // codes of their own: keypad 9 is 0x60 + 9 = 0x69, not '9'. F1 to F12 run from 0x70 to 0x7B. F13
  // gives 0, which means the key has no code.
  const Case cases[] = {
      {SDLK_a, 'A'},          {SDLK_z, 'Z'},          {SDLK_0, '0'},          {SDLK_9, '9'},
      {SDLK_ESCAPE, 0x1B},    {SDLK_RETURN, 0x0D},    {SDLK_KP_ENTER, 0x0D},  {SDLK_SPACE, 0x20},
      {SDLK_BACKSPACE, 0x08}, {SDLK_TAB, 0x09},       {SDLK_LSHIFT, 0x10},    {SDLK_RSHIFT, 0x10},
      {SDLK_LCTRL, 0x11},     {SDLK_RCTRL, 0x11},     {SDLK_LALT, 0x12},      {SDLK_RALT, 0x12},
      {SDLK_LEFT, 0x25},      {SDLK_UP, 0x26},        {SDLK_RIGHT, 0x27},     {SDLK_DOWN, 0x28},
      {SDLK_F1, 0x70},        {SDLK_F12, 0x7B},       {SDLK_INSERT, 0x2D},    {SDLK_DELETE, 0x2E},
      {SDLK_HOME, 0x24},      {SDLK_END, 0x23},       {SDLK_PAGEUP, 0x21},    {SDLK_PAGEDOWN, 0x22},
      {SDLK_KP_0, 0x60},      {SDLK_KP_9, 0x69},      {SDLK_KP_MULTIPLY, 0x6A}, {SDLK_KP_PLUS, 0x6B},
      {SDLK_KP_MINUS, 0x6D},  {SDLK_KP_PERIOD, 0x6E}, {SDLK_KP_DIVIDE, 0x6F}, {SDLK_F13, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::sdl::VkFromKeycode(c.key), c.vk) << SDL_GetKeyName(c.key);
  }
}

TEST(SdlVkTable, MouseButtonsReportWindowsVirtualKeys) {
  // The extra buttons are 5 and 6 and nothing maps to 3, because Windows uses that value for
  // VK_CANCEL. Button 9 has no counterpart and gives 0, as an unmapped key does.
  struct Case {
    int button;
    int vk;
  };
  // SDL numbers the right button 3; Windows calls it VK_RBUTTON (2), and the middle one 4.
  const Case cases[] = {{SDL_BUTTON_LEFT, 1}, {3, 2}, {2, 4}, {SDL_BUTTON_X1, 5}, {SDL_BUTTON_X2, 6}, {9, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(platform::sdl::VkFromMouseButton(c.button), c.vk) << c.button;
  }
}

TEST(SdlVkTable, KeyStateReadsTheKeysThatMakeEachCode) {
  // The scancode behind each key code comes from SDL's keymap, which exists once video is up.
  auto backend = OffscreenBackend();
  ASSERT_NE(backend, nullptr);
  // Each row holds down one key or some mouse buttons, then lists codes that must read as down and
  // near misses that must read as up.
  struct Case {
    SDL_Scancode pressed;
    std::uint32_t buttons;
    std::vector<int> down;
    std::vector<int> up;
  };
  // Unlike the key events above, the state also knows the sides: left shift sets 0x10 and 0xA0 but
  // not 0xA1. The top-row 7 must not set keypad 7 (0x67), and keypad 4 (0x64) must not set the
  // left arrow (0x25). Rows with SDL_SCANCODE_UNKNOWN test mouse buttons alone.
  const Case cases[] = {
      {SDL_SCANCODE_A, 0, {'A'}, {'B', 0x10, 1}},
      {SDL_SCANCODE_7, 0, {'7'}, {0x67, 'G'}},
      {SDL_SCANCODE_LSHIFT, 0, {0x10, 0xA0}, {0xA1, 0x11}},
      {SDL_SCANCODE_RCTRL, 0, {0x11, 0xA3}, {0xA2, 0x10}},
      {SDL_SCANCODE_RALT, 0, {0x12, 0xA5}, {0xA4}},
      {SDL_SCANCODE_KP_ENTER, 0, {0x0D}, {0x6C}},
      {SDL_SCANCODE_KP_4, 0, {0x64}, {0x25}},
      {SDL_SCANCODE_ESCAPE, 0, {0x1B}, {0x20}},
      {SDL_SCANCODE_F5, 0, {0x74}, {0x75}},
      {SDL_SCANCODE_UNKNOWN, SDL_BUTTON_RMASK, {2}, {1, 4, 3}},
      {SDL_SCANCODE_UNKNOWN, SDL_BUTTON_LMASK | SDL_BUTTON_MMASK, {1, 4}, {2}},
  };
  for (const Case& c : cases) {
    // Cleared anew for each row, so a key held in one row cannot make a code of the next row read
    // as down.
    std::uint8_t keys[SDL_NUM_SCANCODES] = {};
    // SDL_SCANCODE_UNKNOWN is index 0, a real slot of the array, so the mouse rows skip the write
    // and leave every key up.
    if (c.pressed != SDL_SCANCODE_UNKNOWN) keys[c.pressed] = 1;
    for (int code : c.down) {
      EXPECT_TRUE(platform::sdl::IsVkDown(code, keys, SDL_NUM_SCANCODES, c.buttons))
          << SDL_GetScancodeName(c.pressed) << " vk " << code;
    }
    for (int code : c.up) {
      EXPECT_FALSE(platform::sdl::IsVkDown(code, keys, SDL_NUM_SCANCODES, c.buttons))
          << SDL_GetScancodeName(c.pressed) << " vk " << code;
    }
  }
  // With every key and button held, a false answer can only come from rejecting the code itself,
  // not from finding its key up.
  std::uint8_t all[SDL_NUM_SCANCODES];
  std::fill(std::begin(all), std::end(all), std::uint8_t{1});
  for (int code : {0, -1, 256, 1000}) {
    EXPECT_FALSE(platform::sdl::IsVkDown(code, all, SDL_NUM_SCANCODES, 0xFFFFFFFFu)) << code;
  }
  // A short state array is never read past its end.
  EXPECT_FALSE(platform::sdl::IsVkDown(vk::Down, all, 4, 0));
}

TEST(SdlBackendCreation, RefusesTheOffscreenFallbackUnlessAskedFor) {
  NoDisplay noDisplay;
  {
    ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    std::string error;
    auto backend = platform::CreateSdlBackend(error);
    // Some drivers need neither X nor Wayland, and if one of them starts there is no fallback to
    // refuse. The skip leaves the whole test, including the part below.
    if (backend != nullptr) GTEST_SKIP() << "a real video driver is available: " << SDL_GetCurrentVideoDriver();
    EXPECT_NE(error.find("offscreen"), std::string::npos) << error;
    // SDL was shut down again: nothing is left initialised.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  }
  // SDL tries a comma-separated list in order. With DISPLAY hidden x11 cannot start, so the second
  // value reaches offscreen as a fallback, and this one is accepted because the list names it.
  for (const char* asked : {"offscreen", "x11,offscreen"}) {
    ScopedEnv driver("SDL_VIDEODRIVER", asked);
    std::string error;
    // Destroyed at the end of each pass, before the driver variable is restored; otherwise the
    // next pass would be refused as a second backend.
    auto backend = platform::CreateSdlBackend(error);
    ASSERT_NE(backend, nullptr) << asked << ": " << error;
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
    // One SDL per process: a second backend would quit SDL under the first.
    std::string second;
    EXPECT_EQ(platform::CreateSdlBackend(second), nullptr);
    EXPECT_FALSE(second.empty());
  }
  // Each backend quit SDL when it went, so another can follow.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(SdlWindow, ClientAreaTitleVisibilityAndCentre) {
  auto backend = OffscreenBackend();
  ASSERT_NE(backend, nullptr);
  platform::IWindow& window = backend->Window();
  std::string error;
  ASSERT_TRUE(window.Create(320, 200, "テストプレイ", error)) << error;
  SDL_Window* handle = HandleOf(*backend);
  ASSERT_NE(handle, nullptr);
  int w = 0, h = 0;
  SDL_GetWindowSize(handle, &w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  EXPECT_EQ(SDL_GetWindowFlags(handle) & SDL_WINDOW_RESIZABLE, 0u);
  // SDL needs this flag when the window is created, because a GL context can only be made for a
  // window that has it.
  EXPECT_NE(SDL_GetWindowFlags(handle) & SDL_WINDOW_OPENGL, 0u);
  EXPECT_STREQ(SDL_GetWindowTitle(handle), "テストプレイ");
  EXPECT_FALSE(window.IsShown());

  window.SetTitle("デモ");
  EXPECT_EQ(window.GetTitle(), "デモ");
  EXPECT_STREQ(SDL_GetWindowTitle(handle), "デモ");

  SDL_Rect work{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &work), 0);
  window.Centre();
  int x = -1, y = -1;
  SDL_GetWindowPosition(handle, &x, &y);
  // The centre is taken from the usable area, not the full display. A usable area of 1024 by 768
  // would put this window at x = 512 - 160 = 352 and y = 384 - 100 = 284.
  EXPECT_EQ(x, work.w / 2 - 320 / 2);
  EXPECT_EQ(y, work.h / 2 - 200 / 2);

  window.Show();
  EXPECT_TRUE(window.IsShown());
  // A backend has a single window, so a second Create is refused while the first exists, even with
  // a valid size.
  EXPECT_FALSE(window.Create(320, 200, "again", error));
}

TEST(SdlWindow, CreateRejectsAnEmptyClientArea) {
  auto backend = OffscreenBackend();
  ASSERT_NE(backend, nullptr);
  std::string error;
  EXPECT_FALSE(backend->Window().Create(0, 480, "x", error));
  EXPECT_FALSE(error.empty());
  // The device depends on a created window. The Create above failed, so a valid device size must
  // still give null.
  EXPECT_EQ(backend->CreateDevice(640, 480, error), nullptr) << "no window, no device";
}

using testing_support::KeyEvent;

SDL_Event WindowEventOf(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = id;
  return e;
}

TEST(SdlWindow, EventsBecomeWindowMessages) {
  auto backend = OffscreenBackend();
  ASSERT_NE(backend, nullptr);
  std::string error;
  ASSERT_TRUE(backend->Window().Create(64, 48, "events", error)) << error;
  platform::WindowEvent event;
  // Creating the window can queue events of its own. They are drained first, so the first event
  // polled below is the first one pushed.
  while (backend->Window().PollEvent(event)) {
  }

  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_LEFT;
  SDL_Event keyUp = KeyEvent(SDLK_a, false);
  // The helper's event is turned into a release here; releases must produce no message.
  keyUp.type = SDL_KEYUP;
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "あ");
  SDL_Event quit{};
  quit.type = SDL_QUIT;

  // Fourteen events go in and nine messages come out. The mouse motion, the key release, the mouse
  // button, F13 and the window move are dropped.
  const SDL_Event pushed[] = {motion,
                              KeyEvent(SDLK_ESCAPE, false),
                              KeyEvent(SDLK_ESCAPE, true),  // a repeat still counts
                              keyUp,
                              button,
                              KeyEvent(SDLK_F13, false),  // no code: consumed
                              KeyEvent(SDLK_LSHIFT, false),
                              WindowEventOf(SDL_WINDOWEVENT_FOCUS_LOST),
                              WindowEventOf(SDL_WINDOWEVENT_MOVED),
                              WindowEventOf(SDL_WINDOWEVENT_FOCUS_GAINED),
                              WindowEventOf(SDL_WINDOWEVENT_MINIMIZED),
                              WindowEventOf(SDL_WINDOWEVENT_RESTORED),
                              text,
                              quit};
  // The loop copies each event because SDL_PushEvent takes a non-const pointer. It returns 1 when
  // the event was queued, 0 when a filter dropped it and a negative value on error, so only 1 will
  // do.
  for (SDL_Event e : pushed) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();

  using T = platform::WindowEvent;
  struct Expected {
    T::Type type;
    int vk;
    const char* text;
  };
  const Expected expected[] = {{T::KeyDown, 0x1B, ""},   {T::KeyDown, 0x1B, ""},  {T::KeyDown, 0x10, ""},
                               {T::FocusLost, 0, ""},    {T::FocusGained, 0, ""}, {T::Minimized, 0, ""},
                               {T::Restored, 0, ""},     {T::Text, 0, "あ"},      {T::Quit, 0, ""}};
  for (const Expected& want : expected) {
    // PollEvent has to step over dropped events within one call. The first call passes the mouse
    // motion and returns the ESC behind it; returning false there would look like an empty queue.
    ASSERT_TRUE(backend->Window().PollEvent(event));
    EXPECT_EQ(event.type, want.type);
    EXPECT_EQ(event.vk, want.vk);
    EXPECT_EQ(event.text, want.text);
  }
  EXPECT_FALSE(backend->Window().PollEvent(event));
}

TEST(SdlInput, PointerWarpsAndReadsInClientPixels) {
  auto backend = OffscreenBackend();
  ASSERT_NE(backend, nullptr);
  std::string error;
  ASSERT_TRUE(backend->Window().Create(64, 48, "pointer", error)) << error;
  backend->Window().Show();
  // Besides an inner point this tries both extreme corners: in a 64 by 48 client area the last
  // pixel is (63, 47).
  for (platform::Point p : {platform::Point{37, 21}, platform::Point{0, 0}, platform::Point{63, 47}}) {
    backend->Input().SetCursorPos(p);
    SDL_PumpEvents();
    platform::Point read = backend->Input().GetCursorPos();
    EXPECT_EQ(read.x, p.x);
    EXPECT_EQ(read.y, p.y);
  }
  backend->Input().SetCursorVisible(false);
  // SDL_QUERY reads the cursor state without changing it.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  backend->Input().SetCursorVisible(true);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// The X server of the test run (Xvfb): warps really move its pointer, so the read-back is the
// desktop position less the window's, as on an X11 desktop.
std::unique_ptr<platform::IBackend> X11Backend() {
  // Null means that X11 cannot be used here, and callers skip their test instead of failing. A
  // failed creation gives null too, and its error text is dropped.
  if (std::getenv("DISPLAY") == nullptr) return nullptr;
  // Restored on return, so x11 applies only while the backend is being created and later tests get
  // their earlier setting back.
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  std::string error;
  return platform::CreateSdlBackend(error);
}

platform::sdl::SdlInput& SdlInputOf(platform::IBackend& backend) {
  return dynamic_cast<platform::sdl::SdlInput&>(backend.Input());
}

TEST(SdlInput, X11WarpIsReadBackWithoutRelativeMode) {
  auto backend = X11Backend();
  if (backend == nullptr) GTEST_SKIP() << "no X display";
  std::string error;
  ASSERT_TRUE(backend->Window().Create(200, 150, "pointer", error)) << error;
  backend->Window().Show();
  backend->Input().SetCursorVisible(false);
  // The first point, the centre of the 200 by 150 window, comes again at the end, so warping back
  // to an earlier position is covered as well.
  for (platform::Point p : {platform::Point{100, 75}, platform::Point{3, 140}, platform::Point{100, 75}}) {
    backend->Input().SetCursorPos(p);
    SDL_PumpEvents();
    const platform::Point read = backend->Input().GetCursorPos();
    EXPECT_EQ(read.x, p.x);
    EXPECT_EQ(read.y, p.y);
  }
  // Warps that take effect never switch to relative motion.
  EXPECT_FALSE(SdlInputOf(*backend).IsRelative());
  EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
}

TEST(SdlInput, RelativeMotionReportsTheWarpedPointAndFollowsTheCursorsVisibility) {
  auto backend = X11Backend();
  if (backend == nullptr) GTEST_SKIP() << "no X display";
  std::string error;
  ASSERT_TRUE(backend->Window().Create(200, 150, "pointer", error)) << error;
  backend->Window().Show();
  platform::sdl::SdlInput& input = SdlInputOf(*backend);
  // The cursor is hidden before relative motion is asked for, because the relative mode holds only
  // while the cursor is hidden.
  backend->Input().SetCursorVisible(false);
  if (!input.UseRelativeMotion()) GTEST_SKIP() << "no relative mouse mode: " << SDL_GetError();
  EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
  // The server's pointer is not moved; the reported one is the warped point.
  for (platform::Point p : {platform::Point{100, 75}, platform::Point{7, 9}}) {
    input.SetCursorPos(p);
    SDL_PumpEvents();
    const platform::Point read = input.GetCursorPos();
    EXPECT_EQ(read.x, p.x);
    EXPECT_EQ(read.y, p.y);
  }
  // A shown cursor (the input box, a message box) is free again, and hiding it locks it again.
  input.SetCursorVisible(true);
  EXPECT_FALSE(input.IsRelative());
  EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
  input.SetCursorVisible(false);
  EXPECT_TRUE(input.IsRelative());
  // A warp after locking again must set the reported point as it did before the cursor was shown.
  input.SetCursorPos({50, 60});
  EXPECT_EQ(input.GetCursorPos().x, 50);
  EXPECT_EQ(input.GetCursorPos().y, 60);
}

TEST(SdlRelativePointer, MotionAddsToTheLastWarpInsideTheClientArea) {
  struct Move {
    int dx, dy;
    platform::Point expected;
  };
  struct Case {
    const char* name;
    platform::Point warp;
    std::vector<Move> moves;
  };
  // Moves accumulate within a case: (320, 240) plus (15, -4) is (335, 236), and (-20, 10) then
  // gives (315, 246). Each step is clamped to 0..639 and 0..479 and the overshoot is lost, so in
  // the last case x goes 0 - 50 to 0, then + 10 to 10, not to -40.
  const Case cases[] = {
      {"motion since the warp adds up", {320, 240}, {{15, -4, {335, 236}}, {-20, 10, {315, 246}}}},
      {"kept inside the client area", {320, 240}, {{-1000, 5000, {0, 479}}, {700, -700, {639, 0}}}},
      {"back inside from the edge at once", {0, 0}, {{-50, -50, {0, 0}}, {10, 12, {10, 12}}}},
  };
  for (const Case& c : cases) {
    platform::sdl::RelativePointer pointer;
    pointer.Warp({5, 5});
    pointer.Move(3, 3, 640, 480);
    pointer.Warp(c.warp);  // what came before the warp is forgotten
    for (const Move& m : c.moves) {
      pointer.Move(m.dx, m.dy, 640, 480);
      EXPECT_EQ(pointer.Position().x, m.expected.x) << c.name;
      EXPECT_EQ(pointer.Position().y, m.expected.y) << c.name;
    }
  }
}

TEST(SdlMessageBox, WithoutADisplayTakesTheDefaultAndSwallowsQueuedKeys) {
  NoDisplay noDisplay;
  auto backend = OffscreenBackend();
  ASSERT_NE(backend, nullptr);
  std::string error;
  ASSERT_TRUE(backend->Window().Create(64, 48, "box", error)) << error;
  platform::WindowEvent event;
  while (backend->Window().PollEvent(event)) {
  }
  struct Case {
    platform::BoxStyle style;
    bool answer;
  };
  // With nobody to answer, a notice counts as confirmed but a question counts as declined.
  const Case cases[] = {{platform::BoxStyle::Error, true},
                        {platform::BoxStyle::Info, true},
                        {platform::BoxStyle::Question, false}};
  for (const Case& c : cases) {
    // An ESC pressed while the box is up must not close the game afterwards.
    SDL_Event esc = KeyEvent(SDLK_ESCAPE, false);
    // Queued before Show, since the box returns at once without a display and a later key would
    // not count as pressed during it.
    SDL_PushEvent(&esc);
    EXPECT_EQ(backend->MessageBox().Show(c.style, "ファイルのオープンに失敗", "CImageDBMgr::Load"), c.answer);
    EXPECT_FALSE(backend->Window().PollEvent(event)) << "event " << event.type << " survived the box";
  }
}

TEST(SdlBackendPng, SavesTheImageAtItsSize) {
  auto backend = OffscreenBackend();
  ASSERT_NE(backend, nullptr);
  Image image;
  // Width and height differ, so swapping them would show in the loaded size.
  image.width = 7;
  image.height = 5;
  image.rgba.assign(7 * 5 * 4, 0);
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    image.rgba[i] = 10;
    image.rgba[i + 1] = 20;
    image.rgba[i + 2] = 30;
    image.rgba[i + 3] = 255;
  }
  // The last pixel differs, so a row flip or channel swap would show.
  std::uint8_t* last = &image.rgba[image.rgba.size() - 4];
  last[0] = 200;
  last[1] = 100;
  last[2] = 50;

  const std::string path = testing::TempDir() + "sdl_backend_test.png";
  ASSERT_TRUE(backend->SavePng(path, image));
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  // RGBA32 means the bytes lie in memory as R, G, B, A on any machine, whatever format the PNG
  // loader chose, so the indexes below are fixed.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->w, 7);
  EXPECT_EQ(rgba->h, 5);
  const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
  EXPECT_EQ(pixels[0], 10);
  EXPECT_EQ(pixels[2], 30);
  // Row 4, column 6 is the last pixel. The row offset uses the surface's pitch because SDL may pad
  // rows beyond 7 * 4 = 28 bytes.
  const std::uint8_t* end = pixels + static_cast<std::size_t>(rgba->pitch) * 4 + 6 * 4;
  EXPECT_EQ(end[0], 200);
  EXPECT_EQ(end[1], 100);
  EXPECT_EQ(end[2], 50);
  SDL_FreeSurface(rgba);
  std::remove(path.c_str());

  Image empty;
  EXPECT_FALSE(backend->SavePng(path, empty));
  // The size still says 7 by 5, which needs 140 bytes, but only 10 are left. SavePng must compare
  // the two and refuse, or it would read past the buffer.
  Image shortData = image;
  shortData.rgba.resize(10);
  EXPECT_FALSE(backend->SavePng(path, shortData));
}

}  // namespace
