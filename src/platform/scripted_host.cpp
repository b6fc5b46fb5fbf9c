// The host for tests: nothing here touches the OS.
#include <algorithm>
#include <string>

#include "platform.h"

namespace platform {

ScriptedHost::ScriptedHost() = default;
ScriptedHost::~ScriptedHost() = default;

// The event waits in the queue until the count of presented frames reaches presents, so a value of
// 0 is handed out on the first pump.
void ScriptedHost::QueueAtFrame(int32_t presents, const InputEvent& event) {
  queued_.emplace_back(presents, event);
}

// Only positive delays move the fake clock forward, but the hook is told of every call, zero and
// negative ones included.
void ScriptedHost::Delay(int32_t ms) {
  if (ms > 0) clock_ += static_cast<uint32_t>(ms);
  if (on_delay) on_delay(*this, ms);
}

// Throwing instead of exiting lets a test catch ProcessEnded and read the exit code.
void ScriptedHost::EndProcess(int32_t code) { throw ProcessEnded{code}; }

bool ScriptedHost::OpenWindow(int32_t width, int32_t height, bool full, int32_t depth,
                              const std::string& caption_utf8) {
  // A refused open returns before any field is touched, so the earlier window state stays as it
  // was.
  if (fail_open_window || (full && refuse_fullscreen)) return false;
  window_open_ = true;
  fullscreen = full;
  window_width = width;
  window_height = height;
  window_depth = depth;
  caption = caption_utf8;
  ++windows_opened;
  return true;
}

void ScriptedHost::Present(const uint32_t* pixels, int32_t width, int32_t height) {
  // The size_t casts keep width times height from overflowing int before the copy.
  last_frame_.assign(pixels, pixels + size_t(width) * size_t(height));
  ++presented_;
  if (on_present) on_present(*this, presented_);
  CountIdleFrame();
}

// Events queued for later frames keep a run going: the script still has
// something to say.
void ScriptedHost::CountIdleFrame() {
  idle_polls_ = 0;
  // Frames count as idle only once nothing is queued.
  idle_frames_ = queued_.empty() ? idle_frames_ + 1 : 0;
  // With a limit of 3, the fourth idle frame throws.
  if (idle_frame_limit > 0 && idle_frames_ > idle_frame_limit) {
    throw ScriptRanOut("the scripted input ran out: " + std::to_string(idle_frame_limit) +
                       " frames were shown after the last event and the run still goes on");
  }
}

void ScriptedHost::CountIdlePoll(bool delivered) {
  if (delivered) {
    idle_frames_ = idle_polls_ = 0;
    return;
  }
  // When the limit is zero or less the increment is skipped, so polls are only counted while a
  // limit is set.
  if (idle_poll_limit > 0 && ++idle_polls_ > idle_poll_limit) {
    throw ScriptRanOut("the scripted input ran out: the input was polled " +
                       std::to_string(idle_poll_limit) +
                       " times without a frame or an event, and the run still waits");
  }
}

void ScriptedHost::WindowToVirtual(float wx, float wy, int32_t vw, int32_t vh, float& vx,
                                   float& vy) {
  // The drawing space is stretched over the whole window, as on the SDL host.
  vx = window_width > 0 ? wx * float(vw) / float(window_width) : wx;
  vy = window_height > 0 ? wy * float(vh) / float(window_height) : wy;
}

void ScriptedHost::PumpEvents(std::vector<InputEvent>& out) {
  if (on_pump) on_pump(*this);
  auto due = [this](const std::pair<int32_t, InputEvent>& q) { return q.first <= presented_; };
  const size_t before = out.size();
  for (const auto& q : queued_)
    if (due(q)) out.push_back(q.second);
  // The copy runs before the erase, so due events come out in the order they were queued.
  queued_.erase(std::remove_if(queued_.begin(), queued_.end(), due), queued_.end());
  CountIdlePoll(out.size() > before);
}

JoystickState ScriptedHost::Joystick(int32_t port) {
  // A port out of range gets a default-constructed state rather than an index into joysticks.
  if (port < 0 || port >= JoystickCount()) return {};
  return joysticks[size_t(port)];
}

bool ScriptedHost::OpenAudio(AudioBackend backend, int32_t rate, AudioCallback callback) {
  audio_backend = backend;
  audio_rate = rate;
  audio_ = std::move(callback);
  return true;
}

void ScriptedHost::CloseAudio() {
  // With no callback, RenderAudio returns silence.
  audio_ = nullptr;
  audio_rate = 0;
}

std::vector<float> ScriptedHost::RenderAudio(int32_t frames) {
  // Two floats per frame, zero-filled, stay silent when no callback is set.
  std::vector<float> out(size_t(frames) * 2, 0.0f);
  if (audio_ && frames > 0) audio_(out.data(), frames);
  return out;
}

}  // namespace platform
