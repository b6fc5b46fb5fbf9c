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
  void CountPress(int32_t index) {
    if (Valid(index)) presses[size_t(index)] = wrap_add(presses[size_t(index)], 1);
  }
  void Hold(int32_t index, bool down) {
    if (Valid(index)) held[size_t(index)] = down;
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

// Input is taken in so that the program sees it as the devices made it. A
// pass begins with a read of the pointer that follows some other input query.
// - The host's events go through one queue, in order. A press made where the
//   pointer was not read (a touchscreen or a script moves and presses in one
//   step) waits until the pointer was read at its place and that frame was
//   shown: the latch then holds its place, and the options panel, which asks
//   for a frame's presses first, sees it. What comes behind a change of a
//   mouse button waits until the next pass begins, so that the latch holds
//   the place of the change also when the pointer moved on in the same
//   instant. Everything behind a waiting event waits with it.
// - A key or button let go quickly stays held until a whole pass saw it held.
//   A press may come after some controls of its pass were tested, so its
//   release waits until two passes have begun; one is enough for a press
//   taken in as a pass begins or before anything was asked since a frame was
//   shown. A new press shows once a pass has begun after the release, so that
//   the loop sees it up in between. A button's release waits in the queue; a
//   key's waits apart, so that key presses and typed characters are counted
//   as they come.
// A loop that never reads the pointer counts shown frames instead of passes;
// one that shows none either gets what waits after kLongestWaitMs. What
// waited only behind a button change that a fallback let in waits no more.
constexpr uint32_t kPassesHeld = 2, kPassesHeldFromStart = 1, kPassesUp = 1;
constexpr uint32_t kFlipsWaited = 2;
constexpr uint32_t kLongestWaitMs = 250;  // far longer than any frame takes

// kLate: let in by a fallback rather than by the passes.
enum class Entry { kWaits, kNow, kLate };

// When something began to wait, for the fallbacks.
struct Wait {
  bool begun = false;
  uint32_t since_flips = 0, since_ms = 0;
};

// When a key or button changed last, and how many passes (or shown frames)
// must begin before its next change shows.
struct Change {
  uint32_t pass = 0, flips = 0;
  uint32_t passes_before_next = 0;
};

// A key whose held state lags its events.
struct KeyLag {
  int32_t changes = 0;  // changes of the held state still to show
  Change last;
  Wait wait;
};

// The wait of the event at the front of the queue.
struct FrontWait {
  bool examined = false;
  bool needs_read = false;     // a press made where the pointer was not read
  bool read = false;           // the pointer has been read at its place,
  uint32_t read_at_flips = 0;  // with this many frames shown
  Wait wait;
};

// How far the taking-in has come.
struct Trickle {
  std::deque<InputEvent> events;  // from the host, not yet taken in
  FrontWait front;
  float read_x = 0, read_y = 0;  // window position of the last pointer read
  bool queried_since_read = true;
  uint32_t passes = 0, flips = 0;
  bool asked_since_flip = false;
  bool at_pass_start = false;  // what is taken in now is seen by a whole pass
  // What follows a button change waits for this pass to begin.
  bool behind_change = false;
  uint32_t behind_until_pass = 0;
  std::array<Change, kMouseButtons + 1> button_changes{};
  std::array<KeyLag, kKeyCount> key_lags{};
  std::vector<int32_t> lagging_keys;
};

struct InputState {
  Buttons<kKeyCount> keys;
  Buttons<kMouseButtons + 1> mouse;  // index 0 unused, 1 left, 2 right, 3 middle
  std::deque<int32_t> typed;
  float mouse_window_x = 0, mouse_window_y = 0;
  int32_t wheel_steps = 0;
  Trickle trickle;
};

InputState& State() {
  static InputState state;
  return state;
}

bool Reached(uint32_t passes, uint32_t pass) { return int32_t(passes - pass) >= 0; }

Change ChangeNow(const Trickle& trickle, bool now_held) {
  uint32_t passes = kPassesUp;
  if (now_held) passes = trickle.at_pass_start ? kPassesHeldFromStart : kPassesHeld;
  return Change{trickle.passes, trickle.flips, passes};
}

void BeginWait(Wait& wait, uint32_t flips) {
  if (!wait.begun) wait = Wait{true, flips, CurrentHost().Millisecs()};
}

bool WaitedLongEnough(Wait& wait, uint32_t flips) {
  if (!wait.begun) {
    BeginWait(wait, flips);
    return false;
  }
  return flips - wait.since_flips >= kFlipsWaited ||
         CurrentHost().Millisecs() - wait.since_ms >= kLongestWaitMs;
}

// Whether the next change after `last` may show: kLate when only shown frames
// or the time allow it.
Entry NextChange(const Change& last, Wait& wait, const Trickle& trickle) {
  if (trickle.passes - last.pass >= last.passes_before_next) return Entry::kNow;
  if (trickle.flips - last.flips >= last.passes_before_next) return Entry::kLate;
  return WaitedLongEnough(wait, trickle.flips) ? Entry::kLate : Entry::kWaits;
}

// Shows at most one waiting change of each lagging key; the next one waits
// from then on.
void ShowKeyChanges(InputState& state) {
  Trickle& trickle = state.trickle;
  std::erase_if(trickle.lagging_keys, [&](int32_t key) {
    KeyLag& lag = trickle.key_lags[size_t(key)];
    if (NextChange(lag.last, lag.wait, trickle) == Entry::kWaits) return false;
    const bool held = state.keys.Down(key) == 0;
    state.keys.Hold(key, held);
    lag = KeyLag{lag.changes - 1, ChangeNow(trickle, held), Wait{}};
    if (lag.changes > 0) BeginWait(lag.wait, trickle.flips);
    return lag.changes == 0;
  });
}

// A press counts at once; the held state follows as fast as passes allow.
void TakeInKey(InputState& state, const InputEvent& event) {
  if (!state.keys.Valid(event.code)) return;
  const bool press = event.kind == InputEvent::kKeyDown;
  if (press) state.keys.CountPress(event.code);
  Trickle& trickle = state.trickle;
  KeyLag& lag = trickle.key_lags[size_t(event.code)];
  const bool will_be_held = (state.keys.Down(event.code) == 1) != (lag.changes % 2 == 1);
  if (will_be_held == press) return;
  if (lag.changes++ == 0) trickle.lagging_keys.push_back(event.code);
}

void MoveMouse(InputState& state, const InputEvent& event) {
  state.mouse_window_x = event.x;
  state.mouse_window_y = event.y;
}

// Nothing held stays held: its release will not come here. Presses made
// before still count.
void LoseFocus(InputState& state) {
  Trickle& trickle = state.trickle;
  state.keys.ReleaseAll();
  state.mouse.ReleaseAll();
  trickle.button_changes.fill(Change{});
  trickle.key_lags.fill(KeyLag{});
  trickle.lagging_keys.clear();
  trickle.behind_change = false;
}

void Apply(InputState& state, const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::kKeyDown:
    case InputEvent::kKeyUp:
      TakeInKey(state, event);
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
      MoveMouse(state, event);
      if (event.kind == InputEvent::kMouseDown) state.mouse.CountPress(event.code);
      state.mouse.Hold(event.code, event.kind == InputEvent::kMouseDown);
      break;
    case InputEvent::kWheel:
      state.wheel_steps = wrap_add(state.wheel_steps, event.code);
      break;
    case InputEvent::kQuit:
      RequestTerminate();
      break;
    case InputEvent::kFocusLost:
      LoseFocus(state);
      break;
  }
}

