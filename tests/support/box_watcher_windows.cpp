#include <future>
#include <map>
#include <stdexcept>
#include <string_view>
#include <mutex>
#include <set>
#include <thread>

#include "box_watcher.hpp"
#include "platform/utf16_windows.hpp"

namespace brightpass::testing {

namespace {

// The system's message box dialog and its text's control. Its icon's control has no number that
// every system shares: it is the control that holds an icon.
constexpr int BOX_TEXT_ID = 0xFFFF;
constexpr wchar_t BOX_CLASS[] = L"#32770";

HICON box_icon(HWND box) {
  HICON icon = nullptr;
  EnumChildWindows(
      box,
      [](HWND control, LPARAM found) -> BOOL {
        *reinterpret_cast<HICON*>(found) = reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0));
        return *reinterpret_cast<HICON*>(found) == nullptr;
      },
      reinterpret_cast<LPARAM>(&icon));
  return icon;
}

std::string window_text(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return utf8_from_utf16(text);
}

bool holds_other_windows(HWND box) {
  struct Search {
    HWND box;
    bool disabled_found = false;
  } search{box};
  EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(parameter);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (window != s.box && process == GetCurrentProcessId() && IsWindowVisible(window) && !IsWindowEnabled(window)) {
          s.disabled_found = true;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.disabled_found;
}

SeenBox seen(HWND box) {
  SeenBox s;
  s.title = window_text(box);
  if (HWND text = GetDlgItem(box, BOX_TEXT_ID)) s.text = window_text(text);
  // The box draws the system's shared icons.
  const HICON icon = box_icon(box);
  s.icon = icon != nullptr && icon == LoadIconW(nullptr, MAKEINTRESOURCEW(32513))   ? "error"
           : icon != nullptr && icon == LoadIconW(nullptr, MAKEINTRESOURCEW(32516)) ? "information"
                                                                                     : "other";
  const bool ok = GetDlgItem(box, IDOK) != nullptr;
  const bool yes = GetDlgItem(box, IDYES) != nullptr;
  const bool no = GetDlgItem(box, IDNO) != nullptr;
  s.buttons = ok && !yes && !no ? "ok" : !ok && yes && no ? "yes-no" : "other";
  s.owned = GetWindow(box, GW_OWNER) != nullptr;
  s.plain_text = true;  // the system's box has no markup
  s.holds_other_windows = holds_other_windows(box);
  return s;
}

int button_for(BoxAnswer answer) {
  switch (answer) {
    case BoxAnswer::Ok:
      return IDOK;
    case BoxAnswer::Yes:
      return IDYES;
    case BoxAnswer::No:
      return IDNO;
    case BoxAnswer::LeaveOpen:
      break;
  }
  return 0;
}

}  // namespace

struct BoxWatcher::Impl {
  std::function<BoxAnswer(const SeenBox&)> on_box;
  std::thread thread;
  DWORD thread_id = 0;
  std::mutex mutex;
  std::set<HWND> seen_boxes;
  std::map<HWND, HHOOK> starting_boxes;  // boxes found, not yet in their message loop
  HHOOK own_thread_hook = nullptr;

  // The one watcher of the process: hook callbacks take no context.
  static inline std::mutex current_mutex;
  static inline Impl* current = nullptr;

  static Impl* watcher() {
    std::lock_guard lock(current_mutex);
    return current;
  }

  // A box takes the focus while it starts, before it has its icon and text; only once its own
  // message loop runs is it all there. So the box's thread is hooked when the box is found, and
  // the box is read when that loop takes a message posted to it then.
  static void CALLBACK on_focus(HWINEVENTHOOK, DWORD, HWND window, LONG, LONG, DWORD, DWORD) {
    if (window != nullptr) found(GetAncestor(window, GA_ROOT));
  }

  // On the thread that made the watcher, for its own windows: under wine the focus event of a
  // box that this thread shows is not raised once a QApplication runs on it.
  static LRESULT CALLBACK on_activate(int code, WPARAM window, LPARAM parameter) {
    if (code == HCBT_ACTIVATE) found(reinterpret_cast<HWND>(window));
    return CallNextHookEx(nullptr, code, window, parameter);
  }

  static void found(HWND box) {
    Impl* self = watcher();
    if (self == nullptr) return;
    wchar_t name[16] = {};
    GetClassNameW(box, name, 16);
    if (std::wstring_view(name) != BOX_CLASS) return;
    std::lock_guard lock(self->mutex);
    if (!self->seen_boxes.insert(box).second) return;
    const HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &on_box_message, nullptr, GetWindowThreadProcessId(box, nullptr));
    if (hook == nullptr) return;
    self->starting_boxes[box] = hook;
    PostMessageW(box, WM_NULL, 0, 0);
  }

  // On the box's own thread.
  static LRESULT CALLBACK on_box_message(int code, WPARAM removed, LPARAM parameter) {
    const auto* message = reinterpret_cast<const MSG*>(parameter);
    Impl* self = watcher();
    if (code == HC_ACTION && removed == PM_REMOVE && self != nullptr && message->message == WM_NULL) {
      HHOOK hook = nullptr;
      {
        std::lock_guard lock(self->mutex);
        if (const auto found = self->starting_boxes.find(message->hwnd); found != self->starting_boxes.end()) {
          hook = found->second;
          self->starting_boxes.erase(found);
        }
      }
      if (hook != nullptr) {
        UnhookWindowsHookEx(hook);
        HWND box = message->hwnd;
        if (const int id = button_for(self->on_box(seen(box)))) {
          PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
        }
      }
    }
    return CallNextHookEx(nullptr, code, removed, parameter);
  }
};

BoxWatcher::BoxWatcher(std::function<BoxAnswer(const SeenBox&)> on_box) : impl_(std::make_unique<Impl>()) {
  impl_->on_box = std::move(on_box);
  {
    std::lock_guard lock(Impl::current_mutex);
    Impl::current = impl_.get();
  }
  std::promise<DWORD> started;
  impl_->thread = std::thread([&started] {
    // Out of context: the callback runs here, from this thread's message loop, whichever thread
    // the box belongs to.
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, &Impl::on_focus,
                                               GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue that WM_QUIT is posted to
    started.set_value(hook != nullptr ? GetCurrentThreadId() : 0);
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (hook != nullptr) UnhookWinEvent(hook);
  });
  impl_->thread_id = started.get_future().get();
  if (impl_->thread_id == 0) {
    impl_->thread.join();
    throw std::runtime_error("SetWinEventHook failed");
  }
  impl_->own_thread_hook = SetWindowsHookExW(WH_CBT, &Impl::on_activate, nullptr, GetCurrentThreadId());
}

BoxWatcher::~BoxWatcher() {
  PostThreadMessageW(impl_->thread_id, WM_QUIT, 0, 0);
  impl_->thread.join();
  {
    std::lock_guard lock(Impl::current_mutex);
    Impl::current = nullptr;
  }
  for (const auto& [box, hook] : impl_->starting_boxes) UnhookWindowsHookEx(hook);
  if (impl_->own_thread_hook != nullptr) UnhookWindowsHookEx(impl_->own_thread_hook);
}

struct ApplicationForBoxes::Impl {};

ApplicationForBoxes::ApplicationForBoxes() = default;
ApplicationForBoxes::~ApplicationForBoxes() = default;

void ApplicationForBoxes::run_on_other_thread(const std::function<void()>& work) { std::thread(work).join(); }

}  // namespace brightpass::testing
