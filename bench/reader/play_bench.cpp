// The control bar's Play on one page of a book: the real ControlBar object, the viewer's page
// reading and the speech-dispatcher voice, from the member's call until the service has taken the
// text (spd_say returns once the service has answered that it queued the message).
#include "bench/reader/play_bench.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "bench/reader/book_pane.h"
#include "core/objects/control_bar_object.h"
#include "gtk/speech/page_text.h"
#include "gtk/speech/speech_voice.h"

namespace quillet::bench {
namespace {

// Takes a copy, so sorting leaves the caller's list in run order, which the "each run" line relies
// on. An even count gives the upper of the two middle values: 10, 20, 30, 40 gives 30.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// When each step of one Play ended.
struct PlaySteps {
  // Empty until the step has ended in the current run. `spoken` is the last to be set and is what
  // PlayBench waits for.
  std::optional<Clock::time_point> text_read, cancelled, spoken;
  size_t chars = 0;
};

// The process's voice, noting when the service has answered each request.
class TimedVoice : public objects::SpeechVoice {
 public:
  // Only a reference to the steps is kept, so they must outlive the voice.
  TimedVoice(std::unique_ptr<objects::SpeechVoice> voice, PlaySteps& steps)
      : m_voice(std::move(voice)), m_steps(steps) {}
  void Speak(const std::string& text) override {
    // The call is passed on first and the time noted after it returns, so the wait for the
    // service's answer counts as part of the step. Cancel does the same.
    m_voice->Speak(text);
    m_steps.chars = text.size();
    m_steps.spoken = Clock::now();
  }
  void Cancel() override {
    m_voice->Cancel();
    m_steps.cancelled = Clock::now();
  }

 private:
  std::unique_ptr<objects::SpeechVoice> m_voice;
  PlaySteps& m_steps;
};

// The book window as the ControlBar object sees it: only the main page's text is asked for.
class MainPageWindow : public objects::ControlBarWindow {
 public:
  MainPageWindow(WebKitWebView* view, PlaySteps& steps) : m_view(view), m_steps(steps) {}
  void OpenLeftPanel() override {}
  void CloseLeftPanel() override {}
  void SelectSearchPane() override {}
  void SelectContentsPane() override {}
  void NotifySearchOpen() override {}
  void NotifySearchClose() override {}
  bool LeftPanelShown() const override { return false; }
  bool SearchPaneVisible() const override { return false; }
  Status GoBack() override { return {}; }
  Status GoForward() override { return {}; }
  Status PrintMainPage() override { return {}; }
  // The time is noted before the text is handed on, because `done` continues Play and its work
  // belongs to the later steps. The callback uses this window, which must still exist when the
  // page answers.
  void ReadMainPageText(std::function<void(objects::PageText)> done) override {
    speech::ReadPageText(m_view, [this, done = std::move(done)](objects::PageText text) {
      m_steps.text_read = Clock::now();
      done(std::move(text));
    });
  }

 private:
  WebKitWebView* m_view;
  PlaySteps& m_steps;
};

double between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int PlayBench(const std::string& book, const std::string& url, int runs) {
  BookPane page(book);
  if (!page.error().empty()) return std::fprintf(stderr, "%s\n", page.error().c_str()), 1;
  if (!page.load(url)) return std::fprintf(stderr, "cannot load %s: %s\n", url.c_str(), page.error().c_str()), 1;
  // Declared ahead of the voices and the window, which both hold references to it, and so
  // destroyed after them.
  PlaySteps steps;
  objects::VoiceSlot voices([&steps]() -> std::unique_ptr<objects::SpeechVoice> {
    auto voice = speech::SpeechDispatcherVoice::Open();
    // Without a service the slot gets no voice, which EnsureVoice reports below.
    if (!voice) return nullptr;
    return std::make_unique<TimedVoice>(std::move(voice), steps);
  });
  MainPageWindow window(page.view(), steps);
  objects::ControlBarSettings settings;
  settings.text_to_speech = true;
  objects::ControlBarObject bar(settings, &window, &voices, [](const std::string&) {});
  // Opens the voice before any timing, so the cost of connecting to the service does not fall into
  // the first run.
  if (!voices.EnsureVoice()) return std::fprintf(stderr, "no speech service at SPEECHD_ADDRESS\n"), 1;

  std::vector<double> total, read, cancel, speak;
  for (int run = 0; run < runs; ++run) {
    // Emptied in place, so the references stay valid. A `spoken` left from the run before would
    // end the wait at once.
    steps = PlaySteps{};
    auto start = Clock::now();
    if (!bar.TextToSpeechPlay()) return std::fprintf(stderr, "Play failed\n"), 1;
    // Play returns before the text has been spoken for: the page's answer arrives through the main
    // loop, so the loop has to run until Speak has returned.
    if (!run_until([&] { return steps.spoken.has_value(); }, 30000))
      return std::fprintf(stderr, "the page's text never reached the speech service\n"), 1;
    total.push_back(between(start, *steps.spoken));
    read.push_back(between(start, *steps.text_read));
    // Play reads the text, cancels what is being spoken, then speaks, so the three steps add up to
    // the total. With the text read at 40 ms, cancelled at 42 and spoken at 55, they are 40, 2 and
    // 13.
    cancel.push_back(between(*steps.text_read, *steps.cancelled));
    speak.push_back(between(*steps.cancelled, *steps.spoken));
  }
  // Stops the text queued by the last run, which would otherwise go on being read aloud; earlier
  // ones were cancelled by the Play that followed.
  voices.Voice()->Cancel();
  // Handing over an empty text would give a fine time that says nothing about Play, so it counts
  // as not measured.
  if (steps.chars == 0) return std::fprintf(stderr, "the page gave no text to read\n"), 1;
  double m = median(total);
  std::printf("Play on %s (%zu bytes of text) to the speech service: median %.1f ms (limit 100 ms, ratio %.2f)\n",
              url.c_str(), steps.chars, m, m / 100.0);
  std::printf("  each run:");
  for (double t : total) std::printf(" %.1f", t);
  std::printf(
      " ms\n  medians of its steps: reading the page's text %.1f ms, cancelling %.1f ms, queueing the text %.1f ms\n",
      median(read), median(cancel), median(speak));
  // The limit itself is a miss: a median of exactly 100 ms exits with 3.
  return m < 100 ? 0 : 3;
}

}  // namespace quillet::bench
