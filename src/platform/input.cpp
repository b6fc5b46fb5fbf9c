// Keyboard, mouse and joystick state, fed by the host's event pump.
#include <algorithm>
#include <array>
#include <deque>
#include <utility>

#include "internal.h"

namespace platform {
namespace {

constexpr int32_t kKeyCount = 256;
constexpr size_t kCharQueueSize = 256;
constexpr int32_t kMouseButtons = 3;

// Held flags and press counts of a set of buttons numbered from 0.
template <size_t N>
struct Buttons {
  std::array<bool, N> held{};
  std::array<int32_t, N> presses{};

  static bool Valid(int32_t index) { return index >= 0 && size_t(index) < N; }
  void Press(int32_t index) {
    if (!Valid(index)) return;
    held[size_t(index)] = true;
    presses[size_t(index)] = wrap_add(presses[size_t(index)], 1);
  }
  void Release(int32_t index) {
    if (Valid(index)) held[size_t(index)] = false;
  }
  void ReleaseAll() { held.fill(false); }
  int32_t Down(int32_t index) const { return Valid(index) && held[size_t(index)] ? 1 : 0; }
  int32_t TakePresses(int32_t index) {
    if (!Valid(index)) return 0;
    return std::exchange(presses[size_t(index)], 0);
  }
  void Clear() {
    ReleaseAll();
    presses.fill(0);
  }
};

// Input held back until the program can see it as the pointer sent it. A
// touchscreen or a script moves the pointer and presses in one step, but the
// program judges a press where it last read the pointer, so a press waits
// until the pointer has been read where it was made. Events behind a waiting
// one wait with it, in order.
struct WaitingInput {
  std::deque<InputEvent> events;  // from the host, not yet taken in
  float read_x = 0, read_y = 0;   // window position of the last pointer read
  bool queried_since_read = true;
  std::array<int32_t, kMouseButtons + 1> passes_before_change{};
  // When the first event began to wait: a loop that never reads the pointer
  // gets it after two shown frames, or after kLongestWaitMs without frames.
  bool front_waits = false;
  uint32_t since_flips = 0, since_ms = 0;
  uint32_t flips = 0;
};
// A pass begins with a read of the pointer. A press may come in after some
// controls of its pass were tested, so its release waits until two passes
// have begun: the second sees it held all through. A new press waits until a
// pass has begun after the release, so that the tool sees the button up at
// that pass's end.
constexpr int32_t kPassesHeld = 2, kPassesUp = 1;
constexpr uint32_t kLongestWaitMs = 250;  // far longer than any frame takes

struct InputState {
  Buttons<kKeyCount> keys;
  Buttons<kMouseButtons + 1> mouse;  // index 0 unused, 1 left, 2 right, 3 middle
  std::deque<int32_t> typed;
  float mouse_window_x = 0, mouse_window_y = 0;
  int32_t wheel_steps = 0;
  WaitingInput waiting;
};

InputState& State() {
  static InputState state;
  return state;
}

void MoveMouse(InputState& state, const InputEvent& event) {
  state.mouse_window_x = event.x;
  state.mouse_window_y = event.y;
}

// Whether the event presses a button that is up or releases one held.
bool ChangesMouseButton(const InputState& state, const InputEvent& event) {
  const int32_t held = event.kind == InputEvent::kMouseDown ? 0 : 1;
  return state.mouse.Valid(event.code) && state.mouse.Down(event.code) == held;
}

void ChangeMouseButton(InputState& state, const InputEvent& event) {
  MoveMouse(state, event);
  const bool press = event.kind == InputEvent::kMouseDown;
  if (ChangesMouseButton(state, event))
    state.waiting.passes_before_change[size_t(event.code)] = press ? kPassesHeld : kPassesUp;
  if (press) {
    state.mouse.Press(event.code);
  } else {
    state.mouse.Release(event.code);
  }
}

void Apply(InputState& state, const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::kKeyDown:
      state.keys.Press(event.code);
      break;
    case InputEvent::kKeyUp:
      state.keys.Release(event.code);
      break;
    case InputEvent::kChar:
      // A full queue drops new characters, as a typist outrunning the reader.
      if (state.typed.size() < kCharQueueSize) state.typed.push_back(event.code);
      break;
    case InputEvent::kMouseMove:
      MoveMouse(state, event);
      break;
    case InputEvent::kMouseDown:
    case InputEvent::kMouseUp:
      ChangeMouseButton(state, event);
      break;
    case InputEvent::kWheel:
      state.wheel_steps = wrap_add(state.wheel_steps, event.code);
      break;
    case InputEvent::kQuit:
      RequestTerminate();
      break;
    case InputEvent::kFocusLost:
      // Nothing held stays held: its release will not come here. Presses
      // made before still count.
      state.keys.ReleaseAll();
      state.mouse.ReleaseAll();
      state.waiting.passes_before_change.fill(0);
      break;
  }
}

bool IsMouseButtonCode(int32_t key) { return key >= 1 && key <= kMouseButtons; }

bool WaitedLongEnough(WaitingInput& waiting) {
  const uint32_t now = CurrentHost().Millisecs();
  if (!waiting.front_waits) {
    waiting.front_waits = true;
    waiting.since_flips = waiting.flips;
    waiting.since_ms = now;
    return false;
  }
  return waiting.flips - waiting.since_flips >= 2 || now - waiting.since_ms >= kLongestWaitMs;
}

bool MustWait(InputState& state, const InputEvent& event) {
  const bool press = event.kind == InputEvent::kMouseDown;
  if (!press && event.kind != InputEvent::kMouseUp) return false;
  MoveMouse(state, event);  // the move is taken in at once
  WaitingInput& waiting = state.waiting;
  bool waits =
      ChangesMouseButton(state, event) && waiting.passes_before_change[size_t(event.code)] > 0;
  if (press) waits = waits || event.x != waiting.read_x || event.y != waiting.read_y;
  return waits && !WaitedLongEnough(waiting);
}

void TakeInEvents() {
  std::vector<InputEvent> events;
  CurrentHost().PumpEvents(events);
  InputState& state = State();
  std::deque<InputEvent>& queue = state.waiting.events;
  queue.insert(queue.end(), events.begin(), events.end());
  while (!queue.empty() && !MustWait(state, queue.front())) {
    Apply(state, queue.front());
    queue.pop_front();
    state.waiting.front_waits = false;
  }
}

// A read that follows some other input query begins a pass. It counts the
// pass before taking in, so that a release it lets through, and the moves
// behind it, are read in that pass. The hub reads x and then y: y right after
// x answers from the same taking-in, so that the two always agree.
void VirtualMouse(float& x, float& y, bool y_right_after_x) {
  InputState& state = State();
  WaitingInput& waiting = state.waiting;
  const bool new_pass = waiting.queried_since_read;
  waiting.queried_since_read = false;
  if (new_pass) {
    for (int32_t& passes : waiting.passes_before_change) passes = std::max(passes - 1, 0);
  }
  if (new_pass || !y_right_after_x) TakeInEvents();
  waiting.read_x = state.mouse_window_x;
  waiting.read_y = state.mouse_window_y;
  int32_t width = 0, height = 0;
  VirtualResolution(width, height);
  CurrentHost().WindowToVirtual(state.mouse_window_x, state.mouse_window_y, width, height, x, y);
}

JoystickState Joystick(int32_t port) {
  if (port < 0 || port >= CurrentHost().JoystickCount()) return {};
  return CurrentHost().Joystick(port);
}

float Axis(int32_t port, int32_t axis) {
  return std::clamp(Joystick(port).axes[axis], -1.0f, 1.0f);
}

}  // namespace

