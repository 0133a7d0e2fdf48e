// SignalConnection: one GObject signal handler, disconnected when the member goes.
#pragma once

#include <glib-object.h>

namespace quillet::shell {

// Holds the instance weakly: disconnecting after the instance is gone is a no-op.
class SignalConnection {
 public:
  SignalConnection() { g_weak_ref_init(&m_instance, nullptr); }
  ~SignalConnection() {
    disconnect();
    g_weak_ref_clear(&m_instance);
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;

  // Replaces a handler still connected.
  void connect(gpointer instance, const char* signal, GCallback handler, gpointer data, bool after = false) {
    disconnect();
    m_id = g_signal_connect_data(instance, signal, handler, data, nullptr, after ? G_CONNECT_AFTER : GConnectFlags(0));
    g_weak_ref_set(&m_instance, instance);
  }
  void disconnect() {
    if (!m_id) return;
    if (gpointer instance = g_weak_ref_get(&m_instance)) {
      if (g_signal_handler_is_connected(instance, m_id)) g_signal_handler_disconnect(instance, m_id);
      g_object_unref(instance);
    }
    g_weak_ref_set(&m_instance, nullptr);
    m_id = 0;
  }
  bool connected() const { return m_id != 0; }

 private:
  GWeakRef m_instance;
  gulong m_id = 0;
};

}  // namespace quillet::shell
