/*
 * Checks the one-call-per-frame editing of EditTextField. Characters arrive one per call and
 * control codes are dropped. Backspace deletes a whole character, including a surrogate pair, on
 * the first call and then every eighth call while held. Each case starts from FreshStart, so
 * BackspaceRepeat, PlayerName and the input queue begin at their start values; the last case
 * drives the full name entry dialog with input timed to its frames.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "fresh_start.h"

namespace {

using namespace engine;
using platform::InputEvent;

class TextEntry : public ::testing::Test {
 protected:
  void SetUp() override { host_ = &FreshStart(); }

  void Key(int32_t code, bool down) {
    host_->Queue(InputEvent{down ? InputEvent::kKeyDown : InputEvent::kKeyUp, code});
  }
  void Type(const Text& text) {
    // One event per UTF-16 unit, so a character beyond the first plane arrives as two.
    for (char16_t c : text) host_->Queue(InputEvent{InputEvent::kChar, c});
  }

  platform::ScriptedHost* host_ = nullptr;
};

// A character beyond the first plane is two code units, deleted as one.
TEST_F(TextEntry, HeldBackspaceDeletesAWholeCharacterAtOnceThenEveryEighthCall) {
  Text text = u"abc\U0001F600\u00E9\U0001F600";
  Key(8, true);
  // Deletions fall on calls 1, 9 and 17, removing the emoji, the é and the other emoji.
  for (int call = 1; call <= 20; ++call) text = EditTextField(text);
  EXPECT_EQ(text, u"abc");
  // Clearing the repeat count makes the next held call delete at once.
  BackspaceRepeat = 0;
  EXPECT_EQ(EditTextField(u"\U0001F600"), u"");
}

TEST_F(TextEntry, ReleasingBackspaceForOneCallLetsTheNextPressDeleteAtOnce) {
  Text text = u"abcd";
  Key(8, true);
  text = EditTextField(text);
  text = EditTextField(text);
  platform_stage::Passes(2);  // the loop's passes, in which the release shows
  Key(8, false);
  text = EditTextField(text);
  EXPECT_EQ(BackspaceRepeat, 0);
  platform_stage::Passes(1);
  Key(8, true);
  text = EditTextField(text);
  EXPECT_EQ(text, u"ab");
}

TEST_F(TextEntry, TypedCharactersArriveOnePerCallAndControlCodesAreIgnored) {
  Type(u"h\ti!");
  Text text;
  text = EditTextField(text);
  EXPECT_EQ(text, u"h");
  for (int call = 0; call < 5; ++call) text = EditTextField(text);
  EXPECT_EQ(text, u"hi!");
}

// Typed whole too, so the deletion leaves no half for the next call.
TEST_F(TextEntry, ACharacterTypedWithADeletingBackspaceIsAppendedThenDeleted) {
  Type(u"\U0001F600");
  Key(8, true);
  // The emoji's two units are appended and removed together in one call, leaving "ab".
  EXPECT_EQ(EditTextField(u"ab"), u"ab");
  Key(8, false);
  EXPECT_EQ(EditTextField(u""), u"");
  Key(8, true);
  EXPECT_EQ(EditTextField(u""), u"");
  EXPECT_EQ(PlayerName, u"Player");
}

}  // namespace

namespace {

TEST_F(TextEntry, NameEntryDialogEditsPlayerNameUntilEnterAndReseedsFromTheClock) {
  fw_open_graphics(800, 600, 0, 60, 0);
  // Input before the dialog is flushed; these arrive during its frames.
  host_->QueueAtFrame(1, InputEvent{InputEvent::kChar, u'a'});
  host_->QueueAtFrame(1, InputEvent{InputEvent::kChar, u'b'});
  host_->QueueAtFrame(3, InputEvent{InputEvent::kKeyDown, 8});
  host_->QueueAtFrame(3, InputEvent{InputEvent::kKeyUp, 8});
  host_->QueueAtFrame(5, InputEvent{InputEvent::kKeyDown, 13});
  host_->QueueAtFrame(6, InputEvent{InputEvent::kKeyUp, 13});

  EXPECT_EQ(RunNameEntryDialog(), 0);
  // "Player" plus a and b, then the Backspace at frame 3 removes b; Enter at frame 5 ends the
  // dialog after six presents.
  EXPECT_EQ(PlayerName, u"Playera");
  EXPECT_EQ(host_->Presents(), 6);
  EXPECT_EQ(platform::RandomState(), rt_millisecs() & 0x7fffffff);
}

}  // namespace