bool IsMouseButtonCode(int32_t key) { return key >= 1 && key <= kMouseButtons; }

bool IsMouseButtonEvent(const InputEvent& event) {
  return event.kind == InputEvent::kMouseDown || event.kind == InputEvent::kMouseUp;
}

// Whether the event presses a mouse button that is up or releases one held.
bool ChangesMouseButton(const InputState& state, const InputEvent& event) {
  return IsMouseButtonEvent(event) && state.mouse.Valid(event.code) &&
         (state.mouse.Down(event.code) == 1) != (event.kind == InputEvent::kMouseDown);
}

Entry Judge(InputState& state, const InputEvent& event) {
  Trickle& trickle = state.trickle;
  FrontWait& front = trickle.front;
  if (IsMouseButtonEvent(event)) MoveMouse(state, event);  // the move is taken in at once
  if (!front.examined) {
    front.examined = true;
    front.needs_read = event.kind == InputEvent::kMouseDown &&
                       (event.x != trickle.read_x || event.y != trickle.read_y);
  }
  Entry entry = Entry::kNow;
  if (ChangesMouseButton(state, event))
    entry = NextChange(trickle.button_changes[size_t(event.code)], front.wait, trickle);
  if (trickle.behind_change) entry = Entry::kWaits;
  if (front.needs_read && (!front.read || front.read_at_flips == trickle.flips))
    entry = Entry::kWaits;
  if (entry != Entry::kWaits) return entry;
  return WaitedLongEnough(front.wait, trickle.flips) ? Entry::kLate : Entry::kWaits;
}

