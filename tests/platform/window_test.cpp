/*
 * Tests of the platform layer's windows, display modes, frame pacing, scripted input and stop
 * signals, mostly run on a scripted host that each test takes afresh through UseScriptedHost. A
 * fresh scripted host finds every platform setting back at its start value, and one test checks
 * that case by case. The RepeatedFrames fixture installs a KeepingHost and redraws the same screen
 * each pass, so a frame that matches the one on screen goes to ShowAgain instead of Present. The
 * SdlHostWindow tests drive the real SDL host on SDL's dummy video driver. A death test covers the
 * stop-signal handlers.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/platform_stage.h"
#include "platform/sdl_host.h"

namespace {

using platform::InputEvent;

// Each pair of the three 2D driver values is compared, so all three must differ.
TEST(Window, DriversAreDistinct) {
  EXPECT_NE(fw_gl_2d_driver(), fw_d3d9_2d_driver());
  EXPECT_NE(fw_gl_2d_driver(), fw_d3d7_2d_driver());
  EXPECT_NE(fw_d3d9_2d_driver(), fw_d3d7_2d_driver());
}

TEST(Window, DisplayModesComeFromTheHostAndZeroMatchesAnything) {
  auto& host = platform::UseScriptedHost();
  host.modes = {{800, 600, 32, 60}, {1024, 768, 16, 75}};
  ASSERT_EQ(fw_count_graphics_modes(), 2);
  int32_t w, h, d, r;
  // Mode indices count from zero, so index 1 reads the second mode.
  fw_get_graphics_mode(1, w, h, d, r);
  EXPECT_EQ((std::vector<int32_t>{w, h, d, r}), (std::vector<int32_t>{1024, 768, 16, 75}));
  // Index 2 is past the end of the two-mode list and yields all zeros instead of failing.
  fw_get_graphics_mode(2, w, h, d, r);
  EXPECT_EQ((std::vector<int32_t>{w, h, d, r}), (std::vector<int32_t>{0, 0, 0, 0}));

  // A zero in any field matches every value there, so (0, 768, 0, 0) finds the 1024x768 mode.
  EXPECT_EQ(fw_graphics_mode_exists(800, 600, 32, 0), 1);
  EXPECT_EQ(fw_graphics_mode_exists(800, 600, 16, 0), 0);
  EXPECT_EQ(fw_graphics_mode_exists(0, 768, 0, 0), 1);
  EXPECT_EQ(fw_graphics_mode_exists(0, 0, 0, 75), 1);
  EXPECT_EQ(fw_graphics_mode_exists(0, 0, 0, 0), 1);
  // 1024x768 exists only at 75 Hz, so asking for 60 Hz finds nothing.
  EXPECT_EQ(fw_graphics_mode_exists(1024, 768, 0, 60), 0);
  host.modes.clear();
  // With the list emptied, even the match-anything query fails.
  EXPECT_EQ(fw_graphics_mode_exists(0, 0, 0, 0), 0);
}

TEST(Window, DepthZeroOpensWindowedAndOtherDepthsFullScreen) {
  auto& host = platform::UseScriptedHost();
  // The title is UTF-16, but the host's caption is UTF-8, so the accented e arrives as two bytes.
  fw_set_app_title(u"#1 : Quill \u00e9");
  ASSERT_EQ(fw_open_graphics(800, 600, 0, 60, 0), 1);
  EXPECT_FALSE(host.fullscreen);
  EXPECT_EQ(host.caption, "#1 : Quill \xc3\xa9");
  // Retitling an open window reaches the host at once.
  fw_set_app_title(u"Renamed");
  EXPECT_EQ(host.caption, "Renamed");

  // Reopening with depth 32 goes full screen and keeps the title set earlier.
  ASSERT_EQ(fw_open_graphics(800, 600, 32, 60, 0), 1);
  EXPECT_TRUE(host.fullscreen);
  EXPECT_EQ(host.window_depth, 32);
  EXPECT_EQ(host.caption, "Renamed");
  fw_close_graphics();
  EXPECT_FALSE(host.WindowOpen());
}

TEST(Window, OpeningFailsWithoutAWindowOrWithANonsenseSize) {
  auto& host = platform::UseScriptedHost();
  // Each size is refused before any window is asked for: a zero width, a negative height, and one
  // far too large.
  EXPECT_EQ(fw_open_graphics(0, 600, 0, 60, 0), 0);
  EXPECT_EQ(fw_open_graphics(800, -1, 0, 60, 0), 0);
  EXPECT_EQ(fw_open_graphics(100000, 100000, 0, 60, 0), 0);
  host.fail_open_window = true;
  // The host refusing the window makes the open fail and leaves no window behind.
  EXPECT_EQ(fw_open_graphics(800, 600, 0, 60, 0), 0);
  EXPECT_FALSE(host.WindowOpen());
  fw_flip(0);  // nothing to show, and no harm done
  EXPECT_EQ(host.Presents(), 0);
}

TEST(Window, VirtualResolutionSizesTheBackBufferThatFlipPresents) {
  auto& host = platform::UseScriptedHost();
  ASSERT_EQ(fw_open_graphics(1600, 1200, 0, 60, 0), 1);
  // The back buffer takes the virtual size, 800x600, and not the 1600x1200 window size.
  fw_set_virtual_resolution(800, 600);
  fw_set_virtual_resolution(-5, 0);  // ignored
  int32_t w = 0, h = 0;
  platform::VirtualResolution(w, h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  // The buffer holds 800 * 600 = 480000 pixels in rows. Index 2 * 800 + 1 is column 1 of row 2,
  // and flip hands that exact pixel to the host unscaled.
  platform::BackBuffer& buffer = platform::TheBackBuffer();
  ASSERT_EQ(buffer.pixels.size(), 800u * 600u);
  buffer.pixels[2 * 800 + 1] = 0xFF123456u;
  fw_flip(0);
  ASSERT_EQ(host.Presents(), 1);
  ASSERT_EQ(host.LastFrame().size(), 800u * 600u);
  EXPECT_EQ(host.LastFrame()[2 * 800 + 1], 0xFF123456u);
}

// Records every delay the flip asks for.
std::vector<int32_t>& WatchDelays(platform::ScriptedHost& host) {
  // The vector is static so the captureless delay callback can reach it. It is cleared on each
  // call because it outlives every test.
  static std::vector<int32_t> delays;
  delays.clear();
  host.on_delay = [](platform::ScriptedHost&, int32_t ms) { delays.push_back(ms); };
  return delays;
}

// At 60 Hz a frame lasts 1000 / 60 = 16.67 ms. Carrying the fraction gives waits that end at 16,
// 33 and 50 ms, so the delays are 16, 17, 17. Sixty frames then add up to exactly 1000 ms.
TEST(Window, PacedFlipsCarryTheRemainderSoSixtyFramesTakeOneSecond) {
  auto& host = platform::UseScriptedHost();
  ASSERT_EQ(fw_open_graphics(800, 600, 0, 60, 0), 1);
  std::vector<int32_t>& delays = WatchDelays(host);
  fw_flip(-1);  // the first frame has nothing to wait for
  int32_t start = rt_millisecs();
  for (int i = 0; i < 60; ++i) fw_flip(-1);
  EXPECT_EQ(rt_millisecs() - start, 1000);
  ASSERT_GE(delays.size(), 3u);
  EXPECT_EQ((std::vector<int32_t>(delays.begin(), delays.begin() + 3)),
            (std::vector<int32_t>{16, 17, 17}));
  // There are 61 presents: the unpaced first flip plus the sixty timed ones.
  EXPECT_EQ(host.Presents(), 61);
}

TEST(Window, PacingWaitsOnlyForWhatTheFrameLeftAndNeverCatchesUp) {
  auto& host = platform::UseScriptedHost();
  // At 50 Hz a frame period is 1000 / 50 = 20 ms.
  ASSERT_EQ(fw_open_graphics(800, 600, 0, 50, 0), 1);
  std::vector<int32_t>& delays = WatchDelays(host);
  fw_flip(-1);
  host.Advance(5);
  // 5 ms of the frame are used, so the flip waits the remaining 15.
  fw_flip(-1);  // 20 ms frames: 15 left to wait
  host.Advance(45);
  // The frame took 50 ms, more than the 20 ms period. It gets no delay, and no later frame is
  // shortened to catch up.
  fw_flip(-1);  // late: shown at once, counting starts again
  fw_flip(-1);
  // The clock is moved back before the flip, but the wait is still capped at one 20 ms period.
  host.SetClock(10);  // a clock set back waits one period at most
  fw_flip(-1);
  EXPECT_EQ(delays, (std::vector<int32_t>{15, 20, 20}));
}

TEST(Window, UnpacedFlipsNeverWait) {
  auto& host = platform::UseScriptedHost();
  ASSERT_EQ(fw_open_graphics(800, 600, 0, 0, 0), 1);
  std::vector<int32_t>& delays = WatchDelays(host);
  // A refresh rate of 0 gives nothing to pace to.
  for (int i = 0; i < 5; ++i) fw_flip(-1);  // no rate: nothing to pace to
  ASSERT_EQ(fw_open_graphics(800, 600, 0, 60, 0), 1);
  // With a rate set, fw_flip(0) still skips pacing, so neither loop waits.
  for (int i = 0; i < 5; ++i) fw_flip(0);
  EXPECT_TRUE(delays.empty());
}

TEST(Window, TerminateRequestIsReportedOnceAndClearedOnReading) {
  auto& host = platform::UseScriptedHost();
  ASSERT_EQ(fw_open_graphics(800, 600, 0, 60, 0), 1);
  EXPECT_EQ(fw_app_terminate_requested(), 0);
  // The quit is queued for frame 1, so it arrives only after the first present.
  host.QueueAtFrame(1, {InputEvent::kQuit});
  EXPECT_EQ(fw_app_terminate_requested(), 0);  // not before the first frame is shown
  fw_flip(0);
  // The first read reports the request and clears it, so the second read returns 0.
  EXPECT_EQ(fw_app_terminate_requested(), 1);
  EXPECT_EQ(fw_app_terminate_requested(), 0);
}

TEST(Window, MousePointerVisibilityReachesTheHost) {
  auto& host = platform::UseScriptedHost();
  // Hiding the pointer before any window exists reaches the host at once. The window opened later
  // keeps it hidden.
  fw_hide_mouse();
  EXPECT_FALSE(host.cursor_shown);
  ASSERT_EQ(fw_open_graphics(800, 600, 0, 60, 0), 1);
  EXPECT_FALSE(host.cursor_shown);
  fw_show_mouse();
  EXPECT_TRUE(host.cursor_shown);
}

}  // namespace

namespace {

TEST(Window, AScriptedRunShowsEachFrameAndFeedsInputFrameByFrame) {
  auto& host = platform::UseScriptedHost();
  ASSERT_EQ(fw_open_graphics(800, 600, 0, 60, 0), 1);
  // The key goes down before frame 1 and up before frame 2.
  host.QueueAtFrame(1, {InputEvent::kKeyDown, 32});
  host.QueueAtFrame(2, {InputEvent::kKeyUp, 32});
  std::vector<uint32_t> corners;
  std::vector<int32_t> space_held;
  // Each present records the top-left pixel of the frame the host was given.
  host.on_present = [&](platform::ScriptedHost& shown, int32_t) {
    corners.push_back(shown.LastFrame()[0]);
  };
  for (int32_t frame = 0; frame < 3; ++frame) {
    // Reads at the start of frames 0, 1 and 2 give 0, 1, 0, following the queued down and up.
    space_held.push_back(fw_key_down(32));
    fw_set_cls_color(frame * 100, 0, 255);
    fw_cls();
    fw_flip(-1);
  }
  EXPECT_EQ(space_held, (std::vector<int32_t>{0, 1, 0}));
  // Pixels are ARGB with full alpha. Red frame * 100 gives 0x00, 0x64 and 0xC8 over blue 0xFF.
  EXPECT_EQ(corners, (std::vector<uint32_t>{0xFF0000FFu, 0xFF6400FFu, 0xFFC800FFu}));
  EXPECT_EQ(host.Presents(), 3);
}

TEST(ScriptedHost, AFreshOneFindsThePlatformAsANewProcessDoes) {
  platform::UseScriptedHost();
  ASSERT_EQ(fw_open_graphics(1024, 768, 0, 60, 0), 1);
  fw_set_app_title(u"Left behind");
  // Taking a second scripted host while a window is open resets the first run's state.
  auto& used = platform::UseScriptedHost();
  used.Queue({InputEvent::kKeyDown, 32});
  used.Queue({InputEvent::kChar, 'a'});
  used.Queue({InputEvent::kMouseDown, 1});
  used.Queue({InputEvent::kQuit});
  // Queued input reaches the queries without any frame being shown.
  EXPECT_EQ(fw_key_down(32), 1);
  fw_seed_rnd(99);
  fw_set_color(1, 2, 3);
  fw_set_alpha(0.5f);
  fw_set_blend(5);
  fw_set_rotation(30.0f);
  fw_set_scale(2.0f, 3.0f);
  fw_set_cls_color(9, 9, 9);
  fw_cls();
  fw_set_auto_mid_handle(1);
  fw_set_image_font(fw_load_image_font(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 30, 4));
  ASSERT_GT(rt_handle_from_object(std::make_shared<platform::Object>()), 0);
  platform::NoteStopSignal();

  // The fresh host must find every setting made above back at its start value.
  auto& fresh = platform::UseScriptedHost();
  EXPECT_EQ(fw_key_down(32), 0);
  EXPECT_EQ(fw_key_hit(32), 0);
  EXPECT_EQ(fw_get_char(), 0);
  EXPECT_EQ(fw_mouse_down(1), 0);
  EXPECT_EQ(fw_app_terminate_requested(), 0);
  EXPECT_EQ(fw_app_stop_signalled(), 0);
  // Seeding with 99 is forgotten, and the random state is back at 4660.
  EXPECT_EQ(platform::RandomState(), 4660);
  int32_t r, g, b;
  fw_get_color(r, g, b);
  // The sum is 765 only when all three channels are at 255, so the draw colour is white again.
  EXPECT_EQ(r + g + b, 3 * 255);
  EXPECT_EQ(fw_get_alpha(), 1.0f);
  EXPECT_EQ(fw_get_blend(), 3);
  EXPECT_EQ(fw_get_rotation(), 0.0f);
  float sx, sy;
  fw_get_scale(sx, sy);
  EXPECT_EQ(sx * sy, 1.0f);
  const platform::BackBuffer& buffer = platform::TheBackBuffer();
  // The back buffer is back to 800x600 and all opaque black, not the 1024x768 window opened
  // earlier.
  EXPECT_EQ(buffer.width * buffer.height, 800 * 600);
  EXPECT_EQ(std::count(buffer.pixels.begin(), buffer.pixels.end(), 0xFF000000u), 800 * 600);
  fw_cls();
  EXPECT_EQ(buffer.pixels[0], 0xFF000000u);
  // Object handles are numbered from 1 again.
  EXPECT_EQ(rt_handle_from_object(std::make_shared<platform::Object>()), 1);
  platform::PixmapRef white = fw_create_pixmap(4, 4);
  {
    platform::PixelWrite write(*white);
    for (uint32_t& pixel : write.All()) pixel = 0xFFFFFFFFu;
  }
  // Auto mid-handle is off again, so the 4x4 image drawn at (10, 10) starts at (10, 10). That
  // leaves (8, 8), which it would cover if centred, black.
  fw_draw_image(fw_load_image(white, 0), 10, 10);
  EXPECT_EQ(buffer.pixels[size_t(10) * 800 + 10], 0xFFFFFFFFu);  // handled at its corner
  EXPECT_EQ(buffer.pixels[size_t(8) * 800 + 8], 0xFF000000u);
  EXPECT_EQ(fw_text_height(), 10);  // the built-in font
  // The window is closed, and reopening shows that the "Left behind" title is forgotten.
  EXPECT_FALSE(fresh.WindowOpen());
  ASSERT_EQ(fw_open_graphics(800, 600, 0, 60, 0), 1);
  EXPECT_EQ(fresh.caption, "");
}

// A loop waiting for a key that never comes, frame after frame.
void ShowFramesUntilSpaceIsHit() {
  while (fw_key_hit(32) == 0) fw_flip(0);
}

TEST(ScriptedHost, ARunWaitingFramesAfterItsInputRanOutFailsInsteadOfSpinning) {
  auto& host = platform::UseScriptedHost();
  ASSERT_EQ(fw_open_graphics(800, 600, 0, 60, 0), 1);
  // After the queued input runs out, up to 50 frames may pass with nothing left to feed.
  host.idle_frame_limit = 50;
  host.QueueAtFrame(200, {InputEvent::kKeyDown, 32});  // input still to come keeps it going
  ShowFramesUntilSpaceIsHit();
  // Input still queued keeps the first wait going through all 200 frames, whatever the limit.
  EXPECT_EQ(host.Presents(), 200);
  try {
    ShowFramesUntilSpaceIsHit();
    ADD_FAILURE() << "the wait never ended";
  } catch (const platform::ScriptRanOut& ran_out) {
    // The second wait presents 51 more frames, from 200 to 251, before the idle limit throws.
    EXPECT_EQ(host.Presents(), 251);
    EXPECT_NE(std::string(ran_out.what()).find("ran out"), std::string::npos);
  }
  // A limit of 0 turns the check off, so 100 idle frames pass without a throw.
  host.idle_frame_limit = 0;  // idle frames allowed
  for (int32_t frame = 0; frame < 100; ++frame) fw_flip(0);
}

TEST(ScriptedHost, ARunPollingWithoutFramesAfterItsInputRanOutFailsInsteadOfSpinning) {
  auto& host = platform::UseScriptedHost();
  // Here the limit counts queries made while no frame is shown, not frames.
  host.idle_poll_limit = 1000;
  host.Queue({InputEvent::kKeyDown, 32});
  host.Queue({InputEvent::kKeyUp, 32});
  EXPECT_EQ(fw_key_hit(32), 1);
  host.Advance(250);  // a key let go at once shows up after a quarter second here
  // The key stays up and no frame is ever shown. Once the queries pass 1000 the host throws
  // instead of spinning.
  EXPECT_THROW(while (fw_key_down(32) == 0){}, platform::ScriptRanOut);
}

}  // namespace

namespace {

using platform_stage::KeepingHost;

// A loop that clears and redraws its whole screen every pass.
class RepeatedFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatformState();
    // The raw pointer is taken before the move, because the platform owns the host from then on.
    auto host = std::make_unique<KeepingHost>();
    host_ = host.get();
    platform::InstallHost(std::move(host));
    ASSERT_EQ(fw_open_graphics(800, 600, 0, 60, 0), 1);
    // With auto mid-handle off, the image drawn at (300, 300) has its top-left pixel there.
    fw_set_auto_mid_handle(0);
    image_ = fw_create_image(4, 4, 1, 0);
    // The lock is kept in pixels_ so tests can write into the image after it has been drawn.
    pixels_ = fw_lock_image(image_, 0);
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 4; ++x) fw_write_pixel(pixels_, x, y, 0xFF00FF00u);
    }
    // A loop's first frames show it which clear begins what it shows.
    for (int32_t red : {1, 2}) {
      // Reds 1 and 2 differ, so both setup frames are presented. The counters are zeroed
      // afterwards so each test counts from here.
      DrawScreen(red);
      fw_flip(0);
    }
    presents_before_ = host_->Presents();
    host_->shown_again = 0;
  }
  void TearDown() override {
    // The pixmap reference is dropped before UseScriptedHost replaces the platform state and the
    // KeepingHost. host_ dangles from then on.
    pixels_.reset();
    platform::UseScriptedHost();
  }
  // The same whole state each pass, as a loop sets it.
  void DrawScreen(int32_t red) {
    // The whole draw state is set on every pass, so two passes with the same red make identical
    // calls.
    fw_set_blend(3);
    fw_set_alpha(1);
    fw_set_scale(1, 1);
    fw_set_rotation(0);
    fw_set_cls_color(10, 20, 30);
    fw_cls();
    fw_set_color(red, 0, 0);
    fw_draw_rect(10, 10, 50, 40);
    fw_set_color(255, 255, 255);
    fw_set_rotation(30);
    fw_draw_rect(200, 100, 40, 20);
    fw_set_rotation(0);
    fw_draw_line(100, 300, 180, 340);
    fw_plot(5, 5);
    fw_draw_image(image_, 300, 300);
    fw_draw_text(u"Abc", 400, 100);
  }
  // Reads the last presented frame in row-major order at width 800.
  uint32_t Shown(int32_t x, int32_t y) const { return host_->LastFrame()[size_t(y) * 800 + x]; }
  // Counts presents made after the two setup frames.
  int32_t Presents() const { return host_->Presents() - presents_before_; }

  KeepingHost* host_ = nullptr;
  int32_t presents_before_ = 0;
  int32_t image_ = 0;
  platform::PixmapRef pixels_;
};

TEST_F(RepeatedFrames, ARepeatedFrameIsShownAgainAndItsPixelsAreThereWhenAsked) {
  DrawScreen(200);
  fw_flip(0);
  ASSERT_EQ(Presents(), 1);
  const std::vector<uint32_t> first = host_->LastFrame();
  DrawScreen(200);
  fw_flip(0);
  // The second identical pass presents nothing new and is shown again once.
  EXPECT_EQ(Presents(), 1);
  EXPECT_EQ(host_->shown_again, 1);
  // A grab still returns the pixels of the repeated frame, which match the one presented.
  EXPECT_EQ(fw_grab_pixmap(0, 0, 800, 600)->pixels, first);
}

TEST_F(RepeatedFrames, AFrameWithAnyCallOrPixelChangedIsPresented) {
  DrawScreen(200);
  fw_flip(0);
  DrawScreen(201);
  fw_flip(0);
  ASSERT_EQ(Presents(), 2);
  // (20, 20) lies in the rect from (10, 10) to (60, 50). Red 201 is 0xC9.
  EXPECT_EQ(Shown(20, 20), 0xFFC90000u);
  // Changing one image pixel changes the picture even though the calls are the same, so the frame
  // is presented.
  fw_write_pixel(pixels_, 0, 0, 0xFF0000FFu);
  DrawScreen(201);
  fw_flip(0);
  ASSERT_EQ(Presents(), 3);
  EXPECT_EQ(Shown(300, 300), 0xFF0000FFu);
  // Written again with the same pixels, the picture is the same.
  fw_write_pixel(pixels_, 0, 0, 0xFF0000FFu);
  DrawScreen(201);
  fw_flip(0);
  // Writing the same value again leaves the picture unchanged, so nothing is presented.
  EXPECT_EQ(Presents(), 3);
}

TEST_F(RepeatedFrames, APixelMapChangedAfterItWasDrawnShowsThePixelsItWasDrawnWith) {
  DrawScreen(200);
  fw_flip(0);
  DrawScreen(200);
  // Both changes come after the image was drawn this pass: one through the held lock and one
  // through a new lock.
  fw_write_pixel(pixels_, 1, 0, 0xFFFF00FFu);
  {
    platform::PixelWrite write(*fw_lock_image(image_, 0));
    write.At(2, 0) = 0xFF00FFFFu;
  }
  fw_set_color(0, 0, 255);
  fw_draw_rect(700, 500, 10, 10);
  fw_flip(0);
  ASSERT_EQ(Presents(), 2);
  // The frame shows the green the image held when it was drawn, not the later writes.
  EXPECT_EQ(Shown(301, 300), 0xFF00FF00u);
  EXPECT_EQ(Shown(302, 300), 0xFF00FF00u);
  // The blue rect makes this frame differ, which is why it was presented at all.
  EXPECT_EQ(Shown(705, 505), 0xFF0000FFu);
}

// A lock for reading is no change, nor is its unlock: the frame still
// repeats, and is not presented again.
TEST_F(RepeatedFrames, AMapLockedForReadingAfterItWasDrawnStillRepeats) {
  for (int32_t pass = 0; pass < 3; ++pass) {
    DrawScreen(200);
    fw_read_pixel(fw_lock_image(image_, 0, 1, 0), 0, 0);
    fw_unlock_image(image_, 0);
    fw_flip(0);
  }
  // The first pass differs from the setup frame drawn with red 2 and is presented. The other two
  // are shown again.
  EXPECT_EQ(Presents(), 1);
  EXPECT_EQ(host_->shown_again, 2);
}

// As the tool does: each pass first paints a picture and grabs it, then
// clears again and draws its screen with the grabbed picture on it.
TEST_F(RepeatedFrames, APassThatGrabsBeforeItsScreenRepeatsWhileTheGrabDoes) {
  int32_t picture = fw_create_image(8, 8, 1, 0);
  auto pass = [&](int32_t blue) {
    fw_set_cls_color(0, 0, 0);
    fw_cls();
    fw_set_color(0, 0, blue);
    fw_draw_rect(2, 2, 4, 4);
    fw_grab_image(picture, 0, 0);
    DrawScreen(200);
    fw_set_color(255, 255, 255);
    fw_draw_image(picture, 600, 400);
    fw_flip(0);
  };
  // The grab is drawn into the screen at (600, 400). The first two passes are presented and only
  // the third repeats.
  for (int32_t i = 0; i < 3; ++i) pass(90);
  EXPECT_EQ(Presents(), 2);  // the first pass tells which clear begins the screen
  // Blue 90 is 0x5A in the grabbed picture.
  EXPECT_EQ(Shown(603, 403), 0xFF00005Au);
  // A different painting changes the grab, so the frame is presented, now showing 0x5B.
  pass(91);
  EXPECT_EQ(Presents(), 3);
  EXPECT_EQ(Shown(603, 403), 0xFF00005Bu);
  EXPECT_EQ(Shown(2, 2), 0xFF0A141Eu);  // the screen's clear covers the painting
}

TEST_F(RepeatedFrames, DrawingOnWithoutAClearBuildsOnTheFrameShown) {
  DrawScreen(200);
  fw_flip(0);
  // first is the frame already on screen, which the next identical pass repeats.
  const std::vector<uint32_t> first = host_->LastFrame();
  DrawScreen(200);
  fw_flip(0);
  fw_set_color(0, 0, 255);
  fw_plot(700, 500);
  fw_flip(0);
  // Only the first pass and the one with the plot are presented. The plot lands on the repeated
  // frame with no clear in between.
  ASSERT_EQ(Presents(), 2);
  std::vector<uint32_t> expected = first;
  expected[500 * 800 + 700] = 0xFF0000FFu;
  EXPECT_EQ(host_->LastFrame(), expected);
}

}  // namespace

namespace {

// The SDL host with a window on SDL's display-less video driver.
class SdlHostWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL's dummy driver gives a window with no display, so these tests need no screen.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    host_ = std::make_unique<platform::SdlHost>();
    // The window is 80x60 and not full screen.
    ASSERT_TRUE(host_->OpenWindow(80, 60, false, 0, "test"));
    TakeEvents();  // the window's own
  }
  // Quitting SDL also forgets the hint.
  void TearDown() override { host_.reset(); }

  // Pumps until the clock has moved on, so that nothing waiting is left.
  std::vector<InputEvent> TakeEvents() {
    SDL_Delay(2);
    std::vector<InputEvent> events;
    host_->PumpEvents(events);
    return events;
  }
  void AskForRepaint(SDL_WindowEventID what) {
    // The event is zero-filled, so every field but its type and window event id is 0.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = Uint8(what);
    // Pumping right after pushing lets the host see the event before the next Present.
    SDL_PushEvent(&event);
    TakeEvents();
  }

  std::unique_ptr<platform::SdlHost> host_;
  // One colour over the whole 80x60 frame, so a later change is easy to spot.
  std::vector<uint32_t> frame_ = std::vector<uint32_t>(80 * 60, 0xFF102030u);
};

TEST_F(SdlHostWindow, ShowsAFrameThatDiffersAndOneTheWindowAsksFor) {
  host_->Present(frame_.data(), 80, 60);
  int32_t shown = host_->FramesShown();
  ASSERT_EQ(shown, 1);
  host_->Present(frame_.data(), 80, 60);
  // An identical frame is not shown again by Present. ShowAgain returns true without counting a
  // new frame.
  EXPECT_TRUE(host_->ShowAgain());
  EXPECT_EQ(host_->FramesShown(), shown);
  // Changing only the last pixel is enough for the frame to be shown.
  frame_[80 * 60 - 1] = 0xFF405060u;
  host_->Present(frame_.data(), 80, 60);
  EXPECT_EQ(host_->FramesShown(), ++shown);
  for (SDL_WindowEventID what : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_RESTORED,
                                 SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_SHOWN}) {
    // After each of these window events, even an identical frame is shown, and so is a frame shown
    // again.
    AskForRepaint(what);
    host_->Present(frame_.data(), 80, 60);
    EXPECT_EQ(host_->FramesShown(), ++shown) << int(what);
    AskForRepaint(what);
    EXPECT_TRUE(host_->ShowAgain());
    EXPECT_EQ(host_->FramesShown(), ++shown) << int(what);
  }
  host_->CloseWindow();
  // Closing the window leaves nothing to show again, so ShowAgain returns false.
  EXPECT_FALSE(host_->ShowAgain());  // a new window starts with nothing to show again
}

}  // namespace

namespace {

// The handlers the SDL host installs only note a stop signal, so that the
// program can end at its next frame with its saves; a second one ends the
// process the usual way. One ignored from the start, as nohup leaves SIGHUP,
// stays ignored. The others start at their defaults, however the suite was
// started (a background job ignores SIGINT).
TEST(StopSignalDeathTest, OneIsNotedForGoodAndASecondEndsTheProcess) {
  platform::UseScriptedHost();
  const int signals[] = {SIGHUP, SIGINT, SIGTERM};
  // The old dispositions are saved in before[] so the end of the test can put them back.
  struct sigaction ignored {
  }, usual{}, before[3]{};
  ignored.sa_handler = SIG_IGN;
  usual.sa_handler = SIG_DFL;
  // SIGHUP starts ignored, as under nohup. SIGINT and SIGTERM start at their defaults.
  for (int i = 0; i < 3; ++i) sigaction(signals[i], i == 0 ? &ignored : &usual, &before[i]);
  platform::InstallStopSignalHandlers();
  // An ignored SIGHUP stays ignored and notes nothing.
  raise(SIGHUP);
  EXPECT_EQ(fw_app_stop_signalled(), 0);
  raise(SIGINT);
  EXPECT_EQ(fw_app_stop_signalled(), 1);
  EXPECT_EQ(fw_app_stop_signalled(), 1);  // reading leaves it noted
  // EXPECT_EXIT raises SIGTERM in a child process. That second stop signal ends the child with
  // SIGTERM itself.
  EXPECT_EXIT(raise(SIGTERM), testing::KilledBySignal(SIGTERM), "");
  platform::RestoreStopSignalHandlers();
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &before[i], nullptr);
  // Resetting clears the noted stop so it cannot leak into later tests.
  platform::ResetPlatformState();
}

}  // namespace
