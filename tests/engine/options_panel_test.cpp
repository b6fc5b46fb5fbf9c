/*
 * Drives the options panel's frame function on a staged engine. Tests feed pointer, button and key
 * events to the scripted host, then check the settings, key bindings, joystick flags and panel
 * height that the frame leaves behind. The fixture opens the panel at its resting height of 20
 * with fonts and icons loaded. Helpers either set the pointer directly or rest it for three
 * frames, so an earlier click has cleared before a new one is queued. Most cases run whole frames;
 * two call a single row or slider alone to show which part of the frame produces a result.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/engine.h"
#include "engine_stage.h"

namespace {

using engine::EngineSettings;
using engine::kAudioDriverSetting;
using engine::kFullScreenSetting;
using engine::kMasterVolumeSetting;
using engine::kMusicVolumeSetting;
using engine::kSlowSystemSetting;
using engine::kSoundVolumeSetting;
using engine_stage::EngineStage;
using engine_stage::KeyDown;
using engine_stage::MouseDown;
using engine_stage::MouseUp;

// x 520; the audio driver row, the volume sliders and the joystick names are clicked at small
// offsets right of it.
constexpr int32_t kAudioColumn = 800 - 280;

// The panel open and at rest, with the fonts and icons it draws.
class OptionsPanelTest : public ::testing::Test {
 protected:
  // Height 20 is where the slide case shows the open panel coming to rest, so every case starts
  // with no slide pending.
  OptionsPanelTest() {
    stage_.LoadFonts();
    stage_.MakeIcons();
    engine::OptionsOpen = 1;
    engine::OptionsPanelY = 20;
  }

  // The widgets read the position the hub latched.
  static void PointAt(int32_t x, int32_t y) {
    // Writes the engine's pointer position directly, so no pointer event or latching pass is
    // needed before a frame reads it.
    engine::MouseX = x;
    engine::MouseY = y;
  }
  void Click() {
    stage_.host().Queue(MouseDown(1));
    stage_.host().Queue(MouseUp(1));
  }
  // The pointer rests three frames, as the hub latches it, before the click:
  // an earlier click is seen held for two and up for one.
  void ClickAt(int32_t x, int32_t y) {
    // Each rest frame reads the pointer, as the hub does each pass, then runs the panel; three of
    // them cover the two held frames and one up frame of a previous click.
    for (int32_t frame = 0; frame < 3; ++frame) {
      fw_virtual_mouse_x();
      engine::OptionsMenuFrame();
    }
    PointAt(x, y);
    Click();
    // This frame takes in the press; the queued release follows on a later pass, since a button
    // changes at most once a pass.
    engine::OptionsMenuFrame();
  }
  // Drags with the left button held: the stored slider value after a frame.
  int32_t DragSlider(int32_t setting, int32_t dx) {
    // Sliders start 70 below the panel top and are 50 apart: with the panel at 20, master's is at
    // 90, and the pointer sits 10 below it.
    const int32_t slider_y = engine::OptionsPanelY + 70 + 50 * (setting - kMasterVolumeSetting);
    PointAt(kAudioColumn + dx, slider_y + 10);
    stage_.host().Queue(MouseDown(1));
    engine::OptionsMenuFrame();
    // The release is queued only after the frame, so that frame sees the button held; a later
    // frame or drag takes the release.
    stage_.host().Queue(MouseUp(1));
    return EngineSettings[setting];
  }

  EngineStage stage_;
};

TEST_F(OptionsPanelTest, SlidesThirtyTwoPixelsAFrameToItsRestAndBack) {
  // From the closed height of -300 the panel moves 32 a frame: nine frames reach 20, where it
  // stops, and ten frames back reach -300 again.
  engine::OptionsPanelY = engine::kOptionsPanelClosedY;
  std::vector<int32_t> opening, closing;
  for (int i = 0; i < 11; ++i) {
    engine::OptionsMenuFrame();
    opening.push_back(engine::OptionsPanelY);
  }
  engine::OptionsOpen = 0;
  for (int i = 0; i < 11; ++i) {
    engine::OptionsMenuFrame();
    closing.push_back(engine::OptionsPanelY);
  }
  EXPECT_EQ(opening,
            (std::vector<int32_t>{-268, -236, -204, -172, -140, -108, -76, -44, -12, 20, 20}));
  EXPECT_EQ(closing,
            (std::vector<int32_t>{-12, -44, -76, -108, -140, -172, -204, -236, -268, -300, -300}));
}

TEST_F(OptionsPanelTest, ClosedPanelDrawsNothing) {
  engine::OptionsOpen = 0;
  engine::OptionsPanelY = engine::kOptionsPanelClosedY;
  // A distinct clear colour makes any pixel the frame draws show up in the comparison.
  fw_set_cls_color(1, 2, 3);
  fw_cls();
  platform::PixmapRef before = fw_grab_pixmap(0, 0, 800, 600);
  engine::OptionsMenuFrame();
  EXPECT_EQ(fw_grab_pixmap(0, 0, 800, 600)->pixels, before->pixels);
}

TEST_F(OptionsPanelTest, FullscreenClickCyclesOnlyThatRowAndLeavesTheWindowAlone) {
  // The count of opened windows shows the row only changes the stored setting; the display is set
  // up again only through Apply, as the last case shows.
  const int32_t windows = stage_.host().windows_opened;
  // The row lies 30 below the panel top; 16 more lands inside it, at y 66.
  ClickAt(30, 20 + 30 + 16);
  EXPECT_EQ(EngineSettings[kFullScreenSetting], 1);
  EXPECT_EQ(EngineSettings[kSlowSystemSetting], 0);
  EXPECT_EQ(EngineSettings[kAudioDriverSetting], 0);
  EXPECT_FALSE(stage_.host().fullscreen);
  EXPECT_EQ(stage_.host().windows_opened, windows);
  ClickAt(30, 20 + 30 + 16);
  EXPECT_EQ(EngineSettings[kFullScreenSetting], 0);
}

TEST_F(OptionsPanelTest, FrameSkipRowSnapsBackThroughTheSlidersCountedDraws) {
  PointAt(30, 20 + 108 + 16);
  Click();
  // Latches the click as the frame would, so the row can be called on its own.
  engine::MouseHit1 = fw_mouse_hit(1);
  engine::SettingChooserRow(kSlowSystemSetting, 20, 108, 18, u"Draw all Frames|Decent System",
                            u"Frameskip|Slow System", u"", u"", u"", u"");
  EXPECT_EQ(EngineSettings[kSlowSystemSetting], 1);  // the row alone sets it

  EngineSettings[kSlowSystemSetting] = 0;
  // The same click run through a whole frame, which also draws the sliders, leaves the setting at
  // 0.
  ClickAt(30, 20 + 108 + 16);
  EXPECT_EQ(EngineSettings[kSlowSystemSetting], 0);  // the whole panel frame does not keep it
}

TEST_F(OptionsPanelTest, SlidersSnapNearTheirEnds) {
  // Offsets near each end store the end value (3 gives 0, 95 gives 100); offsets 50 and 60 store
  // 52 and 62.
  EXPECT_EQ(DragSlider(kMasterVolumeSetting, 3), 0);
  EXPECT_EQ(DragSlider(kSoundVolumeSetting, 50), 52);
  EXPECT_EQ(DragSlider(kMusicVolumeSetting, 95), 100);
  EXPECT_EQ(DragSlider(kMasterVolumeSetting, 60), 62);
}

TEST_F(OptionsPanelTest, SliderItselfDoesNotSnap) {
  // The slider is called outside a panel frame, so the panel's press flag is set by hand.
  engine::OptionsPanelHoldsPress = engine::kPanelPress;
  PointAt(103, 110);
  stage_.host().Queue(MouseDown(1));
  // On its own the slider returns 5 for this press, with no snapping to its end.
  EXPECT_EQ(engine::VolumeSlider(50, 100, 100, u"Master Volume"), 5);
  PointAt(300, 110);  // outside: the value stays
  EXPECT_EQ(engine::VolumeSlider(50, 100, 100, u"Master Volume"), 50);
}

TEST_F(OptionsPanelTest, AudioRowOffersAtMostSixDrivers) {
  // All four expectations fit a step to (value + 1) modulo the offered count, capped at six and 1
  // when empty: 5 goes to 0 and 7 to 2 with eight names, 1 to 0 with two names, 0 to 0 with none.
  engine::AudioDriverNames = {u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H"};
  EngineSettings[kAudioDriverSetting] = 5;
  // The driver row lies 20 below the panel top, so the click lands at (530, 56).
  ClickAt(kAudioColumn + 10, 20 + 20 + 16);
  EXPECT_EQ(EngineSettings[kAudioDriverSetting], 0);

  EngineSettings[kAudioDriverSetting] = 7;  // beyond the offered options
  ClickAt(kAudioColumn + 10, 20 + 20 + 16);
  EXPECT_EQ(EngineSettings[kAudioDriverSetting], 2);

  engine::AudioDriverNames = {u"Null", u"FreeAudio"};
  EngineSettings[kAudioDriverSetting] = 1;
  ClickAt(kAudioColumn + 10, 20 + 20 + 16);
  EXPECT_EQ(EngineSettings[kAudioDriverSetting], 0);

  engine::AudioDriverNames.clear();  // one option, "AUDIO"
  EngineSettings[kAudioDriverSetting] = 0;
  ClickAt(kAudioColumn + 10, 20 + 20 + 16);
  EXPECT_EQ(EngineSettings[kAudioDriverSetting], 0);
}

TEST_F(OptionsPanelTest, KeyBindingBoxesTakeTheHeldKeyOnlyWhenShownAndAtRest) {
  // The pointer rests 20 inside the box, at (320, 50).
  const int32_t box_x = 250 + 50, box_y = 20 + 10;  // player 1, control 0
  PointAt(box_x + 20, box_y + 20);
  stage_.host().Queue(KeyDown(75));
  engine::OptionsMenuFrame();
  EXPECT_EQ(engine::KeyMap[0], 38);  // hidden while MouseMode is 1

  engine::MouseMode = 0;
  // One 32-pixel step takes -12 to 20, the rest height, within the same frame in which the boxes
  // read the held key.
  engine::OptionsPanelY = -12;
  engine::OptionsMenuFrame();  // slides to 20 in this frame, so the box reacts
  EXPECT_EQ(engine::KeyMap[0], 75);

  stage_.host().Queue(engine_stage::KeyUp(75));
  stage_.host().Queue(MouseDown(1));
  engine::OptionsMenuFrame();
  EXPECT_EQ(engine::KeyMap[0], 75);  // a mouse button is no binding

  platform_stage::Passes(2);  // what follows the press and the key's release
  stage_.host().Queue(KeyDown(8));
  engine::OptionsMenuFrame();
  EXPECT_EQ(engine::KeyMap[0], 0);  // Backspace unbinds
}

TEST_F(OptionsPanelTest, KeyBindingBoxesIgnoreInputWhileThePanelIsAboveTheTop) {
  engine::MouseMode = 0;
  engine::OptionsPanelY = -76;
  // After the slide to -44 the box is at -34 and the pointer is 20 inside it, but the panel is
  // still above the screen top.
  PointAt(300 + 20, -76 + 32 + 10 + 20);  // on the box after this frame's slide
  stage_.host().Queue(KeyDown(75));
  engine::OptionsMenuFrame();
  EXPECT_EQ(engine::OptionsPanelY, -44);
  EXPECT_EQ(engine::KeyMap[0], 38);
}

TEST_F(OptionsPanelTest, ClickingAJoystickNameTogglesIt) {
  // A four-button pad on the host; the engine's slot 1 is given its name and marked present.
  platform::JoystickState pad;
  pad.name = u"Pad";
  pad.buttons = 4;
  stage_.host().joysticks = {pad};
  engine::JoyCount = 1;
  engine::JoyNames[1] = u"Pad";
  engine::JoyPresent[1] = 1;
  // The name lies at y 257 and x 525; the panel consumes the click, and MouseHit1 is left at 0.
  ClickAt(kAudioColumn + 5, 20 + 230 + 7);
  EXPECT_EQ(engine::JoyPresent[1], 0);
  EXPECT_EQ(engine::MouseHit1, 0);
  ClickAt(kAudioColumn + 5, 20 + 230 + 7);
  EXPECT_EQ(engine::JoyPresent[1], 1);
}

TEST_F(OptionsPanelTest, ApplyClosesWritesSetupAndRerunsTheDisplaySetUpOnce) {
  engine::CommonObjectsLoaded = 1;
  EngineSettings[kFullScreenSetting] = 1;
  const int32_t windows = stage_.host().windows_opened;
  // Font 2 is set before fw_text_height is read, so the click lands half a line below 258 under
  // the panel top.
  fw_set_image_font(engine::FontTable[2]);
  ClickAt(22, 20 + 258 + fw_text_height() / 2);

  // One new window, the host now fullscreen and one "Changed Graphics Mode" line show that Apply
  // ran the display set-up exactly once with the stored fullscreen setting.
  EXPECT_EQ(engine::OptionsOpen, 0);
  EXPECT_EQ(stage_.host().windows_opened, windows + 1);
  EXPECT_TRUE(stage_.host().fullscreen);
  EXPECT_TRUE(std::filesystem::exists(stage_.files_dir() / "Setup.ini"));
  std::vector<Text> log = stage_.LogLines();
  EXPECT_EQ(std::count(log.begin(), log.end(), u"\tChanged Graphics Mode ingame."), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), u"Starting Engine Test"), 1);
}

}  // namespace