void TakeIn(InputState& state, const InputEvent& event, Entry entry) {
  Trickle& trickle = state.trickle;
  if (ChangesMouseButton(state, event)) {
    const bool press = event.kind == InputEvent::kMouseDown;
    trickle.button_changes[size_t(event.code)] = ChangeNow(trickle, press);
    trickle.behind_change = entry == Entry::kNow;
    trickle.behind_until_pass = trickle.passes + 1;
  } else if (entry == Entry::kLate) {
    trickle.behind_change = false;
  }
  Apply(state, event);
  trickle.front = FrontWait{};
}

void TakeInEvents(bool pass_begins) {
  std::vector<InputEvent> events;
  CurrentHost().PumpEvents(events);
  InputState& state = State();
  Trickle& trickle = state.trickle;
  trickle.at_pass_start = pass_begins || !trickle.asked_since_flip;
  trickle.asked_since_flip = true;
  if (Reached(trickle.passes, trickle.behind_until_pass)) trickle.behind_change = false;
  std::deque<InputEvent>& queue = trickle.events;
  queue.insert(queue.end(), events.begin(), events.end());
  while (!queue.empty()) {
    const Entry entry = Judge(state, queue.front());
    if (entry == Entry::kWaits) break;
    TakeIn(state, queue.front(), entry);
    queue.pop_front();
  }
  ShowKeyChanges(state);
}

// A read that follows some other input query begins a pass. The hub reads x
// and then y: y right after x answers from the same taking-in, so that the
// two always agree. A press that waits for the pointer to be read at its
// place has been, once the read is done.
void VirtualMouse(float& x, float& y, bool y_right_after_x) {
  InputState& state = State();
  Trickle& trickle = state.trickle;
  const bool new_pass = trickle.queried_since_read;
  trickle.queried_since_read = false;
  if (new_pass) ++trickle.passes;
  if (new_pass || !y_right_after_x) TakeInEvents(new_pass);
  trickle.read_x = state.mouse_window_x;
  trickle.read_y = state.mouse_window_y;
  FrontWait& front = trickle.front;
  if (front.needs_read && !front.read) {
    front.read = true;
    front.read_at_flips = trickle.flips;
  }
  int32_t width = 0, height = 0;
  VirtualResolution(width, height);
  CurrentHost().WindowToVirtual(state.mouse_window_x, state.mouse_window_y, width, height, x, y);
}

// Keys waiting behind a press were typed before the flush too; none is held
// after it, so none waits to change.
void FlushKeys(InputState& state) {
  state.keys.Clear();
  state.typed.clear();
  Trickle& trickle = state.trickle;
  auto is_typing = [](const InputEvent& event) {
    return event.kind == InputEvent::kKeyDown || event.kind == InputEvent::kKeyUp ||
           event.kind == InputEvent::kChar;
  };
  if (!trickle.events.empty() && is_typing(trickle.events.front())) trickle.front = FrontWait{};
  std::erase_if(trickle.events, is_typing);
  trickle.key_lags.fill(KeyLag{});
  trickle.lagging_keys.clear();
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
  TakeInEvents(false);
  State().trickle.queried_since_read = true;
}

void CountFlipForInput() {
  Trickle& trickle = State().trickle;
  ++trickle.flips;
  trickle.asked_since_flip = false;
}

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
  platform::PumpInput();
  platform::FlushKeys(platform::State());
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
