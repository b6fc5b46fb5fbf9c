// Where every test case starts: the platform as a new process finds it, on a
// fresh scripted host, and the globals of the engine, the tool, the
// sequencer and the scores at their start values, so that no case sees what
// another one left behind, whatever order the cases run in.
#pragma once

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/platform.h"
#include "platform/platform_stage.h"

inline platform::ScriptedHost& FreshStart() {
  platform::ScriptedHost& host = platform::UseScriptedHost();
  engine::ResetRunState();
  return host;
}

// The pointer moves to (x, y) and is latched there as the hub latches it;
// then buttons 1 and 2 go down or up where it rests.
inline void PointerAt(platform::ScriptedHost& host, int32_t x, int32_t y, bool left,
                      bool right = false) {
  using platform::InputEvent;
  host.Queue({InputEvent::kMouseMove, 0, float(x), float(y)});
  engine::MouseX = rt_float_to_int(fw_virtual_mouse_x());
  engine::MouseY = rt_float_to_int(fw_virtual_mouse_y());
  host.Queue({left ? InputEvent::kMouseDown : InputEvent::kMouseUp, 1, float(x), float(y)});
  host.Queue({right ? InputEvent::kMouseDown : InputEvent::kMouseUp, 2, float(x), float(y)});
  fw_mouse_down(1);  // taken in as the pass's next query takes them
}

// The fixture of cases that need nothing more than a fresh start.
class FreshStartTest : public ::testing::Test {
 protected:
  void SetUp() override { host_ = &FreshStart(); }
  platform::ScriptedHost* host_ = nullptr;
};
