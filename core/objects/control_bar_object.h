// ControlBarObject: window.external.ControlBar, the control bar's buttons: history, printing,
// the left panel and the search pane, reading aloud and the book's links.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/config/book_config.h"
#include "core/objects/script_names.h"

namespace quillet::objects {

// The book's settings the object reports and follows, read once at start. All false and empty in
// a program without a book.
struct ControlBarSettings {
  bool back = false, forward = false, left_panel = false, search = false, print = false, text_to_speech = false,
       homepage = false, reviews = false, contact = false, quillet = false;
  std::string homepage_url, contact_url, reviews_url, quillet_url;
  bool contents_bar_disabled = true;
  bool search_bar_only = false;
};

ControlBarSettings ControlBarSettingsFrom(const config::BookConfig& book);

// What a page offers to be read aloud: its selection's text and its body's rendered text.
struct PageText {
  std::string selection;
  std::string body;
};

// The window operations the object combines. Pane and panel operations act at once and call the
// control-bar page's callbacks; nothing here may wait for a page.
class ControlBarWindow {
 public:
  virtual ~ControlBarWindow() = default;
  virtual void OpenLeftPanel() = 0;   // then onLeftPanelOpen()
  virtual void CloseLeftPanel() = 0;  // then onLeftPanelClose()
  virtual void SelectSearchPane() = 0;
  virtual void SelectContentsPane() = 0;
  virtual void NotifySearchOpen() = 0;
  virtual void NotifySearchClose() = 0;
  virtual bool LeftPanelShown() const = 0;
  virtual bool SearchPaneVisible() const = 0;
  // An error when the main pane has no page in that direction.
  virtual Status GoBack() = 0;
  virtual Status GoForward() = 0;
  // Starts the print dialog of the main page once the calling page's call has been answered.
  virtual Status PrintMainPage() = 0;
  // Reads the main page's text once the calling page's call has been answered, and hands it to
  // `done`; nothing is handed when the main pane shows no HTML document with a body.
  virtual void ReadMainPageText(std::function<void(PageText)> done) = 0;
};

// A speech service connection: Speak queues a text and returns at once; Cancel drops what is
// being read and everything queued.
class SpeechVoice {
 public:
  virtual ~SpeechVoice() = default;
  virtual void Speak(const std::string& text) = 0;
  virtual void Cancel() = 0;
};

// The one voice of the process, shared by every control bar object. It is made when a control bar
// object of a book that allows speech first needs it (SAPIAvailable or Play); when that fails, the
// next object tries again.
class VoiceSlot {
 public:
  using Factory = std::function<std::unique_ptr<SpeechVoice>()>;
  explicit VoiceSlot(Factory factory) : m_factory(std::move(factory)) {}

  SpeechVoice* EnsureVoice();
  SpeechVoice* Voice() const { return m_voice.get(); }

 private:
  Factory m_factory;
  std::unique_ptr<SpeechVoice> m_voice;
};

// The text Play reads: the selection when it has any, else the body's rendered text.
const std::string& TextToRead(const PageText& page);

class ControlBarObject : public ScriptObject {
 public:
  using RunFileFn = std::function<void(const std::string&)>;

  // `window` is nullptr in a program without a book window (the test browser): its members then
  // fail. `voices` may be nullptr where there is no speech service at all. The window and the
  // slot must outlive the object.
  ControlBarObject(ControlBarSettings settings, ControlBarWindow* window, VoiceSlot* voices, RunFileFn run_file);

  std::string_view ClassName() const override { return "ControlBarAutoObj"; }
  std::span<const MemberInfo> Members() const override { return MemberTable(); }
  static std::span<const MemberInfo> MemberTable();

  Status TextToSpeechPlay();
  Status HomepageExec();
  Status ReviewsExec();
  Status ContactExec();
  Status QuilletExec();
  Status BackExec();
  Status ForwardExec();
  Status SearchOpen();
  Status PrintExec();
  Status SearchClose();
  Result<bool> BackVisible() { return m_settings.back; }
  Result<bool> ForwardVisible() { return m_settings.forward; }
  Result<bool> LeftPanelVisible() { return m_settings.left_panel; }
  Result<bool> SearchVisible() { return m_settings.search; }
  Result<bool> PrintVisible() { return m_settings.print; }
  Result<bool> TextToSpeechVisible() { return m_settings.text_to_speech; }
  Result<bool> HomepageVisible() { return m_settings.homepage; }
  Result<bool> ReviewsVisible() { return m_settings.reviews; }
  Result<bool> ContactVisible() { return m_settings.contact; }
  Result<bool> QuilletVisible() { return m_settings.quillet; }
  Status LeftPanelOpen();
  Status LeftPanelClose();
  Result<bool> SAPIAvailable();
  Status TextToSpeechStop();
  Result<bool> LeftPanelIsOpen();
  Result<bool> SearchIsOpen();

 private:
  Result<ControlBarWindow*> Window();
  // The process's voice when this book allows speech, made on this object's first need of it.
  SpeechVoice* SpeechVoiceIfAny();

  ControlBarSettings m_settings;
  ControlBarWindow* m_window;
  VoiceSlot* m_voices;
  RunFileFn m_run_file;
  bool m_voice_tried = false;  // this object asked the slot for a voice once
};

}  // namespace quillet::objects
