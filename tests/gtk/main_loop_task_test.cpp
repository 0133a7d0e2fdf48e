// MainLoopTask and SignalConnection: work handed to the main loop and handlers that go with the
// member that holds them, so that nothing runs against an owner that is gone.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>

#include "gtk/shell/main_loop_task.h"
#include "gtk/shell/signal_connection.h"
#include "tests/gtk/gtk_test.h"

namespace quillet::shell {
namespace {

using namespace std::chrono_literals;

TEST(MainLoopTaskTest, RunsOnceAndMayScheduleItselfAgain) {
  MainLoopTask task("test");
  int runs = 0;
  std::function<void()> step = [&] {
    ++runs;
    EXPECT_FALSE(task.pending()) << "the running task's source is gone";
    if (runs < 3) task.at_idle(step);
  };
  task.at_idle(step);
  EXPECT_TRUE(task.pending());
  ASSERT_TRUE(gtktest::wait_until([&] { return runs == 3; }, 5s));
  gtktest::run_for(50ms);
  EXPECT_EQ(runs, 3);
  EXPECT_FALSE(task.pending());
}

// An owner that goes (or cancels) before the main loop gets there takes its work with it; a new
// task replaces the one pending.
TEST(MainLoopTaskTest, OwnerGoneOrReplacedNeverRuns) {
  int stale = 0, fresh = 0;
  {
    auto owner = std::make_unique<MainLoopTask>("test");
    owner->at_idle([&] { ++stale; });
    owner->after(10ms, [&] { ++stale; });  // replaces the idle task
    MainLoopTask replaced("test");
    replaced.after(10ms, [&] { ++stale; });
    replaced.at_idle([&] { ++fresh; });
    MainLoopTask cancelled("test");
    cancelled.at_idle([&] { ++stale; });
    cancelled.cancel();
    owner.reset();
    ASSERT_TRUE(gtktest::wait_until([&] { return fresh == 1; }, 5s));
  }
  gtktest::run_for(100ms);
  EXPECT_EQ(stale, 0);
  EXPECT_EQ(fresh, 1);
}

// The task may destroy its own owner, as a window's close does.
TEST(MainLoopTaskTest, TaskMayDestroyItsOwner) {
  auto owner = std::make_unique<MainLoopTask>("test");
  bool ran = false;
  owner->after(1ms, [&] {
    owner.reset();
    ran = true;
  });
  ASSERT_TRUE(gtktest::wait_until([&] { return ran; }, 5s));
  EXPECT_EQ(owner, nullptr);
}

TEST(SignalConnectionTest, DisconnectsWithTheMemberAndOutlivesItsInstance) {
  GtkWidget* button = g_object_ref_sink(gtk_button_new());
  int clicks = 0;
  {
    SignalConnection connection;
    connection.connect(button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) { ++*static_cast<int*>(data); }),
                       &clicks);
    gtk_button_clicked(GTK_BUTTON(button));
    EXPECT_EQ(clicks, 1);
  }
  gtk_button_clicked(GTK_BUTTON(button));
  EXPECT_EQ(clicks, 1) << "the handler went with its member";

  SignalConnection outlives;
  outlives.connect(button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) { ++*static_cast<int*>(data); }),
                   &clicks);
  EXPECT_TRUE(outlives.connected());
  gtk_widget_destroy(button);
  g_object_unref(button);
  outlives.disconnect();  // the instance is gone: nothing to do, nothing touched
  EXPECT_FALSE(outlives.connected());
}

}  // namespace
}  // namespace quillet::shell