void PumpInput() {
  TakeInEvents();
  State().waiting.queried_since_read = true;
}

void CountFlipForInput() { ++State().waiting.flips; }

void ResetInput() { State() = InputState{}; }

}  // namespace platform

using platform::PumpInput;

int32_t fw_key_down(int32_t key) {
  PumpInput();
  if (platform::IsMouseButtonCode(key)) return 0;
  return platform::State().keys.Down(key);
}

int32_t fw_key_hit(int32_t key) {
  PumpInput();
  if (platform::IsMouseButtonCode(key)) return 0;
  return platform::State().keys.TakePresses(key);
}

int32_t fw_get_char() {
  PumpInput();
  std::deque<int32_t>& typed = platform::State().typed;
  if (typed.empty()) return 0;
  int32_t code = typed.front();
  typed.pop_front();
  return code;
}

Text platform::TakeTypedCharacter() {
  const std::deque<int32_t>& typed = State().typed;
  for (int32_t unit = fw_get_char(); unit != 0; unit = fw_get_char()) {
    if (!IsHighSurrogate(unit) && !IsLowSurrogate(unit)) return Text(1, char16_t(unit));
    if (IsHighSurrogate(unit) && !typed.empty() && IsLowSurrogate(typed.front()))
      return Text{char16_t(unit), char16_t(fw_get_char())};
  }
  return Text();
}

void fw_flush_keys() {
  PumpInput();
  platform::InputState& state = platform::State();
  state.keys.Clear();
  state.typed.clear();
  // Keys waiting behind a press were typed before this call too.
  std::erase_if(state.waiting.events, [](const platform::InputEvent& event) {
    return event.kind == platform::InputEvent::kKeyDown ||
           event.kind == platform::InputEvent::kKeyUp || event.kind == platform::InputEvent::kChar;
  });
}

int32_t fw_mouse_down(int32_t button) {
  PumpInput();
  return platform::IsMouseButtonCode(button) ? platform::State().mouse.Down(button) : 0;
}

int32_t fw_mouse_hit(int32_t button) {
  PumpInput();
  return platform::IsMouseButtonCode(button) ? platform::State().mouse.TakePresses(button) : 0;
}

float fw_virtual_mouse_x() {
  float x = 0, y = 0;
  platform::VirtualMouse(x, y, false);
  return x;
}

float fw_virtual_mouse_y() {
  float x = 0, y = 0;
  platform::VirtualMouse(x, y, true);
  return y;
}

int32_t fw_mouse_z_speed() {
  PumpInput();
  return std::exchange(platform::State().wheel_steps, 0);
}

int32_t fw_joy_count() { return platform::CurrentHost().JoystickCount(); }

Text fw_joy_name(int32_t port) { return platform::Joystick(port).name; }

int32_t fw_joy_button_caps(int32_t port) {
  int32_t buttons = platform::Joystick(port).buttons;
  if (buttons <= 0) return 0;
  if (buttons >= 32) return -1;  // every bit
  return static_cast<int32_t>((1u << buttons) - 1u);
}

int32_t fw_joy_button_down(int32_t button, int32_t port) {
  if (button < 0 || button >= 32) return 0;
  return (platform::Joystick(port).held >> button) & 1u ? 1 : 0;
}

float fw_joy_axis_x(int32_t port) { return platform::Axis(port, 0); }
float fw_joy_axis_y(int32_t port) { return platform::Axis(port, 1); }
float fw_joy_axis_z(int32_t port) { return platform::Axis(port, 2); }
float fw_joy_axis_r(int32_t port) { return platform::Axis(port, 3); }
float fw_joy_axis_u(int32_t port) { return platform::Axis(port, 4); }
float fw_joy_axis_v(int32_t port) { return platform::Axis(port, 5); }

float fw_joy_hat(int32_t port) { return platform::Joystick(port).hat; }
